#include "stream/bmp_loader.h"

namespace tandrel {

Ref<TPixmap> loadPixmapBMP(const Ref<TStream>&) {
    return nullptr;
} // not written yet

} // namespace tandrel
