// Glyph fonts: fonts whose glyphs are small images drawn one after the other along the
// baseline with the drawing layer's transform; the built-in 8 x 16 font of the 96
// printable ASCII characters; and the interfaces through which font files become fonts.
#pragma once

#include <vector>

#include "graphics/image.h"

namespace tandrel {

// Name of the built-in font's embedded file (16 rows of 96 bytes).
inline constexpr const char16_t* BUILT_IN_FONT_FILE = u"vexilfont.bin";
inline constexpr int32_t BUILT_IN_FONT_BYTES = 1536;

// One glyph of a loaded font face.
class TFaceGlyph : public Object {
public:
    // The glyph's picture (a TPixmap), or anything else or null when it has none.
    [[nodiscard]] virtual Ref<Object> pixmap();
    [[nodiscard]] virtual float advance();
    virtual void getRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height);
};

// A loaded font face.
class TFontFace : public Object {
public:
    [[nodiscard]] virtual int32_t style();
    [[nodiscard]] virtual int32_t height();
    [[nodiscard]] virtual int32_t countGlyphs();
    // The glyph index of a character, or -1.
    [[nodiscard]] virtual int32_t charToGlyph(int32_t character);
    [[nodiscard]] virtual Ref<TFaceGlyph> loadGlyph(int32_t index);
};

// Turns font files into faces.
class TFontFaceLoader : public Object {
public:
    // A face for the URL, or null when this loader cannot read it.
    [[nodiscard]] virtual Ref<TFontFace> loadFace(const Ref<Object>& url, int32_t size,
                                                  int32_t style);

    Ref<TFontFaceLoader> next; // the following loader
};

// One glyph as drawn: an image placed at an offset from the pen, and the pen's advance.
class TImageGlyph : public Object {
public:
    [[nodiscard]] const Ref<TImage>& image() const { return image_; }
    [[nodiscard]] float advance() const { return advance_; }
    void getRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;

    Ref<TImage> image_;     // null when the face gave no picture
    float advance_ = 0;     // how far the pen moves after the glyph
    int32_t x_ = 0, y_ = 0; // the image's offset from the pen
    int32_t width_ = 0, height_ = 0;
};

class TGlyphFont : public Object {
public:
    [[nodiscard]] int32_t style() const;
    [[nodiscard]] int32_t height() const;
    [[nodiscard]] int32_t countGlyphs() const { return static_cast<int32_t>(glyphs.size()); }
    // The glyph index of a 16-bit character, or -1 when the font has none.
    [[nodiscard]] int32_t charToGlyph(int32_t character) const;
    // The glyph of an index, made the first time it is asked for.
    [[nodiscard]] const Ref<TImageGlyph>& loadGlyph(int32_t index);
    // Draws text from pen position (x, y) with the matrix (ix, iy, jx, jy).
    void draw(const String& text, float x, float y, float ix, float iy, float jx, float jy);

    // A font over the first face a loader gives for the URL; null when none does.
    [[nodiscard]] static Ref<TGlyphFont> loadGlyphFont(const Ref<Object>& url, int32_t size,
                                                       int32_t style);
    // A new built-in font made from "vexilfont.bin".
    [[nodiscard]] static Ref<TGlyphFont> createBuiltInFont();

    Ref<TFontFace> face;                  // null for the built-in font
    std::vector<Ref<TImageGlyph>> glyphs; // filled on first need
    int32_t imageFlags = 0;               // flags of the glyph images of a face
};

// Puts a loader at the head of the list unless it is already linked.
void addFontFaceLoader(const Ref<TFontFaceLoader>& loader);
// The first face any loader gives (newest loader first), or null.
[[nodiscard]] Ref<TFontFace> loadFontFace(const Ref<Object>& url, int32_t size, int32_t style);
// The drawing layer's entry point for fonts from files.
[[nodiscard]] Ref<TGlyphFont> loadImageFont(const Ref<Object>& url, int32_t size, int32_t style);
// The one built-in font, made on first need (starting the font module first).
[[nodiscard]] const Ref<TGlyphFont>& builtInFont();

// Starts the font module: the image module, and the built-in font's file among the embedded
// files (a name already taken keeps its bytes). Safe to call again.
void startImageFonts();

} // namespace tandrel
