/*
 * Implements pixmaps: rectangles of pixels in rows pitch bytes apart that either own an aligned
 * block (capacity 0 or more) or view other memory (capacity -1), which the destructor leaves
 * alone. RGBA8888 is the hub format: conversion between any two other formats expands each pixel
 * to RGBA and reduces it again, and readPixel and writePixel go through the same helpers. The free
 * functions at the end take shared references and raise the null-object error on null before
 * calling the member.
 */
#include "stream/pixmap.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace tandrel {

namespace {

// Owned pixel blocks are allocated and freed with this alignment; the aligned operator delete must
// get the same value as the operator new.
constexpr std::align_val_t PIXEL_ALIGNMENT{16};

// Pitch of a row: width * bytes per pixel rounded up to a multiple of align.
int64_t pitchFor(int64_t width, int32_t format, int32_t align) {
    const int64_t bytes = width * PIXEL_BYTES[format];
    align = std::max(align, 1);
    // Rounds up: a 9-byte row with align 4 gives (9 + 3) / 4 * 4 = 12; an align below 1 counts as
    // 1.
    return (bytes + align - 1) / align * align;
}

// One pixel of any format expanded to RGBA.
void expandPixel(const uint8_t* p, int32_t format, uint8_t* rgba) {
    switch (format) {
    case PIXEL_I8:
        // Grey fills all three colour channels and is fully opaque.
        rgba[0] = rgba[1] = rgba[2] = p[0], rgba[3] = 255;
        break;
    case PIXEL_A8:
        // An alpha-only pixel becomes white with that alpha.
        rgba[0] = rgba[1] = rgba[2] = 255, rgba[3] = p[0];
        break;
    case PIXEL_BGR888:
        rgba[0] = p[2], rgba[1] = p[1], rgba[2] = p[0], rgba[3] = 255;
        break;
    case PIXEL_RGB888:
        rgba[0] = p[0], rgba[1] = p[1], rgba[2] = p[2], rgba[3] = 255;
        break;
    case PIXEL_BGRA8888:
        rgba[0] = p[2], rgba[1] = p[1], rgba[2] = p[0], rgba[3] = p[3];
        break;
    default:
        // Any other format, RGBA8888 among them, is taken as four bytes already in RGBA order.
        std::memcpy(rgba, p, 4);
    }
}

// One RGBA pixel reduced to any format.
void reducePixel(const uint8_t* rgba, uint8_t* p, int32_t format) {
    switch (format) {
    case PIXEL_I8:
        // The plain average of red, green and blue: 10, 20 and 30 give 20; alpha is dropped.
        p[0] = static_cast<uint8_t>((rgba[0] + rgba[1] + rgba[2]) / 3);
        break;
    case PIXEL_A8:
        p[0] = rgba[3];
        break;
    case PIXEL_BGR888:
        p[0] = rgba[2], p[1] = rgba[1], p[2] = rgba[0];
        break;
    case PIXEL_RGB888:
        p[0] = rgba[0], p[1] = rgba[1], p[2] = rgba[2];
        break;
    case PIXEL_BGRA8888:
        p[0] = rgba[2], p[1] = rgba[1], p[2] = rgba[0], p[3] = rgba[3];
        break;
    default:
        std::memcpy(p, rgba, 4);
    }
}

} // namespace

bool pixmapFits(int64_t width, int64_t height, int32_t format) {
    if (width < 0 || height < 0 || !isPixelFormat(format)) return false;
    // Rejecting huge sides first keeps pitchFor(width) * height from overflowing 64 bits before it
    // is compared.
    if (width > PIXMAP_MAX_BYTES || height > PIXMAP_MAX_BYTES) return false;
    return pitchFor(width, format, 4) * height <= PIXMAP_MAX_BYTES;
}

TPixmap::~TPixmap() {
    // Only blocks this pixmap allocated are freed; windows and static pixmaps have capacity -1.
    if (capacity >= 0 && pixels) ::operator delete[](pixels, PIXEL_ALIGNMENT);
}

uint8_t* TPixmap::pixelPtr(int32_t x, int32_t y) const {
    // x and y are not checked; the offset is y rows of pitch bytes plus x pixels.
    return pixels + static_cast<ptrdiff_t>(y) * pitch +
           static_cast<ptrdiff_t>(x) * PIXEL_BYTES[format];
}

Ref<TPixmap> TPixmap::pixmapWindow(int32_t x, int32_t y, int32_t w, int32_t h) const {
    // The window shares this pixmap's memory and pitch and owns none of it, so that memory must
    // outlive the window.
    return createStaticPixmap(pixelPtr(x, y), w, h, pitch, format);
}

Ref<TPixmap> TPixmap::copyPixmap() const {
    auto copy = createPixmap(width, height, format, 4);
    const size_t rowBytes = static_cast<size_t>(width) * PIXEL_BYTES[format];
    // Copied row by row because the copy's pitch, aligned to 4, may differ from this pitch;
    // padding bytes are not copied.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(copy->pixelPtr(0, y), pixelPtr(0, y), rowBytes);
    return copy;
}

void TPixmap::pastePixmap(const TPixmap& source, int32_t x, int32_t y) {
    // Only the part of the source that lands inside this pixmap is converted.
    const int32_t left = std::max(0, -x), top = std::max(0, -y);
    // Clipping example: pasting a 5-pixel-wide source at x = -2 into a 10-pixel-wide pixmap gives
    // left 2 and right min(5, 12) = 5, so source columns 2 to 4 land at columns 0 to 2.
    const int32_t right = std::min(source.width, width - x);
    const int32_t bottom = std::min(source.height, height - y);
    if (left >= right || top >= bottom) return;
    for (int32_t i = top; i < bottom; ++i)
        convertPixels(source.pixelPtr(left, i), source.format, pixelPtr(x + left, y + i), format,
                      right - left);
}

Ref<TPixmap> TPixmap::convertPixmap(int32_t newFormat) const {
    auto converted = createPixmap(width, height, newFormat, 4);
    for (int32_t y = 0; y < height; ++y)
        convertPixels(pixelPtr(0, y), format, converted->pixelPtr(0, y), newFormat, width);
    return converted;
}

int32_t TPixmap::readPixel(int32_t x, int32_t y) const {
    const uint8_t* p = pixelPtr(x, y);
    uint32_t argb;
    switch (format) {
    case PIXEL_I8:
        // Multiplying by 0x10101 copies the grey byte into red, green and blue: 0x80 gives
        // 0xFF808080.
        argb = 0xFF000000u + p[0] * 0x10101u;
        break;
    case PIXEL_A8:
        argb = uint32_t(p[0]) << 24 | 0xFFFFFFu;
        break;
    default: {
        uint8_t rgba[4];
        expandPixel(p, format, rgba);
        argb = uint32_t(rgba[3]) << 24 | uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2];
    }
    }
    return static_cast<int32_t>(argb);
}

void TPixmap::writePixel(int32_t x, int32_t y, int32_t argb) {
    const auto v = static_cast<uint32_t>(argb);
    // Splits ARGB into RGBA byte order for reducePixel: 0x80FF0000 becomes 255, 0, 0, 128.
    const uint8_t rgba[4] = {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24)};
    reducePixel(rgba, pixelPtr(x, y), format);
}

Ref<TPixmap> TPixmap::createPixmap(int32_t width, int32_t height, int32_t format, int32_t align) {
    // Both checks must pass: the size at the default alignment of 4 and at the requested
    // alignment, since a wider alignment widens every row.
    if (!pixmapFits(width, height, format) ||
        pitchFor(width, format, align) * height > PIXMAP_MAX_BYTES)
        throw Error(MSG_PIXMAP_OUT_OF_RANGE);
    auto pixmap = std::make_shared<TPixmap>();
    pixmap->width = width;
    pixmap->height = height;
    pixmap->format = format;
    pixmap->pitch = static_cast<int32_t>(pitchFor(width, format, align));
    pixmap->capacity = pixmap->pitch * height;
    pixmap->pixels = static_cast<uint8_t*>(
        ::operator new[](static_cast<size_t>(std::max(pixmap->capacity, 1)), PIXEL_ALIGNMENT));
    return pixmap;
}

Ref<TPixmap> TPixmap::createStaticPixmap(uint8_t* pixels, int32_t width, int32_t height,
                                         int32_t pitch, int32_t format) {
    auto pixmap = std::make_shared<TPixmap>();
    pixmap->pixels = pixels;
    pixmap->width = width;
    pixmap->height = height;
    pixmap->pitch = pitch;
    pixmap->format = format;
    pixmap->capacity = -1;
    return pixmap;
}

namespace {

TPixmap& use(const Ref<TPixmap>& pixmap) {
    if (!pixmap) throw Error(MSG_NULL_OBJECT);
    return *pixmap;
}

} // namespace

int32_t pixmapWidth(const Ref<TPixmap>& p) {
    return use(p).width;
}
int32_t pixmapHeight(const Ref<TPixmap>& p) {
    return use(p).height;
}
int32_t pixmapPitch(const Ref<TPixmap>& p) {
    return use(p).pitch;
}
int32_t pixmapFormat(const Ref<TPixmap>& p) {
    return use(p).format;
}
uint8_t* pixelPtr(const Ref<TPixmap>& p, int32_t x, int32_t y) {
    return use(p).pixelPtr(x, y);
}
Ref<TPixmap> pixmapWindow(const Ref<TPixmap>& p, int32_t x, int32_t y, int32_t w, int32_t h) {
    return use(p).pixmapWindow(x, y, w, h);
}
Ref<TPixmap> copyPixmap(const Ref<TPixmap>& p) {
    return use(p).copyPixmap();
}
void pastePixmap(const Ref<TPixmap>& p, const Ref<TPixmap>& source, int32_t x, int32_t y) {
    use(p).pastePixmap(use(source), x, y);
}
Ref<TPixmap> convertPixmap(const Ref<TPixmap>& p, int32_t format) {
    return use(p).convertPixmap(format);
}
int32_t readPixel(const Ref<TPixmap>& p, int32_t x, int32_t y) {
    return use(p).readPixel(x, y);
}
void writePixel(const Ref<TPixmap>& p, int32_t x, int32_t y, int32_t argb) {
    use(p).writePixel(x, y, argb);
}

void copyPixels(const uint8_t* source, uint8_t* destination, int32_t format, int32_t count) {
    // memmove, so source and destination may overlap.
    std::memmove(destination, source, static_cast<size_t>(count) * PIXEL_BYTES[format]);
}

void convertPixels(const uint8_t* source, int32_t sourceFormat, uint8_t* destination,
                   int32_t destinationFormat, int32_t count) {
    if (count <= 0) return;
    if (sourceFormat == destinationFormat) {
        copyPixels(source, destination, sourceFormat, count);
    } else if (destinationFormat == PIXEL_RGBA8888) {
        const int32_t step = PIXEL_BYTES[sourceFormat];
        for (int32_t i = 0; i < count; ++i)
            expandPixel(source + i * step, sourceFormat, destination + i * 4);
    } else if (sourceFormat == PIXEL_RGBA8888) {
        const int32_t step = PIXEL_BYTES[destinationFormat];
        for (int32_t i = 0; i < count; ++i)
            reducePixel(source + i * 4, destination + i * step, destinationFormat);
    } else {
        // Two formats other than RGBA8888 meet through a temporary RGBA row: BGR888 to I8 first
        // expands each pixel, then reduces it.
        std::vector<uint8_t> rgba(static_cast<size_t>(count) * 4);
        convertPixels(source, sourceFormat, rgba.data(), PIXEL_RGBA8888, count);
        convertPixels(rgba.data(), PIXEL_RGBA8888, destination, destinationFormat, count);
    }
}

} // namespace tandrel
