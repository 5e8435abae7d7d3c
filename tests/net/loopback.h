// Helpers of the socket tests: connections over 127.0.0.1, a socket that counts what is asked
// of it, and a scripted server on a thread of the test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

#include "net/socket.h"

namespace tandrel::test {

inline constexpr int32_t LOOPBACK_IP = 0x7F000001; // 127.0.0.1

// A port as URL text.
inline String portText(int32_t port) {
    return intToText(port);
}

// A listening socket on a port that the system picks.
inline Ref<TSocket> listenOnFreePort() {
    auto listener = TSocket::createTcpSocket();
    EXPECT_TRUE(listener && listener->bind(0) && listener->listen(16));
    return listener;
}

// A listener on port 80, the default of the schemes, or null where it cannot be had (in
// use, or no right to it). Earlier tests' connections may still linger on the port, so the
// address is marked for reuse.
inline Ref<TSocket> listenOnPort80() {
    auto listener = TSocket::createTcpSocket();
    const int reuse = 1;
    ::setsockopt(listener->socketHandle(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    if (!listener->bind(80) || !listener->listen(16)) return nullptr;
    return listener;
}

// A port on which nothing listens (it was free a moment ago).
inline int32_t closedPort() {
    auto probe = TSocket::createTcpSocket();
    EXPECT_TRUE(probe->bind(0));
    const int32_t port = probe->localPort();
    probe->close();
    return port;
}

// A real socket that counts the calls made on it, remembers where the last receive wrote,
// and can cap each receive at the next size of a cycled list.
class ProbeSocket : public TSocket {
public:
    using TSocket::TSocket;

    int32_t send(const void* buffer, int32_t count, int32_t flags) override {
        ++calls;
        return TSocket::send(buffer, count, flags);
    }
    int32_t recv(void* buffer, int32_t count, int32_t flags) override {
        ++calls;
        lastRecvBuffer = buffer;
        if (!recvCaps.empty()) count = std::min(count, recvCaps[recvCalls % recvCaps.size()]);
        ++recvCalls;
        return recvFails ? 0 : TSocket::recv(buffer, count, flags);
    }
    void close() override {
        ++calls;
        TSocket::close();
    }
    int32_t connected() override {
        ++calls;
        return TSocket::connected();
    }
    int32_t readAvail() override {
        ++calls;
        return TSocket::readAvail();
    }

    int calls = 0;                        // every counted operation
    size_t recvCalls = 0;                 // receives only
    const void* lastRecvBuffer = nullptr; // where the last receive wrote
    std::vector<int32_t> recvCaps;        // most bytes each receive may take, cycled
    bool recvFails = false;               // every receive gives 0 while the connection stays up
};

// Both ends of one TCP connection over 127.0.0.1; the client end is of the given class.
template <class ClientSocket = TSocket>
struct Connection {
    std::shared_ptr<ClientSocket> client;
    Ref<TSocket> server; // accepted by the test's listener
};

template <class ClientSocket = TSocket>
Connection<ClientSocket> connectOverLoopback() {
    auto listener = listenOnFreePort();
    auto client =
        std::make_shared<ClientSocket>(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0), true);
    EXPECT_EQ(client->connect(LOOPBACK_IP, listener->localPort()), 1);
    auto server = listener->accept(10000);
    EXPECT_TRUE(server);
    return {client, server};
}

// Sends all of bytes; false when the socket refused some.
inline bool sendAll(TSocket& socket, const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        const int32_t n =
            socket.send(bytes.data() + at, static_cast<int32_t>(bytes.size() - at), 0);
        if (n <= 0) return false;
        at += static_cast<size_t>(n);
    }
    return true;
}

// Waits until the socket has count bytes ready to read, at most a few seconds.
inline bool waitForBytes(TSocket& socket, int32_t count) {
    for (int i = 0; i < 500 && socket.readAvail() < count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return socket.readAvail() >= count;
}

// Waits until the peer's close has reached the socket, at most a few seconds, without
// reading anything: the close may arrive a moment after the peer made it.
inline bool waitForPeerClose(TSocket& socket) {
    pollfd entry{socket.socketHandle(), POLLRDHUP, 0};
    return ::poll(&entry, 1, 5000) > 0 && (entry.revents & (POLLRDHUP | POLLHUP)) != 0;
}

// A server on a thread of the test: accepts one connection, reads the request (up to an
// empty line, or until the client stops sending), then runs its reply on the socket and
// closes it. What came in is available after finish().
class ScriptedServer {
public:
    using Reply = std::function<void(TSocket& socket)>;

    explicit ScriptedServer(Reply reply, Ref<TSocket> listener = listenOnFreePort())
        : listener_(std::move(listener)), port_(listener_->localPort()),
          thread_([this, reply = std::move(reply)] { serve(reply); }) {}
    ~ScriptedServer() { finish(); }
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    // Sends each piece as its own segment, with a pause between them, so that the client
    // meets them in separate receives.
    static Reply sendPieces(std::vector<std::string> pieces) {
        return [pieces = std::move(pieces)](TSocket& socket) {
            socket.setNoDelay(1);
            for (const auto& piece : pieces) {
                if (!sendAll(socket, piece)) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(15));
            }
        };
    }

    [[nodiscard]] int32_t port() const { return port_; }
    // Waits for the server to end; the bytes of the request it read.
    const std::string& finish() {
        if (thread_.joinable()) thread_.join();
        return request_;
    }
    // Whether a client connected at all (valid after finish).
    [[nodiscard]] bool accepted() const { return accepted_; }

private:
    void serve(const Reply& reply) {
        auto socket = listener_->accept(20000);
        if (!socket) return;
        accepted_ = true;
        char chunk[4096];
        while (request_.find("\r\n\r\n") == std::string::npos && request_.size() < 65536) {
            const int32_t n = socket->recv(chunk, sizeof chunk, 0);
            if (n <= 0) break;
            request_.append(chunk, static_cast<size_t>(n));
        }
        reply(*socket);
        socket->close();
    }

    Ref<TSocket> listener_;
    int32_t port_;
    std::string request_;
    bool accepted_ = false;
    std::thread thread_; // last: starts once everything above is ready
};

} // namespace tandrel::test
