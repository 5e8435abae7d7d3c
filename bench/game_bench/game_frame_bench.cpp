// The cost of each table frame over a scripted deal: the game set up as the program does,
// then frames as the program's loop runs them (clear, update, present), timing update()
// alone (the state handler and the drawing pass) and update() plus glFinish (the same with
// the software rasterizer's work forced to finish inside the frame). The deal is scripted
// by setting the state as the key presses would: title, help, table, deal, hold, result.
#include <GL/gl.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/entry.h"
#include "graphics/draw2d.h"
#include "graphics/gl/gl_draw_driver.h"
#include "system/event_queue.h"
#include "system/input.h"
#include "system/system_driver.h"
#include "system/timer.h"

using namespace tandrel;
using namespace blackjack;
using Clock = std::chrono::steady_clock;

namespace {

struct Samples {
    std::vector<double> update, finished;
};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<size_t>(p / 100.0 * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

double millisBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// One frame of the program's loop without the 16 ms wait; the W test is left out.
void frame(TGameSession& session, Samples& samples) {
    clearScreen();
    const auto start = Clock::now();
    session.game->update();
    const auto updated = Clock::now();
    glFinish();
    const auto finished = Clock::now();
    samples.update.push_back(millisBetween(start, updated));
    samples.finished.push_back(millisBetween(start, finished));
    presentFrame(-1);
}

void frames(TGameSession& session, Samples& samples, int count) {
    for (int i = 0; i < count; ++i) frame(session, samples);
}

// Frames until the state is one of the given ones (at most limit frames).
bool framesUntil(TGameSession& session, Samples& samples, const std::vector<String>& states,
                 int limit = 2000) {
    for (int i = 0; i < limit; ++i) {
        for (const auto& state : states)
            if (session.game->state == state) return true;
        frame(session, samples);
    }
    return false;
}

void report(const char* name, const std::vector<double>& values) {
    std::printf("  %-34s frames %5zu  median %6.2f ms  p99 %6.2f ms  max %6.2f ms\n", name,
                values.size(), percentile(values, 50), percentile(values, 99),
                percentile(values, 100));
}

} // namespace

int main(int argc, char** argv) {
    const int deals = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    startGameModules();
    if (!openGameDisplay()) {
        std::fputs("game_frame_bench: no display\n", stderr);
        return 1;
    }
    char folder[] = "/tmp/game_frame_bench.XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string prefs = std::string(folder) + "/BlackjackPrefs.txt";
    TGameSession session;
    setUpGame(session, widenText(prefs));
    auto& game = *session.game;

    Samples title, table;
    frames(session, title, 120); // the title fades in
    game.state = u"help";
    frames(session, title, 120); // the saucer flies in, the help text
    game.state = u"init";
    frames(session, table, 60);
    for (int deal = 0; deal < deals; ++deal) {
        game.state = u"reset";
        game.step = 0;
        if (!framesUntil(session, table, {u"hit", u"ready"})) return 1;
        frames(session, table, 60); // the player's turn
        if (game.state == u"hit") {
            game.state = u"hold";
            game.step = 0;
        }
        if (!framesUntil(session, table, {u"ready", u"broke"})) return 1;
        frames(session, table, 90); // the result
        if (game.state == u"broke") break;
    }
    std::printf("(a) frame cost on this display, %d scripted deals:\n", deals);
    report("table, update()", table.update);
    report("table, update() + glFinish", table.finished);
    report("title and help, update()", title.update);
    report("title and help, update() + glFinish", title.finished);
    std::remove(prefs.c_str());
    rmdir(folder);
    return 0;
}
