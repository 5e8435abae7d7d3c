/*
 * Filters and searches the platform's display modes, both judging a mode's depth by listedDepth,
 * bytes per pixel times 8.
 */
#include "graphics/gl/gl_display_modes.h"

namespace tandrel {

std::vector<TGraphicsMode> listedModes(const std::vector<TPlatformMode>& modes) {
    std::vector<TGraphicsMode> out;
    for (const auto& mode : modes) {
        if (out.size() == GL_MAX_LISTED_MODES) break;
        // A 4-byte mode lists as 32 and a 2-byte one as 16, both kept; a 1-byte mode, at 8, is
        // skipped and does not count towards the limit.
        if (listedDepth(mode) < 16) continue;
        out.emplace_back(mode.width, mode.height, listedDepth(mode), mode.hertz);
    }
    return out;
}

int32_t findDisplayMode(const std::vector<TPlatformMode>& modes, int32_t width, int32_t height,
                        int32_t depth, int32_t hertz) {
    for (size_t i = 0; i < modes.size(); ++i) {
        const auto& mode = modes[i];
        if (mode.width == width && mode.height == height && listedDepth(mode) == depth &&
            (hertz == 0 || mode.hertz == hertz))
            return static_cast<int32_t>(i);
    }
    return -1;
}

} // namespace tandrel
