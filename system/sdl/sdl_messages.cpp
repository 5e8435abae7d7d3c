/*
 * Turns one SDL event into the window messages the rest of the system handles, in the order that
 * event produces them. windowMessagesOf checks for the tick event type first, since ticks belong
 * to no window. It then drops every other event when no window is given. Keys, buttons, the wheel
 * and window events go to one helper each, and each helper appends to the same vector. Text input
 * passes through utf8ToUtf16 and becomes one WM_CHAR per code unit. The driver's dispatch calls
 * eventWindowId first to look up the window, and nothing here keeps state between calls.
 */
#include "system/sdl/sdl_messages.h"

#include <algorithm>
#include <cmath>

#include "system/sdl/sdl_key_table.h"

namespace tandrel {

namespace {

// The control character a key types, or 0: Backspace 8, Tab 9, Return 13, Escape 27; with
// Control (and no Alt) a letter its place in the alphabet, Return 10 and Backspace 127.
int32_t controlCharacter(int32_t virtualKey, bool control) {
    // Letters are tested before the switch: Ctrl+C ('C' is 67, 'A' 65) gives 67 - 65 + 1 = 3.
    if (control && virtualKey >= 'A' && virtualKey <= 'Z') return virtualKey - 'A' + 1;
    switch (virtualKey) {
    case VK_BACK:
        return control ? 127 : 8;
    case VK_RETURN:
        return control ? 10 : 13;
    case VK_TAB:
    case VK_ESCAPE:
        // Tab and Escape type their own virtual-key code as the character (9 and 27), with or
        // without Control.
        return virtualKey;
    default:
        return 0;
    }
}

void keyMessages(const SDL_KeyboardEvent& key, TWindowHandle window,
                 std::vector<TWindowMessage>& out) {
    const TKeyCode code = keyCodeOf(key.keysym);
    const bool down = key.type == SDL_KEYDOWN;
    // SDL's modifier state already leaves out an Alt key being released; the Alt key itself
    // is a system key in both directions.
    const bool altKey =
        key.keysym.scancode == SDL_SCANCODE_LALT || key.keysym.scancode == SDL_SCANCODE_RALT;
    const bool alt = altKey || (key.keysym.mod & KMOD_ALT) != 0;
    const bool control = (key.keysym.mod & KMOD_CTRL) != 0;
    // F10 is a system key even without Alt; Alt held together with Control is not, so such chords
    // go out as plain key messages.
    const bool system = (alt && !control) || code.virtualKey == VK_F10;
    const uint32_t message =
        down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // A down counts as previously down only when SDL marks it a repeat; a release always had the
    // key down before it.
    const bool previouslyDown = down ? key.repeat != 0 : true;
    out.push_back({window, message, static_cast<uint64_t>(code.virtualKey),
                   keyLParam(code.scanCode, code.extended, previouslyDown, !down)});
    if (!down) return;
    // These keys type a character that SDL does not report as text.
    const int32_t typed = controlCharacter(code.virtualKey, control && !alt);
    if (typed != 0) {
        // The character follows its key-down, as WM_SYSCHAR when the down was a system key, with
        // the same lParam but never marked released.
        out.push_back({window, system ? WM_SYSCHAR : WM_CHAR, static_cast<uint64_t>(typed),
                       keyLParam(code.scanCode, code.extended, previouslyDown, false)});
    }
}

void buttonMessages(const SDL_MouseButtonEvent& button, TWindowHandle window,
                    std::vector<TWindowMessage>& out) {
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    uint32_t message = 0;
    switch (button.button) {
    case SDL_BUTTON_LEFT:
        message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        break;
    case SDL_BUTTON_RIGHT:
        message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        break;
    case SDL_BUTTON_MIDDLE:
        message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        break;
    default:
        // Other buttons, such as X1 and X2, give no message.
        return;
    }
    out.push_back({window, message, 0, pointLParam(button.x, button.y)});
}

void wheelMessages(const SDL_MouseWheelEvent& wheel, TWindowHandle window,
                   std::vector<TWindowMessage>& out) {
    // The fractional amount is used when SDL gives one; otherwise the whole notches.
    float notches = wheel.preciseY != 0 ? wheel.preciseY : static_cast<float>(wheel.y);
    // Negating a flipped turn keeps positive meaning away from the user.
    if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
    // 1.5 notches at 120 a notch give 180; 400 notches would give 48000 and clamp to 32767, the
    // largest signed 16-bit value.
    const long delta = std::clamp(std::lround(notches * WHEEL_DELTA), -32768L, 32767L);
    // A turn under half a step also rounds to 0 and is dropped: 0.004 notches give lround(0.48) =
    // 0.
    if (delta == 0) return; // a sideways turn
    out.push_back({window, WM_MOUSEWHEEL, wheelWParam(static_cast<int32_t>(delta)), 0});
}

void windowMessages(const SDL_WindowEvent& event, TWindowHandle window,
                    std::vector<TWindowMessage>& out) {
    switch (event.event) {
    // The application's activation, then the window's own focus: a full-screen window
    // gives its display mode back also when the focus moves to another of our windows.
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        out.push_back({window, WM_ACTIVATEAPP, 1, 0});
        out.push_back({window, WM_SETFOCUS, 0, 0});
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        out.push_back({window, WM_ACTIVATEAPP, 0, 0});
        out.push_back({window, WM_KILLFOCUS, 0, 0});
        break;
    case SDL_WINDOWEVENT_CLOSE:
        out.push_back({window, WM_CLOSE, 0, 0});
        break;
    case SDL_WINDOWEVENT_LEAVE:
        out.push_back({window, WM_MOUSELEAVE, 0, 0});
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        out.push_back({window, WM_PAINT, 0, 0});
        break;
    default:
        break;
    }
}

} // namespace

std::vector<TWindowMessage> windowMessagesOf(const SDL_Event& event, TWindowHandle window,
                                             uint32_t tickEventType) {
    std::vector<TWindowMessage> out;
    // A zero tickEventType means no type was registered, so it must match nothing.
    if (tickEventType != 0 && event.type == tickEventType) {
        // The timer thread puts the tick id in the user code, and the cast carries it into wParam:
        // an id of -1 becomes 4294967295.
        out.push_back({nullptr, WM_TIMER_TICK, static_cast<uint32_t>(event.user.code), 0});
        return out;
    }
    // Without a window (no video, or an id SDL no longer knows), every event but the tick gives
    // nothing.
    if (!window) return out;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        keyMessages(event.key, window, out);
        break;
    case SDL_TEXTINPUT:
        // A character outside the BMP gives two WM_CHAR messages, a surrogate pair.
        for (const char16_t unit : utf8ToUtf16(event.text.text))
            out.push_back({window, WM_CHAR, unit, 0});
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        buttonMessages(event.button, window, out);
        break;
    case SDL_MOUSEMOTION:
        out.push_back({window, WM_MOUSEMOVE, 0, pointLParam(event.motion.x, event.motion.y)});
        break;
    case SDL_MOUSEWHEEL:
        wheelMessages(event.wheel, window, out);
        break;
    case SDL_WINDOWEVENT:
        windowMessages(event.window, window, out);
        break;
    default:
        break;
    }
    return out;
}

// The tick event and every other unlisted type belong to no window and give 0.
uint32_t eventWindowId(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return event.key.windowID;
    case SDL_TEXTINPUT:
        return event.text.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return event.button.windowID;
    case SDL_MOUSEMOTION:
        return event.motion.windowID;
    case SDL_MOUSEWHEEL:
        return event.wheel.windowID;
    case SDL_WINDOWEVENT:
        return event.window.windowID;
    default:
        return 0;
    }
}

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Length, payload bits of the lead byte, and the least code point of that length
        // (a smaller one is an overlong form).
        int length = 0;
        char32_t code = 0;
        char32_t least = 0;
        // Stray continuation bytes (10xxxxxx) and leads of 0xF8 and up leave length at 0, which
        // gives U+FFFD below.
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
            least = 0x10000;
        }
        // A sequence cut off by the end of the text is invalid as well.
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            // The loop stops at the first byte that is not a continuation; the partial code is
            // then unused.
            valid = (next & 0xC0) == 0x80;
            code = code << 6 | (next & 0x3F);
        }
        // An overlong C0 80 decodes to 0, which is below least 0x80, so it gives U+FFFD; values
        // past U+10FFFF and surrogate halves are rejected as well.
        valid = valid && code >= least && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        if (!valid) {
            out.push_back(u'\uFFFD');
            // Only the lead byte is skipped, and the bytes after it are decoded anew: a truncated
            // E2 82 gives U+FFFD twice.
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            // U+1F600 minus 0x10000 is 0xF600; the high 10 bits give 0xD83D and the low 10 bits
            // give 0xDE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return out;
}

} // namespace tandrel
