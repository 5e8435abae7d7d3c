/*
 * Maps an SDL key event's keysym to a TKeyCode carrying a Windows-style virtual-key code, a set-1
 * scan code and the extended flag. keyCodeOf computes the runs that follow from a position:
 * letters, the digit row, F1..F10, F13..F24 and the keypad digits. Every other scancode goes to
 * positionalKey, whose switch falls back to scanCodeOnly for keys with no virtual-key code. Only
 * letters follow the keyboard layout; every other key is placed by its physical position, and the
 * keypad digits also depend on Num Lock.
 */
#include "system/sdl/sdl_key_table.h"

#include "system/window_message.h"

namespace tandrel {

namespace {

constexpr TKeyCode key(int32_t virtualKey, int32_t scanCode, bool extended = false) {
    return TKeyCode{virtualKey, scanCode, extended};
}

// Set-1 scan codes of the letters A..Z.
constexpr int32_t LETTER_SCANS[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                      0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                      0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// Set-1 scan codes of F13..F24.
constexpr int32_t F13_SCANS[12] = {0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
                                   0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x76};

// The keypad's digit keys 1..9, 0 and its period: the code with Num Lock on, and the
// cursor key each stands for with Num Lock off (same scan code, not extended).
struct KeypadKey {
    int32_t numberKey;
    int32_t cursorKey;
    int32_t scanCode;
};
// Indexed by scancode minus SDL_SCANCODE_KP_1, so the rows must follow SDL's order KP_1..KP_9,
// KP_0, KP_PERIOD.
constexpr KeypadKey KEYPAD[11] = {
    {0x61, 0x23, 0x4F}, // 1 / End
    {0x62, 0x28, 0x50}, // 2 / Down
    {0x63, 0x22, 0x51}, // 3 / Page Down
    {0x64, 0x25, 0x4B}, // 4 / Left
    {0x65, 0x0C, 0x4C}, // 5 / Clear
    {0x66, 0x27, 0x4D}, // 6 / Right
    {0x67, 0x24, 0x47}, // 7 / Home
    {0x68, 0x26, 0x48}, // 8 / Up
    {0x69, 0x21, 0x49}, // 9 / Page Up
    {0x60, 0x2D, 0x52}, // 0 / Insert
    {0x6E, 0x2E, 0x53}, // . / Delete
};

// Keys without a virtual-key code of ours: VK_UNMAPPED with their set-1 scan code where the
// key has one, else scan code 0, so that their messages still tell them apart.
TKeyCode scanCodeOnly(SDL_Scancode scancode) {
    switch (scancode) {
    case SDL_SCANCODE_KP_EQUALS:
        return key(VK_UNMAPPED, 0x59);
    case SDL_SCANCODE_KP_COMMA:
        return key(VK_UNMAPPED, 0x7E);
    case SDL_SCANCODE_SYSREQ:
        return key(VK_UNMAPPED, 0x54);
    case SDL_SCANCODE_INTERNATIONAL1:
        return key(VK_UNMAPPED, 0x73);
    case SDL_SCANCODE_INTERNATIONAL2:
        return key(VK_UNMAPPED, 0x70);
    case SDL_SCANCODE_INTERNATIONAL3:
        return key(VK_UNMAPPED, 0x7D);
    case SDL_SCANCODE_INTERNATIONAL4:
        return key(VK_UNMAPPED, 0x79);
    case SDL_SCANCODE_INTERNATIONAL5:
        return key(VK_UNMAPPED, 0x7B);
    case SDL_SCANCODE_LANG3:
        return key(VK_UNMAPPED, 0x78);
    case SDL_SCANCODE_LANG4:
        return key(VK_UNMAPPED, 0x77);
    case SDL_SCANCODE_LANG5:
        return key(VK_UNMAPPED, 0x76);
    case SDL_SCANCODE_UNDO:
        return key(VK_UNMAPPED, 0x08, true);
    case SDL_SCANCODE_CUT:
        return key(VK_UNMAPPED, 0x17, true);
    case SDL_SCANCODE_COPY:
        return key(VK_UNMAPPED, 0x18, true);
    case SDL_SCANCODE_PASTE:
        return key(VK_UNMAPPED, 0x0A, true);
    case SDL_SCANCODE_HELP:
        return key(VK_UNMAPPED, 0x3B, true);
    case SDL_SCANCODE_POWER:
        return key(VK_UNMAPPED, 0x5E, true);
    case SDL_SCANCODE_SLEEP:
        return key(VK_UNMAPPED, 0x5F, true);
    case SDL_SCANCODE_CALCULATOR:
        return key(VK_UNMAPPED, 0x21, true);
    // Both SDL codes give the same key, so a message cannot tell them apart.
    case SDL_SCANCODE_WWW:
    case SDL_SCANCODE_AC_HOME:
        return key(VK_UNMAPPED, 0x32, true);
    case SDL_SCANCODE_AC_SEARCH:
        return key(VK_UNMAPPED, 0x65, true);
    case SDL_SCANCODE_AC_BOOKMARKS:
        return key(VK_UNMAPPED, 0x66, true);
    case SDL_SCANCODE_AC_REFRESH:
        return key(VK_UNMAPPED, 0x67, true);
    case SDL_SCANCODE_AC_STOP:
        return key(VK_UNMAPPED, 0x68, true);
    case SDL_SCANCODE_AC_FORWARD:
        return key(VK_UNMAPPED, 0x69, true);
    case SDL_SCANCODE_AC_BACK:
        return key(VK_UNMAPPED, 0x6A, true);
    case SDL_SCANCODE_COMPUTER:
        return key(VK_UNMAPPED, 0x6B, true);
    case SDL_SCANCODE_MAIL:
        return key(VK_UNMAPPED, 0x6C, true);
    case SDL_SCANCODE_MEDIASELECT:
        return key(VK_UNMAPPED, 0x6D, true);
    default:
        // Any key this table does not know ends here as scan code 0 with no virtual-key code.
        return key(VK_UNMAPPED, 0);
    }
}

// Every key that is not a letter, a keypad digit or a function key, by position.
TKeyCode positionalKey(SDL_Scancode scancode) {
    switch (scancode) {
    case SDL_SCANCODE_RETURN:
        return key(VK_RETURN, 0x1C);
    case SDL_SCANCODE_ESCAPE:
        return key(VK_ESCAPE, 0x01);
    case SDL_SCANCODE_BACKSPACE:
        return key(VK_BACK, 0x0E);
    case SDL_SCANCODE_TAB:
        return key(VK_TAB, 0x0F);
    case SDL_SCANCODE_SPACE:
        return key(VK_SPACE, 0x39);
    case SDL_SCANCODE_MINUS:
        return key(0xBD, 0x0C);
    case SDL_SCANCODE_EQUALS:
        return key(0xBB, 0x0D);
    case SDL_SCANCODE_LEFTBRACKET:
        return key(0xDB, 0x1A);
    case SDL_SCANCODE_RIGHTBRACKET:
        return key(0xDD, 0x1B);
    case SDL_SCANCODE_BACKSLASH:
        return key(0xDC, 0x2B);
    // The non-US hash key gets the backslash key's codes, so the two are reported as one key.
    case SDL_SCANCODE_NONUSHASH:
        return key(0xDC, 0x2B);
    case SDL_SCANCODE_SEMICOLON:
        return key(0xBA, 0x27);
    case SDL_SCANCODE_APOSTROPHE:
        return key(0xDE, 0x28);
    case SDL_SCANCODE_GRAVE:
        return key(0xC0, 0x29);
    case SDL_SCANCODE_COMMA:
        return key(0xBC, 0x33);
    case SDL_SCANCODE_PERIOD:
        return key(0xBE, 0x34);
    case SDL_SCANCODE_SLASH:
        return key(0xBF, 0x35);
    case SDL_SCANCODE_NONUSBACKSLASH:
        return key(0xE2, 0x56);
    case SDL_SCANCODE_CAPSLOCK:
        return key(0x14, 0x3A);
    // F11 and F12 are listed here rather than in keyCodeOf's F1..F10 run because their scan codes
    // do not continue it: 0x3B + 10 would be 0x45, which Pause and Num Lock use.
    case SDL_SCANCODE_F11:
        return key(0x7A, 0x57);
    case SDL_SCANCODE_F12:
        return key(0x7B, 0x58);
    case SDL_SCANCODE_PRINTSCREEN:
        return key(0x2C, 0x37, true);
    case SDL_SCANCODE_SCROLLLOCK:
        return key(0x91, 0x46);
    case SDL_SCANCODE_PAUSE:
        return key(0x13, 0x45);
    case SDL_SCANCODE_INSERT:
        return key(0x2D, 0x52, true);
    case SDL_SCANCODE_HOME:
        return key(0x24, 0x47, true);
    case SDL_SCANCODE_PAGEUP:
        return key(0x21, 0x49, true);
    case SDL_SCANCODE_DELETE:
        return key(0x2E, 0x53, true);
    case SDL_SCANCODE_END:
        return key(0x23, 0x4F, true);
    case SDL_SCANCODE_PAGEDOWN:
        return key(0x22, 0x51, true);
    case SDL_SCANCODE_RIGHT:
        return key(0x27, 0x4D, true);
    case SDL_SCANCODE_LEFT:
        return key(0x25, 0x4B, true);
    case SDL_SCANCODE_DOWN:
        return key(0x28, 0x50, true);
    case SDL_SCANCODE_UP:
        return key(0x26, 0x48, true);
    // Num Lock and Pause share scan 0x45 and differ only by the extended flag. So do keypad / and
    // slash (0x35), Print Screen and keypad * (0x37), and keypad Enter and Return (0x1C, both
    // VK_RETURN).
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return key(0x90, 0x45, true);
    case SDL_SCANCODE_KP_DIVIDE:
        return key(0x6F, 0x35, true);
    case SDL_SCANCODE_KP_MULTIPLY:
        return key(0x6A, 0x37);
    case SDL_SCANCODE_KP_MINUS:
        return key(0x6D, 0x4A);
    case SDL_SCANCODE_KP_PLUS:
        return key(0x6B, 0x4E);
    case SDL_SCANCODE_KP_ENTER:
        return key(VK_RETURN, 0x1C, true);
    case SDL_SCANCODE_APPLICATION:
        return key(0x5D, 0x5D, true);
    case SDL_SCANCODE_MUTE:
        return key(0xAD, 0x20, true);
    case SDL_SCANCODE_VOLUMEUP:
        return key(0xAF, 0x30, true);
    case SDL_SCANCODE_VOLUMEDOWN:
        return key(0xAE, 0x2E, true);
    case SDL_SCANCODE_AUDIONEXT:
        return key(0xB0, 0x19, true);
    case SDL_SCANCODE_AUDIOPREV:
        return key(0xB1, 0x10, true);
    case SDL_SCANCODE_AUDIOSTOP:
        return key(0xB2, 0x24, true);
    case SDL_SCANCODE_AUDIOPLAY:
        return key(0xB3, 0x22, true);
    // Modifiers keep the generic codes; the left/right split is made from the scan code.
    case SDL_SCANCODE_LCTRL:
        return key(VK_CONTROL, 0x1D);
    case SDL_SCANCODE_LSHIFT:
        return key(VK_SHIFT, 0x2A);
    case SDL_SCANCODE_LALT:
        return key(VK_MENU, 0x38);
    case SDL_SCANCODE_LGUI:
        // The Windows keys keep separate left and right codes here, and mapModifierKey passes them
        // through unchanged.
        return key(VK_LWIN, 0x5B, true);
    case SDL_SCANCODE_RCTRL:
        // Right Control and right Alt differ from the left ones only by the extended flag, and
        // right Shift only by scan 0x36. Once a message's lParam carries these, mapModifierKey
        // turns 0x1D or 0x38 with the extended bit into VK_RCONTROL or VK_RMENU.
        return key(VK_CONTROL, 0x1D, true);
    case SDL_SCANCODE_RSHIFT:
        return key(VK_SHIFT, 0x36);
    case SDL_SCANCODE_RALT:
        return key(VK_MENU, 0x38, true);
    case SDL_SCANCODE_RGUI:
        return key(VK_RWIN, 0x5C, true);
    default:
        return scanCodeOnly(scancode);
    }
}

} // namespace

TKeyCode keyCodeOf(const SDL_Keysym& keysym) {
    const SDL_Scancode scancode = keysym.scancode;
    // On a layout that puts q on the key at the A position, sym is SDLK_q and the result is 'Q'
    // with LETTER_SCANS[0]. A key whose symbol is not a letter a..z falls back to the letter of
    // its position.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        const int32_t position = scancode - SDL_SCANCODE_A;
        // The code follows the letter the layout puts on the key, the scan code its place.
        const int32_t letter = keysym.sym >= SDLK_a && keysym.sym <= SDLK_z
                                   ? 'A' + (keysym.sym - SDLK_a)
                                   : 'A' + position;
        return key(letter, LETTER_SCANS[position]);
    }
    // SDL numbers the digit row 1..9 then 0, so position 9 is the 0 key, with code '0' and scan
    // 0x02 + 9 = 0x0B; '1' gets 0x02. The digit row ignores the layout.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
        const int32_t position = scancode - SDL_SCANCODE_1; // 1..9, then 0
        return key(position == 9 ? '0' : '1' + position, 0x02 + position);
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
        // F1 gives 0x70 and scan 0x3B; F10 gives 0x79 and 0x44.
        const int32_t position = scancode - SDL_SCANCODE_F1;
        return key(0x70 + position, 0x3B + position);
    }
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) {
        // F13 gives 0x7C and F24 gives 0x87, with scan codes taken from F13_SCANS.
        const int32_t position = scancode - SDL_SCANCODE_F13;
        return key(0x7C + position, F13_SCANS[position]);
    }
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_PERIOD) {
        const KeypadKey& pad = KEYPAD[scancode - SDL_SCANCODE_KP_1];
        // With Num Lock off, the key reports the cursor key it stands for, with the same scan code
        // and no extended flag. That missing flag is what separates it from the dedicated cursor
        // keys in positionalKey.
        const bool numLock = (keysym.mod & KMOD_NUM) != 0;
        return key(numLock ? pad.numberKey : pad.cursorKey, pad.scanCode);
    }
    return positionalKey(scancode);
}

} // namespace tandrel
