/*
 * Checks the PNG loader and saver end to end. Pictures with every channel varying are saved with
 * savePixmapPNG into a temporary folder made for each test, then loaded back with loadPixmap.
 * Hand-made byte strings go through loadBytes, which wraps them in a memory stream for
 * loadPixmapPNG. Grey-alpha input is written with libpng directly, and damaged, truncated, stalled
 * and oversized inputs must all give null. An optional run over an external conformance suite
 * compares each decoded pixel with 16-bit samples from the convert tool.
 */
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include "scripted_stream.h"
#include "stream/embedded_files.h"
#include "stream/file_stream.h"
#include "stream/memory_stream.h"
#include "stream/png_loader.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

using namespace tandrel;
using tandrel::test::readFileBytes;
using tandrel::test::TempDir;

namespace {

// A small picture with every channel varying, in the given format.
Ref<TPixmap> testPicture(int32_t format, int32_t width = 5, int32_t height = 3) {
    auto pixmap = TPixmap::createPixmap(width, height, format, 4);
    // Each sample adds four terms, so that at the default 5 x 3 size neighbouring pixels differ in
    // every byte; for x=1, y=1 the value is 0x40000000 + 0x00FF0000 + 0x3300 + 0x22 + 0x3F =
    // 0x40FF3361.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixmap->writePixel(x, y,
                               static_cast<int32_t>(0x40000000u * (x % 4) + 0x00FF0000u * (y & 1) +
                                                    0x00003300u * x + 0x11u * (x + y) + 0x3Fu));
    return pixmap;
}

// Writes grey-alpha rows with libpng itself: our writer never makes that colour type.
std::string greyAlphaPng(const std::vector<uint8_t>& pairs, int width) {
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Every block libpng emits is appended to bytes through the io pointer, so the returned string
    // holds the whole file.
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
        },
        nullptr);
    // Each pixel is a grey byte and an alpha byte, so four bytes at width 2 give a height of 4 / 2
    // / 2 = 1.
    const int height = static_cast<int>(pairs.size()) / 2 / width;
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<uint8_t*>(pairs.data()) + y * width * 2);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// Decodes a PNG held in memory without the URL lookup that loadPixmap performs.
Ref<TPixmap> loadBytes(const std::string& bytes) {
    return loadPixmapPNG(TMemoryStream::create(bytes.data(), static_cast<int32_t>(bytes.size())));
}

class PngLoaderTest : public ::testing::Test {
protected:
    // Runs before every test, so starting the loaders must tolerate repeated calls in one process.
    void SetUp() override { startPixmapLoaders(); }
    // A fresh temporary folder for each test's saved files.
    TempDir dir;
};

} // namespace

TEST_F(PngLoaderTest, EveryFormatSavesAndLoadsBackWithItsPixels) {
    struct Case {
        int32_t saved, loaded;
    };
    // Each case names the format saved and the format the loader returns: BGR orders come back as
    // their RGB counterparts and alpha-only pictures come back as RGBA, yet readPixel must give
    // the same value as before saving.
    const Case cases[] = {
        {PIXEL_I8, PIXEL_I8},
        {PIXEL_RGB888, PIXEL_RGB888},
        {PIXEL_BGR888, PIXEL_RGB888},
        {PIXEL_RGBA8888, PIXEL_RGBA8888},
        {PIXEL_BGRA8888, PIXEL_RGBA8888},
        {PIXEL_A8, PIXEL_RGBA8888},
    };
    for (const auto& c : cases) {
        auto picture = testPicture(c.saved);
        // All cases reuse one file name, so each save overwrites the previous case's file.
        const String path = widenText(dir.file("p.png"));
        ASSERT_TRUE(savePixmapPNG(*picture, path, 9)) << c.saved;
        auto back = loadPixmap(path);
        ASSERT_NE(back, nullptr) << c.saved;
        EXPECT_EQ(back->format, c.loaded);
        // Rows are padded up to a multiple of four bytes: at width 5, RGB888 needs 15 bytes and
        // gets a pitch of (15 + 3) / 4 * 4 = 16.
        EXPECT_EQ(back->pitch, (back->width * PIXEL_BYTES[c.loaded] + 3) / 4 * 4);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x)
                ASSERT_EQ(back->readPixel(x, y), picture->readPixel(x, y))
                    << c.saved << " at " << x << "," << y;
    }
}

TEST_F(PngLoaderTest, RgbaRowsAreExactlyFourBytesAPixelAndRgbRowsArePadded) {
    // At width 7, RGBA rows take 7 * 4 = 28 bytes, already a multiple of four, while RGB rows take
    // 21 bytes and round up to 24.
    auto rgba = testPicture(PIXEL_RGBA8888, 7, 2);
    auto rgb = testPicture(PIXEL_RGB888, 7, 2);
    ASSERT_TRUE(savePixmapPNG(*rgba, widenText(dir.file("a.png"))));
    ASSERT_TRUE(savePixmapPNG(*rgb, widenText(dir.file("b.png"))));
    EXPECT_EQ(loadPixmap(widenText(dir.file("a.png")))->pitch, 28);
    EXPECT_EQ(loadPixmap(widenText(dir.file("b.png")))->pitch, 24);
}

TEST_F(PngLoaderTest, GreyWithAlphaBecomesRgba) {
    // One row of two pixels: grey 200 with alpha 50, then grey 0 fully opaque.
    auto pixmap = loadBytes(greyAlphaPng({200, 50, 0, 255}, 2));
    ASSERT_NE(pixmap, nullptr);
    EXPECT_EQ(pixmap->format, PIXEL_RGBA8888);
    // The grey value is copied into all three colour bytes and alpha goes to the top byte; 50 is
    // 0x32 and 200 is 0xC8, giving 0x32C8C8C8.
    EXPECT_EQ(static_cast<uint32_t>(pixmap->readPixel(0, 0)), 0x32C8C8C8u);
    EXPECT_EQ(static_cast<uint32_t>(pixmap->readPixel(1, 0)), 0xFF000000u);
}

TEST_F(PngLoaderTest, DamagedAndForeignDataGiveNull) {
    auto picture = testPicture(PIXEL_RGBA8888, 40, 30);
    ASSERT_TRUE(savePixmapPNG(*picture, widenText(dir.file("ok.png"))));
    const std::string good = readFileBytes(dir.file("ok.png"));
    // The unmodified bytes must load, so every null below comes from the damage and not from the
    // picture itself.
    ASSERT_NE(loadBytes(good), nullptr);
    EXPECT_EQ(loadBytes("hello"), nullptr);
    EXPECT_EQ(loadBytes(""), nullptr);
    // By the PNG layout, a cut at 9 keeps only the eight-byte signature and one more byte, 20
    // stops inside the IHDR chunk, 40 stops inside the chunk after it, and size - 13 drops the
    // closing 12-byte IEND chunk plus one byte of the chunk before it.
    for (size_t cut : {9ul, 20ul, 40ul, good.size() / 2, good.size() - 13}) {
        EXPECT_EQ(loadBytes(good.substr(0, cut)), nullptr) << "cut at " << cut;
    }
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x55; // inside the compressed data: a checksum fails
    EXPECT_EQ(loadBytes(flipped), nullptr);
    // A stream that stops giving bytes without admitting its end.
    auto stalled = std::make_shared<tandrel::test::ScriptedStream>(good.substr(0, 100));
    stalled->neverEnds = true;
    EXPECT_EQ(loadPixmapPNG(stalled), nullptr);
}

TEST_F(PngLoaderTest, AHugeClaimedSizeIsRefusedBeforeAllocating) {
    auto picture = testPicture(PIXEL_RGBA8888, 4, 4);
    ASSERT_TRUE(savePixmapPNG(*picture, widenText(dir.file("s.png"))));
    std::string bytes = readFileBytes(dir.file("s.png"));
    // Rewrite IHDR to claim 60000 x 60000 and fix its checksum.
    const uint8_t side[4] = {0x00, 0x00, 0xEA, 0x60};
    // In the PNG layout the IHDR data starts at offset 16 with width and then height, each four
    // bytes and big-endian; the chunk's CRC covers its four-byte type and 13 data bytes, 17 bytes
    // from offset 12, and is stored at offset 29.
    for (int i = 0; i < 4; ++i) bytes[16 + i] = bytes[20 + i] = static_cast<char>(side[i]);
    const uint32_t crc =
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17));
    for (int i = 0; i < 4; ++i) bytes[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    // At 60000 x 60000 RGBA the picture would need 60000 * 60000 * 4 = 14.4 billion bytes, far
    // more than an int32_t can count, while the file holds compressed data for only 4 x 4 pixels.
    EXPECT_EQ(loadBytes(bytes), nullptr);
}

TEST_F(PngLoaderTest, TheSamePictureFromAnEmbeddedFileAndFromDiskIsIdentical) {
    auto picture = testPicture(PIXEL_RGBA8888, 9, 4);
    const String path = widenText(dir.file("same.png"));
    ASSERT_TRUE(savePixmapPNG(*picture, path));
    // The string is static because the registry hands back the registered pointer itself, so the
    // bytes must stay alive after this test ends; a later registration under the same name keeps
    // these bytes.
    static const std::string bytes = readFileBytes(dir.file("same.png"));
    registerEmbeddedFile(u"test/same.png", bytes.data(), static_cast<int32_t>(bytes.size()));
    auto embedded = loadPixmap(u"incbin::test/same.png");
    auto onDisk = loadPixmap(path);
    ASSERT_NE(embedded, nullptr);
    ASSERT_NE(onDisk, nullptr);
    for (int32_t y = 0; y < 4; ++y)
        EXPECT_EQ(std::memcmp(embedded->pixelPtr(0, y), onDisk->pixelPtr(0, y), 36), 0);
}

TEST_F(PngLoaderTest, SavingToAnUnopenableUrlFails) {
    // The folder "no" does not exist, so the file cannot be created and the save reports false.
    EXPECT_FALSE(savePixmapPNG(*testPicture(PIXEL_I8), widenText(dir.file("no/folder.png"))));
}

namespace {

const std::string suiteFolder() {
    // An empty result means the variable is unset, and the conformance test then skips itself.
    const char* corpora = std::getenv("TANDREL_CORPORA");
    return corpora
               ? std::string(corpora) +
                     "/libsixel-examples/usr/share/doc/libsixel-examples/examples/images/pngsuite"
               : "";
}

bool hasChunk(const std::string& bytes, const char* type) {
    // Finds the four-letter chunk type anywhere in the file's bytes.
    return bytes.find(type) != std::string::npos;
}

} // namespace

TEST_F(PngLoaderTest, ConformanceSuiteMatchesAnIndependentDecoder) {
    if (suiteFolder().empty()) GTEST_SKIP() << "TANDREL_CORPORA is not set (tools/test.sh sets it)";
    int valid = 0, corrupt = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(suiteFolder())) {
        if (entry.path().extension() != ".png") continue;
        const std::string path = entry.path().string();
        const std::string name = entry.path().filename().string();
        auto pixmap = loadPixmap(widenText(path));
        // Suite files whose names start with 'x' are corrupt and must fail to load; they are
        // counted but not compared.
        if (name[0] == 'x') {
            EXPECT_EQ(pixmap, nullptr) << name << " is corrupt";
            ++corrupt;
            continue;
        }
        ASSERT_NE(pixmap, nullptr) << name;
        ++valid;
        const std::string bytes = readFileBytes(path);
        // Byte 25 is the colour type field of IHDR in the PNG layout.
        const int colorType = static_cast<uint8_t>(bytes[25]);
        int32_t format = PIXEL_RGBA8888;
        // Grey (type 0) is expected as I8, and truecolour or palette (types 2 and 3) as RGB888,
        // but only without a tRNS chunk; every other case, including any file with transparency,
        // is expected as RGBA8888.
        if (!hasChunk(bytes, "tRNS") && colorType == 0) format = PIXEL_I8;
        if (!hasChunk(bytes, "tRNS") && (colorType == 2 || colorType == 3)) format = PIXEL_RGB888;
        EXPECT_EQ(pixmap->format, format) << name;
        // 16-bit reference samples: the high byte is what an 8-bit load keeps.
        auto reference = tandrel::test::runChild(
            "/usr/bin/convert", {path, "-set", "colorspace", "sRGB", "-depth", "16", "rgba:-"});
        ASSERT_EQ(reference.status, 0) << reference.err;
        // The raw output holds four 16-bit samples per pixel, 8 bytes, in R, G, B, A order.
        ASSERT_EQ(reference.out.size(), size_t(pixmap->width) * pixmap->height * 8) << name;
        int mismatches = 0;
        for (int32_t y = 0; y < pixmap->height; ++y) {
            for (int32_t x = 0; x < pixmap->width; ++x) {
                const auto* ref = reinterpret_cast<const uint8_t*>(reference.out.data()) +
                                  (size_t(y) * pixmap->width + x) * 8;
                // Bytes 1, 3, 5 and 7 are the kept bytes of R, G, B and A, packed with alpha on
                // top in the layout readPixel returns.
                const uint32_t expected = uint32_t(ref[7]) << 24 | uint32_t(ref[1]) << 16 |
                                          uint32_t(ref[3]) << 8 | ref[5];
                // Every mismatch is counted, but only the first three in each file are reported,
                // which keeps the log short for a badly decoded picture.
                if (static_cast<uint32_t>(pixmap->readPixel(x, y)) != expected && mismatches++ < 3)
                    ADD_FAILURE() << name << " at " << x << "," << y << std::hex << ": "
                                  << static_cast<uint32_t>(pixmap->readPixel(x, y))
                                  << " != " << expected;
            }
        }
    }
    // Fixed counts make the test fail if the folder is incomplete or the walk misses files, not
    // only when pixels differ.
    EXPECT_EQ(valid, 160);
    EXPECT_EQ(corrupt, 14);
}
