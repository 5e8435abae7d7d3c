/*
 * Presents a caller-owned block of bytes as a fixed-size stream: reads and writes copy between the
 * block and the caller's buffer and never resize it. Every operation asks block() for the current
 * span and clamps the position to it, so a subclass whose block moves or shrinks keeps the
 * position inside its bytes.
 */
#include "stream/memory_stream.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace tandrel {

std::span<uint8_t> TMemoryStream::block() {
    return {data_, static_cast<size_t>(size_)};
}

int32_t TMemoryStream::clampedSize(std::span<uint8_t> bytes) {
    const auto size = static_cast<int32_t>(std::min<size_t>(bytes.size(), INT32_MAX));
    // Example: at position 100, a block that shrank to 60 bytes moves the position to 60.
    position_ = std::min(position_, size);
    return size;
}

int32_t TMemoryStream::position() {
    (void)clampedSize(block());
    return position_;
}
int32_t TMemoryStream::size() {
    return clampedSize(block());
}

int32_t TMemoryStream::seek(int32_t p) {
    position_ = std::clamp(p, 0, clampedSize(block()));
    return position_;
}

int32_t TMemoryStream::read(void* buffer, int32_t count) {
    if (count <= 0 || !readable_) return 0;
    const auto bytes = block();
    // Copies only what lies between the position and the end: with 10 bytes left, a request for 50
    // gives 10.
    count = std::min(count, clampedSize(bytes) - position_);
    if (count <= 0) return 0;
    std::memcpy(buffer, bytes.data() + position_, static_cast<size_t>(count));
    position_ += count;
    return count;
}

int32_t TMemoryStream::write(const void* buffer, int32_t count) {
    if (count <= 0 || !writeable_) return 0;
    const auto bytes = block();
    count = std::min(count, clampedSize(bytes) - position_);
    if (count <= 0) return 0;
    std::memcpy(bytes.data() + position_, buffer, static_cast<size_t>(count));
    position_ += count;
    return count;
}

void TMemoryStream::attach(void* data, int32_t size, bool readable, bool writeable) {
    position_ = 0;
    data_ = static_cast<uint8_t*>(data);
    // A null block counts as empty whatever size says, and a negative size counts as 0.
    size_ = data ? std::max(size, 0) : 0;
    readable_ = readable;
    writeable_ = writeable;
}

Ref<TMemoryStream> TMemoryStream::create(void* data, int32_t size, bool readable, bool writeable) {
    auto stream = std::make_shared<TMemoryStream>();
    stream->attach(data, size, readable, writeable);
    return stream;
}

Ref<TMemoryStream> TMemoryStream::create(const void* data, int32_t size) {
    // Never written through: writeable stays false.
    return create(const_cast<void*>(data), size, true, false);
}

} // namespace tandrel
