// The drawing driver: a display driver that also draws the drawing layer's primitives.
#pragma once

#include <vector>

#include "graphics/graphics.h"
#include "graphics/image.h"

namespace tandrel {

// Blend modes.
inline constexpr int32_t BLEND_MASK = 1;     // no blending; alpha below 0.5 discarded
inline constexpr int32_t BLEND_SOLID = 2;    // no blending, no alpha test
inline constexpr int32_t BLEND_ALPHA = 3;    // source * alpha + destination * (1 - alpha)
inline constexpr int32_t BLEND_ADD = 4;      // source * alpha + destination
inline constexpr int32_t BLEND_MULTIPLY = 5; // source * destination

// Corner coordinates are in the shape's own space: the driver maps a corner (x, y) to
// (x * ix + y * iy + tx, x * jx + y * jy + ty) with the matrix of setTransform.
class TDrawDriver : public TDisplayDriver {
public:
    // A driver frame (a texture) made from a pixmap with the image flags.
    [[nodiscard]] virtual Ref<TImageFrame> createFrameFromPixmap(const Ref<TPixmap>& pixmap,
                                                                 int32_t flags) = 0;
    virtual void setBlendMode(int32_t mode) = 0;
    // Alpha 0..1 (clamped).
    virtual void setAlpha(float alpha) = 0;
    // Colour 0..255 each (clamped).
    virtual void setColour(int32_t red, int32_t green, int32_t blue) = 0;
    virtual void setClearColour(int32_t red, int32_t green, int32_t blue) = 0;
    // The clip rectangle, top-left origin.
    virtual void setViewport(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void setTransform(float ix, float iy, float jx, float jy) = 0;
    virtual void setLineWidth(float width) = 0;
    // Clears the viewport with the clear colour.
    virtual void clear() = 0;
    // One pixel at (x, y), not transformed.
    virtual void plot(float x, float y) = 0;
    virtual void drawLine(float x0, float y0, float x1, float y1, float tx, float ty) = 0;
    virtual void drawRect(float x0, float y0, float x1, float y1, float tx, float ty) = 0;
    virtual void drawOval(float x0, float y0, float x1, float y1, float tx, float ty) = 0;
    // A filled polygon through the points (xy[2k] + handleX, xy[2k+1] + handleY).
    virtual void drawPoly(const std::vector<float>& xy, float handleX, float handleY, float tx,
                          float ty) = 0;
    // Pixels straight to the screen, top-left at (x, y), untransformed and untinted.
    virtual void drawPixmap(const TPixmap& pixmap, int32_t x, int32_t y) = 0;
    // The screen rectangle as an RGBA pixmap, row 0 at the top.
    [[nodiscard]] virtual Ref<TPixmap> grabPixmap(int32_t x, int32_t y, int32_t width,
                                                  int32_t height) = 0;
};

} // namespace tandrel
