// Text drawn straight into the current OpenGL context with the driver's own 8 x 16 font,
// without the drawing layer: for diagnostics on any OpenGL context.
#pragma once

#include "runtime/text.h"

namespace tandrel {

// Name and size of the font file drawTextGL reads: 16 rows of 96 bytes, byte
// (row * 96 + g) holding row `row` of the glyph of code g + 32, bit k its column k.
inline constexpr const char16_t* GL_TEXT_FONT_FILE = u"gldrawtextfont.bin";
inline constexpr int32_t GL_TEXT_FONT_BYTES = 1536;

// Draws text with its first cell's top-left at (x, y), in pixels from the viewport's
// top-left corner: an 8 x 16 cell for each character of code 32 to 127, modulated by the
// current colour (the cells' empty texels are transparent black), the pen advancing 8 for
// every character, drawn or not. The OpenGL state is left as it was. The font's texture is
// made on the first call.
void drawTextGL(const String& text, float x, float y);

// Registers the font file built into the driver, "gldrawtextfont.bin", among the embedded
// files; a name already taken keeps its bytes.
void registerGLFontFiles();

} // namespace tandrel
