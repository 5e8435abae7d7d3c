#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "stream/file_stream.h"
#include "tests/support/temp_dir.h"

using namespace tandrel;
using tandrel::test::readFileBytes;
using tandrel::test::TempDir;
using tandrel::test::writeFileBytes;

TEST(FileStream, ModesFollowTheFlags) {
    TempDir dir;
    const String missing = widenText(dir.file("missing"));
    EXPECT_EQ(TFileStream::openPath(missing, true, true), nullptr) << "r+b never creates";
    EXPECT_EQ(TFileStream::openPath(missing, true, false), nullptr);
    EXPECT_EQ(TFileStream::openPath(missing, false, false), nullptr);

    auto created = TFileStream::openPath(missing, false, true);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->mode(), FILE_MODE_WRITE);
    EXPECT_EQ(created->writeLine(u"12"), 1);
    created->close();
    EXPECT_EQ(readFileBytes(dir.file("missing")), "12\r\n");

    auto both = TFileStream::openPath(missing, true, true);
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->mode(), FILE_MODE_READ_WRITE);
    EXPECT_EQ(both->size(), 4);
    EXPECT_EQ(both->readLine(), u"12");
    both->writeString(u"z"); // switching from reading to writing mid-file
    both->close();
    EXPECT_EQ(readFileBytes(dir.file("missing")), "12\r\nz");

    auto readOnly = TFileStream::openPath(missing, false, false);
    ASSERT_NE(readOnly, nullptr);
    EXPECT_EQ(readOnly->mode(), FILE_MODE_READ);
    readOnly->close();

    auto truncated = TFileStream::openPath(missing, false, true);
    ASSERT_NE(truncated, nullptr);
    EXPECT_EQ(truncated->size(), 0);
}

TEST(FileStream, BackslashesAreSlashes) {
    TempDir dir;
    writeFileBytes(dir.file("a"), "hello");
    String path = widenText(dir.file("a"));
    for (auto& c : path)
        if (c == u'/') c = u'\\';
    auto stream = TFileStream::openPath(path, true, false);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->readString(5), u"hello");
}

TEST(FileStream, FoldersAndImpossibleNamesDoNotOpen) {
    TempDir dir;
    EXPECT_EQ(TFileStream::openPath(widenText(dir.path().string()), true, false), nullptr);
    EXPECT_EQ(
        TFileStream::openPath(widenText(dir.file("a")) + String(1, u'\0') + u"b", false, true),
        nullptr);
}

TEST(FileStream, CloseIsFinalAndHarmlessTwice) {
    TempDir dir;
    writeFileBytes(dir.file("a"), "abc");
    auto stream = TFileStream::openPath(widenText(dir.file("a")), true, false);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->size(), 3);
    stream->close();
    stream->close();
    EXPECT_EQ(stream->position(), 0);
    EXPECT_EQ(stream->size(), 0);
    EXPECT_EQ(stream->eof(), 1);
    char byte;
    EXPECT_EQ(stream->read(&byte, 1), 0) << "a closed file reads nothing";
}

TEST(FileStream, AFileThatShrinksWhileOpenGivesAReadErrorNotACrash) {
    TempDir dir;
    writeFileBytes(dir.file("a"), std::string(1 << 20, 'x')); // larger than any stdio buffer
    auto stream = TFileStream::openPath(widenText(dir.file("a")), true, false);
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(truncate(dir.file("a").c_str(), 10), 0);
    std::vector<char> buffer(1 << 20);
    EXPECT_THROW(stream->readBytes(buffer.data(), 1 << 20), TStreamReadException);
    EXPECT_EQ(stream->readLine(), u"") << "a line read just stops";
}

TEST(FileStream, SeekTellsWhereItLanded) {
    TempDir dir;
    writeFileBytes(dir.file("a"), "0123456789");
    auto stream = TFileStream::openPath(widenText(dir.file("a")), true, false);
    EXPECT_EQ(stream->seek(4), 4);
    EXPECT_EQ(stream->readByte(), '4');
    EXPECT_EQ(stream->position(), 5);
    EXPECT_EQ(stream->seek(10), 10);
    EXPECT_EQ(stream->eof(), 1);
}

TEST(FileStream, NoTransferPassesTheLargestPosition) {
    // Sparse files: only the few bytes near 2^31 are ever stored.
    struct Case {
        const char* what;
        off_t fileSize;
        bool writing;
        int32_t start, count, moved;
    };
    const off_t threeGiB = off_t(3) << 30;
    const Case cases[] = {
        {"a write that would pass the limit is cut short", 0, true, INT32_MAX - 10, 20, 10},
        {"a write at the limit stores nothing", 0, true, INT32_MAX, 5, 0},
        {"a read in a longer file stops at the limit", threeGiB, false, INT32_MAX - 4, 16, 4},
        {"a read at the limit gives nothing", threeGiB, false, INT32_MAX, 16, 0},
    };
    for (const auto& c : cases) {
        TempDir dir;
        writeFileBytes(dir.file("big"), "");
        ASSERT_EQ(truncate(dir.file("big").c_str(), c.fileSize), 0);
        auto stream = TFileStream::openPath(widenText(dir.file("big")), true, c.writing);
        ASSERT_NE(stream, nullptr) << c.what;
        if (!c.writing) {
            EXPECT_EQ(stream->size(), INT32_MAX) << c.what << ": longer files are cut";
        }
        ASSERT_EQ(stream->seek(c.start), c.start) << c.what;
        std::vector<char> bytes(static_cast<size_t>(c.count), 'b');
        const int32_t n =
            c.writing ? stream->write(bytes.data(), c.count) : stream->read(bytes.data(), c.count);
        EXPECT_EQ(n, c.moved) << c.what;
        EXPECT_EQ(stream->position(), c.start + c.moved) << c.what;
        if (!c.writing) {
            EXPECT_EQ(stream->eof(), 1) << c.what;
        }
    }
}
