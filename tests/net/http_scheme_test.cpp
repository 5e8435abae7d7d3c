// The "http" scheme against python's http.server and against scripted servers of the test,
// all on 127.0.0.1.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "net/net_module.h"
#include "net/net_schemes.h"
#include "stream/stream_factory.h"
#include "tests/net/loopback.h"
#include "tests/support/temp_dir.h"

using namespace tandrel;
using namespace tandrel::test;

namespace {

// 64 MiB, 67,108,864 bytes. That is large enough for the body to arrive over many of the 64 KiB
// reads below, so a lost, repeated or reordered chunk shows up as a wrong count or a pattern
// mismatch.
constexpr int32_t LARGE_FILE_BYTES = 64 << 20;

// The byte at offset i of the large file.
uint8_t patternByte(size_t i) {
    // i * 131 alone repeats every 256 bytes. Adding i >> 16 shifts the pattern by one for each 64
    // KiB block, so a block delivered in the wrong place still differs. For i = 65537: 65537 * 131
    // + 1 = 8585348, whose low byte is 132.
    return static_cast<uint8_t>(i * 131 + (i >> 16));
}

// Reads until eof or until a read gives 0 or less, appending exactly n bytes each time so embedded
// NULs are kept. The stream is left at its end.
std::string readAll(TStream& stream) {
    std::string bytes;
    char chunk[4096];
    while (!stream.eof()) {
        const int32_t n = stream.read(chunk, sizeof chunk);
        if (n <= 0) break;
        bytes.append(chunk, static_cast<size_t>(n));
    }
    return bytes;
}

// python's http.server serving a folder on 127.0.0.1; stopped when the object goes.
class PythonHttpServer {
public:
    // The port comes from closedPort(), so it was free when probed and is then handed to the
    // python child to bind. Only the readiness loop below shows whether python actually took it.
    explicit PythonHttpServer(const std::string& folder) : port_(closedPort()) {
        const std::string port = std::to_string(port_);
        // In the child, PR_SET_PDEATHSIG asks for SIGTERM when the test process dies, so the
        // server cannot outlive it. _exit(127) is reached only if execlp fails, and it runs none
        // of the parent's exit handlers.
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            // All three standard streams go to /dev/null, so python's request log stays out of the
            // test output.
            const int devNull = ::open("/dev/null", O_RDWR);
            for (int fd : {0, 1, 2}) ::dup2(devNull, fd);
            ::execlp("python3", "python3", "-m", "http.server", "--bind", "127.0.0.1", port.c_str(),
                     "--directory", folder.c_str(), nullptr);
            ::_exit(127);
        }
        // Ready once it accepts a connection (or never, if it ended).
        for (int i = 0; i < 600 && !ready_; ++i) {
            // Polls every 50 ms for up to 600 tries, about 30 s. A nonzero waitpid with WNOHANG
            // means the child has already ended, for example because python3 is missing, so
            // waiting longer cannot help and ready_ stays false.
            if (::waitpid(pid_, nullptr, WNOHANG) != 0) break;
            // A fresh socket is made for each try and dropped at once. A connect result of 1 is
            // taken as success.
            ready_ = TSocket::createTcpSocket()->connect(LOOPBACK_IP, port_) == 1;
            if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    // SIGTERM followed by a blocking waitpid, so the child is reaped before the suite's folder is
    // deleted.
    ~PythonHttpServer() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    PythonHttpServer(const PythonHttpServer&) = delete;
    PythonHttpServer& operator=(const PythonHttpServer&) = delete;

    [[nodiscard]] bool ready() const { return ready_; }
    // "http::127.0.0.1:port" followed by rest.
    [[nodiscard]] String url(const String& rest) const {
        // Same host and port as the bind, with rest appended verbatim, so an empty rest gives a
        // URL with no path at all.
        return u"http::127.0.0.1:" + portText(port_) + rest;
    }
    [[nodiscard]] int32_t port() const { return port_; }

private:
    int32_t port_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

// The explicit length 37 is needed because of the embedded NUL; without it the string would stop
// at 29 bytes. The content mixes CRLF and bare LF line ends and holds a 0xFF byte.
const std::string SMALL_FILE("first line\r\nsecond line\nthird\0\xFF bytes", 37);

class HttpAgainstPython : public ::testing::Test {
protected:
    // Runs once for the whole suite, so the 64 MiB file is built and python started a single time.
    // Both objects are raw pointers so they outlive each test's fixture.
    static void SetUpTestSuite() {
        folder_ = new TempDir();
        writeFileBytes(folder_->file("small.txt"), SMALL_FILE);
        std::string large(LARGE_FILE_BYTES, '\0');
        for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(patternByte(i));
        writeFileBytes(folder_->file("large.bin"), large);
        server_ = new PythonHttpServer(folder_->path().string());
    }
    static void TearDownTestSuite() {
        // The server is stopped first, so python is gone before its folder is deleted.
        delete server_;
        delete folder_;
    }
    void SetUp() override {
        // Each TEST_F gets a new fixture, so startNet() runs before every test. A server that
        // never became ready fails each test here instead of timing out inside it.
        startNet();
        ASSERT_TRUE(server_->ready()) << "python3 -m http.server did not start";
    }

    static TempDir* folder_;
    static PythonHttpServer* server_;
};

TempDir* HttpAgainstPython::folder_ = nullptr;
PythonHttpServer* HttpAgainstPython::server_ = nullptr;

TEST_F(HttpAgainstPython, SmallFile) {
    // loadByteArray must return all 37 bytes unchanged, NUL and 0xFF included.
    const auto bytes = loadByteArray(server_->url(u"/small.txt"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), SMALL_FILE);

    // The scheme written in capitals and the host given as localhost must still reach the server
    // bound to 127.0.0.1.
    auto stream = readStream(u"HTTP::localhost:" + portText(server_->port()) + u"/small.txt");
    ASSERT_TRUE(stream);
    // readLine must drop both CRLF and bare LF endings. The third line ends at the NUL byte, which
    // is consumed, leaving only the bytes after it for readAll.
    EXPECT_EQ(stream->readLine(), u"first line");
    EXPECT_EQ(stream->readLine(), u"second line");
    EXPECT_EQ(stream->readLine(), u"third");
    EXPECT_EQ(readAll(*stream), "\xFF bytes");
    EXPECT_EQ(stream->eof(), 1);
    stream->close();
}

TEST_F(HttpAgainstPython, LargeFileArrivesByteForByte) {
    auto stream = readStream(server_->url(u"/large.bin"));
    ASSERT_TRUE(stream);
    std::vector<uint8_t> chunk(64 << 10);
    size_t total = 0;
    size_t firstWrong = SIZE_MAX;
    // Each byte is compared with patternByte at its absolute offset total + i. firstWrong keeps
    // only the earliest mismatch; after one is found, checking stops but counting goes on.
    while (!stream->eof()) {
        const int32_t n = stream->read(chunk.data(), static_cast<int32_t>(chunk.size()));
        if (n == 0) break; // eof asked a moment before the server's close arrived
        for (int32_t i = 0; i < n && firstWrong == SIZE_MAX; ++i)
            if (chunk[static_cast<size_t>(i)] != patternByte(total + static_cast<size_t>(i)))
                firstWrong = total + static_cast<size_t>(i);
        total += static_cast<size_t>(n);
    }
    EXPECT_EQ(total, static_cast<size_t>(LARGE_FILE_BYTES));
    EXPECT_EQ(firstWrong, SIZE_MAX) << "first differing byte";
    EXPECT_EQ(stream->eof(), 1);
}

TEST_F(HttpAgainstPython, MissingFileGivesTheErrorPageAsTheBody) {
    auto stream = readStream(server_->url(u"/no-such-file.txt"));
    ASSERT_TRUE(stream);
    const std::string body = readAll(*stream);
    // rfind(x, 0) == 0 is a starts-with test. Python's 404 page must arrive as the stream's body
    // rather than as a null stream.
    EXPECT_EQ(body.rfind("<!DOCTYPE HTML>", 0), 0u) << body;
    EXPECT_NE(body.find("404"), std::string::npos) << body;
}

TEST_F(HttpAgainstPython, PathWithoutSlashAsksForTheRoot) {
    auto stream = readStream(server_->url(u""));
    ASSERT_TRUE(stream);
    const std::string listing = readAll(*stream);
    EXPECT_NE(listing.find("small.txt"), std::string::npos) << listing;
    EXPECT_NE(listing.find("large.bin"), std::string::npos) << listing;
}

TEST(HttpScheme, SendsTheRequestLineAndHostHeader) {
    startNet();
    struct Case {
        String host;          // written before the port
        const char16_t* rest; // after host:port
        const char* resource; // expected in the request line
    };
    // The Host header must repeat host:port exactly as written. An empty rest and a lone slash
    // both ask for "/". The query and fragment go out unchanged, and "::" inside the path is not
    // taken as the scheme separator.
    const Case cases[] = {
        {u"127.0.0.1", u"/a/b", "/a/b"},
        {u"127.0.0.1", u"", "/"},
        {u"127.0.0.1", u"/", "/"},
        {u"localhost", u"/dir/page.html?x=1&y=2#part", "/dir/page.html?x=1&y=2#part"},
        {u"127.0.0.1", u"/a::b/c", "/a::b/c"},
    };
    for (const auto& c : cases) {
        // A new ScriptedServer per case; finish() returns exactly the bytes read up to the blank
        // line, so the whole request must match with nothing extra.
        ScriptedServer server(ScriptedServer::sendPieces({"HTTP/1.0 200 OK\r\n\r\nfine"}));
        const String hostPort = c.host + u":" + portText(server.port());
        auto stream = readStream(u"http::" + hostPort + c.rest);
        ASSERT_TRUE(stream) << narrowText(c.rest);
        EXPECT_EQ(readAll(*stream), "fine");
        EXPECT_EQ(server.finish(), "GET " + std::string(c.resource) +
                                       " HTTP/1.0\r\nHost: " + narrowText(hostPort) + "\r\n\r\n");
    }
}

TEST(HttpScheme, WithoutAPortItAsksPort80WithTheBareHost) {
    startNet();
    // The one port 80 listener is shared by both cases. ScriptedServer accepts on it instead of
    // opening a free port.
    auto listener = listenOnPort80();
    if (!listener)
        GTEST_SKIP() << "port 80 cannot be had here; the table with ports covers the rest";
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"http::127.0.0.1/a/b", "GET /a/b HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n"},
        {u"http::localhost", "GET / HTTP/1.0\r\nHost: localhost\r\n\r\n"},
    };
    // The client closes first, so that no closed connection lingers on port 80 and keeps
    // the next test from binding it.
    auto replyAndWaitForTheClientToClose = [](TSocket& socket) {
        sendAll(socket, "HTTP/1.0 200 OK\r\n\r\n80");
        char byte;
        while (socket.recv(&byte, 1, 0) > 0) {
        }
    };
    for (const auto& [url, request] : cases) {
        ScriptedServer server(replyAndWaitForTheClientToClose, listener);
        auto stream = readStream(url);
        ASSERT_TRUE(stream) << narrowText(url);
        EXPECT_EQ(narrowText(stream->readString(2)), "80");
        // The client closes before finish(), which ends the server's receive loop. The expected
        // Host header carries no port.
        stream->close();
        EXPECT_EQ(server.finish(), request);
    }
}

TEST(HttpScheme, TheBodyStartsAtItsFirstByteWhateverTheResponse) {
    startNet();
    struct Case {
        const char* name;
        std::vector<std::string> pieces; // sent as separate segments
        std::string body;
    };
    // Pieces go out as separate segments 15 ms apart, so the header end and the body start fall in
    // different receives. Only bytes after the blank line count as body, whatever the status. A
    // response that stops before or inside the headers gives an empty body, not a null stream.
    const Case cases[] = {
        {"plain", {"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nhello"}, "hello"},
        {"split around the empty line",
         {"HTTP/1.0 200 OK\r\nA: b\r", "\n\r", "\nhel", "lo\r\nmore\n"},
         "hello\r\nmore\n"},
        {"header end with the body in one piece",
         {"HTTP/1.0 200 OK\r\n", "A: b\r\n\r\nbo", "dy"},
         "body"},
        {"bare LF line ends", {"HTTP/1.0 200 OK\nA: b\n\nhello"}, "hello"},
        {"error status", {"HTTP/1.0 500 Broken\r\n\r\n<p>broken</p>"}, "<p>broken</p>"},
        {"binary body",
         {"HTTP/1.0 200 OK\r\n\r\n" + std::string("\0\r\n\x01\xFF", 5)},
         std::string("\0\r\n\x01\xFF", 5)},
        {"empty body", {"HTTP/1.0 204 No Content\r\n\r\n"}, ""},
        {"ends inside the headers", {"HTTP/1.0 200 OK\r\nA: b\r\n"}, ""},
        {"nothing at all", {}, ""},
    };
    for (const auto& c : cases) {
        ScriptedServer server(ScriptedServer::sendPieces(c.pieces));
        auto stream = readStream(u"http::127.0.0.1:" + portText(server.port()) + u"/x");
        ASSERT_TRUE(stream) << c.name;
        EXPECT_EQ(readAll(*stream), c.body) << c.name;
        // eof must read 1 once readAll returns, the empty-body cases included.
        EXPECT_EQ(stream->eof(), 1) << c.name;
    }
}

TEST(HttpScheme, HeadersMayTakeUpToTheLimitAndNoMore) {
    startNet();
    const std::string status = "HTTP/1.0 200 OK\r\n";
    // At exactly the limit the stream opens; one byte over, readStream gives null.
    for (const int32_t headerBytes : {HTTP_HEADER_LIMIT_BYTES, HTTP_HEADER_LIMIT_BYTES + 1}) {
        // Status line, one padded header, the empty line: headerBytes in all.
        const std::string pad(static_cast<size_t>(headerBytes) - status.size() - 9 - 2, 'p');
        const std::string headers = status + "X-Pad: " + pad + "\r\n\r\n";
        ASSERT_EQ(headers.size(), static_cast<size_t>(headerBytes));
        ScriptedServer server(ScriptedServer::sendPieces({headers + "body"}));
        auto stream = readStream(u"http::127.0.0.1:" + portText(server.port()) + u"/x");
        if (headerBytes == HTTP_HEADER_LIMIT_BYTES) {
            ASSERT_TRUE(stream);
            EXPECT_EQ(readAll(*stream), "body");
        } else {
            EXPECT_EQ(stream, nullptr);
        }
    }
}

TEST(HttpScheme, AnEndlessHeaderGivesNullWithoutEndlessReading) {
    startNet();
    // One header line that never ends, and headers that never stop coming.
    for (const std::string& filler : {std::string(65536, 'a'), std::string("X-More: aaaa\r\n")}) {
        // Blocks of at least 64 KiB are sent until sendAll fails, which happens once the client
        // has closed, or until 256 MiB. The client must give up on the header before 32 MiB has
        // been pushed.
        std::atomic<int64_t> sent{0};
        ScriptedServer server([&](TSocket& socket) {
            std::string block = "HTTP/1.0 200 OK\r\n";
            while (block.size() < 65536) block += filler;
            // Stops when the client has gone, or after far more than it should ever take.
            while (sent < (int64_t{256} << 20) && sendAll(socket, block))
                sent += static_cast<int64_t>(block.size());
        });
        auto stream = readStream(u"http::127.0.0.1:" + portText(server.port()) + u"/x");
        EXPECT_EQ(stream, nullptr);
        // finish() joins the server thread, so sent holds its final value when read below.
        server.finish();
        EXPECT_LT(sent.load(), int64_t{32} << 20) << "the client kept reading";
    }
}

TEST(HttpScheme, UnreachableHostsGiveNull) {
    startNet();
    // A port that was free a moment ago, a name under .invalid that cannot resolve, and a URL with
    // no host must each give null.
    for (const String& url : {u"http::127.0.0.1:" + portText(closedPort()) + u"/x",
                              String(u"http::no-such-host.invalid/x"), String(u"http::")})
        EXPECT_EQ(readStream(url), nullptr) << narrowText(url);
}

} // namespace
