// A stream over a connected TCP socket, and opening one to a host and port.
#pragma once

#include <vector>

#include "net/socket.h"
#include "stream/stream.h"

namespace tandrel {

// Bytes a socket stream receives ahead of its reader; reads of at least this many go
// straight to the socket when nothing is buffered.
inline constexpr int32_t SOCKET_STREAM_BUFFER_BYTES = 16 * 1024;

// Reads through a buffer of its own, so that lines and small values do not cost a system
// call per byte; writes go straight to the socket. It cannot seek or tell its position.
class TSocketStream : public TStream {
public:
    // 0 while bytes are buffered or the socket is connected; 1 without a socket. When the
    // peer has closed, the stream closes itself and answers 1.
    int32_t eof() override;
    // Closes the socket if autoClose is set and lets go of it; a second close does nothing.
    void close() override;
    // Buffered bytes first; otherwise one receive, straight into buffer for a large count.
    // 0 when the peer has closed or the stream is closed.
    int32_t read(void* buffer, int32_t count) override;
    // Sends through the socket; how many bytes went, 0 on error.
    int32_t write(const void* buffer, int32_t count) override;
    // Reads count bytes as every stream does, but asks eof only after a read gave nothing,
    // which spares a readiness test per chunk.
    int32_t readBytes(void* buffer, int32_t count) override;
    // Skips count bytes the same way.
    int32_t skipBytes(int32_t count) override;
    // The same line as the byte-at-a-time rule of every stream gives, served from the buffer.
    String readLine() override;

    // Reads a line as readLine does but takes at most budget bytes from the stream,
    // terminator included, and subtracts what it took; false when the budget ran out before
    // the line ended.
    [[nodiscard]] bool readLineWithin(String& line, int32_t& budget);

    // A stream over socket; with autoClose, closing the stream closes the socket.
    [[nodiscard]] static Ref<TSocketStream> create(Ref<TSocket> socket, bool autoClose);

    Ref<TSocket> socket;    // null once the stream is closed
    bool autoClose = false; // closing the stream closes the socket

private:
    // Reads up to count bytes into buffer (null: drops them) until count or the end.
    void readUpTo(uint8_t* buffer, int32_t count);
    // Receives into the empty buffer; false when nothing came.
    bool fill();
    // Moves buffered bytes up to a line's end into line, at most limit of them; true when
    // the line's terminator was among them (and is consumed).
    bool takeLineBytes(String& line, int32_t& limit);

    std::vector<uint8_t> buffer_; // received bytes; those from next_ to end_ are unread
    size_t next_ = 0;             // first unread byte
    size_t end_ = 0;              // one past the last received byte
};

// A host and a port taken from text.
struct THostPort {
    String host;      // the text before the first ":"
    int32_t port = 0; // the rest read as an integer, or the default without ":"
};

// Splits "host:port"; without ":" the port is defaultPort. The port text is read with
// textToInt, so "$1F90" is 8080 and text without digits is 0.
[[nodiscard]] THostPort splitHostPort(const String& text, int32_t defaultPort);

// Connects to port of the host's first IPv4 address; a stream that closes its socket, or
// null when the name does not resolve or the connection fails.
[[nodiscard]] Ref<TSocketStream> openTcpStream(const String& host, int32_t port);

} // namespace tandrel
