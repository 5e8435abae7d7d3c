#include "net/net_schemes.h"

#include "net/socket_stream.h"

namespace tandrel {

namespace {

constexpr int32_t DEFAULT_PORT = 80;

} // namespace

Ref<TStream> TTcpStreamFactory::createStream(const Ref<Object>&, const String& scheme,
                                             const String& path, bool, bool) {
    if (scheme != u"tcp") return nullptr;
    const THostPort address = splitHostPort(path, DEFAULT_PORT);
    return openTcpStream(address.host, address.port);
}

Ref<TStream> THttpStreamFactory::createStream(const Ref<Object>&, const String& scheme,
                                              const String& path, bool, bool) {
    if (scheme != u"http") return nullptr;
    const auto slash = path.find(u'/');
    const String hostPart = path.substr(0, slash);
    const String resource = slash == String::npos ? String(u"/") : path.substr(slash);
    const THostPort address = splitHostPort(hostPart, DEFAULT_PORT);
    auto stream = openTcpStream(address.host, address.port);
    if (!stream) return nullptr;

    // Each line goes out at once: held back behind the first, the rest of the request
    // would wait for the server's delayed acknowledgement.
    stream->socket->setNoDelay(1);
    stream->writeLine(u"GET " + resource + u" HTTP/1.0");
    stream->writeLine(u"Host: " + hostPart);
    stream->writeLine(u"");

    // The status line and the headers are skipped unread, up to the empty line.
    int32_t budget = HTTP_HEADER_LIMIT_BYTES;
    while (!stream->eof()) {
        String line;
        if (!stream->readLineWithin(line, budget)) {
            stream->close();
            return nullptr;
        }
        if (line.empty()) break;
    }
    return stream;
}

void registerNetSchemes() {
    // "http" is created last so that it is asked before "tcp".
    registerStreamFactory(std::make_shared<TTcpStreamFactory>());
    registerStreamFactory(std::make_shared<THttpStreamFactory>());
}

} // namespace tandrel
