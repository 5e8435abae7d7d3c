// Decodes PNG pictures of the game's sizes through loadPixmap from "incbin::" and through
// libpng directly from the same bytes in the same run, and prints the ratio.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <png.h>
#include <string>
#include <vector>

#include "stream/embedded_files.h"
#include "stream/file_stream.h"
#include "stream/png_loader.h"
#include "stream/stream_factory.h"

using namespace tandrel;
using Clock = std::chrono::steady_clock;

namespace {

// Pairs the name a picture is registered under as an embedded file with its PNG bytes. main fills
// bytes first and then registers bytes.data(), so the vector is left untouched after that.
struct Picture {
    std::string name;
    std::vector<uint8_t> bytes;
};

// A picture with smooth gradients and some detail, so that it compresses like artwork.
std::vector<uint8_t> makePng(int32_t width, int32_t height, const std::string& path) {
    auto pixmap = TPixmap::createPixmap(width, height, PIXEL_RGBA8888);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Red and green rise across the picture, and blue comes from the XOR pattern. For a
            // 169-wide card, x = 168 gives r = 168 * 255 / 169 = 253, and b runs from 0 to 63 * 3
            // = 189.
            const uint32_t r = (x * 255 / width), g = (y * 255 / height), b = ((x ^ y) & 0x3F) * 3;
            // Alpha is 255 except in the 16 x 16 blocks where (x / 16 + y / 16) is a multiple of
            // 5. Those form diagonal bands, starting with the block at the origin, where alpha is
            // (x * 7) & 0xFF.
            const uint32_t a = ((x / 16 + y / 16) % 5) ? 255 : (x * 7) & 0xFF;
            // Packs alpha into the top byte, then red, green and blue.
            pixmap->writePixel(x, y, static_cast<int32_t>(a << 24 | r << 16 | g << 8 | b));
        }
    // The picture goes through a temporary file and back, so bytes holds exactly what
    // savePixmapPNG wrote. A failed write ends the program, since there is nothing to measure
    // without it.
    if (!savePixmapPNG(*pixmap, widenText(path), 6)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    return loadByteArray(widenText(path));
}

// Cursor over one byte array: at is the offset of the next byte handed to libpng.
struct MemoryReader {
    const uint8_t* data;
    size_t size, at;
};

// The direct route: libpng over the bytes, the same transforms, rows into one buffer.
size_t decodeDirect(const std::vector<uint8_t>& bytes) {
    MemoryReader reader{bytes.data(), bytes.size(), 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng calls this for every n bytes it needs. It copies them from the cursor and moves the
    // cursor on.
    png_set_read_fn(png, &reader, [](png_structp p, png_bytep out, size_t n) {
        auto* r = static_cast<MemoryReader*>(png_get_io_ptr(p));
        std::memcpy(out, r->data + r->at, n);
        r->at += n;
    });
    png_read_info(png, info);
    png_set_strip_16(png);
    png_set_expand(png);
    // Must follow the transforms so that the row size below counts the expanded 8-bit bytes.
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // One buffer with row pointers into it. A 169 x 245 RGBA card gives 676 bytes a row and
    // 165,620 in all.
    std::vector<uint8_t> pixels(rowBytes * height);
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.data() + y * rowBytes;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    // The size is returned so that the caller can add it to the sink.
    return pixels.size();
}

// Keeps the shortest wall-clock time of the runs. Starting at 1e9 makes the first run always
// replace it.
template <class F>
double best(int runs, F&& run) {
    double fastest = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        run();
        fastest = std::min(fastest, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return fastest;
}

} // namespace

int main() {
    startPixmapLoaders();
    std::vector<Picture> pictures;
    for (int i = 0; i < 8; ++i) pictures.push_back({"bench/card" + std::to_string(i) + ".png", {}});
    pictures.push_back({"bench/table.png", {}});
    const std::string temp = "/tmp/tandrel-png-bench.png";
    for (size_t i = 0; i < pictures.size(); ++i) {
        const bool table = pictures[i].name == "bench/table.png";
        // The table is 1024 x 768 and the eight cards 169 x 245. One temporary path serves all of
        // them because each file is read back into memory before the next write.
        pictures[i].bytes = makePng(table ? 1024 : 169, table ? 768 : 245, temp);
        registerEmbeddedFile(widenText(pictures[i].name), pictures[i].bytes.data(),
                             static_cast<int32_t>(pictures[i].bytes.size()));
    }
    std::remove(temp.c_str());

    // volatile so that the decoded results count as used and the decoding stays in the timed
    // loops.
    volatile size_t sink = 0;
    const int rounds = 20;
    // Each timed run is 20 rounds of 9 pictures, 180 decodes.
    const double direct = best(7, [&] {
        for (int r = 0; r < rounds; ++r)
            for (const auto& p : pictures) sink = sink + decodeDirect(p.bytes);
    });
    const double ours = best(7, [&] {
        for (int r = 0; r < rounds; ++r)
            for (const auto& p : pictures)
                sink = sink + loadPixmap(u"incbin::" + widenText(p.name))->width;
    });
    std::printf("%d rounds of 8 pictures 169x245 and 1 of 1024x768, RGBA, best of 7\n", rounds);
    std::printf("libpng directly from memory   %8.1f ms  (baseline)\n", direct * 1e3);
    // Ratios above 1 mean loadPixmap took longer than the direct libpng route.
    std::printf("loadPixmap(\"incbin::...\")     %8.1f ms  %.2fx  (goal: within 1.10x)\n",
                ours * 1e3, ours / direct);
    return 0;
}
