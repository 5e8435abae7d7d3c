/*
 * Tests image fonts: the built-in font, and fonts built from faces that a registered loader
 * returns. A two-glyph test face counts its glyph loads, which shows that each glyph is made once,
 * on first use. Drawn text is checked through the draw calls recorded by the DrawTest fixture and
 * returned by take(). One test reruns this executable in a child process to check the built-in
 * font in a process where no other font file has been registered before it.
 */
#include <unistd.h>

#include "draw_fixture.h"
#include "graphics/image_font.h"
#include "tests/support/child_process.h"

using namespace tandrel;

namespace {

class ImageFont : public tandrel::test::DrawTest {};

// A face of two glyphs, "a" with a 2 x 3 picture at offset (1, -2) and "b" without one.
class TTestGlyph : public TFaceGlyph {
public:
    // Only the glyph made with picture = true has a pixmap; both share the advance and the rect.
    explicit TTestGlyph(bool picture) : picture_(picture) {}
    Ref<Object> pixmap() override {
        return picture_ ? TPixmap::createPixmap(2, 3, PIXEL_RGBA8888) : nullptr;
    }
    float advance() override { return 5.5f; }
    void getRect(int32_t& x, int32_t& y, int32_t& w, int32_t& h) override {
        // The offset places the picture 1 pixel right of the pen and 2 above it, so a glyph drawn
        // at (100, 50) appears at (101, 48).
        x = 1, y = -2, w = 2, h = 3;
    }

private:
    bool picture_;
};

class TTestFace : public TFontFace {
public:
    int32_t style() override { return 4; }
    int32_t height() override { return 11; }
    int32_t countGlyphs() override { return 2; }
    // Any other character has no glyph (-1), so the 'z' in "abz" adds nothing to the width.
    int32_t charToGlyph(int32_t c) override { return c == 'a' ? 0 : c == 'b' ? 1 : -1; }
    Ref<TFaceGlyph> loadGlyph(int32_t index) override {
        // Counts every glyph made, for the once-per-glyph check.
        ++loads;
        return std::make_shared<TTestGlyph>(index == 0);
    }
    int loads = 0;
};

class TTestLoader : public TFontFaceLoader {
public:
    Ref<TFontFace> loadFace(const Ref<Object>& url, int32_t, int32_t) override {
        const String* name = unboxText(url);
        // Only the text "test.font" yields the face; any other URL gets nullptr, which makes
        // loadImageFont return nullptr.
        return name && *name == u"test.font" ? face : nullptr;
    }
    Ref<TTestFace> face = std::make_shared<TTestFace>();
};

} // namespace

TEST_F(ImageFont, TheBuiltInFontIsMadeFromItsFile) {
    const auto& font = builtInFont();
    // 96 glyphs cover characters 32 to 127, and glyph index = character - 32.
    EXPECT_EQ(font->countGlyphs(), 96);
    EXPECT_EQ(font->height(), 16);
    EXPECT_EQ(font->style(), 0);
    EXPECT_EQ(font->charToGlyph(' '), 0);
    EXPECT_EQ(font->charToGlyph(127), 95);
    EXPECT_EQ(font->charToGlyph(31), -1);
    EXPECT_EQ(font->charToGlyph(128), -1);
    const auto& letterL = font->loadGlyph('L' - 32);
    EXPECT_EQ(letterL->advance(), 8);
    auto pixels = letterL->image()->lockImage(0, true, false);
    EXPECT_EQ(pixels->readPixel(1, 2), -1) << "ink is opaque white";
    EXPECT_EQ(pixels->readPixel(3, 2), 0) << "no ink is transparent black";
    EXPECT_EQ(pixels->readPixel(7, 10), -1);
    EXPECT_EQ(font->loadGlyph('A' - 32)->image()->lockImage(0, true, false)->readPixel(3, 4), -1);
}

TEST_F(ImageFont, LoadedFacesMakeTheirGlyphsOnFirstUse) {
    auto loader = std::make_shared<TTestLoader>();
    addFontFaceLoader(loader);
    addFontFaceLoader(loader); // already linked: nothing changes
    EXPECT_EQ(loadImageFont(boxText(u"other.font"), 12, 0), nullptr);
    auto font = loadImageFont(boxText(u"test.font"), 12, 4);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->imageFlags, IMAGE_FILTERED | IMAGE_MIPMAPPED);
    EXPECT_EQ(font->height(), 11);
    setImageFont(font);
    take();
    // Trace: 0 + 5.5 truncates to 5, then 5 + 5.5 = 10.5 truncates to 10, and 'z' adds nothing.
    EXPECT_EQ(textWidth(u"abz"), 10) << "the running sum is truncated after each addition";
    drawText(u"abab", 100, 50);
    // Pen x advances 5.5 per glyph, with truncation: "a" is drawn at 100 + 1, and the second "a"
    // at 100 + 11 + 1 = 112. Both sit at y 50 - 2.
    const std::vector<std::string> expected{"createFrame 1 2 3 6", "draw 1 0 0 2 3 101 48",
                                            "draw 1 0 0 2 3 112 48"};
    EXPECT_EQ(take(), expected) << "b has no picture but advances";
    EXPECT_EQ(loader->face->loads, 2) << "each glyph is made once";
}

// The base classes can be constructed, but their methods throw Error unless overridden.
TEST(FontFaceInterfaces, AreAbstract) {
    TFontFace face;
    TFaceGlyph glyph;
    TFontFaceLoader loader;
    EXPECT_THROW((void)face.height(), Error);
    EXPECT_THROW((void)glyph.advance(), Error);
    EXPECT_THROW((void)loader.loadFace(nullptr, 1, 0), Error);
}

// Run only in a process of its own (below): the built-in font is made once per process, and
// the other tests here register a font file of their own before it is.
TEST(DISABLED_BuiltInFontInAFreshProcess, HasTheFontFileInkWithTheRecordingDriver) {
    setSystemDriver(std::make_shared<TVirtualSystemDriver>());
    setGraphicsDriver(std::make_shared<TRecordingDrawDriver>(), GFX_DOUBLE_BUFFER);
    ASSERT_NE(openGraphics(320, 200, 0, 0, 0), nullptr);
    const auto& font = getImageFont();
    ASSERT_EQ(font, builtInFont());
    const auto inked = [&font](int32_t character, int32_t x, int32_t y) {
        return font->loadGlyph(character - 32)->image()->lockImage(0, true, false)->readPixel(x, y);
    };
    struct Case {
        int32_t character, x, y, pixel;
    };
    // -1 is an opaque white ink pixel and 0 is transparent black; each case reads one pixel of one
    // glyph.
    const Case cases[] = {{'L', 1, 2, -1}, {'L', 2, 9, -1}, {'L', 7, 10, -1},
                          {'L', 3, 2, 0},  {'L', 1, 11, 0}, {127, 3, 6, -1},
                          {127, 5, 6, -1}, {127, 2, 6, 0},  {' ', 4, 8, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(inked(c.character, c.x, c.y), c.pixel)
            << c.character << " at " << c.x << ", " << c.y;
    closeGraphics();
}

TEST(BuiltInFontFile, ComesWithTheFontModuleWhateverTheDrawingDriver) {
    char self[4096] = {};
    // readlink writes no terminator; the zeroed buffer and the size - 1 limit leave one.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const auto result =
        tandrel::test::runChild(self, {"--gtest_also_run_disabled_tests",
                                       "--gtest_filter=DISABLED_BuiltInFontInAFreshProcess.*"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    // Exit status 0 alone would also come from a filter that matched nothing, so the output must
    // report exactly one passed test.
    EXPECT_NE(result.out.find("[  PASSED  ] 1 test"), std::string::npos) << result.out;
}
