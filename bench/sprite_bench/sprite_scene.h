// The scene every sprite benchmark program draws: N sprites of one S x S picture, each
// with its own position, rotation, scale and alpha, turning a little every frame. The same
// seed gives every program the same sprites, and the picture is the same RGBA pixels.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace sprite_bench {

constexpr int WINDOW_WIDTH = 1024;
constexpr int WINDOW_HEIGHT = 768;

// One sprite: centre, degrees, scale (at least 1, so that filtering always magnifies and
// every renderer filters bilinearly), alpha 0..1 and how fast it turns.
struct Sprite {
    float x, y, rotation, scale, alpha, spin;
};

// What a program is asked to draw, from its command line: N, S and the seconds to measure.
struct Settings {
    int count = 1000;
    int size = 32;
    double seconds = 2.0;
};

inline Settings settingsFrom(int argc, char** argv) {
    Settings s;
    if (argc > 1) s.count = std::atoi(argv[1]);
    if (argc > 2) s.size = std::atoi(argv[2]);
    if (argc > 3) s.seconds = std::atof(argv[3]);
    return s;
}

// A small fixed generator, so that every program sees the very same sprites.
inline std::vector<Sprite> makeSprites(int count) {
    uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f; // 0..1
    };
    std::vector<Sprite> sprites(static_cast<size_t>(count));
    for (auto& s : sprites) {
        s.x = next() * WINDOW_WIDTH;
        s.y = next() * WINDOW_HEIGHT;
        s.rotation = next() * 360;
        s.scale = 1 + next() * 0.5f;
        s.alpha = 0.25f + next() * 0.75f;
        s.spin = next() * 4 - 2;
    }
    return sprites;
}

// Turns every sprite by its spin: the per-frame change all programs make.
inline void turnSprites(std::vector<Sprite>& sprites) {
    for (auto& s : sprites) s.rotation += s.spin;
}

// The picture, RGBA bytes: a soft disc whose alpha falls towards the edge (a 1 x 1 picture
// is one opaque pixel).
inline std::vector<uint8_t> spritePixels(int size) {
    std::vector<uint8_t> rgba(static_cast<size_t>(size * size * 4));
    const float centre = size * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = (x + 0.5f - centre) / centre, dy = (y + 0.5f - centre) / centre;
            const float d = size == 1 ? 0 : dx * dx + dy * dy;
            uint8_t* p = &rgba[static_cast<size_t>((y * size + x) * 4)];
            p[0] = 255;
            p[1] = static_cast<uint8_t>(120 + 100 * x / size);
            p[2] = static_cast<uint8_t>(60 + 150 * y / size);
            p[3] = static_cast<uint8_t>(d >= 1 ? 0 : 255 * (1 - d));
        }
    }
    return rgba;
}

using Clock = std::chrono::steady_clock;

// Processor seconds of this process, all its threads together.
inline double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Draws frames (drawFrame(), which presents) for a few warm-up frames and then until the
// seconds have passed, and prints one line: the sprites drawn per second of the clock and
// per second of this process's processor time (steadier on a busy machine; the X server's
// share of the work is not in it).
template <class DrawFrame>
void measure(const char* name, const Settings& settings, std::vector<Sprite>& sprites,
             DrawFrame&& drawFrame) {
    for (int i = 0; i < 5; ++i) {
        turnSprites(sprites);
        drawFrame();
    }
    int frames = 0;
    const auto start = Clock::now();
    const double startProcessor = processorSeconds();
    double elapsed = 0;
    while (elapsed < settings.seconds || frames < 5) {
        turnSprites(sprites);
        drawFrame();
        ++frames;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double processor = processorSeconds() - startProcessor;
    const double drawn = static_cast<double>(frames) * settings.count;
    std::printf("%s count=%d size=%d frames=%d seconds=%.3f sprites_per_second=%.0f "
                "sprites_per_processor_second=%.0f\n",
                name, settings.count, settings.size, frames, elapsed, drawn / elapsed,
                drawn / processor);
    std::fflush(stdout);
}

} // namespace sprite_bench
