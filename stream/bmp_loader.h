// The BMP picture loader.
#pragma once

#include "stream/pixmap_loader.h"

namespace tandrel {

// Decodes a BMP picture from the stream's position. Reads the OS/2 core header and the
// information header in its 40, 52, 56, 108 and 124-byte forms; rows bottom-up or, with a
// negative height, top-down; the pixels from the file header's data offset. 1-, 4- and
// 8-bit palette pictures (RLE4 and RLE8 too), 16-bit (5-5-5 or bit masks) and 24-bit give
// PIXEL_BGR888; 32-bit gives PIXEL_BGRA8888, opaque unless an alpha mask is declared and
// some pixel uses it. Null for other depths and compressions, palette indexes outside the
// palette, truncated data, pictures above PIXMAP_MAX_BYTES and anything that is not BMP.
// May raise TStreamException when the stream fails.
[[nodiscard]] Ref<TPixmap> loadPixmapBMP(const Ref<TStream>& stream);

// The BMP loader of the loader list.
class TBmpLoader : public TPixmapLoader {
public:
    Ref<TPixmap> loadPixmap(const Ref<TStream>& stream) override { return loadPixmapBMP(stream); }
};

} // namespace tandrel
