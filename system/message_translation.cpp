/*
 * Turns each window message into system events and keeps two things between messages: the last
 * refreshed modifier flags, which every emit() call attaches, and the window the pointer is in.
 * Key messages pass only as first presses of codes 1..255, with left and right modifiers split by
 * scan code. Pointer moves go through trackPointer, which emits leave and enter before the move
 * event. The flags change only when refreshModifierFlags reads the driver.
 */
#include "system/message_translation.h"

#include "system/event.h"
#include "system/system_driver.h"

namespace tandrel {

namespace {

struct Translation {
    int32_t modifiers = 0;           // MODIFIER_* as last refreshed
    TWindowHandle tracked = nullptr; // the window under the pointer
    Ref<Object> trackedSource;       // the source recorded when the pointer entered it
};

Translation& state() {
    static Translation translation;
    return translation;
}

// Reads the low 16 bits as a signed number, so a packed coordinate of 0xFFFE gives -2, not 65534.
// Positions left of or above the client area therefore stay negative.
int32_t signed16(int64_t value) {
    return static_cast<int16_t>(static_cast<uint16_t>(value));
}
int32_t pointX(int64_t lParam) {
    return signed16(lParam);
}
int32_t pointY(int64_t lParam) {
    return signed16(lParam >> 16);
}

void emit(int32_t id, const Ref<Object>& source, int32_t data = 0, int32_t x = 0, int32_t y = 0) {
    emitSystemEvent(id, source, data, state().modifiers, x, y);
}

} // namespace

int32_t mapModifierKey(uint64_t wParam, int64_t lParam) {
    // Bits 16..22 of lParam hold the scan code, and the extended bit adds 0x80. A right Control
    // message (scan 0x1D, extended) gives 0x9D and so VK_RCONTROL, while the same scan without the
    // bit gives VK_LCONTROL.
    const int32_t scan =
        static_cast<int32_t>((lParam >> 16) & 0x7F) | ((lParam & KEY_EXTENDED_BIT) ? 0x80 : 0);
    switch (scan) {
    case 0x2A:
        return VK_LSHIFT;
    case 0x36:
        return VK_RSHIFT;
    case 0x1D:
        return VK_LCONTROL;
    case 0x9D:
        return VK_RCONTROL;
    case 0x38:
        return VK_LMENU;
    case 0xB8:
        return VK_RMENU;
    default:
        return static_cast<int32_t>(wParam);
    }
}

int32_t modifierFlags() {
    return state().modifiers;
}

void refreshModifierFlags() {
    auto& driver = systemDriver();
    int32_t flags = 0;
    if (driver.isKeyHeld(VK_SHIFT)) flags |= MODIFIER_SHIFT;
    if (driver.isKeyHeld(VK_CONTROL)) flags |= MODIFIER_CONTROL;
    if (driver.isKeyHeld(VK_MENU)) flags |= MODIFIER_ALT;
    if (driver.isKeyHeld(VK_LWIN) || driver.isKeyHeld(VK_RWIN)) flags |= MODIFIER_SYSTEM;
    state().modifiers = flags;
}

TWindowHandle trackedWindow() {
    return state().tracked;
}

void forgetTrackedWindow(TWindowHandle window) {
    auto& s = state();
    if (!window || window != s.tracked) return;
    s.tracked = nullptr;
    s.trackedSource = nullptr;
}

void trackPointer(TWindowHandle window, int32_t x, int32_t y, const Ref<Object>& source) {
    auto& s = state();
    // Moving within the tracked window, or staying outside every window, emits no leave or enter.
    if (window == s.tracked) return;
    if (s.tracked) {
        int32_t cx = 0, cy = 0;
        // The leave position is read from the driver for the old window, because x and y belong to
        // the new one. The leave goes to the source recorded at entry, and leave and enter carry
        // no modifier flags.
        systemDriver().cursorClientPosition(s.tracked, cx, cy);
        emitSystemEvent(EVENT_MOUSE_LEAVE, s.trackedSource, 0, 0, cx, cy);
    }
    s.tracked = window;
    s.trackedSource = window ? source : nullptr;
    // The platform reports the pointer leaving a window by itself (WM_MOUSELEAVE).
    if (window) emitSystemEvent(EVENT_MOUSE_ENTER, source, 0, 0, x, y);
}

void translateWindowMessage(TWindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam,
                            const Ref<Object>& source) {
    switch (message) {
    case WM_CLOSE:
        emit(EVENT_APP_TERMINATE, source);
        break;
    case WM_ACTIVATEAPP:
        emit(wParam ? EVENT_APP_RESUME : EVENT_APP_SUSPEND, source);
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // A key-down with KEY_PREVIOUSLY_DOWN_BIT set comes from a key already held and is
        // dropped, so a held key sends one key-down. Codes 0 and above 255 never become events.
        if ((lParam & KEY_PREVIOUSLY_DOWN_BIT) || wParam == 0 || wParam > 255) break;
        emit(EVENT_KEY_DOWN, source, mapModifierKey(wParam, lParam));
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (wParam == 0 || wParam > 255) break;
        emit(EVENT_KEY_UP, source, mapModifierKey(wParam, lParam));
        break;
    case WM_CHAR:
    case WM_SYSCHAR:
        emit(EVENT_KEY_CHAR, source, static_cast<int32_t>(wParam));
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        systemDriver().setMouseCapture(window, true);
        emit(EVENT_MOUSE_DOWN, source,
             message == WM_LBUTTONDOWN   ? 1
             : message == WM_RBUTTONDOWN ? 2
                                         : 3,
             pointX(lParam), pointY(lParam));
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        systemDriver().setMouseCapture(window, false);
        emit(EVENT_MOUSE_UP, source,
             message == WM_LBUTTONUP   ? 1
             : message == WM_RBUTTONUP ? 2
                                       : 3,
             pointX(lParam), pointY(lParam));
        break;
    case WM_MOUSEMOVE: {
        const int32_t x = pointX(lParam), y = pointY(lParam);
        int32_t width = 0, height = 0;
        // A point outside the client area, or a window whose size cannot be read, counts as
        // outside. Tracking then moves to none, and the window gets its leave before this move
        // event.
        const bool inside = systemDriver().windowClientSize(window, width, height) && x >= 0 &&
                            x < width && y >= 0 && y < height;
        trackPointer(inside ? window : nullptr, x, y, source);
        emit(EVENT_MOUSE_MOVE, source, 0, x, y);
        break;
    }
    case WM_MOUSEWHEEL:
        // The notch count is the signed high word of wParam divided by WHEEL_DELTA. Integer
        // division drops any remainder, truncating toward zero in either direction.
        emit(EVENT_MOUSE_WHEEL, source, signed16(static_cast<int64_t>(wParam >> 16)) / WHEEL_DELTA);
        break;
    case WM_MOUSELEAVE:
        // A leave for a window that is not tracked, such as one a move already left, is ignored so
        // no second leave is emitted.
        if (window && window == state().tracked) trackPointer(nullptr, 0, 0, source);
        break;
    default:
        break;
    }
}

} // namespace tandrel
