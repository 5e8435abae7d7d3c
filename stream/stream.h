// The stream model: raw byte access supplied by each kind of stream, and the typed
// little-endian layer, lines and strings built once on top of it.
#pragma once

#include <cstdint>

#include "runtime/text.h"
#include "stream/stream_error.h"

namespace tandrel {

// Abstract base of all streams: the raw operations each kind of stream supplies.
class TRawStream : public Object {
public:
    // 1 at the end of the stream, else 0; by default when position equals size.
    [[nodiscard]] virtual int32_t eof();
    // The current offset, or -1 when the stream cannot tell.
    [[nodiscard]] virtual int32_t position();
    // The length in bytes; 0 when unknown.
    [[nodiscard]] virtual int32_t size();
    // Moves to an offset; returns the new position, or -1 when the stream cannot seek.
    virtual int32_t seek(int32_t position);
    // Pushes buffered output on.
    virtual void flush();
    // Releases the stream's resource; a second close does nothing.
    virtual void close();
    // Reads up to count bytes; returns how many came (0 at the end or on failure).
    // Raises "Stream is not readable" on a stream that cannot read.
    virtual int32_t read(void* buffer, int32_t count);
    // Writes up to count bytes; returns how many were stored.
    // Raises "Stream is not writeable" on a stream that cannot write.
    virtual int32_t write(const void* buffer, int32_t count);
};

// Every concrete stream derives from TStream. Typed values are little-endian.
class TStream : public TRawStream {
public:
    // Reads count bytes, stopping early only at the end of the stream (the rest of the
    // buffer is left as it was); raises TStreamReadException when a read gives nothing
    // before the end. Returns count.
    virtual int32_t readBytes(void* buffer, int32_t count);
    // Writes count bytes; raises TStreamWriteException when a write stores nothing.
    virtual int32_t writeBytes(const void* buffer, int32_t count);
    // Reads and drops count bytes, as readBytes does. Returns count.
    virtual int32_t skipBytes(int32_t count);

    // Unsigned 8-bit value; 0 at the end of the stream.
    virtual int32_t readByte();
    // Stores the low 8 bits.
    virtual void writeByte(int32_t value);
    // Unsigned 16-bit value.
    virtual int32_t readShort();
    // Stores the low 16 bits.
    virtual void writeShort(int32_t value);
    // Signed 32-bit value.
    virtual int32_t readInt();
    virtual void writeInt(int32_t value);
    // Signed 64-bit value.
    virtual int64_t readLong();
    virtual void writeLong(int64_t value);
    // IEEE single.
    virtual float readFloat();
    virtual void writeFloat(float value);
    // IEEE double.
    virtual double readDouble();
    virtual void writeDouble(double value);

    // One line of bytes up to LF, NUL or the end; CR bytes are dropped. Empty at the end.
    virtual String readLine();
    // The text as bytes, then CR LF; 1 when everything was written, else 0. Never raises
    // the write error itself.
    virtual int32_t writeLine(const String& text);
    // length bytes widened to code units; missing bytes past the end become 0.
    virtual String readString(int32_t length);
    // The text as bytes, without terminator or length.
    virtual void writeString(const String& text);

    // Reads a serialised object; streams that cannot raise "Unable to read object".
    virtual Ref<Object> readObject();
    // Writes a serialised object; streams that cannot raise "Unable to write object".
    virtual void writeObject(const Ref<Object>& object);

private:
    template <class T>
    T readValue();
    template <class T>
    void writeValue(T value);
};

// The free-function forms; each calls the method of the same name on the stream.
int32_t streamEof(const Ref<TStream>& stream);
int32_t streamPosition(const Ref<TStream>& stream);
int32_t streamSize(const Ref<TStream>& stream);
int32_t seekStream(const Ref<TStream>& stream, int32_t position);
void flushStream(const Ref<TStream>& stream);
void closeStream(const Ref<TStream>& stream);
int32_t readBytes(const Ref<TStream>& stream, void* buffer, int32_t count);
int32_t writeBytes(const Ref<TStream>& stream, const void* buffer, int32_t count);
int32_t skipBytes(const Ref<TStream>& stream, int32_t count);
int32_t readByte(const Ref<TStream>& stream);
void writeByte(const Ref<TStream>& stream, int32_t value);
int32_t readShort(const Ref<TStream>& stream);
void writeShort(const Ref<TStream>& stream, int32_t value);
int32_t readInt(const Ref<TStream>& stream);
void writeInt(const Ref<TStream>& stream, int32_t value);
int64_t readLong(const Ref<TStream>& stream);
void writeLong(const Ref<TStream>& stream, int64_t value);
float readFloat(const Ref<TStream>& stream);
void writeFloat(const Ref<TStream>& stream, float value);
double readDouble(const Ref<TStream>& stream);
void writeDouble(const Ref<TStream>& stream, double value);
String readLine(const Ref<TStream>& stream);
int32_t writeLine(const Ref<TStream>& stream, const String& text);
String readString(const Ref<TStream>& stream, int32_t length);
void writeString(const Ref<TStream>& stream, const String& text);
Ref<Object> readObject(const Ref<TStream>& stream);
void writeObject(const Ref<TStream>& stream, const Ref<Object>& object);

// Reads exactly count bytes; false when the stream ends first (what came is kept). A read
// that gives nothing before the end raises TStreamReadException, as readBytes does.
[[nodiscard]] bool readExact(TStream& stream, void* buffer, int32_t count);

// Reads with read(bufferSize) until the end and writes each chunk with writeBytes.
void copyStream(const Ref<TStream>& from, const Ref<TStream>& to, int32_t bufferSize = 65536);
// Moves exactly count bytes with readBytes/writeBytes, at most bufferSize at a time.
void copyBytes(const Ref<TStream>& from, const Ref<TStream>& to, int32_t count,
               int32_t bufferSize = 65536);

} // namespace tandrel
