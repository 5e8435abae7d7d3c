// Files built into the executable by tandrel_embed_files (cmake/TandrelEmbed.cmake).
#pragma once

#include <cstdint>
#include <string_view>

namespace tandrel {

// One built-in file; its bytes live in the executable's read-only data.
struct TBuiltInFile {
    std::u16string_view name;   // path relative to the folder it was built from
    const unsigned char* begin; // first byte
    const unsigned char* end;   // one past the last byte

    [[nodiscard]] int32_t size() const { return static_cast<int32_t>(end - begin); }
};

} // namespace tandrel
