/*
 * Checks the game's picture list against a hand-written table of 80 PNG files, and checks each
 * embedded copy against the file in the source tree. expectedPictures gives the order that
 * registration must produce. The first test compares names by index, reads width and height from
 * the IHDR chunk with bigEndian, and compares every byte. The second test starts the pixmap
 * loaders and decodes each registered name through the incbin:: prefix. It expects a three-channel
 * format only for the one picture without alpha.
 */
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#include "game/assets.h"
#include "stream/embedded_files.h"
#include "stream/pixmap_loader.h"

using namespace blackjack;
using tandrel::narrowText;

namespace {

// The table of pictures: name, size, and whether it has an alpha channel.
struct Picture {
    std::string name;
    uint32_t width, height;
    bool alpha;
};

// Builds 10 digit pictures, then the 18 fixed ones, then 52 cards, 80 in all. The digits end with
// "0", so index 9 is images/n0.png.
std::vector<Picture> expectedPictures() {
    std::vector<Picture> table;
    for (const char* d : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"})
        table.push_back({std::string("images/n") + d + ".png", 22, 35, true});
    const Picture fixed[] = {
        {"images/arrow.png", 80, 40, true},     {"images/arrow_glow.png", 80, 40, true},
        {"images/hitme.png", 600, 221, true},   {"images/hitme_glow.png", 600, 221, true},
        {"images/hold.png", 430, 201, true},    {"images/hold_glow.png", 430, 201, true},
        {"images/deal.png", 430, 221, true},    {"images/deal_glow.png", 430, 221, true},
        {"images/bust.png", 416, 168, true},    {"images/blackjack.png", 957, 172, true},
        {"images/win.png", 297, 60, true},      {"images/lose.png", 241, 60, true},
        {"images/tie.png", 297, 60, true},      {"images/title.png", 883, 768, true},
        {"images/zorvath.png", 789, 125, true}, {"images/ufo.png", 130, 102, true},
        {"images/broke.png", 1024, 768, false}, {"images/back.png", 169, 245, true},
    };
    table.insert(table.end(), std::begin(fixed), std::end(fixed));
    // Suits form the outer loop and values the inner one, so index 28 is images/2_club.png, 40 is
    // images/14_club.png and 41 is images/2_diamond.png.
    for (const char* suit : {"club", "diamond", "heart", "spade"})
        for (int value = 2; value <= 14; ++value)
            table.push_back(
                {"images/" + std::to_string(value) + "_" + suit + ".png", 169, 245, true});
    return table;
}

// Only the first byte is widened before its shift of 24, which would otherwise reach the sign bit
// of int. The bytes 00 00 00 16 give 22, a digit's width.
uint32_t bigEndian(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

} // namespace

TEST(Assets, EveryPictureIsRegisteredInOrderWithItsSizeAndColourType) {
    const auto table = expectedPictures();
    ASSERT_EQ(table.size(), 80u);
    const auto& names = gameImageNames();
    ASSERT_EQ(names.size(), 80u);
    EXPECT_EQ(registerGameImages(), 80);
    EXPECT_EQ(registerGameImages(), 0) << "a name registers once";
    for (size_t i = 0; i < table.size(); ++i) {
        const auto& picture = table[i];
        EXPECT_EQ(narrowText(names[i]), picture.name) << "registration order";
        const uint8_t* data = tandrel::embeddedFileData(tandrel::widenText(picture.name));
        const int32_t size = tandrel::embeddedFileSize(tandrel::widenText(picture.name));
        ASSERT_NE(data, nullptr) << picture.name;
        // 33 bytes cover the 8-byte signature and the whole IHDR chunk, so every field read below
        // lies inside the data.
        ASSERT_GT(size, 33);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data) + 12, 4), "IHDR") << picture.name;
        EXPECT_EQ(bigEndian(data + 16), picture.width) << picture.name;
        EXPECT_EQ(bigEndian(data + 20), picture.height) << picture.name;
        EXPECT_EQ(data[24], 8) << picture.name << " bit depth";
        // In PNG, colour type 6 is RGB with alpha and 2 is RGB without.
        EXPECT_EQ(data[25], picture.alpha ? 6 : 2) << picture.name << " colour type";
        std::ifstream file(std::string(TANDREL_SOURCE_DIR) + "/" + picture.name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes,
                  std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(size)))
            << picture.name << " is built in byte for byte";
    }
}

TEST(Assets, EveryPictureDecodesThroughTheEmbeddedScheme) {
    tandrel::startPixmapLoaders();
    // Its count is not checked, since the earlier test may already have registered every name.
    registerGameImages();
    for (const auto& name : gameImageNames()) {
        auto pixmap = tandrel::loadPixmap(u"incbin::" + name);
        ASSERT_NE(pixmap, nullptr) << narrowText(name);
        EXPECT_EQ(pixmap->format,
                  name == u"images/broke.png" ? tandrel::PIXEL_RGB888 : tandrel::PIXEL_RGBA8888);
    }
}
