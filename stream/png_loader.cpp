#include "stream/png_loader.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <png.h>
#include <vector>

#include "stream/stream_factory.h"

namespace tandrel {

namespace {

// libpng reports fatal errors by jumping back here; the functions that call setjmp keep
// every object with a destructor in their callers' frames, so the jump skips none.

// The stream a read or write callback works on, and whether it failed with an exception.
struct PngIo {
    TStream* stream = nullptr;
    bool failed = false;
};

// Pictures wider or taller than this are refused before libpng allocates anything.
constexpr png_uint_32 PNG_MAX_SIDE = 1u << 16;
// Largest ancillary chunk libpng may allocate for (text, profiles and the like).
constexpr png_alloc_size_t PNG_MAX_CHUNK = 8u << 20;
// libpng's own buffers (rows, inflate state, text) stay well below this. Some chunk readers
// allocate the length a chunk claims before any limit is applied, so a few bytes claiming a
// 2 GiB text would otherwise be allocated.
constexpr png_alloc_size_t PNG_MAX_LIBRARY_ALLOCATION = 2 * PNG_MAX_CHUNK;

png_voidp pngMalloc(png_structp, png_alloc_size_t size) {
    return size <= PNG_MAX_LIBRARY_ALLOCATION ? std::malloc(size) : nullptr;
}
void pngFree(png_structp, png_voidp memory) {
    std::free(memory);
}

[[noreturn]] void onPngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void onPngWarning(png_structp, png_const_charp) {} // the runtime keeps no log

void pngReadCallback(png_structp png, png_bytep buffer, size_t length) {
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    // Like readBytes, but data that ends early is an error rather than silent zeros.
    try {
        while (length > 0) {
            const int32_t n =
                io->stream->read(buffer, static_cast<int32_t>(std::min<size_t>(length, INT32_MAX)));
            if (n <= 0) break;
            buffer += n;
            length -= static_cast<size_t>(n);
        }
        if (length == 0) return;
    } catch (const TStreamException&) {
        io->failed = true;
    }
    png_error(png, "read failed"); // outside the catch block, so the exception is released
}

void pngWriteCallback(png_structp png, png_bytep buffer, size_t length) {
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    try {
        io->stream->writeBytes(buffer, static_cast<int32_t>(length));
        return;
    } catch (const TStreamException&) {
        io->failed = true;
    }
    png_error(png, "write failed");
}

void pngFlushCallback(png_structp) {}

// The decoded picture as libpng hands it over, before it becomes a pixmap.
struct PngDecoded {
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    Ref<TPixmap> pixmap;            // rows land here directly for grey, RGB and RGBA
    std::vector<uint8_t> greyAlpha; // rows of grey-alpha pairs, expanded afterwards
    std::vector<png_bytep> rows;    // where libpng writes each row
};

int32_t pixmapFormatOf(int colorType) {
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
        return PIXEL_I8;
    case PNG_COLOR_TYPE_RGB:
        return PIXEL_RGB888;
    case PNG_COLOR_TYPE_RGB_ALPHA:
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return PIXEL_RGBA8888;
    default:
        return PIXEL_NONE;
    }
}

// Runs libpng over the stream: 16-bit samples cut to 8, everything else expanded to 8-bit
// channels with transparency as alpha. False on any libpng error or refused picture.
bool decodePng(png_structp png, png_infop info, PngDecoded& out) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_sig_bytes(png, 8);
    png_set_user_limits(png, PNG_MAX_SIDE, PNG_MAX_SIDE);
    png_set_chunk_malloc_max(png, PNG_MAX_CHUNK);
    png_read_info(png, info);
    png_set_strip_16(png);
    png_set_expand(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    png_get_IHDR(png, info, &out.width, &out.height, &out.bitDepth, &out.colorType, nullptr,
                 nullptr, nullptr);
    const int32_t format = pixmapFormatOf(out.colorType);
    if (out.bitDepth != 8 || format == PIXEL_NONE) return false;
    const size_t rowBytes = png_get_rowbytes(png, info);
    if (!pixmapFits(out.width, out.height, format) ||
        static_cast<uint64_t>(rowBytes) * out.height > static_cast<uint64_t>(PIXMAP_MAX_BYTES))
        return false;
    out.pixmap = TPixmap::createPixmap(static_cast<int32_t>(out.width),
                                       static_cast<int32_t>(out.height), format, 4);
    out.rows.resize(out.height);
    if (out.colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        out.greyAlpha.resize(rowBytes * out.height);
        for (png_uint_32 y = 0; y < out.height; ++y)
            out.rows[y] = out.greyAlpha.data() + y * rowBytes;
    } else {
        for (png_uint_32 y = 0; y < out.height; ++y)
            out.rows[y] = out.pixmap->pixelPtr(0, static_cast<int32_t>(y));
    }
    png_read_image(png, out.rows.data());
    png_read_end(png, nullptr);
    return true;
}

void expandGreyAlpha(const PngDecoded& decoded) {
    const auto& pixmap = *decoded.pixmap;
    for (int32_t y = 0; y < pixmap.height; ++y) {
        const uint8_t* in = decoded.rows[static_cast<size_t>(y)];
        uint8_t* out = pixmap.pixelPtr(0, y);
        for (int32_t x = 0; x < pixmap.width; ++x, in += 2, out += 4)
            out[0] = out[1] = out[2] = in[0], out[3] = in[1];
    }
}

// Writes the rows of an I8, RGB, BGR, RGBA or BGRA pixmap. False on any libpng error.
bool encodePng(png_structp png, png_infop info, const TPixmap& pixmap, int32_t compression,
               std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    if (pixmap.format == PIXEL_I8)
        colorType = PNG_COLOR_TYPE_GRAY;
    else if (pixmap.format == PIXEL_RGB888 || pixmap.format == PIXEL_BGR888)
        colorType = PNG_COLOR_TYPE_RGB;
    png_set_compression_level(png, compression);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pixmap.width),
                 static_cast<png_uint_32>(pixmap.height), 8, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (pixmap.format == PIXEL_BGR888 || pixmap.format == PIXEL_BGRA8888) png_set_bgr(png);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    return true;
}

} // namespace

Ref<TPixmap> loadPixmapPNG(const Ref<TStream>& stream) {
    auto wrapped = readStream(stream);
    if (!wrapped) return nullptr;
    png_byte signature[8] = {};
    wrapped->readBytes(signature, 8);
    if (png_sig_cmp(signature, 0, 8) != 0) {
        wrapped->close();
        return nullptr;
    }
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, onPngError,
                                               onPngWarning, nullptr, pngMalloc, pngFree);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    PngIo io{wrapped.get()};
    PngDecoded decoded;
    bool ok = false;
    if (info) {
        png_set_read_fn(png, &io, pngReadCallback);
        ok = decodePng(png, info, decoded);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    wrapped->close();
    if (!ok) return nullptr;
    if (decoded.colorType == PNG_COLOR_TYPE_GRAY_ALPHA) expandGreyAlpha(decoded);
    return decoded.pixmap;
}

bool savePixmapPNG(const TPixmap& pixmap, const String& url, int32_t compression) {
    Ref<TPixmap> converted;
    const TPixmap* source = &pixmap;
    if (pixmap.format == PIXEL_A8 || !isPixelFormat(pixmap.format)) {
        if (!isPixelFormat(pixmap.format)) return false;
        converted = pixmap.convertPixmap(PIXEL_RGBA8888);
        source = converted.get();
    }
    auto stream = writeStream(url);
    if (!stream) return false;
    std::vector<png_bytep> rows(static_cast<size_t>(source->height));
    for (int32_t y = 0; y < source->height; ++y)
        rows[static_cast<size_t>(y)] = source->pixelPtr(0, y);
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    PngIo io{stream.get()};
    bool ok = false;
    if (info) {
        png_set_write_fn(png, &io, pngWriteCallback, pngFlushCallback);
        ok = encodePng(png, info, *source, compression, rows);
    }
    png_destroy_write_struct(&png, &info);
    stream->close();
    return ok;
}

} // namespace tandrel
