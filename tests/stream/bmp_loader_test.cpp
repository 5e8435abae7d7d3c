#include <climits>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "picture_compare.h"
#include <string>
#include <vector>

#include "scripted_stream.h"
#include "stream/bmp_loader.h"
#include "stream/memory_stream.h"
#include "stream/png_loader.h"
#include "tests/support/temp_dir.h"

using namespace tandrel;
using tandrel::test::readFileBytes;

namespace {

std::string le16(uint32_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)};
}
std::string le32(uint32_t v) {
    return le16(v & 0xFFFF) + le16(v >> 16);
}

// A BMP file described field by field; the data offset points just past the gap.
struct Bmp {
    int32_t width = 1, height = 1, depth = 24;
    uint32_t compression = 0, coloursUsed = 0;
    uint32_t headerSize = 40; // 12 for the OS/2 core header
    std::string masks{};      // inside a longer header, or after a 40-byte one
    std::string palette{};
    std::string gap{}; // between the palette and the pixels
    std::string pixels{};

    [[nodiscard]] std::string file() const {
        std::string header = le32(headerSize);
        if (headerSize == 12) {
            header += le16(width) + le16(height) + le16(1) + le16(depth);
        } else {
            header += le32(width) + le32(height) + le16(1) + le16(depth) + le32(compression) +
                      le32(pixels.size()) + le32(2835) + le32(2835) + le32(coloursUsed) + le32(0);
            header += masks;
            header.resize(std::max<size_t>(header.size(), headerSize), '\0');
        }
        const size_t offset = 14 + header.size() + palette.size() + gap.size();
        return "BM" + le32(offset + pixels.size()) + le32(0) + le32(offset) + header + palette +
               gap + pixels;
    }
};

// Palette entries (blue, green, red, unused) and how they read back.
const std::string RED = std::string("\0\0\xFF\0", 4), BLUE = std::string("\xFF\0\0\0", 4),
                  GREY = std::string("\x40\x40\x40\0", 4);
constexpr uint32_t ARGB_RED = 0xFFFF0000, ARGB_BLUE = 0xFF0000FF, ARGB_GREY = 0xFF404040,
                   ARGB_BLACK = 0xFF000000;

Ref<TPixmap> load(const std::string& bytes) {
    return loadPixmapBMP(TMemoryStream::create(bytes.data(), static_cast<int32_t>(bytes.size())));
}

using tandrel::test::argbOf;
using tandrel::test::samePicture;

// FNV-1a over the picture as RGBA bytes, top row first.
uint64_t rgbaHash(const TPixmap& pixmap) {
    auto rgba = pixmap.convertPixmap(PIXEL_RGBA8888);
    uint64_t hash = 0xCBF29CE484222325u;
    for (int32_t y = 0; y < rgba->height; ++y)
        for (int32_t i = 0; i < rgba->width * 4; ++i)
            hash = (hash ^ rgba->pixelPtr(0, y)[i]) * 0x100000001B3u;
    return hash;
}

} // namespace

TEST(BmpLoader, DecodesDepthsHeadersAndRowOrders) {
    struct Case {
        const char* name;
        std::string file;
        int32_t format, width;
        std::vector<uint32_t> argb; // top row first
    };
    const std::string v5AlphaMasks = le32(0xFF0000) + le32(0xFF00) + le32(0xFF) + le32(0xFF000000);
    const Case cases[] = {
        {"1-bit rows bottom-up, spare bits and padding ignored",
         Bmp{.width = 3,
             .height = 2,
             .depth = 1,
             .coloursUsed = 2,
             .palette = RED + BLUE,
             .pixels = "\xBF\xEE\xEE\xEE\x5F\xEE\xEE\xEE"}
             .file(),
         PIXEL_BGR888,
         3,
         {ARGB_RED, ARGB_BLUE, ARGB_RED, ARGB_BLUE, ARGB_RED, ARGB_BLUE}},
        {"4-bit with the palette length from colours used",
         Bmp{.width = 3,
             .depth = 4,
             .coloursUsed = 3,
             .palette = RED + BLUE + GREY,
             .pixels = std::string("\x01\x20\0\0", 4)}
             .file(),
         PIXEL_BGR888,
         3,
         {ARGB_RED, ARGB_BLUE, ARGB_GREY}},
        {"8-bit top-down with a negative height",
         Bmp{.width = 2,
             .height = -2,
             .depth = 8,
             .coloursUsed = 2,
             .palette = RED + BLUE,
             .pixels = std::string("\0\x01\0\0\x01\0\0\0", 8)}
             .file(),
         PIXEL_BGR888,
         2,
         {ARGB_RED, ARGB_BLUE, ARGB_BLUE, ARGB_RED}},
        {"8-bit with a palette of 2^depth entries when colours used is 0",
         Bmp{.depth = 8,
             .palette = std::string(255 * 4, '\0') + GREY,
             .pixels = std::string("\xFF\0\0\0", 4)}
             .file(),
         PIXEL_BGR888,
         1,
         {ARGB_GREY}},
        {"OS/2 core header with 3-byte palette entries",
         Bmp{.width = 2,
             .depth = 8,
             .headerSize = 12,
             .palette = std::string("\x40\x40\x40\0\0\xFF", 6),
             .pixels = std::string("\x01\0\0\0", 4)}
             .file(),
         PIXEL_BGR888,
         2,
         {ARGB_RED, ARGB_GREY}},
        {"24-bit rows padded to 4 bytes",
         Bmp{.height = 2, .pixels = std::string("\x10\x20\x30\0\x40\x50\x60\0", 8)}.file(),
         PIXEL_BGR888,
         1,
         {0xFF605040, 0xFF302010}},
        {"pixels start at the data offset, past a gap",
         Bmp{.gap = "gap!gap", .pixels = std::string("\x10\x20\x30\0", 4)}.file(),
         PIXEL_BGR888,
         1,
         {0xFF302010}},
        {"16-bit is 5-5-5 without masks, widened by repeating bits",
         Bmp{.width = 2, .depth = 16, .pixels = le16(0xFC00) + le16(0x03E1)}.file(),
         PIXEL_BGR888,
         2,
         {0xFFFF0000, 0xFF00FF08}},
        {"16-bit 5-6-5 masks after a 40-byte header",
         Bmp{.width = 2,
             .depth = 16,
             .compression = 3,
             .masks = le32(0xF800) + le32(0x07E0) + le32(0x001F),
             .pixels = le16(0x07E0) + le16(0x0821)}
             .file(),
         PIXEL_BGR888,
         2,
         {0xFF00FF00, 0xFF080408}},
        {"32-bit without masks is opaque whatever its fourth byte",
         Bmp{.width = 2, .depth = 32, .pixels = std::string("\x10\x20\x30\0\x40\x50\x60\x80", 8)}
             .file(),
         PIXEL_BGRA8888,
         2,
         {0xFF302010, 0xFF605040}},
        {"32-bit masks in another order",
         Bmp{.depth = 32,
             .compression = 3,
             .masks = le32(0xFF000000) + le32(0xFF0000) + le32(0xFF00),
             .pixels = std::string("\x99\x10\x20\x30", 4)}
             .file(),
         PIXEL_BGRA8888,
         1,
         {0xFF302010}},
        {"32-bit alpha mask in a 124-byte header keeps alpha",
         Bmp{.width = 2,
             .depth = 32,
             .compression = 3,
             .headerSize = 124,
             .masks = v5AlphaMasks,
             .pixels = std::string("\x10\x20\x30\0\x40\x50\x60\x80", 8)}
             .file(),
         PIXEL_BGRA8888,
         2,
         {0x00302010, 0x80605040}},
        {"32-bit alpha mask that no pixel uses is opaque",
         Bmp{.width = 2,
             .depth = 32,
             .compression = 3,
             .headerSize = 108,
             .masks = v5AlphaMasks,
             .pixels = std::string("\x10\x20\x30\0\x40\x50\x60\0", 8)}
             .file(),
         PIXEL_BGRA8888,
         2,
         {0xFF302010, 0xFF605040}},
        {"RLE8 runs, jumps, row ends and literals; unset pixels black, runs cut at the edge",
         Bmp{.width = 4,
             .height = 3,
             .depth = 8,
             .compression = 1,
             .coloursUsed = 3,
             .palette = RED + BLUE + GREY,
             .pixels = std::string("\x01\x01"           // row 0: 1
                                   "\0\x02\x02\x01"     // jump to (3, 1)
                                   "\x01\x02\0\0"       // 2, end of row
                                   "\0\x03\x02\0\x01\0" // row 2: literal 2 0 1, padded
                                   "\x02\x02"           // a run of 2 with room for 1
                                   "\0\x01",            // end of picture
                                   20)}
             .file(),
         PIXEL_BGR888,
         4,
         {ARGB_GREY, ARGB_RED, ARGB_BLUE, ARGB_GREY, ARGB_BLACK, ARGB_BLACK, ARGB_BLACK, ARGB_GREY,
          ARGB_BLUE, ARGB_BLACK, ARGB_BLACK, ARGB_BLACK}},
        {"RLE4 alternating nibbles and an odd literal",
         Bmp{.width = 3,
             .height = 2,
             .depth = 4,
             .compression = 2,
             .coloursUsed = 3,
             .palette = RED + BLUE + GREY,
             .pixels = std::string("\x03\x12\0\0"   // row 0: 1 2 1
                                   "\0\x03\x21\x00" // row 1: literal 2 1 0
                                   "\0\x01",
                                   10)}
             .file(),
         PIXEL_BGR888,
         3,
         {ARGB_GREY, ARGB_BLUE, ARGB_RED, ARGB_BLUE, ARGB_GREY, ARGB_BLUE}},
    };
    for (const auto& c : cases) {
        auto pixmap = load(c.file);
        ASSERT_NE(pixmap, nullptr) << c.name;
        EXPECT_EQ(pixmap->format, c.format) << c.name;
        EXPECT_EQ(pixmap->width, c.width) << c.name;
        EXPECT_EQ(argbOf(*pixmap), c.argb) << c.name;
    }
}

TEST(BmpLoader, RefusesWhatItDoesNotDecode) {
    const Bmp good{.width = 2,
                   .height = 2,
                   .depth = 8,
                   .coloursUsed = 2,
                   .palette = RED + BLUE,
                   .pixels = std::string("\0\x01\0\0\x01\0\0\0", 8)};
    ASSERT_NE(load(good.file()), nullptr);
    const auto poke = [&](size_t at, const std::string& bytes) {
        std::string file = good.file();
        file.replace(at, bytes.size(), bytes);
        return file;
    };
    const auto with = [&](auto change) {
        Bmp bmp = good;
        change(bmp);
        return bmp.file();
    };
    Bmp rleBmp = good;
    rleBmp.compression = 1, rleBmp.pixels = std::string("\x02\x01\0\0\x02\x01\0\x01", 8);
    const std::string rle = rleBmp.file();
    ASSERT_NE(load(rle), nullptr);
    struct Case {
        const char* name;
        std::string file;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not BM", poke(0, "BA")},
        {"headers cut short", good.file().substr(0, 30)},
        {"pixels cut short", good.file().substr(0, good.file().size() - 1)},
        {"header size 64", with([](Bmp& b) { b.headerSize = 64; })},
        {"header size 0", poke(14, le32(0))},
        {"header size far too big", poke(14, le32(1000))},
        {"2 planes", poke(26, le16(2))},
        {"zero width", with([](Bmp& b) { b.width = 0; })},
        {"negative width", with([](Bmp& b) { b.width = -2; })},
        {"zero height", with([](Bmp& b) { b.height = 0; })},
        {"most negative height", with([](Bmp& b) { b.height = INT32_MIN; })},
        {"depth 2", with([](Bmp& b) { b.depth = 2; })},
        {"depth 0", with([](Bmp& b) { b.depth = 0; })},
        {"depth 64", with([](Bmp& b) { b.depth = 64; })},
        {"embedded JPEG", with([](Bmp& b) { b.compression = 4; })},
        {"embedded PNG", with([](Bmp& b) { b.compression = 5; })},
        {"unknown compression", with([](Bmp& b) { b.compression = 99; })},
        {"RLE8 on 4 bits", with([](Bmp& b) { b.compression = 1, b.depth = 4; })},
        {"RLE top-down", with([&](Bmp& b) { b = rleBmp, b.height = -2; })},
        {"masks on 24 bits", Bmp{.depth = 24,
                                 .compression = 3,
                                 .masks = std::string(12, '\xFF'),
                                 .pixels = std::string(4, '\0')}
                                 .file()},
        {"a mask with a hole", Bmp{.depth = 16,
                                   .compression = 3,
                                   .masks = le32(0xF0F0) + le32(0x0F00) + le32(0x000F),
                                   .pixels = std::string(4, '\0')}
                                   .file()},
        {"a 16-bit mask above 16 bits", Bmp{.depth = 16,
                                            .compression = 3,
                                            .masks = le32(0x1F0000) + le32(0x07E0) + le32(0x1F),
                                            .pixels = std::string(4, '\0')}
                                            .file()},
        {"more colours than 8 bits can index", with([](Bmp& b) { b.coloursUsed = 257; })},
        {"an index past the palette", with([](Bmp& b) { b.pixels[1] = 2; })},
        {"an RLE index past the palette", with([](Bmp& b) {
             b.compression = 1, b.pixels = std::string("\x02\x05\0\0\x02\x01\0\x01", 8);
         })},
        {"RLE data ending before the picture", rle.substr(0, rle.size() - 4)},
        {"data offset inside the headers", poke(10, le32(20))},
        {"data offset past the end", poke(10, le32(100000))},
        {"a picture above the pixel memory limit",
         Bmp{.width = 20000, .height = 20000, .pixels = std::string(64, '\0')}.file()},
    };
    for (const auto& c : cases) EXPECT_EQ(load(c.file), nullptr) << c.name;
}

TEST(BmpLoader, DataOffsetCountsFromWhereThePictureStarts) {
    const std::string file = Bmp{.gap = "gap", .pixels = std::string("\x10\x20\x30\0", 4)}.file();
    const std::string bytes = "leading bytes" + file;
    auto stream = TMemoryStream::create(bytes.data(), static_cast<int32_t>(bytes.size()));
    stream->seek(13);
    auto pixmap = loadPixmapBMP(stream);
    ASSERT_NE(pixmap, nullptr);
    EXPECT_EQ(uint32_t(pixmap->readPixel(0, 0)), 0xFF302010);
}

TEST(BmpLoader, ReadsTheSameFromStreamsThatCannotSeekOrTellTheirSize) {
    const std::string file = Bmp{.width = 3,
                                 .height = 2,
                                 .depth = 1,
                                 .coloursUsed = 2,
                                 .palette = RED + BLUE,
                                 .gap = "gap",
                                 .pixels = "\xBF\xEE\xEE\xEE\x5F\xEE\xEE\xEE"}
                                 .file();
    auto expected = load(file);
    ASSERT_NE(expected, nullptr);
    auto trickle = std::make_shared<tandrel::test::ScriptedStream>(file);
    trickle->chunk = 1;
    auto pixmap = loadPixmapBMP(trickle);
    ASSERT_NE(pixmap, nullptr);
    EXPECT_TRUE(samePicture(*pixmap, *expected));

    const std::string cut = file.substr(0, file.size() - 2);
    EXPECT_EQ(loadPixmapBMP(std::make_shared<tandrel::test::ScriptedStream>(cut)), nullptr);
    auto stalled = std::make_shared<tandrel::test::ScriptedStream>(cut);
    stalled->neverEnds = true;
    EXPECT_THROW((void)loadPixmapBMP(stalled), TStreamException);
}

TEST(BmpLoader, ShortFileClaimingALargePictureIsRefusedAfterItsHeaders) {
    const std::string file =
        Bmp{.width = 8000, .height = 8000, .pixels = std::string(64, '\x7F')}.file();
    auto stream = TMemoryStream::create(file.data(), static_cast<int32_t>(file.size()));
    EXPECT_EQ(loadPixmapBMP(stream), nullptr);
    EXPECT_EQ(stream->position(), 54);
}

TEST(BmpLoader, LoadPixmapFindsBmpFiles) {
    startPixmapLoaders();
    tandrel::test::TempDir dir;
    tandrel::test::writeFileBytes(
        dir.file("p.bmp"), Bmp{.width = 2, .depth = 32, .pixels = std::string(8, '\x55')}.file());
    auto pixmap = loadPixmap(widenText(dir.file("p.bmp")));
    ASSERT_NE(pixmap, nullptr);
    EXPECT_EQ(pixmap->format, PIXEL_BGRA8888);
    EXPECT_EQ(argbOf(*pixmap), (std::vector<uint32_t>{0xFF555555, 0xFF555555}));
}

namespace {

std::string bmpSuite() {
    return std::filesystem::is_directory(TANDREL_BMPSUITE) ? TANDREL_BMPSUITE : "";
}

Ref<TPixmap> loadFile(const std::string& path) {
    return load(readFileBytes(path));
}

} // namespace

// The hashes are of an independent decoder's RGBA pixels; files that share a hash encode
// the same picture in different ways. Every g/ file is covered.
TEST(BmpLoader, SuiteGoodFilesGiveTheRightPixels) {
    if (bmpSuite().empty()) GTEST_SKIP() << "the BMP suite is not at " << TANDREL_BMPSUITE;
    constexpr uint64_t COLOUR = 0xA9A2B59C29065CCB, COLOUR_555 = 0xDFC37635C4AEA7E4,
                       COLOUR_565 = 0x7BD825386097A45A, PAL8 = 0xB6A8550B3D91A208,
                       PAL4 = 0xAD00074ACBB458DD, PAL1 = 0x5B87DCABE9E9F525;
    struct Case {
        const char* file;
        int32_t format, width, height;
        uint64_t hash;
    };
    const Case cases[] = {
        {"pal1.bmp", PIXEL_BGR888, 127, 64, PAL1},
        {"pal1wb.bmp", PIXEL_BGR888, 127, 64, PAL1},
        {"pal1bg.bmp", PIXEL_BGR888, 127, 64, 0x090160B8F8E7ECE5},
        {"pal4.bmp", PIXEL_BGR888, 127, 64, PAL4},
        {"pal4rle.bmp", PIXEL_BGR888, 127, 64, PAL4},
        {"pal4gs.bmp", PIXEL_BGR888, 127, 64, 0x24F5E32400E8E986},
        {"pal8.bmp", PIXEL_BGR888, 127, 64, PAL8},
        {"pal8-0.bmp", PIXEL_BGR888, 127, 64, PAL8},
        {"pal8os2.bmp", PIXEL_BGR888, 127, 64, PAL8},
        {"pal8rle.bmp", PIXEL_BGR888, 127, 64, PAL8},
        {"pal8topdown.bmp", PIXEL_BGR888, 127, 64, PAL8},
        {"pal8v4.bmp", PIXEL_BGR888, 127, 64, PAL8},
        {"pal8v5.bmp", PIXEL_BGR888, 127, 64, PAL8},
        {"pal8gs.bmp", PIXEL_BGR888, 127, 64, 0xD4CB3E0EDABC7A5B},
        {"pal8nonsquare.bmp", PIXEL_BGR888, 127, 32, 0x3D7BC072AEB775EC},
        {"pal8w124.bmp", PIXEL_BGR888, 124, 61, 0xBB0CFD2BB6CFDE89},
        {"pal8w125.bmp", PIXEL_BGR888, 125, 62, 0xB88DA87005D4FD97},
        {"pal8w126.bmp", PIXEL_BGR888, 126, 63, 0xC0875CABF32AEAC1},
        {"rgb16.bmp", PIXEL_BGR888, 127, 64, COLOUR_555},
        {"rgb16bfdef.bmp", PIXEL_BGR888, 127, 64, COLOUR_555},
        {"rgb16-565.bmp", PIXEL_BGR888, 127, 64, COLOUR_565},
        {"rgb16-565pal.bmp", PIXEL_BGR888, 127, 64, COLOUR_565},
        {"rgb24.bmp", PIXEL_BGR888, 127, 64, COLOUR},
        {"rgb24pal.bmp", PIXEL_BGR888, 127, 64, COLOUR},
        {"rgb32.bmp", PIXEL_BGRA8888, 127, 64, COLOUR},
        {"rgb32bf.bmp", PIXEL_BGRA8888, 127, 64, COLOUR},
        {"rgb32bfdef.bmp", PIXEL_BGRA8888, 127, 64, COLOUR},
    };
    for (const auto& c : cases) {
        auto pixmap = loadFile(bmpSuite() + "/g/" + c.file);
        ASSERT_NE(pixmap, nullptr) << c.file;
        EXPECT_EQ(pixmap->format, c.format) << c.file;
        EXPECT_EQ(pixmap->width, c.width) << c.file;
        EXPECT_EQ(pixmap->height, c.height) << c.file;
        EXPECT_EQ(rgbaHash(*pixmap), c.hash) << c.file;
    }
    // Every file in g/ is in the table.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(bmpSuite() + "/g")) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, std::size(cases));
}

TEST(BmpLoader, SuiteBadFilesGiveNullOrAPictureOfTheirHeadersSize) {
    if (bmpSuite().empty()) GTEST_SKIP() << "the BMP suite is not at " << TANDREL_BMPSUITE;
    // Refused: impossible fields, a palette index past the palette, data cut short, a picture
    // above the memory limit and RLE stored top-down. The rest decode to some picture.
    const std::vector<std::string> refused = {
        "badbitcount.bmp", "badheadersize.bmp", "badpalettesize.bmp",
        "badplanes.bmp",   "badwidth.bmp",      "pal8badindex.bmp",
        "reallybig.bmp",   "rletopdown.bmp",    "shortfile.bmp"};
    for (const auto& entry : std::filesystem::directory_iterator(bmpSuite() + "/b")) {
        const std::string name = entry.path().filename().string();
        auto pixmap = loadFile(entry.path().string());
        if (std::find(refused.begin(), refused.end(), name) != refused.end()) {
            EXPECT_EQ(pixmap, nullptr) << name;
        } else {
            ASSERT_NE(pixmap, nullptr) << name;
            EXPECT_EQ(pixmap->width, 127) << name;
            EXPECT_EQ(pixmap->height, 64) << name;
        }
    }
}

namespace {

std::string pixbufTests() {
    const char* corpora = std::getenv("TANDREL_CORPORA");
    return corpora
               ? std::string(corpora) + "/gdk-pixbuf-tests/usr/libexec/installed-tests/gdk-pixbuf"
               : "";
}

} // namespace

TEST(BmpLoader, OutsideBmpFilesMatchTheirReferenceOrAreRefused) {
    if (pixbufTests().empty()) GTEST_SKIP() << "TANDREL_CORPORA is not set (tools/test.sh sets it)";
    const std::string images = pixbufTests() + "/test-images";
    // 32-bit masks in a 56-byte header, alpha first in memory.
    auto pixmap = loadFile(images + "/reftests/mandatory-bitmasks.bmp");
    ASSERT_NE(pixmap, nullptr);
    const std::string png = readFileBytes(images + "/reftests/mandatory-bitmasks.bmp.ref.png");
    auto reference = loadPixmapPNG(TMemoryStream::create(png.data(), int32_t(png.size())));
    ASSERT_NE(reference, nullptr);
    EXPECT_TRUE(samePicture(*pixmap, *reference));

    for (const std::string name :
         {"/cve-2015-4491.bmp", "/test-images/fail/bug776694.bmp",
          "/test-images/fail/bug777315.bmp", "/test-images/fail/invalid.1.bmp",
          "/test-images/randomly-modified/bmp-line-overflow.bmp",
          "/test-images/randomly-modified/bug775242.bmp",
          "/test-images/randomly-modified/decodecolormap.bmp"})
        EXPECT_EQ(loadFile(pixbufTests() + name), nullptr) << name;
    auto modified = loadFile(images + "/randomly-modified/valid.1.bmp");
    ASSERT_NE(modified, nullptr);
    EXPECT_EQ(modified->width, 48);
}
