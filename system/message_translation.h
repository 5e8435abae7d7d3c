// Translation of window messages into events, with the modifier flags and pointer
// tracking that it keeps.
#pragma once

#include "runtime/object.h"
#include "system/window_message.h"

namespace tandrel {

// Emits the events for one window message (none, one, or leave/enter/move for a pointer
// move), with the given source and the current modifier flags.
void translateWindowMessage(TWindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam,
                            const Ref<Object>& source);

// The key code of a key message: left/right Shift, Control and Alt (160..165) by scan
// code, wParam unchanged for every other key.
[[nodiscard]] int32_t mapModifierKey(uint64_t wParam, int64_t lParam);

// The modifier bits (MODIFIER_*) as last refreshed.
[[nodiscard]] int32_t modifierFlags();
// Reads the modifier keys from the system driver into the modifier flags.
void refreshModifierFlags();

// Moves pointer tracking to a window (or to none), emitting MouseLeave for the window the
// pointer left and MouseEnter for the one it entered.
void trackPointer(TWindowHandle window, int32_t x, int32_t y, const Ref<Object>& source);
// Stops tracking a window that is closing, without events: nothing is left to leave.
void forgetTrackedWindow(TWindowHandle window);
// The window the pointer is tracked in, or null.
[[nodiscard]] TWindowHandle trackedWindow();

} // namespace tandrel
