// Feeds arbitrary bytes to the JPEG loader: it must give a pixmap or null, never fault,
// leak or print.
#include <cstddef>
#include <cstdint>

#include "stream/jpeg_loader.h"
#include "stream/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tandrel;
    if (size > INT32_MAX) return 0;
    try {
        auto pixmap = loadPixmapJPEG(TMemoryStream::create(data, static_cast<int32_t>(size)));
        // Reading every row's first and last pixel catches a pixmap smaller than it claims.
        if (pixmap)
            for (int32_t y = 0; y < pixmap->height; ++y) {
                (void)pixmap->readPixel(0, y);
                (void)pixmap->readPixel(pixmap->width - 1, y);
            }
    } catch (const TStreamException&) {
    }
    return 0;
}
