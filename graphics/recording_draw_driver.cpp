/*
 * Records each drawing call of a 2D draw driver as one text line in calls, while modes, contexts
 * and presents go to a wrapped recording display driver. Contexts from that display driver are
 * wrapped in draw contexts that point back at this driver. Each frame made from a pixmap records
 * its own draws under the number it was given when it was made. With recording set to false, calls
 * stays as it is, but frame numbering and the kept pixmaps still advance.
 */
#include "graphics/recording_draw_driver.h"

#include <cstdio>

namespace tandrel {

namespace {

// A frame that holds only the driver and its own number; drawing it adds a line to the driver's
// record instead of drawing pixels.
class TRecordingFrame : public TImageFrame {
public:
    TRecordingFrame(TRecordingDrawDriver* driver, int32_t number)
        : driver_(driver), number_(number) {}
    void draw(float x0, float y0, float x1, float y1, float tx, float ty) override {
        // The frame number leads the arguments, so drawing the third frame at 10,20 to 42,52 with
        // no texture offset records "draw 3 10 20 42 52 0 0".
        driver_->record("draw", {double(number_), x0, y0, x1, y1, tx, ty});
    }

private:
    TRecordingDrawDriver* driver_; // the driver outlives the frames a test makes
    int32_t number_;
};

} // namespace

TRecordingDrawDriver::TRecordingDrawDriver()
    : display(std::make_shared<TRecordingDisplayDriver>()) {}

// Floats widen to double and each is formatted with %g, which keeps six significant digits.
// setColour(255, 0, 0) gives "setColour 255 0 0", 0.25 gives 0.25 and 1000000 gives 1e+06. A call
// with no arguments records just its name.
void TRecordingDrawDriver::record(const char* name, std::initializer_list<double> args) {
    if (!recording) return;
    std::string line = name;
    char number[32];
    for (double a : args) {
        std::snprintf(number, sizeof number, " %g", a);
        line += number;
    }
    calls.push_back(std::move(line));
}

std::vector<TGraphicsMode> TRecordingDrawDriver::listModes() {
    return display->listModes();
}

// shared_from_this needs this driver to be held by a shared pointer. A null display context gives
// a null result, and no draw context is made.
Ref<TGraphics> TRecordingDrawDriver::attachGraphics(TWindowHandle window, int32_t flags) {
    auto context = display->attachGraphics(window, flags);
    if (!context) return nullptr;
    return TDrawGraphics::create(context,
                                 std::static_pointer_cast<TDrawDriver>(shared_from_this()));
}

Ref<TGraphics> TRecordingDrawDriver::createGraphics(int32_t width, int32_t height, int32_t depth,
                                                    int32_t hertz, int32_t flags) {
    auto context = display->createGraphics(width, height, depth, hertz, flags);
    if (!context) return nullptr;
    return TDrawGraphics::create(context,
                                 std::static_pointer_cast<TDrawDriver>(shared_from_this()));
}

// The display driver always hears of the change, with null when graphics is null or is not a draw
// context. Only a non-null graphics is recorded and made the current draw context.
void TRecordingDrawDriver::makeCurrent(const Ref<TGraphics>& graphics) {
    auto draw = std::dynamic_pointer_cast<TDrawGraphics>(graphics);
    display->makeCurrent(draw ? draw->graphics : nullptr);
    if (!graphics) return;
    record("makeCurrent", {});
    setCurrentDrawGraphics(graphics);
}

void TRecordingDrawDriver::present(int32_t sync) {
    record("present", {double(sync)});
    display->present(sync);
}

Ref<TImageFrame> TRecordingDrawDriver::createFrameFromPixmap(const Ref<TPixmap>& pixmap,
                                                             int32_t flags) {
    // Numbering starts at 1 and counts every frame, whether recorded or not, so frame n's pixmap
    // is framePixmaps[n - 1].
    ++framesMade;
    framePixmaps.push_back(pixmap);
    record("createFrame",
           {double(framesMade), double(pixmap->width), double(pixmap->height), double(flags)});
    // The frame keeps a raw pointer to this driver and never owns it.
    return std::make_shared<TRecordingFrame>(this, framesMade);
}

void TRecordingDrawDriver::setBlendMode(int32_t mode) {
    record("setBlendMode", {double(mode)});
}
void TRecordingDrawDriver::setAlpha(float alpha) {
    record("setAlpha", {alpha});
}
void TRecordingDrawDriver::setColour(int32_t r, int32_t g, int32_t b) {
    record("setColour", {double(r), double(g), double(b)});
}
void TRecordingDrawDriver::setClearColour(int32_t r, int32_t g, int32_t b) {
    record("setClearColour", {double(r), double(g), double(b)});
}
void TRecordingDrawDriver::setViewport(int32_t x, int32_t y, int32_t w, int32_t h) {
    record("setViewport", {double(x), double(y), double(w), double(h)});
}
void TRecordingDrawDriver::setTransform(float ix, float iy, float jx, float jy) {
    record("setTransform", {ix, iy, jx, jy});
}
void TRecordingDrawDriver::setLineWidth(float width) {
    record("setLineWidth", {width});
}
void TRecordingDrawDriver::clear() {
    record("clear", {});
}
void TRecordingDrawDriver::plot(float x, float y) {
    record("plot", {x, y});
}
void TRecordingDrawDriver::drawLine(float x0, float y0, float x1, float y1, float tx, float ty) {
    record("drawLine", {x0, y0, x1, y1, tx, ty});
}
void TRecordingDrawDriver::drawRect(float x0, float y0, float x1, float y1, float tx, float ty) {
    record("drawRect", {x0, y0, x1, y1, tx, ty});
}
void TRecordingDrawDriver::drawOval(float x0, float y0, float x1, float y1, float tx, float ty) {
    record("drawOval", {x0, y0, x1, y1, tx, ty});
}
void TRecordingDrawDriver::drawPoly(const std::vector<float>& xy, float hx, float hy, float tx,
                                    float ty) {
    // Only the number of coordinates is recorded, not the points themselves: a triangle gives 6.
    record("drawPoly", {double(xy.size()), hx, hy, tx, ty});
}
void TRecordingDrawDriver::drawPixmap(const TPixmap& pixmap, int32_t x, int32_t y) {
    record("drawPixmap", {double(pixmap.width), double(pixmap.height), double(x), double(y)});
}

Ref<TPixmap> TRecordingDrawDriver::grabPixmap(int32_t x, int32_t y, int32_t width, int32_t height) {
    record("grabPixmap", {double(x), double(y), double(width), double(height)});
    // Every pixel is written with grabColour, whatever the region held, so a test chooses what a
    // grab returns. The loops write nothing when the width or height is zero.
    auto pixmap = TPixmap::createPixmap(width, height, PIXEL_RGBA8888, 4);
    for (int32_t py = 0; py < height; ++py)
        for (int32_t px = 0; px < width; ++px) pixmap->writePixel(px, py, grabColour);
    return pixmap;
}

} // namespace tandrel
