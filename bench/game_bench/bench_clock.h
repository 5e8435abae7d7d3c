// Time since the moment run.sh recorded just before starting the program
// (GAME_BENCH_T0_NS, wall-clock nanoseconds), so that loading the program counts too.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <ctime>

inline double millisSinceLaunch() {
    const char* start = std::getenv("GAME_BENCH_T0_NS");
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t nowNs = int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
    return start ? static_cast<double>(nowNs - std::strtoll(start, nullptr, 10)) / 1e6 : -1.0;
}
