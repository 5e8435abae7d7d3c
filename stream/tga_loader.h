// The TGA picture loader.
#pragma once

#include "stream/pixmap_loader.h"

namespace tandrel {

// Decodes a TGA picture from the stream's position: true-colour images (type 2) and their
// run-length form (type 10), 15 to 32 bits per pixel, 1..4096 pixels a side, in any of the
// four origins. 16- and 32-bit pictures give PIXEL_RGBA8888, with alpha only when the
// descriptor counts attribute bits (else opaque); 15- and 24-bit give PIXEL_RGB888.
// Null for colour-mapped and grey images, interleaved rows, truncated data and anything
// that is not TGA. May raise TStreamException when the stream fails.
[[nodiscard]] Ref<TPixmap> loadPixmapTGA(const Ref<TStream>& stream);

// The TGA loader of the loader list.
class TTgaLoader : public TPixmapLoader {
public:
    Ref<TPixmap> loadPixmap(const Ref<TStream>& stream) override { return loadPixmapTGA(stream); }
};

} // namespace tandrel
