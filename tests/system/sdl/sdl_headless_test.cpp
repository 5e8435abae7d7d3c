// The SDL driver without a display: the clock, sleeping and timer ticks still work, the pump
// finds nothing, and the boxes and choosers that cannot be shown answer as cancelled. This
// program never names the driver's class, as a program of the system does not: the system
// module must find the platform's driver by itself.
#include <gtest/gtest.h>

#include <SDL.h>
#include <ctime>

#include "system/input.h"
#include "system/system_driver.h"
#include "system/timer.h"

using namespace tandrel;

namespace {

class Headless : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) unsetenv(name);
        startInput();
        startTimers();
        enableInput();
    }
};

uint32_t monotonicMillis() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000 +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000);
}

TEST_F(Headless, ThePlatformsDriverStartsWithoutVideo) {
    ASSERT_NO_THROW((void)systemDriver()) << "the system module made the platform's driver";
    EXPECT_NE(SDL_WasInit(SDL_INIT_EVENTS | SDL_INIT_TIMER), 0u);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    pollSystem();
    EXPECT_EQ(isAppSuspended(), 0);
    EXPECT_EQ(takeAppTerminate(), 0);
    int32_t width = 0, height = 0;
    int unknown = 0;
    EXPECT_FALSE(systemDriver().windowClientSize(&unknown, width, height)) << "no window is known";
}

TEST_F(Headless, TheClockIsTheMonotonicClockWrappedTo32Bits) {
    const uint32_t before = monotonicMillis();
    const auto reading = static_cast<uint32_t>(currentMillis());
    const uint32_t after = monotonicMillis();
    EXPECT_LE(reading - before, after - before) << "read between two readings of the clock";
    // A lower bound only: a sleep never ends early.
    const int32_t start = currentMillis();
    delayMillis(30);
    EXPECT_GE(currentMillis() - start, 30);
}

TEST_F(Headless, TimerTicksArriveThroughTheWaitingPump) {
    auto timer = TTickTimer::create(100);
    int32_t total = 0;
    for (int i = 0; i < 10; ++i) {
        const int32_t n = timer->waitTicks();
        EXPECT_GE(n, 1);
        total += n;
    }
    EXPECT_EQ(total, timer->ticks());
    timer->stop();
    EXPECT_FALSE(systemDriver().startTimerTicks(99, 0)) << "a period of 0 ms is refused";
}

TEST_F(Headless, APeriodicTimerKeepsItsRateOverSeconds) {
    // 60 Hz asks for a 16 ms period: 62.5 ticks a second, however late each wake-up is.
    auto timer = TTickTimer::create(60);
    ASSERT_EQ(timer->periodMillis(), 16);
    (void)timer->waitTicks();
    const int32_t firstTicks = timer->ticks();
    const uint32_t start = monotonicMillis();
    uint32_t elapsed = 0;
    while ((elapsed = monotonicMillis() - start) < 3000) (void)timer->waitTicks();
    const double counted = timer->ticks() - firstTicks;
    const double expected = elapsed / 16.0;
    EXPECT_NEAR(counted / expected, 1.0, 0.02) << counted << " ticks in " << elapsed << " ms";
    timer->stop();
}

TEST_F(Headless, BoxesAndChoosersThatCannotBeShownAnswerAsCancelled) {
    EXPECT_EQ(askOkCancel(u"Go on?"), 0);
    EXPECT_EQ(askYesNoCancel(u"Keep it?"), -1);
    EXPECT_EQ(requestFilePath(u"Open", u"png"), u"");
    EXPECT_EQ(requestFolderPath(u"Where"), u"");
}

} // namespace
