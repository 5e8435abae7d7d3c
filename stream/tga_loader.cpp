#include "stream/tga_loader.h"

namespace tandrel {

Ref<TPixmap> loadPixmapTGA(const Ref<TStream>&) {
    return nullptr;
} // not written yet

} // namespace tandrel
