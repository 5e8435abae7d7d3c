/*
 * Keeps emitted events for a program that reads them in turn. A low-priority hook on the emit hook
 * feeds a 256-slot ring, and the take functions move the oldest pending event into the current
 * slot. The currentEvent accessors read that slot. When the ring is empty, taking pumps the system
 * driver once; events emitted during the pump land in the ring before the check is repeated.
 * Source objects get stable small numbers through a table keyed by address.
 */
#include "system/event_queue.h"

#include <algorithm>
#include <array>
#include <map>

#include "runtime/error.h"
#include "system/hooks.h"
#include "system/system_driver.h"

namespace tandrel {

namespace {

// Hooks run highest priority first, so hooks at priority 0, such as the input hook, see each event
// before it is queued.
constexpr int32_t QUEUE_HOOK_PRIORITY = -10000;

struct Handle {
    // Weak, so giving a source a number does not keep it alive.
    std::weak_ptr<Object> object;
    int32_t number;
};

struct EventQueue {
    bool started = false;
    std::array<Ref<TEvent>, EVENT_QUEUE_SIZE> ring;
    // Free-running counters: put - get stays right across wrap-around, and & 255 picks the slot,
    // which ties the mask to EVENT_QUEUE_SIZE being 256.
    uint32_t put = 0, get = 0; // pending = put - get
    // An all-zero event. current starts here and comes back here when a take finds nothing, so the
    // accessors never see null.
    Ref<TEvent> nullEvent = std::make_shared<TEvent>();
    Ref<TEvent> current = nullEvent;
    std::map<const Object*, Handle> handles; // the object-to-number table
    size_t sweepAt = 16;                     // table size at which gone objects are dropped
    int32_t lastHandle = 0;
};

EventQueue& queue() {
    static EventQueue state;
    return state;
}

bool merges(int32_t id) {
    return id == EVENT_TIMER_TICK || id == EVENT_GADGET_ACTION || id == EVENT_WINDOW_MOVE ||
           id == EVENT_WINDOW_SIZE;
}

Ref<Object> queueHook(int32_t, const Ref<Object>& data, const Ref<Object>&) {
    // Data that is not an event is handed on to later hooks as null.
    auto event = std::dynamic_pointer_cast<TEvent>(data);
    if (!event) return nullptr;
    queueEvent(event, merges(event->id));
    return event;
}

int32_t takeOldest() {
    auto& q = queue();
    // Only called with at least one event pending.
    q.current = q.ring[q.get++ & 255];
    return q.current->id;
}

} // namespace

void startEventQueue() {
    auto& q = queue();
    if (q.started) return;
    q.started = true;
    startSystem();
    addHook(emitEventHook(), queueHook, nullptr, QUEUE_HOOK_PRIORITY);
}

void queueEvent(const Ref<TEvent>& event, bool update) {
    if (!event) throw Error(MSG_NULL_OBJECT);
    auto& q = queue();
    if (update) {
        // Scans oldest first and updates only the first match, which keeps its place in the ring
        // and keeps its own id and source.
        for (uint32_t at = q.get; at != q.put; ++at) {
            auto& pending = *q.ring[at & 255];
            if (pending.id == event->id && pending.source == event->source) {
                pending.data = event->data;
                pending.mods = event->mods;
                pending.x = event->x;
                pending.y = event->y;
                pending.extra = event->extra;
                return;
            }
        }
    }
    // Example: put 300 and get 44 mean 256 pending, so the new event is dropped and the older ones
    // stay.
    if (q.put - q.get >= EVENT_QUEUE_SIZE) return;
    q.ring[q.put++ & 255] = event;
}

Ref<TEvent> peekQueuedEvent() {
    auto& q = queue();
    // Events emitted during this one pump reach the ring through queueHook.
    if (q.put == q.get) pollSystem();
    return q.put == q.get ? nullptr : q.ring[q.get & 255];
}

int32_t takeQueuedEvent() {
    auto& q = queue();
    if (q.put == q.get) pollSystem();
    if (q.put == q.get) {
        q.current = q.nullEvent;
        return 0;
    }
    return takeOldest();
}

// Loops on waitSystem until queueHook has put something in the ring.
int32_t waitQueuedEvent() {
    while (queue().put == queue().get) waitSystem();
    return takeOldest();
}

const Ref<TEvent>& currentEvent() {
    return queue().current;
}
int32_t currentEventId() {
    return currentEvent()->id;
}
int32_t currentEventData() {
    return currentEvent()->data;
}
int32_t currentEventMods() {
    return currentEvent()->mods;
}
int32_t currentEventX() {
    return currentEvent()->x;
}
int32_t currentEventY() {
    return currentEvent()->y;
}
Ref<Object> currentEventExtra() {
    return currentEvent()->extra;
}

String currentEventText() {
    const String* text = unboxText(currentEvent()->extra);
    return text ? *text : String();
}

Ref<Object> currentEventSource() {
    return currentEvent()->source;
}

int32_t currentEventSourceHandle() {
    const auto& source = currentEvent()->source;
    if (!source) return 0;
    auto& q = queue();
    // Entries of objects that are gone are dropped whenever the table has doubled since the
    // last sweep: the table stays in proportion to the live sources, at a constant cost a call.
    if (q.handles.size() >= q.sweepAt) {
        // Example: 16 entries with 10 gone leave 6, and sweepAt stays 16; 20 live entries would
        // set it to 40.
        std::erase_if(q.handles, [](const auto& entry) { return entry.second.object.expired(); });
        q.sweepAt = std::max<size_t>(16, q.handles.size() * 2);
    }
    // A new key default-constructs a Handle with number 0, so it gets numbered just below. Numbers
    // start at 1, which leaves 0 for null.
    auto& handle = q.handles[source.get()];
    // An address may be reused by a new object once the old one is gone: new number then.
    if (handle.number == 0 || handle.object.expired()) handle = Handle{source, ++q.lastHandle};
    return handle.number;
}

size_t sourceHandleTableSize() {
    return queue().handles.size();
}

} // namespace tandrel
