/*
 * Drives the URL-based stream factory. startStreams sets up the built-in schemes, and readStream,
 * writeStream, openStream and the whole-resource helpers turn a text URL, a bank or an open stream
 * into a stream. Scheme names such as incbin, utf8, bigendian and data match in any case and can
 * be stacked; paths without a scheme open files, and unknown schemes open nothing. Custom
 * factories take part in the lookup from construction until destruction, newest first and ahead of
 * the built-ins. Serialisable objects go through a registered data type that writes and reads its
 * fields in one fixed order.
 */
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include "scripted_stream.h"
#include "stream/bank.h"
#include "stream/data_stream.h"
#include "stream/embedded_files.h"
#include "stream/endian_stream.h"
#include "stream/file_stream.h"
#include "stream/memory_stream.h"
#include "stream/text_stream.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_dir.h"

using namespace tandrel;
using tandrel::test::errorOf;
using tandrel::test::readFileBytes;
using tandrel::test::TempDir;
using tandrel::test::writeFileBytes;

namespace {

const uint8_t TEN_BYTES[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
const uint8_t OTHER_BYTES[3] = {'x', 'y', 'z'};

class StreamFactoryTest : public ::testing::Test {
protected:
    // The double call checks that a repeated start is harmless; the registration below repeats for
    // every test, and the registry keeps the first one.
    void SetUp() override {
        startStreams();
        startStreams();
        registerEmbeddedFile(u"images/back.png", TEN_BYTES, 10);
    }
};

} // namespace

TEST_F(StreamFactoryTest, EmbeddedFilesOpenReadOnlyUnderTheirExactName) {
    auto stream = readStream(u"INCBIN::images/back.png");
    ASSERT_NE(stream, nullptr) << "the scheme is lower-cased";
    uint8_t buffer[16] = {};
    // As with any stream, readBytes reports the 16 bytes asked for although only 10 exist.
    EXPECT_EQ(stream->readBytes(buffer, 16), 16);
    EXPECT_EQ(std::memcmp(buffer, TEN_BYTES, 10), 0);
    EXPECT_EQ(stream->eof(), 1);
    // Seeks are clamped to the data: a target below 0 gives 0, and one past the end gives the
    // size, 10.
    EXPECT_EQ(stream->seek(-5), 0);
    EXPECT_EQ(stream->seek(99), 10);

    EXPECT_EQ(readStream(u"incbin::IMAGES/BACK.PNG"), nullptr) << "the name keeps its case";
    // A backslash is not treated as a path separator; the name must match exactly.
    EXPECT_EQ(readStream(u"incbin::images\\back.png"), nullptr);
    // Embedded files are read-only, so any request to write gets null.
    EXPECT_EQ(openStream(u"incbin::images/back.png", true, true), nullptr);
    EXPECT_EQ(writeStream(u"incbin::images/back.png"), nullptr);
    EXPECT_EQ(readStream(u"incbin::nothing.png"), nullptr);
}

TEST_F(StreamFactoryTest, RegistryKeepsTheFirstRegistration) {
    // The first registration returns 1; a duplicate name returns 0 and leaves the original bytes
    // and size in place.
    EXPECT_EQ(registerEmbeddedFile(u"reg/a.bin", TEN_BYTES, 10), 1);
    EXPECT_EQ(registerEmbeddedFile(u"reg/a.bin", OTHER_BYTES, 3), 0);
    // The registry gives back the very pointer it was handed, so registered bytes must outlive
    // every use.
    EXPECT_EQ(embeddedFileData(u"reg/a.bin"), TEN_BYTES);
    EXPECT_EQ(embeddedFileSize(u"reg/a.bin"), 10);
    EXPECT_EQ(findEmbeddedFile(u"reg/A.bin"), nullptr);
    EXPECT_EQ(embeddedFileData(u"reg/none"), nullptr);
    EXPECT_EQ(embeddedFileSize(u"reg/none"), 0);
}

TEST_F(StreamFactoryTest, UnknownSchemesAndEmptyUrlsOpenNothing) {
    TempDir dir;
    // A file literally named nosuch::file is placed in the working folder to show that an unknown
    // scheme is never taken as a relative path.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    writeFileBytes("nosuch::file", "exists on disk");
    EXPECT_EQ(readStream(u"nosuch::file"), nullptr) << "never falls back to a file";
    EXPECT_EQ(readStream(u""), nullptr);
    EXPECT_EQ(readStream(Ref<Object>()), nullptr);
    EXPECT_EQ(readStream(std::make_shared<Object>()), nullptr) << "an unknown object is empty text";
    // Leaves the temporary folder before TempDir removes it.
    ASSERT_EQ(chdir("/"), 0);
}

TEST_F(StreamFactoryTest, PathsWithoutSchemeAreFiles) {
    TempDir dir;
    writeFileBytes(dir.file("a.txt"), "abc");
    auto stream = readStream(widenText(dir.file("a.txt")));
    ASSERT_NE(stream, nullptr);
    // A path without a scheme yields a TFileStream itself, not a wrapper.
    EXPECT_NE(std::dynamic_pointer_cast<TFileStream>(stream), nullptr);
    EXPECT_EQ(readStream(widenText(dir.file("missing"))), nullptr);
}

TEST_F(StreamFactoryTest, AnOpenStreamComesBackAsAViewThatDoesNotCloseIt) {
    TempDir dir;
    writeFileBytes(dir.file("a"), "first\nsecond\n");
    auto file = TFileStream::openPath(widenText(dir.file("a")), true, false);
    // Passing an already open stream gives back a new view over it; closing the view leaves the
    // file open at the position the view reached.
    auto view = openStream(file, false, true); // the flags are not compared
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view, file);
    EXPECT_EQ(view->readLine(), u"first");
    view->close();
    // "first\n" is six bytes, so the view's readLine left the file just past the terminator.
    EXPECT_EQ(file->position(), 6);
    EXPECT_EQ(file->readLine(), u"second");
}

TEST_F(StreamFactoryTest, SchemesStack) {
    auto text =
        std::dynamic_pointer_cast<TTextStream>(readStream(u"utf8::incbin::images/back.png"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->encoding, TEXT_UTF8);
    EXPECT_EQ(text->readLine(), u"0123456789");
    EXPECT_EQ(readStream(u"utf8::incbin::missing"), nullptr);
    // An unsupported encoding scheme gives null rather than a fallback.
    EXPECT_EQ(readStream(u"utf32::incbin::images/back.png"), nullptr);
}

TEST_F(StreamFactoryTest, BigEndianSwapsTypedValuesOnlyAndLittleEndianIsThePlainStream) {
    TempDir dir;
    const String path = widenText(dir.file("be"));
    // bigendian wraps the file stream so that typed values are written most significant byte
    // first.
    auto out = writeStream(u"bigendian::" + path);
    ASSERT_NE(out, nullptr);
    out->writeShort(0x1234);
    out->writeInt(0x01020304);
    out->writeLong(0x05);
    out->writeFloat(1.0f);
    out->writeDouble(2.0);
    out->writeByte(0xAB);
    out->writeLine(u"hi");
    out->close();
    // Single bytes and line text pass through unchanged and the line ends with a carriage return
    // and a line feed, so the file holds 2 + 4 + 8 + 4 + 8 + 1 + 4 = 31 bytes.
    EXPECT_EQ(
        readFileBytes(dir.file("be")),
        std::string(
            "\x12\x34\x01\x02\x03\x04\0\0\0\0\0\0\0\x05\x3F\x80\0\0\x40\0\0\0\0\0\0\0\xABhi\r\n",
            31));
    // The scheme name matches in any case.
    auto in = readStream(u"BigEndian::" + path);
    EXPECT_EQ(in->readShort(), 0x1234);
    EXPECT_EQ(in->readInt(), 0x01020304);
    EXPECT_EQ(in->readLong(), 5);
    EXPECT_EQ(in->readFloat(), 1.0f);
    EXPECT_EQ(in->readDouble(), 2.0);
    EXPECT_EQ(in->readByte(), 0xAB);
    // littleendian returns the plain file stream, since typed values are already little-endian, so
    // the first two bytes 0x12, 0x34 read back as 0x3412.
    auto little = readStream(u"littleendian::" + path);
    ASSERT_NE(little, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<TFileStream>(little), nullptr);
    EXPECT_EQ(little->readShort(), 0x3412);
    // A wrapper over a file that cannot be opened gives null, not a wrapper around nothing.
    EXPECT_EQ(readStream(u"bigendian::" + path + u"-missing"), nullptr);
}

TEST_F(StreamFactoryTest, OpenFileMakesAStreamThatCannotTellItsPositionSeekable) {
    auto bank = std::make_shared<TBank>();
    // A bank opens as a TBankStream, which can already seek.
    auto seekable = openFile(bank, true, false);
    EXPECT_NE(std::dynamic_pointer_cast<TBankStream>(seekable), nullptr);

    // A stream without position (like a socket) is read whole into a bank.
    auto socketLike = std::make_shared<tandrel::test::ScriptedStream>(std::string(5000, 's') + "!");
    // ScriptedStream does not override position, so it reports -1 like a bare TStream; 700-byte
    // chunks make the copy take eight reads, seven of 700 and one of 101.
    socketLike->chunk = 700;
    auto copy = openFile(socketLike, true, false);
    ASSERT_NE(copy, nullptr);
    // The copy is seekable and holds the full length, so a seek to the last byte works.
    EXPECT_EQ(copy->size(), 5001);
    EXPECT_EQ(copy->seek(5000), 5000);
    EXPECT_EQ(copy->readByte(), '!');

    auto embedded = readFile(u"incbin::images/back.png");
    EXPECT_EQ(embedded->position(), 0) << "streams that know their position come back as they are";
    EXPECT_EQ(readFile(u"incbin::absent"), nullptr);
}

TEST_F(StreamFactoryTest, WholeResourceHelpers) {
    TempDir dir;
    const String path = widenText(dir.file("bytes"));
    std::vector<uint8_t> bytes(1024);
    // i * 7 is narrowed to a byte, so the values wrap modulo 256, and across 1024 entries every
    // byte value appears.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    EXPECT_TRUE(saveByteArray(bytes, path));
    EXPECT_EQ(loadByteArray(path), bytes);
    // A second, larger save over the same path must replace the earlier contents completely.
    std::vector<uint8_t> big(100000, 0x5A);
    EXPECT_TRUE(saveByteArray(big, path));
    EXPECT_EQ(loadByteArray(path), big);
    // An empty array saves an empty file, which loads back as an empty array.
    EXPECT_TRUE(saveByteArray({}, path));
    EXPECT_TRUE(loadByteArray(path).empty());

    EXPECT_TRUE(saveText(u"t\u00E9\u0141", path));
    // Text is saved one byte per code unit, keeping the low 8 bits: U+00E9 becomes 0xE9 and U+0141
    // becomes 0x41, so the text loads back with 'A' as its third character.
    EXPECT_EQ(readFileBytes(dir.file("bytes")), "t\xE9\x41");
    EXPECT_EQ(loadText(path), u"t\u00E9A");
    EXPECT_EQ(loadText(u"incbin::images/back.png"), u"0123456789");

    // A failed load gives an empty array rather than raising.
    EXPECT_TRUE(loadByteArray(u"incbin::absent").empty());
    // Saving fails for read-only embedded files and for folders that do not exist.
    EXPECT_FALSE(saveText(u"x", u"incbin::images/back.png"));
    EXPECT_FALSE(saveByteArray(bytes, widenText(dir.file("no/such/folder"))));
}

TEST_F(StreamFactoryTest, SaveByteArrayRefusesWhatNoStreamPositionCanDescribe) {
    // 2^31 bytes of address space that is never touched: the refusal comes before any read.
    const size_t size = size_t(1) << 31;
    // The mapping is read-only and reserves no memory, so the test needs no real 2 GB of RAM.
    void* block =
        mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    TempDir dir;
    // Known contents that must survive the refused save.
    writeFileBytes(dir.file("kept"), "old");
    EXPECT_FALSE(saveByteArray(std::span(static_cast<const uint8_t*>(block), size),
                               widenText(dir.file("kept"))));
    EXPECT_EQ(readFileBytes(dir.file("kept")), "old") << "the file is not even opened";
    munmap(block, size);
}

namespace {

// A tiny serialisable object for the "data" scheme.
class TPoint : public TSerializable {
public:
    // Both coordinates are written and read as 32-bit ints, so 70000 survives where a 16-bit value
    // would not.
    int32_t x = 0, y = 0;
    Ref<TDataType> dataType() const override;
};

class TPointType : public TDataType {
public:
    String typeName() const override { return u"test.TPoint"; }
    void writeFields(TStream& stream, const Object& object) override {
        // The static_cast relies on this type only ever being given TPoint objects.
        const auto& point = static_cast<const TPoint&>(object);
        // Fields are written x then y, and readFields must read them back in the same order.
        stream.writeInt(point.x);
        stream.writeInt(point.y);
    }
    Ref<Object> readFields(TStream& stream) override {
        auto point = std::make_shared<TPoint>();
        point->x = stream.readInt();
        point->y = stream.readInt();
        return point;
    }
};

Ref<TDataType> TPoint::dataType() const {
    // The lambda runs once, on the first call, so the type is registered exactly once however many
    // points are saved; without registration, loading by name fails as it does for "nope!" below.
    static auto type = [] {
        auto t = std::make_shared<TPointType>();
        registerDataType(t);
        return t;
    }();
    return type;
}

} // namespace

TEST_F(StreamFactoryTest, DataSchemeCarriesSerialisedObjects) {
    TempDir dir;
    // The data scheme wraps the file in a data stream, which is the kind that reads and writes
    // objects.
    const String url = u"data::" + widenText(dir.file("objects"));
    auto point = std::make_shared<TPoint>();
    point->x = -3, point->y = 70000;
    EXPECT_TRUE(saveObject(point, url));
    auto back = std::dynamic_pointer_cast<TPoint>(loadObject(url));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->x, -3);
    EXPECT_EQ(back->y, 70000);

    // A null object can be saved and loads back as null.
    EXPECT_TRUE(saveObject(nullptr, url));
    EXPECT_EQ(loadObject(url), nullptr);
    // A plain Object has no data type, so writing it raises an Error.
    EXPECT_EQ(errorOf([&] { (void)saveObject(std::make_shared<Object>(), url); }),
              "Unable to write object");
    EXPECT_EQ(errorOf([&] { (void)loadObject(widenText(dir.file("objects"))); }),
              "Unable to read object")
        << "a plain file stream cannot read objects";

    try {
        (void)openStream(url, true, true);
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "DataStreams can not be both readable and writeable");
    }

    auto raw = writeStream(widenText(dir.file("unknown")));
    // The int 5 is read as the length of the five-character name that follows, and no data type is
    // registered under that name.
    raw->writeInt(5);
    raw->writeString(u"nope!");
    raw->close();
    try {
        (void)loadObject(u"data::" + widenText(dir.file("unknown")));
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Unrecognized DataType: nope!");
    }
}

TEST_F(StreamFactoryTest, WholeResourceHelpersTakeBanksAndOpenStreamsAsUrls) {
    auto bank = std::make_shared<TBank>();
    bank->bytes.assign(4, 0);
    // The bank already holds four bytes, and the saved array replaces them exactly.
    EXPECT_TRUE(saveByteArray(std::vector<uint8_t>{1, 2, 3, 4}, bank));
    EXPECT_EQ(bank->bytes, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_TRUE(saveText(u"wxyz", bank));
    EXPECT_EQ(loadText(bank), u"wxyz");
    auto in = readFile(bank);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->readString(4), u"wxyz");
    // writeFile starts at position 0 without truncating, so writing "ab" leaves the "yz" of the
    // earlier text.
    auto out = writeFile(bank);
    ASSERT_NE(out, nullptr);
    out->writeString(u"ab");
    EXPECT_EQ(bank->bytes, (std::vector<uint8_t>{'a', 'b', 'y', 'z'}));

    auto sink = std::make_shared<tandrel::test::ScriptedStream>();
    // The save does not close a stream given as the URL, so the second save continues where the
    // first stopped.
    EXPECT_TRUE(saveText(u"text ", sink));
    EXPECT_TRUE(saveByteArray(std::vector<uint8_t>{'b', 'y', 't', 'e', 's'}, sink));
    EXPECT_EQ(sink->output, "text bytes") << "the stream stays open between the two saves";
    EXPECT_EQ(loadText(std::make_shared<tandrel::test::ScriptedStream>("from a stream")),
              u"from a stream");

    auto point = std::make_shared<TPoint>();
    point->x = 7, point->y = -8;
    auto objects = std::make_shared<tandrel::test::ScriptedStream>();
    // Objects travel through a data stream over a scripted stream, and the bytes written are
    // replayed into a fresh one for loading.
    EXPECT_TRUE(saveObject(point, TDataStream::create(objects)));
    auto back = std::dynamic_pointer_cast<TPoint>(loadObject(
        TDataStream::create(std::make_shared<tandrel::test::ScriptedStream>(objects->output))));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->x, 7);
    EXPECT_EQ(back->y, -8);
}

TEST_F(StreamFactoryTest, BankStreamsFollowTheirBankWhenItIsResized) {
    auto bank = std::make_shared<TBank>();
    bank->bytes.assign(8, 'a');
    // The stream reads through the bank each time, so it sees the bank's current bytes even after
    // they move.
    auto stream = openStream(bank, true, true);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->readString(4), u"aaaa");
    bank->bytes.assign(1 << 16, 'b'); // the bytes move to a new block
    EXPECT_EQ(stream->size(), 1 << 16);
    // The position, 4, survives the resize, so the next four bytes come from the new contents.
    EXPECT_EQ(stream->readString(4), u"bbbb");
    stream->writeString(u"cc");
    // "cc" goes to offsets 8 and 9, between the 'b' at 7 and the 'b' at 10.
    EXPECT_EQ(std::string(bank->bytes.begin() + 7, bank->bytes.begin() + 11), "bccb");

    bank->bytes.resize(2); // shrinks below the stream's position
    EXPECT_EQ(stream->size(), 2);
    // The position is clamped to the new size of 2, so the stream sits at its end.
    EXPECT_EQ(stream->position(), 2);
    EXPECT_EQ(stream->eof(), 1);
    uint8_t byte = 0;
    EXPECT_EQ(stream->read(&byte, 1), 0);
    // Neither read nor write grows a shrunken bank or reaches past it; both give 0 instead of
    // raising.
    EXPECT_EQ(stream->write(&byte, 1), 0);
    EXPECT_EQ(stream->seek(1), 1);
    EXPECT_EQ(stream->readByte(), 'b');
}

namespace {

// Answers the scheme "probe" with the ten bytes, and counts how often it is asked.
class ProbeFactory : public TStreamFactory {
public:
    // Answers only the probe scheme but counts every request, whatever its scheme.
    Ref<TStream> createStream(const Ref<Object>&, const String& scheme, const String&, bool,
                              bool) override {
        ++asked;
        return scheme == u"probe" ? TMemoryStream::create(TEN_BYTES, 10) : nullptr;
    }
    int asked = 0;
};

} // namespace

TEST_F(StreamFactoryTest, AFactoryIsAskedFromItsCreationUntilItIsDestroyed) {
    // Before any ProbeFactory exists, the probe scheme is unknown.
    EXPECT_EQ(readStream(u"probe::x"), nullptr);
    {
        auto probe = std::make_shared<ProbeFactory>();
        auto stream = readStream(u"probe::x");
        ASSERT_NE(stream, nullptr) << "made and never registered, yet asked";
        EXPECT_EQ(stream->readByte(), '0');
        EXPECT_EQ(probe->asked, 1);
        // A second factory is created while the first is still alive; only the newer one should
        // answer the next request.
        auto newer = std::make_shared<ProbeFactory>();
        EXPECT_NE(readStream(u"probe::x"), nullptr);
        EXPECT_EQ(newer->asked, 1);
        EXPECT_EQ(probe->asked, 1) << "the newest factory answers first";
        EXPECT_NE(readStream(u"incbin::images/back.png"), nullptr);
        // The newer factory is asked first and returns null for incbin, then the older one is
        // asked, and only after that does the built-in incbin scheme open the file.
        EXPECT_EQ(probe->asked, 2) << "asked before the built-in schemes";
    }
    EXPECT_EQ(readStream(u"probe::x"), nullptr) << "a destroyed factory is no longer asked";
}
