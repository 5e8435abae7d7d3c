// Files compiled into the executable, registered by name and opened as "incbin::" name.
#pragma once

#include <cstdint>

#include "runtime/text.h"

namespace tandrel {

// One registered file; its bytes stay where the executable keeps them.
struct TEmbeddedFile {
    String name;                   // compared code unit by code unit
    const uint8_t* data = nullptr; // never copied or freed
    int32_t size = 0;              // byte count
};

// Registers bytes under a name; 1 when added, 0 when the name is taken (the first wins).
int32_t registerEmbeddedFile(const String& name, const void* data, int32_t size);
// The entry of that exact name, or null.
[[nodiscard]] const TEmbeddedFile* findEmbeddedFile(const String& name);
// The entry's bytes, or null when there is no such entry.
[[nodiscard]] const uint8_t* embeddedFileData(const String& name);
// The entry's size, or 0 when there is no such entry.
[[nodiscard]] int32_t embeddedFileSize(const String& name);

} // namespace tandrel

#include "stream/stream_factory.h"

namespace tandrel {

// The "incbin" scheme: a read-only memory stream over a registered file.
class TEmbeddedFileFactory : public TStreamFactory {
public:
    Ref<TStream> createStream(const Ref<Object>& url, const String& scheme, const String& path,
                              bool readable, bool writeable) override;
};

} // namespace tandrel
