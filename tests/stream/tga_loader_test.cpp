/*
 * Checks loadPixmapTGA on TGA files built in memory by tga(), which joins an 18-byte header, an
 * image id and pixel data. The cases cover orientation, pixel depths, alpha from attribute bits
 * and run-length packets. They also cover the files the loader must refuse, the 4096 side limit,
 * streams without seeking or size, and loading through loadPixmap. When TANDREL_CORPORA is set,
 * reference files are compared with their PNG versions through loadPixmapPNG and samePicture.
 * Damaged files there must give nullptr or a picture of the size their header states.
 */
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "picture_compare.h"
#include <string>
#include <vector>

#include "scripted_stream.h"
#include "stream/memory_stream.h"
#include "stream/png_loader.h"
#include "stream/tga_loader.h"
#include "tests/support/temp_dir.h"

using namespace tandrel;
using tandrel::test::readFileBytes;

namespace {

// Writes a 16-bit header field low byte first, so 4097 (0x1001) becomes the bytes 01 10.
std::string le16(int32_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)};
}

// A TGA file: header (no colour map, origin at 0, 0), image id, then the pixel data.
std::string tga(int32_t type, int32_t width, int32_t height, int32_t depth, int32_t descriptor,
                const std::string& data, const std::string& id = "") {
    std::string file;
    // Byte 0 is the id length, held in one byte.
    file += static_cast<char>(id.size());
    // Byte 1 is the colour map type and byte 2 the image type (2 for raw true colour and 10 for
    // run-length in these tests). Bytes 3 to 11 are the colour map and origin fields, all zero.
    file += std::string(1, '\0') + static_cast<char>(type) + std::string(9, '\0');
    // Bytes 12 to 15 hold width and height, byte 16 the bits per pixel and byte 17 the descriptor,
    // which makes 18 header bytes.
    file += le16(width) + le16(height) + static_cast<char>(depth) + static_cast<char>(descriptor);
    return file + id + data;
}

// Four stored colours, blue first, and how they read back.
const std::string A = "\x10\x20\x30", B = "\x40\x50\x60", C = "\x70\x80\x90", D = "\xA0\xB0\xC0";
// Stored triples are blue, green, red, so A's bytes 10 20 30 read back as the opaque 0xFF302010.
constexpr uint32_t ARGB_A = 0xFF302010, ARGB_B = 0xFF605040, ARGB_C = 0xFF908070,
                   ARGB_D = 0xFFC0B0A0;

// Wraps the bytes in a memory stream of exactly their length.
Ref<TPixmap> load(const std::string& bytes) {
    return loadPixmapTGA(TMemoryStream::create(bytes.data(), static_cast<int32_t>(bytes.size())));
}

using tandrel::test::argbOf;
using tandrel::test::samePicture;

} // namespace

TEST(TgaLoader, DecodesDepthsOriginsAndPackets) {
    struct Case {
        const char* name;
        std::string file;
        // The expected format: 15 and 24 bits load as RGB888, while 16 and 32 bits load as
        // RGBA8888.
        int32_t format, width;
        std::vector<uint32_t> argb; // top row first
    };
    // 0xFC01 splits into top bit 1, red 31, green 0 and blue 1. Widening turns red 31 into 0xFF
    // and blue 1 into 8, hence 0xFFFF0008. 0x03E0 is green 31 alone, with the top bit clear.
    const std::string red15 = le16(0xFC01), green15 = le16(0x03E0); // top bit set, then clear
    // Descriptor bit 0x20 stores rows top-down and bit 0x10 stores columns right to left. The low
    // four bits count attribute bits: 1 takes alpha from the 16-bit top bit, 8 keeps the fourth
    // byte of a 32-bit pixel, and 0 makes the pixel opaque.
    const Case cases[] = {
        {"bottom-up by default",
         tga(2, 2, 2, 24, 0x00, A + B + C + D),
         PIXEL_RGB888,
         2,
         {ARGB_C, ARGB_D, ARGB_A, ARGB_B}},
        {"top-down",
         tga(2, 2, 2, 24, 0x20, A + B + C + D),
         PIXEL_RGB888,
         2,
         {ARGB_A, ARGB_B, ARGB_C, ARGB_D}},
        {"bottom-up, right to left",
         tga(2, 2, 2, 24, 0x10, A + B + C + D),
         PIXEL_RGB888,
         2,
         {ARGB_D, ARGB_C, ARGB_B, ARGB_A}},
        {"top-down, right to left",
         tga(2, 2, 2, 24, 0x30, A + B + C + D),
         PIXEL_RGB888,
         2,
         {ARGB_B, ARGB_A, ARGB_D, ARGB_C}},
        {"image id is skipped", tga(2, 1, 1, 24, 0x20, A, "hello"), PIXEL_RGB888, 1, {ARGB_A}},
        {"15-bit widens 5 bits and ignores the top bit",
         tga(2, 2, 1, 15, 0x20, red15 + green15),
         PIXEL_RGB888,
         2,
         {0xFFFF0008, 0xFF00FF00}},
        {"16-bit without attribute bits is opaque",
         tga(2, 2, 1, 16, 0x20, red15 + green15),
         PIXEL_RGBA8888,
         2,
         {0xFFFF0008, 0xFF00FF00}},
        {"16-bit with an attribute bit takes alpha from the top bit",
         tga(2, 2, 1, 16, 0x21, red15 + green15),
         PIXEL_RGBA8888,
         2,
         {0xFFFF0008, 0x0000FF00}},
        {"32-bit with 8 attribute bits keeps alpha",
         tga(2, 1, 1, 32, 0x28, A + "\x40"),
         PIXEL_RGBA8888,
         1,
         {0x40302010}},
        {"32-bit without attribute bits is opaque",
         tga(2, 1, 1, 32, 0x20, A + "\x40"),
         PIXEL_RGBA8888,
         1,
         {ARGB_A}},
        {"packets run on from one row into the next",
         tga(10, 3, 2, 24, 0x20, "\x83" + A + "\x01" + B + C),
         PIXEL_RGB888,
         3,
         {ARGB_A, ARGB_A, ARGB_A, ARGB_A, ARGB_B, ARGB_C}},
        {"packets fill bottom-up right to left",
         tga(10, 3, 2, 24, 0x10, "\x02" + A + B + C + "\x82" + D),
         PIXEL_RGB888,
         3,
         {ARGB_D, ARGB_D, ARGB_D, ARGB_C, ARGB_B, ARGB_A}},
        {"a run past the last pixel is cut",
         tga(10, 2, 1, 24, 0x20, "\x84" + D),
         PIXEL_RGB888,
         2,
         {ARGB_D, ARGB_D}},
        {"a literal packet past the last pixel is cut",
         tga(10, 1, 1, 24, 0x20, "\x02" + A + B + C),
         PIXEL_RGB888,
         1,
         {ARGB_A}},
        {"16-bit packets",
         tga(10, 2, 1, 16, 0x21, "\x81" + green15),
         PIXEL_RGBA8888,
         2,
         {0x0000FF00, 0x0000FF00}},
    };
    // In type 10 data, a packet byte with the top bit set repeats the next pixel (low seven bits +
    // 1) times; otherwise that many literal pixels follow. So "\x83" + A gives four A's and "\x01"
    // + B + C gives B and C: six pixels spread over two rows of three.
    for (const auto& c : cases) {
        auto pixmap = load(c.file);
        ASSERT_NE(pixmap, nullptr) << c.name;
        EXPECT_EQ(pixmap->format, c.format) << c.name;
        EXPECT_EQ(pixmap->width, c.width) << c.name;
        EXPECT_EQ(argbOf(*pixmap), c.argb) << c.name;
    }
}

TEST(TgaLoader, RefusesWhatItDoesNotDecode) {
    // A loadable 2 by 2 top-down 24-bit file. Each poke case changes one field of it.
    const std::string good = tga(2, 2, 2, 24, 0x20, A + B + C + D);
    // Overwrites bytes in place at the given offset, so the file keeps its length.
    const auto poke = [&](size_t at, std::string bytes) {
        std::string file = good;
        file.replace(at, bytes.size(), bytes);
        return file;
    };
    struct Case {
        const char* name;
        std::string file;
    };
    // Offsets follow the header: 0 is the id length (0xFF asks for 255 id bytes the file lacks), 1
    // the colour map type, 2 the image type, 12 and 14 width and height, 16 the depth and 17 the
    // descriptor. 0x60 keeps the top-down bit and adds 0x40. "\x01" + A promises two literal
    // pixels but gives one, and "\x81" + A covers only two of three pixels.
    const Case cases[] = {
        {"empty", ""},
        {"a header cut short", good.substr(0, 17)},
        {"pixels cut short", good.substr(0, good.size() - 1)},
        {"image id longer than the file", poke(0, "\xFF")},
        {"a colour map", poke(1, "\x01")},
        {"colour-mapped type without a map", poke(2, "\x01")},
        {"grey", poke(2, "\x03")},
        {"run-length grey", poke(2, "\x0B")},
        {"no image data", poke(2, std::string(1, '\0'))},
        {"depth 8", poke(16, "\x08")},
        {"depth 0", poke(16, std::string(1, '\0'))},
        {"zero width", poke(12, le16(0))},
        {"zero height", poke(14, le16(0))},
        {"width above 4096", poke(12, le16(4097))},
        {"height above 4096", poke(14, le16(4097))},
        {"interleaved rows", poke(17, "\x60")},
        {"a packet cut short", tga(10, 2, 1, 24, 0x20, "\x01" + A)},
        {"packets ending before the picture", tga(10, 3, 1, 24, 0x20, "\x81" + A)},
        {"PNG data", std::string("\x89PNG\r\n\x1A\n", 8) + std::string(40, '\0')},
        {"BMP data", "BM" + std::string(60, '\0')},
    };
    // Every case must give nullptr rather than throw.
    for (const auto& c : cases) EXPECT_EQ(load(c.file), nullptr) << c.name;
}

TEST(TgaLoader, SidesUpTo4096Load) {
    // 4096 is accepted on either side, while 4097 is refused above.
    for (const auto& [width, height] : {std::pair{4096, 1}, std::pair{1, 4096}}) {
        // Descriptor 0 stores rows bottom-up, so A, the last stored pixel, lands at (width - 1, 0)
        // in both shapes: at the end of the single row, or at the top of the single column.
        auto pixmap = load(tga(2, width, height, 24, 0, std::string(4095 * 3, '\xFF') + A));
        ASSERT_NE(pixmap, nullptr);
        EXPECT_EQ(pixmap->width * pixmap->height, 4096);
        EXPECT_EQ(uint32_t(pixmap->readPixel(width - 1, 0)), ARGB_A);
    }
}

TEST(TgaLoader, ReadsTheSameFromStreamsThatCannotSeekOrTellTheirSize) {
    // A run-length file, so packet state has to carry across the scripted stream's piecewise
    // reads.
    const std::string file = tga(10, 3, 2, 24, 0x20, "\x83" + A + "\x01" + B + C);
    auto expected = load(file);
    ASSERT_NE(expected, nullptr);
    auto trickle = std::make_shared<tandrel::test::ScriptedStream>(file);
    // With chunk set to 1, the scripted stream must still give the same picture as the memory
    // stream.
    trickle->chunk = 1;
    auto pixmap = loadPixmapTGA(trickle);
    ASSERT_NE(pixmap, nullptr);
    EXPECT_TRUE(samePicture(*pixmap, *expected));

    // The first 24 bytes hold the header and only six bytes of packet data, so the picture is
    // incomplete. Plainly cut short, this gives nullptr; with neverEnds set, it must raise
    // TStreamException instead.
    auto shortened = std::make_shared<tandrel::test::ScriptedStream>(file.substr(0, 24));
    EXPECT_EQ(loadPixmapTGA(shortened), nullptr);
    auto stalled = std::make_shared<tandrel::test::ScriptedStream>(file.substr(0, 24));
    stalled->neverEnds = true;
    EXPECT_THROW((void)loadPixmapTGA(stalled), TStreamException);
}

TEST(TgaLoader, ShortFileClaimingALargePictureIsRefusedAfterItsHeader) {
    for (int32_t type : {2, 10}) {
        // 4096 by 4096 at 32 bits needs 67,108,864 pixel bytes, but only 64 follow. Position 18
        // shows that the refusal comes right after the header, with no pixel data read.
        const std::string file = tga(type, 4096, 4096, 32, 0x28, std::string(64, '\x7F'));
        auto stream = TMemoryStream::create(file.data(), static_cast<int32_t>(file.size()));
        EXPECT_EQ(loadPixmapTGA(stream), nullptr) << type;
        EXPECT_EQ(stream->position(), 18) << type;
    }
}

TEST(TgaLoader, LoadPixmapFindsTgaFiles) {
    // The loaders are started before loadPixmap is given a path.
    startPixmapLoaders();
    tandrel::test::TempDir dir;
    tandrel::test::writeFileBytes(dir.file("p.tga"), tga(2, 2, 2, 24, 0x20, A + B + C + D));
    auto pixmap = loadPixmap(widenText(dir.file("p.tga")));
    ASSERT_NE(pixmap, nullptr);
    EXPECT_EQ(argbOf(*pixmap), (std::vector<uint32_t>{ARGB_A, ARGB_B, ARGB_C, ARGB_D}));
}

namespace {

// Empty when the corpus variable is unset, which the tests below take as a reason to skip.
std::string imagesFolder() {
    const char* corpora = std::getenv("TANDREL_CORPORA");
    return corpora ? std::string(corpora) +
                         "/gdk-pixbuf-tests/usr/libexec/installed-tests/gdk-pixbuf/test-images"
                   : "";
}

// A file that cannot be read gives empty bytes, which load as nullptr.
Ref<TPixmap> loadFile(const std::string& path) {
    return load(readFileBytes(path));
}

} // namespace

// Colour-mapped files (cmap) and grey-with-alpha files (gray-16bpp) are outside what the
// loader decodes; the "gray-8bpp" files hold true-colour pixels and load.
TEST(TgaLoader, ReferencePicturesMatchTheirPngs) {
    if (imagesFolder().empty())
        GTEST_SKIP() << "TANDREL_CORPORA is not set (tools/test.sh sets it)";
    int matched = 0, refused = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(imagesFolder() + "/reftests/tga")) {
        if (entry.path().extension() != ".tga") continue;
        const std::string path = entry.path().string();
        const std::string name = entry.path().filename().string();
        auto pixmap = loadFile(path);
        const auto has = [&](const char* part) { return name.find(part) != std::string::npos; };
        // Colour-mapped files and 16-bit grey files are counted as refused and must load as
        // nullptr.
        if (has("cmap") || (has("gray") && has("16bpp"))) {
            EXPECT_EQ(pixmap, nullptr) << name;
            ++refused;
            continue;
        }
        ASSERT_NE(pixmap, nullptr) << name;
        // Each reference is the picture's path with ".ref.png" added.
        const std::string png = readFileBytes(path + ".ref.png");
        auto reference = loadPixmapPNG(TMemoryStream::create(png.data(), int32_t(png.size())));
        ASSERT_NE(reference, nullptr) << name;
        EXPECT_TRUE(samePicture(*pixmap, *reference)) << name;
        ++matched;
    }
    // Pins the corpus contents, so a change in the files or in what the loader accepts shows up in
    // these counts.
    EXPECT_EQ(matched, 28);
    EXPECT_EQ(refused, 16);
}

TEST(TgaLoader, DamagedFilesGiveNullOrAPictureOfTheirHeadersSize) {
    if (imagesFolder().empty())
        GTEST_SKIP() << "TANDREL_CORPORA is not set (tools/test.sh sets it)";
    const std::string folder = imagesFolder();
    // All files in the fail folder must be refused.
    for (const char* name :
         {"DoS.tga", "androstanRezeptor.tga", "colormap-image-without-colormap.tga",
          "empty-file.tga", "overflow.tga"})
        EXPECT_EQ(loadFile(folder + "/fail/" + name), nullptr) << name;
    // These damaged files may load or not. When one loads, its size must equal the little-endian
    // width and height in header bytes 12 to 15.
    for (const char* name : {"randomly-modified/valid.1.tga", "randomly-modified/valid.2.tga",
                             "reftests/colormap-too-small.tga", "reftests/rle-too-many-pixels.tga",
                             "reftests/rle-too-many-pixels-2.tga"}) {
        const std::string bytes = readFileBytes(folder + "/" + name);
        // At least 18 bytes are needed to read the header fields checked below.
        ASSERT_GE(bytes.size(), 18u) << name;
        if (auto pixmap = load(bytes)) {
            EXPECT_EQ(pixmap->width, uint8_t(bytes[12]) | uint8_t(bytes[13]) << 8) << name;
            EXPECT_EQ(pixmap->height, uint8_t(bytes[14]) | uint8_t(bytes[15]) << 8) << name;
        }
    }
    // Every reference picture cut anywhere inside its pixels is refused.
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/reftests/tga")) {
        if (entry.path().extension() != ".tga") continue;
        const std::string bytes = readFileBytes(entry.path().string());
        // Cuts the file at 18 bytes (header only), at 100 bytes and at half its length.
        for (size_t cut : {size_t(18), size_t(100), bytes.size() / 2})
            EXPECT_EQ(load(bytes.substr(0, cut)), nullptr) << entry.path().filename() << cut;
    }
}
