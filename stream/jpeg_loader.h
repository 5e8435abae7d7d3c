// The JPEG picture loader.
#pragma once

#include "stream/pixmap_loader.h"

namespace tandrel {

// Decodes a JPEG picture from the stream's position with the accurate integer IDCT: one
// component gives PIXEL_I8, three (YCbCr or RGB) PIXEL_RGB888.
// Null when the data is not JPEG, is damaged, or is of a kind not loaded here (other
// component counts, 12-bit samples, lossless or hierarchical coding); when the pixels would
// exceed PIXMAP_MAX_BYTES, a progressive picture has more than 256 scans, or a multi-scan
// picture needs more than 2^28 bytes of coefficients; and when the data ends early, except
// for a single-scan Huffman-coded picture that lacks only its end-of-image marker.
// A failing stream gives null; an exception of another kind from the stream passes through.
[[nodiscard]] Ref<TPixmap> loadPixmapJPEG(const Ref<TStream>& stream);

// The JPEG loader of the loader list.
class TJpegLoader : public TPixmapLoader {
public:
    Ref<TPixmap> loadPixmap(const Ref<TStream>& stream) override { return loadPixmapJPEG(stream); }
};

} // namespace tandrel
