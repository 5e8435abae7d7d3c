// A stream over a C runtime file.
#pragma once

#include <cstdio>

#include "stream/stream.h"

namespace tandrel {

// Open modes of a file stream.
inline constexpr int32_t FILE_MODE_READ = 1;
inline constexpr int32_t FILE_MODE_WRITE = 2;
inline constexpr int32_t FILE_MODE_READ_WRITE = 3;

// Offsets are 32-bit: a longer file reports size 2^31 - 1, and a read or write stops short
// rather than move the position past 2^31 - 1.
class TFileStream : public TStream {
public:
    ~TFileStream() override;

    int32_t position() override;
    int32_t size() override;
    int32_t seek(int32_t position) override;
    void flush() override;
    // Flushes and closes the file; afterwards position and size are 0.
    void close() override;
    int32_t read(void* buffer, int32_t count) override;
    int32_t write(const void* buffer, int32_t count) override;

    // Flushes the file and asks the system to put it on disk; false when that fails.
    [[nodiscard]] bool syncToDisk();

    // Opens a path ("\" counts as "/"): readable and writeable "r+b" (never creates),
    // writeable alone "wb" (creates or empties), otherwise "rb". Null when it fails.
    [[nodiscard]] static Ref<TFileStream> openPath(const String& path, bool readable,
                                                   bool writeable);
    // A stream over an open file, starting at the file's current offset.
    [[nodiscard]] static Ref<TFileStream> fromHandle(std::FILE* file, int32_t mode);

    // How the file was opened: FILE_MODE_*.
    [[nodiscard]] int32_t mode() const { return mode_; }
    // The C runtime file, null once closed.
    [[nodiscard]] std::FILE* handle() const { return file_; }

private:
    // Readers and writers of one file must seek between a read and a write.
    void switchDirection(bool writing);

    int32_t position_ = 0;      // the stream's own count of the current offset
    int32_t size_ = 0;          // file length in bytes
    std::FILE* file_ = nullptr; // null once closed
    int32_t mode_ = 0;          // FILE_MODE_*
    bool writing_ = false;      // the last transfer was a write
};

} // namespace tandrel
