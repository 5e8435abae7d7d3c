#include "stream/memory_stream.h"

#include <algorithm>
#include <cstring>

namespace tandrel {

int32_t TMemoryStream::position() {
    return position_;
}
int32_t TMemoryStream::size() {
    return size_;
}

int32_t TMemoryStream::seek(int32_t p) {
    position_ = std::clamp(p, 0, size_);
    return position_;
}

int32_t TMemoryStream::read(void* buffer, int32_t count) {
    if (count <= 0 || !readable_) return 0;
    count = std::min(count, size_ - position_);
    if (count <= 0) return 0;
    std::memcpy(buffer, data_ + position_, static_cast<size_t>(count));
    position_ += count;
    return count;
}

int32_t TMemoryStream::write(const void* buffer, int32_t count) {
    if (count <= 0 || !writeable_) return 0;
    count = std::min(count, size_ - position_);
    if (count <= 0) return 0;
    std::memcpy(data_ + position_, buffer, static_cast<size_t>(count));
    position_ += count;
    return count;
}

void TMemoryStream::attach(void* data, int32_t size, bool readable, bool writeable) {
    position_ = 0;
    data_ = static_cast<uint8_t*>(data);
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
