/*
 * Keeps one list of picture loaders for the whole process and runs a URL's stream past them from
 * newest to oldest. Before each attempt the stream is rewound to the position it had when opened,
 * and the first pixmap any loader returns ends the search.
 */
#include "stream/pixmap_loader.h"

#include <vector>

#include "stream/bmp_loader.h"
#include "stream/jpeg_loader.h"
#include "stream/png_loader.h"
#include "stream/stream_factory.h"
#include "stream/tga_loader.h"

namespace tandrel {

namespace {

std::vector<Ref<TPixmapLoader>>& loaders() {
    static std::vector<Ref<TPixmapLoader>> list; // oldest first; tried from the back
    return list;
}

} // namespace

void registerPixmapLoader(Ref<TPixmapLoader> loader) {
    loaders().push_back(std::move(loader));
}

Ref<TPixmap> loadPixmap(const Ref<Object>& url) {
    auto stream = readStream(url);
    if (!stream) return nullptr;
    const int32_t start = stream->position();
    Ref<TPixmap> pixmap;
    if (start != -1) {
        const auto& list = loaders();
        // Each attempt seeks back to start because a loader that declined may already have
        // consumed bytes; a TStreamException only moves on to the next loader.
        for (auto at = list.rbegin(); at != list.rend() && !pixmap; ++at) {
            stream->seek(start);
            try {
                pixmap = (*at)->loadPixmap(stream);
            } catch (const TStreamException&) {
                // the stream failed under this loader: the next one may still read it
            }
        }
    }
    stream->close();
    return pixmap;
}

Ref<TPixmap> loadPixmap(const String& url) {
    return loadPixmap(boxText(url));
}

// The static flag turns repeat calls into no-ops. The pixmap data type is registered before any
// loader is added.
void startPixmapLoaders() {
    static bool started = false;
    if (started) return;
    started = true;
    startStreams();
    (void)pixmapDataType();
    registerPixmapLoader(std::make_shared<TBmpLoader>());
    registerPixmapLoader(std::make_shared<TJpegLoader>());
    registerPixmapLoader(std::make_shared<TPngLoader>());
    registerPixmapLoader(std::make_shared<TTgaLoader>());
}

} // namespace tandrel
