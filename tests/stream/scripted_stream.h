// A stream for tests: serves fixed bytes in chunks of at most `chunk`, can pretend to stall
// (read returns 0 before the end), and records what is written, storing at most `room`.
#pragma once

#include <string>

#include "stream/stream.h"

namespace tandrel::test {

class ScriptedStream : public TStream {
public:
    explicit ScriptedStream(std::string input = {}) : input(std::move(input)) {}

    int32_t eof() override { return !neverEnds && at >= input.size() ? 1 : 0; }
    int32_t read(void* buffer, int32_t count) override {
        ++readCalls;
        if (at >= input.size()) return 0;
        size_t n = std::min<size_t>({static_cast<size_t>(count), chunk, input.size() - at});
        input.copy(static_cast<char*>(buffer), n, at);
        at += n;
        return static_cast<int32_t>(n);
    }
    int32_t write(const void* buffer, int32_t count) override {
        size_t n =
            std::min<size_t>(static_cast<size_t>(count), room - std::min(room, output.size()));
        output.append(static_cast<const char*>(buffer), n);
        return static_cast<int32_t>(n);
    }

    std::string input;      // bytes served by read
    size_t at = 0;          // next byte to serve
    size_t chunk = 1 << 20; // most bytes one read gives
    bool neverEnds = false; // eof stays 0 even when input is exhausted
    std::string output;     // bytes written
    size_t room = 1 << 20;  // most bytes output may hold
    int readCalls = 0;
};

} // namespace tandrel::test
