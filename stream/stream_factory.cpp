/*
 * Resolves URLs to streams and offers helpers that load or save whole byte arrays, text and
 * objects through them. openStream wraps a stream it is given, treats a string without "::" as a
 * file path, and otherwise splits the string into a lower-cased scheme and the rest, then asks
 * each factory in the chain, newest first, until one returns a stream. Factories link themselves
 * into that chain when constructed, and registerStreamFactory holds the ones startStreams makes,
 * so they stay linked for the whole run.
 */
#include "stream/stream_factory.h"

#include <algorithm>

#include "stream/bank.h"
#include "stream/data_stream.h"
#include "stream/embedded_files.h"
#include "stream/endian_stream.h"
#include "stream/file_stream.h"
#include "stream/forwarding_stream.h"
#include "stream/text_stream.h"

namespace tandrel {

namespace {

// The newest factory; a plain pointer, so that it outlives every factory at exit.
TStreamFactory* chainHead = nullptr;

// The factories that live for the whole run.
std::vector<Ref<TStreamFactory>>& keptFactories() {
    // A function-local static, so the vector exists before the first registration whatever the
    // order of static initialisation.
    static std::vector<Ref<TStreamFactory>> kept;
    return kept;
}

constexpr std::u16string_view SCHEME_SEPARATOR = u"::";

// Only A to Z change, so "UTF8" becomes "utf8" while other code units pass through unchanged; the
// by-value copy is edited and returned.
String lowerAscii(String text) {
    for (auto& c : text)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

} // namespace

// Each new factory becomes the head, so openStream asks the most recently constructed one first.
TStreamFactory::TStreamFactory() : next_(chainHead) {
    chainHead = this;
}

TStreamFactory::~TStreamFactory() {
    // Walks the links by address, so unlinking the head and unlinking an inner factory take the
    // same step; a factory not found leaves the chain unchanged.
    for (TStreamFactory** link = &chainHead; *link; link = &(*link)->next_) {
        if (*link == this) {
            *link = next_;
            break;
        }
    }
}

void registerStreamFactory(Ref<TStreamFactory> factory) {
    keptFactories().push_back(std::move(factory));
}

Ref<TStream> openStream(const Ref<Object>& url, bool readable, bool writeable) {
    // The caller keeps its stream, so it is handed back inside a view whose close leaves the
    // original open.
    if (auto stream = std::dynamic_pointer_cast<TStream>(url))
        return TNonClosingStream::create(stream);
    // An object that is not text gives an empty string, so scheme and path stay empty and the
    // factories see only the object itself.
    const String* text = unboxText(url);
    const String string = text ? *text : String();
    String scheme, path;
    if (!string.empty()) {
        const auto separator = string.find(SCHEME_SEPARATOR);
        if (separator == String::npos) return TFileStream::openPath(string, readable, writeable);
        // For "UTF8::save.txt" the scheme is "utf8" and the path is "save.txt"; only the first
        // "::" splits, so the path may hold further separators.
        scheme = lowerAscii(string.substr(0, separator));
        path = string.substr(separator + SCHEME_SEPARATOR.size());
    }
    for (TStreamFactory* factory = chainHead; factory; factory = factory->next_)
        if (auto stream = factory->createStream(url, scheme, path, readable, writeable))
            return stream;
    return nullptr;
}

Ref<TStream> openStream(const String& url, bool readable, bool writeable) {
    return openStream(boxText(url), readable, writeable);
}

Ref<TStream> readStream(const Ref<Object>& url) {
    return openStream(url, true, false);
}
Ref<TStream> readStream(const String& url) {
    return openStream(url, true, false);
}
Ref<TStream> writeStream(const Ref<Object>& url) {
    return openStream(url, false, true);
}
Ref<TStream> writeStream(const String& url) {
    return openStream(url, false, true);
}

Ref<TStream> openFile(const Ref<Object>& url, bool readable, bool writeable) {
    auto stream = openStream(url, readable, writeable);
    // A stream with a known position is returned as it is; one reporting -1 is copied into memory
    // in 4096-byte chunks and served from a bank stream, which can seek.
    if (!stream || stream->position() != -1) return stream;
    auto bank = std::make_shared<TBank>();
    uint8_t chunk[4096];
    while (!stream->eof()) {
        const int32_t n = stream->read(chunk, sizeof chunk);
        if (n <= 0) break; // a stream that gives nothing more is at its end
        bank->bytes.insert(bank->bytes.end(), chunk, chunk + n);
    }
    return TBankStream::create(bank, readable, writeable);
}

Ref<TStream> openFile(const String& url, bool readable, bool writeable) {
    return openFile(boxText(url), readable, writeable);
}

Ref<TStream> readFile(const Ref<Object>& url) {
    return openFile(url, true, false);
}
Ref<TStream> readFile(const String& url) {
    return openFile(url, true, false);
}
Ref<TStream> writeFile(const Ref<Object>& url) {
    return openFile(url, false, true);
}
Ref<TStream> writeFile(const String& url) {
    return openFile(url, false, true);
}

std::vector<uint8_t> loadByteArray(const Ref<Object>& url) {
    auto stream = readStream(url);
    std::vector<uint8_t> bytes;
    if (!stream) return bytes;
    size_t length = 0;
    bytes.resize(1024);
    while (!stream->eof()) {
        // The buffer grows by half when full (1024, 1536, 2304 and so on); room is capped at
        // INT32_MAX because read takes an int32_t count.
        if (length == bytes.size()) bytes.resize(bytes.size() * 3 / 2);
        const auto room = static_cast<int32_t>(std::min<size_t>(bytes.size() - length, INT32_MAX));
        const int32_t n = stream->read(bytes.data() + length, room);
        if (n <= 0) break; // a stream that gives nothing more is at its end
        length += static_cast<size_t>(n);
    }
    stream->close();
    bytes.resize(length);
    return bytes;
}

std::vector<uint8_t> loadByteArray(const String& url) {
    return loadByteArray(boxText(url));
}

bool saveByteArray(std::span<const uint8_t> bytes, const Ref<Object>& url) {
    // Tested first, so no stream is opened for an array whose length does not fit the int32_t
    // count of writeBytes.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return false;
    auto stream = writeStream(url);
    if (!stream) return false;
    // A write that stores nothing raises TStreamWriteException, so true means only that the URL
    // opened and no error was raised.
    stream->writeBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    stream->close();
    return true;
}

bool saveByteArray(std::span<const uint8_t> bytes, const String& url) {
    return saveByteArray(bytes, boxText(url));
}

String loadText(const Ref<Object>& url) {
    const auto bytes = loadByteArray(url);
    // Each byte becomes one code unit of the same value, so bytes above 0x7F are not decoded as
    // UTF-8.
    return String(bytes.begin(), bytes.end());
}

String loadText(const String& url) {
    return loadText(boxText(url));
}

bool saveText(const String& text, const Ref<Object>& url) {
    const std::string bytes = narrowText(text);
    return saveByteArray(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                         url);
}

bool saveText(const String& text, const String& url) {
    return saveText(text, boxText(url));
}

Ref<Object> loadObject(const Ref<Object>& url) {
    auto stream = readStream(url);
    if (!stream) return nullptr;
    auto object = stream->readObject();
    stream->close();
    return object;
}

Ref<Object> loadObject(const String& url) {
    return loadObject(boxText(url));
}

bool saveObject(const Ref<Object>& object, const Ref<Object>& url) {
    auto stream = writeStream(url);
    if (!stream) return false;
    stream->writeObject(object);
    stream->close();
    return true;
}

bool saveObject(const Ref<Object>& object, const String& url) {
    return saveObject(object, boxText(url));
}

void startStreams() {
    // The flag makes any later call return at once, so no factory is constructed and linked twice.
    static bool started = false;
    if (started) return;
    started = true;
    // Created oldest first, so the text schemes are asked first and "data" last.
    registerStreamFactory(std::make_shared<TDataStreamFactory>());
    registerStreamFactory(std::make_shared<TBankStreamFactory>());
    registerStreamFactory(std::make_shared<TEmbeddedFileFactory>());
    registerStreamFactory(std::make_shared<TEndianStreamFactory>());
    registerStreamFactory(std::make_shared<TTextStreamFactory>());
}

} // namespace tandrel
