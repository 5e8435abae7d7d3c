/*
 * Tests images: automatic mid handles, cutting animation strips, default flags, masking at load,
 * and saving and loading. They use pixmaps whose pixels encode where they are: opaque, with x in
 * the low byte and y in the next. A pixel read from a cut or converted frame therefore shows which
 * source pixel it came from.
 */
#include "draw_fixture.h"
#include "stream/stream_factory.h"
#include "tests/support/temp_dir.h"

using namespace tandrel;

namespace {

class Images : public tandrel::test::DrawTest {};

Ref<TPixmap> numbered(int32_t width, int32_t height, int32_t format = PIXEL_RGBA8888) {
    auto pixmap = TPixmap::createPixmap(width, height, format);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixmap->writePixel(x, y, static_cast<int32_t>(0xFF000000u | (y << 8) | x));
    return pixmap;
}

} // namespace

TEST_F(Images, AutomaticMidHandleCentresIncludingOddSizes) {
    setAutoMidHandle(1);
    // A pixmap passed in place of a URL is loaded directly; with auto mid-handle on, the handle is
    // half the size.
    auto a = loadImageFromUrl(numbered(100, 50), -1);
    auto b = createImage(101, 7);
    EXPECT_EQ(a->handleX, 50);
    EXPECT_EQ(a->handleY, 25);
    // Halving is not rounded: a width of 101 gives 50.5.
    EXPECT_EQ(b->handleX, 50.5f);
    setAutoMidHandle(0);
    EXPECT_EQ(createImage(10, 10)->handleX, 0);
}

TEST_F(Images, AnimationStripsAreCutCellByCell) {
    auto strip = numbered(64, 32);
    // The 64 x 32 strip holds 4 x 2 cells of 16 x 16. Starting at cell 3, (48, 0), the next cells
    // come from the second row. Asking for 6 frames from cell 3 needs 9 cells, and only 8 exist.
    auto anim = loadAnimImage(strip, 16, 16, 3, 5);
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->frameCount(), 5);
    const int32_t corners[5][2] = {{48, 0}, {0, 16}, {16, 16}, {32, 16}, {48, 16}};
    for (int32_t i = 0; i < 5; ++i) {
        auto frame = anim->lockImage(i, true, false);
        EXPECT_EQ(frame->readPixel(0, 0),
                  static_cast<int32_t>(0xFF000000u | (corners[i][1] << 8) | corners[i][0]))
            << i;
        EXPECT_GE(frame->capacity, 0) << "each cell is a copy";
    }
    EXPECT_EQ(loadAnimImage(strip, 16, 16, 3, 6), nullptr) << "8 cells < 9";
    EXPECT_EQ(loadAnimImage(strip, 0, 16, 0, 1), nullptr);
    EXPECT_EQ(loadImageFromUrl(u"incbin::missing.png"), nullptr);
}

TEST_F(Images, FlagsDefaultsAndMaskingAtLoad) {
    setDefaultImageFlags(-1);
    EXPECT_EQ(defaultImageFlags(), IMAGE_MASKED | IMAGE_FILTERED) << "what a new context set";
    setMaskColor(0, 0, 0);
    auto rgb = numbered(2, 1, PIXEL_RGB888);
    rgb->writePixel(0, 0, 0);
    // Black matches the mask colour, so loading converts the RGB pixmap to RGBA with that pixel's
    // alpha at 0.
    auto masked = loadImageFromUrl(rgb, -1);
    EXPECT_EQ(masked->flags, 3);
    EXPECT_EQ(masked->lockImage(0, true, false)->format, PIXEL_RGBA8888);
    EXPECT_EQ(static_cast<uint32_t>(masked->lockImage(0, true, false)->readPixel(0, 0)) >> 24, 0u);
    auto rgba = numbered(2, 1);
    rgba->writePixel(0, 0, 0x40000000);
    auto kept = loadImageFromUrl(rgba, -1);
    EXPECT_EQ(kept->lockImage(0, true, false)->readPixel(0, 0), 0x40000000) << "own alpha is kept";
    // Frames of a new image lock as RGBA, and index 2 of a two-frame image throws.
    auto empty = createImage(3, 2, 2, 0);
    EXPECT_EQ(empty->lockImage(1, true, false)->format, PIXEL_RGBA8888);
    EXPECT_THROW((void)empty->lockImage(2, true, false), Error);
}

TEST_F(Images, SerialisedImagesKeepFieldsFramesAndEmptyEntries) {
    tandrel::test::TempDir dir;
    auto image = createImage(2, 1, 2, IMAGE_FILTERED);
    image->setImagePixmap(0, numbered(2, 1));
    setImageHandle(*image, 1.5f, -2);
    const String url = u"data::" + widenText(dir.file("image"));
    ASSERT_TRUE(saveObject(image, url));
    auto back = std::dynamic_pointer_cast<TImage>(loadObject(url));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width, 2);
    // Loading adds IMAGE_DYNAMIC to the saved flags, and the frame that was never set comes back
    // as nullptr.
    EXPECT_EQ(back->flags, IMAGE_FILTERED | IMAGE_DYNAMIC);
    EXPECT_EQ(back->handleX, 1.5f);
    EXPECT_EQ(back->handleY, -2);
    ASSERT_EQ(back->frameCount(), 2);
    EXPECT_EQ(back->pixmaps[0]->readPixel(1, 0), static_cast<int32_t>(0xFF000001u));
    EXPECT_EQ(back->pixmaps[1], nullptr);
    EXPECT_EQ(back->frameSeqs, (std::vector<int32_t>{0, 0}));
}
