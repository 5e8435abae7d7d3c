/*
 * Buffers the bytes received from a TSocket so that line reads and small reads take them from one
 * block received at once. buffer_ holds the block, and next_ to end_ is its unread part. fill
 * replaces the whole block and is called only once that part is empty. Large reads bypass the
 * buffer, and writes always go straight to the socket. close drops the socket and any buffered
 * bytes, after which reads return 0 and eof answers 1.
 */
#include "net/socket_stream.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace tandrel {

int32_t TSocketStream::eof() {
    // Buffered bytes answer without a system call.
    if (next_ < end_) return 0;
    if (!socket) return 1;
    // When the peer has closed, connected already closes the TSocket. A second TSocket::close then
    // returns at once, because the handle is -1.
    if (socket->connected()) return 0;
    close();
    return 1;
}

void TSocketStream::close() {
    if (!socket) return;
    if (autoClose) socket->close();
    socket = nullptr;
    // Resetting both positions throws away any bytes still buffered.
    next_ = end_ = 0;
}

int32_t TSocketStream::read(void* buffer, int32_t count) {
    if (count <= 0) return 0;
    if (next_ == end_) {
        if (!socket) return 0;
        // For example, a count of 20000 with nothing buffered receives straight into the caller's
        // buffer, with no copy.
        if (count >= SOCKET_STREAM_BUFFER_BYTES) return socket->recv(buffer, count, 0);
        // A smaller read fills the buffer and hands out part of it. If 3000 bytes arrive, a read
        // of 100 returns 100 and leaves 2900 buffered.
        if (!fill()) return 0;
    }
    // There is at most one receive per call, so fewer than count bytes may come back.
    const auto n = std::min(static_cast<size_t>(count), end_ - next_);
    std::memcpy(buffer, buffer_.data() + next_, n);
    next_ += n;
    return static_cast<int32_t>(n);
}

int32_t TSocketStream::write(const void* buffer, int32_t count) {
    return socket ? socket->send(buffer, count, 0) : 0;
}

int32_t TSocketStream::readBytes(void* buffer, int32_t count) {
    readUpTo(static_cast<uint8_t*>(buffer), count);
    return count;
}

int32_t TSocketStream::skipBytes(int32_t count) {
    readUpTo(nullptr, count);
    return count;
}

void TSocketStream::readUpTo(uint8_t* buffer, int32_t count) {
    uint8_t scratch[1024]; // skipped bytes land here, through the stream's own buffer
    while (count > 0) {
        const int32_t n =
            buffer ? read(buffer, count) : read(scratch, std::min<int32_t>(count, sizeof scratch));
        // A read of 0 at the end of the stream stops quietly. A read of 0 while the socket still
        // counts as connected raises TStreamReadException.
        if (n <= 0) {
            if (eof()) return;
            throw TStreamReadException();
        }
        if (buffer) buffer += n;
        count -= n;
    }
}

String TSocketStream::readLine() {
    String line;
    // INT32_MAX lets takeLineBytes take every buffered byte.
    int32_t unlimited = INT32_MAX;
    // The loop ends at a terminator or when a receive gives nothing. A partial line is then
    // returned, and at the end of the stream that line is empty.
    for (;;)
        if (takeLineBytes(line, unlimited) || !fill()) return line;
}

bool TSocketStream::readLineWithin(String& line, int32_t& budget) {
    for (;;) {
        if (takeLineBytes(line, budget)) return true;
        // For example, a budget of 10 with "abcdefghijkl\n" buffered takes 10 bytes and leaves
        // line "abcdefghij", so the result is false.
        if (budget <= 0) return false;
        if (!fill()) return true; // the stream ended the line
    }
}

bool TSocketStream::fill() {
    if (!socket) return false;
    // The 16 KiB buffer is allocated on the first fill.
    if (buffer_.empty()) buffer_.resize(SOCKET_STREAM_BUFFER_BYTES);
    next_ = 0;
    // When recv gives 0, end_ becomes 0, so the buffer counts as empty.
    end_ = static_cast<size_t>(socket->recv(buffer_.data(), SOCKET_STREAM_BUFFER_BYTES, 0));
    return end_ > 0;
}

bool TSocketStream::takeLineBytes(String& line, int32_t& limit) {
    // A negative limit is treated as 0.
    const size_t available = std::min(end_ - next_, static_cast<size_t>(std::max(limit, 0)));
    if (available == 0) return false;
    const uint8_t* from = buffer_.data() + next_;
    const auto* stop = static_cast<const uint8_t*>(std::memchr(from, 10, available));
    const auto* nul = static_cast<const uint8_t*>(std::memchr(from, 0, available));
    // A line ends at LF (10) or NUL (0), whichever comes first.
    if (nul && (!stop || nul < stop)) stop = nul;
    const uint8_t* last = stop ? stop : from + available;
    for (const uint8_t* at = from; at != last; ++at)
        if (*at != 13) line.push_back(*at);
    // The terminator is consumed and counted against the limit: "ab\r\n" gives "ab" and takes 4
    // bytes.
    const size_t taken = static_cast<size_t>(last - from) + (stop ? 1 : 0);
    next_ += taken;
    limit -= static_cast<int32_t>(taken);
    return stop != nullptr;
}

Ref<TSocketStream> TSocketStream::create(Ref<TSocket> socket, bool autoClose) {
    auto stream = std::make_shared<TSocketStream>();
    stream->socket = std::move(socket);
    stream->autoClose = autoClose;
    return stream;
}

THostPort splitHostPort(const String& text, int32_t defaultPort) {
    const auto colon = text.find(u':');
    if (colon == String::npos) return {text, defaultPort};
    // "host:8080" gives {"host", 8080}. "a:b:c" gives host "a", with the port read from "b:c".
    return {text.substr(0, colon), textToInt(std::u16string_view(text).substr(colon + 1))};
}

Ref<TSocketStream> openTcpStream(const String& host, int32_t port) {
    const int32_t ip = hostIp(host, 0);
    if (ip == 0) return nullptr;
    auto socket = TSocket::createTcpSocket();
    if (!socket) return nullptr;
    if (!socket->connect(ip, port)) {
        // The failed socket is closed before its reference is dropped.
        socket->close();
        return nullptr;
    }
    return TSocketStream::create(std::move(socket), true);
}

} // namespace tandrel
