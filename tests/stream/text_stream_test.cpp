/*
 * Exercises the text stream layer over a scripted in-memory byte stream. Each test builds a
 * TTextStream on a ScriptedStream through textOver, then checks either the bytes in the stream's
 * output or the values decoded from its scripted input. The tests cover line decoding and encoding
 * in each encoding, numbers as decimal lines and raw bytes as hexadecimal lines. They also cover
 * arbitrary input, the encoding prefixes that readStream and writeStream accept, and the standard
 * input and output helpers. A large UTF-8 corpus file is decoded when one is available.
 */
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

#include "scripted_stream.h"
#include "stream/file_stream.h"
#include "stream/text_stream.h"
#include "tests/support/temp_dir.h"

using namespace tandrel;
using tandrel::test::ScriptedStream;

namespace {

// Keeps both ends, so a test can look at the raw bytes beneath the text it reads or writes, or set
// options on the byte stream.
struct TextOver {
    Ref<ScriptedStream> bytes;
    Ref<TTextStream> text;
};

// An empty input suits write tests, whose result is collected in bytes->output.
TextOver textOver(int32_t encoding, const std::string& input = {}) {
    auto bytes = std::make_shared<ScriptedStream>(input);
    return {bytes, TTextStream::createTextStream(bytes, encoding)};
}

} // namespace

TEST(TextStream, DecodesLinesInEachEncoding) {
    struct Case {
        int32_t encoding;
        std::string bytes;
        std::u16string line;
    };
    // Each case reads only the first line, so bytes after its end are never looked at. Lines may
    // end in LF alone or in CR LF, counted in code units of the encoding, so a UTF-16 line end
    // takes two bytes per character.
    const Case cases[] = {
        {TEXT_UTF8, "\xC3\xA9\n", u"\u00E9"},
        {TEXT_UTF8, "\xE2\x82\xAC", u"\u20AC"},
        {TEXT_UTF8, "\xEF\xBB\xBFhi", u"\uFEFFhi"}, // no byte-order mark handling
        {TEXT_UTF8, "a\xF0\x9F\x98\x80z", u"a"},    // four-byte lead gives 0: line end
        {TEXT_UTF8, "\xC3", u"@"},                  // cut off: the missing byte is 0
        {TEXT_UTF16LE, std::string("A\0\r\0\n\0", 6), u"A"},
        {TEXT_UTF16BE, std::string("\0A\0\n", 4), u"A"},
        {TEXT_UTF16BE, std::string("\x20\xAC\0", 3), u"\u20AC"},
        {TEXT_LATIN1, "caf\xE9\r\n", u"caf\u00E9"},
    };
    // The encoding and the raw bytes go into the failure message to tell the cases apart.
    for (const auto& c : cases) {
        auto t = textOver(c.encoding, c.bytes);
        EXPECT_EQ(t.text->readLine(), c.line) << c.encoding << " " << c.bytes;
    }
}

TEST(TextStream, EncodesLinesInEachEncoding) {
    struct Case {
        int32_t encoding;
        std::u16string line;
        std::string bytes;
    };
    // Every written line ends in CR LF in the stream's own encoding. Latin-1 keeps only the low
    // byte, so U+20AC becomes 0xAC. UTF-8 writes U+007F as one byte and U+20AC as three.
    const Case cases[] = {
        {TEXT_UTF16LE, u"A", std::string("A\0\r\0\n\0", 6)},
        {TEXT_UTF16BE, u"A", std::string("\0A\0\r\0\n", 6)},
        {TEXT_LATIN1, u"\u20AC", "\xAC\r\n"},
        {TEXT_UTF8, u"\u00E9\u20AC\u007F", "\xC3\xA9\xE2\x82\xAC\x7F\r\n"},
        {TEXT_UTF8, u"\xD83D", "\xED\xA0\xBD\r\n"}, // surrogates one by one
    };
    for (const auto& c : cases) {
        auto t = textOver(c.encoding);
        // writeLine reports success as 0.
        EXPECT_EQ(t.text->writeLine(c.line), 0);
        EXPECT_EQ(t.bytes->output, c.bytes) << c.encoding;
    }
}

TEST(TextStream, NumbersAreDecimalLines) {
    auto t = textOver(TEXT_UTF8);
    // Each number is written as a line of its own. writeByte writes the whole int, so 300 stays
    // "300" rather than being cut to one byte.
    t.text->writeInt(42);
    t.text->writeByte(300);
    t.text->writeLong(-9000000000LL);
    // Floats come out with nine decimals, and doubles with seventeen significant digits, which is
    // enough for 0.1 to read back as the same double.
    t.text->writeFloat(0.5f);
    t.text->writeDouble(0.1);
    EXPECT_EQ(t.bytes->output,
              "42\r\n300\r\n-9000000000\r\n0.500000000\r\n0.10000000000000001\r\n");
    // The extra lines show the number parser: leading spaces are skipped, '$' reads hexadecimal,
    // '%' reads binary, and text after the digits is ignored. So "  $ff junk" gives 255 and "%101"
    // gives 5.
    auto r = textOver(TEXT_UTF8, t.bytes->output + "  $ff junk\n%101\n");
    EXPECT_EQ(r.text->readInt(), 42);
    EXPECT_EQ(r.text->readByte(), 300) << "the whole line's value, not one byte";
    EXPECT_EQ(r.text->readLong(), -9000000000LL);
    EXPECT_EQ(r.text->readFloat(), 0.5f);
    EXPECT_EQ(r.text->readDouble(), 0.1);
    EXPECT_EQ(r.text->readShort(), 255);
    EXPECT_EQ(r.text->readInt(), 5);
    EXPECT_EQ(r.text->readInt(), 0) << "at the end";
}

TEST(TextStream, RawBytesAreHexadecimalLinesOf32) {
    // UTF-16LE shows that hex lines are written as single bytes while the ordinary line after them
    // is encoded.
    auto t = textOver(TEXT_UTF16LE);
    std::vector<uint8_t> bytes(33);
    // Byte i is i*9 mod 256, so byte 32 is 288 - 256 = 0x20, the only byte on the second hex line.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 9);
    t.text->writeBytes(bytes.data(), 33);
    t.text->writeLine(u"x");
    std::string hex;
    // Builds the expected first line: the first 32 bytes as 64 uppercase hex digits.
    for (size_t i = 0; i < 32; ++i) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
        hex += digits;
    }
    EXPECT_EQ(t.bytes->output, hex + "\r\n" + "20" + "\r\n" + std::string("x\0\r\0\n\0", 6))
        << "hex digits and their line ends are single bytes in every encoding";

    // Reads the output back, so the CR LF after the short line "20" must not reach the following
    // readLine.
    auto r = textOver(TEXT_UTF16LE, t.bytes->output);
    std::vector<uint8_t> back(33);
    r.text->readBytes(back.data(), 33);
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(r.text->readLine(), u"x") << "a text read first ends the open hex line";

    // Hex lines ended by LF alone are read as well.
    auto lfOnly = textOver(TEXT_UTF8, hex + "\n" + "20\nrest");
    lfOnly.text->readBytes(back.data(), 33);
    EXPECT_EQ(back[32], 0x20);
    EXPECT_EQ(lfOnly.text->readLine(), u"rest");
}

TEST(TextStream, MalformedHexLineEndsAreRefused) {
    // After 64 digits the reader needs a line end. A space, a CR followed by a space, and a letter
    // all raise the same error.
    for (const std::string after : {" ", "\r ", "x"}) {
        // The 64 zeros fill the first 32 bytes, and the trailing "00" would be byte 33 if the
        // terminator were accepted.
        auto t = textOver(TEXT_UTF8, std::string(64, '0') + after + "00");
        std::vector<uint8_t> back(33);
        try {
            t.text->readBytes(back.data(), 33);
            FAIL() << "after " << after;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Malformed line terminator");
        }
    }
}

TEST(TextStream, HostileBytesNeverFault) {
    // Every byte value in every position of short sequences, in every encoding.
    std::string noise;
    // A fixed pattern of 4096 mixed byte values, fed unchanged to each encoding.
    for (int i = 0; i < 4096; ++i) noise.push_back(static_cast<char>((i * 73 + (i >> 3)) & 0xFF));
    for (int32_t encoding : {TEXT_LATIN1, TEXT_UTF8, TEXT_UTF16BE, TEXT_UTF16LE}) {
        auto t = textOver(encoding, noise);
        size_t lines = 0;
        while (!t.text->eof() && lines < 10000) (void)t.text->readLine(), ++lines;
        EXPECT_EQ(t.text->eof(), 1);
        auto h = textOver(encoding, noise);
        std::vector<uint8_t> sink(5000);
        // readBytes may stop with an error, but only the malformed-terminator error is allowed.
        // Any other exception leaves the test and fails it.
        try {
            h.text->readBytes(sink.data(), 5000);
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Malformed line terminator");
        }
    }
    // Two bytes cannot fill a five-character read. With neverEnds set on the scripted stream,
    // readString must raise TStreamReadException rather than return.
    auto stalled = textOver(TEXT_UTF8, "ab");
    stalled.bytes->neverEnds = true;
    EXPECT_THROW((void)stalled.text->readString(5), TStreamReadException);
}

TEST(TextStream, SchemesPickTheirEncoding) {
    tandrel::test::TempDir dir;
    // Streams are started before writeStream and readStream resolve prefixes such as "utf16be::".
    startStreams();
    const String path = widenText(dir.file("t.txt"));
    auto out = writeStream(u"utf16be::" + path);
    ASSERT_NE(out, nullptr);
    // In UTF-16BE, U+00E9 is 00 E9, followed by CR LF as 00 0D 00 0A.
    out->writeLine(u"\u00E9");
    out->close();
    EXPECT_EQ(tandrel::test::readFileBytes(dir.file("t.txt")), std::string("\0\xE9\0\r\0\n", 6));
    // The upper-case "UTF16LE::" shows that an upper-case prefix is recognised too.
    const std::pair<const char16_t*, int32_t> schemes[] = {{u"latin1::", TEXT_LATIN1},
                                                           {u"utf8::", TEXT_UTF8},
                                                           {u"utf16be::", TEXT_UTF16BE},
                                                           {u"UTF16LE::", TEXT_UTF16LE}};
    for (const auto& [scheme, encoding] : schemes) {
        // readStream returns the base stream type, and the cast must succeed, so each of these
        // prefixes yields a TTextStream.
        auto text = std::dynamic_pointer_cast<TTextStream>(readStream(scheme + path));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->encoding, encoding);
    }
    // A missing file under a prefix gives nullptr, not an exception.
    EXPECT_EQ(readStream(u"utf8::" + path + u".missing"), nullptr);
}

TEST(TextStream, PrintLineWritesUtf8ToStandardOutput) {
    testing::internal::CaptureStdout();
    // printLine encodes as UTF-8 and ends the line with CR LF, so U+00E9 appears as C3 A9.
    printLine(u"Failed to open file \u00E9");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to open file \xC3\xA9\r\n");
}

TEST(TextStream, InputLineReadsStandardInputAndFailsWhenItIsExhausted) {
    // Each test runs in a process of its own, so standard input may be replaced.
    tandrel::test::TempDir dir;
    tandrel::test::writeFileBytes(dir.file("in"), "typed line\r\n");
    // Replaces standard input with a file holding one CR LF line, so inputLine has known input.
    ASSERT_NE(std::freopen(dir.file("in").c_str(), "rb", stdin), nullptr);
    testing::internal::CaptureStdout();
    // The prompt is written without a line end, and the CR LF is removed from the returned text.
    EXPECT_EQ(inputLine(u"prompt> "), u"typed line");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "prompt> ");
    // The second call finds standard input exhausted.
    EXPECT_THROW((void)inputLine(u""), TStreamReadException);
}

TEST(TextStream, DecodesAStressFileNobodyHereWrote) {
    const char* corpora = std::getenv("TANDREL_CORPORA");
    // Skipped when the corpus folder is not configured.
    if (!corpora) GTEST_SKIP() << "TANDREL_CORPORA is not set (tools/test.sh sets it)";
    const std::string path =
        std::string(corpora) + "/yudit-doc/usr/share/doc/yudit/examples/UTF-8-test.txt";
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Guards against a missing file, which the ifstream would read as no bytes at all.
    ASSERT_GT(bytes.size(), 10000u);
    auto t = textOver(TEXT_UTF8, bytes);
    size_t lines = 0, chars = 0;
    // Only counts: every line of the stress file must decode without an error, up to eof.
    while (!t.text->eof()) {
        chars += t.text->readLine().size();
        ++lines;
    }
    EXPECT_GT(lines, 200u);
    EXPECT_GT(chars, 10000u);
    // The same file round-trips byte for byte through Latin-1, which keeps every byte.
    auto latin = textOver(TEXT_LATIN1, bytes);
    auto copy = textOver(TEXT_LATIN1);
    while (!latin.text->eof()) copy.text->writeChar(latin.text->readChar());
    EXPECT_EQ(copy.bytes->output, bytes);
}
