// Opening streams by URL: a path on disk, a stream, or scheme "::" rest offered to the
// chain of registered stream factories.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "stream/stream.h"

namespace tandrel {

// Recognises its own schemes (or URL objects) and opens streams for them. Making a factory
// links it in front of the chain that openStream asks, newest first; destroying it unlinks
// it. No factory exists outside the chain.
class TStreamFactory : public Object {
public:
    TStreamFactory();
    TStreamFactory(const TStreamFactory&) = delete;
    TStreamFactory& operator=(const TStreamFactory&) = delete;
    ~TStreamFactory() override;

    // A new stream for the URL, or null when this factory does not handle it. url is the
    // object exactly as it was handed to openStream; scheme is lower-cased.
    [[nodiscard]] virtual Ref<TStream> createStream(const Ref<Object>& url, const String& scheme,
                                                    const String& path, bool readable,
                                                    bool writeable) = 0;

private:
    friend Ref<TStream> openStream(const Ref<Object>& url, bool readable, bool writeable);

    TStreamFactory* next_ = nullptr; // the factory made before this one
};

// Keeps a factory for the whole run, as the start functions do with theirs; it has been in
// the chain since it was made.
void registerStreamFactory(Ref<TStreamFactory> factory);

// Opens a URL: a stream gives a view of it that does not close it; a string with "::" is
// offered to the factories; any other string is a file path. Null when nothing opens it.
[[nodiscard]] Ref<TStream> openStream(const Ref<Object>& url, bool readable, bool writeable);
[[nodiscard]] Ref<TStream> openStream(const String& url, bool readable, bool writeable);
// openStream for reading.
[[nodiscard]] Ref<TStream> readStream(const Ref<Object>& url);
[[nodiscard]] Ref<TStream> readStream(const String& url);
// openStream for writing.
[[nodiscard]] Ref<TStream> writeStream(const Ref<Object>& url);
[[nodiscard]] Ref<TStream> writeStream(const String& url);
// openStream, then a stream that cannot tell its position is read whole into memory so
// that the result can seek.
[[nodiscard]] Ref<TStream> openFile(const Ref<Object>& url, bool readable, bool writeable);
[[nodiscard]] Ref<TStream> openFile(const String& url, bool readable, bool writeable);
// openFile for reading.
[[nodiscard]] Ref<TStream> readFile(const Ref<Object>& url);
[[nodiscard]] Ref<TStream> readFile(const String& url);
// openFile for writing; the game saves its preferences with it.
[[nodiscard]] Ref<TStream> writeFile(const Ref<Object>& url);
[[nodiscard]] Ref<TStream> writeFile(const String& url);

// Everything behind a URL; empty when it cannot be opened.
[[nodiscard]] std::vector<uint8_t> loadByteArray(const Ref<Object>& url);
[[nodiscard]] std::vector<uint8_t> loadByteArray(const String& url);
// Writes bytes to a URL and closes it; false when it cannot be opened, and false without
// opening it for 2^31 bytes or more, which no stream position can describe.
[[nodiscard]] bool saveByteArray(std::span<const uint8_t> bytes, const Ref<Object>& url);
[[nodiscard]] bool saveByteArray(std::span<const uint8_t> bytes, const String& url);
// Everything behind a URL, one code unit per byte.
[[nodiscard]] String loadText(const Ref<Object>& url);
[[nodiscard]] String loadText(const String& url);
// Text as bytes (low 8 bits of each code unit) to a URL; false when it cannot be opened.
[[nodiscard]] bool saveText(const String& text, const Ref<Object>& url);
[[nodiscard]] bool saveText(const String& text, const String& url);
// Reads one serialised object from a URL; null when it cannot be opened.
[[nodiscard]] Ref<Object> loadObject(const Ref<Object>& url);
[[nodiscard]] Ref<Object> loadObject(const String& url);
// Writes one serialised object to a URL; false when it cannot be opened.
[[nodiscard]] bool saveObject(const Ref<Object>& object, const Ref<Object>& url);
[[nodiscard]] bool saveObject(const Ref<Object>& object, const String& url);

// Starts the stream module: registers the factories of the built-in schemes. Safe to call
// again.
void startStreams();

} // namespace tandrel
