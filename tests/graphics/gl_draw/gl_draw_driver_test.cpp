// The OpenGL drawing driver through Draw2D, drawing for real on Mesa and read back from the
// back buffer with the test's own glReadPixels.
#include "graphics/gl/gl_draw_driver.h"

#include <GL/gl.h>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <optional>

#include "graphics/collision.h"
#include "graphics/image_font.h"
#include "tests/graphics/gl/gl_test_support.h"

namespace tandrel::test {

// Pixels in messages.
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

} // namespace tandrel::test

using namespace tandrel;
using namespace tandrel::test;

namespace {

constexpr int W = 160, H = 120; // the window
const Rgb BACKGROUND{20, 40, 60};

Rgb rgb(int32_t argb) {
    return {argb >> 16 & 255, argb >> 8 & 255, argb & 255};
}

bool near(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// A pixmap of one colour (ARGB).
Ref<TPixmap> solidPixmap(int32_t width, int32_t height, int32_t argb) {
    auto pixmap = TPixmap::createPixmap(width, height, PIXEL_RGBA8888, 4);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) pixmap->writePixel(x, y, argb);
    return pixmap;
}

// A pixmap painted by a function of the pixel's position giving ARGB.
Ref<TPixmap> paintedPixmap(int32_t width, int32_t height,
                           const std::function<int32_t(int32_t, int32_t)>& paint,
                           int32_t format = PIXEL_RGBA8888) {
    auto pixmap = TPixmap::createPixmap(width, height, format, 4);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) pixmap->writePixel(x, y, paint(x, y));
    return pixmap;
}

Ref<TImage> imageOf(const Ref<TPixmap>& pixmap, int32_t flags) {
    return TImage::loadImageObject(pixmap, flags, 0, 0, 0);
}

class GLDraw : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server (tools/test.sh)";
        useSdlSystemDriver();
        startOpenGLDrawing();
        ASSERT_TRUE(openGraphics(W, H, 0, 0, 0));
        setClearColor(BACKGROUND.r, BACKGROUND.g, BACKGROUND.b);
        clearScreen();
    }
    void TearDown() override { closeGraphics(); }

    // The back buffer, row 0 at the top.
    void readScreen() { screen_ = readBack(W, H, H); }
    Rgb at(int x, int y) const { return screen_[static_cast<size_t>(y * W + x)]; }

    // Checks every pixel of the window against expected(x, y): a colour, or nothing where
    // the pixel lies too near an edge to be sure of.
    void expectScreen(const std::function<std::optional<Rgb>(int, int)>& expected,
                      int tolerance = 0) {
        readScreen();
        int wrong = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const auto want = expected(x, y);
                if (!want || near(at(x, y), *want, tolerance)) continue;
                if (++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y << " is " << at(x, y)
                                  << ", expected " << *want;
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    std::vector<Rgb> screen_;
};

TEST_F(GLDraw, IsTheOpenGLDriverSelectedWithDoubleBuffering) {
    EXPECT_EQ(graphicsDriver(), glDrawDriver());
    EXPECT_EQ(glDrawDriver()->toText(), u"OpenGL");
    EXPECT_EQ(graphicsFlags(), GFX_DOUBLE_BUFFER);
    ASSERT_TRUE(currentDrawGraphics());
    EXPECT_EQ(currentDrawDriver(), glDrawDriver());
    GLint doubleBuffered = 0;
    glGetIntegerv(GL_DOUBLEBUFFER, &doubleBuffered);
    EXPECT_TRUE(doubleBuffered);
}

// Corners mapped on the processor, with (0, 0) at the top-left and one unit per pixel.
TEST_F(GLDraw, RectanglesCoverTheirMappedCorners) {
    struct Case {
        const char* what;
        float handleX, handleY, rotation, scaleX, scaleY;
        float x, y, width, height;
        int left, top, right, bottom; // the pixels covered, right and bottom excluded
    };
    const Case cases[] = {
        {"plain", 0, 0, 0, 1, 1, 3, 4, 10, 5, 3, 4, 13, 9},
        {"handle", 10, 5, 0, 1, 1, 100, 100, 20, 20, 90, 95, 110, 115},
        {"quarter turn", 0, 0, 90, 1, 1, 50, 50, 10, 1, 49, 50, 50, 60},
        {"scaled about the handle", 2, 1, 0, 3, 2, 20, 20, 4, 2, 14, 18, 26, 22},
        {"half turn", 0, 0, 180, 1, 1, 30, 30, 10, 5, 20, 25, 30, 30},
    };
    setDrawColor(250, 200, 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearScreen();
        setHandle(c.handleX, c.handleY);
        setRotationAndScale(c.rotation, c.scaleX, c.scaleY);
        fillRect(c.x, c.y, c.width, c.height);
        expectScreen([&](int x, int y) {
            const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
            return inside ? Rgb{250, 200, 100} : BACKGROUND;
        });
    }
}

// Points and lines go through pixel centres, so each lights the pixels it names.
TEST_F(GLDraw, PointsAndLinesLightThePixelsTheyName) {
    struct Case {
        const char* what;
        std::function<void()> draw;
        int left, top, right, bottom; // the pixels lit, right and bottom included
    };
    const Case cases[] = {
        {"point", [] { plotPoint(5, 7); }, 5, 7, 5, 7},
        {"point with origin", [] { setOrigin(3, 2), plotPoint(5, 7); }, 8, 9, 8, 9},
        {"line without its last pixel", [] { drawLine(10, 10, 20, 10, 0); }, 10, 10, 19, 10},
        {"line with its last pixel", [] { drawLine(10, 10, 20, 10, 1); }, 10, 10, 20, 10},
        {"upward line", [] { drawLine(40, 30, 40, 20, 1); }, 40, 20, 40, 30},
        {"turned line", [] { setRotation(90), drawLine(30, 30, 40, 30, 1); }, 30, 30, 30, 40},
        {"wide line", [] { setLineWidth(3), drawLine(10, 10, 20, 10, 0); }, 10, 9, 19, 11},
    };
    setDrawColor(255, 255, 255);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearScreen();
        setOrigin(0, 0);
        setRotation(0);
        setLineWidth(1);
        c.draw();
        expectScreen([&](int x, int y) {
            const bool on = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
            return on ? Rgb{255, 255, 255} : BACKGROUND;
        });
    }
}

TEST_F(GLDraw, ColourAndAlphaAreClampedIntoBytes) {
    struct Case {
        int32_t red, green, blue;
        float alpha;
        int bytes[4];
    };
    const Case cases[] = {
        {300, -5, 128, 1.5f, {255, 0, 128, 255}},      {10, 20, 30, 0.5f, {10, 20, 30, 127}},
        {0, 255, 256, -1, {0, 255, 255, 0}},           {1, 2, 3, std::nanf(""), {1, 2, 3, 0}},
        {255, 255, 255, 0.999f, {255, 255, 255, 254}},
    };
    for (const auto& c : cases) {
        setDrawColor(c.red, c.green, c.blue);
        setDrawAlpha(c.alpha);
        GLfloat sent[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, sent);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(std::lround(sent[i] * 255), c.bytes[i])
                << "component " << i << " of " << c.red << ", " << c.green << ", " << c.blue << ", "
                << c.alpha;
    }
    // The clamped colour is what lands on the screen.
    setBlendMode(BLEND_SOLID);
    setDrawColor(300, -5, 128);
    fillRect(0, 0, 4, 4);
    readScreen();
    EXPECT_EQ(at(1, 1), (Rgb{255, 0, 128}));
}

TEST_F(GLDraw, EachBlendModeCombinesLikeItsFormula) {
    const Rgb dst = BACKGROUND, src{200, 100, 50};
    const auto mix = [&](float a, auto f) {
        return Rgb{f(src.r, dst.r, a), f(src.g, dst.g, a), f(src.b, dst.b, a)};
    };
    struct Case {
        int32_t mode;
        float alpha;
        Rgb expected;
    };
    const float a = 0.6f, byteA = 153 / 255.0f; // the alpha as the colour byte sends it
    const Case cases[] = {
        {BLEND_MASK, a, src},
        {BLEND_MASK, 0.49f, dst}, // below 0.5: discarded
        {BLEND_SOLID, 0.1f, src},
        {BLEND_ALPHA, a,
         mix(byteA, [](int s, int d, float k) { return int(std::lround(s * k + d * (1 - k))); })},
        {BLEND_ADD, a,
         mix(byteA,
             [](int s, int d, float k) { return std::min(255, int(std::lround(s * k + d))); })},
        {BLEND_MULTIPLY, a,
         mix(byteA, [](int s, int d, float) { return int(std::lround(s * d / 255.0)); })},
        {0, 0.1f, src},  // unknown modes draw as solid
        {42, 0.1f, src}, //
    };
    for (const auto& c : cases) {
        clearScreen();
        setBlendMode(c.mode);
        setDrawColor(src.r, src.g, src.b);
        setDrawAlpha(c.alpha);
        fillRect(10, 10, 20, 20);
        readScreen();
        EXPECT_TRUE(near(at(20, 20), c.expected, 2))
            << "mode " << c.mode << " alpha " << c.alpha << ": " << at(20, 20) << ", expected "
            << c.expected;
        EXPECT_EQ(at(40, 40), dst);
    }
}

TEST_F(GLDraw, ColourAndAlphaModulateTheTexture) {
    struct Case {
        int32_t texel;            // ARGB
        int32_t red, green, blue; // drawing colour
        float alpha;              // drawing alpha
        float r, g, b, a;         // the modulated texel
    };
    const Case cases[] = {
        {int32_t(0xFFC86432), 255, 255, 255, 1, 200, 100, 50, 1},
        {int32_t(0xFFC86432), 128, 255, 0, 1, 200 * 128 / 255.f, 100, 0, 1},
        {int32_t(0xFFFFFFFF), 255, 0, 255, 0.5f, 255, 0, 255, 127 / 255.f},
        {int32_t(0x80FFFFFF), 0, 255, 0, 1, 0, 255, 0, 128 / 255.f},
    };
    setBlendMode(BLEND_ALPHA);
    for (const auto& c : cases) {
        clearScreen();
        const auto image = imageOf(solidPixmap(8, 8, c.texel), 0);
        setDrawColor(c.red, c.green, c.blue);
        setDrawAlpha(c.alpha);
        drawImage(*image, 10, 10);
        const auto blend = [&](float s, int d) {
            return int(std::lround(s * c.a + d * (1 - c.a)));
        };
        const Rgb expected{blend(c.r, BACKGROUND.r), blend(c.g, BACKGROUND.g),
                           blend(c.b, BACKGROUND.b)};
        readScreen();
        EXPECT_TRUE(near(at(13, 13), expected, 2))
            << std::hex << c.texel << std::dec << ": " << at(13, 13) << ", expected " << expected;
    }
}

TEST_F(GLDraw, AnInvisibleImageIsNotSentButASolidOneStillIs) {
    const auto image = imageOf(solidPixmap(8, 8, int32_t(0xFFC86432)), 0);
    struct Case {
        int32_t mode;
        bool drawn;
    };
    for (const Case c : {Case{BLEND_ALPHA, false}, Case{BLEND_ADD, false}, Case{BLEND_MASK, false},
                         Case{BLEND_SOLID, true}}) {
        clearScreen();
        setBlendMode(c.mode);
        setDrawAlpha(0);
        const int32_t binds = glDrawDriver()->stateCalls.textureBinds;
        drawImage(*image, 10, 10);
        drawImage(*image, 40, 10);
        readScreen();
        EXPECT_EQ(glDrawDriver()->stateCalls.textureBinds > binds, c.drawn) << c.mode;
        EXPECT_EQ(near(at(13, 13), BACKGROUND, 0), !c.drawn) << c.mode;
    }
    setDrawAlpha(1);
}

// A 20 x 10 image of four coloured quarters drawn rotated and scaled about its mid-handle:
// every pixel whose centre maps back into a quarter has that quarter's colour.
TEST_F(GLDraw, RotatedAndScaledImageLandsWhereTheMatrixPutsIt) {
    const int32_t quarters[2][2] = {{int32_t(0xFFFF0000), int32_t(0xFF00FF00)},
                                    {int32_t(0xFF0000FF), int32_t(0xFFFFFFFF)}};
    const auto image = imageOf(
        paintedPixmap(20, 10, [&](int32_t x, int32_t y) { return quarters[y / 5][x / 10]; }), 0);
    midHandleImage(*image);
    struct Case {
        float rotation, scaleX, scaleY;
    };
    const Case cases[] = {{90, 2, 2}, {30, 1.5f, 3}, {-45, 1, 1}, {200, 2, -1.5f}, {0, 1, 1}};
    setBlendMode(BLEND_SOLID);
    const float tx = 80, ty = 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rotation << " " << c.scaleX << " " << c.scaleY);
        clearScreen();
        setRotationAndScale(c.rotation, c.scaleX, c.scaleY);
        drawImage(*image, tx, ty);
        const double r = c.rotation * std::numbers::pi / 180, s = std::sin(r), co = std::cos(r);
        // The inverse of (x, y) -> (x c sx - y s sy, x s sx + y c sy), in image pixels, and
        // how far one screen pixel reaches in them.
        const double margin = 0.75 / std::min(std::fabs(c.scaleX), std::fabs(c.scaleY));
        expectScreen([&](int x, int y) -> std::optional<Rgb> {
            const double dx = x + 0.5 - tx, dy = y + 0.5 - ty;
            const double u = (dx * co + dy * s) / c.scaleX + 10,
                         v = (-dx * s + dy * co) / c.scaleY + 5;
            const auto close = [&](double p, double edge) { return std::fabs(p - edge) < margin; };
            if (close(u, 0) || close(u, 10) || close(u, 20) || close(v, 0) || close(v, 5) ||
                close(v, 10))
                return std::nullopt;
            if (u < 0 || u > 20 || v < 0 || v > 10) return BACKGROUND;
            return rgb(quarters[v < 5 ? 0 : 1][u < 10 ? 0 : 1]);
        });
    }
}

TEST_F(GLDraw, MaskedImageIsTransparentWhereTheMaskColourWas) {
    // Black (the mask colour) with a red cross, without alpha of its own.
    const auto pixmap = paintedPixmap(
        16, 16,
        [](int32_t x, int32_t y) {
            return x == 7 || y == 7 ? int32_t(0xFFFF0000) : int32_t(0xFF000000);
        },
        PIXEL_RGB888);
    for (int32_t flags : {IMAGE_MASKED, 0}) {
        SCOPED_TRACE(flags);
        clearScreen();
        const auto image = imageOf(pixmap, flags);
        setBlendMode(BLEND_MASK);
        drawImage(*image, 20, 30);
        const Rgb hole = flags ? BACKGROUND : Rgb{0, 0, 0};
        expectScreen([&](int x, int y) {
            if (x < 20 || x >= 36 || y < 30 || y >= 46) return BACKGROUND;
            return x == 27 || y == 37 ? Rgb{255, 0, 0} : hole;
        });
    }
}

// Filtering by the image flags: a picture of black and white texels drawn much larger or
// much smaller shows greys only where it is filtered.
TEST_F(GLDraw, FilteringFollowsTheImageFlags) {
    const auto checker = paintedPixmap(64, 64, [](int32_t x, int32_t y) {
        return (x + y) % 2 ? int32_t(0xFFFFFFFF) : int32_t(0xFF000000);
    });
    const auto pair = paintedPixmap(
        2, 1, [](int32_t x, int32_t) { return x ? int32_t(0xFFFFFFFF) : int32_t(0xFF000000); });
    struct Case {
        const char* what;
        Ref<TPixmap> pixmap;
        int32_t flags;
        float size; // drawn as a size x size square
        bool greys; // some pixel neither black nor white
    };
    const Case cases[] = {
        {"magnified, filtered", pair, IMAGE_FILTERED, 64, true},
        {"magnified, not filtered", pair, IMAGE_MIPMAPPED, 64, false},
        {"minified, mipmapped", checker, IMAGE_MIPMAPPED, 8, true},
        {"minified, filtered only", checker, IMAGE_FILTERED, 8, false},
        {"minified, neither", checker, 0, 8, false},
    };
    setBlendMode(BLEND_SOLID);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearScreen();
        const auto image = imageOf(c.pixmap, c.flags);
        drawImageRect(*image, 0, 0, c.size, c.size);
        readScreen();
        int greys = 0, size = static_cast<int>(c.size);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const Rgb p = at(x, y);
                if (!(p == Rgb{0, 0, 0}) && !(p == Rgb{255, 255, 255})) ++greys;
            }
        }
        EXPECT_EQ(greys > 0, c.greys) << greys << " grey pixels";
        if (c.flags & IMAGE_MIPMAPPED && c.size == 8) { // every texel averaged with its neighbours
            EXPECT_TRUE(near(at(4, 4), {127, 127, 127}, 3)) << at(4, 4);
        }
    }
}

TEST_F(GLDraw, ViewportScissorsExceptWhenItIsTheWholeContext) {
    struct Case {
        int32_t x, y, width, height;
        bool scissored;
    };
    const Case cases[] = {
        {0, 0, W, H, false},    {0, 0, W + 1, H, true}, {1, 0, W, H, true},
        {0, 0, W, H - 1, true}, {10, 20, 30, 40, true}, {0, 0, W, H, false},
    };
    for (const auto& c : cases) {
        setViewport(c.x, c.y, c.width, c.height);
        EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), c.scissored ? GL_TRUE : GL_FALSE)
            << c.x << ", " << c.y << ", " << c.width << ", " << c.height;
    }
    // Clearing and drawing stay inside the viewport (top-left origin).
    setViewport(10, 20, 30, 40);
    setClearColor(0, 0, 255);
    clearScreen();
    setDrawColor(0, 255, 0);
    fillRect(0, 0, 25, 30); // overlaps the viewport's top-left part
    expectScreen([](int x, int y) {
        if (x < 10 || x >= 40 || y < 20 || y >= 60) return BACKGROUND;
        return x < 25 && y < 30 ? Rgb{0, 255, 0} : Rgb{0, 0, 255};
    });
}

TEST_F(GLDraw, OvalsFollowTheirEllipse) {
    struct Case {
        float x, y, width, height, rotation;
        float cx, cy, rx, ry; // the ellipse on the screen
    };
    const Case cases[] = {
        {60, 40, 40, 40, 0, 80, 60, 20, 20},
        {10, 10, 60, 20, 0, 40, 20, 30, 10},
        {100, 20, 60, 20, 90, 90, 50, 10, 30}, // turned about its top-left corner
    };
    setDrawColor(255, 255, 255);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " @" << c.rotation);
        clearScreen();
        setRotation(c.rotation);
        fillOval(c.x, c.y, c.width, c.height);
        // With a point every 1 to 2 pixels of the outline the polygon stays within 0.15 of
        // the ellipse.
        expectScreen([&](int x, int y) -> std::optional<Rgb> {
            const double ex = (x + 0.5 - c.cx) / c.rx, ey = (y + 0.5 - c.cy) / c.ry;
            const double d = std::sqrt(ex * ex + ey * ey);
            const double slack = 0.15 / std::min(c.rx, c.ry);
            if (d < 1 - slack) return Rgb{255, 255, 255};
            if (d > 1 + slack) return BACKGROUND;
            return std::nullopt;
        });
    }
}

TEST_F(GLDraw, PolygonsNeedThreePointsAndWholePairs) {
    struct Case {
        std::vector<float> xy;
        bool drawn;
    };
    const Case cases[] = {
        {{0, 0, 40, 0, 0, 40}, true},
        {{0, 0, 40, 0, 40, 40, 0, 40}, true},
        {{0, 0, 40, 40}, false},
        {{0, 0, 40, 0, 0, 40, 7}, false},
        {{}, false},
    };
    // The points move by the handle and the origin, and turn with the matrix.
    setHandle(-5, -2);
    setOrigin(60, 30);
    setRotation(90);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xy.size());
        clearScreen();
        fillPolygon(c.xy);
        // (px, py) -> (-(py + 2) + 60, px + 5 + 30): the shapes run left and down from
        // (58, 35).
        expectScreen([&](int x, int y) -> std::optional<Rgb> {
            if (!c.drawn) return BACKGROUND;
            const double u = y + 0.5 - 35, v = 58 - (x + 0.5); // back in polygon space
            const double inside =
                c.xy.size() == 8 ? std::min({u, v, 40 - u, 40 - v}) : std::min({u, v, 40 - u - v});
            if (inside > 0.3) return Rgb{255, 255, 255};
            if (inside < -0.3) return BACKGROUND;
            return std::nullopt;
        });
    }
}

TEST_F(GLDraw, PixmapsRoundTripUntouchedByTheDrawState) {
    struct Case {
        int32_t format;
        int32_t x, y;
    };
    const Case cases[] = {
        {PIXEL_RGBA8888, 30, 20},
        {PIXEL_RGB888, 0, 0},
        {PIXEL_BGRA8888, W - 7, H - 5},
        {PIXEL_RGBA8888, -3, -2}, // starts outside the window
    };
    const auto paint = [](int32_t x, int32_t y) {
        // Half transparent, which would show if the pixels were blended.
        return int32_t(0x80000000u | uint32_t(x * 30) << 16 | uint32_t(y * 40) << 8 | 99);
    };
    // None of these move or tint a pixmap.
    setBlendMode(BLEND_ALPHA);
    setDrawColor(10, 20, 30);
    setDrawAlpha(0.25f);
    setOrigin(11, 13);
    setHandle(3, 4);
    setRotationAndScale(30, 2, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " at " << c.x << ", " << c.y);
        clearScreen();
        const auto pixmap = paintedPixmap(7, 5, paint, c.format);
        drawPixmap(*pixmap, c.x, c.y);
        expectScreen([&](int x, int y) {
            const int px = x - c.x, py = y - c.y;
            return px >= 0 && px < 7 && py >= 0 && py < 5 ? rgb(paint(px, py)) : BACKGROUND;
        });
        // Grabbed back, row 0 at the top.
        const int32_t left = std::max(c.x, 0), top = std::max(c.y, 0);
        const auto grabbed = grabPixmap(left, top, 7 - (left - c.x), 5 - (top - c.y));
        ASSERT_EQ(grabbed->format, PIXEL_RGBA8888);
        for (int32_t y = 0; y < grabbed->height; ++y)
            for (int32_t x = 0; x < grabbed->width; ++x)
                ASSERT_EQ(rgb(grabbed->readPixel(x, y)), rgb(paint(x + left - c.x, y + top - c.y)))
                    << x << ", " << y;
    }
    // The blend mode is back: a half-transparent rectangle still blends.
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE);
}

TEST_F(GLDraw, GrabbedRectangleMatchesTheScreen) {
    setDrawColor(255, 0, 0);
    fillRect(10, 20, 1, 1);
    setDrawColor(0, 255, 0);
    fillRect(14, 22, 1, 1);
    const auto grabbed = grabPixmap(10, 20, 5, 3);
    readScreen();
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(rgb(grabbed->readPixel(x, y)), at(10 + x, 20 + y)) << x << ", " << y;
    EXPECT_EQ(rgb(grabbed->readPixel(0, 0)), (Rgb{255, 0, 0}));
    EXPECT_EQ(rgb(grabbed->readPixel(4, 2)), (Rgb{0, 255, 0}));
}

// Text in the built-in font, each character's cell where the pen is, along the matrix.
TEST_F(GLDraw, TextInTheBuiltInFontShowsItsGlyphs) {
    const GlyphRows glyphs = readGlyphSource("vexilfont");
    struct Case {
        float rotation;
        float x, y;
    };
    const Case cases[] = {{0, 10, 20}, {90, 60, 10}};
    const String text = u"Hi\t7";
    const int codes[] = {'H', 'i', '7'}; // the tab has no glyph and does not advance
    setDrawColor(255, 255, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation);
        clearScreen();
        setRotation(c.rotation);
        drawText(text, c.x, c.y);
        const bool turned = c.rotation != 0;
        expectScreen([&](int x, int y) {
            // Back into text space: along the baseline and down the cell.
            const int along = turned ? y - int(c.y) : x - int(c.x);
            const int down = turned ? int(c.x) - 1 - x : y - int(c.y);
            if (along < 0 || along >= 24 || down < 0 || down >= 16) return BACKGROUND;
            const bool ink = glyphInk(glyphs, codes[along / 8], along % 8, down);
            return ink ? Rgb{255, 255, 0} : BACKGROUND;
        });
    }
}

TEST_F(GLDraw, ImagesSurviveClosingAndReopeningGraphics) {
    const auto image = imageOf(solidPixmap(8, 8, int32_t(0xFF30C060)), IMAGE_FILTERED);
    drawImage(*image, 5, 5);
    readScreen();
    EXPECT_EQ(at(8, 8), (Rgb{0x30, 0xC0, 0x60}));
    auto first = std::dynamic_pointer_cast<TGLTextureFrame>(image->imageFrame(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->seq, graphicsSeq());

    closeGraphics();
    ASSERT_TRUE(openGraphics(W, H, 0, 0, 0));
    drawImage(*image, 5, 5);
    readScreen();
    EXPECT_EQ(at(8, 8), (Rgb{0x30, 0xC0, 0x60}));
    const auto second = std::dynamic_pointer_cast<TGLTextureFrame>(image->imageFrame(0));
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_NE(second->textureName, first->textureName);

    // The old frame's texture goes with the frame.
    const GLuint oldName = first->textureName;
    EXPECT_EQ(glIsTexture(oldName), GL_TRUE);
    const std::weak_ptr<TGLTextureFrame> gone = first;
    first.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(glIsTexture(oldName), GL_FALSE);
}

TEST_F(GLDraw, TexturesAreSharedAndEachWindowKeepsItsDrawState) {
    const auto image = imageOf(solidPixmap(16, 16, int32_t(0xFFFFFFFF)), 0);
    const auto primary = currentGraphics();
    setViewport(0, 0, 20, 20);
    setDrawColor(255, 0, 0);
    drawImage(*image, 0, 0); // the texture is made here

    const auto other = createGraphics(W, H, 0, 0, 0);
    ASSERT_TRUE(other);
    makeGraphicsCurrent(other);
    setDrawColor(0, 0, 255);
    setBlendMode(BLEND_SOLID);
    drawImage(*image, 30, 30); // the same frame, in another window
    readScreen();
    EXPECT_EQ(at(31, 31), (Rgb{0, 0, 255}));

    makeGraphicsCurrent(primary);
    clearScreen();
    drawImage(*image, 10, 10); // the primary's colour and viewport are back
    readScreen();
    EXPECT_EQ(at(12, 12), (Rgb{255, 0, 0}));
    EXPECT_EQ(at(19, 19), (Rgb{255, 0, 0}));
    EXPECT_EQ(at(22, 22), BACKGROUND);
    closeGraphicsContext(other);
}

TEST_F(GLDraw, TextureOfAPaddedFrameRepeatsItsEdge) {
    const auto pixmap = paintedPixmap(100, 60, [](int32_t x, int32_t y) {
        return int32_t(0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8);
    });
    const auto frame = std::dynamic_pointer_cast<TGLTextureFrame>(
        glDrawDriver()->createFrameFromPixmap(pixmap, IMAGE_MIPMAPPED));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->uMin, 0);
    EXPECT_EQ(frame->vMin, 0);
    EXPECT_EQ(frame->uMax, 0.78125f);
    EXPECT_EQ(frame->vMax, 0.9375f);
    EXPECT_EQ(frame->seq, graphicsSeq());

    glBindTexture(GL_TEXTURE_2D, frame->textureName);
    GLint width = 0, height = 0, levels = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    for (GLint w = 1; w != 0; ++levels)
        glGetTexLevelParameteriv(GL_TEXTURE_2D, levels, GL_TEXTURE_WIDTH, &w);
    EXPECT_EQ(width, 128);
    EXPECT_EQ(height, 64);
    EXPECT_EQ(levels - 1, 8); // 128 x 64 down to 1 x 1
    std::vector<uint8_t> texels(128 * 64 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    const auto texel = [&](int x, int y) {
        return &texels[static_cast<size_t>((y * 128 + x) * 4)];
    };
    EXPECT_EQ(texel(100, 17)[0], 99);
    EXPECT_EQ(texel(100, 17)[1], 17);
    EXPECT_EQ(texel(42, 60)[0], 42);
    EXPECT_EQ(texel(42, 60)[1], 59);
    EXPECT_EQ(texel(100, 60)[0], 99);
    EXPECT_EQ(texel(100, 60)[1], 59);
}

// A program's own OpenGL drawing in the same context keeps OpenGL's smooth shading: colours
// given per vertex blend across the primitive, after Draw2D has drawn and after the context
// was made current again.
TEST_F(GLDraw, OwnOpenGLDrawingBesideDraw2DIsShadedSmoothly) {
    for (const bool madeCurrentAgain : {false, true}) {
        SCOPED_TRACE(madeCurrentAgain ? "made current again" : "as opened");
        if (madeCurrentAgain) makeGraphicsCurrent(currentGraphics());
        clearScreen();
        setBlendMode(BLEND_SOLID);
        fillRect(0, 0, 4, 4);
        GLint shading = 0;
        glGetIntegerv(GL_SHADE_MODEL, &shading);
        EXPECT_EQ(shading, GL_SMOOTH);
        // Red on the left edge, blue on the right, over 101 pixels.
        glBegin(GL_QUADS);
        glColor3ub(255, 0, 0);
        glVertex2f(10, 50);
        glColor3ub(0, 0, 255);
        glVertex2f(111, 50);
        glVertex2f(111, 60);
        glColor3ub(255, 0, 0);
        glVertex2f(10, 60);
        glEnd();
        readScreen();
        EXPECT_TRUE(near(at(10, 55), (Rgb{255, 0, 0}), 4)) << at(10, 55);
        EXPECT_TRUE(near(at(60, 55), (Rgb{128, 0, 127}), 4)) << at(60, 55);
        EXPECT_TRUE(near(at(110, 55), (Rgb{0, 0, 255}), 4)) << at(110, 55);
        setDrawColor(255, 255, 255); // Draw2D's colour is sent again
    }
}

// Drawing or grabbing a pixmap keeps the blending in force, also right after the context is
// made current again, when the driver's cache knows nothing of the mode the context holds.
TEST_F(GLDraw, PixmapsKeepTheBlendingInForce) {
    const Rgb dst = BACKGROUND, src{200, 100, 50};
    const float byteA = 153 / 255.0f; // alpha 0.6 as the colour byte sends it
    const Rgb alphaMix{int(std::lround(src.r * byteA + dst.r * (1 - byteA))),
                       int(std::lround(src.g * byteA + dst.g * (1 - byteA))),
                       int(std::lround(src.b * byteA + dst.b * (1 - byteA)))};
    struct Case {
        int32_t mode;
        float alpha;
        Rgb expected;
    };
    const Case cases[] = {{BLEND_ALPHA, 0.6f, alphaMix}, {BLEND_MASK, 0.49f, dst}};
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"drawPixmap", [] { drawPixmap(*solidPixmap(4, 4, int32_t(0xFF00FF00)), 60, 60); }},
        {"grabPixmap", [] { (void)grabPixmap(0, 0, 4, 4); }},
    };
    for (const auto& [name, operation] : operations) {
        for (const bool madeCurrentAgain : {false, true}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(testing::Message()
                             << name << (madeCurrentAgain ? " after" : "") << " mode " << c.mode);
                setBlendMode(c.mode);
                if (madeCurrentAgain) makeGraphicsCurrent(currentGraphics());
                operation();
                clearScreen();
                setDrawColor(src.r, src.g, src.b);
                setDrawAlpha(c.alpha);
                fillRect(10, 10, 20, 20);
                readScreen();
                EXPECT_TRUE(near(at(20, 20), c.expected, 2))
                    << at(20, 20) << ", expected " << c.expected;
                setBlendMode(BLEND_SOLID); // the cache and the context agree again
                setDrawAlpha(1);
            }
        }
    }
}

// What the caches save: no state call is sent when the state is already so.
TEST_F(GLDraw, RedundantStateCallsAreNotSent) {
    const auto a = imageOf(solidPixmap(4, 4, int32_t(0xFFFFFFFF)), 0);
    const auto b = imageOf(solidPixmap(4, 4, int32_t(0xFF000000)), 0);
    struct Case {
        const char* what;
        int32_t startMode; // the blend mode before the steps
        std::function<void()> steps;
        TGLStateCalls sent;
    };
    const Case cases[] = {
        {"alpha blending twice",
         BLEND_SOLID,
         [] { setBlendMode(BLEND_ALPHA), setBlendMode(BLEND_ALPHA); },
         {2, 1, 0, 0}},
        {"mask twice",
         BLEND_SOLID,
         [] { setBlendMode(BLEND_MASK), setBlendMode(BLEND_MASK); },
         {2, 0, 1, 0}},
        {"solid again", BLEND_SOLID, [] { setBlendMode(BLEND_SOLID); }, {0, 0, 0, 0}},
        {"one image thrice",
         BLEND_SOLID,
         [&] { drawImage(*a, 0, 0), drawImage(*a, 1, 1), drawImage(*a, 2, 2); },
         {1, 0, 0, 1}},
        {"two images in turn",
         BLEND_SOLID,
         [&] { drawImage(*a, 0, 0), drawImage(*b, 0, 0), drawImage(*a, 0, 0); },
         {1, 0, 0, 3}},
        {"image, rectangle, image",
         BLEND_SOLID,
         [&] { drawImage(*a, 0, 0), fillRect(0, 0, 1, 1), drawImage(*a, 0, 0); },
         {3, 0, 0, 1}},
        {"shapes only",
         BLEND_SOLID,
         [] { fillRect(0, 0, 1, 1), plotPoint(3, 3), fillOval(0, 0, 5, 5); },
         {0, 0, 0, 0}},
        // The caches start again with the context: the texture is bound again.
        {"made current again",
         BLEND_SOLID,
         [&] { drawImage(*a, 0, 0), makeGraphicsCurrent(currentGraphics()), drawImage(*a, 0, 0); },
         {4, 0, 0, 2}},
        // Each drawPixmap sets solid; the blending before comes back with OpenGL's saved
        // attributes, without state calls of its own.
        {"pixmap", BLEND_ALPHA, [] { drawPixmap(*solidPixmap(2, 2, 0), 0, 0); }, {2, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // From a known state: texturing off, nothing bound.
        makeGraphicsCurrent(currentGraphics());
        setBlendMode(c.startMode);
        const TGLStateCalls before = glDrawDriver()->stateCalls;
        c.steps();
        const TGLStateCalls& after = glDrawDriver()->stateCalls;
        EXPECT_EQ(after.enables - before.enables, c.sent.enables) << c.what;
        EXPECT_EQ(after.blendFuncs - before.blendFuncs, c.sent.blendFuncs) << c.what;
        EXPECT_EQ(after.alphaFuncs - before.alphaFuncs, c.sent.alphaFuncs) << c.what;
        EXPECT_EQ(after.textureBinds - before.textureBinds, c.sent.textureBinds) << c.what;
    }
}

// Collisions of turned images agree with what is drawn: red and green added together show
// yellow exactly where both images have solid pixels.
TEST_F(GLDraw, CollisionsOfTurnedImagesAgreeWithTheirPixels) {
    const auto ring =
        imageOf(paintedPixmap(24, 24,
                              [](int32_t x, int32_t y) {
                                  const double d = std::hypot(x - 11.5, y - 11.5);
                                  return d >= 8 && d <= 11.5 ? int32_t(0xFFFFFFFF) : 0;
                              }),
                0);
    const auto bar = imageOf(solidPixmap(30, 4, int32_t(0xFFFFFFFF)), 0);
    const auto dot = imageOf(solidPixmap(4, 4, int32_t(0xFFFFFFFF)), 0);
    for (const auto& image : {ring, bar, dot}) midHandleImage(*image);
    struct Pose {
        TImage* image;
        float x, y, rotation, scaleX, scaleY;
    };
    struct Case {
        const char* what;
        Pose first, second;
        bool hit;
    };
    const Case cases[] = {
        {"dot inside the ring's hole",
         {ring.get(), 60, 60, 0, 1, 1},
         {dot.get(), 60, 60, 45, 1, 1},
         false},
        {"dot on the ring", {ring.get(), 60, 60, 0, 1, 1}, {dot.get(), 70, 60, 30, 1, 1}, true},
        {"parallel bars", {bar.get(), 60, 60, 0, 1, 1}, {bar.get(), 60, 68, 0, 1, 1}, false},
        {"one bar turned across",
         {bar.get(), 60, 60, 0, 1, 1},
         {bar.get(), 60, 68, 90, 1, 1},
         true},
        {"bars turned apart", {bar.get(), 60, 60, 30, 1, 1}, {bar.get(), 60, 72, 30, 1, 1}, false},
        {"scaled bar reaching the ring",
         {ring.get(), 40, 60, 0, 1, 1},
         {bar.get(), 66.5f, 60, 180, 1.2f, 1},
         true},
        {"bar short of the ring",
         {ring.get(), 40, 60, 0, 1, 1},
         {bar.get(), 66.5f, 60, 180, 0.8f, 1},
         false},
    };
    setBlendMode(BLEND_ADD);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Pose &p = c.first, &q = c.second;
        EXPECT_EQ(imagesCollide(*p.image, p.x, p.y, 0, p.rotation, p.scaleX, p.scaleY, *q.image,
                                q.x, q.y, 0, q.rotation, q.scaleX, q.scaleY),
                  c.hit);
        setClearColor(0, 0, 0);
        clearScreen();
        setRotationAndScale(p.rotation, p.scaleX, p.scaleY);
        setDrawColor(255, 0, 0);
        drawImage(*p.image, p.x, p.y);
        setRotationAndScale(q.rotation, q.scaleX, q.scaleY);
        setDrawColor(0, 255, 0);
        drawImage(*q.image, q.x, q.y);
        readScreen();
        int both = 0;
        for (const Rgb& pixel : screen_) both += pixel.r > 128 && pixel.g > 128;
        EXPECT_EQ(both > 0, c.hit) << both << " pixels of both";
    }
}

} // namespace
