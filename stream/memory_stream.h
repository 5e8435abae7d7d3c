// A stream over a fixed block of memory that it does not own.
#pragma once

#include <span>

#include "stream/stream.h"

namespace tandrel {

class TMemoryStream : public TStream {
public:
    // The current offset; never beyond the block's end.
    int32_t position() override;
    int32_t size() override;
    // Clamps to 0..size.
    int32_t seek(int32_t position) override;
    // Copies from the block; 0 when not readable or at the end.
    int32_t read(void* buffer, int32_t count) override;
    // Copies into the block, which never grows; 0 when not writeable or at the end.
    int32_t write(const void* buffer, int32_t count) override;

    // A stream at position 0 over size bytes at data; the block must outlive the stream.
    [[nodiscard]] static Ref<TMemoryStream> create(void* data, int32_t size, bool readable,
                                                   bool writeable);
    // A read-only stream over constant bytes.
    [[nodiscard]] static Ref<TMemoryStream> create(const void* data, int32_t size);

protected:
    // Points the stream at a block, position 0.
    void attach(void* data, int32_t size, bool readable, bool writeable);
    // The block every operation works on, looked up on each call so that a block that
    // moves or changes size (a bank's) is followed.
    [[nodiscard]] virtual std::span<uint8_t> block();

private:
    // The block's size as an offset, with the position pulled back inside it.
    int32_t clampedSize(std::span<uint8_t> bytes);

    int32_t position_ = 0;
    int32_t size_ = 0;
    uint8_t* data_ = nullptr;
    bool readable_ = false;
    bool writeable_ = false; // never set for constant bytes
};

} // namespace tandrel
