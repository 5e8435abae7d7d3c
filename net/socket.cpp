/*
 * Wraps IPv4 system sockets in TSocket objects that report failure as 0 or null, and resolves host
 * names. The helpers in the unnamed namespace hold the direct system calls. TSocket methods check
 * the handle, then call a helper or the system. Each socket caches its local and remote address as
 * host-order int32 pairs, reads them again after bind and connect, and sets them to -1 on close.
 * send, recv and accept retry a call that a signal interrupted. Once closed, the operations that
 * need a handle return 0 or null.
 */
#include "net/socket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tandrel {

// What differs between socket platforms is kept to the helpers of this block.
namespace {

constexpr int SEND_FLAGS = MSG_NOSIGNAL; // a closed peer gives an error, not SIGPIPE

sockaddr_in toSystemAddress(int32_t ip, int32_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(static_cast<uint32_t>(ip));
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

struct IpPort {
    int32_t ip = 0;
    int32_t port = 0;
};

// The socket's own or its peer's address; 0, 0 when the system reports none.
IpPort systemName(int handle, bool peer) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    const int result =
        peer ? ::getpeername(handle, raw, &length) : ::getsockname(handle, raw, &length);
    // A failed call and a non-IPv4 address both give the zero pair, so callers cannot tell either
    // from a socket that has no address yet.
    if (result != 0 || address.sin_family != AF_INET) return {};
    return {static_cast<int32_t>(ntohl(address.sin_addr.s_addr)), ntohs(address.sin_port)};
}

// SOCK_CLOEXEC keeps the handle out of programs started with exec. A failure returns -1, which
// fromHandle turns into null.
int32_t newSocket(int type) {
    return ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
}

void closeSystemSocket(int handle) {
    ::close(handle);
}

// The peer's address is not collected here: the new TSocket reads it with getpeername in its
// constructor. A failure other than an interruption returns -1.
int acceptClient(int handle) {
    int client;
    do {
        client = ::accept4(handle, nullptr, nullptr, SOCK_CLOEXEC);
    } while (client < 0 && errno == EINTR);
    return client;
}

// Waits up to timeoutMs (negative: without limit) for the socket to become readable.
bool waitReadable(int handle, int32_t timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // A negative timeout is clamped to 0 only to build a deadline; the deadline is used only when
    // timeoutMs is 0 or more.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    // The first poll gets timeoutMs unchanged, and poll treats a negative value as no limit.
    int wait = timeoutMs;
    for (;;) {
        pollfd entry{handle, POLLIN, 0};
        const int ready = ::poll(&entry, 1, wait);
        // Any returned event counts, including POLLHUP or POLLERR without POLLIN, so a hang-up or
        // error looks readable and shows up on the next recv or readAvail.
        if (ready > 0) return entry.revents != 0;
        if (ready == 0 || errno != EINTR) return false;
        if (timeoutMs >= 0) {
            // After an interruption only the time that is left is waited, rounded up. For example,
            // 500 ms interrupted after 320.5 ms waits 180 ms more.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            // A deadline that has already passed gives 0, so poll checks once without waiting.
            wait = static_cast<int>(std::max<int64_t>(left.count(), 0));
        }
    }
}

int32_t bytesWaiting(int handle) {
    int count = 0;
    // A failed ioctl gives 0, the same as having nothing waiting.
    return ::ioctl(handle, FIONREAD, &count) == 0 ? count : 0;
}

} // namespace

// Both names are read at once, so an accepted or connected handle reports its addresses
// immediately. An unconnected socket gets 0, 0 for its remote pair.
TSocket::TSocket(int32_t handle, bool autoClose) : handle_(handle), autoClose_(autoClose) {
    refreshLocalName();
    refreshRemoteName();
}

// Without autoClose the system socket outlives the object and stays with whoever owns the handle.
TSocket::~TSocket() {
    if (handle_ >= 0 && autoClose_) closeSystemSocket(handle_);
}

int32_t TSocket::send(const void* buffer, int32_t count, int32_t flags) {
    // A closed socket or a count of 0 or less returns 0 without any system call.
    if (handle_ < 0 || count <= 0) return 0;
    ssize_t sent;
    do {
        sent = ::send(handle_, buffer, static_cast<size_t>(count), flags | SEND_FLAGS);
    } while (sent < 0 && errno == EINTR);
    // An error after the retries and a zero result both map to 0.
    return sent > 0 ? static_cast<int32_t>(sent) : 0;
}

int32_t TSocket::recv(void* buffer, int32_t count, int32_t flags) {
    if (handle_ < 0 || count <= 0) return 0;
    ssize_t received;
    do {
        received = ::recv(handle_, buffer, static_cast<size_t>(count), flags);
    } while (received < 0 && errno == EINTR);
    // recv gives 0 when the peer shut down in order; that case and an error both return 0.
    return received > 0 ? static_cast<int32_t>(received) : 0;
}

void TSocket::close() {
    if (handle_ < 0) return;
    if (autoClose_) closeSystemSocket(handle_);
    // The chained assignment sets all five fields to -1. The handle of -1 makes later calls return
    // early, and -1 in the address fields marks a closed socket, unlike the 0 of "no address".
    handle_ = localIp_ = localPort_ = remoteIp_ = remotePort_ = -1;
}

int32_t TSocket::connected() {
    if (handle_ < 0) return 0;
    // Waiting bytes answer with one system call, which matters to a reader that asks eof
    // before every chunk; the second look covers bytes that arrive after the first.
    if (readAvail() > 0 || !waitReadable(handle_, 0) || readAvail() > 0) return 1;
    close(); // readable with nothing to read: the peer has closed
    return 0;
}

int32_t TSocket::bind(int32_t port) {
    if (handle_ < 0) return 0;
    // INADDR_ANY binds to every interface. With port 0 the system picks a port, and
    // refreshLocalName reads that port back.
    const sockaddr_in address = toSystemAddress(INADDR_ANY, port);
    if (::bind(handle_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return 0;
    refreshLocalName();
    return 1;
}

int32_t TSocket::connect(int32_t ip, int32_t port) {
    if (handle_ < 0) return 0;
    const sockaddr_in address = toSystemAddress(ip, port);
    // On failure the socket stays open and its cached addresses are unchanged.
    if (::connect(handle_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return 0;
    // connect binds a local port implicitly, so the local name is read again as well as the
    // peer's.
    refreshLocalName();
    refreshRemoteName();
    return 1;
}

int32_t TSocket::listen(int32_t backlog) {
    return handle_ >= 0 && ::listen(handle_, backlog) == 0 ? 1 : 0;
}

Ref<TSocket> TSocket::accept(int32_t timeoutMs) {
    // Waiting first lets a timeout return null instead of blocking inside accept.
    if (handle_ < 0 || !waitReadable(handle_, timeoutMs)) return nullptr;
    // A failed accept gives -1, and fromHandle turns that into null.
    return fromHandle(acceptClient(handle_), true);
}

int32_t TSocket::readAvail() {
    return handle_ >= 0 ? bytesWaiting(handle_) : 0;
}

void TSocket::setNoDelay(int32_t flag) {
    if (handle_ < 0) return;
    const int value = flag ? 1 : 0;
    ::setsockopt(handle_, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value);
}

int32_t TSocket::socketHandle() {
    return handle_;
}
int32_t TSocket::localIp() {
    return localIp_;
}
int32_t TSocket::localPort() {
    return localPort_;
}
int32_t TSocket::remoteIp() {
    return remoteIp_;
}
int32_t TSocket::remotePort() {
    return remotePort_;
}

void TSocket::refreshLocalName() {
    // A closed socket is reset to 0, 0 here, not kept at -1.
    const IpPort name = handle_ >= 0 ? systemName(handle_, false) : IpPort{};
    localIp_ = name.ip;
    localPort_ = name.port;
}

void TSocket::refreshRemoteName() {
    const IpPort name = handle_ >= 0 ? systemName(handle_, true) : IpPort{};
    remoteIp_ = name.ip;
    remotePort_ = name.port;
}

Ref<TSocket> TSocket::fromHandle(int32_t handle, bool autoClose) {
    if (handle < 0) return nullptr;
    return std::make_shared<TSocket>(handle, autoClose);
}

Ref<TSocket> TSocket::createUdpSocket() {
    return fromHandle(newSocket(SOCK_DGRAM), true);
}

Ref<TSocket> TSocket::createTcpSocket() {
    return fromHandle(newSocket(SOCK_STREAM), true);
}

String dottedIp(int32_t ip) {
    const auto bits = static_cast<uint32_t>(ip);
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (shift != 24) text += '.';
        text += std::to_string((bits >> shift) & 0xFF);
    }
    return widenText(text);
}

std::vector<int32_t> hostIps(const String& name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM; // one entry per address, not one per socket type
    addrinfo* found = nullptr;
    std::vector<int32_t> ips;
    if (::getaddrinfo(narrowText(name).c_str(), nullptr, &hints, &found) != 0) return ips;
    for (const addrinfo* at = found; at; at = at->ai_next) {
        // Entries too short for a sockaddr_in are skipped before the cast.
        if (at->ai_family != AF_INET || at->ai_addrlen < sizeof(sockaddr_in)) continue;
        const auto* address = reinterpret_cast<const sockaddr_in*>(at->ai_addr);
        // Addresses are stored in host order, which is what toSystemAddress and connect expect.
        ips.push_back(static_cast<int32_t>(ntohl(address->sin_addr.s_addr)));
    }
    ::freeaddrinfo(found);
    return ips;
}

int32_t hostIp(const String& name, int32_t index) {
    if (index < 0) return 0;
    const auto ips = hostIps(name);
    return static_cast<size_t>(index) < ips.size() ? ips[static_cast<size_t>(index)] : 0;
}

String hostName(int32_t ip) {
    const sockaddr_in address = toSystemAddress(ip, 0);
    char name[NI_MAXHOST];
    // NI_NAMEREQD makes the lookup fail rather than return the numeric form, so an address without
    // a name gives the empty text.
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, name,
                      sizeof name, nullptr, 0, NI_NAMEREQD) != 0)
        return {};
    return widenText(name);
}

} // namespace tandrel
