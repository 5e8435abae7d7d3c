// The JPEG picture loader.
#pragma once

#include "stream/pixmap_loader.h"

namespace tandrel {

// Decodes a JPEG picture from the stream's position; null when the data is not JPEG or
// is damaged.
[[nodiscard]] Ref<TPixmap> loadPixmapJPEG(const Ref<TStream>& stream);

// The JPEG loader of the loader list.
class TJpegLoader : public TPixmapLoader {
public:
    Ref<TPixmap> loadPixmap(const Ref<TStream>& stream) override { return loadPixmapJPEG(stream); }
};

} // namespace tandrel
