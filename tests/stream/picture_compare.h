// Comparing decoded pictures in loader tests.
#pragma once

#include <gtest/gtest.h>
#include <vector>

#include "stream/pixmap.h"

namespace tandrel::test {

// Every pixel as packed ARGB, top row first.
inline std::vector<uint32_t> argbOf(const TPixmap& pixmap) {
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < pixmap.height; ++y)
        for (int32_t x = 0; x < pixmap.width; ++x)
            pixels.push_back(static_cast<uint32_t>(pixmap.readPixel(x, y)));
    return pixels;
}

// Same size and same colours, whatever the two formats.
inline ::testing::AssertionResult samePicture(const TPixmap& actual, const TPixmap& expected) {
    if (actual.width != expected.width || actual.height != expected.height)
        return ::testing::AssertionFailure() << actual.width << "x" << actual.height
                                             << " != " << expected.width << "x" << expected.height;
    for (int32_t y = 0; y < actual.height; ++y)
        for (int32_t x = 0; x < actual.width; ++x)
            if (actual.readPixel(x, y) != expected.readPixel(x, y))
                return ::testing::AssertionFailure()
                       << "at " << x << "," << y << std::hex << ": "
                       << uint32_t(actual.readPixel(x, y))
                       << " != " << uint32_t(expected.readPixel(x, y));
    return ::testing::AssertionSuccess();
}

} // namespace tandrel::test
