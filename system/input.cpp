/*
 * Turns emitted key, mouse and application events into state that can be polled. Once enableInput
 * attaches inputHook, it records held keys and buttons, press counts, typed characters, the
 * pointer and wheel, and the suspend and terminate flags. While autoPoll is set, each query pumps
 * the system driver first and then reads that state; reading a hit count or the terminate flag
 * clears it. The flush functions pump and then discard, and the wait functions block on the driver
 * until a hit or a character turns up.
 */
#include "system/input.h"

#include <array>

#include "system/event.h"
#include "system/hooks.h"
#include "system/system_driver.h"

namespace tandrel {

namespace {

struct InputState {
    // 1 while a key is held, else 0.
    std::array<int32_t, INPUT_KEY_COUNT> keyStates{};
    // Presses since the last keyHitCount for that key.
    std::array<int32_t, INPUT_KEY_COUNT> keyHits{};
    std::array<int32_t, INPUT_CHAR_RING> charRing{};
    // Free-running counters: & 255 picks the slot, and put - get is the number pending.
    uint32_t charPut = 0, charGet = 0; // pending = charPut - charGet
    std::array<int32_t, 4> buttonStates{};
    std::array<int32_t, 4> buttonHits{};
    std::array<int32_t, 4> pointerState{}; // x, y, wheel
    // When set, events from any other source are ignored.
    Ref<Object> sourceFilter;
    bool inputEnabled = false;
    bool autoPoll = true;
    int32_t appSuspended = 0;
    int32_t appTerminate = 0;
};

InputState& input() {
    static InputState state;
    return state;
}

bool validKey(int32_t key) {
    return key >= 0 && key < INPUT_KEY_COUNT;
}
bool validButton(int32_t button) {
    return button >= 0 && button < 4;
}

void autoPoll() {
    if (input().autoPoll) pollSystem();
}

void clearKeys() {
    auto& s = input();
    s.charGet = s.charPut = 0;
    s.keyStates.fill(0);
    s.keyHits.fill(0);
}

void clearMouse() {
    auto& s = input();
    s.buttonStates.fill(0);
    s.buttonHits.fill(0);
    // The pointer position is kept; only the wheel total resets.
    s.pointerState[2] = 0;
}

Ref<Object> inputHook(int32_t, const Ref<Object>& data, const Ref<Object>&) {
    auto* event = dynamic_cast<TEvent*>(data.get());
    auto& s = input();
    // The data is returned unchanged in every case, so later hooks such as the queue's still get
    // the event.
    if (!event || (s.sourceFilter && event->source != s.sourceFilter)) return data;
    const int32_t d = event->data;
    switch (event->id) {
    case EVENT_KEY_DOWN:
        // A key-down for a key already held adds no hit.
        if (validKey(d) && !s.keyStates[size_t(d)])
            s.keyStates[size_t(d)] = 1, ++s.keyHits[size_t(d)];
        break;
    case EVENT_KEY_UP:
        if (validKey(d)) s.keyStates[size_t(d)] = 0;
        break;
    case EVENT_KEY_CHAR:
        // A full ring drops the new character.
        if (s.charPut - s.charGet < INPUT_CHAR_RING) s.charRing[s.charPut++ & 255] = d;
        break;
    case EVENT_MOUSE_DOWN:
        if (validButton(d) && !s.buttonStates[size_t(d)])
            s.buttonStates[size_t(d)] = 1, ++s.buttonHits[size_t(d)];
        break;
    case EVENT_MOUSE_UP:
        if (validButton(d)) s.buttonStates[size_t(d)] = 0;
        break;
    case EVENT_MOUSE_MOVE:
        s.pointerState[0] = event->x;
        s.pointerState[1] = event->y;
        break;
    case EVENT_MOUSE_WHEEL:
        s.pointerState[2] += d;
        break;
    case EVENT_APP_SUSPEND:
    case EVENT_APP_RESUME:
        // Either switch clears keys and buttons, so nothing stays held across it.
        flushKeys();
        flushMouse();
        s.appSuspended = event->id == EVENT_APP_SUSPEND ? 1 : 0;
        break;
    case EVENT_APP_TERMINATE:
        s.appTerminate = 1;
        break;
    default:
        break;
    }
    return data;
}

} // namespace

// Touching the state constructs it; nothing is hooked until enableInput.
void startInput() {
    startSystem();
    (void)input();
}

void enableInput(const Ref<Object>& source) {
    auto& s = input();
    // When input is already enabled the call does nothing, and a different source is not taken up.
    if (s.inputEnabled) return;
    s.sourceFilter = source;
    flushKeys();
    flushMouse();
    // At priority 0 this hook runs before the queue hook at -10000.
    addHook(emitEventHook(), inputHook, nullptr, 0);
    s.inputEnabled = true;
}

void disableInput() {
    auto& s = input();
    if (!s.inputEnabled) return;
    removeHook(emitEventHook(), inputHook);
    flushKeys();
    flushMouse();
    s.sourceFilter = nullptr;
    s.inputEnabled = false;
}

// Example: three presses since the last call give 3, and a second call right after gives 0.
int32_t keyHitCount(int32_t key) {
    autoPoll();
    if (!validKey(key)) return 0;
    const int32_t hits = input().keyHits[size_t(key)];
    input().keyHits[size_t(key)] = 0;
    return hits;
}

int32_t isKeyDown(int32_t key) {
    autoPoll();
    return validKey(key) ? input().keyStates[size_t(key)] : 0;
}

int32_t nextKeyChar() {
    autoPoll();
    auto& s = input();
    // An empty ring gives 0, so a character 0 cannot be told from no character.
    if (s.charGet == s.charPut) return 0;
    return s.charRing[s.charGet++ & 255];
}

int32_t pointerX() {
    autoPoll();
    return input().pointerState[0];
}

int32_t pointerY() {
    autoPoll();
    return input().pointerState[1];
}

int32_t wheelPosition() {
    autoPoll();
    return input().pointerState[2];
}

int32_t buttonHitCount(int32_t button) {
    autoPoll();
    if (!validButton(button)) return 0;
    const int32_t hits = input().buttonHits[size_t(button)];
    input().buttonHits[size_t(button)] = 0;
    return hits;
}

int32_t isButtonDown(int32_t button) {
    autoPoll();
    return validButton(button) ? input().buttonStates[size_t(button)] : 0;
}

int32_t isAppSuspended() {
    autoPoll();
    return input().appSuspended;
}

int32_t takeAppTerminate() {
    autoPoll();
    const int32_t terminate = input().appTerminate;
    input().appTerminate = 0;
    return terminate;
}

void flushKeys() {
    // Pumping first means input already waiting with the driver is taken in and then cleared as
    // well.
    pollSystem();
    clearKeys();
}

void flushMouse() {
    pollSystem();
    clearMouse();
}

int32_t waitForKey() {
    flushKeys();
    for (;;) {
        waitSystem();
        // Key 0 is never reported. The lowest-numbered key with hits wins, and only its count is
        // cleared.
        for (int32_t key = 1; key < INPUT_KEY_COUNT; ++key)
            if (keyHitCount(key)) return key;
    }
}

int32_t waitForChar() {
    flushKeys();
    for (;;) {
        waitSystem();
        // A character 0 does not end the wait.
        if (const int32_t c = nextKeyChar()) return c;
    }
}

int32_t waitForButton() {
    flushMouse();
    for (;;) {
        waitSystem();
        // Only buttons 1 to 3 are scanned; slot 0 is skipped.
        for (int32_t button = 1; button <= 3; ++button)
            if (buttonHitCount(button)) return button;
    }
}

} // namespace tandrel
