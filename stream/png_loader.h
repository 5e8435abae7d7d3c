// The PNG picture loader and writer, on libpng.
#pragma once

#include "stream/pixmap_loader.h"

namespace tandrel {

// Decodes a PNG picture from the stream's position: 16-bit samples cut to 8, palettes and
// low-depth grey expanded, transparency chunks made into alpha. Grey gives PIXEL_I8, RGB
// PIXEL_RGB888, RGB with alpha and grey with alpha PIXEL_RGBA8888. Null when the data is
// not PNG or is damaged.
[[nodiscard]] Ref<TPixmap> loadPixmapPNG(const Ref<TStream>& stream);

// Writes a pixmap as PNG with the given zlib compression level (0..9); false when the URL
// cannot be opened or writing fails.
[[nodiscard]] bool savePixmapPNG(const TPixmap& pixmap, const String& url, int32_t compression = 6);

// The PNG loader of the loader list.
class TPngLoader : public TPixmapLoader {
public:
    Ref<TPixmap> loadPixmap(const Ref<TStream>& stream) override { return loadPixmapPNG(stream); }
};

} // namespace tandrel
