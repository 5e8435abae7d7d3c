// Feeds arbitrary bytes to the BMP loader: it must give a pixmap or null, never fault.
#include <cstddef>
#include <cstdint>

#include "stream/bmp_loader.h"
#include "stream/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tandrel;
    if (size > INT32_MAX) return 0;
    try {
        auto pixmap = loadPixmapBMP(TMemoryStream::create(data, static_cast<int32_t>(size)));
        // The first and last pixels must lie inside the pixmap's memory.
        if (pixmap) {
            (void)pixmap->readPixel(0, 0);
            (void)pixmap->readPixel(pixmap->width - 1, pixmap->height - 1);
        }
    } catch (const TStreamException&) {
    }
    return 0;
}
