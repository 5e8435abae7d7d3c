/*
 * Tests the event queue on a virtual system. emitSystemEvent adds events; takeQueuedEvent removes
 * the oldest and makes its fields current for the currentEvent accessors. peekQueuedEvent and
 * waitQueuedEvent pull messages from the driver when the queue is empty. The tests cover merging
 * of timer and window-size events, dropping new events when the queue is full, per-object source
 * handles, and how the handle table shrinks again.
 */
#include "runtime/error.h"
#include "system/event_queue.h"
#include "system/system_driver.h"
#include "virtual_system.h"

using namespace tandrel;

namespace {

class EventQueue : public tandrel::test::VirtualSystemTest {
protected:
    // The queue is started, then drained, so each test begins with it empty.
    void SetUp() override {
        VirtualSystemTest::SetUp();
        startEventQueue();
        while (takeQueuedEvent()) {
        }
    }
};

} // namespace

TEST_F(EventQueue, StateKindsMergeBySourceAndOthersQueueInOrder) {
    auto timerA = std::make_shared<Object>(), timerB = std::make_shared<Object>();
    emitSystemEvent(EVENT_TIMER_TICK, timerA, 1);
    emitSystemEvent(EVENT_KEY_DOWN, nullptr, 'K');
    emitSystemEvent(EVENT_TIMER_TICK, timerB, 1);
    // A second tick from timerA updates the one already pending, in its first place, with the
    // newer data and text instead of being added.
    emitSystemEvent(EVENT_TIMER_TICK, timerA, 2, 0, 0, 0, boxText(u"latest"));
    emitSystemEvent(EVENT_KEY_DOWN, nullptr, 'K');
    emitSystemEvent(EVENT_WINDOW_SIZE, nullptr, 0, 0, 10, 10);
    // Window-size events without a source merge too, so only the 20 by 30 size arrives.
    emitSystemEvent(EVENT_WINDOW_SIZE, nullptr, 0, 0, 20, 30);

    EXPECT_EQ(takeQueuedEvent(), EVENT_TIMER_TICK);
    EXPECT_EQ(currentEventSource(), timerA);
    EXPECT_EQ(currentEventData(), 2) << "the pending tick carries the latest count";
    EXPECT_EQ(currentEventText(), u"latest");
    EXPECT_EQ(takeQueuedEvent(), EVENT_KEY_DOWN);
    EXPECT_EQ(takeQueuedEvent(), EVENT_TIMER_TICK);
    EXPECT_EQ(currentEventSource(), timerB);
    EXPECT_EQ(takeQueuedEvent(), EVENT_KEY_DOWN) << "key events never merge";
    EXPECT_EQ(takeQueuedEvent(), EVENT_WINDOW_SIZE);
    EXPECT_EQ(currentEventX(), 20);
    EXPECT_EQ(currentEventY(), 30);
    EXPECT_EQ(takeQueuedEvent(), 0);
}

TEST_F(EventQueue, AFullQueueDropsNewEventsButStillMerges) {
    auto timer = std::make_shared<Object>();
    emitSystemEvent(EVENT_TIMER_TICK, timer, 1);
    // One tick plus 255 characters make 256 queued events, enough to fill the queue.
    for (int32_t i = 1; i < 256; ++i) emitSystemEvent(EVENT_KEY_CHAR, nullptr, i);
    emitSystemEvent(EVENT_MOUSE_MOVE, nullptr, 0, 0, 5, 5); // dropped
    emitSystemEvent(EVENT_TIMER_TICK, timer, 9);            // merges
    EXPECT_EQ(takeQueuedEvent(), EVENT_TIMER_TICK);
    EXPECT_EQ(currentEventData(), 9);
    for (int32_t i = 1; i < 256; ++i) {
        ASSERT_EQ(takeQueuedEvent(), EVENT_KEY_CHAR);
        ASSERT_EQ(currentEventData(), i);
    }
    // After the last event is taken, every current field reads as zero or null.
    EXPECT_EQ(takeQueuedEvent(), 0);
    EXPECT_EQ(currentEventId(), 0);
    EXPECT_EQ(currentEventData() | currentEventMods() | currentEventX() | currentEventY(), 0);
    EXPECT_EQ(currentEventSource(), nullptr);
    EXPECT_EQ(currentEventExtra(), nullptr);
    EXPECT_EQ(currentEventSourceHandle(), 0);
}

TEST_F(EventQueue, PeekLeavesTheEventAndTakesPumpWhenEmpty) {
    // Nothing is queued and the driver holds no message, so peek gives nullptr.
    EXPECT_EQ(peekQueuedEvent(), nullptr);
    // A close message posted to the virtual window comes out as EVENT_APP_TERMINATE.
    driver->post(window, WM_CLOSE);
    auto first = peekQueuedEvent();
    ASSERT_NE(first, nullptr) << "an empty queue pumps once";
    EXPECT_EQ(peekQueuedEvent(), first);
    EXPECT_EQ(takeQueuedEvent(), EVENT_APP_TERMINATE);
    driver->post(window, WM_CHAR, 'x');
    EXPECT_EQ(waitQueuedEvent(), EVENT_KEY_CHAR);
    EXPECT_EQ(currentEventData(), 'x');
}

TEST_F(EventQueue, SourceHandlesAreStablePerObject) {
    auto a = std::make_shared<Object>(), b = std::make_shared<Object>();
    emitSystemEvent(EVENT_GADGET_ACTION, a);
    // The second event carries an extra object that is not text.
    emitSystemEvent(EVENT_GADGET_ACTION, b, 0, 0, 0, 0, std::make_shared<Object>());
    emitSystemEvent(EVENT_KEY_UP, a);
    takeQueuedEvent();
    const int32_t ha = currentEventSourceHandle();
    takeQueuedEvent();
    const int32_t hb = currentEventSourceHandle();
    EXPECT_EQ(currentEventText(), u"") << "extra that is not text";
    takeQueuedEvent();
    // Handles are nonzero, differ between sources and repeat for the same source.
    EXPECT_NE(ha, 0);
    EXPECT_NE(ha, hb);
    EXPECT_EQ(currentEventSourceHandle(), ha);
}

TEST_F(EventQueue, QueueingNoEventIsRefusedAtTheCall) {
    for (const bool update : {false, true}) {
        try {
            // queueEvent rejects a null event with MSG_NULL_OBJECT in both update modes.
            queueEvent(nullptr, update);
            ADD_FAILURE() << "a null event was queued, update " << update;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), MSG_NULL_OBJECT);
        }
    }
    // A null source is allowed for emitted events, unlike a null event.
    emitSystemEvent(EVENT_TIMER_TICK, nullptr, 4);
    EXPECT_EQ(takeQueuedEvent(), EVENT_TIMER_TICK) << "the queue works on";
    EXPECT_EQ(takeQueuedEvent(), 0);
}

TEST_F(EventQueue, TheHandleTableLetsGoOfSourcesThatAreGone) {
    auto kept = std::make_shared<Object>();
    emitSystemEvent(EVENT_GADGET_ACTION, kept);
    takeQueuedEvent();
    const int32_t keptHandle = currentEventSourceHandle();
    // Each short-lived source is held only by its event, which the ring lets go of once its
    // slot is reused: at most one ring's worth of them (and the current one) stay alive.
    for (int i = 0; i < 2000; ++i) {
        emitSystemEvent(EVENT_KEY_DOWN, std::make_shared<Object>());
        takeQueuedEvent();
        ASSERT_NE(currentEventSourceHandle(), 0);
    }
    // After 2000 short-lived sources the table holds at most 2 * (EVENT_QUEUE_SIZE + 2) entries,
    // so entries for sources that are no longer alive are removed.
    EXPECT_LE(sourceHandleTableSize(), 2u * (EVENT_QUEUE_SIZE + 2));
    emitSystemEvent(EVENT_GADGET_ACTION, kept);
    takeQueuedEvent();
    EXPECT_EQ(currentEventSourceHandle(), keptHandle) << "a live source keeps its number";
}
