// drawTextGL on Mesa: every pixel read back and compared with the glyph source.
#include "graphics/gl/draw_text_gl.h"

#include <GL/gl.h>
#include <array>
#include <gtest/gtest.h>

#include "graphics/gl/gl_display_driver.h"
#include "stream/pixmap_loader.h"
#include "tests/graphics/gl/gl_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

using namespace tandrel;
using namespace tandrel::test;

namespace {

// Three lines of 32 cells from x = 8 end at 264, and at y 8, 28 and 48 with 16 rows each they end
// at 64, so everything fits in 288 x 80.
constexpr int WIDTH = 288, HEIGHT = 80;
// Matches glClearColor(0, 0, 1, 1) in SetUp, so the expected picture starts as the cleared window.
constexpr Rgb BLUE{0, 0, 255};

class DrawTextGL : public ::testing::Test {
protected:
    // Opens a real GL window through the SDL system driver, which is why an X display is required.
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server (tools/test.sh)";
        useSdlSystemDriver();
        startGLGraphics();
        ASSERT_TRUE(openGraphics(WIDTH, HEIGHT, 0, 0, 0));
        glyphs_ = readGlyphSource("gldrawtextfont");
        expected_.assign(WIDTH * HEIGHT, BLUE);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override { closeGraphics(); }

    // Puts a character's cell into the expected picture: ink in the given colour, the rest
    // in `paper`, or left as it is when paper is null.
    void expectCell(int code, int x, int y, Rgb ink, const Rgb* paper) {
        // Cells are 8 x 16. Pixels falling outside the window are skipped, so cells that are
        // partly off screen still work.
        for (int row = 0; row < 16; ++row) {
            for (int column = 0; column < 8; ++column) {
                const int px = x + column, py = y + row;
                if (px < 0 || py < 0 || px >= WIDTH || py >= HEIGHT) continue;
                Rgb& pixel = expected_[static_cast<size_t>(py * WIDTH + px)];
                if (glyphInk(glyphs_, code, column, row))
                    pixel = ink;
                else if (paper)
                    pixel = *paper;
            }
        }
    }

    // The number of pixels that differ from the expected picture, with the first few named.
    int differences() {
        // Reads the whole window back and compares it pixel for pixel with the expected picture.
        const auto actual = readBack(WIDTH, HEIGHT, HEIGHT);
        int count = 0;
        for (int i = 0; i < WIDTH * HEIGHT; ++i) {
            const Rgb& a = actual[static_cast<size_t>(i)];
            const Rgb& e = expected_[static_cast<size_t>(i)];
            if (a == e) continue;
            // Every difference is counted, but only the first five are reported.
            if (++count <= 5)
                ADD_FAILURE() << "pixel (" << i % WIDTH << ", " << i / WIDTH << ") is " << a.r
                              << "," << a.g << "," << a.b << ", expected " << e.r << "," << e.g
                              << "," << e.b;
        }
        return count;
    }

    GlyphRows glyphs_;
    std::vector<Rgb> expected_;
};

// Covers codes 32 to 127 in three lines of 32, stepping 20 px between lines.
TEST_F(DrawTextGL, EveryCharacterIsItsGlyphCellWithBlendingOff) {
    // Without blending the empty texels are drawn too: transparent black, seen as black.
    glColor3ub(255, 255, 255);
    const Rgb black{0, 0, 0};
    for (int line = 0; line < 3; ++line) {
        String text;
        for (int i = 0; i < 32; ++i) {
            const int code = 32 + line * 32 + i;
            text += static_cast<char16_t>(code);
            expectCell(code, 8 + i * 8, 8 + line * 20, {255, 255, 255}, &black);
        }
        drawTextGL(text, 8, static_cast<float>(8 + line * 20));
    }
    EXPECT_EQ(differences(), 0);
}

TEST_F(DrawTextGL, ThePenAdvancesEightForEveryCharacterButOnlyCodes32To127Draw) {
    // With blending on, empty texels leave the background alone, so expected cells are drawn
    // without paper.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor3ub(255, 0, 0);
    const Rgb red{255, 0, 0};
    struct Case {
        String text;
        float x, y;
        std::vector<std::pair<int, int>> cells; // code and x of every cell drawn
    };
    // In "A\tB\nC" the tab and the line feed each take 8 px without drawing, which puts B at 56
    // and C at 72. é and the snowman advance but do not draw, which puts Z at 116, and 127 is
    // drawn at 124. The space at 200 draws nothing visible.
    const Case cases[] = {
        {u"Hi", 10, 20, {{'H', 10}, {'i', 18}}},
        {u"A\tB\nC", 40, 0, {{'A', 40}, {'B', 56}, {'C', 72}}},
        {u"\u00e9\u2603Z\u007f", 100, 60, {{'Z', 116}, {127, 124}}},
        {u" ~", 200, 30, {{'~', 208}}},
        {u"gy", -4, 70, {{'g', -4}, {'y', 4}}}, // partly outside the window
    };
    for (const auto& c : cases) {
        drawTextGL(c.text, c.x, c.y);
        for (const auto& [code, x] : c.cells) expectCell(code, x, int(c.y), red, nullptr);
    }
    EXPECT_EQ(differences(), 0);
}

TEST_F(DrawTextGL, PositionsAreRelativeToTheViewportsTopLeft) {
    glViewport(50, 10, 100, 40); // from the bottom: its top is at y = 80 - 10 - 40 = 30
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor3ub(0, 255, 0);
    // Inside viewport x 50 and top y 30, the point (3, 2) lands at window (53, 32).
    drawTextGL(u"Q", 3, 2);
    expectCell('Q', 53, 32, {0, 255, 0}, nullptr);
    glViewport(0, 0, WIDTH, HEIGHT);
    EXPECT_EQ(differences(), 0);
}

TEST_F(DrawTextGL, DrawsDespiteCullingDepthAndAlphaTestsAndLeavesTheStateAsItWas) {
    // Sets up hostile state: odd projection and modelview matrices, texture matrix mode, all faces
    // culled, depth and alpha tests that never pass, and a bound texture with texturing off.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-3, 5, -7, 11, -13, 17);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    glMatrixMode(GL_TEXTURE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT_AND_BACK);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_NEVER);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_NEVER, 0);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glDisable(GL_TEXTURE_2D);
    glColor3ub(255, 255, 255);

    // Takes a snapshot of both matrices, the matrix mode, the bound texture, the viewport and five
    // enable flags, so that any change made by drawTextGL shows up as a mismatch.
    const auto state = [] {
        std::array<GLfloat, 32> matrices{};
        glGetFloatv(GL_PROJECTION_MATRIX, matrices.data());
        glGetFloatv(GL_MODELVIEW_MATRIX, matrices.data() + 16);
        GLint mode = 0, bound = 0, viewport[4] = {};
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glGetIntegerv(GL_VIEWPORT, viewport);
        std::vector<double> out(matrices.begin(), matrices.end());
        out.insert(out.end(), {double(mode), double(bound), double(viewport[0]),
                               double(viewport[1]), double(viewport[2]), double(viewport[3])});
        for (GLenum cap : {GL_CULL_FACE, GL_DEPTH_TEST, GL_ALPHA_TEST, GL_TEXTURE_2D, GL_BLEND})
            out.push_back(glIsEnabled(cap));
        return out;
    };
    const auto before = state();
    drawTextGL(u"W", 0, 0);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Blending is off here, so the empty texels of W come out black.
    const Rgb black{0, 0, 0};
    expectCell('W', 0, 0, {255, 255, 255}, &black);
    EXPECT_EQ(differences(), 0);
    glDeleteTextures(1, &texture);
}

// The picture in docs/ shows the font as drawTextGL draws it now.
TEST(DrawTextGLPicture, TheDocsImageIsTheCurrentRendering) {
    // A child gl_probe writes a fresh PNG, which must match the image in the docs directory in
    // size and in every pixel.
    TempDir dir;
    const std::string fresh = dir.file("gl_text.png");
    const ChildResult result = runChild(GL_PROBE, {"text-image", fresh});
    ASSERT_EQ(result.status, 0) << result.err;
    startPixmapLoaders();
    const auto made = loadPixmap(widenText(fresh));
    const auto committed = loadPixmap(widenText(std::string(DOCS_DIR) + "/gl_text.png"));
    ASSERT_TRUE(made && committed);
    ASSERT_EQ(made->width, committed->width);
    ASSERT_EQ(made->height, committed->height);
    int differing = 0;
    for (int32_t y = 0; y < made->height; ++y)
        for (int32_t x = 0; x < made->width; ++x)
            differing += made->readPixel(x, y) != committed->readPixel(x, y);
    EXPECT_EQ(differing, 0)
        << "remake it under an X server: gl_probe text-image <absolute path>/docs/gl_text.png";
}

} // namespace
