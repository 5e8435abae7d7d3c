// Byte order: a stream that reverses the bytes of its multi-byte typed values, and the
// "bigendian" and "littleendian" schemes.
#pragma once

#include "stream/forwarding_stream.h"
#include "stream/stream_factory.h"

namespace tandrel {

// Reads and writes shorts, ints, longs, floats and doubles most significant byte first;
// bytes, lines and strings pass through unchanged.
class TSwapEndianStream : public TForwardingStream {
public:
    int32_t readShort() override;
    void writeShort(int32_t value) override;
    int32_t readInt() override;
    void writeInt(int32_t value) override;
    int64_t readLong() override;
    void writeLong(int64_t value) override;
    float readFloat() override;
    void writeFloat(float value) override;
    double readDouble() override;
    void writeDouble(double value) override;

    // A byte-swapping view of stream; null gives null.
    [[nodiscard]] static Ref<TSwapEndianStream> create(Ref<TStream> stream);
};

// "bigendian" swaps; "littleendian" is the stream itself, the host's own order.
class TEndianStreamFactory : public TStreamFactory {
public:
    Ref<TStream> createStream(const Ref<Object>& url, const String& scheme, const String& path,
                              bool readable, bool writeable) override;
};

} // namespace tandrel
