// Streams that hand every operation on to an inner stream.
#pragma once

#include "stream/stream.h"

namespace tandrel {

// Forwards each raw and typed operation to the inner stream; readBytes, writeBytes,
// skipBytes, readLong and writeLong keep the inherited forms over the forwarded read/write.
class TForwardingStream : public TStream {
public:
    int32_t eof() override;
    int32_t position() override;
    int32_t size() override;
    int32_t seek(int32_t position) override;
    void flush() override;
    void close() override;
    int32_t read(void* buffer, int32_t count) override;
    int32_t write(const void* buffer, int32_t count) override;
    int32_t readByte() override;
    void writeByte(int32_t value) override;
    int32_t readShort() override;
    void writeShort(int32_t value) override;
    int32_t readInt() override;
    void writeInt(int32_t value) override;
    float readFloat() override;
    void writeFloat(float value) override;
    double readDouble() override;
    void writeDouble(double value) override;
    String readLine() override;
    int32_t writeLine(const String& text) override;
    String readString(int32_t length) override;
    void writeString(const String& text) override;
    Ref<Object> readObject() override;
    void writeObject(const Ref<Object>& object) override;

    // Replaces the inner stream, releasing the old one.
    virtual void setStream(Ref<TStream> stream);

    Ref<TStream> inner; // the stream every operation goes to; null until setStream

protected:
    // The inner stream; a detached stream raises the null-object error.
    TStream& target();
};

// A view of a stream that detaches instead of closing it, so that closing the view leaves
// the caller's stream open.
class TNonClosingStream : public TForwardingStream {
public:
    // Detaches from the inner stream, which stays open.
    void close() override;
    // A view of stream.
    [[nodiscard]] static Ref<TNonClosingStream> create(Ref<TStream> stream);
};

} // namespace tandrel
