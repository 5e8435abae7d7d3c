// SDL's events as the window messages the system was built around: each event of a window
// becomes the message or messages that the same happening produces there.
#pragma once

#include <SDL_events.h>
#include <string>
#include <string_view>
#include <vector>

#include "system/window_message.h"

namespace tandrel {

// The messages for one event, in order, for the window it belongs to:
// - key down/up: WM_KEYDOWN/WM_KEYUP, or WM_SYSKEYDOWN/WM_SYSKEYUP for Alt (without
//   Control) and F10; wParam the virtual-key code, lParam keyLParam(scan code, extended,
//   previously down, released) with SDL's repeat as "previously down"; a key without a
//   code gives VK_UNMAPPED. Key down of Backspace, Tab, Return and Escape adds their
//   character message (8, 9, 13, 27); with Control and no Alt a letter adds 1..26, Return
//   10 and Backspace 127 (SDL reports none of these as text).
// - text input: one WM_CHAR per UTF-16 code unit.
// - buttons, motion: WM_L/R/MBUTTONDOWN/UP and WM_MOUSEMOVE with pointLParam(x, y).
// - wheel: WM_MOUSEWHEEL with wheelWParam of 120 a notch, positive away from the user.
// - window: focus gained/lost WM_ACTIVATEAPP 1/0, close WM_CLOSE, pointer leaving
//   WM_MOUSELEAVE, exposed WM_PAINT.
// - an event of type tickEventType: WM_TIMER_TICK with no window, wParam its code.
// Everything else gives nothing.
[[nodiscard]] std::vector<TWindowMessage>
windowMessagesOf(const SDL_Event& event, TWindowHandle window, uint32_t tickEventType);

// The id of the window an event belongs to; 0 when it belongs to none.
[[nodiscard]] uint32_t eventWindowId(const SDL_Event& event);

// UTF-8 as UTF-16 code units; a malformed sequence gives U+FFFD.
[[nodiscard]] std::u16string utf8ToUtf16(std::string_view text);

} // namespace tandrel
