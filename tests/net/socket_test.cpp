// Sockets and name look-ups, over 127.0.0.1 only.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>

#include "tests/net/loopback.h"

using namespace tandrel;
using namespace tandrel::test;
using Clock = std::chrono::steady_clock;

namespace {

// F_GETFD fails with EBADF only for a descriptor that is not open, so any other outcome, including
// another error, counts as open.
bool systemSocketOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

} // namespace

TEST(Addresses, DottedIpReadsTheHighByteFirst) {
    const std::pair<int32_t, const char16_t*> cases[] = {
        {2130706433, u"127.0.0.1"}, {0, u"0.0.0.0"},
        {-1, u"255.255.255.255"},   {INT32_MIN, u"128.0.0.0"},
        {0x0A000102, u"10.0.1.2"},  {static_cast<int32_t>(0xC0A800FEu), u"192.168.0.254"},
    };
    for (const auto& [ip, text] : cases) EXPECT_EQ(dottedIp(ip), text) << ip;
}

// hostIp picks one entry of the list that hostIps gives, index 0 when none is passed. Any index
// outside 0 to size-1 gives 0, the same value a name that does not resolve gives.
TEST(Addresses, HostIpsAndHostIp) {
    const auto local = hostIps(u"localhost");
    ASSERT_FALSE(local.empty());
    EXPECT_NE(std::find(local.begin(), local.end(), LOOPBACK_IP), local.end());
    EXPECT_EQ(hostIp(u"localhost", 0), local[0]);
    EXPECT_EQ(hostIp(u"localhost"), local[0]);
    // An index equal to the size is one past the last entry.
    EXPECT_EQ(hostIp(u"localhost", static_cast<int32_t>(local.size())), 0) << "past the last";
    EXPECT_EQ(hostIp(u"localhost", 5), 0);
    EXPECT_EQ(hostIp(u"localhost", -1), 0);

    EXPECT_EQ(hostIps(u"127.0.0.1"), std::vector<int32_t>{LOOPBACK_IP}) << "dotted form";
    EXPECT_EQ(hostIps(u"10.1.2.3"), std::vector<int32_t>{0x0A010203}) << "no traffic needed";

    // The .invalid top-level domain is reserved and never resolves. The empty name likewise gives
    // an empty list and 0.
    for (const char16_t* name : {u"no-such-host.invalid", u""}) {
        EXPECT_TRUE(hostIps(name).empty()) << narrowText(name);
        EXPECT_EQ(hostIp(name, 0), 0) << narrowText(name);
    }
}

TEST(Addresses, HostNameOfTheLoopbackResolvesBackToIt) {
    const String name = hostName(LOOPBACK_IP);
    ASSERT_FALSE(name.empty());
    const auto ips = hostIps(name);
    EXPECT_NE(std::find(ips.begin(), ips.end(), LOOPBACK_IP), ips.end()) << narrowText(name);
}

// The four address fields read 0 while nothing is known, then take their values from bind, connect
// or accept. They read -1 after close.
TEST(Socket, AddressFieldsThroughALife) {
    auto listener = TSocket::createTcpSocket();
    ASSERT_TRUE(listener);
    EXPECT_GE(listener->socketHandle(), 0);
    EXPECT_EQ(listener->localIp(), 0);
    EXPECT_EQ(listener->localPort(), 0);
    EXPECT_EQ(listener->remoteIp(), 0);
    EXPECT_EQ(listener->remotePort(), 0);

    // bind and connect return 1 on success and 0 on failure. Port 0 asks the system for a free
    // port, and the address stays 0, meaning any local address.
    ASSERT_EQ(listener->bind(0), 1);
    EXPECT_EQ(listener->localIp(), 0) << "bound to every local address";
    EXPECT_GT(listener->localPort(), 0);
    ASSERT_EQ(listener->listen(4), 1);

    auto client = TSocket::createTcpSocket();
    // A successful connect fills both the remote and the local fields. Over loopback the local
    // address is 127.0.0.1.
    ASSERT_EQ(client->connect(LOOPBACK_IP, listener->localPort()), 1);
    EXPECT_EQ(client->remoteIp(), LOOPBACK_IP);
    EXPECT_EQ(client->remotePort(), listener->localPort());
    EXPECT_EQ(client->localIp(), LOOPBACK_IP);
    EXPECT_GT(client->localPort(), 0);

    // The time-out is in milliseconds, as the accept time-out test measures.
    auto server = listener->accept(10000);
    ASSERT_TRUE(server);
    EXPECT_EQ(server->localIp(), LOOPBACK_IP);
    EXPECT_EQ(server->localPort(), listener->localPort());
    EXPECT_EQ(server->remoteIp(), LOOPBACK_IP);
    // Both ends describe one connection, so the server's remote port is the client's local port.
    EXPECT_EQ(server->remotePort(), client->localPort());

    // The handle is taken before close, since afterwards socketHandle reads -1.
    const int fd = client->socketHandle();
    client->close();
    EXPECT_FALSE(systemSocketOpen(fd)) << "created sockets close their system socket";
    EXPECT_EQ(client->socketHandle(), -1);
    EXPECT_EQ(client->localIp(), -1);
    EXPECT_EQ(client->localPort(), -1);
    EXPECT_EQ(client->remoteIp(), -1);
    EXPECT_EQ(client->remotePort(), -1);
    client->close();
    EXPECT_EQ(client->socketHandle(), -1) << "a second close changes nothing";

    // Refreshing a closed socket finds no address and stores 0, unlike the -1 that close leaves.
    client->refreshLocalName();
    client->refreshRemoteName();
    EXPECT_EQ(client->localPort(), 0) << "a closed socket has no address to read";
    EXPECT_EQ(client->remotePort(), 0);
}

// On a closed socket every operation gives 0, or nullptr for accept, instead of throwing.
TEST(Socket, OperationsOnAClosedSocketFailQuietly) {
    auto socket = TSocket::createTcpSocket();
    socket->close();
    char byte = 'x';
    EXPECT_EQ(socket->send(&byte, 1, 0), 0);
    EXPECT_EQ(socket->recv(&byte, 1, 0), 0);
    EXPECT_EQ(socket->connected(), 0);
    EXPECT_EQ(socket->bind(0), 0);
    EXPECT_EQ(socket->connect(LOOPBACK_IP, 1), 0);
    EXPECT_EQ(socket->listen(1), 0);
    EXPECT_EQ(socket->accept(0), nullptr);
    EXPECT_EQ(socket->readAvail(), 0);
}

// A handle of -1 gives no object. With autoClose false the object wraps the descriptor but does
// not own it, and it reads both addresses from the system at once.
TEST(Socket, FromHandle) {
    EXPECT_EQ(TSocket::fromHandle(-1, true), nullptr);
    auto connection = connectOverLoopback();
    const int fd = connection.client->socketHandle();

    auto view = TSocket::fromHandle(fd, false);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->socketHandle(), fd);
    // The view wraps the client's end, so its ports mirror the server's.
    EXPECT_EQ(view->remotePort(), connection.server->localPort()) << "both addresses are read";
    EXPECT_EQ(view->localPort(), connection.server->remotePort());
    view->close();
    EXPECT_EQ(view->socketHandle(), -1);
    EXPECT_TRUE(systemSocketOpen(fd)) << "without autoClose the system socket stays open";
    view.reset();
    EXPECT_TRUE(systemSocketOpen(fd)) << "nor does releasing the object close it";
    // The connection still works once the view is closed and released.
    EXPECT_EQ(connection.client->send("ok", 2, 0), 2);
}

// The first listener still holds its port, so the second bind fails and the local port stays 0.
TEST(Socket, BindingATakenPortFails) {
    auto first = listenOnFreePort();
    auto second = TSocket::createTcpSocket();
    EXPECT_EQ(second->bind(first->localPort()), 0);
    EXPECT_EQ(second->localPort(), 0);
}

// Nothing listens on the port that closedPort gives, so connect fails and leaves the remote port
// at 0.
TEST(Socket, ConnectingToAPortWithoutListenerFails) {
    auto socket = TSocket::createTcpSocket();
    EXPECT_EQ(socket->connect(LOOPBACK_IP, closedPort()), 0);
    EXPECT_EQ(socket->remotePort(), 0);
}

// accept(0) checks once without waiting. The 300 ms wait is only required to last 150 ms, which
// leaves room for timer slack.
TEST(Socket, AcceptWaitsUpToItsTimeOut) {
    auto listener = listenOnFreePort();
    EXPECT_EQ(listener->accept(0), nullptr);

    const auto start = Clock::now();
    EXPECT_EQ(listener->accept(300), nullptr);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(150)) << "far too early";

    auto client = TSocket::createTcpSocket();
    ASSERT_EQ(client->connect(LOOPBACK_IP, listener->localPort()), 1);
    auto accepted = listener->accept(10000);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->remotePort(), client->localPort());
    const int fd = accepted->socketHandle();
    accepted->close();
    EXPECT_FALSE(systemSocketOpen(fd)) << "accepted sockets close their system socket";

    // Once connect returns 1 the connection waits in the listener's queue, so accept(-1) returns
    // it without a long wait.
    ASSERT_EQ(TSocket::createTcpSocket()->connect(LOOPBACK_IP, listener->localPort()), 1);
    EXPECT_TRUE(listener->accept(-1)) << "a negative time-out waits as long as it takes";
}

TEST(Socket, AcceptGetsAClientThatConnectsWhileItWaits) {
    auto listener = listenOnFreePort();
    // The client connects 100 ms after accept starts waiting. It then sleeps 200 ms so that it is
    // still open while accept takes it.
    std::thread late([port = listener->localPort()] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        auto client = TSocket::createTcpSocket();
        client->connect(LOOPBACK_IP, port);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    });
    EXPECT_TRUE(listener->accept(10000));
    late.join();
}

// Loopback data does not arrive at once, so waitForBytes waits before readAvail is checked.
// Receiving 2 of the 5 bytes leaves 3. MSG_PEEK then reads those 3 without taking them, and the
// next recv gets the same 3.
TEST(Socket, SendRecvAndReadAvail) {
    auto [client, server] = connectOverLoopback();
    ASSERT_TRUE(server);
    EXPECT_EQ(client->readAvail(), 0);
    EXPECT_EQ(server->send("hello", 5, 0), 5);
    ASSERT_TRUE(waitForBytes(*client, 5));
    EXPECT_EQ(client->readAvail(), 5);
    char got[8] = {};
    EXPECT_EQ(client->recv(got, 2, 0), 2);
    EXPECT_EQ(std::string(got, 2), "he");
    EXPECT_EQ(client->readAvail(), 3);
    EXPECT_EQ(client->recv(got, 8, MSG_PEEK), 3) << "flags reach the system";
    EXPECT_EQ(client->recv(got, 8, 0), 3);
    EXPECT_EQ(std::string(got, 3), "llo");
}

// connected stays 1 while unread bytes remain, even after the peer has closed. Once they are read
// it gives 0 and closes the socket itself.
TEST(Socket, ConnectedUntilThePeerClosesAndEverythingIsRead) {
    auto [client, server] = connectOverLoopback();
    ASSERT_TRUE(server);
    EXPECT_EQ(client->connected(), 1) << "nothing to read yet";
    ASSERT_EQ(server->send("xy", 2, 0), 2);
    server->close();
    ASSERT_TRUE(waitForBytes(*client, 2));
    ASSERT_TRUE(waitForPeerClose(*client));
    EXPECT_EQ(client->connected(), 1) << "bytes still wait";
    char got[2];
    EXPECT_EQ(client->recv(got, 2, 0), 2);
    EXPECT_EQ(client->connected(), 0);
    EXPECT_EQ(client->socketHandle(), -1) << "a socket found closed by its peer is closed";
    EXPECT_EQ(client->remotePort(), -1);
    EXPECT_EQ(client->recv(got, 2, 0), 0);
}

// A peer that closed with nothing sent makes recv give 0, not a negative count.
TEST(Socket, RecvGivesZeroWhenThePeerHasClosed) {
    auto [client, server] = connectOverLoopback();
    ASSERT_TRUE(server);
    server->close();
    char byte;
    EXPECT_EQ(client->recv(&byte, 1, 0), 0);
}

// The first sends can still succeed while the data is buffered. The loop stops at the first send
// that gives 0, within 1000 tries 1 ms apart.
TEST(Socket, SendToAClosedPeerFailsWithoutKillingTheProcess) {
    auto [client, server] = connectOverLoopback();
    ASSERT_TRUE(server);
    server->close();
    const std::string block(4096, 'z');
    int32_t sent = 1;
    for (int i = 0; i < 1000 && sent > 0; ++i) {
        sent = client->send(block.data(), static_cast<int32_t>(block.size()), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(sent, 0);
}

TEST(Socket, SetNoDelay) {
    auto socket = TSocket::createTcpSocket();
    // The lambda reads TCP_NODELAY straight from the system. It starts at 0 on a new TCP socket
    // and is nonzero once set.
    auto option = [&] {
        int value = -1;
        socklen_t length = sizeof value;
        ::getsockopt(socket->socketHandle(), IPPROTO_TCP, TCP_NODELAY, &value, &length);
        return value;
    };
    EXPECT_EQ(option(), 0);
    socket->setNoDelay(1);
    EXPECT_NE(option(), 0);
    socket->setNoDelay(0);
    EXPECT_EQ(option(), 0);
}

// The SO_TYPE check confirms a datagram socket. Each socket binds a free port and then connects to
// the other, which only sets the default peer, so plain send and recv work. Each recv returns one
// whole datagram, 4 and 5 bytes, though the buffer holds 16.
TEST(Socket, UdpSocketsExchangeDatagrams) {
    auto a = TSocket::createUdpSocket();
    auto b = TSocket::createUdpSocket();
    ASSERT_TRUE(a && b);
    int type = 0;
    socklen_t length = sizeof type;
    ::getsockopt(a->socketHandle(), SOL_SOCKET, SO_TYPE, &type, &length);
    EXPECT_EQ(type, SOCK_DGRAM);
    ASSERT_EQ(a->bind(0), 1);
    ASSERT_EQ(b->bind(0), 1);
    ASSERT_EQ(b->connect(LOOPBACK_IP, a->localPort()), 1);
    ASSERT_EQ(a->connect(LOOPBACK_IP, b->localPort()), 1);
    EXPECT_EQ(b->send("ping", 4, 0), 4);
    EXPECT_EQ(a->send("pong!", 5, 0), 5);
    char got[16];
    EXPECT_EQ(a->recv(got, sizeof got, 0), 4);
    EXPECT_EQ(std::string(got, 4), "ping");
    EXPECT_EQ(b->recv(got, sizeof got, 0), 5);
    EXPECT_EQ(std::string(got, 5), "pong!");
}
