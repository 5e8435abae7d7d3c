/*
 * Provides the byte-stream layer. TRawStream's defaults describe a stream that cannot seek, tell
 * its length, read or write. TStream builds looping block transfers, little-endian typed values,
 * text lines and strings on top of the virtual read and write. The free functions raise the
 * null-object error for a null stream and otherwise call the member of the same name, while
 * readExact, copyStream and copyBytes move data with their own rules for when the data runs out.
 */
#include "stream/stream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace tandrel {

// Compares the virtual position and size; with both left at these defaults, -1 never equals 0, so
// eof returns 0.
int32_t TRawStream::eof() {
    return position() == size() ? 1 : 0;
}
int32_t TRawStream::position() {
    return -1;
}
int32_t TRawStream::size() {
    return 0;
}
int32_t TRawStream::seek(int32_t) {
    return -1;
}
void TRawStream::flush() {}
void TRawStream::close() {}
int32_t TRawStream::read(void*, int32_t) {
    throw Error(MSG_NOT_READABLE);
}
int32_t TRawStream::write(const void*, int32_t) {
    throw Error(MSG_NOT_WRITEABLE);
}

// Stops quietly at end of stream and still returns count, leaving the rest of buffer unchanged;
// readValue and readString clear their buffers first for that reason. A read of zero or fewer
// bytes before the end raises TStreamReadException.
int32_t TStream::readBytes(void* buffer, int32_t count) {
    auto* at = static_cast<uint8_t*>(buffer);
    int32_t remaining = count;
    while (remaining > 0 && !eof()) {
        int32_t n = read(at, remaining);
        if (n <= 0) throw TStreamReadException();
        n = std::min(n, remaining);
        at += n;
        remaining -= n;
    }
    return count;
}

// Loops until every byte is accepted; a write returning zero or less raises TStreamWriteException.
int32_t TStream::writeBytes(const void* buffer, int32_t count) {
    const auto* at = static_cast<const uint8_t*>(buffer);
    int32_t remaining = count;
    while (remaining > 0) {
        int32_t n = write(at, remaining);
        if (n <= 0) throw TStreamWriteException();
        n = std::min(n, remaining);
        at += n;
        remaining -= n;
    }
    return count;
}

// Discards through a 1024-byte scratch buffer, so it needs no seek; like readBytes it stops at end
// and returns count regardless.
int32_t TStream::skipBytes(int32_t count) {
    uint8_t scratch[1024];
    int32_t remaining = count;
    while (remaining > 0 && !eof()) {
        int32_t n = read(scratch, std::min<int32_t>(remaining, sizeof scratch));
        if (n <= 0) throw TStreamReadException();
        remaining -= std::min(n, remaining);
    }
    return count;
}

// Typed values are stored least significant byte first whatever the host's byte order.
template <class T>
T TStream::readValue() {
    // Zero-initialised so a value cut short by end of stream keeps zero high bytes: an int32 whose
    // stream ends after 0x34, 0x12 reads as 0x1234.
    uint8_t bytes[sizeof(T)] = {};
    readBytes(bytes, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(bytes, bytes + sizeof(T));
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

template <class T>
void TStream::writeValue(T value) {
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(bytes, bytes + sizeof(T));
    writeBytes(bytes, sizeof(T));
}

// The byte and short readers zero-extend, so a byte 0xFF reads as 255, not -1; the writers keep
// only the low 8 or 16 bits.
int32_t TStream::readByte() {
    return readValue<uint8_t>();
}
void TStream::writeByte(int32_t value) {
    writeValue(static_cast<uint8_t>(value));
}
int32_t TStream::readShort() {
    return readValue<uint16_t>();
}
void TStream::writeShort(int32_t value) {
    writeValue(static_cast<uint16_t>(value));
}
int32_t TStream::readInt() {
    return readValue<int32_t>();
}
void TStream::writeInt(int32_t value) {
    writeValue(value);
}
int64_t TStream::readLong() {
    return readValue<int64_t>();
}
void TStream::writeLong(int64_t value) {
    writeValue(value);
}
float TStream::readFloat() {
    return readValue<float>();
}
void TStream::writeFloat(float value) {
    writeValue(value);
}
double TStream::readDouble() {
    return readValue<double>();
}
void TStream::writeDouble(double value) {
    writeValue(value);
}

// Reads one byte at a time until a zero byte, a line feed or a read that returns anything other
// than 1. It drops carriage returns and widens each byte to one character, without keeping the
// terminator.
String TStream::readLine() {
    String line;
    uint8_t byte;
    while (read(&byte, 1) == 1 && byte != 0 && byte != 10)
        if (byte != 13) line.push_back(byte);
    return line;
}

// Uses write, not writeBytes, so a partial write returns 0 instead of retrying; lines end with
// carriage return and line feed.
int32_t TStream::writeLine(const String& text) {
    const std::string bytes = narrowText(text);
    const auto length = static_cast<int32_t>(bytes.size());
    if (write(bytes.data(), length) != length) return 0;
    return write("\r\n", 2) == 2 ? 1 : 0;
}

// A negative length reads nothing; bytes missing at end of stream come out as zero characters.
String TStream::readString(int32_t length) {
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max(length, 0)), 0);
    readBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    return String(bytes.begin(), bytes.end());
}

void TStream::writeString(const String& text) {
    const std::string bytes = narrowText(text);
    writeBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
}

Ref<Object> TStream::readObject() {
    throw Error(MSG_UNABLE_TO_READ_OBJECT);
}
void TStream::writeObject(const Ref<Object>&) {
    throw Error(MSG_UNABLE_TO_WRITE_OBJECT);
}

namespace {

TStream& use(const Ref<TStream>& stream) {
    if (!stream) throw Error(MSG_NULL_OBJECT);
    return *stream;
}

} // namespace

int32_t streamEof(const Ref<TStream>& s) {
    return use(s).eof();
}
int32_t streamPosition(const Ref<TStream>& s) {
    return use(s).position();
}
int32_t streamSize(const Ref<TStream>& s) {
    return use(s).size();
}
int32_t seekStream(const Ref<TStream>& s, int32_t position) {
    return use(s).seek(position);
}
void flushStream(const Ref<TStream>& s) {
    use(s).flush();
}
void closeStream(const Ref<TStream>& s) {
    use(s).close();
}
int32_t readBytes(const Ref<TStream>& s, void* b, int32_t n) {
    return use(s).readBytes(b, n);
}
int32_t writeBytes(const Ref<TStream>& s, const void* b, int32_t n) {
    return use(s).writeBytes(b, n);
}
int32_t skipBytes(const Ref<TStream>& s, int32_t n) {
    return use(s).skipBytes(n);
}
int32_t readByte(const Ref<TStream>& s) {
    return use(s).readByte();
}
void writeByte(const Ref<TStream>& s, int32_t v) {
    use(s).writeByte(v);
}
int32_t readShort(const Ref<TStream>& s) {
    return use(s).readShort();
}
void writeShort(const Ref<TStream>& s, int32_t v) {
    use(s).writeShort(v);
}
int32_t readInt(const Ref<TStream>& s) {
    return use(s).readInt();
}
void writeInt(const Ref<TStream>& s, int32_t v) {
    use(s).writeInt(v);
}
int64_t readLong(const Ref<TStream>& s) {
    return use(s).readLong();
}
void writeLong(const Ref<TStream>& s, int64_t v) {
    use(s).writeLong(v);
}
float readFloat(const Ref<TStream>& s) {
    return use(s).readFloat();
}
void writeFloat(const Ref<TStream>& s, float v) {
    use(s).writeFloat(v);
}
double readDouble(const Ref<TStream>& s) {
    return use(s).readDouble();
}
void writeDouble(const Ref<TStream>& s, double v) {
    use(s).writeDouble(v);
}
String readLine(const Ref<TStream>& s) {
    return use(s).readLine();
}
int32_t writeLine(const Ref<TStream>& s, const String& text) {
    return use(s).writeLine(text);
}
String readString(const Ref<TStream>& s, int32_t length) {
    return use(s).readString(length);
}
void writeString(const Ref<TStream>& s, const String& text) {
    use(s).writeString(text);
}
Ref<Object> readObject(const Ref<TStream>& s) {
    return use(s).readObject();
}
void writeObject(const Ref<TStream>& s, const Ref<Object>& object) {
    use(s).writeObject(object);
}

// Unlike readBytes, reports a short read: false when it happens at end of stream,
// TStreamReadException elsewhere; bytes already read stay in buffer.
bool readExact(TStream& stream, void* buffer, int32_t count) {
    auto* at = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        const int32_t n = stream.read(at, count);
        if (n <= 0) {
            if (stream.eof()) return false;
            throw TStreamReadException();
        }
        at += std::min(n, count);
        count -= std::min(n, count);
    }
    return true;
}

// Copies until end of stream or a read yields nothing; a buffer size below 1 becomes 1.
void copyStream(const Ref<TStream>& from, const Ref<TStream>& to, int32_t bufferSize) {
    std::vector<uint8_t> buffer(static_cast<size_t>(std::max(bufferSize, 1)));
    while (!use(from).eof()) {
        int32_t n = from->read(buffer.data(), static_cast<int32_t>(buffer.size()));
        if (n <= 0) break; // a stream that stops giving bytes short of its end is done
        use(to).writeBytes(buffer.data(), n);
    }
}

// Moves count bytes in blocks of at most bufferSize; a count of zero or less copies nothing.
void copyBytes(const Ref<TStream>& from, const Ref<TStream>& to, int32_t count,
               int32_t bufferSize) {
    std::vector<uint8_t> buffer(static_cast<size_t>(std::max(bufferSize, 1)));
    while (count > 0) {
        const int32_t n = std::min(count, static_cast<int32_t>(buffer.size()));
        use(from).readBytes(buffer.data(), n);
        use(to).writeBytes(buffer.data(), n);
        count -= n;
    }
}

} // namespace tandrel
