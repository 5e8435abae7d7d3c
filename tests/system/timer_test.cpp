/*
 * Tests tick timers against the virtual driver, whose advanceMillis and delayMillis move a fake
 * clock and queue the ticks that fall due. A timer's count rises only when pollSystem or waitTicks
 * delivers them. A running timer holds a reference to itself until stopped, and queued ticks keep
 * their timer alive until the event queue's ring slots are overwritten, which releaseQueuedEvents
 * forces. A hook on the emit-event path records the order in which ticks are delivered.
 */
#include "system/event_queue.h"
#include "system/system_driver.h"
#include "system/timer.h"
#include "virtual_system.h"

using namespace tandrel;

namespace {

class Timers : public tandrel::test::VirtualSystemTest {};

// The event queue keeps every tick it saw, and with it the tick's timer, until the ring's
// slot is reused: reuse them all.
void releaseQueuedEvents() {
    // Started and drained first, so that the filler below is all the ring holds.
    startEventQueue();
    while (takeQueuedEvent()) {
    }
    // EVENT_QUEUE_SIZE filler events overwrite every slot, dropping the old ticks and with them
    // their references to timers.
    for (int32_t i = 0; i < EVENT_QUEUE_SIZE; ++i)
        queueEvent(TEvent::create(EVENT_KEY_CHAR), false);
    while (takeQueuedEvent()) {
    }
}

} // namespace

TEST_F(Timers, PeriodIsAThousandOverHertzTruncated) {
    struct Case {
        float hertz;
        int32_t period;
    };
    // 1000 / 60 = 16.67 truncates to 16, 1000 / 2000 = 0.5 truncates to 0, and 1000 / 0.5 gives
    // 2000.
    for (const auto& c : {Case{60, 16}, Case{30, 33}, Case{100, 10}, Case{1000, 1}, Case{2000, 0},
                          Case{0.5f, 2000}}) {
        auto timer = TTickTimer::create(c.hertz);
        EXPECT_EQ(timer->periodMillis(), c.period) << c.hertz;
        // The entry with the largest id in the driver's timer table, the timer just made, holds
        // the same period.
        EXPECT_EQ(
            driver->timers.at(static_cast<int32_t>(driver->timers.rbegin()->first)).periodMillis,
            c.period);
        timer->stop();
    }
}

TEST_F(Timers, TicksAreCountedOnlyWhenThePumpDeliversThem) {
    auto timer = TTickTimer::create(100);
    // At 100 Hz the period is 10 ms, so 35 ms make ticks fall due at 10, 20 and 30 ms.
    driver->advanceMillis(35);
    EXPECT_EQ(timer->ticks(), 0) << "three ticks wait in the queue";
    recorded().clear();
    pollSystem();
    EXPECT_EQ(timer->ticks(), 3);
    ASSERT_EQ(recorded().size(), 3u);
    // data is the timer's running tick count, starting at 1.
    EXPECT_EQ(recorded()[0], u"TimerTick: data=1, mods=0, x=0, y=0, extra=\"\"");
    EXPECT_EQ(recorded()[2], u"TimerTick: data=3, mods=0, x=0, y=0, extra=\"\"");
    timer->stop();
}

TEST_F(Timers, WaitTicksReturnsWhatCameSinceTheLastWait) {
    auto timer = TTickTimer::create(100);
    driver->advanceMillis(30);
    // 30 ms at 10 ms per tick leaves three ticks already queued.
    EXPECT_EQ(timer->waitTicks(), 3);
    EXPECT_EQ(timer->waitTicks(), 1) << "pumps (the idle clock moves on) until the next tick";
    // timerTicks gives the running total, 3 + 1.
    EXPECT_EQ(timerTicks(timer), 4);
    EXPECT_EQ(stopTimer(timer), 0);
}

TEST_F(Timers, ASuppliedEventIsEmittedItselfOnEveryTick) {
    // Drains whatever setup queued, so the first event taken below is the timer's.
    startEventQueue();
    while (takeQueuedEvent()) {
    }
    auto event = TEvent::create(EVENT_GADGET_ACTION, nullptr, 42);
    // At 50 Hz the period is 20 ms, so 60 ms gives ticks at 20, 40 and 60 ms, each carrying this
    // same event.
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
    // At 1000 Hz five ticks are queued before the stop; the second stop must be harmless.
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
    // 2 ms at 1 ms per tick; lock still finds the timer because it kept itself alive.
    EXPECT_EQ(alive.lock()->ticks(), 2);
    alive.lock()->stop();
    // Stopped, it is still held by its queued ticks until their slots are reused.
    releaseQueuedEvents();
    EXPECT_TRUE(alive.expired());
}

namespace {

// A function-local static, so it outlives each test; it is cleared before every use.
std::vector<std::pair<Object*, int32_t>>& ticksSeen() {
    static std::vector<std::pair<Object*, int32_t>> ticks;
    return ticks;
}

// Records the source and tick count of each tick event and hands data back as it came.
Ref<Object> recordTick(int32_t, const Ref<Object>& data, const Ref<Object>&) {
    if (auto* e = dynamic_cast<TEvent*>(data.get()); e && e->id == EVENT_TIMER_TICK)
        ticksSeen().emplace_back(e->source.get(), e->data);
    return data;
}

} // namespace

TEST_F(Timers, ADelayPostsEveryTickThatFellDueInTimeOrder) {
    auto fast = TTickTimer::create(100), slow = TTickTimer::create(40); // 10 ms and 25 ms
    Object *f = fast.get(), *s = slow.get();
    // The delay only queues the ticks; the hook sees them on the poll below, so clearing after the
    // delay loses nothing.
    delayMillis(60);
    ticksSeen().clear();
    addHook(emitEventHook(), recordTick, nullptr, 0);
    pollSystem();
    removeHook(emitEventHook(), recordTick);
    // At 10, 20, 25, 30, 40, 50 (both: the older timer first) and 60 ms.
    const std::vector<std::pair<Object*, int32_t>> expected = {{f, 1}, {f, 2}, {s, 1}, {f, 3},
                                                               {f, 4}, {f, 5}, {s, 2}, {f, 6}};
    EXPECT_EQ(ticksSeen(), expected);

    fast->stop();
    slow->stop();

    // A delay far longer than a period: one step of the clock, every tick still posted.
    auto rare = TTickTimer::create(0.001f); // every 1000000 ms
    // The difference is unsigned, so the check holds even if the clock wraps past 2^32.
    const uint32_t before = driver->clock;
    delayMillis(2000000000);
    EXPECT_EQ(driver->clock - before, 2000000000u);
    pollSystem();
    // 2000000000 ms / 1000000 ms = 2000 ticks, all posted from a single step of the clock.
    EXPECT_EQ(rare->ticks(), 2000);
    rare->stop();
}
