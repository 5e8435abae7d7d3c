// Reads one 64 MiB file through the stream layer and through plain fread in the same run,
// and prints the stream times as ratios of the fread time.
#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "stream/file_stream.h"

using namespace tandrel;
using Clock = std::chrono::steady_clock;

namespace {

// 64 MiB is 67,108,864 bytes, written as 1024 chunks of 65,536.
constexpr int32_t FILE_BYTES = 64 << 20;
constexpr int32_t CHUNK = 64 << 10;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Best of several runs, so that one slow run of either side does not decide the ratio.
template <class F>
double best(F&& run) {
    // Starting at 1e9 makes the first run always set the best time.
    double fastest = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        run();
        fastest = std::min(fastest, secondsSince(start));
    }
    return fastest;
}

} // namespace

int main() {
    // The process id in the name keeps two runs at once from sharing one file.
    const std::string path = "/tmp/tandrel-bench-" + std::to_string(getpid());
    {
        std::vector<char> chunk(CHUNK);
        // The byte pattern i * 31, truncated to char, repeats in every chunk.
        for (int32_t i = 0; i < CHUNK; ++i)
            chunk[static_cast<size_t>(i)] = static_cast<char>(i * 31);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        for (int32_t written = 0; written < FILE_BYTES; written += CHUNK)
            std::fwrite(chunk.data(), 1, CHUNK, f);
        std::fclose(f);
    }
    std::vector<char> buffer(CHUNK);
    // volatile so that the bytes read count as used and the reads are not dropped.
    volatile int64_t sink = 0;

    const double freadTime = best([&] {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        while (std::fread(buffer.data(), 1, CHUNK, f) == CHUNK) sink = sink + buffer[7];
        std::fclose(f);
    });
    const double readBytesTime = best([&] {
        auto stream = TFileStream::openPath(widenText(path), true, false);
        // Ends on eof() rather than a count, so the stream decides when the file is done.
        while (!stream->eof()) {
            stream->readBytes(buffer.data(), CHUNK);
            sink = sink + buffer[7];
        }
        stream->close();
    });
    const double readIntTime = best([&] {
        auto stream = TFileStream::openPath(widenText(path), true, false);
        int64_t sum = 0;
        // 16,777,216 calls of 4 bytes each. An int64 sum cannot overflow, since 2^24 values of at
        // most 2^31 stay below 2^55.
        for (int32_t i = 0; i < FILE_BYTES / 4; ++i) sum += stream->readInt();
        sink = sink + sum;
        stream->close();
    });
    // The file is removed only after all three timings have used it.
    std::remove(path.c_str());

    std::printf("64 MiB file, best of 5 runs\n");
    std::printf("fread, 64 KiB chunks      %8.1f ms  (baseline)\n", freadTime * 1e3);
    // Ratios above 1 mean the stream took longer than fread.
    std::printf("readBytes, 64 KiB chunks  %8.1f ms  %.2fx fread  (goal: within 1.10x)\n",
                readBytesTime * 1e3, readBytesTime / freadTime);
    std::printf("readInt, 4 bytes a call   %8.1f ms  %.2fx fread\n", readIntTime * 1e3,
                readIntTime / freadTime);
    return 0;
}
