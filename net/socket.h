// IPv4 sockets as objects, and host name look-ups. An address is an int32 whose high byte is
// the first number of the dotted form (127.0.0.1 is 0x7F000001); ports are plain integers.
// No operation raises: failures give 0, null or the empty text.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/text.h"

namespace tandrel {

class TSocket : public Object {
public:
    // Takes over a system socket and reads both of its addresses; fromHandle and the
    // create functions are the usual way in.
    TSocket(int32_t handle, bool autoClose);
    // Closes the system socket as close does.
    ~TSocket() override;
    TSocket(const TSocket&) = delete;
    TSocket& operator=(const TSocket&) = delete;

    // Sends up to count bytes; how many went, 0 on error. A closed peer never raises SIGPIPE.
    virtual int32_t send(const void* buffer, int32_t count, int32_t flags);
    // Receives up to count bytes, waiting for the first; 0 on error or when the peer closed.
    virtual int32_t recv(void* buffer, int32_t count, int32_t flags);
    // Closes the system socket if autoClose is set; the handle and addresses become -1.
    virtual void close();
    // 1 while open and the peer has not closed; a socket found closed by its peer is closed.
    [[nodiscard]] virtual int32_t connected();
    // Binds to every local address at port (0: any free port); 1 on success.
    virtual int32_t bind(int32_t port);
    // Connects to ip:port, waiting until it is done; 1 on success.
    virtual int32_t connect(int32_t ip, int32_t port);
    // Starts listening for connections; 1 on success.
    virtual int32_t listen(int32_t backlog);
    // Waits up to timeoutMs (negative: without limit) for a connection and accepts it as a
    // socket with autoClose set; null when none came or accepting failed.
    [[nodiscard]] virtual Ref<TSocket> accept(int32_t timeoutMs);
    // Bytes that can be received without waiting; 0 on error.
    [[nodiscard]] virtual int32_t readAvail();
    // Turns the sending delay for small segments off (flag 1) or back on (flag 0).
    virtual void setNoDelay(int32_t flag);

    // The system socket, -1 once closed.
    [[nodiscard]] virtual int32_t socketHandle();
    // The bound address and port, as last read.
    [[nodiscard]] virtual int32_t localIp();
    [[nodiscard]] virtual int32_t localPort();
    // The peer's address and port, as last read.
    [[nodiscard]] virtual int32_t remoteIp();
    [[nodiscard]] virtual int32_t remotePort();
    // Reads the bound address again (0, 0 when the system has none).
    virtual void refreshLocalName();
    // Reads the peer's address again (0, 0 when there is no peer).
    virtual void refreshRemoteName();

    // A socket over an open system socket with both addresses read; null for a negative
    // handle. With autoClose, closing the object closes the system socket.
    [[nodiscard]] static Ref<TSocket> fromHandle(int32_t handle, bool autoClose);
    // A new IPv4 datagram socket with autoClose set, or null.
    [[nodiscard]] static Ref<TSocket> createUdpSocket();
    // A new IPv4 stream socket with autoClose set, or null.
    [[nodiscard]] static Ref<TSocket> createTcpSocket();

private:
    int32_t handle_ = -1;    // the system socket, -1 when closed
    bool autoClose_ = false; // closing the object closes the system socket
    int32_t localIp_ = 0;    // -1 after closing, 0 when the system reports none
    int32_t localPort_ = 0;
    int32_t remoteIp_ = 0;
    int32_t remotePort_ = 0;
};

// The address as four decimal numbers joined by ".", highest byte first.
[[nodiscard]] String dottedIp(int32_t ip);
// Every IPv4 address the name resolves to, in the resolver's order; empty when none.
[[nodiscard]] std::vector<int32_t> hostIps(const String& name);
// The index-th address of the name, or 0 when there is none.
[[nodiscard]] int32_t hostIp(const String& name, int32_t index = 0);
// The name a reverse look-up finds for the address, or the empty text.
[[nodiscard]] String hostName(int32_t ip);

} // namespace tandrel
