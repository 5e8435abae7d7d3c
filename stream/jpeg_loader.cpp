#include "stream/jpeg_loader.h"

namespace tandrel {

Ref<TPixmap> loadPixmapJPEG(const Ref<TStream>&) {
    return nullptr;
} // not written yet

} // namespace tandrel
