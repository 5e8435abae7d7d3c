/*
 * Layers a text format over a target stream. Characters are coded as Latin-1, UTF-8 or UTF-16 in
 * either byte order; typed numbers are written and read as decimal lines; raw bytes pass as pairs
 * of hex digits, broken by CR LF after TEXT_HEX_LINE_BYTES bytes. lineBytes counts the bytes on
 * the open hex line, and every line or string operation first closes a partial hex line, so text
 * starts on a fresh line. A factory maps four scheme names onto it, and a UTF-8 instance over
 * stdin and stdout serves printLine and inputLine.
 */
#include "stream/text_stream.h"

#include <cstdio>

namespace tandrel {

namespace {

// Values 0 to 9 map to 0x30 to 0x39; for 10 the sum 0x3A passes 0x39, so 7 is added to give 0x41,
// and 15 gives 0x46.
int32_t hexDigitCode(int32_t value) {
    return value + 0x30 + (value + 0x30 > 0x39 ? 7 : 0);
}

// The inverse for digits and upper-case letters: 0x41 gives 17, which is above 9, so 7 is taken
// off to give 10.
int32_t hexDigitValue(int32_t code) {
    int32_t value = code - 0x30;
    return value > 9 ? value - 7 : value;
}

} // namespace

int32_t TTextStream::readRawByte() {
    return target().readByte();
}
void TTextStream::writeRawByte(int32_t value) {
    target().writeByte(value);
}

int32_t TTextStream::readChar() {
    const int32_t a = readRawByte();
    switch (encoding) {
    case TEXT_UTF8: {
        if (a < 0x80) return a;
        const int32_t b = readRawByte();
        // Two-byte form: 0xC3 0xA9 gives 3*64 + 0x29 = 233 (0xE9).
        if (a < 0xE0) return ((a - 0xC0) * 64 + (b - 0x80)) & 0xFFFF;
        const int32_t c = readRawByte();
        // Three-byte form: 0xE2 0x82 0xAC gives 2*4096 + 2*64 + 0x2C = 0x20AC.
        if (a < 0xF0) return ((a - 0xE0) * 4096 + (b - 0x80) * 64 + (c - 0x80)) & 0xFFFF;
        // A lead byte of 0xF0 or above consumes three bytes in all and yields 0.
        return 0;
    }
    case TEXT_UTF16BE:
        return a * 256 + readRawByte();
    case TEXT_UTF16LE:
        return readRawByte() * 256 + a;
    default:
        return a;
    }
}

void TTextStream::writeChar(int32_t character) {
    // Only 16 bits are kept, so UTF-8 output never needs more than three bytes; 0xE9 goes out as
    // 0xC0+3 and 0x80+41, that is 0xC3 0xA9.
    const int32_t c = character & 0xFFFF;
    switch (encoding) {
    case TEXT_UTF8:
        if (c < 0x80) {
            writeRawByte(c);
        } else if (c < 0x800) {
            writeRawByte(0xC0 + c / 64);
            writeRawByte(0x80 + c % 64);
        } else {
            writeRawByte(0xE0 + c / 4096);
            writeRawByte(0x80 + c / 64 % 64);
            writeRawByte(0x80 + c % 64);
        }
        break;
    case TEXT_UTF16BE:
        writeRawByte(c / 256);
        writeRawByte(c % 256);
        break;
    case TEXT_UTF16LE:
        writeRawByte(c % 256);
        writeRawByte(c / 256);
        break;
    default:
        // Latin-1 and any unrecognised encoding keep only the low 8 bits.
        writeRawByte(c & 0xFF);
    }
}

void TTextStream::endBinaryLineRead() {
    // Nothing is expected at the start of a line; otherwise the target must hold LF or CR LF, and
    // anything else raises a plain Error rather than a stream error.
    if (lineBytes == 0) return;
    int32_t byte = readRawByte();
    if (byte == 13) byte = readRawByte();
    if (byte != 10) throw Error(MSG_MALFORMED_LINE_END);
    lineBytes = 0;
}

void TTextStream::endBinaryLineWrite() {
    if (lineBytes == 0) return;
    writeRawByte(13);
    writeRawByte(10);
    lineBytes = 0;
}

int32_t TTextStream::read(void* buffer, int32_t count) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    for (int32_t i = 0; i < count; ++i) {
        // A full hex line must have its terminator consumed before the next byte's digits are
        // read.
        if (lineBytes == TEXT_HEX_LINE_BYTES) endBinaryLineRead();
        // Two digits per byte, high first: "3F" gives 3*16 + 15 = 63.
        const int32_t high = hexDigitValue(readRawByte());
        const int32_t low = hexDigitValue(readRawByte());
        bytes[i] = static_cast<uint8_t>(high * 16 + low);
        ++lineBytes;
    }
    return count;
}

int32_t TTextStream::write(const void* buffer, int32_t count) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    for (int32_t i = 0; i < count; ++i) {
        writeRawByte(hexDigitCode(bytes[i] >> 4));
        writeRawByte(hexDigitCode(bytes[i] & 15));
        // The terminator goes out as soon as a line fills, so writing a whole number of lines
        // leaves lineBytes at 0.
        if (++lineBytes == TEXT_HEX_LINE_BYTES) endBinaryLineWrite();
    }
    return count;
}

String TTextStream::readLine() {
    endBinaryLineRead();
    String line;
    while (!eof()) {
        const int32_t c = readChar();
        // NUL or LF ends the line; CR is dropped, so CR LF and LF endings read the same.
        if (c == 0 || c == 10) break;
        if (c != 13) line.push_back(static_cast<char16_t>(c));
    }
    return line;
}

int32_t TTextStream::writeLine(const String& text) {
    endBinaryLineWrite();
    writeString(text);
    writeString(u"\r\n");
    return 0;
}

String TTextStream::readString(int32_t length) {
    endBinaryLineRead();
    String text;
    // Counts characters, not bytes: in UTF-16 this takes 2*length bytes from the target.
    for (int32_t i = 0; i < length; ++i) text.push_back(static_cast<char16_t>(readChar()));
    return text;
}

void TTextStream::writeString(const String& text) {
    endBinaryLineWrite();
    for (char16_t c : text) writeChar(c);
}

// Each typed value occupies a whole line of decimal text, whatever its binary width, and the
// writers below produce lines in the same form.
int32_t TTextStream::readByte() {
    return textToInt(readLine());
}
int32_t TTextStream::readShort() {
    return textToInt(readLine());
}
int32_t TTextStream::readInt() {
    return textToInt(readLine());
}
int64_t TTextStream::readLong() {
    return textToLong(readLine());
}
float TTextStream::readFloat() {
    return textToFloat(readLine());
}
double TTextStream::readDouble() {
    return textToDouble(readLine());
}
void TTextStream::writeByte(int32_t value) {
    writeLine(intToText(value));
}
void TTextStream::writeShort(int32_t value) {
    writeLine(intToText(value));
}
void TTextStream::writeInt(int32_t value) {
    writeLine(intToText(value));
}
void TTextStream::writeLong(int64_t value) {
    writeLine(longToText(value));
}
void TTextStream::writeFloat(float value) {
    writeLine(floatToText(value));
}
void TTextStream::writeDouble(double value) {
    writeLine(doubleToText(value));
}

Ref<TTextStream> TTextStream::createTextStream(Ref<TStream> stream, int32_t encoding) {
    // A null target gives null, so when the path cannot be opened the factory returns null and
    // openStream goes on to older factories.
    if (!stream) return nullptr;
    auto text = std::make_shared<TTextStream>();
    text->encoding = encoding;
    text->setStream(std::move(stream));
    return text;
}

Ref<TStream> TTextStreamFactory::createStream(const Ref<Object>&, const String& scheme,
                                              const String& path, bool readable, bool writeable) {
    int32_t encoding = 0;
    if (scheme == u"latin1")
        encoding = TEXT_LATIN1;
    else if (scheme == u"utf8")
        encoding = TEXT_UTF8;
    else if (scheme == u"utf16be")
        encoding = TEXT_UTF16BE;
    else if (scheme == u"utf16le")
        encoding = TEXT_UTF16LE;
    else
        return nullptr;
    // The rest of the URL is opened again through openStream, so it may be a file path or a URL
    // with another scheme.
    return TTextStream::createTextStream(openStream(path, readable, writeable), encoding);
}

int32_t TStandardStream::read(void* buffer, int32_t count) {
    // A non-positive count returns 0 without calling into the C streams.
    if (count <= 0) return 0;
    return static_cast<int32_t>(std::fread(buffer, 1, static_cast<size_t>(count), stdin));
}

int32_t TStandardStream::write(const void* buffer, int32_t count) {
    if (count <= 0) return 0;
    return static_cast<int32_t>(std::fwrite(buffer, 1, static_cast<size_t>(count), stdout));
}

void TStandardStream::flush() {
    std::fflush(stdout);
}

TTextStream& standardTextStream() {
    // Created once on first use and kept for the run; every caller shares its encoding and its
    // lineBytes state.
    static const Ref<TTextStream> standard =
        TTextStream::createTextStream(std::make_shared<TStandardStream>(), TEXT_UTF8);
    return *standard;
}

void printLine(const String& text) {
    auto& out = standardTextStream();
    out.writeLine(text);
    out.flush();
}

String inputLine(const String& prompt) {
    auto& io = standardTextStream();
    io.writeString(prompt);
    io.flush();
    return io.readLine();
}

} // namespace tandrel
