/*
 * Tests for the graphics module, run against a recording display driver and a virtual system
 * driver. They cover mode listing, opening and closing the primary context, switching between
 * contexts, presenting and pacing frames, and saving a context. Each test gets a fresh pair of
 * drivers from the fixture, with the virtual clock starting at 5000 ms. The recording driver keeps
 * what the module asked of it: calls that list modes, contexts made current, and each present with
 * its clock reading and sync value. The assertions are made on these records.
 */
#include <gtest/gtest.h>

#include "graphics/recording_display_driver.h"
#include "stream/stream_factory.h"
#include "system/event.h"
#include "system/hooks.h"
#include "system/input.h"
#include "system/virtual_system_driver.h"
#include "tests/support/temp_dir.h"

using namespace tandrel;

namespace {

using Context = TRecordingDisplayDriver::Context;

// Installs new drivers before each test, so mode caches, clocks and present records never carry
// over from one test to the next; TearDown closes whatever context a test left open.
class Graphics : public ::testing::Test {
protected:
    void SetUp() override {
        system = std::make_shared<TVirtualSystemDriver>();
        setSystemDriver(system);
        system->clock = 5000;
        display = std::make_shared<TRecordingDisplayDriver>();
        // Two modes differ only in hertz, so a query on hertz alone (0, 0, 32, 75) has exactly one
        // mode to hit, while hertz 0 matches either of them.
        display->modes = {{640, 480, 16, 60}, {1024, 768, 32, 60}, {1024, 768, 32, 75}};
        setGraphicsDriver(display, GFX_DOUBLE_BUFFER);
    }
    void TearDown() override { closeGraphics(); }

    // The clock reading at each recorded present, in order; the pacing tests compare these against
    // start plus the truncated multiples of 1000/60 ms.
    std::vector<int32_t> presentTimes() const {
        std::vector<int32_t> times;
        for (const auto& p : display->presents) times.push_back(p.millis);
        return times;
    }

    Ref<TVirtualSystemDriver> system;
    Ref<TRecordingDisplayDriver> display;
};

} // namespace

TEST_F(Graphics, ModesAreListedOnceAndMatchedWithWildcards) {
    // A 0 in any argument matches any value: (0, 0, 0, 0) matches every mode. 640 x 480 is listed
    // only at depth 16, so asking for it at depth 32 finds nothing.
    EXPECT_EQ(graphicsModeCount(), 3);
    EXPECT_EQ(graphicsModeExists(1024, 768, 32, 0), 1);
    EXPECT_EQ(graphicsModeExists(0, 0, 0, 0), 1);
    EXPECT_EQ(graphicsModeExists(0, 0, 32, 75), 1);
    EXPECT_EQ(graphicsModeExists(640, 480, 32, 0), 0);
    int32_t w, h, d, hz;
    // Index 2 is the third listed mode, the 75 Hz one.
    getGraphicsMode(2, w, h, d, hz);
    EXPECT_EQ(TGraphicsMode(w, h, d, hz).toText(), u"1024,768,32 75Hz");
    EXPECT_EQ(display->listModesCalls, 1) << "cached";

    auto other = std::make_shared<TRecordingDisplayDriver>();
    // The second driver's mode list is empty, so even the all-wildcard query fails.
    setGraphicsDriver(other, 0);
    EXPECT_EQ(graphicsModeExists(0, 0, 0, 0), 0) << "an empty list matches nothing";
    setGraphicsDriver(display, GFX_DOUBLE_BUFFER);
    (void)graphicsModes();
    EXPECT_EQ(display->listModesCalls, 2) << "the cache empties when the driver changes";
}

TEST_F(Graphics, OpeningMakesThePrimaryContextEnablesInputAndCentresThePointer) {
    const int32_t seq = graphicsSeq();
    // Odd sizes show that the pointer is centred by truncated halving: 1023 / 2 gives 511 and 767
    // / 2 gives 383. The flags combine GFX_DEPTH_BITS, passed here, with GFX_DOUBLE_BUFFER from
    // setGraphicsDriver.
    auto g = openGraphics(1023, 767, 0, 0, GFX_DEPTH_BITS);
    ASSERT_NE(g, nullptr);
    EXPECT_NE(graphicsSeq(), seq);
    EXPECT_EQ(primaryGraphics(), g);
    EXPECT_EQ(currentGraphics(), g);
    EXPECT_EQ(display->current, g);
    EXPECT_EQ(graphicsWidth(), 1023);
    EXPECT_EQ(graphicsHeight(), 767);
    EXPECT_EQ(graphicsDepth(), 0) << "a window has no depth";
    EXPECT_EQ(graphicsFlags(), GFX_DEPTH_BITS | GFX_DOUBLE_BUFFER);
    EXPECT_EQ(system->pointerScreenX, 511);
    EXPECT_EQ(system->pointerScreenY, 383);
    // keyHitCount only counts while polled input is on, and opening turns it on.
    emitSystemEvent(EVENT_KEY_DOWN, nullptr, 'K');
    EXPECT_EQ(keyHitCount('K'), 1) << "polled input is on";

    const int32_t opened = graphicsSeq();
    closeGraphics();
    EXPECT_NE(graphicsSeq(), opened);
    // Closing marks the driver's context closed and clears the current context and the depth.
    EXPECT_TRUE(std::static_pointer_cast<Context>(g)->closed);
    EXPECT_EQ(currentGraphics(), nullptr);
    EXPECT_EQ(graphicsDepth(), 0);
    emitSystemEvent(EVENT_KEY_DOWN, nullptr, 'K');
    EXPECT_EQ(keyHitCount('K'), 0) << "polled input is off";
    const int32_t closed = graphicsSeq();
    // A second close with nothing open leaves the sequence number as it was.
    closeGraphics();
    EXPECT_EQ(graphicsSeq(), closed) << "closing nothing changes nothing";
}

// The pointer moves to the centre of the window just opened: 320 x 200 gives (160, 100), and the
// second window, 100 x 50, gives (50, 25).
TEST_F(Graphics, OpeningPlacesThePointerInTheNewWindowNotTheFocusedOne) {
    const auto g = openGraphics(320, 200, 0, 0, 0);
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->window(), nullptr);
    EXPECT_EQ(system->pointerWindow, g->window());
    EXPECT_EQ(system->pointerScreenX, 160);
    EXPECT_EQ(system->pointerScreenY, 100);
    // Reopening places it in the second window, not in the first one's.
    const auto second = openGraphics(100, 50, 0, 0, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->window(), g->window());
    EXPECT_EQ(system->pointerWindow, second->window());
    EXPECT_EQ(system->pointerScreenX, 50);
    EXPECT_EQ(system->pointerScreenY, 25);
}

// Opening first closes the existing primary context and only then creates the new one. When
// creation is refused, no context is left and the sequence number has risen by one, for the close
// alone.
TEST_F(Graphics, AFailedOpenLeavesNoPrimaryAfterClosingThePrevious) {
    auto first = openGraphics(320, 200, 32, 0, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(graphicsDepth(), 32);
    display->refuseContexts = true;
    const int32_t seq = graphicsSeq();
    EXPECT_EQ(openGraphics(320, 200, 0, 0, 0), nullptr);
    EXPECT_TRUE(std::static_pointer_cast<Context>(first)->closed);
    EXPECT_EQ(primaryGraphics(), nullptr);
    EXPECT_EQ(graphicsSeq(), seq + 1) << "only the close counted";
}

// Making another driver's context current also switches the active driver, and the old driver is
// told to release its context (nullptr last made current). Closing that foreign context leaves
// nothing current, and the width reads 0.
TEST_F(Graphics, SwitchingToAnotherDriversContextReleasesTheOldOne) {
    auto g = createGraphics(10, 10, 0, 0, 0);
    makeGraphicsCurrent(g);
    auto other = std::make_shared<TRecordingDisplayDriver>();
    auto foreign = other->createGraphics(20, 20, 0, 0, 0);
    makeGraphicsCurrent(foreign);
    ASSERT_GE(display->madeCurrent.size(), 2u);
    EXPECT_EQ(display->madeCurrent.back(), nullptr);
    EXPECT_EQ(graphicsDriver(), other);
    EXPECT_EQ(graphicsWidth(), 20);
    closeGraphicsContext(foreign);
    EXPECT_EQ(currentGraphics(), nullptr);
    EXPECT_EQ(graphicsWidth(), 0);
}

TEST_F(Graphics, PresentingRunsTheHookAndHonoursAnExplicitSync) {
    // Static so that the capture-less lambda can reach it; it is reset after addHook because a
    // static keeps its value if the test runs again in the same process.
    static int hookRuns = 0;
    addHook(
        presentHook(),
        [](int32_t, const Ref<Object>& d, const Ref<Object>&) {
            ++hookRuns;
            return d;
        },
        nullptr, 0);
    hookRuns = 0;
    ASSERT_NE(openGraphics(640, 480, 0, 0, 0), nullptr);
    // A sync of 0 or 1 is passed through as given.
    presentFrame(0);
    presentFrame(1);
    presentFrame(-1); // hertz 0: never paced
    EXPECT_EQ(hookRuns, 3);
    ASSERT_EQ(display->presents.size(), 3u);
    EXPECT_EQ(display->presents[0].sync, 0);
    EXPECT_EQ(display->presents[1].sync, 1);
    // On a window with hertz 0, -1 is recorded as sync 1.
    EXPECT_EQ(display->presents[2].sync, 1);
}

// At 60 Hz, frames land at the truncated k * 1000 / 60 ms after opening: 16, 33, 50, 66. Sync
// stays 0 because the clock paces the frames, not the blank.
TEST_F(Graphics, AWindowAt60HzIsPacedByTheClockAndALateFrameRebases) {
    ASSERT_NE(openGraphics(640, 480, 0, 60, 0), nullptr);
    const int32_t start = system->clock;
    display->presents.clear();
    for (int i = 0; i < 4; ++i) presentFrame(-1);
    EXPECT_EQ(presentTimes(),
              (std::vector<int32_t>{start + 16, start + 33, start + 50, start + 66}));
    for (const auto& p : display->presents) EXPECT_EQ(p.sync, 0);

    // After a 3000 ms stall the late frame goes out at once, at start + 3066, and the schedule
    // restarts from there. The next frame comes 16 ms later, with no burst to make up for the
    // missed frames.
    system->advanceMillis(3000); // a long stall: no catching up
    display->presents.clear();
    presentFrame(-1);
    presentFrame(-1);
    EXPECT_EQ(presentTimes(), (std::vector<int32_t>{start + 3066, start + 3066 + 16}));
}

// Pacing goes on unchanged where the clock or the schedule's accumulator goes round. Each
// case stalls after opening, so that the schedule is rebased at a known clock reading (the
// stalls differ enough that the accumulator left by the case before never looks on time);
// the frames after it pass the clock's 2^31 or 2^32, or the accumulator's, or both at once.
TEST_F(Graphics, PacingKeepsItsScheduleAcrossWrapsOfTheClockAndTheAccumulator) {
    struct Case {
        const char* name;
        uint32_t rebaseAt;    // clock reading when the schedule is rebased
        uint32_t stallMillis; // from opening to the rebase: the accumulator is stall * 60
    };
    // Each rebaseAt sits a few tens of ms before a wrap, and the eight frames span 133 ms, so they
    // cross it. In the accumulator cases the clock at opening is 5000, and the stall brings stall
    // * 60 to about 1800 below the wrap point.
    const Case cases[] = {
        {"clock passes 2^31", 0x7FFFFFFFu - 40, 1000000},
        {"clock passes 2^32", 0xFFFFFFFFu - 40, 2000000},
        {"both pass 2^32", 0xFFFFFFFFu - 40, 0xFFFFFFFFu / 60 - 10},
        {"accumulator passes 2^31", 5000 + 0x7FFFFFFFu / 60 - 30, 0x7FFFFFFFu / 60 - 30},
        {"accumulator passes 2^32", 5000 + 0xFFFFFFFFu / 60 - 30, 0xFFFFFFFFu / 60 - 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Chosen so that after the stall the clock reads exactly rebaseAt.
        system->clock = c.rebaseAt - c.stallMillis;
        ASSERT_NE(openGraphics(640, 480, 0, 60, 0), nullptr);
        system->advanceMillis(static_cast<int32_t>(c.stallMillis));
        presentFrame(-1); // late: rebases the schedule on the clock
        display->presents.clear();
        for (int i = 0; i < 8; ++i) presentFrame(-1);
        std::vector<uint32_t> offsets;
        for (const auto& p : display->presents)
            offsets.push_back(static_cast<uint32_t>(p.millis) - c.rebaseAt);
        EXPECT_EQ(offsets, (std::vector<uint32_t>{16, 33, 50, 66, 83, 100, 116, 133}));
    }
}

// The probe that finds whether swaps wait for the blank, while the clock passes 2^31.
TEST_F(Graphics, TheVerticalBlankProbeWorksWhileTheClockPassesTheSignBit) {
    // A full-screen open (depth 32) probes whether swaps wait for the blank. At 16 ms per swap,
    // three presents settle it. At 4 ms it probes for a whole second, 1000 / 4 = 250 presents, and
    // the frames then get timer pacing (sync 0).
    for (const int32_t vsync : {16, 4}) {
        SCOPED_TRACE(vsync);
        // Starts 20 ms below 2^31, so the probe's timing crosses the sign bit.
        system->clock = 0x7FFFFFFFu - 20;
        display->vsyncMillis = vsync;
        display->presents.clear();
        ASSERT_NE(openGraphics(1024, 768, 32, 60, 0), nullptr);
        EXPECT_EQ(display->presents.size(), vsync == 16 ? 3u : 250u);
        display->presents.clear();
        presentFrame(-1);
        ASSERT_EQ(display->presents.size(), 1u);
        EXPECT_EQ(display->presents[0].sync, vsync == 16 ? 1 : 0);
    }
}

TEST_F(Graphics, FullScreenIsPacedByTheTimerOnlyWhenSwapsDoNotWaitForTheBlank) {
    display->vsyncMillis = 16;
    ASSERT_NE(openGraphics(1024, 768, 32, 60, 0), nullptr);
    EXPECT_EQ(display->presents.size(), 3u) << "three swaps of 1000/60 ms end the probe";
    display->presents.clear();
    presentFrame(-1);
    ASSERT_EQ(display->presents.size(), 1u);
    EXPECT_EQ(display->presents[0].sync, 1) << "the blank paces it";

    display->vsyncMillis = 4;
    // Reopening replaces the first context; the 1 + 250 count includes the earlier frame, because
    // presents was not cleared before this open.
    ASSERT_NE(openGraphics(1024, 768, 32, 60, 0), nullptr);
    EXPECT_EQ(display->presents.size(), 1u + 250u) << "a whole second of probing";
    display->presents.clear();
    presentFrame(-1);
    EXPECT_EQ(display->presents[0].sync, 0) << "the timer paces it";
}

TEST_F(Graphics, AContextIsSerialisedAsItsSettingsAndReadBackByOpening) {
    tandrel::test::TempDir dir;
    // Streams are started before a context is saved under a data:: URL.
    startStreams();
    auto g = openGraphics(800, 600, 0, 50, 0);
    const String url = u"data::" + widenText(dir.file("g"));
    ASSERT_TRUE(saveObject(g, url));
    closeGraphics();
    // Loading the saved settings opens the context again: the result is the primary context, with
    // the saved size and hertz.
    auto back = std::dynamic_pointer_cast<Context>(loadObject(url));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back, primaryGraphics());
    EXPECT_EQ(back->width, 800);
    EXPECT_EQ(back->height, 600);
    EXPECT_EQ(back->hertz, 50);
}
