// Pixel-exact collisions between drawn images and rectangles, kept in 32 layers chosen by
// bit masks (bit n = layer n).
#pragma once

#include <vector>

#include "graphics/image.h"

namespace tandrel {

// Number of collision layers.
inline constexpr int32_t COLLISION_LAYERS = 32;

// Tests an image placed as drawImage would place it against the layers of collideMask
// (newest quad first in each layer) and returns the ids of the quads it hits; then stores
// it with its id in the layers of writeMask. Solid pixels are those with alpha 128 or more.
[[nodiscard]] std::vector<Ref<Object>> collideImage(TImage& image, float x, float y, int32_t frame,
                                                    uint32_t collideMask, uint32_t writeMask,
                                                    const Ref<Object>& id);
// The same for a solid rectangle placed as fillRect would place it.
[[nodiscard]] std::vector<Ref<Object>> collideRect(float x, float y, float width, float height,
                                                   uint32_t collideMask, uint32_t writeMask,
                                                   const Ref<Object>& id);
// Whether two placed images overlap in solid pixels (uses and empties layer 31).
[[nodiscard]] bool imagesCollide(TImage& image1, float x1, float y1, int32_t frame1, TImage& image2,
                                 float x2, float y2, int32_t frame2);
// The same with a rotation and scale for each image; the draw state's rotation and scale
// are restored afterwards.
[[nodiscard]] bool imagesCollide(TImage& image1, float x1, float y1, int32_t frame1,
                                 float rotation1, float scaleX1, float scaleY1, TImage& image2,
                                 float x2, float y2, int32_t frame2, float rotation2, float scaleX2,
                                 float scaleY2);
// Empties the layers of mask (0: all), keeping their quads for reuse.
void resetCollisions(uint32_t mask = 0);

} // namespace tandrel
