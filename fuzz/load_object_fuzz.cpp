// Feeds arbitrary bytes to the object reader behind the "data" scheme: it gives an object or
// null, or raises one of the runtime's errors; it never faults, and never allocates more at
// once than the bytes it was given justify.
#include <cstddef>
#include <cstdint>

#include "allocation_limit.h"
#include "stream/data_stream.h"
#include "stream/memory_stream.h"
#include "stream/pixmap_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tandrel;
    static const bool started = (startPixmapLoaders(), true); // registers the pixmap type
    (void)started;
    if (size > INT32_MAX) return 0;
    fuzz::AllocationLimit limit(fuzz::justifiedBytes(size));
    try {
        auto object = loadObject(
            TDataStream::create(TMemoryStream::create(data, static_cast<int32_t>(size))));
        if (auto pixmap = std::dynamic_pointer_cast<TPixmap>(object))
            if (pixmap->width > 0 && pixmap->height > 0)
                (void)pixmap->readPixel(pixmap->width - 1, pixmap->height - 1);
    } catch (const Error&) {
        // malformed data: one of the runtime's own errors
    }
    limit.check();
    return 0;
}
