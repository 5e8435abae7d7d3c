/*
 * Wraps a stream so that its multi-byte typed values are read and written with their bytes
 * reversed, and maps the "bigendian" and "littleendian" schemes onto that wrapper or onto the
 * plain stream. Each typed call fetches or sends the value through the forwarding base and swaps
 * it on the way.
 */
#include "stream/endian_stream.h"

#include <bit>
#include <cstring>

namespace tandrel {

namespace {

template <class T>
T swapped(T value) {
    // Copying through a byte array reverses the bytes of any type, floats included, without
    // reinterpreting the value; for 4 bytes, 0x11223344 becomes 0x44332211.
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

} // namespace

int32_t TSwapEndianStream::readShort() {
    // Only the low 16 bits are swapped, so a short read as 0x1234 comes back as 0x3412.
    return swapped(static_cast<uint16_t>(TForwardingStream::readShort()));
}
void TSwapEndianStream::writeShort(int32_t v) {
    TForwardingStream::writeShort(swapped(static_cast<uint16_t>(v)));
}
int32_t TSwapEndianStream::readInt() {
    return swapped(TForwardingStream::readInt());
}
void TSwapEndianStream::writeInt(int32_t v) {
    TForwardingStream::writeInt(swapped(v));
}
int64_t TSwapEndianStream::readLong() {
    return swapped(TForwardingStream::readLong());
}
void TSwapEndianStream::writeLong(int64_t v) {
    TForwardingStream::writeLong(swapped(v));
}
float TSwapEndianStream::readFloat() {
    return swapped(TForwardingStream::readFloat());
}
void TSwapEndianStream::writeFloat(float v) {
    TForwardingStream::writeFloat(swapped(v));
}
double TSwapEndianStream::readDouble() {
    return swapped(TForwardingStream::readDouble());
}
void TSwapEndianStream::writeDouble(double v) {
    TForwardingStream::writeDouble(swapped(v));
}

Ref<TSwapEndianStream> TSwapEndianStream::create(Ref<TStream> stream) {
    // A null stream gives null rather than a wrapper whose every call would raise the null-object
    // error.
    if (!stream) return nullptr;
    auto swapper = std::make_shared<TSwapEndianStream>();
    swapper->setStream(std::move(stream));
    return swapper;
}

Ref<TStream> TEndianStreamFactory::createStream(const Ref<Object>&, const String& scheme,
                                                const String& path, bool readable, bool writeable) {
    if (scheme == u"bigendian")
        return TSwapEndianStream::create(openStream(path, readable, writeable));
    if (scheme == u"littleendian") return openStream(path, readable, writeable);
    return nullptr;
}

} // namespace tandrel
