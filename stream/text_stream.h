// Text over a byte stream: lines and strings in a character encoding, numbers as decimal
// lines, raw bytes as hexadecimal lines; and the program's standard text stream.
#pragma once

#include "stream/forwarding_stream.h"
#include "stream/stream_factory.h"

namespace tandrel {

// Character encodings of a text stream.
inline constexpr int32_t TEXT_LATIN1 = 1;
inline constexpr int32_t TEXT_UTF8 = 2;
inline constexpr int32_t TEXT_UTF16BE = 3;
inline constexpr int32_t TEXT_UTF16LE = 4;

// Bytes in one hexadecimal line of raw data.
inline constexpr int32_t TEXT_HEX_LINE_BYTES = 32;

class TTextStream : public TForwardingStream {
public:
    // Raw bytes: two hexadecimal digits each, 32 bytes to a line.
    int32_t read(void* buffer, int32_t count) override;
    int32_t write(const void* buffer, int32_t count) override;
    // Numbers: one decimal line each (floats "%#.9g", doubles "%#.17lg").
    int32_t readByte() override;
    void writeByte(int32_t value) override;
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
    // Decoded characters up to LF, NUL or the end; CR is dropped anywhere.
    String readLine() override;
    // The text and "\r\n", encoded; always returns 0.
    int32_t writeLine(const String& text) override;
    // length decoded characters.
    String readString(int32_t length) override;
    // Each code unit encoded.
    void writeString(const String& text) override;

    // Decodes one character (16 bits; a four-byte UTF-8 sequence gives 0).
    virtual int32_t readChar();
    // Encodes one 16-bit code unit.
    virtual void writeChar(int32_t character);
    // One byte of the inner stream, 0 at its end.
    virtual int32_t readRawByte();
    // One byte to the inner stream.
    virtual void writeRawByte(int32_t value);
    // Consumes the CR LF or LF after a hexadecimal line being read; raises "Malformed line
    // terminator" for anything else.
    virtual void endBinaryLineRead();
    // Ends a hexadecimal line being written with CR LF.
    virtual void endBinaryLineWrite();

    // A text stream with an encoding (TEXT_*) over stream; null gives null.
    [[nodiscard]] static Ref<TTextStream> createTextStream(Ref<TStream> stream, int32_t encoding);

    int32_t encoding = TEXT_LATIN1; // TEXT_*
    int32_t lineBytes = 0;          // bytes in the current hexadecimal line, 0..32
};

// The text schemes "latin1", "utf8", "utf16be" and "utf16le".
class TTextStreamFactory : public TStreamFactory {
public:
    Ref<TStream> createStream(const Ref<Object>& url, const String& scheme, const String& path,
                              bool readable, bool writeable) override;
};

// Standard input and output as a byte stream; it never reports its end.
class TStandardStream : public TStream {
public:
    int32_t read(void* buffer, int32_t count) override;
    int32_t write(const void* buffer, int32_t count) override;
    void flush() override;
};

// The program's standard text stream: UTF-8 over standard input and output.
[[nodiscard]] TTextStream& standardTextStream();
// Writes a line to standard output and flushes it.
void printLine(const String& text);
// Writes a prompt, flushes, and reads one line from standard input.
[[nodiscard]] String inputLine(const String& prompt);

} // namespace tandrel
