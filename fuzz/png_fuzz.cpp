// Feeds arbitrary bytes to the PNG loader: it must give a pixmap or null, never fault.
#include <cstddef>
#include <cstdint>

#include "stream/memory_stream.h"
#include "stream/png_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tandrel;
    if (size > INT32_MAX) return 0;
    try {
        auto pixmap = loadPixmapPNG(TMemoryStream::create(data, static_cast<int32_t>(size)));
        if (pixmap) (void)pixmap->readPixel(pixmap->width - 1, pixmap->height - 1);
    } catch (const TStreamException&) {
    }
    return 0;
}
