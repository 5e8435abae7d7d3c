// A drawing driver for tests: wraps the recording display driver for contexts and
// presents, and records every drawing call with its arguments as one line of text.
#pragma once

#include <string>
#include <vector>

#include "graphics/draw2d.h"
#include "graphics/recording_display_driver.h"

namespace tandrel {

class TRecordingDrawDriver : public TDrawDriver {
public:
    TRecordingDrawDriver();

    std::vector<TGraphicsMode> listModes() override;
    // A draw context around the display driver's context; null when it refuses.
    Ref<TGraphics> attachGraphics(TWindowHandle window, int32_t flags) override;
    Ref<TGraphics> createGraphics(int32_t width, int32_t height, int32_t depth, int32_t hertz,
                                  int32_t flags) override;
    void makeCurrent(const Ref<TGraphics>& graphics) override;
    void present(int32_t sync) override;

    // Frames record their draws as "draw <frame number> x0 y0 x1 y1 tx ty".
    Ref<TImageFrame> createFrameFromPixmap(const Ref<TPixmap>& pixmap, int32_t flags) override;
    void setBlendMode(int32_t mode) override;
    void setAlpha(float alpha) override;
    void setColour(int32_t red, int32_t green, int32_t blue) override;
    void setClearColour(int32_t red, int32_t green, int32_t blue) override;
    void setViewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void setTransform(float ix, float iy, float jx, float jy) override;
    void setLineWidth(float width) override;
    void clear() override;
    void plot(float x, float y) override;
    void drawLine(float x0, float y0, float x1, float y1, float tx, float ty) override;
    void drawRect(float x0, float y0, float x1, float y1, float tx, float ty) override;
    void drawOval(float x0, float y0, float x1, float y1, float tx, float ty) override;
    void drawPoly(const std::vector<float>& xy, float handleX, float handleY, float tx,
                  float ty) override;
    void drawPixmap(const TPixmap& pixmap, int32_t x, int32_t y) override;
    // An RGBA pixmap filled with grabColour.
    Ref<TPixmap> grabPixmap(int32_t x, int32_t y, int32_t width, int32_t height) override;

    // Appends one call to the record ("name arg arg ...", numbers as %g).
    void record(const char* name, std::initializer_list<double> args);

    Ref<TRecordingDisplayDriver> display;   // the wrapped display driver
    std::vector<std::string> calls;         // every drawing call, in order
    bool recording = true;                  // false: calls are not kept (benchmarks)
    int32_t framesMade = 0;                 // frames made so far; each gets the next number
    std::vector<Ref<TPixmap>> framePixmaps; // the pixmap of each frame, by number - 1
    int32_t grabColour = 0;                 // ARGB of grabbed pixels
};

} // namespace tandrel
