// The network streams against their baselines, measured in the same run, interleaved:
//   (c) the "http" scheme reading a 64 MiB file with readBytes in 64 KiB chunks, against
//       curl downloading it from the same server (curl's own transfer time) - once from
//       python's http.server and once from a small sendfile server of this program, so
//       that the server's own speed can be told apart from the client's;
//   (d) the "tcp" stream's readBytes in 64 KiB chunks against raw recv of the same bytes.
// Every server is a child process on 127.0.0.1.
//   net_stream_bench FOLDER [REPETITIONS]
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/prctl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "net/net_module.h"
#include "stream/stream_factory.h"

using namespace tandrel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int32_t FILE_BYTES = 64 << 20;
constexpr int32_t CHUNK = 64 << 10;
constexpr uint32_t LOOPBACK = 0x7F000001;

double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "net_stream_bench: %s\n", what.c_str());
    std::exit(1);
}

sockaddr_in loopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

int connectLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopbackAddress(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    ::close(fd);
    return -1;
}

// A listening socket on 127.0.0.1 at a port the system picks.
int listenLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopbackAddress(0);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        fail("cannot listen on 127.0.0.1");
    port = ntohs(address.sin_port);
    return fd;
}

// A child process that ends with this one.
class Child {
public:
    template <class Body>
    explicit Child(Body&& body) {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            body();
            ::_exit(0);
        }
    }
    ~Child() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

private:
    pid_t pid_ = -1;
};

void waitUntilAccepting(int port) {
    for (int i = 0; i < 400; ++i) {
        const int fd = connectLoopback(port);
        if (fd >= 0) {
            ::close(fd);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    fail("server on port " + std::to_string(port) + " did not start");
}

// Reads a request up to its empty line; the request itself is not looked at.
void skipRequest(int fd) {
    std::string request;
    char chunk[2048];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return;
        request.append(chunk, static_cast<size_t>(n));
    }
}

// Serves the file for every request, with sendfile.
void serveFileForever(int listener, const std::string& path) {
    const int file = ::open(path.c_str(), O_RDONLY);
    const std::string headers = "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                "Content-Length: " +
                                std::to_string(FILE_BYTES) + "\r\n\r\n";
    for (;;) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0) continue;
        skipRequest(client);
        ::send(client, headers.data(), headers.size(), MSG_NOSIGNAL);
        off_t offset = 0;
        while (offset < FILE_BYTES)
            if (::sendfile(client, file, &offset, static_cast<size_t>(FILE_BYTES - offset)) <= 0)
                break;
        ::close(client);
    }
}

// Sends the same bytes to every connection, then closes it.
void sendBytesForever(int listener, const std::vector<char>& bytes) {
    for (;;) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0) continue;
        size_t at = 0;
        while (at < bytes.size()) {
            const ssize_t n = ::send(client, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0) break;
            at += static_cast<size_t>(n);
        }
        ::close(client);
    }
}

// Reads a stream to its end with readBytes in 64 KiB chunks; the time in ms.
double readStreamInChunks(const String& url, std::vector<char>& buffer) {
    const auto start = Clock::now();
    auto stream = readStream(url);
    if (!stream) fail("cannot open " + narrowText(url));
    int64_t chunks = 0;
    while (!stream->eof()) {
        stream->readBytes(buffer.data(), CHUNK);
        ++chunks;
    }
    stream->close();
    const double ms = millisSince(start);
    // eof can answer 0 just before the peer's close arrives; the chunk read then gets
    // nothing, so one chunk more than the file holds is a complete transfer too.
    if (chunks != FILE_BYTES / CHUNK && chunks != FILE_BYTES / CHUNK + 1)
        fail("short read from " + narrowText(url));
    return ms;
}

// Receives everything a connection sends with plain recv in 64 KiB chunks; the time in ms.
double recvToTheEnd(int port, std::vector<char>& buffer) {
    const auto start = Clock::now();
    const int fd = connectLoopback(port);
    if (fd < 0) fail("cannot connect");
    int64_t total = 0;
    for (ssize_t n; (n = ::recv(fd, buffer.data(), CHUNK, 0)) > 0;) total += n;
    ::close(fd);
    const double ms = millisSince(start);
    if (total != FILE_BYTES) fail("short raw receive");
    return ms;
}

// curl's own transfer time for the URL, in ms.
double curlDownload(const std::string& url) {
    int out[2];
    if (::pipe(out) != 0) fail("pipe");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::execlp("curl", "curl", "-s", "-o", "/dev/null", "-w", "%{time_total} %{size_download}",
                 url.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char chunk[256];
    for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    double seconds = 0;
    long long size = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(text.c_str(), "%lf %lld", &seconds, &size) != 2 || size != FILE_BYTES)
        fail("curl failed on " + url + ": " + text);
    return seconds * 1e3;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs ours and the baseline in turn (alternating which goes first) and prints the medians
// and the median and range of the paired ratios.
template <class Ours, class Baseline>
void compare(const char* title, const char* oursName, const char* baseName, int repetitions,
             Ours&& ours, Baseline&& baseline) {
    std::vector<double> oursMs, baseMs, ratios;
    ours(); // one untimed run each, so that files and code are warm
    baseline();
    for (int i = 0; i < repetitions; ++i) {
        double a, b;
        if (i % 2 == 0) {
            a = ours();
            b = baseline();
        } else {
            b = baseline();
            a = ours();
        }
        oursMs.push_back(a);
        baseMs.push_back(b);
        ratios.push_back(a / b);
    }
    std::printf("%s\n", title);
    std::printf("  %-44s %8.1f ms  (%.0f MiB/s)\n", oursName, median(oursMs),
                FILE_BYTES / 1048576.0 / (median(oursMs) / 1e3));
    std::printf("  %-44s %8.1f ms  (%.0f MiB/s)\n", baseName, median(baseMs),
                FILE_BYTES / 1048576.0 / (median(baseMs) / 1e3));
    std::printf("  ratio, median of %d paired runs: %.2f  (range %.2f .. %.2f)\n", repetitions,
                median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 2) fail("usage: net_stream_bench FOLDER [REPETITIONS]");
    const std::string folder = argv[1];
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::string path = folder + "/large.bin";

    std::vector<char> bytes(FILE_BYTES);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + (i >> 16));
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    } else {
        fail("cannot write " + path);
    }

    // Servers first, while this process has a single thread.
    int pythonPort = 0;
    ::close(listenLoopback(pythonPort)); // a free port for python to take
    Child python([&] {
        const int devNull = ::open("/dev/null", O_RDWR);
        for (int fd : {0, 1, 2}) ::dup2(devNull, fd);
        const std::string port = std::to_string(pythonPort);
        ::execlp("python3", "python3", "-m", "http.server", "--bind", "127.0.0.1", port.c_str(),
                 "--directory", folder.c_str(), nullptr);
    });
    int senderPort = 0;
    const int senderListener = listenLoopback(senderPort);
    Child sendfileServer([&] { serveFileForever(senderListener, path); });
    int rawPort = 0;
    const int rawListener = listenLoopback(rawPort);
    Child rawSender([&] { sendBytesForever(rawListener, bytes); });
    ::close(senderListener);
    ::close(rawListener);
    waitUntilAccepting(pythonPort);

    startNet();
    std::vector<char> buffer(CHUNK);
    std::printf("64 MiB over 127.0.0.1, %d repetitions, interleaved\n\n", repetitions);

    for (const auto& [name, port] : {std::pair<const char*, int>{"python http.server", pythonPort},
                                     {"a sendfile server", senderPort}}) {
        const String url = u"http::127.0.0.1:" + intToText(port) + u"/large.bin";
        const std::string curlUrl = "http://127.0.0.1:" + std::to_string(port) + "/large.bin";
        const std::string title =
            std::string("(c) http download from ") + name + " (goal: <= 1.10 x curl)";
        compare(
            title.c_str(), "\"http\" stream, readBytes 64 KiB", "curl -o /dev/null (time_total)",
            repetitions, [&] { return readStreamInChunks(url, buffer); },
            [&] { return curlDownload(curlUrl); });
        std::printf("\n");
    }

    const String tcpUrl = u"tcp::127.0.0.1:" + intToText(rawPort);
    compare(
        "(d) tcp stream throughput", "\"tcp\" stream, readBytes 64 KiB", "raw recv, 64 KiB",
        repetitions, [&] { return readStreamInChunks(tcpUrl, buffer); },
        [&] { return recvToTheEnd(rawPort, buffer); });

    std::remove(path.c_str());
    return 0;
}
