#include "system/event_queue.h"
#include "system/system_driver.h"
#include "system/timer.h"
#include "virtual_system.h"

using namespace tandrel;

namespace {

class Timers : public tandrel::test::VirtualSystemTest {};

} // namespace

TEST_F(Timers, PeriodIsAThousandOverHertzTruncated) {
    struct Case {
        float hertz;
        int32_t period;
    };
    for (const auto& c : {Case{60, 16}, Case{30, 33}, Case{100, 10}, Case{1000, 1}, Case{2000, 0},
                          Case{0.5f, 2000}}) {
        auto timer = TTickTimer::create(c.hertz);
        EXPECT_EQ(timer->periodMillis(), c.period) << c.hertz;
        EXPECT_EQ(
            driver->timers.at(static_cast<int32_t>(driver->timers.rbegin()->first)).periodMillis,
            c.period);
        timer->stop();
    }
}

TEST_F(Timers, TicksAreCountedOnlyWhenThePumpDeliversThem) {
    auto timer = TTickTimer::create(100);
    driver->advanceMillis(35);
    EXPECT_EQ(timer->ticks(), 0) << "three ticks wait in the queue";
    recorded().clear();
    pollSystem();
    EXPECT_EQ(timer->ticks(), 3);
    ASSERT_EQ(recorded().size(), 3u);
    EXPECT_EQ(recorded()[0], u"TimerTick: data=1, mods=0, x=0, y=0, extra=\"\"");
    EXPECT_EQ(recorded()[2], u"TimerTick: data=3, mods=0, x=0, y=0, extra=\"\"");
    timer->stop();
}

TEST_F(Timers, WaitTicksReturnsWhatCameSinceTheLastWait) {
    auto timer = TTickTimer::create(100);
    driver->advanceMillis(30);
    EXPECT_EQ(timer->waitTicks(), 3);
    EXPECT_EQ(timer->waitTicks(), 1) << "pumps (the idle clock moves on) until the next tick";
    EXPECT_EQ(timerTicks(timer), 4);
    EXPECT_EQ(stopTimer(timer), 0);
}

TEST_F(Timers, ASuppliedEventIsEmittedItselfOnEveryTick) {
    startEventQueue();
    while (takeQueuedEvent()) {
    }
    auto event = TEvent::create(EVENT_GADGET_ACTION, nullptr, 42);
    auto timer = createTimer(50, event);
    driver->advanceMillis(60);
    pollSystem();
    EXPECT_EQ(timer->ticks(), 3);
    EXPECT_EQ(takeQueuedEvent(), EVENT_GADGET_ACTION);
    EXPECT_EQ(currentEvent(), event);
    EXPECT_EQ(currentEventData(), 42) << "the event is not changed";
    EXPECT_EQ(takeQueuedEvent(), 0) << "the same event merged into itself";
    timer->stop();
}

TEST_F(Timers, TicksOfAStoppedOrReleasedTimerAreDropped) {
    auto timer = TTickTimer::create(1000);
    driver->advanceMillis(5);
    timer->stop();
    timer->stop();
    pollSystem();
    EXPECT_EQ(timer->ticks(), 0) << "ticks posted before the stop find no timer";
    std::weak_ptr<TTickTimer> weak = timer;
    timer.reset();
    EXPECT_TRUE(weak.expired()) << "a stopped timer is released with its last reference";

    auto running = TTickTimer::create(1000);
    std::weak_ptr<TTickTimer> alive = running;
    running.reset();
    EXPECT_FALSE(alive.expired()) << "a running timer keeps itself alive";
    driver->advanceMillis(2);
    pollSystem();
    EXPECT_EQ(alive.lock()->ticks(), 2);
    alive.lock()->stop();
    EXPECT_TRUE(alive.expired());
}
