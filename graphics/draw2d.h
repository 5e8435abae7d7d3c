// Draw2D: the immediate-mode drawing layer. A per-context draw state (colour, alpha,
// blend mode, rotation and scale, origin, handle, viewport, clear colour, line width,
// font) and the drawing operations, each a thin mapping onto the current drawing driver.
#pragma once

#include "graphics/draw_driver.h"

namespace tandrel {

class TGlyphFont;

// One context of a display driver with its draw state.
class TDrawGraphics : public TGraphics {
public:
    Ref<TDisplayDriver> driver() const override;
    void getSettings(int32_t& width, int32_t& height, int32_t& depth, int32_t& hertz,
                     int32_t& flags) const override;
    // Closes the wrapped context and forgets both it and the driver.
    void close() override;
    // The wrapped context's window; null once closed.
    TWindowHandle window() const override;
    // Sends every stored value through the setters again.
    void reapplyState();

    // A draw context around a display driver's context, not yet initialised.
    [[nodiscard]] static Ref<TDrawGraphics> create(Ref<TGraphics> graphics,
                                                   Ref<TDrawDriver> driver);

    int32_t colourRed = 255, colourGreen = 255, colourBlue = 255;
    float alpha = 1;
    int32_t clearRed = 0, clearGreen = 0, clearBlue = 0;
    float lineWidth = 1;
    float rotation = 0;
    float scaleX = 1, scaleY = 1;
    float ix = 1, iy = 0, jx = 0, jy = 1; // transform from rotation and scale
    int32_t viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
    float originX = 0, originY = 0;
    float handleX = 0, handleY = 0; // the negated handle of setHandle
    Ref<TGlyphFont> imageFont;
    int32_t blendMode = BLEND_MASK;
    Ref<TGraphics> graphics;     // the wrapped context
    Ref<TDrawDriver> drawDriver; // the driver that made it
    bool initialised = false;    // the defaults were applied
};

// Makes a draw context current (null or another kind of context: none), applying the
// defaults and clearing both buffers the first time. Called by drawing drivers.
void setCurrentDrawGraphics(const Ref<TGraphics>& graphics);
// The current draw context, or null.
[[nodiscard]] Ref<TDrawGraphics> currentDrawGraphics();
// The current drawing driver, or null.
[[nodiscard]] Ref<TDrawDriver> currentDrawDriver();

// State setters and getters of the current draw context.
void setDrawColor(int32_t red, int32_t green, int32_t blue);
void getDrawColor(int32_t& red, int32_t& green, int32_t& blue);
void setDrawAlpha(float alpha);
[[nodiscard]] float getDrawAlpha();
void setClearColor(int32_t red, int32_t green, int32_t blue);
void getClearColor(int32_t& red, int32_t& green, int32_t& blue);
void setLineWidth(float width);
[[nodiscard]] float getLineWidth();
void setViewport(int32_t x, int32_t y, int32_t width, int32_t height);
void getViewport(int32_t& x, int32_t& y, int32_t& width, int32_t& height);
// Added to every drawing position.
void setOrigin(float x, float y);
void getOrigin(float& x, float& y);
// The point of a shape placed at the drawing position.
void setHandle(float x, float y);
void getHandle(float& x, float& y);
void setRotation(float degrees);
[[nodiscard]] float getRotation();
void setScale(float scaleX, float scaleY);
void getScale(float& scaleX, float& scaleY);
void setRotationAndScale(float degrees, float scaleX, float scaleY);
void setBlendMode(int32_t mode);
[[nodiscard]] int32_t getBlendMode();
// Null selects the built-in font.
void setImageFont(const Ref<TGlyphFont>& font);
[[nodiscard]] Ref<TGlyphFont> getImageFont();

// Drawing operations.
void clearScreen();
// One pixel; only the origin applies.
void plotPoint(float x, float y);
// A line; lastPixel also plots its end point.
void drawLine(float x0, float y0, float x1, float y1, int32_t lastPixel = 1);
void fillRect(float x, float y, float width, float height);
void fillOval(float x, float y, float width, float height);
// A filled polygon of x, y pairs.
void fillPolygon(const std::vector<float>& xy);
// Pixels straight to the screen at (x, y); no origin, handle or transform.
void drawPixmap(const TPixmap& pixmap, int32_t x, int32_t y);
[[nodiscard]] Ref<TPixmap> grabPixmap(int32_t x, int32_t y, int32_t width, int32_t height);
// An image frame with its own handle at (x, y); the draw-state handle is not used.
void drawImage(TImage& image, float x, float y, int32_t frame = 0);
// The same, stretched to width x height.
void drawImageRect(TImage& image, float x, float y, float width, float height, int32_t frame = 0);
// Fills the viewport with unrotated, unscaled copies of a frame aligned through (x, y).
void tileImage(TImage& image, float x, float y, int32_t frame = 0);
// Copies the screen at (x, y) into a frame of the image.
void grabImage(TImage& image, int32_t x, int32_t y, int32_t frame = 0);
// Text in the current font, its cell's top-left at (x, y).
void drawText(const String& text, float x, float y);
[[nodiscard]] int32_t textWidth(const String& text);
[[nodiscard]] int32_t textHeight();

// The transform recorded at the last rotation or scale change (for the collisions).
void recordedTransform(float& ix, float& iy, float& jx, float& jy);

} // namespace tandrel
