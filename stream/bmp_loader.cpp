#include "stream/bmp_loader.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <vector>

namespace tandrel {

namespace {

constexpr int32_t BMP_FILE_HEADER_BYTES = 14;
constexpr int32_t BMP_CORE_HEADER = 12; // OS/2 1.x: 16-bit sizes, 3-byte palette entries
constexpr int32_t BMP_INFO_HEADER = 40; // 52, 56, 108 and 124 extend it with masks and more
constexpr int32_t BMP_LARGEST_HEADER = 124;

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t BI_ALPHABITFIELDS = 6;

// Reads and drops count bytes; false when the stream ends first.
bool skipExact(TStream& stream, int64_t count) {
    uint8_t scratch[4096];
    while (count > 0) {
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(count, sizeof scratch));
        if (!readExact(stream, scratch, n)) return false;
        count -= n;
    }
    return true;
}

// Bytes between the stream's position and its end, or -1 when the stream cannot tell.
int64_t bytesLeft(TStream& stream) {
    const int32_t at = stream.position();
    const int32_t size = stream.size();
    if (at < 0 || size <= 0 || size < at) return -1;
    return size - at;
}

uint32_t u16At(const uint8_t* p) {
    return p[0] | uint32_t(p[1]) << 8;
}
uint32_t u32At(const uint8_t* p) {
    return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// One colour channel held in a bit mask of a 16- or 32-bit pixel.
class Channel {
public:
    Channel() = default;
    // Valid masks are empty or one run of bits.
    explicit Channel(uint32_t mask)
        : mask_(mask), shift_(mask ? std::countr_zero(mask) : 0), bits_(std::popcount(mask)) {}

    [[nodiscard]] bool valid() const { return ((mask_ >> shift_) & ((mask_ >> shift_) + 1)) == 0; }
    [[nodiscard]] bool present() const { return mask_ != 0; }

    // The channel widened to 8 bits by repeating its bits (so all ones give 255), or cut to
    // its top 8.
    [[nodiscard]] uint8_t from(uint32_t pixel) const {
        if (bits_ == 0) return 0;
        const uint32_t value = (pixel & mask_) >> shift_;
        if (bits_ >= 8) return static_cast<uint8_t>(value >> (bits_ - 8));
        uint32_t wide = 0;
        for (int32_t at = 8 - bits_; at > -bits_; at -= bits_)
            wide |= at >= 0 ? value << at : value >> -at;
        return static_cast<uint8_t>(wide);
    }

private:
    uint32_t mask_ = 0;
    int32_t shift_ = 0;
    int32_t bits_ = 0;
};

// What the headers say, checked before any pixel is read.
struct BmpLayout {
    int32_t width = 0, height = 0;
    bool topDown = false;
    int32_t depth = 0;
    uint32_t compression = BI_RGB;
    uint32_t coloursUsed = 0;
    int32_t paletteEntryBytes = 4;
    int64_t dataOffset = 0;   // from the start of the file
    Channel red, green, blue; // 16 and 32 bits per pixel
    Channel alpha;            // present only where the file declares alpha
    int32_t format = PIXEL_NONE;
};

// A palette that refuses indexes it does not hold.
struct Palette {
    uint8_t bgr[256][3] = {};
    int32_t count = 0;
};

// Turns one stored row of any uncompressed depth into pixmap bytes; false on a palette
// index outside the palette. alphaSeen collects whether any pixel had nonzero alpha.
bool decodeRow(const BmpLayout& bmp, const Palette& palette, const uint8_t* in, uint8_t* out,
               bool& alphaSeen) {
    const int32_t width = bmp.width;
    switch (bmp.depth) {
    case 1:
    case 4:
    case 8: {
        const int32_t perByte = 8 / bmp.depth;
        const uint32_t lowBits = (1u << bmp.depth) - 1;
        for (int32_t x = 0; x < width; ++x) {
            const int32_t shift = (perByte - 1 - x % perByte) * bmp.depth;
            const uint32_t index = in[x / perByte] >> shift & lowBits;
            if (index >= uint32_t(palette.count)) return false;
            std::memcpy(out + x * 3, palette.bgr[index], 3);
        }
        return true;
    }
    case 16:
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t v = u16At(in + x * 2);
            out[x * 3] = bmp.blue.from(v), out[x * 3 + 1] = bmp.green.from(v),
                    out[x * 3 + 2] = bmp.red.from(v);
        }
        return true;
    case 24:
        std::memcpy(out, in, static_cast<size_t>(width) * 3);
        return true;
    default:
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t v = u32At(in + x * 4);
            uint8_t* p = out + x * 4;
            p[0] = bmp.blue.from(v), p[1] = bmp.green.from(v), p[2] = bmp.red.from(v);
            p[3] = bmp.alpha.present() ? bmp.alpha.from(v) : 255;
            alphaSeen |= p[3] != 0;
        }
        return true;
    }
}

// Rows stored one after another, each padded to 4 bytes.
bool readRows(TStream& stream, const BmpLayout& bmp, const Palette& palette, TPixmap& pixmap) {
    const int64_t rowBytes = (int64_t(bmp.width) * bmp.depth + 31) / 32 * 4;
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    bool alphaSeen = false;
    for (int32_t i = 0; i < bmp.height; ++i) {
        if (!readExact(stream, row.data(), static_cast<int32_t>(rowBytes))) return false;
        const int32_t y = bmp.topDown ? i : bmp.height - 1 - i;
        if (!decodeRow(bmp, palette, row.data(), pixmap.pixelPtr(0, y), alphaSeen)) return false;
    }
    // A declared alpha channel left all zero was never filled in: the picture is opaque.
    if (bmp.alpha.present() && !alphaSeen)
        for (int32_t y = 0; y < bmp.height; ++y)
            for (int32_t x = 0; x < bmp.width; ++x) pixmap.pixelPtr(x, y)[3] = 255;
    return true;
}

// RLE8 and RLE4: runs and literal strings of palette indexes, with escapes for the end of
// a row, the end of the picture and a jump ahead. Pixels the data never sets stay black;
// pixels past the right edge or the top are dropped. False on an index outside the
// palette or data that ends before the picture does.
bool readRunLengths(TStream& stream, const BmpLayout& bmp, const Palette& palette,
                    TPixmap& pixmap) {
    std::memset(pixmap.pixels, 0, static_cast<size_t>(pixmap.pitch) * pixmap.height);
    const bool nibbles = bmp.compression == BI_RLE4;
    int64_t x = 0, y = 0; // y counts rows from the bottom, as the file does
    const auto put = [&](uint32_t index) {
        if (index >= uint32_t(palette.count)) return false;
        if (x < bmp.width && y < bmp.height)
            std::memcpy(pixmap.pixelPtr(static_cast<int32_t>(x), bmp.height - 1 - int32_t(y)),
                        palette.bgr[index], 3);
        x = std::min<int64_t>(x + 1, bmp.width);
        return true;
    };
    uint8_t pair[2];
    uint8_t literal[256];
    while (y < bmp.height) {
        if (!readExact(stream, pair, 2)) return false;
        if (pair[0] > 0) { // a run of one index, or of two alternating nibbles
            for (int32_t i = 0; i < pair[0]; ++i)
                if (!put(nibbles ? (i % 2 ? pair[1] & 15 : pair[1] >> 4) : pair[1])) return false;
        } else if (pair[1] == 0) { // end of row
            x = 0, ++y;
        } else if (pair[1] == 1) { // end of picture
            break;
        } else if (pair[1] == 2) { // jump right and up
            if (!readExact(stream, pair, 2)) return false;
            x = std::min<int64_t>(x + pair[0], bmp.width), y += pair[1];
        } else { // a literal string, padded to 2 bytes
            const int32_t count = pair[1];
            const int32_t bytes = nibbles ? (count + 1) / 2 : count;
            if (!readExact(stream, literal, bytes + bytes % 2)) return false;
            for (int32_t i = 0; i < count; ++i)
                if (!put(nibbles ? (i % 2 ? literal[i / 2] & 15 : literal[i / 2] >> 4)
                                 : literal[i]))
                    return false;
        }
    }
    return true;
}

// Reads the file and information headers (and masks stored after a 40-byte header);
// false for anything not BMP or outside what is decoded. consumed counts the bytes read.
bool readHeaders(TStream& stream, BmpLayout& bmp, int64_t& consumed) {
    uint8_t file[BMP_FILE_HEADER_BYTES];
    if (!readExact(stream, file, sizeof file) || file[0] != 'B' || file[1] != 'M') return false;
    bmp.dataOffset = u32At(file + 10);

    uint8_t info[BMP_LARGEST_HEADER] = {};
    if (!readExact(stream, info, 4)) return false;
    const uint32_t size = u32At(info);
    if (size != 12 && size != 40 && size != 52 && size != 56 && size != 108 && size != 124)
        return false;
    if (!readExact(stream, info + 4, static_cast<int32_t>(size) - 4)) return false;
    consumed = BMP_FILE_HEADER_BYTES + size;

    int64_t width, height;
    uint32_t planes;
    if (size == BMP_CORE_HEADER) {
        width = u16At(info + 4), height = u16At(info + 6);
        planes = u16At(info + 8), bmp.depth = static_cast<int32_t>(u16At(info + 10));
        bmp.paletteEntryBytes = 3;
    } else {
        width = int32_t(u32At(info + 4)), height = int32_t(u32At(info + 8));
        planes = u16At(info + 12), bmp.depth = static_cast<int32_t>(u16At(info + 14));
        bmp.compression = u32At(info + 16);
        bmp.coloursUsed = u32At(info + 32);
    }
    if (planes != 1 || width < 1 || height == 0 || height == INT32_MIN) return false;
    bmp.topDown = height < 0;
    bmp.width = static_cast<int32_t>(width);
    bmp.height = static_cast<int32_t>(height < 0 ? -height : height);

    const int32_t depth = bmp.depth;
    switch (bmp.compression) {
    case BI_RGB:
        if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
            return false;
        // Without masks the 16-bit layout is 5-5-5 and the fourth byte of 32 bits unused.
        if (depth == 16)
            bmp.red = Channel(0x7C00), bmp.green = Channel(0x3E0), bmp.blue = Channel(0x1F);
        if (depth == 32)
            bmp.red = Channel(0xFF0000), bmp.green = Channel(0xFF00), bmp.blue = Channel(0xFF);
        break;
    case BI_RLE8:
    case BI_RLE4:
        // Compressed rows are always stored bottom-up.
        if (depth != (bmp.compression == BI_RLE8 ? 8 : 4) || bmp.topDown) return false;
        break;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS: {
        if (depth != 16 && depth != 32) return false;
        const bool withAlpha = bmp.compression == BI_ALPHABITFIELDS || size >= 56;
        uint8_t* masks = info + 40;
        if (size == BMP_INFO_HEADER) { // the masks follow the header
            const int32_t bytes = bmp.compression == BI_ALPHABITFIELDS ? 16 : 12;
            if (!readExact(stream, masks, bytes)) return false;
            consumed += bytes;
        }
        bmp.red = Channel(u32At(masks)), bmp.green = Channel(u32At(masks + 4));
        bmp.blue = Channel(u32At(masks + 8));
        if (withAlpha) bmp.alpha = Channel(u32At(masks + 12));
        const uint32_t all = u32At(masks) | u32At(masks + 4) | u32At(masks + 8) |
                             (withAlpha ? u32At(masks + 12) : 0);
        if (depth == 16 && all > 0xFFFF) return false;
        if (!bmp.red.valid() || !bmp.green.valid() || !bmp.blue.valid() || !bmp.alpha.valid())
            return false;
        break;
    }
    default: // embedded JPEG or PNG, CMYK and the OS/2 encodings
        return false;
    }
    bmp.format = depth == 32 ? PIXEL_BGRA8888 : PIXEL_BGR888;
    return true;
}

// Reads a palette of up to coloursUsed (or 2^depth) entries, no further than the pixel data.
bool readPalette(TStream& stream, const BmpLayout& bmp, Palette& palette, int64_t& consumed) {
    const uint32_t most = 1u << bmp.depth;
    if (bmp.coloursUsed > most) return false;
    int64_t count = bmp.coloursUsed ? bmp.coloursUsed : most;
    count = std::min(count, (bmp.dataOffset - consumed) / bmp.paletteEntryBytes);
    if (count < 1) return false;
    uint8_t entries[256 * 4];
    const int32_t bytes = static_cast<int32_t>(count) * bmp.paletteEntryBytes;
    if (!readExact(stream, entries, bytes)) return false;
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(palette.bgr[i], entries + i * bmp.paletteEntryBytes, 3);
    palette.count = static_cast<int32_t>(count);
    consumed += bytes;
    return true;
}

} // namespace

Ref<TPixmap> loadPixmapBMP(const Ref<TStream>& stream) {
    if (!stream) return nullptr;
    BmpLayout bmp;
    int64_t consumed = 0;
    if (!readHeaders(*stream, bmp, consumed)) return nullptr;
    if (!pixmapFits(bmp.width, bmp.height, bmp.format)) return nullptr;
    if (bmp.dataOffset < consumed) return nullptr;

    Palette palette;
    if (bmp.depth <= 8 && !readPalette(*stream, bmp, palette, consumed)) return nullptr;

    // The pixel data starts where the file header says, which may be after a gap.
    int64_t left = bytesLeft(*stream);
    if (left >= 0 && left < bmp.dataOffset - consumed) return nullptr;
    if (!skipExact(*stream, bmp.dataOffset - consumed)) return nullptr;
    left = bytesLeft(*stream);

    const bool packed = bmp.compression == BI_RLE8 || bmp.compression == BI_RLE4;
    const int64_t rowBytes = (int64_t(bmp.width) * bmp.depth + 31) / 32 * 4;
    if (!packed && left >= 0 && left < rowBytes * bmp.height) return nullptr;

    auto pixmap = TPixmap::createPixmap(bmp.width, bmp.height, bmp.format, 4);
    const bool complete = packed ? readRunLengths(*stream, bmp, palette, *pixmap)
                                 : readRows(*stream, bmp, palette, *pixmap);
    return complete ? pixmap : nullptr;
}

} // namespace tandrel
