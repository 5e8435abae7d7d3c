/*
 * Checks the base TStream behaviour that stream kinds inherit: the answers of a bare stream, the
 * errors raised for misuse, how readBytes, skipBytes and the copy helpers gather short reads and
 * treat a stall, the little-endian encoding and zero-filling of typed values, and the rules for
 * lines and strings. Most tests drive a ScriptedStream, whose chunk size, neverEnds flag and room
 * limit produce short reads, stalls and short writes on demand.
 */
#include <functional>
#include <gtest/gtest.h>

#include "scripted_stream.h"
#include "stream/data_stream.h"
#include "stream/forwarding_stream.h"
#include "stream/memory_stream.h"
#include "stream/pixmap_loader.h"
#include "stream/text_stream.h"

using namespace tandrel;
using tandrel::test::ScriptedStream;

TEST(Stream, RawDefaultsCannotTellPositionReadOrWrite) {
    TStream bare;
    // A bare stream cannot tell its position or seek, reporting -1 for both; it has size 0 and
    // never reports eof.
    EXPECT_EQ(bare.position(), -1);
    EXPECT_EQ(bare.size(), 0);
    EXPECT_EQ(bare.seek(5), -1);
    EXPECT_EQ(bare.eof(), 0);
    char byte = 0;
    try {
        bare.read(&byte, 1);
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Stream is not readable");
    }
    try {
        bare.write(&byte, 1);
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Stream is not writeable");
    }
    try {
        (void)bare.readObject();
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Unable to read object");
    }
    try {
        bare.writeObject(nullptr);
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Unable to write object");
    }
}

namespace {

// A stream that can tell its position but has no read of its own.
class PositionOnly : public TStream {
public:
    // Position and seek are overridden but read is not, so reading still reaches the base class's
    // refusal.
    int32_t position() override { return 0; }
    int32_t seek(int32_t) override { return 0; }
};

} // namespace

TEST(Stream, MisuseAndMalformedDataArePlainErrorsThatNoStreamHandlerSwallows) {
    startPixmapLoaders();
    TStream bare;
    char bytes[40] = {};
    const std::string badHexLine = std::string(64, '0') + " 00";
    const std::string longTypeName("\xFF\xFF\x00\x00", 4);
    struct Case {
        const char* message;
        std::function<void()> action;
    };
    // Each case names the exact message its action must raise as a plain Error.
    const Case cases[] = {
        {"Stream is not readable", [&] { bare.read(bytes, 1); }},
        {"Stream is not writeable", [&] { bare.write(bytes, 1); }},
        {"Unable to read object", [&] { (void)bare.readObject(); }},
        {"Unable to write object", [&] { bare.writeObject(nullptr); }},
        {"Malformed line terminator",
         [&] {
             TTextStream::createTextStream(std::make_shared<ScriptedStream>(badHexLine), TEXT_UTF8)
                 ->readBytes(bytes, 33);
         }},
        {"Unable to write object",
         [&] {
             TDataStream::create(std::make_shared<ScriptedStream>())
                 ->writeObject(std::make_shared<Object>());
         }},
        {"Unable to read object",
         [&] {
             (void)TDataStream::create(std::make_shared<ScriptedStream>(longTypeName))
                 ->readObject();
         }},
        // The loader chain passes over stream failures only; misuse reaches the caller.
        {"Stream is not readable", [&] { (void)loadPixmap(std::make_shared<PositionOnly>()); }},
    };
    // The TStreamException handler comes before the Error handler, so an error raised as a stream
    // exception is reported as a failure instead of being counted as a match.
    for (const auto& c : cases) {
        try {
            c.action();
            ADD_FAILURE() << c.message << ": nothing raised";
        } catch (const TStreamException& e) {
            ADD_FAILURE() << c.message << ": raised as a stream exception (" << e.what() << ")";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(Stream, ReadBytesGathersShortReadsAndStopsQuietlyAtTheEnd) {
    ScriptedStream s("abcdefg");
    // Two-byte chunks make every read short.
    s.chunk = 2;
    char buffer[10] = "#########";
    EXPECT_EQ(s.readBytes(buffer, 9), 9);
    EXPECT_EQ(std::string(buffer, 9), "abcdefg##") << "bytes past the end stay as they were";
    // The reads give 2, 2, 2 and 1 bytes; after that eof is set, so no fifth read is made, and
    // readBytes still reports the 9 bytes asked for.
    EXPECT_EQ(s.readCalls, 4);
}

TEST(Stream, ReadThatGivesNothingBeforeTheEndIsAnError) {
    ScriptedStream s("ab");
    // read returns 0 while eof stays 0, which the base class treats as a failure rather than the
    // end.
    s.neverEnds = true;
    char buffer[4];
    EXPECT_THROW(s.readBytes(buffer, 4), TStreamReadException);
    ScriptedStream t("ab");
    t.neverEnds = true;
    EXPECT_THROW(t.skipBytes(3), TStreamReadException);
    ScriptedStream u("ab");
    u.neverEnds = true;
    // The input is already used up but eof is still 0, so even a typed read raises instead of
    // zero-filling.
    u.at = 2;
    try {
        (void)u.readInt();
        FAIL();
    } catch (const TStreamException& e) {
        EXPECT_STREQ(e.what(), "Error reading from stream");
    }
}

TEST(Stream, WriteThatStoresNothingIsAnError) {
    ScriptedStream s;
    // With room for three bytes, writeInt stores three of its four bytes, and the following write
    // that stores nothing raises.
    s.room = 3;
    try {
        s.writeInt(1);
        FAIL();
    } catch (const TStreamWriteException& e) {
        EXPECT_STREQ(e.what(), "Error writing to stream");
    }
    // The bytes that did fit stay written.
    EXPECT_EQ(s.output.size(), 3u);
}

TEST(Stream, TypedValuesAreLittleEndianAndWidenedAsDocumented) {
    ScriptedStream s;
    // writeByte keeps only the low 8 bits, so 0x1FF is written as 0xFF.
    s.writeByte(0x1FF);
    s.writeShort(-2);
    s.writeInt(0x12345678);
    s.writeLong(-2);
    s.writeFloat(1.5f);
    s.writeDouble(-0.25);
    const std::string expected("\xFF"
                               "\xFE\xFF"
                               "\x78\x56\x34\x12"
                               "\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF"
                               "\x00\x00\xC0\x3F"
                               "\x00\x00\x00\x00\x00\x00\xD0\xBF",
                               27);
    EXPECT_EQ(s.output, expected);
    ScriptedStream r(expected);
    // readByte and readShort widen without sign, so 0xFF reads as 255 and the two bytes of -2 read
    // as 65534, while readLong gives back -2.
    EXPECT_EQ(r.readByte(), 255);
    EXPECT_EQ(r.readShort(), 65534);
    EXPECT_EQ(r.readInt(), 0x12345678);
    EXPECT_EQ(r.readLong(), -2);
    EXPECT_EQ(r.readFloat(), 1.5f);
    EXPECT_EQ(r.readDouble(), -0.25);
}

TEST(Stream, TypedReadAtTheEndKeepsWhatWasLeftAndZeroFills) {
    ScriptedStream s(std::string("\x34\x12", 2));
    // Only two bytes are left, so they fill the low half and the high half is zero, giving 0x1234.
    EXPECT_EQ(s.readInt(), 0x1234);
    EXPECT_EQ(s.eof(), 1);
    // At a true end, typed reads give 0 without raising, unlike the stalled stream in the test
    // before.
    EXPECT_EQ(s.readInt(), 0);
    EXPECT_EQ(s.readDouble(), 0.0);
}

TEST(Stream, ReadLine) {
    struct Case {
        std::string bytes;
        std::vector<std::u16string> lines;
    };
    // A line ends at a line feed or a zero byte, a carriage return is dropped wherever it appears,
    // each byte becomes one code unit, and reading at the end gives an empty line; the 3000-byte
    // line must come back whole.
    const Case cases[] = {
        {"ab\r\ncd", {u"ab", u"cd", u""}},
        {"a\rb\n", {u"ab", u""}},
        {std::string("x\0y", 3), {u"x", u"y"}},
        {"\xE9\xFF\n", {u"\u00E9\u00FF"}},
        {"", {u""}},
        {std::string(3000, 'q') + "\nz", {String(3000, u'q'), u"z"}},
    };
    for (const auto& c : cases) {
        ScriptedStream s(c.bytes);
        for (const auto& line : c.lines) EXPECT_EQ(s.readLine(), line) << c.bytes.substr(0, 10);
    }
}

TEST(Stream, WriteLineUsesTwoWritesAndReportsShortOnes) {
    ScriptedStream s;
    EXPECT_EQ(s.writeLine(u"12"), 1);
    // The text and the terminator are written separately, the terminator as a carriage return and
    // a line feed.
    EXPECT_EQ(s.output, "12\r\n");
    ScriptedStream narrow;
    EXPECT_EQ(narrow.writeLine(u"\u0141\u00E9"), 1);
    EXPECT_EQ(narrow.output, "\x41\xE9\r\n") << "low 8 bits of each code unit";
    ScriptedStream full;
    full.room = 3;
    // Room 3 takes "12" and only one terminator byte, so the second write is short and the result
    // is 0.
    EXPECT_EQ(full.writeLine(u"12"), 0) << "the terminator did not fit";
    full.room = 1;
    full.output.clear();
    EXPECT_EQ(full.writeLine(u"12"), 0);
    EXPECT_EQ(full.output, "1") << "no terminator after a short text write";
}

TEST(Stream, StringsHaveNoTerminatorAndPadPastTheEndWithZeros) {
    ScriptedStream s("hey");
    // Past the end, the string is padded with zero code units up to the requested length.
    EXPECT_EQ(s.readString(5), String(u"hey\0\0", 5));
    s.writeString(u"A\u0141");
    // Each code unit is written as its low 8 bits, so U+0141 becomes 'A'.
    EXPECT_EQ(s.output, "AA");
}

TEST(Stream, CopyHelpersMoveEveryByte) {
    auto from = std::make_shared<ScriptedStream>(std::string(1000, 'z') + "end");
    from->chunk = 7;
    auto to = std::make_shared<ScriptedStream>();
    // Even with seven-byte reads, the copy gathers all 1003 bytes.
    copyStream(from, to, 64);
    EXPECT_EQ(to->output, from->input);

    auto source = std::make_shared<ScriptedStream>("0123456789");
    auto sink = std::make_shared<ScriptedStream>();
    // Exactly 7 bytes are copied and the source is left at 7, so the copy never reads beyond its
    // count.
    copyBytes(source, sink, 7, 3);
    EXPECT_EQ(sink->output, "0123456");
    EXPECT_EQ(source->at, 7u);

    auto stalled = std::make_shared<ScriptedStream>("abc");
    stalled->neverEnds = true;
    auto out = std::make_shared<ScriptedStream>();
    copyStream(stalled, out, 2); // must end although the stream never says it has
    EXPECT_EQ(out->output, "abc");
}

TEST(Stream, FreeFunctionsRefuseANullStream) {
    try {
        (void)readLine(nullptr);
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Attempt to access field or method of Null object");
    }
}

TEST(Stream, NonClosingViewDetachesAndLeavesItsStreamOpen) {
    auto inner = std::make_shared<ScriptedStream>("line one\nline two\n");
    auto view = TNonClosingStream::create(inner);
    EXPECT_EQ(readLine(view), u"line one");
    closeStream(view);
    // Closing the view drops its reference to the inner stream without closing that stream.
    EXPECT_EQ(view->inner, nullptr);
    EXPECT_EQ(inner->readLine(), u"line two") << "same position, still usable";
    closeStream(view); // a second close is harmless
}
