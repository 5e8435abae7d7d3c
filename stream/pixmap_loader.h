// Picture loaders: each is offered the same stream from the same start until one of them
// recognises the data and returns a pixmap.
#pragma once

#include "stream/pixmap.h"
#include "stream/stream.h"

namespace tandrel {

// Recognises one picture format and decodes it.
class TPixmapLoader : public Object {
public:
    // The decoded picture, or null when the data is not of this loader's format or is
    // damaged. May raise TStreamException when the stream fails.
    [[nodiscard]] virtual Ref<TPixmap> loadPixmap(const Ref<TStream>& stream) = 0;
};

// Puts a loader at the head of the list: the newest loader is tried first.
void registerPixmapLoader(Ref<TPixmapLoader> loader);

// Opens a URL and tries every loader from the stream's start position; null when the URL
// cannot be opened, the stream cannot tell its position, or no loader accepts the data.
[[nodiscard]] Ref<TPixmap> loadPixmap(const Ref<Object>& url);
[[nodiscard]] Ref<TPixmap> loadPixmap(const String& url);

// Starts the picture loaders: the stream module, then the BMP, JPEG, PNG and TGA loaders
// in that order, so that they are tried TGA, PNG, JPEG, BMP. Safe to call again.
void startPixmapLoaders();

} // namespace tandrel
