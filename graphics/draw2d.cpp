/*
 * Immediate-mode 2D drawing over a current context and drawing driver held in one process-wide
 * module. state() and driver() throw when nothing is current, so setCurrentDrawGraphics must come
 * before any other call. Each setter stores its value in the context, so getters and reapplyState
 * can read it back, and most also forward it to the driver. Rotation and scale changes rebuild a
 * 2×2 matrix, send it to the driver and record a module-wide copy for the collision code. Drawing
 * calls add the origin to the position and pass the stored negated handle as the shape's own
 * corner offset.
 */
#include "graphics/draw2d.h"

#include <cmath>

#include "graphics/image_font.h"
#include "runtime/error.h"

namespace tandrel {

namespace {

struct DrawModule {
    Ref<TDrawGraphics> current;
    Ref<TDrawDriver> driver;
    // Module-wide rather than per context: it holds whatever updateTransform last computed, even
    // after another context became current.
    float ix = 1, iy = 0, jx = 0, jy = 1; // transform recorded for the collisions
};

DrawModule& draw() {
    static DrawModule module;
    return module;
}

TDrawGraphics& state() {
    auto& current = draw().current;
    // Any state access with no current context raises MSG_NULL_OBJECT.
    if (!current) throw Error(MSG_NULL_OBJECT);
    return *current;
}

TDrawDriver& driver() {
    auto& d = draw().driver;
    if (!d) throw Error(MSG_NULL_OBJECT);
    return *d;
}

// Recomputes the matrix from rotation and scale and hands it to the driver.
void updateTransform() {
    auto& s = state();
    // Degrees to radians in double; 90 becomes π/2, giving sine 1 and cosine about 0.
    const double radians = static_cast<double>(s.rotation) * 3.14159265358979323846 / 180.0;
    const auto sine = static_cast<float>(std::sin(radians));
    const auto cosine = static_cast<float>(std::cos(radians));
    // The shape's x axis maps to (ix, jx) and its y axis to (iy, jy); rotation 0 with scale (2, 3)
    // gives ix 2, iy -0, jx 0, jy 3.
    s.ix = cosine * s.scaleX;
    s.iy = -sine * s.scaleY;
    s.jx = sine * s.scaleX;
    s.jy = cosine * s.scaleY;
    driver().setTransform(s.ix, s.iy, s.jx, s.jy);
    auto& d = draw();
    d.ix = s.ix, d.iy = s.iy, d.jx = s.jx, d.jy = s.jy;
}

// Floor-based modulo into 0..m-1, also for negative values.
int64_t wrapInto(int64_t value, int64_t m) {
    // For m > 0, wrapInto(-3, 5) is -3 % 5 = -3, then 2, then 2.
    return ((value % m) + m) % m;
}

} // namespace

Ref<TDisplayDriver> TDrawGraphics::driver() const {
    return drawDriver;
}

void TDrawGraphics::getSettings(int32_t& width, int32_t& height, int32_t& depth, int32_t& hertz,
                                int32_t& flags) const {
    if (graphics) return graphics->getSettings(width, height, depth, hertz, flags);
    // Without a wrapped context every output is zero.
    width = height = depth = hertz = flags = 0;
}

void TDrawGraphics::close() {
    if (graphics) graphics->close();
    graphics = nullptr;
    drawDriver = nullptr;
}

TWindowHandle TDrawGraphics::window() const {
    return graphics ? graphics->window() : nullptr;
}

void TDrawGraphics::reapplyState() {
    // handleX holds the negated handle, and setHandle negates again, so the values are negated
    // back first.
    const float handleXAsSet = -handleX, handleYAsSet = -handleY;
    setDrawColor(colourRed, colourGreen, colourBlue);
    setDrawAlpha(alpha);
    setClearColor(clearRed, clearGreen, clearBlue);
    setLineWidth(lineWidth);
    setRotationAndScale(rotation, scaleX, scaleY);
    setViewport(viewportX, viewportY, viewportWidth, viewportHeight);
    setOrigin(originX, originY);
    setHandle(handleXAsSet, handleYAsSet);
    setImageFont(imageFont);
    setBlendMode(blendMode);
}

Ref<TDrawGraphics> TDrawGraphics::create(Ref<TGraphics> graphics, Ref<TDrawDriver> driver) {
    auto context = std::make_shared<TDrawGraphics>();
    context->graphics = std::move(graphics);
    context->drawDriver = std::move(driver);
    return context;
}

void setCurrentDrawGraphics(const Ref<TGraphics>& graphics) {
    auto& d = draw();
    // The cast gives null for another kind of context. Dropping a context whose driver is null
    // keeps current and driver both set or both null.
    d.current = std::dynamic_pointer_cast<TDrawGraphics>(graphics);
    d.driver = d.current ? d.current->drawDriver : nullptr;
    if (!d.driver) d.current = nullptr;
    // Defaults are applied once per context; later calls only switch contexts.
    if (!d.current || d.current->initialised) return;
    (void)builtInFont();
    setBlendMode(BLEND_MASK);
    setDrawColor(255, 255, 255);
    setClearColor(0, 0, 0);
    setMaskColor(0, 0, 0);
    setDrawAlpha(1.0f);
    setOrigin(0, 0);
    setHandle(0, 0);
    // The viewport starts out covering the whole graphics area.
    setViewport(0, 0, graphicsWidth(), graphicsHeight());
    setRotationAndScale(0, 1, 1);
    setLineWidth(1.0f);
    setAutoMidHandle(0);
    setDefaultImageFlags(IMAGE_MASKED | IMAGE_FILTERED);
    setImageFont(nullptr);
    // Both buffers start cleared.
    clearScreen();
    presentFrame(0);
    clearScreen();
    presentFrame(0);
    // Set only at the end, so an exception during setup leaves the defaults to be applied again on
    // the next switch.
    d.current->initialised = true;
}

Ref<TDrawGraphics> currentDrawGraphics() {
    return draw().current;
}
Ref<TDrawDriver> currentDrawDriver() {
    return draw().driver;
}

void setDrawColor(int32_t red, int32_t green, int32_t blue) {
    // The value is stored before it is forwarded, so an exception from driver() leaves it stored
    // anyway.
    auto& s = state();
    s.colourRed = red, s.colourGreen = green, s.colourBlue = blue;
    driver().setColour(red, green, blue);
}

void getDrawColor(int32_t& red, int32_t& green, int32_t& blue) {
    const auto& s = state();
    red = s.colourRed, green = s.colourGreen, blue = s.colourBlue;
}

void setDrawAlpha(float alpha) {
    state().alpha = alpha;
    driver().setAlpha(alpha);
}

float getDrawAlpha() {
    return state().alpha;
}

void setClearColor(int32_t red, int32_t green, int32_t blue) {
    auto& s = state();
    s.clearRed = red, s.clearGreen = green, s.clearBlue = blue;
    driver().setClearColour(red, green, blue);
}

void getClearColor(int32_t& red, int32_t& green, int32_t& blue) {
    const auto& s = state();
    red = s.clearRed, green = s.clearGreen, blue = s.clearBlue;
}

void setLineWidth(float width) {
    state().lineWidth = width;
    driver().setLineWidth(width);
}

float getLineWidth() {
    return state().lineWidth;
}

void setViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    auto& s = state();
    s.viewportX = x, s.viewportY = y, s.viewportWidth = width, s.viewportHeight = height;
    driver().setViewport(x, y, width, height);
}

void getViewport(int32_t& x, int32_t& y, int32_t& width, int32_t& height) {
    const auto& s = state();
    x = s.viewportX, y = s.viewportY, width = s.viewportWidth, height = s.viewportHeight;
}

void setOrigin(float x, float y) {
    auto& s = state();
    // The origin never reaches the driver; each drawing call adds it to its position.
    s.originX = x, s.originY = y;
}

void getOrigin(float& x, float& y) {
    const auto& s = state();
    x = s.originX, y = s.originY;
}

void setHandle(float x, float y) {
    auto& s = state();
    // Example: handle (4, 6) stores (-4, -6). fillRect(100, 50, 20, 10) then passes corners (-4,
    // -6)-(16, 4) translated by (100, 50), so rectangle point (4, 6) lands at (100, 50) before
    // rotation.
    s.handleX = 0.0f - x, s.handleY = 0.0f - y; // 0 - 0 stays +0
}

void getHandle(float& x, float& y) {
    const auto& s = state();
    x = -s.handleX, y = -s.handleY;
}

void setRotation(float degrees) {
    state().rotation = degrees;
    // updateTransform reads the new rotation from the state.
    updateTransform();
}

float getRotation() {
    return state().rotation;
}

void setScale(float scaleX, float scaleY) {
    auto& s = state();
    s.scaleX = scaleX, s.scaleY = scaleY;
    updateTransform();
}

void getScale(float& scaleX, float& scaleY) {
    const auto& s = state();
    scaleX = s.scaleX, scaleY = s.scaleY;
}

void setRotationAndScale(float degrees, float scaleX, float scaleY) {
    auto& s = state();
    s.rotation = degrees, s.scaleX = scaleX, s.scaleY = scaleY;
    updateTransform();
}

void setBlendMode(int32_t mode) {
    state().blendMode = mode;
    driver().setBlendMode(mode);
}

int32_t getBlendMode() {
    return state().blendMode;
}

void setImageFont(const Ref<TGlyphFont>& font) {
    // Null falls back to builtInFont().
    state().imageFont = font ? font : builtInFont();
}

Ref<TGlyphFont> getImageFont() {
    return state().imageFont;
}

void clearScreen() {
    driver().clear();
}

void plotPoint(float x, float y) {
    const auto& s = state();
    // The driver plots untransformed, so only the origin applies.
    driver().plot(x + s.originX, y + s.originY);
}

void drawLine(float x0, float y0, float x1, float y1, int32_t lastPixel) {
    const auto& s = state();
    const float hx = s.handleX, hy = s.handleY;
    // The line runs in shape space from the handle offset to that offset plus (x1 - x0, y1 - y0),
    // translated to the start point plus origin. Rotation therefore pivots about the start point.
    driver().drawLine(hx, hy, hx + x1 - x0, hy + y1 - y0, x0 + s.originX, y0 + s.originY);
    if (!lastPixel) return;
    const float dx = x1 - x0 + hx, dy = y1 - y0 + hy;
    // plot is untransformed, so the end point is mapped by hand with the same matrix. For example,
    // with identity, handle 0 and a line (0, 0)-(5, 3), it plots (5, 3) plus the origin.
    driver().plot(dx * s.ix + dy * s.iy + x0 + s.originX, dx * s.jx + dy * s.jy + y0 + s.originY);
}

void fillRect(float x, float y, float width, float height) {
    const auto& s = state();
    driver().drawRect(s.handleX, s.handleY, s.handleX + width, s.handleY + height, x + s.originX,
                      y + s.originY);
}

void fillOval(float x, float y, float width, float height) {
    const auto& s = state();
    driver().drawOval(s.handleX, s.handleY, s.handleX + width, s.handleY + height, x + s.originX,
                      y + s.originY);
}

void fillPolygon(const std::vector<float>& xy) {
    const auto& s = state();
    driver().drawPoly(xy, s.handleX, s.handleY, s.originX, s.originY);
}

void drawPixmap(const TPixmap& pixmap, int32_t x, int32_t y) {
    driver().drawPixmap(pixmap, x, y);
}

Ref<TPixmap> grabPixmap(int32_t x, int32_t y, int32_t width, int32_t height) {
    return driver().grabPixmap(x, y, width, height);
}

void drawImageRect(TImage& image, float x, float y, float width, float height, int32_t frame) {
    const auto& s = state();
    auto drawn = image.imageFrame(frame);
    if (!drawn) return;
    // The image's own handle is used, not the draw state's.
    drawn->draw(-image.handleX, -image.handleY, -image.handleX + width, -image.handleY + height,
                x + s.originX, y + s.originY);
}

void drawImage(TImage& image, float x, float y, int32_t frame) {
    drawImageRect(image, x, y, static_cast<float>(image.width), static_cast<float>(image.height),
                  frame);
}

void tileImage(TImage& image, float x, float y, int32_t frame) {
    const auto& s = state();
    auto drawn = image.imageFrame(frame);
    const int32_t w = image.width, h = image.height;
    // Nothing is drawn for a missing frame or an empty image, which also keeps wrapInto away from
    // a zero modulus.
    if (!drawn || w <= 0 || h <= 0) return;
    // Tiles are drawn untransformed; updateTransform at the end hands the state's matrix back to
    // the driver.
    driver().setTransform(1, 0, 0, 1);
    const float px = x + s.originX - image.handleX, py = y + s.originY - image.handleY;
    const float floorX = std::floor(px), floorY = std::floor(py);
    // The fractional parts shift every tile, so tiles align at subpixel positions while the
    // integer parts are wrapped.
    const float fx = px - floorX, fy = py - floorY;
    const int64_t startX = s.viewportX - w + 1;
    const int64_t startY = s.viewportY - h + 1;
    // x0 is the tile edge congruent to floorX modulo w lying in startX..startX + w - 1, the
    // leftmost tile still reaching the viewport. With viewportX 0, w 32 and floorX 100, startX is
    // -31, wrapInto(131, 32) is 3, and x0 is -28.
    const int64_t x0 = startX + wrapInto(static_cast<int64_t>(floorX) - startX, w);
    const int64_t y0 = startY + wrapInto(static_cast<int64_t>(floorY) - startY, h);
    for (int64_t t = y0; t < s.viewportY + s.viewportHeight; t += h)
        for (int64_t l = x0; l < s.viewportX + s.viewportWidth; l += w)
            drawn->draw(0, 0, static_cast<float>(w), static_cast<float>(h),
                        static_cast<float>(l) + fx, static_cast<float>(t) + fy);
    updateTransform();
}

void grabImage(TImage& image, int32_t x, int32_t y, int32_t frame) {
    auto pixmap = driver().grabPixmap(x, y, image.width, image.height);
    // Masked images pass the grab through maskPixmap with the current mask colour before it is
    // stored.
    if (image.flags & IMAGE_MASKED) {
        int32_t r, g, b;
        getMaskColor(r, g, b);
        pixmap = maskPixmap(*pixmap, r, g, b);
    }
    image.setImagePixmap(frame, pixmap);
}

void drawText(const String& text, float x, float y) {
    const auto& s = state();
    if (!s.imageFont) return;
    // The handle offset goes through the matrix like other shapes' corners, and the matrix is
    // passed on for the glyphs themselves.
    s.imageFont->draw(text, x + s.originX + s.handleX * s.ix + s.handleY * s.iy,
                      y + s.originY + s.handleX * s.jx + s.handleY * s.jy, s.ix, s.iy, s.jx, s.jy);
}

int32_t textWidth(const String& text) {
    const auto& font = state().imageFont;
    if (!font) return 0;
    int32_t width = 0;
    // Characters the font cannot map add nothing. The width is truncated after every glyph, so two
    // advances of 2.5 give 2, then 4.
    for (char16_t c : text) {
        const int32_t index = font->charToGlyph(c);
        if (index >= 0)
            width =
                static_cast<int32_t>(static_cast<float>(width) + font->loadGlyph(index)->advance());
    }
    return width;
}

int32_t textHeight() {
    const auto& font = state().imageFont;
    // Zero when no font is set.
    return font ? font->height() : 0;
}

void recordedTransform(float& ix, float& iy, float& jx, float& jy) {
    const auto& d = draw();
    // Reads the module-wide copy, not the current context's own fields.
    ix = d.ix, iy = d.iy, jx = d.jx, jy = d.jy;
}

} // namespace tandrel
