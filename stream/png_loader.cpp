#include "stream/png_loader.h"

namespace tandrel {

Ref<TPixmap> loadPixmapPNG(const Ref<TStream>&) {
    return nullptr;
} // not written yet
bool savePixmapPNG(const TPixmap&, const String&, int32_t) {
    return false;
}

} // namespace tandrel
