/*
 * Tests TPixmap and its free functions: pitch, capacity and size limits; packed ARGB reads and
 * writes in each pixel format; conversion; windows; pasting; colour-key masking; flips; bilinear
 * resizing; and serialisation through saveObject and loadObject. Most checks compare pixels
 * through readPixel as packed ARGB, so pixmaps in different formats can be compared directly. The
 * serialisation tests write the object stream by hand to probe truncated, oversized and pixel-less
 * inputs. The stream is a 4-byte name length, the type name, width, height and format as ints,
 * then the raw row bytes.
 */
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

#include "scripted_stream.h"
#include "stream/data_stream.h"
#include "stream/memory_stream.h"
#include "stream/pixmap.h"
#include "stream/pixmap_loader.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_dir.h"

using namespace tandrel;

namespace {

// Builds a width-by-1 RGBA8888 pixmap from packed ARGB values, left to right. RGBA holds every
// channel, so tests use it as a lossless source.
Ref<TPixmap> rgbaRow(std::initializer_list<uint32_t> argb) {
    auto pixmap = TPixmap::createPixmap(static_cast<int32_t>(argb.size()), 1, PIXEL_RGBA8888);
    int32_t x = 0;
    for (uint32_t c : argb) pixmap->writePixel(x++, 0, static_cast<int32_t>(c));
    return pixmap;
}

// Returns the pixel as unsigned so expectations can be written as hex literals such as
// 0xFF112233u.
uint32_t pixel(const TPixmap& p, int32_t x, int32_t y) {
    return static_cast<uint32_t>(p.readPixel(x, y));
}

} // namespace

TEST(Pixmap, PitchCapacityAndAlignment) {
    struct Case {
        int32_t width, height, format, align, pitch;
    };
    // Rows are padded up to the alignment. Three RGB pixels are 9 bytes, which becomes 12 at align
    // 4 and stays 9 at align 1. Five I8 bytes become 8. Five RGBA pixels are 20 bytes, which
    // become 32 at align 16. A 0 x 0 pixmap has pitch and capacity 0.
    const Case cases[] = {
        {3, 2, PIXEL_RGB888, 4, 12},    {3, 2, PIXEL_RGB888, 1, 9}, {5, 1, PIXEL_I8, 4, 8},
        {5, 1, PIXEL_RGBA8888, 16, 32}, {0, 0, PIXEL_A8, 4, 0},
    };
    for (const auto& c : cases) {
        auto p = TPixmap::createPixmap(c.width, c.height, c.format, c.align);
        EXPECT_EQ(p->pitch, c.pitch);
        EXPECT_EQ(p->capacity, c.pitch * c.height);
        // The pixel memory is 16-byte aligned whatever row alignment was asked for.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p->pixels) % 16, 0u);
    }
    EXPECT_THROW((void)TPixmap::createPixmap(16385, 16384, PIXEL_RGBA8888), Error)
        << "above 2^28 bytes";
    // A negative width and the unknown format 7 are rejected, just as an oversized request is.
    EXPECT_THROW((void)TPixmap::createPixmap(-1, 4, PIXEL_I8), Error);
    EXPECT_THROW((void)TPixmap::createPixmap(4, 4, 7), Error);
    // 8192 x 8192 x 4 bytes is exactly 2^28, the largest size allowed; one more row goes over.
    EXPECT_TRUE(pixmapFits(8192, 8192, PIXEL_RGBA8888));
    EXPECT_FALSE(pixmapFits(8192, 8193, PIXEL_RGBA8888));
}

TEST(Pixmap, PackedColoursInEveryFormat) {
    struct Case {
        int32_t format;
        uint32_t written, read;
        std::vector<uint8_t> bytes;
    };
    // I8 stores a single grey level and reads back as opaque grey; here 0x80FF8040 becomes 149. A8
    // keeps only alpha and reads back as white. The 24-bit formats drop alpha and read back with
    // 0xFF. BGR and RGB differ only in the byte order in memory.
    const Case cases[] = {
        {PIXEL_I8, 0x80FF8040, 0xFF959595, {149}},
        {PIXEL_A8, 0x40123456, 0x40FFFFFF, {0x40}},
        {PIXEL_BGR888, 0x80112233, 0xFF112233, {0x33, 0x22, 0x11}},
        {PIXEL_RGB888, 0x80112233, 0xFF112233, {0x11, 0x22, 0x33}},
        {PIXEL_BGRA8888, 0x80112233, 0x80112233, {0x33, 0x22, 0x11, 0x80}},
        {PIXEL_RGBA8888, 0x80112233, 0x80112233, {0x11, 0x22, 0x33, 0x80}},
    };
    for (const auto& c : cases) {
        auto p = TPixmap::createPixmap(2, 2, c.format);
        p->writePixel(1, 1, static_cast<int32_t>(c.written));
        EXPECT_EQ(pixel(*p, 1, 1), c.read) << c.format;
        EXPECT_EQ(std::memcmp(p->pixelPtr(1, 1), c.bytes.data(), c.bytes.size()), 0) << c.format;
        // The address of (1,1) is one pitch plus one pixel's bytes from the start, so rows step by
        // the pitch and not by width.
        EXPECT_EQ(p->pixelPtr(1, 1), p->pixels + p->pitch + PIXEL_BYTES[c.format]);
    }
}

TEST(Pixmap, ConversionsGoThroughRgba) {
    const uint8_t bgr[3] = {10, 20, 30};
    uint8_t rgba[4], rgb[3], i8[1], a8[1];
    // From BGR bytes 10,20,30: RGBA reverses them and adds alpha 255, and I8 yields 20 here. A8
    // expands to white carrying its alpha, and converts back to the same alpha.
    convertPixels(bgr, PIXEL_BGR888, rgba, PIXEL_RGBA8888, 1);
    EXPECT_EQ(std::vector<uint8_t>(rgba, rgba + 4), (std::vector<uint8_t>{30, 20, 10, 255}));
    convertPixels(bgr, PIXEL_BGR888, rgb, PIXEL_RGB888, 1);
    EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 3), (std::vector<uint8_t>{30, 20, 10}));
    convertPixels(bgr, PIXEL_BGR888, i8, PIXEL_I8, 1);
    EXPECT_EQ(i8[0], 20);
    const uint8_t alpha[1] = {77};
    convertPixels(alpha, PIXEL_A8, rgba, PIXEL_RGBA8888, 1);
    EXPECT_EQ(std::vector<uint8_t>(rgba, rgba + 4), (std::vector<uint8_t>{255, 255, 255, 77}));
    convertPixels(rgba, PIXEL_RGBA8888, a8, PIXEL_A8, 1);
    EXPECT_EQ(a8[0], 77);

    // Every format to every other and back to RGBA keeps what the narrower one holds.
    auto source = rgbaRow({0x80102030, 0xFFFFFFFF, 0x00000000, 0x7F0A0B0C});
    // The format constants are walked as a consecutive range from I8 to RGBA8888. A direct
    // conversion between any two formats must equal the same conversion routed through RGBA.
    for (int32_t from = PIXEL_I8; from <= PIXEL_RGBA8888; ++from) {
        auto a = source->convertPixmap(from);
        for (int32_t to = PIXEL_I8; to <= PIXEL_RGBA8888; ++to) {
            auto b = a->convertPixmap(to);
            auto direct =
                source->convertPixmap(from)->convertPixmap(PIXEL_RGBA8888)->convertPixmap(to);
            for (int32_t x = 0; x < 4; ++x)
                EXPECT_EQ(pixel(*b, x, 0), pixel(*direct, x, 0)) << from << "->" << to;
        }
    }
}

TEST(Pixmap, WindowsShareMemoryAndNeverFreeIt) {
    auto parent = TPixmap::createPixmap(4, 4, PIXEL_RGBA8888);
    std::memset(parent->pixels, 0, static_cast<size_t>(parent->capacity));
    {
        auto window = parent->pixmapWindow(1, 1, 2, 2);
        // A capacity of -1 marks a window that owns no memory. Keeping the parent's pitch lets its
        // rows step across the parent's buffer, so window (0,0) is parent (1,1).
        EXPECT_EQ(window->capacity, -1);
        EXPECT_EQ(window->pitch, parent->pitch);
        window->writePixel(0, 0, static_cast<int32_t>(0xFF123456));
    } // the window goes first; the parent's memory must stay valid (ASan checks)
    EXPECT_EQ(pixel(*parent, 1, 1), 0xFF123456u);
    auto copy = parent->copyPixmap();
    EXPECT_NE(copy->pixels, parent->pixels);
    EXPECT_EQ(pixel(*copy, 1, 1), 0xFF123456u);
    // The copy owns fresh memory sized by its own pitch times its height.
    EXPECT_EQ(copy->capacity, copy->pitch * 4);
}

TEST(Pixmap, PasteConvertsAndClipsToTheDestination) {
    auto destination = TPixmap::createPixmap(3, 2, PIXEL_RGB888);
    // Zeroed RGB reads back as opaque black, 0xFF000000, which marks pixels the paste left alone.
    std::memset(destination->pixels, 0, static_cast<size_t>(destination->capacity));
    auto source = rgbaRow({0xFF0000FF, 0xFF00FF00, 0xFFFF0000});
    // At (1,1) only the source's first two pixels land, at x = 1 and 2. Column 0 keeps its black.
    destination->pastePixmap(*source, 1, 1);
    EXPECT_EQ(pixel(*destination, 0, 1), 0xFF000000u);
    EXPECT_EQ(pixel(*destination, 1, 1), 0xFF0000FFu);
    EXPECT_EQ(pixel(*destination, 2, 1), 0xFF00FF00u) << "the third pixel falls outside";
    // At x = -2 the first two source pixels are clipped on the left and only the third,
    // 0xFFFF0000, lands at (0,0).
    destination->pastePixmap(*source, -2, 0);
    EXPECT_EQ(pixel(*destination, 0, 0), 0xFFFF0000u);
    destination->pastePixmap(*source, 5, 5); // wholly outside: nothing happens
}

TEST(Pixmap, MaskTurnsTheKeyTransparentWithItsNeighboursColour) {
    auto single = rgbaRow({0xFFFF00FF});
    // A key pixel with no non-key neighbour becomes fully transparent black.
    EXPECT_EQ(pixel(*maskPixmap(*single, 255, 0, 255), 0, 0), 0x00000000u);

    auto block = TPixmap::createPixmap(3, 3, PIXEL_RGB888);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x) block->writePixel(x, y, static_cast<int32_t>(0xFFFF00FF));
    block->writePixel(0, 0, static_cast<int32_t>(0xFFC80000));
    // Every pixel except the red one at (0,0) matches the key. Pixel (1,1) touches it only
    // diagonally, which shows diagonal neighbours count. The output is always RGBA8888 even from
    // RGB input.
    auto masked = maskPixmap(*block, 255, 0, 255);
    EXPECT_EQ(masked->format, PIXEL_RGBA8888);
    EXPECT_EQ(pixel(*masked, 1, 1), 0x00C80000u) << "one red neighbour";
    EXPECT_EQ(pixel(*masked, 2, 2), 0x00000000u) << "no visible neighbour";
    EXPECT_EQ(pixel(*masked, 0, 0), 0xFFC80000u);

    auto mixed = rgbaRow({0x10FF00FF, 0x20102030, 0x30FF00FF, 0x40405060});
    // The key is matched on RGB alone, so 0x10FF00FF and 0x30FF00FF both count as key. Pixel 2
    // averages 0x102030 and 0x405060 to 0x283848 with alpha 0.
    auto result = maskPixmap(*mixed, 255, 0, 255);
    EXPECT_EQ(pixel(*result, 1, 0), 0xFF102030u) << "visible pixels become opaque";
    EXPECT_EQ(pixel(*result, 2, 0), 0x00283848u) << "average of both sides";
}

TEST(Pixmap, FlipsMirrorEveryFormat) {
    for (int32_t format : {PIXEL_I8, PIXEL_RGB888, PIXEL_RGBA8888}) {
        auto p = TPixmap::createPixmap(3, 2, format);
        for (int32_t i = 0; i < 6; ++i)
            p->writePixel(i % 3, i / 3, static_cast<int32_t>(0xFF000000u + i * 0x0A0A0Au));
        auto x = flipPixmapX(*p), y = flipPixmapY(*p);
        for (int32_t i = 0; i < 6; ++i) {
            EXPECT_EQ(pixel(*x, 2 - i % 3, i / 3), pixel(*p, i % 3, i / 3));
            EXPECT_EQ(pixel(*y, i % 3, 1 - i / 3), pixel(*p, i % 3, i / 3));
        }
        EXPECT_EQ(x->format, format);
    }
}

TEST(Pixmap, ResizeIsBilinearInSinglePrecision) {
    // Stretching blue 0 and 255 across four pixels keeps both end values and puts the truncated
    // blends 63 and 191 between them.
    auto p = rgbaRow({0xFF000000, 0xFF0000FF});
    auto wide = resizePixmap(*p, 4, 1);
    const uint8_t expected[4] = {0, 63, 191, 255};
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(pixel(*wide, x, 0) & 0xFF, expected[x]) << x;

    auto grey = TPixmap::createPixmap(2, 2, PIXEL_I8);
    grey->pixels[0] = 0, grey->pixels[1] = 100, grey->pixels[grey->pitch] = 200,
    grey->pixels[grey->pitch + 1] = 255;
    auto one = resizePixmap(*grey, 1, 1);
    EXPECT_EQ(one->format, PIXEL_I8);
    EXPECT_EQ(one->pixels[0], 138) << "the centre: (0 + 100 + 200 + 255) / 4, truncated per step";
    // Resizing to the same size leaves the pixels unchanged. 3 x 5 checks sizes that are not whole
    // multiples of the source.
    auto same = resizePixmap(*grey, 2, 2);
    EXPECT_EQ(std::memcmp(same->pixels, grey->pixels, 2), 0);
    auto big = resizePixmap(*grey, 3, 5);
    EXPECT_EQ(big->width, 3);
    EXPECT_EQ(big->height, 5);
}

TEST(Pixmap, SerialisedFormHasNoPitchPadding) {
    tandrel::test::TempDir dir;
    startPixmapLoaders();
    auto p = TPixmap::createPixmap(3, 2, PIXEL_RGB888);
    for (int32_t i = 0; i < 6; ++i)
        p->writePixel(i % 3, i / 3, static_cast<int32_t>(0xFF000000u + i * 0x010203u));
    const String url = u"data::" + widenText(dir.file("p"));
    ASSERT_TRUE(saveObject(p, url));
    const std::string bytes = tandrel::test::readFileBytes(dir.file("p"));
    const std::string name = "KVT.Pixmap.TPixmap";
    // The 3-pixel RGB rows have a pitch of 12 in memory but are stored as 9 bytes each. The total
    // is 4 + 18 + 12 + 18 = 52 bytes.
    ASSERT_EQ(bytes.size(), 4 + name.size() + 12 + 18u)
        << "name, width, height, format, 2 rows of 9 bytes";
    EXPECT_EQ(bytes.substr(4, name.size()), name);
    // Reading back must rebuild the same format and pixels from the unpadded rows.
    auto back = std::dynamic_pointer_cast<TPixmap>(loadObject(url));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->format, PIXEL_RGB888);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(pixel(*back, i % 3, i / 3), pixel(*p, i % 3, i / 3));
}

// Each free function forwards to the pixmap. A null Ref makes every one of them, and either
// argument of pastePixmap, raise the Null object error instead of crashing.
TEST(Pixmap, FreeFunctionFormsAndGettersForwardToThePixmap) {
    auto p = TPixmap::createPixmap(3, 2, PIXEL_RGB888);
    EXPECT_EQ(pixmapWidth(p), 3);
    EXPECT_EQ(pixmapHeight(p), 2);
    EXPECT_EQ(pixmapPitch(p), 12);
    EXPECT_EQ(pixmapFormat(p), PIXEL_RGB888);
    writePixel(p, 1, 1, static_cast<int32_t>(0xFF112233));
    EXPECT_EQ(static_cast<uint32_t>(readPixel(p, 1, 1)), 0xFF112233u);
    EXPECT_EQ(pixelPtr(p, 1, 1), p->pixelPtr(1, 1));
    auto window = pixmapWindow(p, 1, 1, 2, 1);
    EXPECT_EQ(pixmapWidth(window), 2);
    EXPECT_EQ(pixelPtr(window, 0, 0), p->pixelPtr(1, 1));
    auto copy = copyPixmap(p);
    EXPECT_NE(copy->pixels, p->pixels);
    EXPECT_EQ(pixel(*copy, 1, 1), 0xFF112233u);
    auto converted = convertPixmap(p, PIXEL_RGBA8888);
    EXPECT_EQ(pixmapFormat(converted), PIXEL_RGBA8888);
    EXPECT_EQ(pixel(*converted, 1, 1), 0xFF112233u);
    // The one-pixel source pasted at (2,0) lands in the copy's last column.
    pastePixmap(copy, rgbaRow({0xFF445566}), 2, 0);
    EXPECT_EQ(pixel(*copy, 2, 0), 0xFF445566u);

    const Ref<TPixmap> none;
    const std::function<void()> onNull[] = {
        [&] { (void)pixmapWidth(none); },     [&] { (void)pixmapHeight(none); },
        [&] { (void)pixmapPitch(none); },     [&] { (void)pixmapFormat(none); },
        [&] { (void)pixelPtr(none, 0, 0); },  [&] { (void)pixmapWindow(none, 0, 0, 1, 1); },
        [&] { (void)copyPixmap(none); },      [&] { (void)convertPixmap(none, PIXEL_I8); },
        [&] { (void)readPixel(none, 0, 0); }, [&] { writePixel(none, 0, 0, 0); },
        [&] { pastePixmap(none, p, 0, 0); },  [&] { pastePixmap(p, none, 0, 0); },
    };
    for (const auto& action : onNull)
        EXPECT_EQ(tandrel::test::errorOf(action),
                  "Attempt to access field or method of Null object");
}

namespace {

// Leaves a freed block of a pixmap's size full of 0xAB, for the next pixmap to reuse.
void dirtyFreedMemory(int32_t width, int32_t height) {
    // The pixmap is freed when the function returns, leaving 0xAB in the released block. A later
    // allocation that skipped zeroing would then show 0xAB bytes.
    auto dirty = TPixmap::createPixmap(width, height, PIXEL_RGBA8888);
    std::memset(dirty->pixels, 0xAB, static_cast<size_t>(dirty->capacity));
}

// Checks only width times bytes-per-pixel in each row from firstRow down, so pitch padding is
// never examined.
bool allZero(const TPixmap& p, int32_t firstRow) {
    for (int32_t y = firstRow; y < p.height; ++y)
        for (int32_t i = 0; i < p.width * PIXEL_BYTES[p.format]; ++i)
            if (p.pixelPtr(0, y)[i] != 0) return false;
    return true;
}

} // namespace

TEST(Pixmap, PixelsThatNothingProvidesAreZero) {
    dirtyFreedMemory(4, 4);
    // An empty source offers no pixels to sample, so every pixel of the 4 x 4 result must come out
    // zero.
    auto resized = resizePixmap(*TPixmap::createPixmap(0, 0, PIXEL_RGBA8888), 4, 4);
    EXPECT_TRUE(allZero(*resized, 0)) << "resizing an empty pixmap";

    // A serialised 4 x 4 pixmap cut after its first row, from a stream that cannot tell
    // its length in advance.
    startPixmapLoaders();
    auto bytes = std::make_shared<tandrel::test::ScriptedStream>();
    auto writer = TDataStream::create(bytes);
    // 18 is the length of the type name that follows.
    writer->writeInt(18);
    writer->writeString(u"KVT.Pixmap.TPixmap");
    for (int32_t v : {4, 4, PIXEL_RGBA8888}) writer->writeInt(v);
    // Sixteen bytes of 0x11 make the first 4-pixel RGBA row only, out of the 64 bytes the pixmap
    // needs.
    writer->writeString(String(16, u'\x11'));
    // Dirtying the memory just before the load makes unzeroed rows show up as 0xAB.
    dirtyFreedMemory(4, 4);
    auto cut = std::dynamic_pointer_cast<TPixmap>(loadObject(
        TDataStream::create(std::make_shared<tandrel::test::ScriptedStream>(bytes->output))));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(pixel(*cut, 3, 0), 0x11111111u);
    EXPECT_TRUE(allZero(*cut, 1)) << "the rows after the end";
}

TEST(Pixmap, SerialisedRowsMustBeInAStreamThatKnowsItsLength) {
    startPixmapLoaders();
    struct Case {
        int32_t width, height, format, rowBytesPresent;
        bool loads;
    };
    // A memory stream knows its length, so missing bytes fail the whole load. Eighteen bytes load,
    // but seventeen fail. A width of 262147 claims about 1.5 MiB against 12 bytes present. 8192 x
    // 8192 RGBA is within the size limit but has no rows.
    const Case cases[] = {
        {3, 2, PIXEL_RGB888, 18, true},
        {3, 2, PIXEL_RGB888, 17, false},
        {262147, 2, PIXEL_RGB888, 12, false}, // 1.5 MiB claimed by a 46-byte input
        {8192, 8192, PIXEL_RGBA8888, 0, false},
    };
    for (const auto& c : cases) {
        auto out = std::make_shared<tandrel::test::ScriptedStream>();
        auto writer = TDataStream::create(out);
        writer->writeInt(18);
        writer->writeString(u"KVT.Pixmap.TPixmap");
        for (int32_t v : {c.width, c.height, c.format}) writer->writeInt(v);
        writer->writeString(String(static_cast<size_t>(c.rowBytesPresent), u'\x5A'));
        const std::string bytes = out->output;
        auto reader = TDataStream::create(
            TMemoryStream::create(bytes.data(), static_cast<int32_t>(bytes.size())));
        const std::string error = tandrel::test::errorOf([&] { (void)loadObject(reader); });
        // "no error" is the text errorOf gives when the action completes.
        EXPECT_EQ(error, c.loads ? "no error" : "Unable to read object")
            << c.width << "x" << c.height;
    }
}

namespace {

// A data stream that counts the block reads a type makes through it.
class CountingDataStream : public TDataStream {
public:
    // Counts each block read a type makes through this stream, then defers to the normal read.
    int32_t readBytes(void* buffer, int32_t count) override {
        ++calls;
        return TDataStream::readBytes(buffer, count);
    }
    int64_t calls = 0;
};

} // namespace

TEST(Pixmap, SerialisedPixmapsWithoutPixelsReadNoRows) {
    startPixmapLoaders();
    struct Case {
        int32_t width, height;
        int64_t rowReads;
    };
    // A 34-byte input may claim 2^28 empty rows; reading them one by one would take ages.
    const Case cases[] = {{3, 2, 2}, {0, 1 << 28, 0}, {5, 0, 0}};
    for (const auto& c : cases) {
        auto out = std::make_shared<tandrel::test::ScriptedStream>();
        auto writer = TDataStream::create(out);
        writer->writeInt(18);
        writer->writeString(u"KVT.Pixmap.TPixmap");
        for (int32_t v : {c.width, c.height, PIXEL_I8}) writer->writeInt(v);
        writer->writeString(String(static_cast<size_t>(c.width) * c.height, u'\x07'));
        auto reader = std::make_shared<CountingDataStream>();
        // setStream attaches the scripted bytes to the counting subclass. Every read then goes
        // through its override.
        reader->setStream(std::make_shared<tandrel::test::ScriptedStream>(out->output));
        auto back = std::dynamic_pointer_cast<TPixmap>(reader->readObject());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->height, c.height);
        EXPECT_EQ(reader->calls, c.rowReads) << c.width << "x" << c.height;
    }
}
