#include "stream/tga_loader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tandrel {

namespace {

constexpr int32_t TGA_HEADER_BYTES = 18;
constexpr int32_t TGA_MAX_SIDE = 4096;
constexpr int32_t TGA_TRUE_COLOUR = 2;
constexpr int32_t TGA_TRUE_COLOUR_RLE = 10;
constexpr int32_t TGA_MAX_PACKET = 128; // pixels in one run-length packet

// The descriptor byte: attribute (alpha) bit count, then the origin and interleave bits.
constexpr int32_t TGA_ALPHA_BITS = 0x0F;
constexpr int32_t TGA_RIGHT_TO_LEFT = 0x10;
constexpr int32_t TGA_TOP_DOWN = 0x20;
constexpr int32_t TGA_INTERLEAVED = 0xC0;

// Bytes between the stream's position and its end, or -1 when the stream cannot tell.
int64_t bytesLeft(TStream& stream) {
    const int32_t at = stream.position();
    const int32_t size = stream.size();
    if (at < 0 || size <= 0 || size < at) return -1;
    return size - at;
}

// 5-bit channel to 8 bits, spreading the top bits into the low ones so 31 becomes 255.
uint8_t expand5(uint32_t value) {
    return static_cast<uint8_t>(value << 3 | value >> 2);
}

// How stored pixels become pixmap pixels.
struct TgaPixels {
    int32_t depth;       // 15, 16, 24 or 32 bits per stored pixel
    int32_t storedBytes; // bytes per stored pixel
    int32_t format;      // PIXEL_RGB888 or PIXEL_RGBA8888
    bool alpha;          // the descriptor gives the pixels attribute bits: they carry alpha

    // Converts one stored pixel (little-endian, blue first) to the pixmap's bytes.
    void convert(const uint8_t* in, uint8_t* out) const {
        switch (depth) {
        case 15:
        case 16: {
            const uint32_t v = in[0] | uint32_t(in[1]) << 8;
            out[0] = expand5(v >> 10 & 31), out[1] = expand5(v >> 5 & 31), out[2] = expand5(v & 31);
            if (depth == 16) out[3] = !alpha || (v & 0x8000) ? 255 : 0;
            break;
        }
        case 24:
            out[0] = in[2], out[1] = in[1], out[2] = in[0];
            break;
        default:
            out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = alpha ? in[3] : 255;
        }
    }
};

// Hands out the pixmap address of each pixel in the order the file stores them.
class PixelOrder {
public:
    PixelOrder(const TPixmap& pixmap, bool topDown, bool rightToLeft)
        : pixmap_(pixmap), topDown_(topDown), rightToLeft_(rightToLeft),
          left_(int64_t(pixmap.width) * pixmap.height) {}

    // Pixels not yet handed out.
    [[nodiscard]] int64_t left() const { return left_; }

    // Address of the next pixel; only called while left() is above 0.
    uint8_t* next() {
        const int32_t y = topDown_ ? row_ : pixmap_.height - 1 - row_;
        const int32_t x = rightToLeft_ ? pixmap_.width - 1 - column_ : column_;
        if (++column_ == pixmap_.width) column_ = 0, ++row_;
        --left_;
        return pixmap_.pixelPtr(x, y);
    }

private:
    const TPixmap& pixmap_;
    bool topDown_, rightToLeft_;
    int32_t row_ = 0, column_ = 0; // in file order
    int64_t left_;
};

// Raw pixels, a row at a time; false when the data ends early.
bool readRaw(TStream& stream, const TgaPixels& pixels, PixelOrder& order, int32_t width) {
    std::vector<uint8_t> row(static_cast<size_t>(width) * pixels.storedBytes);
    while (order.left() > 0) {
        if (!readExact(stream, row.data(), static_cast<int32_t>(row.size()))) return false;
        for (int32_t x = 0; x < width; ++x)
            pixels.convert(&row[static_cast<size_t>(x) * pixels.storedBytes], order.next());
    }
    return true;
}

// Run-length packets, which may run on from one row into the next; a packet that goes past
// the last pixel is cut there. False when the data ends early.
bool readPackets(TStream& stream, const TgaPixels& pixels, PixelOrder& order) {
    const int32_t outBytes = PIXEL_BYTES[pixels.format];
    uint8_t packet[TGA_MAX_PACKET * 4];
    while (order.left() > 0) {
        uint8_t head;
        if (!readExact(stream, &head, 1)) return false;
        const int32_t count = (head & 0x7F) + 1;
        const int64_t used = std::min<int64_t>(count, order.left());
        if (head & 0x80) {
            uint8_t colour[4];
            if (!readExact(stream, packet, pixels.storedBytes)) return false;
            pixels.convert(packet, colour);
            for (int64_t i = 0; i < used; ++i) std::memcpy(order.next(), colour, outBytes);
        } else {
            if (!readExact(stream, packet, count * pixels.storedBytes)) return false;
            for (int64_t i = 0; i < used; ++i)
                pixels.convert(packet + i * pixels.storedBytes, order.next());
        }
    }
    return true;
}

} // namespace

Ref<TPixmap> loadPixmapTGA(const Ref<TStream>& stream) {
    if (!stream) return nullptr;
    uint8_t header[TGA_HEADER_BYTES];
    if (!readExact(*stream, header, TGA_HEADER_BYTES)) return nullptr;
    const int32_t idLength = header[0];
    const int32_t colourMapType = header[1];
    const int32_t imageType = header[2];
    const int32_t width = header[12] | header[13] << 8;
    const int32_t height = header[14] | header[15] << 8;
    const int32_t depth = header[16];
    const int32_t descriptor = header[17];

    // Type 1 (colour-mapped) is refused too: with colour-map type 0 it has no palette.
    if (colourMapType != 0) return nullptr;
    if (imageType != TGA_TRUE_COLOUR && imageType != TGA_TRUE_COLOUR_RLE) return nullptr;
    if (depth != 15 && depth != 16 && depth != 24 && depth != 32) return nullptr;
    if (width < 1 || width > TGA_MAX_SIDE || height < 1 || height > TGA_MAX_SIDE) return nullptr;
    if (descriptor & TGA_INTERLEAVED) return nullptr;

    const TgaPixels pixels{depth, (depth + 7) / 8,
                           depth == 16 || depth == 32 ? PIXEL_RGBA8888 : PIXEL_RGB888,
                           (descriptor & TGA_ALPHA_BITS) != 0};
    uint8_t id[255];
    if (!readExact(*stream, id, idLength)) return nullptr;

    // A short file claiming a large picture is refused before the pixels are allocated.
    const bool packed = imageType == TGA_TRUE_COLOUR_RLE;
    const int64_t count = int64_t(width) * height;
    const int64_t fewestBytes =
        packed ? (count + TGA_MAX_PACKET - 1) / TGA_MAX_PACKET * (1 + pixels.storedBytes)
               : count * pixels.storedBytes;
    const int64_t left = bytesLeft(*stream);
    if (left >= 0 && left < fewestBytes) return nullptr;
    if (!pixmapFits(width, height, pixels.format)) return nullptr;

    auto pixmap = TPixmap::createPixmap(width, height, pixels.format, 4);
    PixelOrder order(*pixmap, descriptor & TGA_TOP_DOWN, descriptor & TGA_RIGHT_TO_LEFT);
    const bool complete =
        packed ? readPackets(*stream, pixels, order) : readRaw(*stream, pixels, order, width);
    return complete ? pixmap : nullptr;
}

} // namespace tandrel
