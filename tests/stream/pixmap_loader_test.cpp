/*
 * Tests the pixmap loader registry by registering probe loaders that append their name and the
 * stream position they were handed to a shared trace string. The trace then shows which loaders
 * ran, in what order, and where each began reading. Each test calls startPixmapLoaders before
 * registering. Probes hold only a weak reference to the trace, so a probe registered by an earlier
 * test returns null without reading once that test's trace has been freed.
 */
#include <gtest/gtest.h>

#include "scripted_stream.h"
#include "stream/memory_stream.h"
#include "stream/pixmap_loader.h"

using namespace tandrel;

namespace {

// A loader that reads a few bytes and records what it saw, then answers as told. The registry
// keeps loaders for the whole process, so a probe stands aside once its test's trace is gone.
class ProbeLoader : public TPixmapLoader {
public:
    // What loadPixmap does after its read: return null, return a 1 x 1 I8 pixmap, throw a stream
    // read error, or throw a plain Error.
    enum class Answer {
        None,
        Pixmap,
        StreamError,
        OtherError
    };
    ProbeLoader(char name, Answer answer, const std::shared_ptr<std::string>& trace)
        : name_(name), answer_(answer), trace_(trace) {}
    Ref<TPixmap> loadPixmap(const Ref<TStream>& stream) override {
        // Locking fails once the owning test's shared string is destroyed, which keeps leftover
        // probes from earlier tests out of later traces.
        const auto trace = trace_.lock();
        if (!trace) return nullptr;
        *trace += name_;
        *trace += static_cast<char>('0' + stream->position());
        (void)stream->readInt(); // moves the stream on; the next loader must start over
        switch (answer_) {
        case Answer::Pixmap:
            return TPixmap::createPixmap(1, 1, PIXEL_I8);
        case Answer::StreamError:
            throw TStreamReadException();
        case Answer::OtherError:
            throw Error("boom");
        default:
            return nullptr;
        }
    }

private:
    char name_;
    Answer answer_;
    std::weak_ptr<std::string> trace_;
};

// A stream over bytes that records whether it was closed.
class ClosingProbe : public tandrel::test::ScriptedStream {
public:
    using ScriptedStream::ScriptedStream;
    // These overrides make the stream seekable: position reports the read offset and seek sets it
    // directly. The plain scripted stream in the next test lacks them.
    int32_t position() override { return static_cast<int32_t>(at); }
    int32_t seek(int32_t p) override { return static_cast<int32_t>(at = static_cast<size_t>(p)); }
    void close() override { closed = true; }
    bool closed = false;
};

} // namespace

// Registered d, c, b, a, so a is newest and runs first. The trace a2b2c2d2 shows that each loader
// starts at position 2 even though the one before it read an int. It also shows that b's stream
// error only moves on to c, and that d's pixmap ends the search.
TEST(PixmapLoader, LoadersAreTriedNewestFirstFromTheSameStartUntilOneAnswers) {
    startPixmapLoaders();
    const auto trace = std::make_shared<std::string>();
    using A = ProbeLoader::Answer;
    registerPixmapLoader(std::make_shared<ProbeLoader>('d', A::Pixmap, trace));
    registerPixmapLoader(std::make_shared<ProbeLoader>('c', A::None, trace));
    registerPixmapLoader(std::make_shared<ProbeLoader>('b', A::StreamError, trace));
    registerPixmapLoader(std::make_shared<ProbeLoader>('a', A::None, trace));
    auto stream = std::make_shared<ClosingProbe>("xxxxxxxxxxxx");
    // Starting at 2 rather than 0 proves that the loader restores the caller's position and does
    // not rewind to the beginning.
    stream->at = 2;
    EXPECT_NE(loadPixmap(stream), nullptr);
    EXPECT_EQ(*trace, "a2b2c2d2") << "a stream error counts as no pixmap";
    EXPECT_FALSE(stream->closed) << "a stream handed in stays open";
    // e is now the newest loader, so it runs before d and its plain Error propagates instead of
    // being treated as no pixmap.
    registerPixmapLoader(std::make_shared<ProbeLoader>('e', A::OtherError, trace));
    EXPECT_THROW((void)loadPixmap(stream), Error) << "other errors reach the caller";
}

// A URL that cannot be opened, five bytes that no loader accepts, and a stream without position or
// seek all yield null rather than an exception.
TEST(PixmapLoader, UnknownDataUnopenableUrlsAndUnseekableStreamsGiveNull) {
    startPixmapLoaders();
    EXPECT_EQ(loadPixmap(u"incbin::no/such/picture.png"), nullptr);
    const std::string text = "hello";
    EXPECT_EQ(loadPixmap(TMemoryStream::create(text.data(), 5)), nullptr);
    auto unseekable = std::make_shared<tandrel::test::ScriptedStream>("\x89PNG\r\n\x1a\n");
    EXPECT_EQ(loadPixmap(unseekable), nullptr);
}
