// Start-up of the game to its first presented frame: the program's own start-up (modules,
// display, the 80 pictures, the objects, the deck) and one pass of its frame loop, which
// ends with the frame presented. Prints the milliseconds since run.sh started it.
#include <cstdio>

#include "bench/game_bench/bench_clock.h"
#include "game/entry.h"
#include "graphics/draw2d.h"
#include "graphics/gl/gl_draw_driver.h"
#include "system/event_queue.h"
#include "system/input.h"
#include "system/system_driver.h"
#include "system/timer.h"

using namespace tandrel;
using namespace blackjack;

int main() {
    startGameModules();
    if (!openGameDisplay()) {
        std::fputs("game_startup_bench: no display\n", stderr);
        return 1;
    }
    const double opened = millisSinceLaunch();
    TGameSession session;
    setUpGame(session, u"/nonexistent/BlackjackPrefs.txt");
    const double loaded = millisSinceLaunch();
    (void)runFrame(session);
    const double presented = millisSinceLaunch();
    std::printf("%.2f %.2f %.2f %d\n", presented, opened, loaded, graphicsDepth());
    return 0;
}
