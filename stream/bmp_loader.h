// The BMP picture loader.
#pragma once

#include "stream/pixmap_loader.h"

namespace tandrel {

// Decodes a BMP picture from the stream's position; null when the data is not BMP or
// is damaged.
[[nodiscard]] Ref<TPixmap> loadPixmapBMP(const Ref<TStream>& stream);

// The BMP loader of the loader list.
class TBmpLoader : public TPixmapLoader {
public:
    Ref<TPixmap> loadPixmap(const Ref<TStream>& stream) override { return loadPixmapBMP(stream); }
};

} // namespace tandrel
