// Where a picture's pixels go in its texture: power-of-two sizes, shrinking when OpenGL
// refuses a size, and the repeated edge column and row of a padded texture.
#include <gtest/gtest.h>

#include "graphics/gl/gl_draw_driver.h"

using namespace tandrel;

namespace {

// An OpenGL whose largest texture is 1024 x 1024.
bool upTo1024(int32_t width, int32_t height) {
    return width <= 1024 && height <= 1024;
}

// A pixmap whose every pixel tells where it is: red = x, green = y (both mod 256).
Ref<TPixmap> numberedPixmap(int32_t width, int32_t height, int32_t format = PIXEL_RGBA8888) {
    auto pixmap = TPixmap::createPixmap(width, height, format, 4);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixmap->writePixel(x, y, int32_t(0xFF000000u | (x & 255) << 16 | (y & 255) << 8 | 7));
    return pixmap;
}

TEST(TextureLayout, PowerOfTwoTexturesAndTheShareOfThemUsed) {
    struct Case {
        int32_t width, height;
        TTextureLayout expected;
    };
    const Case cases[] = {
        {100, 60, {{128, 64}, 100, 60, 0.78125f, 0.9375f}},
        {256, 256, {{256, 256}, 256, 256, 1, 1}},
        {1, 1, {{1, 1}, 1, 1, 1, 1}},
        {3, 1024, {{4, 1024}, 3, 1024, 0.75f, 1}},
        // 2048 x 128 is refused; both sides halve together, so the height shrinks too.
        {2000, 100, {{1024, 64}, 1024, 64, 1, 1}},
    };
    for (const auto& c : cases) {
        const TTextureLayout layout = textureLayout(c.width, c.height, upTo1024);
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(layout.texture, c.expected.texture);
        EXPECT_EQ(layout.width, c.expected.width);
        EXPECT_EQ(layout.height, c.expected.height);
        EXPECT_EQ(layout.uMax, c.expected.uMax);
        EXPECT_EQ(layout.vMax, c.expected.vMax);
    }
}

TEST(TextureLayout, PaddedTextureRepeatsTheLastColumnAndRowOnce) {
    const auto pixmap = numberedPixmap(100, 60, PIXEL_RGB888);
    const auto texture = texturePixmap(pixmap, textureLayout(100, 60, upTo1024));
    ASSERT_EQ(texture->width, 128);
    ASSERT_EQ(texture->height, 64);
    EXPECT_EQ(texture->format, PIXEL_RGBA8888);
    for (int32_t y = 0; y < 60; ++y) {
        EXPECT_EQ(texture->readPixel(0, y), pixmap->readPixel(0, y));
        EXPECT_EQ(texture->readPixel(99, y), pixmap->readPixel(99, y));
        EXPECT_EQ(texture->readPixel(100, y), pixmap->readPixel(99, y)) << "row " << y;
    }
    for (int32_t x = 0; x < 100; ++x)
        EXPECT_EQ(texture->readPixel(x, 60), pixmap->readPixel(x, 59)) << "column " << x;
    EXPECT_EQ(texture->readPixel(100, 60), pixmap->readPixel(99, 59));
    // Beyond the repeated edge the texture is clear.
    EXPECT_EQ(texture->readPixel(101, 0), 0);
    EXPECT_EQ(texture->readPixel(0, 61), 0);
    EXPECT_EQ(texture->readPixel(127, 63), 0);
}

TEST(TextureLayout, ExactSizeUsesThePixmapItselfOrItsRgbaCopy) {
    const auto rgba = numberedPixmap(256, 256);
    EXPECT_EQ(texturePixmap(rgba, textureLayout(256, 256, upTo1024)), rgba);

    const auto rgb = numberedPixmap(256, 256, PIXEL_RGB888);
    const auto converted = texturePixmap(rgb, textureLayout(256, 256, upTo1024));
    ASSERT_EQ(converted->format, PIXEL_RGBA8888);
    ASSERT_EQ(converted->width, 256);
    EXPECT_EQ(converted->readPixel(255, 17), rgb->readPixel(255, 17));
}

TEST(TextureLayout, RefusedSizeRescalesThePixmapWithoutPadding) {
    // Left half black, right half white: the rescaled picture keeps the halves.
    auto pixmap = TPixmap::createPixmap(2000, 100, PIXEL_RGBA8888, 4);
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 2000; ++x)
            pixmap->writePixel(x, y, x < 1000 ? int32_t(0xFF000000u) : int32_t(0xFFFFFFFFu));
    const auto texture = texturePixmap(pixmap, textureLayout(2000, 100, upTo1024));
    ASSERT_EQ(texture->width, 1024);
    ASSERT_EQ(texture->height, 64);
    EXPECT_EQ(texture->readPixel(0, 0), int32_t(0xFF000000u));
    EXPECT_EQ(texture->readPixel(1023, 63), int32_t(0xFFFFFFFFu));
}

TEST(OvalSegments, TruncatedSumOfTheHalfAxesAtLeast12InFours) {
    struct Case {
        float rx, ry;
        int32_t segments;
    };
    const Case cases[] = {
        {5, 5, 12},       // a 10 x 10 oval
        {20, 20, 40},     // 40 x 40
        {0, 0, 12},       // nothing to go round: still 12
        {7.9f, 7.9f, 12}, // 15.8 -> 15 -> 12
        {8.5f, 8.5f, 16}, // 17 -> 16
        {-20, 10.9f, 28}, // a mirrored oval: 30.9 -> 30 -> 28
        {100, 3, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ovalSegments(c.rx, c.ry), c.segments) << c.rx << ", " << c.ry;
}

} // namespace
