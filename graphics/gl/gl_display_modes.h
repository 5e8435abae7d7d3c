// The rules that turn the platform's display modes into the driver's mode list and pick
// the mode a full-screen window asks for.
#pragma once

#include <vector>

#include "graphics/graphics.h"

namespace tandrel {

// One display mode as the platform reports it.
struct TPlatformMode {
    int32_t width = 0;         // pixels
    int32_t height = 0;        // pixels
    int32_t bytesPerPixel = 0; // storage of one pixel: a 24-bit colour in 32 bits has 4
    int32_t hertz = 0;         // refresh rate; 0 when unknown
};

// Most modes listModes keeps.
inline constexpr size_t GL_MAX_LISTED_MODES = 1024;

// The depth a mode is listed with: bytes per pixel x 8.
[[nodiscard]] constexpr int32_t listedDepth(const TPlatformMode& mode) {
    return mode.bytesPerPixel * 8;
}

// The modes of at least 16 bits per pixel in their order, duplicates kept, the first
// GL_MAX_LISTED_MODES of them.
[[nodiscard]] std::vector<TGraphicsMode> listedModes(const std::vector<TPlatformMode>& modes);

// The index of the first mode of exactly width x height at depth (as listed) and, when
// hertz is not 0, at that refresh rate; -1 when there is none.
[[nodiscard]] int32_t findDisplayMode(const std::vector<TPlatformMode>& modes, int32_t width,
                                      int32_t height, int32_t depth, int32_t hertz);

} // namespace tandrel
