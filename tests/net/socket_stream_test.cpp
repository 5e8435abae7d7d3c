// The socket stream, openTcpStream and the "tcp" scheme, over 127.0.0.1 only.
#include <gtest/gtest.h>

#include "net/net_module.h"
#include "net/socket_stream.h"
#include "stream/stream_factory.h"
#include "tests/net/loopback.h"
#include "tests/stream/scripted_stream.h"

using namespace tandrel;
using namespace tandrel::test;

namespace {

// Sends bytes from a thread and closes the connection, so that large payloads do not
// depend on the size of the socket buffers.
class Sender {
public:
    // The thread holds its own references to the socket and the bytes. Closing the socket after
    // sending gives the reader its end of stream.
    Sender(Ref<TSocket> socket, std::string bytes)
        : thread_([socket = std::move(socket), bytes = std::move(bytes)] {
              sendAll(*socket, bytes);
              socket->close();
          }) {}
    // Because of this join, leaving a Sender's scope waits until every byte has been sent and the
    // socket closed.
    ~Sender() { thread_.join(); }

private:
    std::thread thread_;
};

} // namespace

TEST(SocketStream, EofWhenThePeerClosedClosesTheStreamAndThenLeavesTheSocketAlone) {
    auto [probe, server] = connectOverLoopback<ProbeSocket>();
    ASSERT_TRUE(server);
    // Auto close is on, which is why the probe's handle is -1 once the stream has closed itself.
    auto stream = TSocketStream::create(probe, true);
    EXPECT_EQ(stream->eof(), 0) << "connected, nothing sent yet";

    server->close();
    ASSERT_TRUE(waitForPeerClose(*probe));
    // The first eof() after the peer's close finds nothing left, closes the stream and releases
    // its socket.
    EXPECT_EQ(stream->eof(), 1);
    EXPECT_EQ(stream->socket, nullptr) << "the stream closed itself";
    EXPECT_EQ(probe->socketHandle(), -1);

    // The probe's call count must not move from here on. Once the socket is gone, every read,
    // write, line and eof answers from the stream alone.
    const int callsAfterFirst = probe->calls;
    EXPECT_EQ(stream->eof(), 1);
    stream->close();
    char byte;
    EXPECT_EQ(stream->read(&byte, 1), 0);
    EXPECT_EQ(stream->write("x", 1), 0);
    EXPECT_EQ(stream->readLine(), u"");
    EXPECT_EQ(probe->calls, callsAfterFirst) << "nothing reached the socket any more";
}

TEST(SocketStream, EofStaysZeroWhileBufferedBytesRemain) {
    auto [probe, server] = connectOverLoopback<ProbeSocket>();
    ASSERT_TRUE(server);
    auto stream = TSocketStream::create(probe, true);
    ASSERT_TRUE(sendAll(*server, "abc\nrest"));
    server->close();
    ASSERT_TRUE(waitForPeerClose(*probe));

    EXPECT_EQ(stream->readLine(), u"abc");
    const int calls = probe->calls;
    // readLine has already buffered "rest", so eof() answers 0 from the buffer.
    EXPECT_EQ(stream->eof(), 0);
    EXPECT_EQ(probe->calls, calls) << "buffered bytes answer without asking the socket";
    char rest[4];
    EXPECT_EQ(stream->read(rest, 4), 4);
    EXPECT_EQ(std::string(rest, 4), "rest");
    EXPECT_EQ(stream->eof(), 1);
    EXPECT_EQ(stream->socket, nullptr);
}

TEST(SocketStream, ReadsGiveWhatTheByteRuleOfEveryStreamGives) {
    const std::string longLine = std::string(20000, 'q') + "\r" + std::string(20000, 'r');
    const std::string bytes = std::string("ab\r\ncd\n\nx\ry\r\r\n\0mid\0\n", 20) + longLine +
                              "\n12345678after\r\ntail without terminator";
    // L: readLine, I: readInt, S: skipBytes of 2, B: readBytes of 7, E: eof. The last B
    // asks for bytes past the end.
    const std::string script = "LELLLLLLLISBLLLBE";
    // Each op appends one string, so results line up with the script by index. Index 9 reads the
    // int from 1234, index 10 skips 56, and index 11 then gets 78after.
    auto run = [&](TStream& stream) {
        std::vector<std::string> results;
        for (const char op : script) {
            if (op == 'L') results.push_back(narrowText(stream.readLine()));
            if (op == 'I') results.push_back(std::to_string(stream.readInt()));
            if (op == 'E') results.push_back(std::to_string(stream.eof()));
            if (op == 'S') results.push_back(std::to_string(stream.skipBytes(2)));
            if (op == 'B') {
                char chunk[7] = {};
                stream.readBytes(chunk, 7);
                results.emplace_back(chunk, 7);
            }
        }
        return results;
    };
    // The in-memory reference decides what every read must give. The asserts pin the long line
    // without its lone carriage return, seven zero bytes for the read past the end, and a final
    // eof of 1.
    ScriptedStream reference(bytes);
    const auto expected = run(reference);
    ASSERT_TRUE(expected[8] == longLine.substr(0, 20000) + longLine.substr(20001));
    ASSERT_EQ(expected[11], "78after");
    ASSERT_EQ(expected[15], std::string(7, '\0')) << "nothing past the end";
    ASSERT_EQ(expected.back(), "1");
    // The first result that differs, or -1; the long line is too long to print.
    auto firstDifference = [&](const std::vector<std::string>& results) {
        // A result list that is too short differs at its first missing index.
        for (size_t i = 0; i < expected.size(); ++i)
            if (i >= results.size() || results[i] != expected[i]) return static_cast<int>(i);
        return -1;
    };

    // Each list caps the receives in turn, so that lines and values straddle them.
    const std::vector<std::vector<int32_t>> capLists = {{},           {1},        {2, 3},
                                                        {7, 1, 4096}, {16385, 5}, {13, 16384, 2}};
    // Each cap list gets a fresh connection, so only the way bytes arrive changes while the
    // expected results stay the same.
    for (const auto& caps : capLists) {
        auto [probe, server] = connectOverLoopback<ProbeSocket>();
        ASSERT_TRUE(server);
        probe->recvCaps = caps;
        auto stream = TSocketStream::create(probe, true);
        Sender sender(server, bytes);
        EXPECT_EQ(firstDifference(run(*stream)), -1) << ::testing::PrintToString(caps);
    }
}

TEST(SocketStream, AReadThatGivesNothingBeforeTheEndIsAnError) {
    auto [probe, server] = connectOverLoopback<ProbeSocket>();
    ASSERT_TRUE(server);
    auto stream = TSocketStream::create(probe, true);
    // With every receive failing, the exact reads and readInt throw and readLine gives an empty
    // line. eof() stays 0, since a failed receive is not the peer's close.
    probe->recvFails = true;
    char buffer[4];
    EXPECT_THROW(stream->readBytes(buffer, 4), TStreamReadException);
    EXPECT_THROW(stream->skipBytes(4), TStreamReadException);
    EXPECT_THROW((void)stream->readInt(), TStreamReadException);
    EXPECT_EQ(stream->readLine(), u"") << "lines stop quietly, as for every stream";
    EXPECT_EQ(stream->eof(), 0);
}

TEST(SocketStream, LinesDoNotCostAReceivePerByte) {
    auto [probe, server] = connectOverLoopback<ProbeSocket>();
    ASSERT_TRUE(server);
    auto stream = TSocketStream::create(probe, true);
    std::string bytes;
    for (int i = 0; i < 400; ++i) bytes += std::string(99, static_cast<char>('a' + i % 26)) + "\n";
    { Sender sender(server, bytes); }
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(stream->readLine(), String(99, static_cast<char16_t>(u'a' + i % 26)));
    // 400 lines of 99 letters and a newline make 40000 bytes. The bound allows one receive per
    // buffer's worth plus four, where one receive per byte would be 40000.
    EXPECT_LE(probe->recvCalls, 4 + bytes.size() / SOCKET_STREAM_BUFFER_BYTES);
}

TEST(SocketStream, LargeReadsGoStraightToTheSocketSmallOnesThroughTheBuffer) {
    auto [probe, server] = connectOverLoopback<ProbeSocket>();
    ASSERT_TRUE(server);
    auto stream = TSocketStream::create(probe, true);
    std::string bytes(200000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    auto sender = std::make_unique<Sender>(server, bytes);
    // Enough waits in the system for each step below to find what it needs at once.
    ASSERT_TRUE(waitForBytes(*probe, SOCKET_STREAM_BUFFER_BYTES + 200));

    std::string got(bytes.size(), '\0');
    size_t at = 0;
    // A read the size of the whole buffer goes straight into the caller's memory, as
    // lastRecvBuffer shows.
    const int32_t n = stream->read(got.data(), SOCKET_STREAM_BUFFER_BYTES);
    ASSERT_GT(n, 0);
    EXPECT_EQ(probe->lastRecvBuffer, got.data()) << "received in place, no copy";
    at += static_cast<size_t>(n);

    // A 10-byte read fills the stream's own buffer with more than it needs, so the following
    // 100-byte read costs no receive.
    ASSERT_EQ(stream->read(got.data() + at, 10), 10);
    EXPECT_NE(probe->lastRecvBuffer, got.data() + at) << "a small read fills the own buffer";
    at += 10;
    const size_t receives = probe->recvCalls;
    const int32_t buffered = stream->read(got.data() + at, 100);
    EXPECT_GT(buffered, 0);
    EXPECT_EQ(probe->recvCalls, receives) << "served from the buffer";
    at += static_cast<size_t>(buffered);

    // readBytes gathers the rest over as many receives as it takes, and the copy must then match
    // all 200000 bytes.
    stream->readBytes(got.data() + at, static_cast<int32_t>(bytes.size() - at));
    EXPECT_TRUE(got == bytes);
    // Resetting joins the sender, whose socket is then closed, so eof() can reach 1.
    sender.reset();
    ASSERT_TRUE(waitForPeerClose(*probe));
    EXPECT_EQ(stream->eof(), 1);
}

TEST(SocketStream, WritesGoToThePeer) {
    auto [client, server] = connectOverLoopback();
    ASSERT_TRUE(server);
    auto stream = TSocketStream::create(client, true);
    // The line ends in CR LF and keeps the low 8 bits of each code unit, so U+0141 goes out as A.
    // writeInt sends the low byte first.
    EXPECT_EQ(stream->writeLine(u"GET \u0141"), 1);
    stream->writeInt(0x01020304);
    stream->close();
    std::string got;
    char chunk[64];
    // recv returns 0 once the stream's close has closed the client socket, which ends the loop.
    for (int32_t n; (n = server->recv(chunk, sizeof chunk, 0)) > 0;)
        got.append(chunk, static_cast<size_t>(n));
    EXPECT_EQ(got, "GET A\r\n\x04\x03\x02\x01");
}

TEST(SocketStream, CloseClosesTheSocketOnlyWithAutoClose) {
    for (const bool autoClose : {false, true}) {
        auto [client, server] = connectOverLoopback();
        ASSERT_TRUE(server);
        auto stream = TSocketStream::create(client, autoClose);
        EXPECT_EQ(stream->socket, client);
        EXPECT_EQ(stream->autoClose, autoClose);
        // close() always drops the socket and leaves the stream at its end. Only with auto close
        // does it also close the handle, and a second close does nothing.
        stream->close();
        EXPECT_EQ(stream->socket, nullptr);
        EXPECT_EQ(stream->eof(), 1) << "a stream without socket is at its end";
        EXPECT_EQ(client->socketHandle() >= 0, !autoClose) << autoClose;
        stream->close();
    }
}

TEST(SocketStream, CannotSeekSoOpenFileReadsItIntoMemory) {
    startNet();
    auto listener = listenOnFreePort();
    std::thread server([&] {
        auto socket = listener->accept(10000);
        if (socket) sendAll(*socket, "hello\nworld");
    });
    // The tcp URL opened as a file is read whole into memory, so the stream has position 0 and
    // size 11.
    auto stream = openFile(u"tcp::127.0.0.1:" + portText(listener->localPort()), true, false);
    server.join();
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->position(), 0);
    EXPECT_EQ(stream->size(), 11);
    EXPECT_EQ(stream->readLine(), u"hello");

    auto [client, peer] = connectOverLoopback();
    auto raw = TSocketStream::create(client, true);
    // A bare socket stream cannot seek: position and seek give -1, and size gives 0.
    EXPECT_EQ(raw->position(), -1);
    EXPECT_EQ(raw->size(), 0);
    EXPECT_EQ(raw->seek(0), -1);
}

TEST(SocketStream, SplitHostPort) {
    struct Case {
        const char16_t* text;
        const char16_t* host;
        int32_t port;
    };
    // Without a colon, the default of 80 applies. After a colon, spaces are skipped and digits
    // read up to the first non-digit, with $ for hex and % for binary, so $1F90 is 8080 and %101
    // is 5. No digits at all give 0, not the default.
    const Case cases[] = {
        {u"example:8080", u"example", 8080},
        {u"example", u"example", 80},
        {u"127.0.0.1:0", u"127.0.0.1", 0},
        {u"example:", u"example", 0},
        {u"example: 21", u"example", 21},
        {u"example:$1F90", u"example", 8080},
        {u"example:%101", u"example", 5},
        {u"example:8080/a", u"example", 8080},
        {u"example:http", u"example", 0},
        {u"a:1:2", u"a", 1},
        {u":7", u"", 7},
        {u"", u"", 80},
    };
    for (const auto& c : cases) {
        const THostPort split = splitHostPort(c.text, 80);
        EXPECT_EQ(split.host, c.host) << narrowText(c.text);
        EXPECT_EQ(split.port, c.port) << narrowText(c.text);
    }
}

TEST(SocketStream, OpenTcpStream) {
    auto listener = listenOnFreePort();
    auto stream = openTcpStream(u"localhost", listener->localPort());
    ASSERT_TRUE(stream);
    auto server = listener->accept(10000);
    ASSERT_TRUE(server);
    EXPECT_TRUE(stream->autoClose);
    EXPECT_EQ(stream->socket->remotePort(), listener->localPort());
    EXPECT_EQ(stream->socket->remoteIp(), LOOPBACK_IP);

    // A refused port, a name that does not resolve and an empty host all give nullptr rather than
    // raising.
    EXPECT_EQ(openTcpStream(u"127.0.0.1", closedPort()), nullptr);
    EXPECT_EQ(openTcpStream(u"no-such-host.invalid", listener->localPort()), nullptr);
    EXPECT_EQ(openTcpStream(u"", listener->localPort()), nullptr);
}

TEST(TcpScheme, OpensAStreamToHostAndPort) {
    startNet();
    auto listener = listenOnFreePort();
    const String port = portText(listener->localPort());
    // Scheme names match in any case, and as in SplitHostPort, spaces after the colon and a
    // trailing path are accepted.
    for (const String& url : {u"tcp::127.0.0.1:" + port, u"TCP::localhost:" + port,
                              u"Tcp::127.0.0.1:  " + port + u"/ignored"}) {
        auto stream = readStream(url);
        ASSERT_TRUE(stream) << narrowText(url);
        auto server = listener->accept(10000);
        ASSERT_TRUE(server) << narrowText(url);
        EXPECT_EQ(stream->writeLine(u"ping"), 1);
        char got[6];
        EXPECT_EQ(server->recv(got, 6, MSG_WAITALL), 6);
        EXPECT_EQ(std::string(got, 6), "ping\r\n");
        ASSERT_TRUE(sendAll(*server, "pong\r\n"));
        server->close();
        EXPECT_EQ(stream->readLine(), u"pong");
        // After the peer's close, a line read gives an empty string and eof() reports 1.
        EXPECT_EQ(stream->readLine(), u"") << "the peer's close";
        EXPECT_EQ(stream->eof(), 1);
        stream->close();
    }
}

TEST(TcpScheme, FailsQuietly) {
    startNet();
    for (const String& url : {u"tcp::127.0.0.1:" + portText(closedPort()),
                              String(u"tcp::no-such-host.invalid:80"), String(u"tcp::")})
        EXPECT_EQ(readStream(url), nullptr) << narrowText(url);
}

TEST(TcpScheme, WithoutAPortItConnectsToPort80) {
    startNet();
    auto listener = listenOnPort80();
    // Listening on port 80 can fail on the host running the test, so the test is skipped then.
    if (!listener) GTEST_SKIP() << "port 80 cannot be had here; SplitHostPort covers the default";
    auto stream = readStream(u"tcp::127.0.0.1");
    ASSERT_TRUE(stream);
    auto server = listener->accept(10000);
    ASSERT_TRUE(server);
    EXPECT_EQ(server->localPort(), 80);
    stream->close(); // first, so that no closed connection lingers on port 80
}
