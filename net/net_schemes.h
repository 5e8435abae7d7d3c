// The "tcp" and "http" stream schemes.
#pragma once

#include <cstdint>

#include "stream/stream_factory.h"

namespace tandrel {

// Most bytes of status line and headers the "http" scheme reads before it gives up on a
// response that never ends its headers.
inline constexpr int32_t HTTP_HEADER_LIMIT_BYTES = 64 * 1024;

// Registers the "tcp" and "http" factories with the stream system; startNet calls it.
void registerNetSchemes();

// "tcp::host:port": a socket stream to port of host; without ":" port 80.
class TTcpStreamFactory : public TStreamFactory {
public:
    Ref<TStream> createStream(const Ref<Object>& url, const String& scheme, const String& path,
                              bool readable, bool writeable) override;
};

// "http::host/resource" or "http::host:port/resource": sends an HTTP/1.0 GET for the
// resource ("/" when the path has no "/") and returns the stream at the first byte of the
// body, whatever the status. Null when the host cannot be reached or the headers do not end
// within HTTP_HEADER_LIMIT_BYTES.
class THttpStreamFactory : public TStreamFactory {
public:
    Ref<TStream> createStream(const Ref<Object>& url, const String& scheme, const String& path,
                              bool readable, bool writeable) override;
};

} // namespace tandrel
