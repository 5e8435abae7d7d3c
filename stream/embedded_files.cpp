/*
 * Keeps a process-wide table of named byte blocks that live in the executable and opens them as
 * read-only memory streams for the "incbin" scheme. Registration stores only the pointer, so every
 * lookup hands back the registered bytes themselves.
 */
#include "stream/embedded_files.h"

#include <memory>
#include <unordered_map>

#include "stream/memory_stream.h"

namespace tandrel {

namespace {

std::unordered_map<String, TEmbeddedFile>& registry() {
    // A function-local static is built on first use, so registrations made during the static
    // initialization of other files find it ready.
    static std::unordered_map<String, TEmbeddedFile> files;
    return files;
}

} // namespace

int32_t registerEmbeddedFile(const String& name, const void* data, int32_t size) {
    // try_emplace leaves an existing entry untouched, so the first registration of a name wins; a
    // negative size is stored as 0.
    auto [at, added] = registry().try_emplace(
        name, TEmbeddedFile{name, static_cast<const uint8_t*>(data), size < 0 ? 0 : size});
    return added ? 1 : 0;
}

const TEmbeddedFile* findEmbeddedFile(const String& name) {
    auto at = registry().find(name);
    return at == registry().end() ? nullptr : &at->second;
}

const uint8_t* embeddedFileData(const String& name) {
    const auto* file = findEmbeddedFile(name);
    return file ? file->data : nullptr;
}

int32_t embeddedFileSize(const String& name) {
    const auto* file = findEmbeddedFile(name);
    return file ? file->size : 0;
}

Ref<TStream> TEmbeddedFileFactory::createStream(const Ref<Object>&, const String& scheme,
                                                const String& path, bool readable, bool writeable) {
    if (scheme != u"incbin" || writeable) return nullptr;
    const auto* file = findEmbeddedFile(path);
    if (!file || !file->data) return nullptr;
    return TMemoryStream::create(const_cast<uint8_t*>(file->data), file->size, readable, false);
}

} // namespace tandrel
