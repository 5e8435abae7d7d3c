// Window messages: the record the platform backends produce for every happening of a
// window, with the message numbers, virtual-key codes and parameter layouts the rest of
// the system relies on.
#pragma once

#include <cstdint>

namespace tandrel {

// An opaque window identity given by the platform backend.
using TWindowHandle = void*;

// One window message.
struct TWindowMessage {
    TWindowHandle window = nullptr; // the window it belongs to; null for thread messages
    uint32_t message = 0;           // WM_*
    uint64_t wParam = 0;            // message-dependent
    int64_t lParam = 0;             // message-dependent
};

// Message numbers.
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_ACTIVATE = 0x0006;
inline constexpr uint32_t WM_SETFOCUS = 0x0007;
inline constexpr uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_ACTIVATEAPP = 0x001C; // wParam: 1 gained, 0 lost
inline constexpr uint32_t WM_KEYDOWN = 0x0100;     // wParam: virtual key; lParam: key bits
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_CHAR = 0x0102;       // wParam: one UTF-16 code unit
inline constexpr uint32_t WM_SYSKEYDOWN = 0x0104; // a key with Alt held, or F10
inline constexpr uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr uint32_t WM_SYSCHAR = 0x0106;
inline constexpr uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200; // lParam: client point
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr uint32_t WM_MOUSEWHEEL = 0x020A; // high 16 bits of wParam: delta, 120 a notch
inline constexpr uint32_t WM_MOUSELEAVE = 0x02A3;
// The private thread message that carries a timer tick; wParam is the timer's id.
inline constexpr uint32_t WM_TIMER_TICK = 0xC0DE;

// Virtual-key codes the system refers to by name (letters and digits are their ASCII
// upper-case codes).
inline constexpr int32_t VK_BACK = 0x08;
inline constexpr int32_t VK_TAB = 0x09;
inline constexpr int32_t VK_RETURN = 0x0D;
inline constexpr int32_t VK_SHIFT = 0x10;
inline constexpr int32_t VK_CONTROL = 0x11;
inline constexpr int32_t VK_MENU = 0x12; // Alt
inline constexpr int32_t VK_ESCAPE = 0x1B;
inline constexpr int32_t VK_SPACE = 0x20;
inline constexpr int32_t VK_LWIN = 0x5B;
inline constexpr int32_t VK_RWIN = 0x5C;
inline constexpr int32_t VK_F4 = 0x73;
inline constexpr int32_t VK_F10 = 0x79;
inline constexpr int32_t VK_LSHIFT = 0xA0;
inline constexpr int32_t VK_RSHIFT = 0xA1;
inline constexpr int32_t VK_LCONTROL = 0xA2;
inline constexpr int32_t VK_RCONTROL = 0xA3;
inline constexpr int32_t VK_LMENU = 0xA4;
inline constexpr int32_t VK_RMENU = 0xA5;
inline constexpr int32_t VK_UNMAPPED = 0xFF; // a key without a code of its own

// lParam bits of a key message.
inline constexpr int64_t KEY_EXTENDED_BIT = int64_t(1) << 24;
inline constexpr int64_t KEY_PREVIOUSLY_DOWN_BIT = int64_t(1) << 30; // set on auto-repeat
inline constexpr int64_t KEY_RELEASED_BIT = int64_t(1) << 31;

// Wheel delta of one notch.
inline constexpr int32_t WHEEL_DELTA = 120;

// lParam of a key message: repeat count 1, the scan code, the extended-key bit, and the
// previous-state and transition bits.
[[nodiscard]] constexpr int64_t keyLParam(int32_t scanCode, bool extended, bool previouslyDown,
                                          bool released) {
    return 1 | int64_t(scanCode & 0xFF) << 16 | (extended ? KEY_EXTENDED_BIT : 0) |
           (previouslyDown ? KEY_PREVIOUSLY_DOWN_BIT : 0) | (released ? KEY_RELEASED_BIT : 0);
}

// lParam of a pointer message: x in the low 16 bits, y in the next 16, each signed.
[[nodiscard]] constexpr int64_t pointLParam(int32_t x, int32_t y) {
    return int64_t(uint16_t(x)) | int64_t(uint16_t(y)) << 16;
}

// wParam of a wheel message: the signed delta in the high 16 bits.
[[nodiscard]] constexpr uint64_t wheelWParam(int32_t delta) {
    return uint64_t(uint16_t(delta)) << 16;
}

} // namespace tandrel
