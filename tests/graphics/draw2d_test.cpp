/*
 * Runs the 2D drawing calls against the recording driver and checks the textual call log that
 * take() returns. Most tests use the fixture, so a 1024 x 768 window is already open and current
 * with an empty log. The first test builds its drivers itself so that it can watch what the first
 * openGraphics sends. Between them, the tests pin down how the handle, the origin and the rotation
 * and scale shift coordinates, when image frames are uploaded, how tiling and text place their
 * draws, and that setters both store a value and forward it to the driver.
 */
#include "draw_fixture.h"
#include "graphics/image_font.h"

using namespace tandrel;
using Calls = std::vector<std::string>;

namespace {

// Adds nothing to the fixture; it only names the test group.
class Draw2D : public tandrel::test::DrawTest {};

// Fills every pixel of an RGBA8888 pixmap with argb, where the default -1 sets all 32 bits, and
// wraps the pixmap as an image.
Ref<TImage> solidImage(int32_t width, int32_t height, int32_t argb = -1) {
    auto pixmap = TPixmap::createPixmap(width, height, PIXEL_RGBA8888);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) pixmap->writePixel(x, y, argb);
    return TImage::loadImageObject(pixmap, 0, 0, 0, 0);
}

} // namespace

// Runs without the fixture so that the first openGraphics is logged. The values set just before it
// (auto mid handle 1, image flags 0, mask colour 1 2 3) are expected to be replaced by the
// defaults checked below.
TEST(Draw2DFirstUse, DefaultsAreAppliedOnceAndBothBuffersCleared) {
    registerEmbeddedFile(u"vexilfont.bin", tandrel::test::testFontFile(), 1536);
    setSystemDriver(std::make_shared<TVirtualSystemDriver>());
    auto driver = std::make_shared<TRecordingDrawDriver>();
    setGraphicsDriver(driver, GFX_DOUBLE_BUFFER);
    setAutoMidHandle(1);
    setDefaultImageFlags(0);
    setMaskColor(1, 2, 3);
    auto g = openGraphics(640, 480, 0, 0, 0);
    // Double buffering shows up as two clear and present pairs after the initial state.
    EXPECT_EQ(driver->calls, (Calls{"makeCurrent", "setBlendMode 1", "setColour 255 255 255",
                                    "setClearColour 0 0 0", "setAlpha 1", "setViewport 0 0 640 480",
                                    "setTransform 1 -0 0 1", "setLineWidth 1", "clear", "present 0",
                                    "clear", "present 0"}));
    EXPECT_EQ(autoMidHandle(), 0);
    EXPECT_EQ(defaultImageFlags(), IMAGE_MASKED | IMAGE_FILTERED);
    int32_t r, gr, b;
    getMaskColor(r, gr, b);
    EXPECT_EQ(r + gr + b, 0);
    EXPECT_EQ(getImageFont(), builtInFont());
    // Deselecting the graphics and selecting it again logs only makeCurrent, so the state is not
    // resent.
    driver->calls.clear();
    makeGraphicsCurrent(nullptr);
    makeGraphicsCurrent(g);
    EXPECT_EQ(driver->calls, Calls{"makeCurrent"}) << "a second selection keeps the state";
    closeGraphics();
}

// With handle (10, 5), fillRect(100, 100, 20, 20) spans -10..10 by -5..15 around position 100,
// 100. After setOrigin(1000, 2000), positions gain 1000 and 2000, but drawPixmap stays at 7 8.
TEST_F(Draw2D, HandlesOriginsAndTheTransformPlaceShapes) {
    setHandle(10, 5);
    fillRect(100, 100, 20, 20);
    float hx, hy;
    getHandle(hx, hy);
    EXPECT_EQ(hx, 10);
    EXPECT_EQ(hy, 5);
    setOrigin(1000, 2000);
    fillOval(1, 2, 30, 40);
    setHandle(0, 0);
    // Without the trailing argument the line's last pixel is plotted as well (plot 1020 2030);
    // passing 0 leaves that plot out.
    drawLine(10, 10, 20, 30);
    drawLine(10, 10, 20, 30, 0);
    plotPoint(3, 4);
    fillPolygon({0, 0, 10, 0, 5, 5});
    auto pixmap = TPixmap::createPixmap(4, 3, PIXEL_RGB888);
    drawPixmap(*pixmap, 7, 8);
    EXPECT_EQ(take(), (Calls{"drawRect -10 -5 10 15 100 100", "drawOval -10 -5 20 35 1001 2002",
                             "drawLine 0 0 10 20 1010 2010", "plot 1020 2030",
                             "drawLine 0 0 10 20 1010 2010", "plot 1003 2004",
                             "drawPoly 6 0 0 1000 2000", "drawPixmap 4 3 7 8"}));
}

TEST_F(Draw2D, RotationTurnsClockwiseAboutThePosition) {
    setRotationAndScale(90, 1, 1);
    EXPECT_EQ(getRotation(), 90);
    float ix, iy, jx, jy;
    // At 90 degrees the recorded transform is ix 0, iy -1, jx 1, jy 0. A local point (x, y) is
    // mapped to (x*ix + y*iy, x*jx + y*jy) before the position is added.
    recordedTransform(ix, iy, jx, jy);
    EXPECT_NEAR(ix, 0, 1e-6);
    EXPECT_FLOAT_EQ(iy, -1);
    EXPECT_FLOAT_EQ(jx, 1);
    EXPECT_NEAR(jy, 0, 1e-6);
    // fillRect(50, 50, 10, 1): the far corner (10, 1) lands at (49, 60).
    EXPECT_NEAR(10 * ix + 1 * iy + 50, 49, 1e-5);
    EXPECT_NEAR(10 * jx + 1 * jy + 50, 60, 1e-5);
    // With scale (2, 3) the rotated terms become iy = -3 and jx = 2.
    setScale(2, 3);
    recordedTransform(ix, iy, jx, jy);
    EXPECT_FLOAT_EQ(iy, -3);
    EXPECT_FLOAT_EQ(jx, 2);
    // With a line's last pixel the end point is transformed too.
    take();
    setRotationAndScale(0, 2, 2);
    drawLine(10, 10, 20, 10);
    EXPECT_EQ(take(), (Calls{"setTransform 2 -0 0 2", "drawLine 0 0 10 0 10 10", "plot 30 10"}));
}

// Mid-handling the 20 x 10 image gives it the handle (10, 5), which is used instead of the global
// (3, 3). Only the origin (1, 1) is added: drawImage at 100, 50 lands at 101 51, and the 40 x 40
// rect spans -10..30 by -5..35.
TEST_F(Draw2D, ImagesUseTheirOwnHandleAndKeepTheirFrameUntilTheContextChanges) {
    auto image = solidImage(20, 10);
    midHandleImage(*image);
    setHandle(3, 3);
    setOrigin(1, 1);
    drawImage(*image, 100, 50);
    drawImageRect(*image, 0, 0, 40, 40);
    EXPECT_EQ(take(), (Calls{"createFrame 1 20 10 0", "draw 1 -10 -5 10 5 101 51",
                             "draw 1 -10 -5 30 35 1 1"}));
    // Reopening the graphics makes the cached frame stale, so the next draw creates frame 2.
    closeGraphics();
    ASSERT_NE(openGraphics(1024, 768, 0, 0, 0), nullptr);
    take();
    drawImage(*image, 0, 0);
    EXPECT_EQ(take().front(), "createFrame 2 20 10 0") << "a new context makes a new frame";
    (void)lockImage(*image, 0, true, true);
    drawImage(*image, 0, 0);
    EXPECT_EQ(take().front(), "createFrame 3 20 10 0") << "a written pixmap is uploaded again";
}

TEST_F(Draw2D, TilesStartInsideTheFirstColumnAndRowAndRestoreTheTransform) {
    auto image = solidImage(100, 100);
    // The 30 degree rotation lets the test see tileImage switch to the identity transform and
    // restore the rotation at the end, where cos 30 is 0.866.
    setRotationAndScale(30, 1, 1);
    take();
    tileImage(*image, -200, 0);
    auto calls = take();
    ASSERT_GT(calls.size(), 3u);
    EXPECT_EQ(calls[1], "setTransform 1 0 0 1");
    EXPECT_EQ(calls[2], "draw 1 0 0 100 100 0 0")
        << "a whole number of tiles left still covers column 0";
    // 100 px tiles over 1024 x 768 need 11 columns (0..1000) and 8 rows (0..700).
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("draw ", 0) == 0; }),
              11 * 8);
    EXPECT_EQ(calls.back().rfind("setTransform 0.866", 0), 0u) << calls.back();

    setViewport(10, 20, 300, 100);
    take();
    // -250.5 moves forward by two whole tiles to -50.5. The 300 x 100 viewport then takes 4
    // columns and 2 rows.
    tileImage(*image, -250.5f, 7.25f);
    calls = take();
    EXPECT_EQ(calls[1], "draw 1 0 0 100 100 -50.5 7.25");
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("draw ", 0) == 0; }),
              4 * 2);
}

TEST_F(Draw2D, SettersStoreAndForward) {
    setDrawColor(1, 2, 3);
    setDrawAlpha(0.25f);
    setClearColor(4, 5, 6);
    setLineWidth(2.5f);
    setViewport(1, 2, 3, 4);
    setBlendMode(BLEND_ALPHA);
    EXPECT_EQ(take(), (Calls{"setColour 1 2 3", "setAlpha 0.25", "setClearColour 4 5 6",
                             "setLineWidth 2.5", "setViewport 1 2 3 4", "setBlendMode 3"}));
    int32_t a, b, c, d;
    getDrawColor(a, b, c);
    // Packs the three single-digit results into one number so that one check covers them all.
    EXPECT_EQ(a * 100 + b * 10 + c, 123);
    getViewport(a, b, c, d);
    EXPECT_EQ(a * 1000 + b * 100 + c * 10 + d, 1234);
    EXPECT_EQ(getDrawAlpha(), 0.25f);
    EXPECT_EQ(getBlendMode(), BLEND_ALPHA);
    setHandle(7, 8);
    // Resending the state logs 7 calls and leaves the handle as it was set.
    currentDrawGraphics()->reapplyState();
    float hx, hy;
    getHandle(hx, hy);
    EXPECT_EQ(hx, 7) << "the handle is re-applied as it was set";
    EXPECT_EQ(take().size(), 7u);
}

TEST_F(Draw2D, TextIsDrawnGlyphByGlyphAndMeasuredInWholePixels) {
    // Four calls, two for each of H and i; the line feed adds none. Glyph cells are 8 x 16, so i
    // is placed 8 px after H.
    drawText(u"Hi\n", 10, 20);
    auto calls = take();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1], "draw 1 0 0 8 16 10 20");
    EXPECT_EQ(calls[3], "draw 2 0 0 8 16 18 20") << "a line feed is neither drawn nor advanced";
    EXPECT_EQ(textWidth(u"Hello"), 40);
    EXPECT_EQ(textWidth(u""), 0);
    // Of the tab, A and é, only one counts toward the width: 8.
    EXPECT_EQ(textWidth(u"\tA\u00E9"), 8);
    EXPECT_EQ(textHeight(), 16);
    setRotationAndScale(90, 1, 1);
    setHandle(2, 0);
    take();
    // Turned 90 degrees, the handle (2, 0) becomes an offset of -2 in y, giving 98, and each 8 px
    // advance moves down to 106.
    drawText(u"AB", 100, 100);
    calls = take();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1], "draw 3 0 0 8 16 100 98") << "the handle is turned with the text";
    EXPECT_EQ(calls[3], "draw 4 0 0 8 16 100 106") << "the pen moves down";
}

TEST_F(Draw2D, GrabbingIntoAMaskedImageMasksTheKeyColour) {
    // createImage adds IMAGE_DYNAMIC to the flags it is given.
    auto image = createImage(2, 2, 1, IMAGE_MASKED);
    EXPECT_EQ(image->flags, IMAGE_MASKED | IMAGE_DYNAMIC);
    setMaskColor(255, 0, 255);
    // The driver returns the key colour 255 0 255 for every grabbed pixel, so in a masked image
    // the grabbed pixels read 0.
    driver->grabColour = static_cast<int32_t>(0xFFFF00FF);
    grabImage(*image, 5, 6);
    EXPECT_EQ(take().front(), "grabPixmap 5 6 2 2");
    EXPECT_EQ(image->lockImage(0, true, false)->readPixel(1, 1), 0) << "the key became transparent";
    auto grabbed = grabPixmap(0, 0, 3, 1);
    EXPECT_EQ(grabbed->width, 3);
}
