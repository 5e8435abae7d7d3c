// The keyboard as the system knows it: SDL's keys as virtual-key codes and PC set-1 scan
// codes with the extended-key flag, as the window messages carry them.
#pragma once

#include <SDL_keyboard.h>
#include <cstdint>

namespace tandrel {

// One key in the system's terms.
struct TKeyCode {
    int32_t virtualKey = 0; // VK_* code; VK_UNMAPPED for a key the system has no code for
    int32_t scanCode = 0;   // PC set-1 scan code without the 0xE0 prefix
    bool extended = false;  // the scan code carries the 0xE0 prefix
};

// The system's code for a key. Letters follow the keyboard layout (the key that types
// "q" is 'Q'); every other key goes by its position. The keypad gives the digit codes
// while Num Lock is on and the cursor-key codes otherwise, as a PC keyboard does. A key
// without a code of its own is VK_UNMAPPED, with its set-1 scan code where it has one (0
// otherwise).
[[nodiscard]] TKeyCode keyCodeOf(const SDL_Keysym& key);

} // namespace tandrel
