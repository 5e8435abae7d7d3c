// SDL's events as window messages, and SDL's keys as the system's key codes: tables that
// need no display.
#include <gtest/gtest.h>

#include "system/message_translation.h"
#include "system/sdl/sdl_key_table.h"
#include "system/sdl/sdl_messages.h"

using namespace tandrel;

namespace {

// Builds a keysym with every other field zero; sym defaults to SDLK_UNKNOWN and mod to none, so
// cases that give only a scan code exercise the lookup by scan code alone.
SDL_Keysym keysym(SDL_Scancode scancode, SDL_Keycode sym = SDLK_UNKNOWN, uint16_t mod = 0) {
    SDL_Keysym key{};
    key.scancode = scancode;
    key.sym = sym;
    key.mod = mod;
    return key;
}

// Each key gives a virtual key, a scan code and an extended flag. Letters take their virtual key
// from the layout's sym but their scan code from the physical key: Q's position producing a gives
// 'A' with Q's scan code, and M with no sym still gives 'M'. Keypad keys change their virtual key
// with KMOD_NUM, never their scan code. Shift, Control and Alt give the generic codes, their sides
// told apart only by scan code or extended flag. Keys the table lacks give 0xFF, with scan code 0
// when there is none either.
TEST(SDLKeyTable, GivesVirtualKeysAndSetOneScanCodes) {
    struct Case {
        const char* name;
        SDL_Keysym key;
        TKeyCode expected;
    };
    const Case cases[] = {
        {"A", keysym(SDL_SCANCODE_A, SDLK_a), {'A', 0x1E, false}},
        {"Z", keysym(SDL_SCANCODE_Z, SDLK_z), {'Z', 0x2C, false}},
        {"letter by layout", keysym(SDL_SCANCODE_Q, SDLK_a), {'A', 0x10, false}},
        {"letter without a layout", keysym(SDL_SCANCODE_M), {'M', 0x32, false}},
        {"1", keysym(SDL_SCANCODE_1), {'1', 0x02, false}},
        {"0", keysym(SDL_SCANCODE_0), {'0', 0x0B, false}},
        {"Escape", keysym(SDL_SCANCODE_ESCAPE), {VK_ESCAPE, 0x01, false}},
        {"Return", keysym(SDL_SCANCODE_RETURN), {VK_RETURN, 0x1C, false}},
        {"Space", keysym(SDL_SCANCODE_SPACE), {VK_SPACE, 0x39, false}},
        {"Backspace", keysym(SDL_SCANCODE_BACKSPACE), {VK_BACK, 0x0E, false}},
        {"Tab", keysym(SDL_SCANCODE_TAB), {VK_TAB, 0x0F, false}},
        {"minus", keysym(SDL_SCANCODE_MINUS), {0xBD, 0x0C, false}},
        {"grave", keysym(SDL_SCANCODE_GRAVE), {0xC0, 0x29, false}},
        {"102nd key", keysym(SDL_SCANCODE_NONUSBACKSLASH), {0xE2, 0x56, false}},
        {"F1", keysym(SDL_SCANCODE_F1), {0x70, 0x3B, false}},
        {"F10", keysym(SDL_SCANCODE_F10), {VK_F10, 0x44, false}},
        {"F11", keysym(SDL_SCANCODE_F11), {0x7A, 0x57, false}},
        {"F12", keysym(SDL_SCANCODE_F12), {0x7B, 0x58, false}},
        {"F13", keysym(SDL_SCANCODE_F13), {0x7C, 0x64, false}},
        {"F24", keysym(SDL_SCANCODE_F24), {0x87, 0x76, false}},
        {"Left", keysym(SDL_SCANCODE_LEFT), {0x25, 0x4B, true}},
        {"Up", keysym(SDL_SCANCODE_UP), {0x26, 0x48, true}},
        {"Delete", keysym(SDL_SCANCODE_DELETE), {0x2E, 0x53, true}},
        {"Page Down", keysym(SDL_SCANCODE_PAGEDOWN), {0x22, 0x51, true}},
        {"Print Screen", keysym(SDL_SCANCODE_PRINTSCREEN), {0x2C, 0x37, true}},
        {"Pause", keysym(SDL_SCANCODE_PAUSE), {0x13, 0x45, false}},
        {"Num Lock", keysym(SDL_SCANCODE_NUMLOCKCLEAR), {0x90, 0x45, true}},
        {"keypad Enter", keysym(SDL_SCANCODE_KP_ENTER), {VK_RETURN, 0x1C, true}},
        {"keypad divide", keysym(SDL_SCANCODE_KP_DIVIDE), {0x6F, 0x35, true}},
        {"keypad 1, Num Lock on", keysym(SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NUM), {0x61, 0x4F}},
        {"keypad 1, Num Lock off", keysym(SDL_SCANCODE_KP_1, SDLK_KP_1), {0x23, 0x4F, false}},
        {"keypad 0, Num Lock on", keysym(SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM), {0x60, 0x52}},
        {"keypad period, Num Lock off", keysym(SDL_SCANCODE_KP_PERIOD), {0x2E, 0x53, false}},
        {"left Shift", keysym(SDL_SCANCODE_LSHIFT), {VK_SHIFT, 0x2A, false}},
        {"right Shift", keysym(SDL_SCANCODE_RSHIFT), {VK_SHIFT, 0x36, false}},
        {"left Control", keysym(SDL_SCANCODE_LCTRL), {VK_CONTROL, 0x1D, false}},
        {"right Control", keysym(SDL_SCANCODE_RCTRL), {VK_CONTROL, 0x1D, true}},
        {"left Alt", keysym(SDL_SCANCODE_LALT), {VK_MENU, 0x38, false}},
        {"right Alt", keysym(SDL_SCANCODE_RALT), {VK_MENU, 0x38, true}},
        {"left Windows key", keysym(SDL_SCANCODE_LGUI), {VK_LWIN, 0x5B, true}},
        {"right Windows key", keysym(SDL_SCANCODE_RGUI), {VK_RWIN, 0x5C, true}},
        {"a key with a scan code only", keysym(SDL_SCANCODE_AC_BACK), {0xFF, 0x6A, true}},
        {"keypad equals, scan code only", keysym(SDL_SCANCODE_KP_EQUALS), {0xFF, 0x59, false}},
        {"a key without either", keysym(SDL_SCANCODE_EJECT), {0xFF, 0, false}},
    };
    // Fields are compared one by one so a failure names the part that differs; cases written with
    // two values leave extended false.
    for (const Case& c : cases) {
        const TKeyCode code = keyCodeOf(c.key);
        EXPECT_EQ(code.virtualKey, c.expected.virtualKey) << c.name;
        EXPECT_EQ(code.scanCode, c.expected.scanCode) << c.name;
        EXPECT_EQ(code.extended, c.expected.extended) << c.name;
    }
}

// The sym comes from SDL_GetKeyFromScancode, so from SDL's current keymap, and the state field is
// set to match the type: pressed for key-down, released otherwise.
SDL_Event keyEvent(uint32_t type, SDL_Scancode scancode, uint16_t mod = 0, bool repeat = false) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym = keysym(scancode, SDL_GetKeyFromScancode(scancode), mod);
    return event;
}

// A modifier key makes one message whose wParam holds the generic code; mapModifierKey, given
// wParam and lParam, must recover the left or right code, for both down and up.
TEST(SDLMessages, ModifierKeysReachTheirLeftAndRightCodesThroughTheScanCode) {
    struct Case {
        SDL_Scancode scancode;
        int32_t mapped;
    };
    for (const Case c :
         {Case{SDL_SCANCODE_LSHIFT, VK_LSHIFT}, Case{SDL_SCANCODE_RSHIFT, VK_RSHIFT},
          Case{SDL_SCANCODE_LCTRL, VK_LCONTROL}, Case{SDL_SCANCODE_RCTRL, VK_RCONTROL},
          Case{SDL_SCANCODE_LALT, VK_LMENU}, Case{SDL_SCANCODE_RALT, VK_RMENU}}) {
        for (const uint32_t type : {SDL_KEYDOWN, SDL_KEYUP}) {
            int windowObject = 0;
            // A tick type of 0 registers none, which key events do not need.
            const auto messages = windowMessagesOf(keyEvent(type, c.scancode), &windowObject, 0);
            ASSERT_EQ(messages.size(), 1u) << c.mapped;
            EXPECT_EQ(mapModifierKey(messages[0].wParam, messages[0].lParam), c.mapped);
        }
    }
}

// snprintf cuts the text to SDL's fixed buffer and always ends it with a NUL.
SDL_Event textEvent(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::snprintf(event.text.text, sizeof event.text.text, "%s", text);
    return event;
}

// Only type, button and position are set; windowID stays 0 unless a test sets it.
SDL_Event buttonEvent(uint32_t type, uint8_t button, int32_t x, int32_t y) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event motionEvent(int32_t x, int32_t y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// Sets both the whole-notch y and the fractional preciseY, so cases can check which of the two
// decides the amount.
SDL_Event wheelEvent(int32_t x, int32_t y, float preciseY, uint32_t direction) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.x = x;
    event.wheel.y = y;
    event.wheel.preciseY = preciseY;
    event.wheel.direction = direction;
    return event;
}

// The window event id goes in as a byte; windowID and the data fields stay 0.
SDL_Event windowEvent(SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = static_cast<uint8_t>(id);
    return event;
}

// Any user event type serves as the tick type here, as long as the events built below and the
// argument given to windowMessagesOf agree.
constexpr uint32_t TICK_EVENT = SDL_USEREVENT + 7;

// The timer's id goes in user.code and comes back as the tick message's wParam, 42 in the main
// table.
SDL_Event tickEvent(int32_t id) {
    SDL_Event event{};
    event.type = TICK_EVENT;
    event.user.code = id;
    return event;
}

// Messages are compared as text so that a failing case prints both lists field by field, window
// handle included.
std::string describe(const TWindowMessage& m) {
    char text[96];
    std::snprintf(text, sizeof text, "{%p, 0x%X, 0x%llX, 0x%llX}", m.window, m.message,
                  static_cast<unsigned long long>(m.wParam), static_cast<long long>(m.lParam));
    return text;
}

// Each message is followed by a space, so two lists match only if they hold the same messages in
// the same order.
std::string describe(const std::vector<TWindowMessage>& messages) {
    std::string text;
    for (const auto& m : messages) text += describe(m) + " ";
    return text;
}

// Key events become key messages. Alt alone turns key-down and key-up into the system forms, Alt
// with Control does not, and F10 gives the system form on its own. Return, Backspace, Tab and
// Escape add a character message with the key's own lParam. Control with a letter types its place
// in the alphabet, 1 for A and 26 for Z, with Return giving 10 and Backspace 127, while Control
// with a digit, and every key-up, type nothing.
TEST(SDLMessages, EachEventBecomesTheMessagesOfTheSameHappening) {
    int windowObject = 0;
    TWindowHandle w = &windowObject;
    // keyLParam's flags follow the event: an auto-repeat sets previously-down, and a key-up sets
    // both previously-down and released.
    const auto key = [&](uint32_t message, int32_t vk, int32_t scan, bool extended,
                         bool previouslyDown, bool released) {
        return TWindowMessage{w, message, static_cast<uint64_t>(vk),
                              keyLParam(scan, extended, previouslyDown, released)};
    };
    // Text, mouse and window messages carry wParam and lParam 0 unless given; text makes one
    // WM_CHAR per UTF-16 code unit, so a character beyond 0xFFFF takes two.
    const auto plain = [&](uint32_t message, uint64_t wParam = 0, int64_t lParam = 0) {
        return TWindowMessage{w, message, wParam, lParam};
    };
    struct Case {
        const char* name;
        SDL_Event event;
        // An empty list means the event gives no message, as for the X1 side button, a sideways
        // wheel turn and a window move.
        std::vector<TWindowMessage> expected;
    };
    // Wheel amounts are 120 a notch. preciseY decides when it is non-zero, so 0.5 gives 60 even
    // with y at 0; otherwise y decides, so 1 with no precise value gives 120; a flipped direction
    // negates, 1 giving -120. Focus gained gives WM_ACTIVATEAPP 1 then WM_SETFOCUS, and lost gives
    // 0 then WM_KILLFOCUS. Positions outside the window, such as (-5, 300), pass through
    // unclamped.
    const Case cases[] = {
        {"key down",
         keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A),
         {key(WM_KEYDOWN, 'A', 0x1E, false, false, false)}},
        {"auto-repeat",
         keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, 0, true),
         {key(WM_KEYDOWN, 'A', 0x1E, false, true, false)}},
        {"key up",
         keyEvent(SDL_KEYUP, SDL_SCANCODE_A),
         {key(WM_KEYUP, 'A', 0x1E, false, true, true)}},
        {"extended key",
         keyEvent(SDL_KEYDOWN, SDL_SCANCODE_RIGHT),
         {key(WM_KEYDOWN, 0x27, 0x4D, true, false, false)}},
        {"with Alt",
         keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_LALT),
         {key(WM_SYSKEYDOWN, 'A', 0x1E, false, false, false)}},
        {"with Alt and Control",
         keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_LALT | KMOD_RCTRL),
         {key(WM_KEYDOWN, 'A', 0x1E, false, false, false)}},
        {"Alt itself down",
         keyEvent(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT),
         {key(WM_SYSKEYDOWN, VK_MENU, 0x38, false, false, false)}},
        {"Alt itself up",
         keyEvent(SDL_KEYUP, SDL_SCANCODE_RALT),
         {key(WM_SYSKEYUP, VK_MENU, 0x38, true, true, true)}},
        {"F10",
         keyEvent(SDL_KEYDOWN, SDL_SCANCODE_F10),
         {key(WM_SYSKEYDOWN, VK_F10, 0x44, false, false, false)}},
        {"Return types 13",
         keyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN),
         {key(WM_KEYDOWN, VK_RETURN, 0x1C, false, false, false),
          key(WM_CHAR, VK_RETURN, 0x1C, false, false, false)}},
        {"Backspace repeats its 8",
         keyEvent(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, 0, true),
         {key(WM_KEYDOWN, VK_BACK, 0x0E, false, true, false),
          key(WM_CHAR, VK_BACK, 0x0E, false, true, false)}},
        {"Tab types 9",
         keyEvent(SDL_KEYDOWN, SDL_SCANCODE_TAB),
         {key(WM_KEYDOWN, VK_TAB, 0x0F, false, false, false),
          key(WM_CHAR, VK_TAB, 0x0F, false, false, false)}},
        {"Escape with Alt types a system 27",
         keyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, KMOD_LALT),
         {key(WM_SYSKEYDOWN, VK_ESCAPE, 0x01, false, false, false),
          key(WM_SYSCHAR, VK_ESCAPE, 0x01, false, false, false)}},
        {"Return up types nothing",
         keyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN),
         {key(WM_KEYUP, VK_RETURN, 0x1C, false, true, true)}},
        {"Control and a letter types its place in the alphabet",
         keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_LCTRL),
         {key(WM_KEYDOWN, 'A', 0x1E, false, false, false),
          key(WM_CHAR, 1, 0x1E, false, false, false)}},
        {"Control and Shift and Z type 26",
         keyEvent(SDL_KEYDOWN, SDL_SCANCODE_Z, KMOD_RCTRL | KMOD_LSHIFT, true),
         {key(WM_KEYDOWN, 'Z', 0x2C, false, true, false),
          key(WM_CHAR, 26, 0x2C, false, true, false)}},
        {"Control and Return types 10",
         keyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LCTRL),
         {key(WM_KEYDOWN, VK_RETURN, 0x1C, false, false, false),
          key(WM_CHAR, 10, 0x1C, false, false, false)}},
        {"Control and Backspace types 127",
         keyEvent(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, KMOD_RCTRL),
         {key(WM_KEYDOWN, VK_BACK, 0x0E, false, false, false),
          key(WM_CHAR, 127, 0x0E, false, false, false)}},
        {"Control and a letter up types nothing",
         keyEvent(SDL_KEYUP, SDL_SCANCODE_A, KMOD_LCTRL),
         {key(WM_KEYUP, 'A', 0x1E, false, true, true)}},
        {"Control and a digit types nothing",
         keyEvent(SDL_KEYDOWN, SDL_SCANCODE_1, KMOD_LCTRL),
         {key(WM_KEYDOWN, '1', 0x02, false, false, false)}},
        {"a key the table lacks, down",
         keyEvent(SDL_KEYDOWN, SDL_SCANCODE_AC_BACK),
         {key(WM_KEYDOWN, 0xFF, 0x6A, true, false, false)}},
        {"a key the table lacks, up",
         keyEvent(SDL_KEYUP, SDL_SCANCODE_KP_EQUALS),
         {key(WM_KEYUP, 0xFF, 0x59, false, true, true)}},
        {"text in UTF-16 code units",
         textEvent("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
         {plain(WM_CHAR, 'a'), plain(WM_CHAR, 0xE9), plain(WM_CHAR, 0x20AC), plain(WM_CHAR, 0xD83D),
          plain(WM_CHAR, 0xDE00)}},
        {"left down",
         buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20),
         {plain(WM_LBUTTONDOWN, 0, pointLParam(10, 20))}},
        {"right up",
         buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 0, 479),
         {plain(WM_RBUTTONUP, 0, pointLParam(0, 479))}},
        {"middle down",
         buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 5, 6),
         {plain(WM_MBUTTONDOWN, 0, pointLParam(5, 6))}},
        {"side button", buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 5, 6), {}},
        {"motion outside", motionEvent(-5, 300), {plain(WM_MOUSEMOVE, 0, pointLParam(-5, 300))}},
        {"wheel away",
         wheelEvent(0, 1, 1.0f, SDL_MOUSEWHEEL_NORMAL),
         {plain(WM_MOUSEWHEEL, wheelWParam(120))}},
        {"wheel two toward",
         wheelEvent(0, -2, -2.0f, SDL_MOUSEWHEEL_NORMAL),
         {plain(WM_MOUSEWHEEL, wheelWParam(-240))}},
        {"wheel flipped",
         wheelEvent(0, 1, 1.0f, SDL_MOUSEWHEEL_FLIPPED),
         {plain(WM_MOUSEWHEEL, wheelWParam(-120))}},
        {"wheel half a notch",
         wheelEvent(0, 0, 0.5f, SDL_MOUSEWHEEL_NORMAL),
         {plain(WM_MOUSEWHEEL, wheelWParam(60))}},
        {"wheel without precise value",
         wheelEvent(0, 1, 0.0f, SDL_MOUSEWHEEL_NORMAL),
         {plain(WM_MOUSEWHEEL, wheelWParam(120))}},
        {"wheel sideways", wheelEvent(1, 0, 0.0f, SDL_MOUSEWHEEL_NORMAL), {}},
        {"focus gained",
         windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
         {plain(WM_ACTIVATEAPP, 1), plain(WM_SETFOCUS, 0)}},
        {"focus lost",
         windowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
         {plain(WM_ACTIVATEAPP, 0), plain(WM_KILLFOCUS, 0)}},
        {"close", windowEvent(SDL_WINDOWEVENT_CLOSE), {plain(WM_CLOSE)}},
        {"pointer leaving", windowEvent(SDL_WINDOWEVENT_LEAVE), {plain(WM_MOUSELEAVE)}},
        {"exposed", windowEvent(SDL_WINDOWEVENT_EXPOSED), {plain(WM_PAINT)}},
        {"moved", windowEvent(SDL_WINDOWEVENT_MOVED), {}},
        {"tick", tickEvent(42), {TWindowMessage{nullptr, WM_TIMER_TICK, 42, 0}}},
    };
    // Every case runs against the same window handle w with TICK_EVENT registered; only the tick's
    // expected message has a null window.
    for (const Case& c : cases)
        EXPECT_EQ(describe(windowMessagesOf(c.event, w, TICK_EVENT)), describe(c.expected))
            << c.name;
}

// Without a window handle, key and window events give nothing while a tick still gives its one
// message.
TEST(SDLMessages, OnlyTheTickBelongsToNoWindow) {
    EXPECT_TRUE(
        windowMessagesOf(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A), nullptr, TICK_EVENT).empty());
    EXPECT_TRUE(windowMessagesOf(windowEvent(SDL_WINDOWEVENT_CLOSE), nullptr, TICK_EVENT).empty());
    EXPECT_EQ(windowMessagesOf(tickEvent(3), nullptr, TICK_EVENT).size(), 1u);
    EXPECT_TRUE(windowMessagesOf(tickEvent(3), nullptr, 0).empty()) << "no tick type registered";
}

// Each event type keeps its windowID in its own member of the event union, and eventWindowId must
// read the right one, 3 to 8 here; the tick, a user event built with every field zero, gives 0.
TEST(SDLMessages, WindowIdComesFromTheEventsOwnRecord) {
    SDL_Event key = keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A);
    key.key.windowID = 3;
    SDL_Event text = textEvent("x");
    text.text.windowID = 4;
    SDL_Event button = buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 0, 0);
    button.button.windowID = 5;
    SDL_Event motion = motionEvent(0, 0);
    motion.motion.windowID = 6;
    SDL_Event wheel = wheelEvent(0, 1, 1, SDL_MOUSEWHEEL_NORMAL);
    wheel.wheel.windowID = 7;
    SDL_Event window = windowEvent(SDL_WINDOWEVENT_CLOSE);
    window.window.windowID = 8;
    EXPECT_EQ(eventWindowId(key), 3u);
    EXPECT_EQ(eventWindowId(text), 4u);
    EXPECT_EQ(eventWindowId(button), 5u);
    EXPECT_EQ(eventWindowId(motion), 6u);
    EXPECT_EQ(eventWindowId(wheel), 7u);
    EXPECT_EQ(eventWindowId(window), 8u);
    EXPECT_EQ(eventWindowId(tickEvent(1)), 0u);
}

// Valid one- to four-byte sequences decode, the four-byte one into a surrogate pair. In every
// malformed case listed, each rejected byte becomes one U+FFFD: two bytes give two, three give
// three and four give four, while a lone continuation byte between letters gives just one.
TEST(SDLMessages, Utf8DecodingReplacesMalformedSequences) {
    struct Case {
        const char* name;
        std::string_view utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"ASCII", "Hi", u"Hi"},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         u"\u00E9\u20AC\U0001F600"},
        {"lone continuation byte", "a\x80z", u"a\uFFFDz"},
        {"overlong form", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"cut short", "\xE2\x82", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << c.name;
}

} // namespace
