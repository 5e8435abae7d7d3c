// TPixmap: a rectangle of pixels in one of six byte layouts, with a row pitch; and the
// conversions, copies, masks, flips and resizes between them.
#pragma once

#include <cstdint>

#include "stream/data_stream.h"

namespace tandrel {

// Pixel formats, by their bytes in memory from the pixel's address.
inline constexpr int32_t PIXEL_NONE = 0;
inline constexpr int32_t PIXEL_I8 = 1;       // intensity
inline constexpr int32_t PIXEL_A8 = 2;       // alpha
inline constexpr int32_t PIXEL_BGR888 = 3;   // blue, green, red
inline constexpr int32_t PIXEL_RGB888 = 4;   // red, green, blue
inline constexpr int32_t PIXEL_BGRA8888 = 5; // blue, green, red, alpha
inline constexpr int32_t PIXEL_RGBA8888 = 6; // red, green, blue, alpha: the hub of every conversion

// The format tables, indexed by format id.
inline constexpr int32_t PIXEL_BYTES[7] = {0, 1, 1, 3, 3, 4, 4};
inline constexpr int32_t PIXEL_BITS[7] = {0, 8, 8, 24, 24, 32, 32};
inline constexpr int32_t PIXEL_RED_BITS[7] = {0, 0, 0, 8, 8, 8, 8};
inline constexpr int32_t PIXEL_GREEN_BITS[7] = {0, 0, 0, 8, 8, 8, 8};
inline constexpr int32_t PIXEL_BLUE_BITS[7] = {0, 0, 0, 8, 8, 8, 8};
inline constexpr int32_t PIXEL_ALPHA_BITS[7] = {0, 0, 8, 0, 0, 8, 8};

// Most bytes of pixel memory one pixmap may have (256 MiB). A deliberate limit: it is far
// above any picture the system draws, and it keeps a damaged or hostile picture header from
// making the runtime allocate gigabytes. createPixmap raises MSG_PIXMAP_OUT_OF_RANGE above it;
// the loaders refuse such pictures before they allocate.
inline constexpr int64_t PIXMAP_MAX_BYTES = int64_t(1) << 28;
inline constexpr const char* MSG_PIXMAP_OUT_OF_RANGE = "Pixmap size or format out of range";

// True for the format ids 1..6.
[[nodiscard]] constexpr bool isPixelFormat(int32_t format) {
    return format >= PIXEL_I8 && format <= PIXEL_RGBA8888;
}

class TPixmap : public TSerializable {
public:
    TPixmap() = default;
    TPixmap(const TPixmap&) = delete;
    TPixmap& operator=(const TPixmap&) = delete;
    // Frees the pixels when the pixmap owns them (capacity 0 or more).
    ~TPixmap() override;

    // The type "KVT.Pixmap.TPixmap": width, height, format, then the rows without padding.
    // Reading refuses ("Unable to read object") a pixmap whose rows a stream that knows its
    // length does not hold, before allocating; from other streams missing rows read as zero.
    [[nodiscard]] Ref<TDataType> dataType() const override;

    // Address of pixel (x, y).
    [[nodiscard]] uint8_t* pixelPtr(int32_t x, int32_t y) const;
    // A view of a rectangle that shares this pixmap's memory; it must not outlive it.
    [[nodiscard]] Ref<TPixmap> pixmapWindow(int32_t x, int32_t y, int32_t width,
                                            int32_t height) const;
    // A new pixmap of the same size and format, align 4, with the same pixels.
    [[nodiscard]] Ref<TPixmap> copyPixmap() const;
    // Converts source's pixels into this pixmap with source's top-left at (x, y); the part
    // of source that falls outside this pixmap is left out.
    void pastePixmap(const TPixmap& source, int32_t x, int32_t y);
    // A new pixmap in another format, align 4.
    [[nodiscard]] Ref<TPixmap> convertPixmap(int32_t format) const;
    // Pixel (x, y) as packed ARGB (alpha in bits 24..31, then red, green, blue).
    [[nodiscard]] int32_t readPixel(int32_t x, int32_t y) const;
    // Stores a packed ARGB colour at (x, y) in this pixmap's format.
    void writePixel(int32_t x, int32_t y, int32_t argb);

    // A pixmap owning 16-byte aligned, uncleared memory; pitch is width * bytes per pixel
    // rounded up to a multiple of align. Raises MSG_PIXMAP_OUT_OF_RANGE for a size above
    // PIXMAP_MAX_BYTES, a negative size or an unknown format.
    [[nodiscard]] static Ref<TPixmap> createPixmap(int32_t width, int32_t height, int32_t format,
                                                   int32_t align = 4);
    // A pixmap over memory it does not own (capacity -1).
    [[nodiscard]] static Ref<TPixmap> createStaticPixmap(uint8_t* pixels, int32_t width,
                                                         int32_t height, int32_t pitch,
                                                         int32_t format);

    uint8_t* pixels = nullptr; // first pixel of row 0; rows run top to bottom
    int32_t width = 0;         // in pixels
    int32_t height = 0;        // in pixels
    int32_t pitch = 0;         // bytes from one row to the next
    int32_t format = PIXEL_NONE;
    int32_t capacity = -1; // bytes owned, or -1 when the memory belongs to someone else
};

// The free-function forms: each raises the null-object error for a null pixmap and otherwise
// does what the member or field of the same name does.
[[nodiscard]] int32_t pixmapWidth(const Ref<TPixmap>& pixmap);
[[nodiscard]] int32_t pixmapHeight(const Ref<TPixmap>& pixmap);
[[nodiscard]] int32_t pixmapPitch(const Ref<TPixmap>& pixmap);
[[nodiscard]] int32_t pixmapFormat(const Ref<TPixmap>& pixmap);
[[nodiscard]] uint8_t* pixelPtr(const Ref<TPixmap>& pixmap, int32_t x, int32_t y);
[[nodiscard]] Ref<TPixmap> pixmapWindow(const Ref<TPixmap>& pixmap, int32_t x, int32_t y,
                                        int32_t width, int32_t height);
[[nodiscard]] Ref<TPixmap> copyPixmap(const Ref<TPixmap>& pixmap);
void pastePixmap(const Ref<TPixmap>& pixmap, const Ref<TPixmap>& source, int32_t x, int32_t y);
[[nodiscard]] Ref<TPixmap> convertPixmap(const Ref<TPixmap>& pixmap, int32_t format);
[[nodiscard]] int32_t readPixel(const Ref<TPixmap>& pixmap, int32_t x, int32_t y);
void writePixel(const Ref<TPixmap>& pixmap, int32_t x, int32_t y, int32_t argb);

// Converts count pixels between formats, through RGBA when neither side is RGBA.
void convertPixels(const uint8_t* source, int32_t sourceFormat, uint8_t* destination,
                   int32_t destinationFormat, int32_t count);
// Copies count pixels of one format.
void copyPixels(const uint8_t* source, uint8_t* destination, int32_t format, int32_t count);

// A new RGBA pixmap in which the key colour is transparent and carries the average colour
// of its visible 3 x 3 neighbours; other pixels become opaque.
[[nodiscard]] Ref<TPixmap> maskPixmap(const TPixmap& pixmap, int32_t red, int32_t green,
                                      int32_t blue);
// A new pixmap mirrored left to right.
[[nodiscard]] Ref<TPixmap> flipPixmapX(const TPixmap& pixmap);
// A new pixmap mirrored top to bottom.
[[nodiscard]] Ref<TPixmap> flipPixmapY(const TPixmap& pixmap);
// A new pixmap of another size in the same format, bilinear in single precision; all zero
// when the source has no pixels.
[[nodiscard]] Ref<TPixmap> resizePixmap(const TPixmap& pixmap, int32_t width, int32_t height);

// The data type of pixmaps, registered on first use ("KVT.Pixmap.TPixmap").
[[nodiscard]] Ref<TDataType> pixmapDataType();

// True when a width x height pixmap of the format (align 4) stays within PIXMAP_MAX_BYTES.
[[nodiscard]] bool pixmapFits(int64_t width, int64_t height, int32_t format);

} // namespace tandrel
