/*
 * Draws through OpenGL 1.1 on top of the OpenGL display driver, whose contexts it wraps in
 * TDrawGraphics that share this one driver. The driver keeps caches of the blend mode, bound
 * texture and texturing switch so that repeated requests make no OpenGL call, and the calls that
 * are made are counted in stateCalls. makeCurrent clears those caches and sets the projection
 * again, then brings back the new context's own viewport, transform and colour. Textures are made
 * and deleted with the hidden shared context current, so that a frame drawn in any window finds
 * its texture. Shapes and frames pass each vertex through the 2 x 2 transform plus a translation
 * on the CPU, leaving the modelview matrix as it is.
 */
#include "graphics/gl/gl_draw_driver.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/gl/gl_display_driver.h"

namespace tandrel {

namespace {

// The state calls, counted on their way to OpenGL.
void enableCap(TGLStateCalls& calls, GLenum cap, bool on) {
    // Counted before the call, so stateCalls shows every enable or disable that reached OpenGL.
    ++calls.enables;
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

void blendFunc(TGLStateCalls& calls, GLenum source, GLenum destination) {
    ++calls.blendFuncs;
    glBlendFunc(source, destination);
}

void alphaFunc(TGLStateCalls& calls, GLenum test, GLclampf reference) {
    ++calls.alphaFuncs;
    glAlphaFunc(test, reference);
}

// For example, -5 becomes 0, 300 becomes 255 and 128 stays 128.
uint8_t clampByte(int32_t value) {
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// Makes the shared context current for as long as it lives, so that textures made or
// deleted meanwhile serve every window.
class TSharedContextScope {
public:
    // toggleSharedContext swaps between the shared and current contexts, so the constructor's call
    // and the destructor's call must pair up: a second scope opened inside this one would find the
    // shared context current and switch out of it instead.
    TSharedContextScope() : display_(*glDisplayDriver()) { display_.toggleSharedContext(); }
    ~TSharedContextScope() { display_.toggleSharedContext(); }
    TSharedContextScope(const TSharedContextScope&) = delete;
    TSharedContextScope& operator=(const TSharedContextScope&) = delete;

private:
    TGLDisplayDriver& display_;
};

// A texture of the pixels (already of a power-of-two size, in RGBA), bound on the current
// context, with its filters taken from the image flags and every mipmap level when
// mipmapped.
GLuint makeTexture(Ref<TPixmap> pixmap, int32_t flags) {
    const bool mipmapped = (flags & IMAGE_MIPMAPPED) != 0;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Magnified texels blend only with IMAGE_FILTERED; minification uses the mipmaps only when
    // mipmapped and otherwise takes the nearest texel, whatever IMAGE_FILTERED says.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                    (flags & IMAGE_FILTERED) ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    // Storage for every level first, then the pixels level by level.
    int32_t width = pixmap->width, height = pixmap->height;
    // Halving each side until both are 1, with a side stopping at 1: an 8 x 2 texture gets the
    // four levels 8 x 2, 4 x 1, 2 x 1 and 1 x 1.
    for (GLint level = 0;; ++level) {
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        if (!mipmapped || (width == 1 && height == 1)) break;
        if (width >= 2) width /= 2;
        if (height >= 2) height /= 2;
    }
    for (GLint level = 0;; ++level) {
        // Row length is given in pixels from the pitch, because rows may be padded; it is set for
        // every level because each resized pixmap has its own pitch.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, pixmap->pitch / PIXEL_BYTES[pixmap->format]);
        glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, pixmap->width, pixmap->height, GL_RGBA,
                        GL_UNSIGNED_BYTE, pixmap->pixels);
        if (!mipmapped || (pixmap->width == 1 && pixmap->height == 1)) break;
        // Each level is the previous one halved, with a side of 1 kept at 1, so the sizes match
        // the storage made in the first loop.
        pixmap = resizePixmap(*pixmap, pixmap->width > 1 ? pixmap->width / 2 : 1,
                              pixmap->height > 1 ? pixmap->height / 2 : 1);
    }
    // Set back to 0 so that later uploads read tightly packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return name;
}

} // namespace

// Keeps the blending and alpha test in force for as long as it lives, and the driver's cache
// of them: the cache may know nothing (0 right after a context is made current) while the
// context still holds the mode set there before.
class TGLDrawDriver::TBlendStateScope {
public:
    // glPushAttrib with GL_COLOR_BUFFER_BIT saves the blend and alpha-test switches and functions;
    // the destructor pops them and restores the cached mode, so setBlendMode calls made inside the
    // scope leave both the context and the cache as they were.
    explicit TBlendStateScope(TGLDrawDriver& driver) : driver_(driver), mode_(driver.blendMode_) {
        glPushAttrib(GL_COLOR_BUFFER_BIT);
    }
    ~TBlendStateScope() {
        glPopAttrib();
        driver_.blendMode_ = mode_;
    }
    TBlendStateScope(const TBlendStateScope&) = delete;
    TBlendStateScope& operator=(const TBlendStateScope&) = delete;

private:
    TGLDrawDriver& driver_;
    int32_t mode_;
};

// --- Texture layout ----------------------------------------------------------------------

TTextureLayout textureLayout(int32_t width, int32_t height, const TTextureSizeTest& accepted) {
    // The image keeps its size within the texture size that textureSize chooses, and the u and v
    // limits mark the part it fills: were textureSize to give 128 x 64 for a 100 x 50 image, uMax
    // would be 100 / 128 = 0.78125 and vMax 50 / 64 = 0.78125.
    TTextureLayout layout;
    layout.texture = textureSize(width, height, accepted);
    // When the accepted texture is smaller than the image, the image is scaled down to fit the
    // texture rather than cropped.
    layout.width = std::min(width, layout.texture.width);
    layout.height = std::min(height, layout.texture.height);
    layout.uMax = static_cast<float>(layout.width) / static_cast<float>(layout.texture.width);
    layout.vMax = static_cast<float>(layout.height) / static_cast<float>(layout.texture.height);
    return layout;
}

Ref<TPixmap> texturePixmap(const Ref<TPixmap>& source, const TTextureLayout& layout) {
    Ref<TPixmap> pixmap = source;
    const int32_t w = layout.width, h = layout.height;
    // Resized only when the layout is smaller; padding is never done by scaling.
    if (w < pixmap->width || h < pixmap->height) pixmap = resizePixmap(*pixmap, w, h);
    const int32_t tw = layout.texture.width, th = layout.texture.height;
    // An exact fit needs no padding, only conversion to RGBA when the pixmap is in another format.
    if (w == tw && h == th)
        return pixmap->format == PIXEL_RGBA8888 ? pixmap : pixmap->convertPixmap(PIXEL_RGBA8888);
    auto padded = TPixmap::createPixmap(tw, th, PIXEL_RGBA8888, 4);
    // Cleared, so that the smaller mipmap levels, which blend the whole texture, are the
    // same on every run.
    std::memset(padded->pixels, 0, static_cast<size_t>(padded->pitch) * static_cast<size_t>(th));
    padded->pastePixmap(*pixmap, 0, 0);
    // With no columns or no rows there is no edge to repeat, and a window at w - 1 or h - 1 would
    // start at -1.
    if (w == 0 || h == 0) return padded;
    // The edge repeated once, so that filtering at the frame's border stays inside it.
    if (w < tw) padded->pastePixmap(*pixmap->pixmapWindow(w - 1, 0, 1, h), w, 0);
    if (h < th) {
        padded->pastePixmap(*pixmap->pixmapWindow(0, h - 1, w, 1), 0, h);
        if (w < tw) padded->pastePixmap(*pixmap->pixmapWindow(w - 1, h - 1, 1, 1), w, h);
    }
    return padded;
}

// The sum of the radii, at least 12, rounded down to a multiple of 4, which puts a vertex on each
// end of both axes: radii 20 and 10 give 28, radii 2 and 3 give 12.
int32_t ovalSegments(float rx, float ry) {
    const auto segments = static_cast<int32_t>(std::fabs(rx) + std::fabs(ry));
    return std::max(segments, 12) / 4 * 4;
}

// --- Texture frames ------------------------------------------------------------------------

TGLTextureFrame::TGLTextureFrame(TGLDrawDriver& driver, uint32_t name, float u, float v)
    : uMax(u), vMax(v), textureName(name), seq(graphicsSeq()), driver_(driver) {}

// A frame made while graphicsSeq() returned 0 deletes nothing.
TGLTextureFrame::~TGLTextureFrame() {
    if (seq == 0) return;
    {
        // The braces end the scope, and so restore the current context, before the cache of the
        // current context is touched.
        TSharedContextScope shared;
        glDeleteTextures(1, &textureName);
    }
    seq = 0;
    // A later texture may get the same name: the cached binding is no longer this one.
    if (driver_.boundTexture_ == textureName) driver_.boundTexture_ = 0;
}

// Each corner (x, y) is drawn at (x * ix + y * iy + tx, x * jx + y * jy + ty), so ix = jy = 1 with
// iy = jx = 0 only moves the frame by (tx, ty).
void TGLTextureFrame::draw(float x0, float y0, float x1, float y1, float tx, float ty) {
    auto& d = driver_;
    if (d.drawsNothing()) return;
    d.bindTexture(textureName);
    d.setTexturing(true);
    // The four corners share their products with the matrix.
    const float x0i = x0 * d.ix_, x1i = x1 * d.ix_, y0i = y0 * d.iy_, y1i = y1 * d.iy_;
    const float x0j = x0 * d.jx_, x1j = x1 * d.jx_, y0j = y0 * d.jy_, y1j = y1 * d.jy_;
    glBegin(GL_QUADS);
    glTexCoord2f(uMin, vMin);
    glVertex2f(x0i + y0i + tx, x0j + y0j + ty);
    glTexCoord2f(uMax, vMin);
    glVertex2f(x1i + y0i + tx, x1j + y0j + ty);
    glTexCoord2f(uMax, vMax);
    glVertex2f(x1i + y1i + tx, x1j + y1j + ty);
    glTexCoord2f(uMin, vMax);
    glVertex2f(x0i + y1i + tx, x0j + y1j + ty);
    glEnd();
}

// --- The driver ----------------------------------------------------------------------------

bool TGLDrawDriver::drawsNothing() const {
    // At alpha 0 these modes leave every pixel as it was: blending adds nothing and the
    // mask's alpha test discards every fragment.
    return colour_[3] == 0 &&
           (blendMode_ == BLEND_ALPHA || blendMode_ == BLEND_ADD || blendMode_ == BLEND_MASK);
}

// The cache matches OpenGL only because makeCurrent disables GL_TEXTURE_2D and sets texturing_ to
// false together.
void TGLDrawDriver::setTexturing(bool on) {
    if (texturing_ == on) return;
    texturing_ = on;
    enableCap(stateCalls, GL_TEXTURE_2D, on);
}

void TGLDrawDriver::bindTexture(uint32_t name) {
    if (boundTexture_ == name) return;
    boundTexture_ = name;
    ++stateCalls.textureBinds;
    glBindTexture(GL_TEXTURE_2D, name);
}

// The colour and alpha take effect at once as OpenGL's current colour, and so apply to every later
// vertex until changed.
void TGLDrawDriver::sendColour() {
    glColor4ubv(colour_);
}

// The same mapping as TGLTextureFrame::draw, without the pixel-centre offset that plot and
// drawLine add.
void TGLDrawDriver::vertex(float x, float y, float tx, float ty) const {
    glVertex2f(x * ix_ + y * iy_ + tx, x * jx_ + y * jy_ + ty);
}

std::vector<TGraphicsMode> TGLDrawDriver::listModes() {
    return glDisplayDriver()->listModes();
}

// A null context from the display driver passes through as null; otherwise it is wrapped so that
// this driver draws into it.
Ref<TGraphics> TGLDrawDriver::attachGraphics(TWindowHandle window, int32_t flags) {
    auto context = glDisplayDriver()->attachGraphics(window, flags);
    if (!context) return nullptr;
    return TDrawGraphics::create(context,
                                 std::static_pointer_cast<TDrawDriver>(shared_from_this()));
}

Ref<TGraphics> TGLDrawDriver::createGraphics(int32_t width, int32_t height, int32_t depth,
                                             int32_t hertz, int32_t flags) {
    auto context = glDisplayDriver()->createGraphics(width, height, depth, hertz, flags);
    if (!context) return nullptr;
    return TDrawGraphics::create(context,
                                 std::static_pointer_cast<TDrawDriver>(shared_from_this()));
}

// A graphics that is not a TDrawGraphics, a bare TGLContext included, leaves no context current.
void TGLDrawDriver::makeCurrent(const Ref<TGraphics>& graphics) {
    const auto draw = std::dynamic_pointer_cast<TDrawGraphics>(graphics);
    if (!draw) {
        glDisplayDriver()->makeCurrent(nullptr);
        return;
    }
    glDisplayDriver()->makeCurrent(draw->graphics);
    // The caches described the context current before.
    blendMode_ = 0;
    boundTexture_ = 0;
    texturing_ = false;
    // Disabled explicitly, since the new context may have texturing on while texturing_ was just
    // reset to false.
    enableCap(stateCalls, GL_TEXTURE_2D, false);
    const int32_t width = graphicsWidth(), height = graphicsHeight();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Top 0 and bottom height make y grow downwards in pixels: in a 640 x 480 context (0, 0) is
    // the top-left corner and (640, 480) the bottom-right.
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glViewport(0, 0, width, height);
    setCurrentDrawGraphics(draw);
    // Viewport, transform and colour are driver-wide: bring back this context's.
    setViewport(draw->viewportX, draw->viewportY, draw->viewportWidth, draw->viewportHeight);
    setTransform(draw->ix, draw->iy, draw->jx, draw->jy);
    setColour(draw->colourRed, draw->colourGreen, draw->colourBlue);
    setAlpha(draw->alpha);
}

void TGLDrawDriver::present(int32_t sync) {
    glDisplayDriver()->present(sync);
}

// makeTexture binds the new texture on the shared context only, so boundTexture_, which describes
// the current context, stays correct.
Ref<TImageFrame> TGLDrawDriver::createFrameFromPixmap(const Ref<TPixmap>& pixmap, int32_t flags) {
    TSharedContextScope shared;
    const TTextureLayout layout = textureLayout(pixmap->width, pixmap->height);
    const GLuint name = makeTexture(texturePixmap(pixmap, layout), flags);
    return std::make_shared<TGLTextureFrame>(*this, name, layout.uMax, layout.vMax);
}

// Returns at once for the cached mode, so every switch below is made only on a change of mode.
void TGLDrawDriver::setBlendMode(int32_t mode) {
    if (mode == blendMode_) return;
    blendMode_ = mode;
    switch (mode) {
    // Drawn whole or not at all, without blending: a fragment passes when its alpha is at least
    // 0.5.
    case BLEND_MASK:
        enableCap(stateCalls, GL_BLEND, false);
        enableCap(stateCalls, GL_ALPHA_TEST, true);
        alphaFunc(stateCalls, GL_GEQUAL, 0.5f);
        break;
    case BLEND_ALPHA:
        enableCap(stateCalls, GL_BLEND, true);
        blendFunc(stateCalls, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        enableCap(stateCalls, GL_ALPHA_TEST, false);
        break;
    case BLEND_ADD:
        enableCap(stateCalls, GL_BLEND, true);
        blendFunc(stateCalls, GL_SRC_ALPHA, GL_ONE);
        enableCap(stateCalls, GL_ALPHA_TEST, false);
        break;
    // The result is the source colour times the destination colour; the source alpha plays no
    // part.
    case BLEND_MULTIPLY:
        enableCap(stateCalls, GL_BLEND, true);
        blendFunc(stateCalls, GL_DST_COLOR, GL_ZERO);
        enableCap(stateCalls, GL_ALPHA_TEST, false);
        break;
    default: // BLEND_SOLID and unknown modes
        enableCap(stateCalls, GL_BLEND, false);
        enableCap(stateCalls, GL_ALPHA_TEST, false);
        break;
    }
}

// Truncated to a byte: 0.5 gives 127, 1 gives 255, and values below 0 or not a number give 0.
void TGLDrawDriver::setAlpha(float alpha) {
    if (alpha > 1) alpha = 1;
    if (!(alpha >= 0)) alpha = 0; // also not a number
    colour_[3] = static_cast<uint8_t>(alpha * 255);
    sendColour();
}

void TGLDrawDriver::setColour(int32_t red, int32_t green, int32_t blue) {
    colour_[0] = clampByte(red);
    colour_[1] = clampByte(green);
    colour_[2] = clampByte(blue);
    sendColour();
}

// Alpha is always 1.
void TGLDrawDriver::setClearColour(int32_t red, int32_t green, int32_t blue) {
    glClearColor(clampByte(red) / 255.0f, clampByte(green) / 255.0f, clampByte(blue) / 255.0f,
                 1.0f);
}

// The scissor box counts from the bottom: with a context 480 high, a viewport at y 10 and 100 high
// gives a scissor y of 480 - 10 - 100 = 370. A viewport covering the whole context turns
// scissoring off instead.
void TGLDrawDriver::setViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    const int32_t contextHeight = graphicsHeight();
    if (x == 0 && y == 0 && width == graphicsWidth() && height == contextHeight) {
        enableCap(stateCalls, GL_SCISSOR_TEST, false);
        return;
    }
    enableCap(stateCalls, GL_SCISSOR_TEST, true);
    glScissor(x, contextHeight - y - height, width, height);
}

// Only stored: vertex, drawLine and TGLTextureFrame::draw apply it on the CPU.
void TGLDrawDriver::setTransform(float ix, float iy, float jx, float jy) {
    ix_ = ix, iy_ = iy, jx_ = jx, jy_ = jy;
}

void TGLDrawDriver::setLineWidth(float width) {
    glLineWidth(width);
}

void TGLDrawDriver::clear() {
    glClear(GL_COLOR_BUFFER_BIT);
}

// The 0.5 puts the point on the pixel's centre; plot does not apply the transform.
void TGLDrawDriver::plot(float x, float y) {
    setTexturing(false);
    glBegin(GL_POINTS);
    glVertex2f(x + 0.5f, y + 0.5f);
    glEnd();
}

// The 0.5 is added after the transform, moving both ends onto pixel centres.
void TGLDrawDriver::drawLine(float x0, float y0, float x1, float y1, float tx, float ty) {
    setTexturing(false);
    glBegin(GL_LINES);
    glVertex2f(x0 * ix_ + y0 * iy_ + tx + 0.5f, x0 * jx_ + y0 * jy_ + ty + 0.5f);
    glVertex2f(x1 * ix_ + y1 * iy_ + tx + 0.5f, x1 * jx_ + y1 * jy_ + ty + 0.5f);
    glEnd();
}

void TGLDrawDriver::drawRect(float x0, float y0, float x1, float y1, float tx, float ty) {
    setTexturing(false);
    glBegin(GL_QUADS);
    vertex(x0, y0, tx, ty);
    vertex(x1, y0, tx, ty);
    vertex(x1, y1, tx, ty);
    vertex(x0, y1, tx, ty);
    glEnd();
}

// Vertices start at angle 0, the right end (cx + rx, cy), and go round with y taken off, so they
// run anticlockwise on the screen.
void TGLDrawDriver::drawOval(float x0, float y0, float x1, float y1, float tx, float ty) {
    const float rx = (x1 - x0) * 0.5f, ry = (y1 - y0) * 0.5f;
    const float cx = x0 + rx, cy = y0 + ry;
    const int32_t segments = ovalSegments(rx, ry);
    setTexturing(false);
    glBegin(GL_POLYGON);
    for (int32_t i = 0; i < segments; ++i) {
        const double radians = i * 360.0 / segments * (3.14159265358979323846 / 180.0);
        vertex(cx + static_cast<float>(std::cos(radians)) * rx,
               cy - static_cast<float>(std::sin(radians)) * ry, tx, ty);
    }
    glEnd();
}

void TGLDrawDriver::drawPoly(const std::vector<float>& xy, float handleX, float handleY, float tx,
                             float ty) {
    // Fewer than three points, or an odd count of coordinates, draws nothing.
    if (xy.size() < 6 || xy.size() % 2 != 0) return;
    setTexturing(false);
    glBegin(GL_POLYGON);
    for (size_t k = 0; k < xy.size(); k += 2) vertex(xy[k] + handleX, xy[k + 1] + handleY, tx, ty);
    glEnd();
}

void TGLDrawDriver::drawPixmap(const TPixmap& pixmap, int32_t x, int32_t y) {
    // Blending is forced off for the copy; the scope restores the former mode and its cache when
    // drawPixmap returns.
    TBlendStateScope keep(*this);
    setTexturing(false);
    setBlendMode(BLEND_SOLID);
    // OpenGL takes the rows bottom first.
    Ref<TPixmap> rows = flipPixmapY(pixmap);
    if (rows->format != PIXEL_RGBA8888) rows = rows->convertPixmap(PIXEL_RGBA8888);
    // From the top-left corner, which is always a valid raster position, the empty bitmap
    // moves the raster position anywhere, even outside the viewport.
    glRasterPos2i(0, 0);
    // The move is in window pixels with y upwards, so it goes x across and y + height down, to the
    // image's bottom-left corner where glDrawPixels starts: for y 10 and height 20 the raster
    // position is 30 rows below the top.
    glBitmap(0, 0, 0, 0, static_cast<float>(x), static_cast<float>(-y - rows->height), nullptr);
    // Row length in pixels from the pitch of the flipped, converted pixmap.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rows->pitch / PIXEL_BYTES[PIXEL_RGBA8888]);
    glDrawPixels(rows->width, rows->height, GL_RGBA, GL_UNSIGNED_BYTE, rows->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

Ref<TPixmap> TGLDrawDriver::grabPixmap(int32_t x, int32_t y, int32_t width, int32_t height) {
    auto pixmap = TPixmap::createPixmap(width, height, PIXEL_RGBA8888, 4);
    {
        TBlendStateScope keep(*this);
        setBlendMode(BLEND_SOLID);
        glPixelStorei(GL_PACK_ROW_LENGTH, pixmap->pitch / PIXEL_BYTES[PIXEL_RGBA8888]);
        // OpenGL counts rows from the bottom: with a context 480 high, y 10 and height 100 read
        // from row 370; the flip below puts the top row first again.
        glReadPixels(x, graphicsHeight() - height - y, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixmap->pixels);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    }
    return flipPixmapY(*pixmap);
}

Ref<TGLDrawDriver> glDrawDriver() {
    static const Ref<TGLDrawDriver> driver = std::make_shared<TGLDrawDriver>();
    return driver;
}

// startGLGraphics selects the display driver; this driver is selected after it and so replaces
// that selection, which a reversed order would undo.
void startOpenGLDrawing() {
    static bool started = false;
    if (started) return;
    started = true;
    startGLGraphics();
    setGraphicsDriver(glDrawDriver(), GFX_DOUBLE_BUFFER);
}

} // namespace tandrel
