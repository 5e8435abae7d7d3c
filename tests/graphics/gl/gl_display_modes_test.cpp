/*
 * Checks the display-mode logic without a display, against tables of TPlatformMode entries.
 * listedModes turns the platform's modes into the listed TGraphicsMode values, and findDisplayMode
 * looks up the index of a requested mode. texts turns each listed mode into its text, so that a
 * whole list can be compared in one expectation.
 */
#include "graphics/gl/gl_display_modes.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

std::vector<std::string> texts(const std::vector<TGraphicsMode>& modes) {
    std::vector<std::string> out;
    for (const auto& mode : modes) out.push_back(narrowText(mode.toText()));
    return out;
}

TEST(GLDisplayModes, ListedWithDepthAsBytesTimesEightInDisplayOrder) {
    const std::vector<TPlatformMode> platform = {
        {1024, 768, 4, 0}, // a 24-bit colour kept in 32-bit pixels
        {800, 600, 1, 60}, // 8 bits per pixel: never listed
        {800, 600, 2, 60}, // 16 bits
        {640, 480, 3, 75}, // packed 24 bits
        {1024, 768, 4, 0}, // a duplicate stays
        {320, 200, 1, 70},
    };
    // Depth is bytes per pixel times eight, so 4 gives 32 and 3 gives 24; one-byte modes are left
    // out, and the order and duplicates stay as given.
    EXPECT_EQ(texts(listedModes(platform)),
              (std::vector<std::string>{"1024,768,32 0Hz", "800,600,16 60Hz", "640,480,24 75Hz",
                                        "1024,768,32 0Hz"}));
}

// The three one-byte modes come first and are dropped, so they do not use up the cap: the kept
// list starts at width 640 and ends at 640 + 1023.
TEST(GLDisplayModes, AtMost1024AreKeptCountingOnlyTheListedOnes) {
    std::vector<TPlatformMode> platform(3, {640, 480, 1, 60}); // dropped, not counted
    for (int32_t i = 0; i < 1100; ++i) platform.push_back({640 + i, 480, 4, 60});
    const auto modes = listedModes(platform);
    ASSERT_EQ(modes.size(), GL_MAX_LISTED_MODES);
    EXPECT_EQ(modes.front().width, 640);
    EXPECT_EQ(modes.back().width, 640 + 1023);
}

TEST(GLDisplayModes, FindsTheFirstExactModeAndTreatsHertzZeroAsAny) {
    const std::vector<TPlatformMode> platform = {
        {1024, 768, 4, 0}, {800, 600, 4, 60}, {800, 600, 4, 75}, {800, 600, 2, 60}};
    struct Case {
        int32_t width, height, depth, hertz;
        int32_t index;
    };
    // Hertz 0 takes the first match of any rate, so 800x600x32 at 0 gives index 1, the 60 Hz
    // entry, before index 2. Depth 0 matches nothing.
    const Case cases[] = {
        {800, 600, 32, 75, 2}, {800, 600, 32, 0, 1},    {800, 600, 16, 60, 3},
        {1024, 768, 32, 0, 0}, {1024, 768, 32, 60, -1}, // no such rate: the caller retries
        {800, 600, 24, 0, -1}, {640, 480, 32, 0, -1},   {1024, 768, 0, 0, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(findDisplayMode(platform, c.width, c.height, c.depth, c.hertz), c.index)
            << c.width << "x" << c.height << "x" << c.depth << "@" << c.hertz;
    }
}

} // namespace
