/*
 * Builds new pixmaps from existing ones: colour-key masks, left-right and top-bottom mirrors, and
 * bilinear resizes. Masking and resizing read through an RGBA view from asRgba, which converts
 * only when the source is not already RGBA and keeps that conversion alive in a holder the caller
 * owns. The flips copy one column or row at a time through pixmapWindow and pastePixmap, so they
 * keep the source format.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include "stream/pixmap.h"

namespace tandrel {

namespace {

// The pixmap itself when it is RGBA, else its RGBA conversion.
Ref<const TPixmap> asRgba(const TPixmap& pixmap, Ref<TPixmap>& holder) {
    // The aliasing constructor with an empty owner gives a Ref that does not own the caller's
    // pixmap; it is valid only while that pixmap lives.
    if (pixmap.format == PIXEL_RGBA8888) return Ref<const TPixmap>(Ref<const TPixmap>(), &pixmap);
    holder = pixmap.convertPixmap(PIXEL_RGBA8888);
    return holder;
}

// Checks bytes 0 to 2, which are red, green and blue in RGBA; alpha is not compared.
bool isKey(const uint8_t* p, int32_t red, int32_t green, int32_t blue) {
    return p[0] == red && p[1] == green && p[2] == blue;
}

// One axis of the bilinear rule: the first sample, its weight toward the next one, and
// the next sample (the same one at the edges).
struct Sample {
    int32_t first;
    int32_t second;
    float weight;
};

// Maps an output pixel's centre onto source coordinates. Example: index 1, sourceSize 4, newSize 2
// gives f = 1.5 * 2 - 0.5 = 2.5, so samples 2 and 3 with weight 0.5. Below 0 clamps to the first
// sample and at or past the last one clamps to the last, both with weight 0.
Sample sampleAt(int32_t index, int32_t sourceSize, int32_t newSize) {
    const float f = (static_cast<float>(index) + 0.5f) *
                        (static_cast<float>(sourceSize) / static_cast<float>(newSize)) -
                    0.5f;
    const auto at = static_cast<int32_t>(std::floor(f));
    if (at < 0) return {0, 0, 0.0f};
    if (at >= sourceSize - 1) return {sourceSize - 1, sourceSize - 1, 0.0f};
    return {at, at + 1, f - static_cast<float>(at)};
}

} // namespace

Ref<TPixmap> maskPixmap(const TPixmap& pixmap, int32_t red, int32_t green, int32_t blue) {
    Ref<TPixmap> holder;
    const auto source = asRgba(pixmap, holder);
    auto result = TPixmap::createPixmap(pixmap.width, pixmap.height, PIXEL_RGBA8888, 4);
    const int32_t w = pixmap.width, h = pixmap.height;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* p = source->pixelPtr(x, y);
            uint8_t* out = result->pixelPtr(x, y);
            if (!isKey(p, red, green, blue)) {
                out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = 255;
                continue;
            }
            // Only non-key pixels inside the picture are averaged; the centre is itself a key and
            // so is skipped. A key pixel surrounded only by keys gets colour 0, 0, 0 with alpha 0.
            int32_t count = 0, sum[3] = {0, 0, 0};
            for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, h - 1); ++ny) {
                for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, w - 1); ++nx) {
                    const uint8_t* n = source->pixelPtr(nx, ny);
                    if (isKey(n, red, green, blue)) continue;
                    ++count;
                    sum[0] += n[0], sum[1] += n[1], sum[2] += n[2];
                }
            }
            for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(count ? sum[c] / count : 0);
            out[3] = 0;
        }
    }
    return result;
}

Ref<TPixmap> flipPixmapX(const TPixmap& pixmap) {
    auto result = TPixmap::createPixmap(pixmap.width, pixmap.height, pixmap.format, 4);
    for (int32_t i = 0; i < pixmap.width; ++i)
        result->pastePixmap(*pixmap.pixmapWindow(pixmap.width - 1 - i, 0, 1, pixmap.height), i, 0);
    return result;
}

Ref<TPixmap> flipPixmapY(const TPixmap& pixmap) {
    auto result = TPixmap::createPixmap(pixmap.width, pixmap.height, pixmap.format, 4);
    for (int32_t i = 0; i < pixmap.height; ++i)
        result->pastePixmap(*pixmap.pixmapWindow(0, pixmap.height - 1 - i, pixmap.width, 1), 0, i);
    return result;
}

Ref<TPixmap> resizePixmap(const TPixmap& pixmap, int32_t width, int32_t height) {
    Ref<TPixmap> holder;
    const auto source = asRgba(pixmap, holder);
    auto result = TPixmap::createPixmap(width, height, pixmap.format, 4);
    // With no source pixels there is nothing to sample, so the whole result is cleared instead.
    if (pixmap.width <= 0 || pixmap.height <= 0) {
        std::memset(result->pixels, 0, static_cast<size_t>(result->capacity));
        return result;
    }
    // Horizontal samples are the same for every row, so they are computed once. Each output row is
    // built in RGBA and then converted into the result's format.
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
    std::vector<Sample> columns(static_cast<size_t>(width));
    for (int32_t j = 0; j < width; ++j)
        columns[static_cast<size_t>(j)] = sampleAt(j, pixmap.width, width);
    for (int32_t i = 0; i < height; ++i) {
        const Sample sy = sampleAt(i, pixmap.height, height);
        for (int32_t j = 0; j < width; ++j) {
            const Sample& sx = columns[static_cast<size_t>(j)];
            const uint8_t* p00 = source->pixelPtr(sx.first, sy.first);
            const uint8_t* p10 = source->pixelPtr(sx.second, sy.first);
            const uint8_t* p01 = source->pixelPtr(sx.first, sy.second);
            const uint8_t* p11 = source->pixelPtr(sx.second, sy.second);
            for (int c = 0; c < 4; ++c) {
                // Interpolates along x on the top and bottom source rows, then between those two
                // along y; the integer cast truncates rather than rounds.
                const float top = p00[c] + (float(p10[c]) - float(p00[c])) * sx.weight;
                const float bottom = p01[c] + (float(p11[c]) - float(p01[c])) * sx.weight;
                row[static_cast<size_t>(j) * 4 + c] =
                    static_cast<uint8_t>(static_cast<int32_t>(top + (bottom - top) * sy.weight));
            }
        }
        convertPixels(row.data(), PIXEL_RGBA8888, result->pixelPtr(0, i), result->format, width);
    }
    return result;
}

} // namespace tandrel
