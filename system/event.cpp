/*
 * Builds and emits events. create puts each event under a shared reference, and emit passes it
 * through one hook id that is allocated on first need. eventName and toText give readable forms.
 * Whichever module first calls startEvents or emitEventHook fixes that id.
 */
#include "system/event.h"

#include "system/hooks.h"

namespace tandrel {

namespace {

struct EventNameEntry {
    int32_t id;
    const char16_t* name;
};

// eventName scans this table in order, and an id missing from it is reported as unknown rather
// than failing.
constexpr EventNameEntry EVENT_NAMES[] = {
    {EVENT_APP_SUSPEND, u"AppSuspend"},
    {EVENT_APP_RESUME, u"AppResume"},
    {EVENT_APP_TERMINATE, u"AppTerminate"},
    {EVENT_APP_OPEN_FILE, u"AppOpenFile"},
    {EVENT_KEY_DOWN, u"KeyDown"},
    {EVENT_KEY_UP, u"KeyUp"},
    {EVENT_KEY_CHAR, u"KeyChar"},
    {EVENT_MOUSE_DOWN, u"MouseDown"},
    {EVENT_MOUSE_UP, u"MouseUp"},
    {EVENT_MOUSE_MOVE, u"MouseMove"},
    {EVENT_MOUSE_WHEEL, u"MouseWheel"},
    {EVENT_MOUSE_ENTER, u"MouseEnter"},
    {EVENT_MOUSE_LEAVE, u"MouseLeave"},
    {EVENT_TIMER_TICK, u"TimerTick"},
    {EVENT_GADGET_ACTION, u"GadgetAction"},
    {EVENT_GADGET_PAINT, u"GadgetPaint"},
    {EVENT_GADGET_SELECT, u"GadgetSelect"},
    {EVENT_GADGET_MENU, u"GadgetMenu"},
    {EVENT_GADGET_OPEN, u"GadgetOpen"},
    {EVENT_GADGET_CLOSE, u"GadgetClose"},
    {EVENT_GADGET_DONE, u"GadgetDone"},
    {EVENT_WINDOW_MOVE, u"WindowMove"},
    {EVENT_WINDOW_SIZE, u"WindowSize"},
    {EVENT_WINDOW_CLOSE, u"WindowClose"},
    {EVENT_WINDOW_ACTIVATE, u"WindowActivate"},
    {EVENT_WINDOW_ACCEPT, u"WindowAccept"},
    {EVENT_MENU_ACTION, u"MenuAction"},
};

struct EventsModule {
    bool started = false;
    // -1 until startEvents allocates the id.
    int32_t emitHook = -1;
};

EventsModule& events() {
    static EventsModule module;
    return module;
}

} // namespace

Ref<TEvent> TEvent::create(int32_t id, Ref<Object> source, int32_t data, int32_t mods, int32_t x,
                           int32_t y, Ref<Object> extra) {
    // make_shared is needed so that weak_from_this in emit finds the owner and passes this very
    // event rather than a copy.
    auto event = std::make_shared<TEvent>();
    event->id = id;
    event->source = std::move(source);
    event->data = data;
    event->mods = mods;
    event->x = x;
    event->y = y;
    event->extra = std::move(extra);
    return event;
}

void TEvent::emit() {
    // Locking the weak self reference is how emit tells an event owned by a reference from one on
    // the stack or inside another object; for the latter it is empty.
    Ref<TEvent> self = weak_from_this().lock();
    // Hooks may keep what they get, so an event that no reference holds goes as a copy.
    if (!self) self = std::make_shared<TEvent>(*this);
    runHooks(emitEventHook(), std::move(self));
}

String eventName(int32_t id) {
    for (const auto& entry : EVENT_NAMES)
        if (entry.id == id) return entry.name;
    // Example: id 0x999 gives "Unknown Event, id=" followed by the id as intToText renders it.
    return u"Unknown Event, id=" + intToText(id);
}

String TEvent::toText() const {
    // A null or non-text extra prints as empty quotes.
    const String* text = unboxText(extra);
    return eventName(id) + u": data=" + intToText(data) + u", mods=" + intToText(mods) + u", x=" +
           intToText(x) + u", y=" + intToText(y) + u", extra=\"" + (text ? *text : String()) +
           u"\"";
}

void emitSystemEvent(int32_t id, Ref<Object> source, int32_t data, int32_t mods, int32_t x,
                     int32_t y, Ref<Object> extra) {
    // The event from create is still held by the returned reference, so emit sends it as is,
    // without a copy.
    TEvent::create(id, std::move(source), data, mods, x, y, std::move(extra))->emit();
}

void startEvents() {
    auto& module = events();
    if (module.started) return;
    module.started = true;
    module.emitHook = allocHookId();
}

int32_t emitEventHook() {
    // Starting on demand lets events be emitted without an explicit start-up call.
    startEvents();
    return events().emitHook;
}

} // namespace tandrel
