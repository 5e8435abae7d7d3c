/*
 * Wraps a C runtime FILE in the stream interface, keeping its own 32-bit copies of the current
 * offset and the file length so that position and size need no system call. fromHandle measures
 * the file once; read and write advance the position, and write grows the size; seek re-reads the
 * true offset; close clears all three.
 */
#include "stream/file_stream.h"

#include <algorithm>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace tandrel {

namespace {

// Offsets beyond 32 bits cannot be told; they are cut to the largest int32.
int32_t offsetOf(long offset) {
    // Example: an offset of 3000000000 reports 2147483647, and ftell's failure value -1 reports 0.
    return offset < 0 ? 0 : offset > INT32_MAX ? INT32_MAX : static_cast<int32_t>(offset);
}

} // namespace

TFileStream::~TFileStream() {
    close();
}

int32_t TFileStream::position() {
    return position_;
}
int32_t TFileStream::size() {
    return size_;
}

int32_t TFileStream::seek(int32_t p) {
    if (!file_) return position_;
    std::fseek(file_, p, SEEK_SET);
    // Asking ftell rather than trusting p keeps position_ right when fseek fails or p is negative.
    position_ = offsetOf(std::ftell(file_));
    return position_;
}

void TFileStream::flush() {
    if (file_) std::fflush(file_);
}

void TFileStream::close() {
    if (!file_) return;
    flush();
    std::fclose(file_);
    position_ = 0;
    size_ = 0;
    file_ = nullptr;
}

void TFileStream::switchDirection(bool writing) {
    // The C standard requires a positioning call between a read and a write on one file; seeking
    // by 0 from the current offset satisfies it without moving.
    if (writing != writing_) std::fseek(file_, 0, SEEK_CUR);
    writing_ = writing;
}

int32_t TFileStream::read(void* buffer, int32_t count) {
    // Keeps position_ + count within INT32_MAX: at position 2147483640 a request for 100 bytes
    // transfers at most 7.
    count = std::min(count, INT32_MAX - position_);
    if (!file_ || count <= 0) return 0;
    switchDirection(false);
    auto n = static_cast<int32_t>(std::fread(buffer, 1, static_cast<size_t>(count), file_));
    position_ += n;
    return n;
}

int32_t TFileStream::write(const void* buffer, int32_t count) {
    count = std::min(count, INT32_MAX - position_);
    if (!file_ || count <= 0) return 0;
    switchDirection(true);
    auto n = static_cast<int32_t>(std::fwrite(buffer, 1, static_cast<size_t>(count), file_));
    position_ += n;
    // Writing past the old end is the only way the size grows here, so size follows the furthest
    // write.
    if (position_ > size_) size_ = position_;
    return n;
}

bool TFileStream::syncToDisk() {
    return file_ && std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
}

Ref<TFileStream> TFileStream::openPath(const String& path, bool readable, bool writeable) {
    String slashed = path;
    for (auto& c : slashed)
        if (c == u'\\') c = u'/';
    const std::string bytes = narrowText(slashed);
    // The C runtime would stop at an embedded NUL and open a shorter name.
    if (bytes.find('\0') != std::string::npos) return nullptr; // no file has such a name
    const char* cmode = "rb";
    int32_t mode = FILE_MODE_READ;
    if (readable && writeable)
        cmode = "r+b", mode = FILE_MODE_READ_WRITE;
    else if (writeable)
        cmode = "wb", mode = FILE_MODE_WRITE;
    std::FILE* file = std::fopen(bytes.c_str(), cmode);
    if (!file) return nullptr;
    struct stat info {};
    if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(file); // a folder opens for reading here but holds no bytes
        return nullptr;
    }
    return fromHandle(file, mode);
}

Ref<TFileStream> TFileStream::fromHandle(std::FILE* file, int32_t mode) {
    auto stream = std::make_shared<TFileStream>();
    stream->file_ = file;
    stream->mode_ = mode;
    const long start = std::ftell(file);
    std::fseek(file, 0, SEEK_END);
    stream->size_ = offsetOf(std::ftell(file));
    // Restores the offset the caller left, or the start when ftell failed.
    std::fseek(file, start < 0 ? 0 : start, SEEK_SET);
    stream->position_ = offsetOf(start);
    return stream;
}

} // namespace tandrel
