// The TGA picture loader.
#pragma once

#include "stream/pixmap_loader.h"

namespace tandrel {

// Decodes a TGA picture from the stream's position; null when the data is not TGA or
// is damaged.
[[nodiscard]] Ref<TPixmap> loadPixmapTGA(const Ref<TStream>& stream);

// The TGA loader of the loader list.
class TTgaLoader : public TPixmapLoader {
public:
    Ref<TPixmap> loadPixmap(const Ref<TStream>& stream) override { return loadPixmapTGA(stream); }
};

} // namespace tandrel
