// The OpenGL drawing driver ("OpenGL"): the drawing layer's primitives as immediate-mode
// OpenGL 1.1 calls, with the vertex transform done on the processor and a small cache of
// OpenGL state so that no redundant state call is sent; image frames become textures made
// in the shared context. Windows, contexts and swaps come from the OpenGL display driver.
#pragma once

#include "graphics/draw2d.h"
#include "graphics/gl/gl_texture.h"

namespace tandrel {

// The OpenGL state calls the driver has sent, counted so that what its caches save shows.
struct TGLStateCalls {
    int64_t enables = 0;      // glEnable and glDisable
    int64_t blendFuncs = 0;   // glBlendFunc
    int64_t alphaFuncs = 0;   // glAlphaFunc
    int64_t textureBinds = 0; // glBindTexture on the current context
};

// The drawing driver; one instance, reached through glDrawDriver(). Its state is
// driver-wide: only one context is current at a time.
class TGLDrawDriver : public TDrawDriver {
public:
    // The OpenGL display driver's full-screen modes.
    std::vector<TGraphicsMode> listModes() override;
    // A draw context around the display driver's context for the window; null without one.
    Ref<TGraphics> attachGraphics(TWindowHandle window, int32_t flags) override;
    // A draw context around a new display driver context; null without one.
    Ref<TGraphics> createGraphics(int32_t width, int32_t height, int32_t depth, int32_t hertz,
                                  int32_t flags) override;
    // Makes a draw context current (null: none): resets the caches, sets a pixel-per-unit
    // projection with (0, 0) at the top-left, selects the draw context (applying its
    // defaults the first time) and resends its viewport, transform, colour and alpha.
    // Shading is left as OpenGL has it, smooth unless the program changed it.
    void makeCurrent(const Ref<TGraphics>& graphics) override;
    // Shows the back buffer through the display driver.
    void present(int32_t sync) override;

    // A texture frame of the pixmap, made in the shared context.
    Ref<TImageFrame> createFrameFromPixmap(const Ref<TPixmap>& pixmap, int32_t flags) override;
    // Sets the blending and alpha test of a BLEND_* mode unless it is the cached one.
    void setBlendMode(int32_t mode) override;
    // Alpha clamped to 0..1 (not a number: 0), kept as a byte and sent with the colour.
    void setAlpha(float alpha) override;
    // Each component clamped to 0..255 and sent with the alpha.
    void setColour(int32_t red, int32_t green, int32_t blue) override;
    // Each component clamped to 0..255; opaque.
    void setClearColour(int32_t red, int32_t green, int32_t blue) override;
    // Scissors to the box unless it is exactly the whole context.
    void setViewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
    // Kept for the vertices; nothing is sent to OpenGL.
    void setTransform(float ix, float iy, float jx, float jy) override;
    void setLineWidth(float width) override;
    // Clears the viewport with the clear colour.
    void clear() override;
    // One point at the pixel's centre, untransformed.
    void plot(float x, float y) override;
    // A line between the mapped corners, at pixel centres.
    void drawLine(float x0, float y0, float x1, float y1, float tx, float ty) override;
    void drawRect(float x0, float y0, float x1, float y1, float tx, float ty) override;
    // A polygon of ovalSegments() points around the ellipse inside the rectangle.
    void drawOval(float x0, float y0, float x1, float y1, float tx, float ty) override;
    // Nothing for fewer than three points or an odd count of values.
    void drawPoly(const std::vector<float>& xy, float handleX, float handleY, float tx,
                  float ty) override;
    // The pixels with their top-left at (x, y), which may lie outside the viewport, drawn
    // solid; the blending in force before is kept.
    void drawPixmap(const TPixmap& pixmap, int32_t x, int32_t y) override;
    // The back buffer's rectangle, row 0 at its top; the blending in force is kept.
    Ref<TPixmap> grabPixmap(int32_t x, int32_t y, int32_t width, int32_t height) override;

    // The driver's name, "OpenGL".
    [[nodiscard]] String toText() const { return u"OpenGL"; }

    TGLStateCalls stateCalls; // state calls sent so far

private:
    friend class TGLTextureFrame;
    class TBlendStateScope;

    // Turns 2D texturing on or off unless it already is.
    void setTexturing(bool on);
    // Binds a texture on the current context unless it already is bound.
    void bindTexture(uint32_t name);
    void sendColour();
    void vertex(float x, float y, float tx, float ty) const;

    // True when a primitive at the current alpha and blend mode would change no pixel.
    [[nodiscard]] bool drawsNothing() const;
    uint8_t colour_[4] = {255, 255, 255, 255}; // red, green, blue, alpha
    float ix_ = 1, iy_ = 0, jx_ = 0, jy_ = 1;  // the transform applied to every vertex
    int32_t blendMode_ = 0;                    // cached; 0 = none set
    uint32_t boundTexture_ = 0;                // cached; 0 = none
    bool texturing_ = false;                   // cached
};

// One frame as an OpenGL texture; the texture is deleted (in the shared context) when the
// frame goes.
class TGLTextureFrame : public TImageFrame {
public:
    TGLTextureFrame(TGLDrawDriver& driver, uint32_t textureName, float uMax, float vMax);
    ~TGLTextureFrame() override;
    TGLTextureFrame(const TGLTextureFrame&) = delete;
    TGLTextureFrame& operator=(const TGLTextureFrame&) = delete;

    // One textured quad over the mapped corners, modulated by the colour and alpha.
    void draw(float x0, float y0, float x1, float y1, float tx, float ty) override;

    float uMin = 0, vMin = 0; // texture coordinates of the frame's top-left corner
    float uMax = 1, vMax = 1; // of its bottom-right: used size / texture size
    uint32_t textureName = 0; // the OpenGL texture
    int32_t seq = 0;          // graphicsSeq when made; 0 once the texture is released

private:
    TGLDrawDriver& driver_; // the one driver, which lives for the process
};

// Where a picture's pixels lie in its texture.
struct TTextureLayout {
    TTextureSize texture;          // the texture's size
    int32_t width = 0, height = 0; // the pixels used: the picture's, shrunk when refused
    float uMax = 1, vMax = 1;      // width / texture width, height / texture height
};

// The layout for a width x height picture, the texture size chosen by textureSize().
[[nodiscard]] TTextureLayout textureLayout(int32_t width, int32_t height,
                                           const TTextureSizeTest& accepted = textureSizeAccepted);
// The texture's pixels for a layout: the pixmap rescaled to the used size when it was
// shrunk; padded to the texture size in RGBA when smaller, with its last column and last
// row repeated once and the rest clear; otherwise the pixmap itself in RGBA.
[[nodiscard]] Ref<TPixmap> texturePixmap(const Ref<TPixmap>& pixmap, const TTextureLayout& layout);
// The number of points of an oval with half-axes rx and ry: |rx| + |ry| truncated, at
// least 12, rounded down to a multiple of 4.
[[nodiscard]] int32_t ovalSegments(float rx, float ry);

// The driver, made on first use.
[[nodiscard]] Ref<TGLDrawDriver> glDrawDriver();

// Starts the OpenGL display driver and selects this drawing driver with GFX_DOUBLE_BUFFER.
// Safe to call again.
void startOpenGLDrawing();

} // namespace tandrel
