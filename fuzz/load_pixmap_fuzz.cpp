// Feeds arbitrary bytes to the whole loader chain (TGA, PNG, JPEG, BMP in turn).
#include <cstddef>
#include <cstdint>

#include "stream/memory_stream.h"
#include "stream/pixmap_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tandrel;
    static const bool started = (startPixmapLoaders(), true);
    (void)started;
    if (size > INT32_MAX) return 0;
    auto pixmap = loadPixmap(TMemoryStream::create(data, static_cast<int32_t>(size)));
    if (pixmap && pixmap->width > 0 && pixmap->height > 0)
        (void)pixmap->readPixel(pixmap->width - 1, pixmap->height - 1);
    return 0;
}
