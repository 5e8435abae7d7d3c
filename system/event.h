// TEvent: the one record in which everything that happens to the application is reported,
// and its emission through the emit hook.
#pragma once

#include <cstdint>
#include <memory>

#include "runtime/text.h"

namespace tandrel {

// Event ids, grouped by their high bits.
inline constexpr int32_t EVENT_APP_SUSPEND = 0x101;   // the application lost the activation
inline constexpr int32_t EVENT_APP_RESUME = 0x102;    // the application regained it
inline constexpr int32_t EVENT_APP_TERMINATE = 0x103; // the window was asked to close
inline constexpr int32_t EVENT_APP_OPEN_FILE = 0x104;
inline constexpr int32_t EVENT_KEY_DOWN = 0x201;    // data = key code
inline constexpr int32_t EVENT_KEY_UP = 0x202;      // data = key code
inline constexpr int32_t EVENT_KEY_CHAR = 0x203;    // data = character code
inline constexpr int32_t EVENT_MOUSE_DOWN = 0x401;  // data = button 1 left, 2 right, 3 middle
inline constexpr int32_t EVENT_MOUSE_UP = 0x402;    // data = button
inline constexpr int32_t EVENT_MOUSE_MOVE = 0x403;  // x, y = pointer
inline constexpr int32_t EVENT_MOUSE_WHEEL = 0x404; // data = notches
inline constexpr int32_t EVENT_MOUSE_ENTER = 0x405;
inline constexpr int32_t EVENT_MOUSE_LEAVE = 0x406;
inline constexpr int32_t EVENT_TIMER_TICK = 0x801; // source = timer, data = tick count
inline constexpr int32_t EVENT_GADGET_ACTION = 0x2001;
inline constexpr int32_t EVENT_GADGET_PAINT = 0x2002;
inline constexpr int32_t EVENT_GADGET_SELECT = 0x2003;
inline constexpr int32_t EVENT_GADGET_MENU = 0x2004;
inline constexpr int32_t EVENT_GADGET_OPEN = 0x2005;
inline constexpr int32_t EVENT_GADGET_CLOSE = 0x2006;
inline constexpr int32_t EVENT_GADGET_DONE = 0x2007;
inline constexpr int32_t EVENT_WINDOW_MOVE = 0x4001;
inline constexpr int32_t EVENT_WINDOW_SIZE = 0x4002;
inline constexpr int32_t EVENT_WINDOW_CLOSE = 0x4003;
inline constexpr int32_t EVENT_WINDOW_ACTIVATE = 0x4004;
inline constexpr int32_t EVENT_WINDOW_ACCEPT = 0x4005;
inline constexpr int32_t EVENT_MENU_ACTION = 0x8001;

// Modifier bits of TEvent::mods.
inline constexpr int32_t MODIFIER_SHIFT = 1;
inline constexpr int32_t MODIFIER_CONTROL = 2;
inline constexpr int32_t MODIFIER_ALT = 4;
inline constexpr int32_t MODIFIER_SYSTEM = 8; // the Windows key

// Something that happened to the application.
class TEvent : public Object, public std::enable_shared_from_this<TEvent> {
public:
    int32_t id = 0;     // event kind, one of EVENT_*
    Ref<Object> source; // who produced it; the timer for a tick, else null
    int32_t data = 0;   // key code, character, button, notches or tick count
    int32_t mods = 0;   // MODIFIER_* bits at the time of the event
    int32_t x = 0;      // pointer x in client pixels for mouse events
    int32_t y = 0;      // pointer y
    Ref<Object> extra;  // kind-dependent payload

    // A new event with these field values.
    [[nodiscard]] static Ref<TEvent> create(int32_t id, Ref<Object> source = nullptr,
                                            int32_t data = 0, int32_t mods = 0, int32_t x = 0,
                                            int32_t y = 0, Ref<Object> extra = nullptr);
    // Runs the event through the emit hook; an event that no reference holds (a local
    // one) is run through as a copy, since the hooks may keep it.
    void emit();
    // "Name: data=D, mods=M, x=X, y=Y, extra=\"text\"".
    [[nodiscard]] String toText() const;
};

// The name of an event id, or "Unknown Event, id=" and the id.
[[nodiscard]] String eventName(int32_t id);

// Creates an event with these values and emits it.
void emitSystemEvent(int32_t id, Ref<Object> source = nullptr, int32_t data = 0, int32_t mods = 0,
                     int32_t x = 0, int32_t y = 0, Ref<Object> extra = nullptr);

// Starts the events module: allocates the emit hook. Safe to call again.
void startEvents();
// The hook every emitted event runs through (id 0 in a normal start-up).
[[nodiscard]] int32_t emitEventHook();

} // namespace tandrel
