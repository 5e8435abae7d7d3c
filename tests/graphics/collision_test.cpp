#include "draw_fixture.h"
#include "graphics/collision.h"

using namespace tandrel;

namespace {

class Collisions : public tandrel::test::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        resetCollisions();
    }
};

// A 10 x 10 image whose left half is solid and right half transparent (alpha 127).
Ref<TImage> halfSolid() {
    auto pixmap = TPixmap::createPixmap(10, 10, PIXEL_RGBA8888);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x) pixmap->writePixel(x, y, x < 5 ? -1 : 0x7FFFFFFF);
    return TImage::loadImageObject(pixmap, 0, 0, 0, 0);
}

} // namespace

TEST_F(Collisions, RectanglesHitByLayerAndReportTheStoredIds) {
    auto a = boxText(u"a"), b = boxText(u"b");
    EXPECT_TRUE(collideRect(0, 0, 10, 10, 0, 1u << 0, a).empty());
    EXPECT_TRUE(collideRect(5, 5, 10, 10, 0, 1u << 3, b).empty());
    auto hits = collideRect(8, 8, 1, 1, 1u << 0 | 1u << 3, 0, nullptr);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0], a) << "layer 0 first";
    EXPECT_EQ(hits[1], b);
    EXPECT_EQ(collideRect(10, 0, 5, 5, 1u << 0, 0, nullptr).size(), 1u) << "touching counts";
    EXPECT_TRUE(collideRect(30, 30, 5, 5, 0xFFFFFFFFu, 0, nullptr).empty());
    resetCollisions(1u << 3);
    EXPECT_EQ(collideRect(8, 8, 1, 1, 0xFFFFFFFFu, 0, nullptr).size(), 1u);
    resetCollisions(0);
    EXPECT_TRUE(collideRect(8, 8, 1, 1, 0xFFFFFFFFu, 0, nullptr).empty());
}

TEST_F(Collisions, OnlyPixelsWithAlphaOf128OrMoreCollide) {
    auto image = halfSolid();
    auto small = TImage::loadImageObject(TPixmap::createPixmap(2, 2, PIXEL_RGB888), 0, 0, 0, 0);
    EXPECT_TRUE(imagesCollide(*image, 0, 0, 0, *small, 1, 4, 0)) << "over the solid half";
    EXPECT_FALSE(imagesCollide(*image, 0, 0, 0, *small, 7, 4, 0)) << "over the transparent half";
    EXPECT_FALSE(imagesCollide(*image, 0, 0, 0, *small, 40, 40, 0));
}

TEST_F(Collisions, RotatedImagesCollideWhereTheyAreDrawnAndTheStateIsRestored) {
    auto image = halfSolid();
    auto dot = TImage::loadImageObject(TPixmap::createPixmap(1, 1, PIXEL_RGB888), 0, 0, 0, 0);
    setRotationAndScale(10, 1, 1);
    // Turned by 180 degrees about (20, 20) the image covers 10..20 and its solid half 15..20.
    EXPECT_TRUE(imagesCollide(*image, 20, 20, 0, 180, 1, 1, *dot, 17, 15, 0, 0, 1, 1));
    EXPECT_FALSE(imagesCollide(*image, 20, 20, 0, 180, 1, 1, *dot, 12, 15, 0, 0, 1, 1));
    EXPECT_FALSE(imagesCollide(*image, 20, 20, 0, 0, 1, 1, *dot, 17, 25, 0, 0, 1, 1)) << "unturned";
    // Scaled up three times, the solid half reaches 15 pixels to the right.
    EXPECT_TRUE(imagesCollide(*image, 0, 0, 0, 0, 3, 3, *dot, 12, 20, 0, 0, 1, 1));
    EXPECT_EQ(getRotation(), 10);
    float sx, sy;
    getScale(sx, sy);
    EXPECT_EQ(sx, 1);
}

// Far from the origin floats are 2 (at 2^24) to 64 (at 10^9) apart, yet the pixel test goes
// row by row and column by column to the end: 256 x 256 images with their left half solid,
// and a solid 64 x 64 one over the solid or the transparent half.
TEST_F(Collisions, ImagesFarFromTheOriginAreTestedToTheEnd) {
    auto pixmap = TPixmap::createPixmap(256, 256, PIXEL_RGBA8888);
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 256; ++x) pixmap->writePixel(x, y, x < 128 ? -1 : 0x7FFFFFFF);
    auto big = TImage::loadImageObject(pixmap, 0, 0, 0, 0);
    auto small = TImage::loadImageObject(TPixmap::createPixmap(64, 64, PIXEL_RGB888), 0, 0, 0, 0);
    for (const float at : {16777216.0f, 1e9f, -1e9f}) {
        SCOPED_TRACE(at);
        EXPECT_TRUE(imagesCollide(*big, at, at, 0, *small, at + 64, at + 128, 0)) << "solid half";
        EXPECT_FALSE(imagesCollide(*big, at, at, 0, *small, at + 192, at + 128, 0))
            << "transparent half";
        EXPECT_TRUE(imagesCollide(*big, at, at, 0, *big, at, at, 0)) << "the same place";
    }
}
