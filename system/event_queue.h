// The event queue: emitted events kept for a program that reads them one at a time, with
// state-only kinds (timer ticks, gadget actions, window moves and sizes) merged.
#pragma once

#include "system/event.h"

namespace tandrel {

// Pending events the queue holds at most.
inline constexpr int32_t EVENT_QUEUE_SIZE = 256;

// Starts the module: hooks the queue onto the emitted events at priority -10000. Safe to
// call again.
void startEventQueue();

// Appends an event; with update, merges it into a pending event of the same id and the
// very same source instead. A full queue drops it. A null event fails with "Attempt to
// access field or method of Null object".
void queueEvent(const Ref<TEvent>& event, bool update);
// The oldest pending event, left pending; pumps once when none is. Null when still none.
[[nodiscard]] Ref<TEvent> peekQueuedEvent();
// Takes the oldest pending event (pumping once when none is) and returns its id; 0 and
// the empty current event when still none.
int32_t takeQueuedEvent();
// Waits for an event, takes it and returns its id.
int32_t waitQueuedEvent();

// Fields of the event last taken.
[[nodiscard]] const Ref<TEvent>& currentEvent();
[[nodiscard]] int32_t currentEventId();
[[nodiscard]] int32_t currentEventData();
[[nodiscard]] int32_t currentEventMods();
[[nodiscard]] int32_t currentEventX();
[[nodiscard]] int32_t currentEventY();
[[nodiscard]] Ref<Object> currentEventExtra();
// The extra text, or empty when extra is not text.
[[nodiscard]] String currentEventText();
[[nodiscard]] Ref<Object> currentEventSource();
// A number for the source object: the same object always gives the same number, null 0.
[[nodiscard]] int32_t currentEventSourceHandle();
// Entries in the table behind those numbers: the live sources, and at most as many again
// that are gone and not yet dropped.
[[nodiscard]] size_t sourceHandleTableSize();

} // namespace tandrel
