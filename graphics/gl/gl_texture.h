// Textures for OpenGL 1.1: the size a picture's texture gets, and the upload of a pixmap
// with its mipmap levels. Both work on the current OpenGL context.
#pragma once

#include <functional>

#include "stream/pixmap.h"

namespace tandrel {

// A texture's size in texels.
struct TTextureSize {
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const TTextureSize&) const = default;
};

// Whether OpenGL can make a width x height texture of 8-bit RGBA texels.
using TTextureSizeTest = std::function<bool(int32_t width, int32_t height)>;

// Asks the current OpenGL context with a proxy texture; false without a context.
[[nodiscard]] bool textureSizeAccepted(int32_t width, int32_t height);

// The texture size for a width x height picture: the smallest powers of two not below
// it, both sides above 1 halved together while accepted() refuses them. Raises "Unable to
// calculate tex size" when even 1 x 1 is refused.
[[nodiscard]] TTextureSize textureSize(int32_t width, int32_t height,
                                       const TTextureSizeTest& accepted = textureSizeAccepted);

// Makes a texture of a pixmap and returns its name: the pixels in RGBA, resized to the
// texture size, sent as level 0 and, when mipmapped, as every halved level down to 1 x 1
// (each side halved while above 1). The bound texture and the unpack row length are kept;
// no texture parameter is set.
[[nodiscard]] uint32_t uploadTexture(const TPixmap& pixmap, bool mipmapped);

} // namespace tandrel
