/*
 * Pixel-exact hit testing of images and rectangles against shapes stored in bit-selected layers.
 * collideImage and collideRect turn a placement into a screen-space TQuad, using the draw state's
 * origin and handle and the transform recorded at the last rotation or scale change. collide tests
 * that quad against every stored quad in the chosen layers, then stores copies of it in other
 * chosen layers. quadsHit first compares bounding boxes, then walks the overlapping pixel rows and
 * columns, sampling both shapes' alpha. resetCollisions moves quads to a free list that newQuad
 * reuses, and the imagesCollide helpers use layer 31 as scratch space.
 */
#include "graphics/collision.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "graphics/draw2d.h"

namespace tandrel {

namespace {

struct Vertex {
    float x, y, u, v; // screen position and texture coordinates
};

// One stored shape of a collision layer.
struct TQuad {
    // Handed back to whoever later hits this quad; null when imagesCollide stores it.
    Ref<Object> id;
    Ref<TPixmap> pixmap; // null for a solid rectangle
    int32_t frame = 0;
    // Screen-space bounding box of the four vertices, filled by buildQuad; quadsHit uses it for
    // the early reject and as the limits of its scan.
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    // Corners in the order (x0, y0), (x1, y0), (x1, y1), (x0, y1), with u and v at 0 or 1, so
    // consecutive entries are the edges spanAt walks.
    std::array<Vertex, 4> vertices{};
};

struct Collisions {
    std::array<std::vector<Ref<TQuad>>, COLLISION_LAYERS> layers; // newest at the back
    // Quads from emptied layers, with id and pixmap already released, waiting for newQuad.
    std::vector<Ref<TQuad>> freeList;
};

// A function-local static, so every layer and the free list are shared program-wide and built on
// first use.
Collisions& collisions() {
    static Collisions state;
    return state;
}

// Takes the last freed quad if there is one; the caller overwrites every field, as collide does
// with *copy = quad.
Ref<TQuad> newQuad() {
    auto& free = collisions().freeList;
    if (free.empty()) return std::make_shared<TQuad>();
    auto quad = free.back();
    free.pop_back();
    return quad;
}

// A quad over the rectangle (x0, y0)-(x1, y1) of shape space, mapped like a drawing.
TQuad buildQuad(float x0, float y0, float x1, float y1, float tx, float ty) {
    float ix, iy, jx, jy;
    // The same matrix the driver was last given, so the quad covers what drawing would cover.
    recordedTransform(ix, iy, jx, jy);
    const float corners[4][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}};
    TQuad quad;
    for (int i = 0; i < 4; ++i) {
        const float x = corners[i][0], y = corners[i][1];
        // Example: rotation 90 and scale 1 give roughly ix 0, iy -1, jx 1, jy 0, so corner (10, 0)
        // with tx = ty = 0 lands near (0, 10).
        quad.vertices[size_t(i)] = {x * ix + y * iy + tx, x * jx + y * jy + ty, corners[i][2],
                                    corners[i][3]};
    }
    quad.minX = quad.maxX = quad.vertices[0].x;
    quad.minY = quad.maxY = quad.vertices[0].y;
    for (const auto& v : quad.vertices) {
        quad.minX = std::min(quad.minX, v.x), quad.maxX = std::max(quad.maxX, v.x);
        quad.minY = std::min(quad.minY, v.y), quad.maxY = std::max(quad.maxY, v.y);
    }
    return quad;
}

// The part of a pixel row (at height y) that a quad covers, with u, v at both ends.
struct Span {
    bool empty = true;
    Vertex left{}, right{};
};

// Crosses the horizontal line y with each of the four edges, interpolating x, u and v. The left
// and right ends keep the smallest and largest x found. The quad is an affine image of a rectangle
// and so convex, which means those two crossings bound a single span. The span is empty when y
// misses the quad.
Span spanAt(const TQuad& quad, float y) {
    Span span;
    for (size_t i = 0; i < 4; ++i) {
        const Vertex& a = quad.vertices[i];
        const Vertex& b = quad.vertices[(i + 1) % 4];
        // Skips edges wholly above or below y, and horizontal edges, whose t would divide by zero;
        // the neighbouring edges still supply a horizontal edge's end points.
        if ((y < a.y && y < b.y) || (y > a.y && y > b.y) || a.y == b.y) continue;
        // Since y lies between a.y and b.y, t is in 0..1; for a.y 0, b.y 10 and y 2.5 it is 0.25.
        const float t = (y - a.y) / (b.y - a.y);
        const Vertex p{a.x + (b.x - a.x) * t, y, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
        if (span.empty) {
            span.left = span.right = p;
            span.empty = false;
        } else if (p.x < span.left.x) {
            span.left = p;
        } else if (p.x > span.right.x) {
            span.right = p;
        }
    }
    return span;
}

// A solid rectangle is solid everywhere. For an image, u and v are interpolated across the span at
// x, clamped into 0..1, and turned into pixel indices. The pixel value's top bit then decides.
bool solidAt(const TQuad& quad, const Span& span, float x) {
    if (!quad.pixmap) return true;
    const float width = span.right.x - span.left.x;
    // A span of zero width, which is a single point, samples its left end.
    const float t = width > 0 ? (x - span.left.x) / width : 0;
    const float u = std::clamp(span.left.u + (span.right.u - span.left.u) * t, 0.0f, 1.0f);
    const float v = std::clamp(span.left.v + (span.right.v - span.left.v) * t, 0.0f, 1.0f);
    const auto& p = *quad.pixmap;
    // The min keeps u = 1 inside the image: for width 16, u 1 gives 16 and then 15, while u 0.5
    // gives 8.
    const int32_t px = std::min(static_cast<int32_t>(u * static_cast<float>(p.width)), p.width - 1);
    const int32_t py =
        std::min(static_cast<int32_t>(v * static_cast<float>(p.height)), p.height - 1);
    // A pixmap of width or height 0 yields index -1 here, so it is never solid.
    if (px < 0 || py < 0) return false;
    return static_cast<uint32_t>(p.readPixel(px, py)) >> 31;
}

// The pixel row or column holding a coordinate, or the one next to it (up: the one holding a
// coordinate just above). Limited so that the conversion is defined for any coordinate.
int64_t pixelIndex(float coordinate, bool up) {
    // 2^62 is well within int64_t, so clamping first makes the cast defined even for huge
    // coordinates.
    constexpr float LIMIT = 0x1p62f;
    // For example, coordinate 3.2 gives 3 down and 4 up.
    const float index = up ? std::ceil(coordinate) : std::floor(coordinate);
    return static_cast<int64_t>(std::clamp(index, -LIMIT, LIMIT));
}

bool quadsHit(const TQuad& a, const TQuad& b) {
    // Every comparison with NaN is false, so any NaN bound returns false through this negation.
    if (!(a.maxX >= b.minX && b.maxX >= a.minX && a.maxY >= b.minY && b.maxY >= a.minY))
        return false; // apart, or not a number
    const float top = std::max(a.minY, b.minY), bottom = std::min(a.maxY, b.maxY);
    // Pixel rows are sampled at their centres; a touching pair is sampled on the edge. The
    // counters are integers: far from the origin a float stepped by 1 stops moving.
    const int64_t lastRow = pixelIndex(bottom, true);
    for (int64_t row = pixelIndex(top, false); row <= lastRow; ++row) {
        // For top 3.2 and bottom 5.0, rows 3 to 5 sample at y 3.5, 4.5 and 5.0, the last one
        // clamped.
        const float y = std::clamp(static_cast<float>(row) + 0.5f, top, bottom);
        const Span sa = spanAt(a, y), sb = spanAt(b, y);
        if (sa.empty || sb.empty) continue;
        const float left = std::max(sa.left.x, sb.left.x), right = std::min(sa.right.x, sb.right.x);
        // Written as a negated <= so that NaN ends also skip the row.
        if (!(left <= right)) continue;
        const int64_t lastColumn = pixelIndex(right, true);
        for (int64_t column = pixelIndex(left, false); column <= lastColumn; ++column) {
            const float x = std::clamp(static_cast<float>(column) + 0.5f, left, right);
            if (solidAt(a, sa, x) && solidAt(b, sb, x)) return true;
        }
    }
    return false;
}

// Tests come before writes, so a quad written into a layer it also tests never hits itself. Hits
// come in ascending layer order and newest first within each layer. An id stored in several tested
// layers appears once for each layer it is hit in.
std::vector<Ref<Object>> collide(const TQuad& quad, uint32_t collideMask, uint32_t writeMask) {
    auto& c = collisions();
    std::vector<Ref<Object>> hits;
    for (int32_t layer = 0; layer < COLLISION_LAYERS; ++layer) {
        // Bit n selects layer n; shifting the unsigned mask keeps bit 31 well-defined.
        if (!(collideMask >> layer & 1)) continue;
        const auto& stored = c.layers[size_t(layer)];
        for (auto at = stored.rbegin(); at != stored.rend(); ++at)
            if (quadsHit(quad, **at)) hits.push_back((*at)->id);
    }
    for (int32_t layer = 0; layer < COLLISION_LAYERS; ++layer) {
        if (!(writeMask >> layer & 1)) continue;
        // Each written layer gets its own copy, so resetting one layer leaves the others' quads
        // intact.
        auto copy = newQuad();
        *copy = quad;
        c.layers[size_t(layer)].push_back(copy);
    }
    return hits;
}

// The rectangle drawImage would draw, from minus the image's own handle to that plus its size,
// placed at the position plus the origin. The draw-state handle plays no part here.
TQuad imageQuad(TImage& image, float x, float y, int32_t frame) {
    float ox, oy;
    getOrigin(ox, oy);
    TQuad quad = buildQuad(-image.handleX, -image.handleY, -image.handleX + float(image.width),
                           -image.handleY + float(image.height), x + ox, y + oy);
    quad.pixmap = image.lockImage(frame, true, false);
    quad.frame = frame;
    return quad;
}

} // namespace

std::vector<Ref<Object>> collideImage(TImage& image, float x, float y, int32_t frame,
                                      uint32_t collideMask, uint32_t writeMask,
                                      const Ref<Object>& id) {
    TQuad quad = imageQuad(image, x, y, frame);
    quad.id = id;
    return collide(quad, collideMask, writeMask);
}

std::vector<Ref<Object>> collideRect(float x, float y, float width, float height,
                                     uint32_t collideMask, uint32_t writeMask,
                                     const Ref<Object>& id) {
    float ox, oy, hx, hy;
    getOrigin(ox, oy);
    getHandle(hx, hy);
    // -hx equals the stored negated handle that fillRect passes, so the rectangle matches
    // fillRect's corners.
    TQuad quad = buildQuad(-hx, -hy, -hx + width, -hy + height, x + ox, y + oy);
    quad.id = id;
    return collide(quad, collideMask, writeMask);
}

bool imagesCollide(TImage& image1, float x1, float y1, int32_t frame1, TImage& image2, float x2,
                   float y2, int32_t frame2) {
    constexpr uint32_t LAST_LAYER = 1u << (COLLISION_LAYERS - 1);
    // Emptying layer 31 first drops whatever it held; afterwards it keeps image1's quad until the
    // next reset.
    resetCollisions(LAST_LAYER);
    (void)collideImage(image1, x1, y1, frame1, 0, LAST_LAYER, nullptr);
    // writeMask 0 means image2 is only tested; the ids are null, so only the count of hits
    // matters.
    return !collideImage(image2, x2, y2, frame2, LAST_LAYER, 0, nullptr).empty();
}

bool imagesCollide(TImage& image1, float x1, float y1, int32_t frame1, float rotation1,
                   float scaleX1, float scaleY1, TImage& image2, float x2, float y2, int32_t frame2,
                   float rotation2, float scaleX2, float scaleY2) {
    constexpr uint32_t LAST_LAYER = 1u << (COLLISION_LAYERS - 1);
    // The caller's rotation and scale are saved for restoring afterwards. setRotationAndScale also
    // refreshes the recorded transform that buildQuad reads.
    const float rotation = getRotation();
    float scaleX, scaleY;
    getScale(scaleX, scaleY);
    resetCollisions(LAST_LAYER);
    setRotationAndScale(rotation1, scaleX1, scaleY1);
    (void)collideImage(image1, x1, y1, frame1, 0, LAST_LAYER, nullptr);
    setRotationAndScale(rotation2, scaleX2, scaleY2);
    const bool hit = !collideImage(image2, x2, y2, frame2, LAST_LAYER, 0, nullptr).empty();
    setRotationAndScale(rotation, scaleX, scaleY);
    return hit;
}

void resetCollisions(uint32_t mask) {
    auto& c = collisions();
    for (int32_t layer = 0; layer < COLLISION_LAYERS; ++layer) {
        // A mask of 0 selects every layer.
        if (mask != 0 && !(mask >> layer & 1)) continue;
        auto& stored = c.layers[size_t(layer)];
        for (auto& quad : stored) {
            // Releasing id and pixmap stops the free list from keeping the caller's objects and
            // images alive.
            quad->id = nullptr;
            quad->pixmap = nullptr;
            c.freeList.push_back(std::move(quad));
        }
        stored.clear();
    }
}

} // namespace tandrel
