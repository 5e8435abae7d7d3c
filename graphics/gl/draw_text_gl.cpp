/*
 * Draws ASCII text with a fixed 8×16 bitmap font through legacy OpenGL immediate mode, ignoring
 * the drawing layer's state. The font bits come from an embedded file, registered on demand from
 * the built-in copy. They are expanded into a 1024×16 RGBA strip and uploaded once as a texture
 * made while the shared context is current. drawTextGL saves GL state, sets a pixel projection
 * over the current viewport, emits one textured quad per character and restores the state.
 */
#include "graphics/gl/draw_text_gl.h"

#include <GL/gl.h>
#include <cstring>

#include "graphics/gl/gl_display_driver.h"
#include "graphics/gl/gl_texture.h"
#include "runtime/built_in_files.h"
#include "runtime/error.h"
#include "stream/embedded_files.h"

// The font file built into the library (graphics/gl/CMakeLists.txt).
const tandrel::TBuiltInFile* glFontFile(std::u16string_view name);

namespace tandrel {

namespace {

constexpr int32_t GLYPHS = 96;
constexpr int32_t CELL_WIDTH = 8;
constexpr int32_t CELL_HEIGHT = 16;

// Makes the font's texture in the shared context, so that it serves every window.
GLuint makeFontTexture() {
    registerGLFontFiles();
    const uint8_t* font = embeddedFileData(GL_TEXT_FONT_FILE);
    // A missing or too-short font file raises MSG_END_OF_DATA and no texture is made.
    if (!font || embeddedFileSize(GL_TEXT_FONT_FILE) < GL_TEXT_FONT_BYTES)
        throw Error(MSG_END_OF_DATA);
    // 1024 wide for a power-of-two texture; the columns past the 96 glyphs stay clear.
    auto strip = TPixmap::createPixmap(1024, CELL_HEIGHT, PIXEL_RGBA8888, 4);
    std::memset(strip->pixels, 0, static_cast<size_t>(strip->pitch) * CELL_HEIGHT);
    for (int32_t row = 0; row < CELL_HEIGHT; ++row) {
        for (int32_t glyph = 0; glyph < GLYPHS; ++glyph) {
            // Rows are 96 bytes, one byte per glyph, and bit n of that byte is column n of the
            // glyph; ink becomes opaque white and the rest transparent.
            const uint8_t bits = font[row * GLYPHS + glyph];
            for (int32_t column = 0; column < CELL_WIDTH; ++column) {
                const bool ink = (bits >> column & 1) != 0;
                strip->writePixel(glyph * CELL_WIDTH + column, row, ink ? int32_t(0xFFFFFFFF) : 0);
            }
        }
    }
    auto& driver = *glDisplayDriver();
    driver.toggleSharedContext();
    struct ToggleBack {
        TGLDisplayDriver& driver;
        ~ToggleBack() { driver.toggleSharedContext(); }
    } toggleBack{driver};
    return uploadTexture(*strip, true);
}

GLuint fontTexture() {
    static GLuint texture = 0;
    // Zero means not yet made; if making it throws, the next call tries again.
    if (texture == 0) texture = makeFontTexture();
    return texture;
}

} // namespace

void drawTextGL(const String& text, float x, float y) {
    const GLuint texture = fontTexture();
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_TRANSFORM_BIT | GL_VIEWPORT_BIT);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Pixel units with a top-left origin: a 640×480 viewport maps x 0..640 and y 0..480 downward.
    glOrtho(0, viewport[2], viewport[3], 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    for (const char16_t c : text) {
        // Only codes 32..127 are drawn; any other character leaves a blank cell.
        if (c >= 32 && c <= 127) {
            // Each glyph spans 8 of 1024 texels, which is 1/128; 'A' (65) starts at 33/128, texel
            // 264.
            const float u0 = static_cast<float>(c - 32) / 128.0f;
            const float u1 = u0 + 1.0f / 128.0f;
            glTexCoord2f(u0, 0);
            glVertex2f(x, y);
            glTexCoord2f(u1, 0);
            glVertex2f(x + CELL_WIDTH, y);
            glTexCoord2f(u1, 1);
            glVertex2f(x + CELL_WIDTH, y + CELL_HEIGHT);
            glTexCoord2f(u0, 1);
            glVertex2f(x, y + CELL_HEIGHT);
        }
        x += CELL_WIDTH;
    }
    glEnd();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

void registerGLFontFiles() {
    // The file is registered only once, from the built-in copy.
    if (findEmbeddedFile(GL_TEXT_FONT_FILE)) return;
    const TBuiltInFile* file = glFontFile(GL_TEXT_FONT_FILE);
    registerEmbeddedFile(GL_TEXT_FONT_FILE, file->begin, file->size());
}

} // namespace tandrel
