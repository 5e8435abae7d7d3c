/*
 * Turns faces from registered loaders, or a built-in bitmap, into fonts of image glyphs and draws
 * text with them. Loaders form a singly linked list through next, newest first. A face font sizes
 * its glyph vector to the face's glyph count and fills each entry on first loadGlyph, copying the
 * face glyph's pixmap into a one-frame image. The built-in font fills all 96 entries when made, so
 * startImageFonts must have registered its embedded file first.
 */
#include "graphics/image_font.h"

#include "runtime/built_in_files.h"
#include "runtime/error.h"
#include "stream/embedded_files.h"

// The built-in font's file, built into the library (graphics/CMakeLists.txt).
const tandrel::TBuiltInFile* builtInFontFile(std::u16string_view name);

namespace tandrel {

namespace {

constexpr int32_t BUILT_IN_GLYPHS = 96;
constexpr int32_t BUILT_IN_CELL_WIDTH = 8;
constexpr int32_t BUILT_IN_CELL_HEIGHT = 16;
// A font loaded with this style bit gets filtered, mipmapped glyph images.
constexpr int32_t FONT_STYLE_SMOOTH = 4;

Ref<TFontFaceLoader>& loaderList() {
    static Ref<TFontFaceLoader> head;
    return head;
}

} // namespace

// Base versions only call abstractMethod; faces, glyphs and loaders override them.
Ref<Object> TFaceGlyph::pixmap() {
    abstractMethod();
}
float TFaceGlyph::advance() {
    abstractMethod();
}
void TFaceGlyph::getRect(int32_t&, int32_t&, int32_t&, int32_t&) {
    abstractMethod();
}
int32_t TFontFace::style() {
    abstractMethod();
}
int32_t TFontFace::height() {
    abstractMethod();
}
int32_t TFontFace::countGlyphs() {
    abstractMethod();
}
int32_t TFontFace::charToGlyph(int32_t) {
    abstractMethod();
}
Ref<TFaceGlyph> TFontFace::loadGlyph(int32_t) {
    abstractMethod();
}
Ref<TFontFace> TFontFaceLoader::loadFace(const Ref<Object>&, int32_t, int32_t) {
    abstractMethod();
}

void TImageGlyph::getRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const {
    x = x_, y = y_, width = width_, height = height_;
}

int32_t TGlyphFont::style() const {
    return face ? face->style() : 0;
}
int32_t TGlyphFont::height() const {
    return face ? face->height() : BUILT_IN_CELL_HEIGHT;
}

int32_t TGlyphFont::charToGlyph(int32_t character) const {
    if (face) return face->charToGlyph(character);
    // The built-in font maps characters 32 to 127 onto indices 0 to 95: 'A' (65) gives 33, while
    // 31 and 128 give -1.
    return character >= 32 && character < 128 ? character - 32 : -1;
}

const Ref<TImageGlyph>& TGlyphFont::loadGlyph(int32_t index) {
    if (index < 0 || index >= countGlyphs()) throw Error(MSG_ARRAY_INDEX);
    auto& entry = glyphs[static_cast<size_t>(index)];
    // The built-in font has no face, so its prefilled entries are returned as they are.
    if (entry || !face) return entry;
    // The entry is made before the face is asked, so a face without this glyph leaves an empty
    // glyph cached (no image, advance 0) that is not asked for again.
    entry = std::make_shared<TImageGlyph>();
    auto faceGlyph = face->loadGlyph(index);
    if (!faceGlyph) return entry;
    entry->advance_ = faceGlyph->advance();
    faceGlyph->getRect(entry->x_, entry->y_, entry->width_, entry->height_);
    if (auto pixmap = std::dynamic_pointer_cast<TPixmap>(faceGlyph->pixmap()))
        entry->image_ = TImage::loadImageObject(pixmap->copyPixmap(), imageFlags, 0, 0, 0);
    return entry;
}

void TGlyphFont::draw(const String& text, float x, float y, float ix, float iy, float jx,
                      float jy) {
    for (char16_t c : text) {
        const int32_t index = charToGlyph(c);
        if (index < 0) continue;
        const auto& glyph = loadGlyph(index);
        if (!glyph) continue;
        const float gx = static_cast<float>(glyph->x_), gy = static_cast<float>(glyph->y_);
        // The glyph offset is transformed by the matrix and cut toward zero: offset (2, -3) with
        // ix 1.5 and iy 0 gives dx 3.
        const auto dx = static_cast<float>(static_cast<int32_t>(gx * ix + gy * iy));
        const auto dy = static_cast<float>(static_cast<int32_t>(gx * jx + gy * jy));
        if (const auto& image = glyph->image()) {
            if (auto frame = image->imageFrame(0))
                frame->draw(0, 0, static_cast<float>(image->width),
                            static_cast<float>(image->height), x + dx, y + dy);
        }
        // A glyph without an image still moves the pen.
        x += glyph->advance() * ix;
        y += glyph->advance() * jx;
    }
}

Ref<TGlyphFont> TGlyphFont::loadGlyphFont(const Ref<Object>& url, int32_t size, int32_t style) {
    auto face = loadFontFace(url, size, style);
    if (!face) return nullptr;
    auto font = std::make_shared<TGlyphFont>();
    font->face = face;
    font->glyphs.resize(static_cast<size_t>(std::max(face->countGlyphs(), 0)));
    // Style 4 gives flags 6 (filtered and mipmapped), while style 3 gives 0.
    font->imageFlags = (style & FONT_STYLE_SMOOTH) ? IMAGE_FILTERED | IMAGE_MIPMAPPED : 0;
    return font;
}

Ref<TGlyphFont> TGlyphFont::createBuiltInFont() {
    auto font = std::make_shared<TGlyphFont>();
    font->glyphs.resize(BUILT_IN_GLYPHS);
    auto strip = TPixmap::createPixmap(BUILT_IN_GLYPHS * BUILT_IN_CELL_WIDTH, BUILT_IN_CELL_HEIGHT,
                                       PIXEL_RGBA8888, 4);
    const uint8_t* bytes = embeddedFileData(BUILT_IN_FONT_FILE);
    // An absent or short file leaves every glyph blank rather than reading past its end.
    const bool present = bytes && embeddedFileSize(BUILT_IN_FONT_FILE) >= BUILT_IN_FONT_BYTES;
    for (int32_t row = 0; row < BUILT_IN_CELL_HEIGHT; ++row)
        for (int32_t g = 0; g < BUILT_IN_GLYPHS; ++g)
            for (int32_t j = 0; j < 8; ++j) {
                // Byte row * 96 + g holds that row of glyph g, and bit j holds column j; row 2 of
                // glyph 33 is byte 225.
                const bool ink = present && (bytes[row * BUILT_IN_GLYPHS + g] >> j & 1);
                strip->writePixel(g * 8 + j, row, ink ? -1 : 0);
            }
    for (int32_t g = 0; g < BUILT_IN_GLYPHS; ++g) {
        auto glyph = std::make_shared<TImageGlyph>();
        glyph->advance_ = 8.0f;
        glyph->width_ = BUILT_IN_CELL_WIDTH;
        glyph->height_ = BUILT_IN_CELL_HEIGHT;
        auto cell = strip->pixmapWindow(g * BUILT_IN_CELL_WIDTH, 0, BUILT_IN_CELL_WIDTH,
                                        BUILT_IN_CELL_HEIGHT);
        // Built-in glyphs keep offset (0, 0) and advance 8, so text is set on a fixed 8-pixel
        // pitch.
        glyph->image_ = TImage::loadImageObject(cell->copyPixmap(), 0, 0, 0, 0);
        font->glyphs[static_cast<size_t>(g)] = glyph;
    }
    return font;
}

void addFontFaceLoader(const Ref<TFontFaceLoader>& loader) {
    // A null loader, one that already has a next, or the current head is not added.
    if (!loader || loader->next || loader == loaderList()) return;
    loader->next = loaderList();
    loaderList() = loader;
}

Ref<TFontFace> loadFontFace(const Ref<Object>& url, int32_t size, int32_t style) {
    // The first non-null face ends the search; a loader that returns null passes the request to
    // the next.
    for (auto loader = loaderList(); loader; loader = loader->next)
        if (auto face = loader->loadFace(url, size, style)) return face;
    return nullptr;
}

Ref<TGlyphFont> loadImageFont(const Ref<Object>& url, int32_t size, int32_t style) {
    return TGlyphFont::loadGlyphFont(url, size, style);
}

const Ref<TGlyphFont>& builtInFont() {
    static const Ref<TGlyphFont> font = [] {
        startImageFonts();
        return TGlyphFont::createBuiltInFont();
    }();
    return font;
}

void startImageFonts() {
    // The flag makes later calls return at once, so the file is registered only once.
    static bool started = false;
    if (started) return;
    started = true;
    startImages();
    const TBuiltInFile* file = builtInFontFile(BUILT_IN_FONT_FILE);
    registerEmbeddedFile(BUILT_IN_FONT_FILE, file->begin, file->size());
}

} // namespace tandrel
