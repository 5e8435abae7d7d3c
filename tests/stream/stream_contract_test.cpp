// One contract that every seekable read-write stream kind must keep.
#include <functional>
#include <gtest/gtest.h>

#include "stream/bank.h"
#include "stream/data_stream.h"
#include "stream/file_stream.h"
#include "stream/forwarding_stream.h"
#include "stream/stream_factory.h"
#include "tests/support/temp_dir.h"

using namespace tandrel;

namespace {

// Makes a stream over fresh storage of at least 256 bytes, positioned at 0.
struct StreamKind {
    // Used as each instantiated test's name.
    const char* name;
    // Receives the test's temporary folder for kinds that need a file.
    std::function<Ref<TStream>(tandrel::test::TempDir&)> make;
};

// Backing storage shared by the memory and non-closing view kinds; each factory zeroes it because
// earlier tests have written into it.
std::vector<uint8_t> block(256);

const StreamKind KINDS[] = {
    {"file",
     [](tandrel::test::TempDir& dir) {
         // The file is first filled with 256 zero bytes, so the stream opens over existing data of
         // the required size.
         tandrel::test::writeFileBytes(dir.file("f"), std::string(256, '\0'));
         return Ref<TStream>(TFileStream::openPath(widenText(dir.file("f")), true, true));
     }},
    {"memory",
     [](tandrel::test::TempDir&) {
         std::fill(block.begin(), block.end(), 0);
         return Ref<TStream>(TMemoryStream::create(block.data(), 256, true, true));
     }},
    {"bank",
     [](tandrel::test::TempDir&) {
         // Called in every bank factory before openStream, so repeated calls must be harmless.
         startStreams();
         auto bank = std::make_shared<TBank>();
         bank->bytes.resize(256);
         return openStream(bank, true, true);
     }},
    {"non-closing view",
     [](tandrel::test::TempDir&) {
         std::fill(block.begin(), block.end(), 0);
         return Ref<TStream>(
             TNonClosingStream::create(TMemoryStream::create(block.data(), 256, true, true)));
     }},
    {"data stream",
     [](tandrel::test::TempDir& dir) {
         tandrel::test::writeFileBytes(dir.file("d"), std::string(256, '\0'));
         return Ref<TStream>(
             TDataStream::create(TFileStream::openPath(widenText(dir.file("d")), true, true)));
     }},
};

class StreamContract : public ::testing::TestWithParam<StreamKind> {
protected:
    tandrel::test::TempDir dir;
    // Initialised after dir, which is declared first, so the factory can already use the temporary
    // folder.
    Ref<TStream> stream = GetParam().make(dir);
};

} // namespace

TEST_P(StreamContract, TypedValuesRoundTripAndAdvanceByTheirWidth) {
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->position(), 0);
    stream->writeByte(200);
    stream->writeShort(40000);
    stream->writeInt(-123456789);
    stream->writeLong(0x0123456789ABCDEFLL);
    stream->writeFloat(3.25f);
    stream->writeDouble(1e300);
    stream->writeString(u"str");
    EXPECT_EQ(stream->writeLine(u"line"), 1);
    // Each value advances the position by its width; the string writes one byte per code unit and
    // writeLine adds two terminator bytes: 1 + 2 + 4 + 8 + 4 + 8 + 3 + 6 = 36.
    EXPECT_EQ(stream->position(), 1 + 2 + 4 + 8 + 4 + 8 + 3 + 6);
    EXPECT_EQ(stream->seek(0), 0);
    EXPECT_EQ(stream->readByte(), 200);
    EXPECT_EQ(stream->readShort(), 40000);
    EXPECT_EQ(stream->readInt(), -123456789);
    EXPECT_EQ(stream->readLong(), 0x0123456789ABCDEFLL);
    EXPECT_EQ(stream->readFloat(), 3.25f);
    EXPECT_EQ(stream->readDouble(), 1e300);
    EXPECT_EQ(stream->readString(3), u"str");
    EXPECT_EQ(stream->readLine(), u"line");
}

TEST_P(StreamContract, ReadingToTheEndSetsEofAndReturnsTheRequestedCount) {
    ASSERT_NE(stream, nullptr);
    const int32_t size = stream->size();
    ASSERT_GE(size, 256);
    EXPECT_EQ(stream->seek(size - 2), size - 2);
    uint8_t buffer[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // Only two bytes remain, yet readBytes reports all 8 requested; the missing six are left
    // untouched in the buffer.
    EXPECT_EQ(stream->readBytes(buffer, 8), 8);
    EXPECT_EQ(buffer[1], 0);
    EXPECT_EQ(buffer[2], 9) << "nothing is written past the end of the data";
    EXPECT_EQ(stream->eof(), 1);
    // Once the stream is at its end, a typed read gives 0 instead of raising.
    EXPECT_EQ(stream->readInt(), 0);
    stream->close();
}

INSTANTIATE_TEST_SUITE_P(EveryKind, StreamContract, ::testing::ValuesIn(KINDS),
                         [](const auto& info) {
                             // Test names may not contain spaces or hyphens, so both become
                             // underscores, as in non_closing_view.
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });
