// The SDL driver end to end: a real X server (a private Xvfb) delivers real key presses,
// clicks, motion, wheel turns, focus changes and close requests to an SDL window, and
// polled input sees them with the system's codes. Message boxes are answered as a user
// does, and SDL's timer thread ticks through the pump.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <atomic>
#include <thread>
#include <unistd.h>

#include "runtime/application.h"
#include "system/event.h"
#include "system/hooks.h"
#include "system/input.h"
#include "system/message_translation.h"
#include "system/sdl/sdl_system_driver.h"
#include "system/timer.h"
#include "tests/system/sdl/x_display.h"

using namespace tandrel;
using tandrel::test::waitUntil;
using tandrel::test::xdotool;
using tandrel::test::xInput;

namespace {

// One recorded event, with its fields copied out of the TEvent when it was emitted; the source is
// kept as a bare pointer and is only ever compared by address, as against timer.get().
struct Seen {
    int32_t id;
    int32_t data;
    int32_t mods;
    int32_t x;
    int32_t y;
    Object* source;
};

// Every event emitted while a test runs.
std::vector<Seen>& seen() {
    // A function-local static, so one list serves every test in the program; SetUp clears it, and
    // tests that care only about what follows a given step clear it again partway through.
    static std::vector<Seen> events;
    return events;
}

// Hook on the emit-event chain: only payloads that are TEvents are recorded and anything else
// passes unrecorded; the same payload is returned, so the hook itself alters nothing it is handed.
Ref<Object> record(int32_t, const Ref<Object>& data, const Ref<Object>&) {
    if (auto* e = dynamic_cast<TEvent*>(data.get()))
        seen().push_back({e->id, e->data, e->mods, e->x, e->y, e->source.get()});
    return data;
}

// The first recorded event of a kind, or null.
const Seen* firstSeen(int32_t id) {
    // A linear scan from the front, so the earliest match wins. All results point into the one
    // vector, so comparing two of them by address orders them by recording time; a pointer lasts
    // only until the next recorded event may grow the vector.
    for (const Seen& e : seen())
        if (e.id == id) return &e;
    return nullptr;
}

// Gives the window's X11 id in decimal, the form the X helpers take as a window argument, or "0"
// when SDL cannot report its window-manager info or the window is not on X11; SDL_VERSION must
// fill info.version before the query, or SDL refuses it.
std::string xId(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return "0";
    return std::to_string(info.info.x11.window);
}

// Where the fixture's window sits on the screen; tests turn screen positions into window ones by
// subtracting it, so a pointer at screen (70, 80) reads as (-30, -20).
constexpr int WINDOW_X = 100, WINDOW_Y = 100;

class RealWindow : public ::testing::Test {
protected:
    // Runs in this order: the private display, then input and timers, then the check that the
    // platform's driver is the SDL one with video. The window is focused through X, and the pump
    // runs inside the wait so SDL can take in the focus change. Only then is input enabled, the
    // record emptied and the recording hook added, so each test starts with an empty list and a
    // focused window.
    void SetUp() override {
        ASSERT_TRUE(test::usePrivateDisplay()) << "Xvfb could not be started";
        startInput();
        startTimers();
        driver = dynamic_cast<TSDLSystemDriver*>(&systemDriver());
        ASSERT_NE(driver, nullptr) << "the platform's driver is the SDL driver";
        ASSERT_TRUE(driver->hasVideo());
        window =
            SDL_CreateWindow("Tandrel input test", WINDOW_X, WINDOW_Y, 320, 240, SDL_WINDOW_SHOWN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        id = xId(window);
        ASSERT_TRUE(xInput({"focus", id}));
        ASSERT_TRUE(waitUntil([&] {
            pollSystem();
            return SDL_GetKeyboardFocus() == window;
        }));
        enableInput();
        seen().clear();
        addHook(emitEventHook(), record, nullptr, 1000);
    }
    // Recording stops first, so teardown's own events stay out of the list; the window is
    // destroyed only if SetUp got as far as creating it, and one more poll runs the pump after it
    // is gone.
    void TearDown() override {
        removeHook(emitEventHook(), record);
        disableInput();
        if (window) SDL_DestroyWindow(window);
        pollSystem();
    }

    // Hits of a key until it has been pressed and released again; the hits counted.
    static int32_t keyHitsOfOnePress(int32_t key) {
        // keyHitCount gives the hits since its last call (the key test reads 1, then 0), so hits
        // are summed across tries. A press that is both down and up before the first try is still
        // counted, and the wait ends only once at least one hit has come and the key is up again.
        // On a timeout the sum so far is returned, 0 if nothing arrived.
        int32_t hits = 0;
        waitUntil([&] {
            hits += keyHitCount(key);
            return hits > 0 && isKeyDown(key) == 0;
        });
        return hits;
    }

    // Kept from SetUp, where it is checked to be the SDL driver with video.
    TSDLSystemDriver* driver = nullptr;
    SDL_Window* window = nullptr;
    std::string id; // the window's X id
};

// For each key: held down, it reads as down and counts one hit, and a second read gives 0 because
// a held key makes no new hit; after release, a full press made by a single key command counts
// exactly one hit. Lowercase keysyms map to the uppercase letter codes, as "a" to 'A'.
TEST_F(RealWindow, KeysArriveWithTheirKeyCodes) {
    struct Case {
        const char* keysym;
        int32_t key;
    };
    // Each Case is copied out of the initializer list; keysym is the X name handed to the tool,
    // key the code the input module is expected to report.
    for (const Case c : {Case{"a", 'A'}, Case{"z", 'Z'}, Case{"Escape", VK_ESCAPE},
                         Case{"space", VK_SPACE}, Case{"Left", 0x25}, Case{"F10", VK_F10}}) {
        ASSERT_TRUE(xdotool({"keydown", c.keysym}));
        EXPECT_TRUE(waitUntil([&] { return isKeyDown(c.key) == 1; })) << c.keysym;
        EXPECT_EQ(keyHitCount(c.key), 1) << c.keysym;
        EXPECT_EQ(keyHitCount(c.key), 0) << c.keysym << " held: no new hit";
        ASSERT_TRUE(xdotool({"keyup", c.keysym}));
        EXPECT_TRUE(waitUntil([&] { return isKeyDown(c.key) == 0; })) << c.keysym;
        ASSERT_TRUE(xdotool({"key", c.keysym}));
        EXPECT_EQ(keyHitsOfOnePress(c.key), 1) << c.keysym;
    }
}

// Typing reaches the program as characters, drained with nextKeyChar until it returns 0. The
// twelve expected are 'H', 'i' and '!' from the text; 13, 8, 9 and 27 from the four control keys;
// then, with Control held, 1 for a, 26 for z, 10 for Return and 127 for BackSpace; and a last
// plain 'x'.
TEST_F(RealWindow, TypedTextAndTheControlKeysArriveAsCharacters) {
    ASSERT_TRUE(xdotool({"type", "Hi!"}));
    ASSERT_TRUE(xdotool({"key", "Return", "BackSpace", "Tab", "Escape"}));
    ASSERT_TRUE(xdotool({"key", "ctrl+a", "ctrl+z", "ctrl+Return", "ctrl+BackSpace", "x"}));
    std::vector<int32_t> typed;
    waitUntil([&] {
        for (int32_t c = nextKeyChar(); c != 0; c = nextKeyChar()) typed.push_back(c);
        // Stops at twelve or more; any extra character still shows up as a mismatch in the
        // comparison below.
        return typed.size() >= 12;
    });
    EXPECT_EQ(typed, (std::vector<int32_t>{'H', 'i', '!', 13, 8, 9, 27, 1, 26, 10, 127, 'x'}));
}

// Each of the six modifier keys, held alone, is down under its own left or right code only. No
// other side code and none of the generic Shift, Control and Alt codes reads as down, and
// modifierFlags holds just the one flag of its kind, going back to 0 on release.
TEST_F(RealWindow, LeftAndRightModifiersHaveCodesOfTheirOwn) {
    struct Case {
        const char* keysym;
        int32_t key;
        int32_t modifier;
    };
    const Case cases[] = {
        {"Shift_L", VK_LSHIFT, MODIFIER_SHIFT},
        {"Shift_R", VK_RSHIFT, MODIFIER_SHIFT},
        {"Control_L", VK_LCONTROL, MODIFIER_CONTROL},
        {"Control_R", VK_RCONTROL, MODIFIER_CONTROL},
        {"Alt_L", VK_LMENU, MODIFIER_ALT},
        {"Alt_R", VK_RMENU, MODIFIER_ALT},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(xInput({"press", c.keysym}));
        EXPECT_TRUE(waitUntil([&] { return isKeyDown(c.key) == 1; })) << c.keysym;
        EXPECT_EQ(keyHitCount(c.key), 1) << c.keysym;
        // Walks every code from VK_LSHIFT to VK_RMENU except the pressed key's own.
        for (int32_t other = VK_LSHIFT; other <= VK_RMENU; ++other) {
            if (other == c.key) continue;
            EXPECT_EQ(isKeyDown(other), 0) << c.keysym << " " << other;
        }
        for (int32_t generic : {VK_SHIFT, VK_CONTROL, VK_MENU})
            EXPECT_EQ(isKeyDown(generic), 0) << c.keysym << " " << generic;
        EXPECT_EQ(modifierFlags(), c.modifier) << c.keysym;
        ASSERT_TRUE(xInput({"release", c.keysym}));
        EXPECT_TRUE(waitUntil([&] { return isKeyDown(c.key) == 0; })) << c.keysym;
        EXPECT_EQ(modifierFlags(), 0) << c.keysym;
    }

    // A key pressed while right Shift is held carries the Shift bit and types capitals.
    ASSERT_TRUE(xInput({"press", "Shift_R"}));
    ASSERT_TRUE(xdotool({"key", "a"}));
    ASSERT_TRUE(xInput({"release", "Shift_R"}));
    EXPECT_TRUE(waitUntil([&] { return keyHitCount('A') == 1; }));
    EXPECT_TRUE(waitUntil([&] { return isKeyDown(VK_RSHIFT) == 0; }));
    // Ends on the last key-down of 'A' recorded, not the first, since every match overwrites it.
    const Seen* down = nullptr;
    for (const Seen& e : seen())
        if (e.id == EVENT_KEY_DOWN && e.data == 'A') down = &e;
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->mods, MODIFIER_SHIFT);
    EXPECT_EQ(nextKeyChar(), 'A');
}

TEST_F(RealWindow, PointerButtonsAndWheelArrive) {
    // Coordinates after --window are relative to the window, so the pointer is expected at (40,
    // 30) in window terms.
    ASSERT_TRUE(xdotool({"mousemove", "--window", id, "40", "30"}));
    EXPECT_TRUE(waitUntil([] { return pointerX() == 40 && pointerY() == 30; }));
    const Seen* enter = firstSeen(EVENT_MOUSE_ENTER);
    ASSERT_NE(enter, nullptr) << "entering the window is reported";
    // Both pointers point into the one record, so a lower address means recorded earlier: the
    // enter must come before the first move.
    EXPECT_LT(enter, firstSeen(EVENT_MOUSE_MOVE)) << "before the move";

    // The click that gives the window the focus counts too.
    ASSERT_TRUE(xInput({"focus-click", id}));
    // The focusing click's hits are summed as a key press's are, since its down and up may both
    // land before the first read.
    int32_t focusHits = 0;
    EXPECT_TRUE(waitUntil([&] {
        focusHits += buttonHitCount(MOUSE_LEFT);
        return focusHits > 0 && isButtonDown(MOUSE_LEFT) == 0;
    }));
    EXPECT_EQ(focusHits, 1);

    struct Case {
        const char* xButton;
        int32_t button;
    };
    // X numbers the buttons 1 left, 2 middle and 3 right, so the cases run left, right, middle.
    for (const Case c : {Case{"1", MOUSE_LEFT}, Case{"3", MOUSE_RIGHT}, Case{"2", MOUSE_MIDDLE}}) {
        ASSERT_TRUE(xdotool({"click", c.xButton}));
        int32_t hits = 0;
        EXPECT_TRUE(waitUntil([&] {
            hits += buttonHitCount(c.button);
            return hits > 0 && isButtonDown(c.button) == 0;
        })) << c.xButton;
        EXPECT_EQ(hits, 1) << c.xButton;
    }

    // Away from the user is button 4, toward the user button 5.
    ASSERT_TRUE(xdotool({"click", "--repeat", "2", "4"}));
    // wheelPosition keeps a running sum: two turns away give 2, then three toward give 2 - 3 = -1.
    EXPECT_TRUE(waitUntil([] { return wheelPosition() == 2; }));
    ASSERT_TRUE(xdotool({"click", "--repeat", "3", "5"}));
    EXPECT_TRUE(waitUntil([] { return wheelPosition() == -1; }));
}

// While the left button is held, the window keeps the pointer, so a move to screen (70, 80) reads
// as (-30, -20) against the window at (100, 100); after the release a leave must have been
// recorded.
TEST_F(RealWindow, AHeldButtonFollowsThePointerOutsideAndLeavingIsReported) {
    ASSERT_TRUE(xdotool({"mousemove", "--window", id, "40", "30"}));
    ASSERT_TRUE(waitUntil([] { return pointerX() == 40 && pointerY() == 30; }));
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    ASSERT_TRUE(waitUntil([] { return isButtonDown(MOUSE_LEFT) == 1; }));
    ASSERT_TRUE(
        xdotool({"mousemove", std::to_string(WINDOW_X - 30), std::to_string(WINDOW_Y - 20)}));
    EXPECT_TRUE(waitUntil([] { return pointerX() == -30 && pointerY() == -20; }))
        << "the captured pointer reports coordinates outside the window";
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    EXPECT_TRUE(waitUntil([] { return isButtonDown(MOUSE_LEFT) == 0; }));
    const Seen* leave = firstSeen(EVENT_MOUSE_LEAVE);
    ASSERT_NE(leave, nullptr);

    // Leaving without a button: the last position, in the window's coordinates.
    seen().clear();
    ASSERT_TRUE(xdotool({"mousemove", "--window", id, "50", "60"}));
    ASSERT_TRUE(waitUntil([] {
        // firstSeen only reads the record, so this wait runs the pump itself to let the enter and
        // leave events come in.
        pollSystem();
        return firstSeen(EVENT_MOUSE_ENTER) != nullptr;
    }));
    ASSERT_TRUE(xdotool({"mousemove", "10", "10"}));
    ASSERT_TRUE(waitUntil([] {
        pollSystem();
        return firstSeen(EVENT_MOUSE_LEAVE) != nullptr;
    }));
    leave = firstSeen(EVENT_MOUSE_LEAVE);
    // The leave carries the last position relative to the window: screen 10 minus 100 gives -90 on
    // both axes.
    EXPECT_EQ(leave->x, 10 - WINDOW_X);
    EXPECT_EQ(leave->y, 10 - WINDOW_Y);
}

// movePointer takes coordinates in the focused window: (25, 35) there is screen (125, 135) with
// the window at (100, 100).
TEST_F(RealWindow, MovePointerPutsThePointerIntoTheFocusedWindow) {
    movePointer(25, 35);
    EXPECT_TRUE(waitUntil([] { return pointerX() == 25 && pointerY() == 35; }));
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    EXPECT_EQ(x, WINDOW_X + 25);
    EXPECT_EQ(y, WINDOW_Y + 35);
}

// A second window at (500, 300) is made while the focus stays with the fixture's window;
// movePointerInWindow must still place the pointer inside that second window, at screen (525,
// 335).
TEST_F(RealWindow, PlacingThePointerInAWindowIgnoresWhichWindowHasTheFocus) {
    constexpr int OTHER_X = 500, OTHER_Y = 300;
    SDL_Window* other =
        SDL_CreateWindow("Tandrel unfocused window", OTHER_X, OTHER_Y, 100, 100, SDL_WINDOW_SHOWN);
    ASSERT_NE(other, nullptr) << SDL_GetError();
    ASSERT_TRUE(xInput({"focus", id}));
    ASSERT_TRUE(waitUntil([&] {
        pollSystem();
        return SDL_GetKeyboardFocus() == window;
    })) << "the focus stays with the fixture's window";
    movePointerInWindow(other, 25, 35);
    int x = 0, y = 0;
    EXPECT_TRUE(waitUntil([&] {
        // The global position is read again on each try, so the message after a timeout names the
        // last place the pointer was seen.
        SDL_GetGlobalMouseState(&x, &y);
        return x == OTHER_X + 25 && y == OTHER_Y + 35;
    })) << "the pointer is at "
        << x << ", " << y;
    SDL_DestroyWindow(other);
}

// A close request from the window manager becomes one terminate request. takeAppTerminate hands
// over what has gathered and resets it, so the tries add up to 1 and a further take gives 0, while
// SDL still finds the window by its id.
TEST_F(RealWindow, ClosingTheWindowAsksTheApplicationToEnd) {
    ASSERT_TRUE(xInput({"close", id}));
    int32_t terminate = 0;
    EXPECT_TRUE(waitUntil([&] { return (terminate += takeAppTerminate()) > 0; }));
    EXPECT_EQ(terminate, 1);
    EXPECT_EQ(takeAppTerminate(), 0) << "taken once";
    EXPECT_EQ(SDL_GetWindowFromID(SDL_GetWindowID(window)), window) << "the window stays open";
}

// Moving the focus to the application's second window neither suspends the application nor records
// a suspend event; focus given to no window (id 0) suspends it, and focus coming back to the
// fixture's window resumes it.
TEST_F(RealWindow, OnlyFocusLeavingTheApplicationSuspendsIt) {
    SDL_Window* other =
        SDL_CreateWindow("Tandrel second window", 500, 100, 100, 100, SDL_WINDOW_SHOWN);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(xInput({"focus", xId(other)}));
    EXPECT_TRUE(waitUntil([&] {
        pollSystem();
        return SDL_GetKeyboardFocus() == other;
    }));
    EXPECT_EQ(isAppSuspended(), 0);
    EXPECT_EQ(firstSeen(EVENT_APP_SUSPEND), nullptr)
        << "the focus moved between the application's windows";
    ASSERT_TRUE(xInput({"focus", "0"}));
    EXPECT_TRUE(waitUntil([] { return isAppSuspended() == 1; }));
    ASSERT_TRUE(xInput({"focus", id}));
    EXPECT_TRUE(waitUntil([] { return isAppSuspended() == 0; }));
    SDL_DestroyWindow(other);
}

// Calls setPointerVisible on a fresh driver, then asks SDL's own cursor state with SDL_QUERY,
// which gives 1 for shown and 0 for hidden. In every listed case the expected state is the
// argument of the last call, e.g. {1, 1, 0} ends hidden and {0, 0, 1} ends shown.
TEST_F(RealWindow, PointerVisibilityFollowsTheDisplayCounter) {
    struct Case {
        std::vector<int32_t> calls; // setPointerVisible arguments in order
        int visible;
    };
    const Case cases[] = {
        {{0}, 0}, {{1}, 1}, {{1, 1, 0}, 0}, {{0, 0, 1}, 1}, {{0, 1}, 1}, {{1, 0, 0, 1}, 1},
    };
    for (const Case& c : cases) {
        TSDLSystemDriver fresh; // a counter of its own, starting at 0
        for (const int32_t visible : c.calls) fresh.setPointerVisible(visible);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), c.visible) << ::testing::PrintToString(c.calls);
        // Shows the cursor again, so the next case starts from SDL's shown state whatever this one
        // left.
        SDL_ShowCursor(SDL_ENABLE);
    }
}

// Which box a case opens; the user thread passes 1, 2 or 3 respectively as the button count when
// it clicks one of them.
enum class Box {
    NOTICE,
    OK_CANCEL,
    YES_NO_CANCEL
};
// How the user thread answers: a key sent after focusing the box, a close request to the box, or a
// click on the first or second of its buttons.
enum class Answer {
    RETURN,
    ESCAPE,
    CLOSE_BOX,
    CLICK_FIRST,
    CLICK_SECOND
};

// Each case opens a box on the test thread while a second thread plays the user. The expected
// results: a notice gives 0; OK gives 1, and Cancel by Escape, click or closing gives 0; Yes gives
// 1, No gives 0, and Cancel or closing gives -1.
TEST_F(RealWindow, MessageBoxesGiveTheChosenButton) {
    const String title = u"Tandrel box test";
    // The box takes the application title, so setting it lets the user thread find the box by this
    // title.
    setApplicationTitle(title);
    struct Case {
        const char* name;
        Box box;
        Answer answer;
        int32_t result;
    };
    const Case cases[] = {
        {"notice, Return", Box::NOTICE, Answer::RETURN, 0},
        {"OK by Return", Box::OK_CANCEL, Answer::RETURN, 1},
        {"OK by click", Box::OK_CANCEL, Answer::CLICK_FIRST, 1},
        {"Cancel by Escape", Box::OK_CANCEL, Answer::ESCAPE, 0},
        {"Cancel by click", Box::OK_CANCEL, Answer::CLICK_SECOND, 0},
        {"OK/Cancel closed", Box::OK_CANCEL, Answer::CLOSE_BOX, 0},
        {"Yes by Return", Box::YES_NO_CANCEL, Answer::RETURN, 1},
        {"No by click", Box::YES_NO_CANCEL, Answer::CLICK_SECOND, 0},
        {"Cancel by Escape", Box::YES_NO_CANCEL, Answer::ESCAPE, -1},
        {"Yes/No/Cancel closed", Box::YES_NO_CANCEL, Answer::CLOSE_BOX, -1},
    };
    for (const Case& c : cases) {
        seen().clear();
        std::atomic<bool> answered = false;
        // The user thread finds the box by title and returns without answering if none is found.
        // It shares c and answered by reference, and both outlive it because the test joins it
        // before the iteration ends.
        std::thread user([&] {
            const unsigned long box = test::findWindow(narrowText(title));
            if (!box) return;
            const std::string boxId = std::to_string(box);
            const std::string buttons = c.box == Box::NOTICE      ? "1"
                                        : c.box == Box::OK_CANCEL ? "2"
                                                                  : "3";
            // An answer given while the box is still being drawn may be lost: answer again
            // until it is gone.
            waitUntil([&] {
                switch (c.answer) {
                case Answer::RETURN:
                case Answer::ESCAPE:
                    xInput({"focus", boxId});
                    xdotool({"key", c.answer == Answer::RETURN ? "Return" : "Escape"});
                    break;
                case Answer::CLOSE_BOX:
                    xInput({"close", boxId});
                    break;
                case Answer::CLICK_FIRST:
                case Answer::CLICK_SECOND:
                    xInput({"click-button", boxId, c.answer == Answer::CLICK_FIRST ? "0" : "1",
                            buttons});
                    break;
                }
                // Each try waits up to 200 x 10 ms = 2 s for the test thread to report the box
                // answered, leaving early as soon as it does.
                for (int i = 0; i < 200 && !answered; ++i) usleep(10000);
                return answered.load();
            });
        });
        int32_t result = 0;
        switch (c.box) {
        case Box::NOTICE:
            showNotice(u"Just so you know.", 0);
            break;
        case Box::OK_CANCEL:
            result = askOkCancel(u"Go on?", 1);
            break;
        case Box::YES_NO_CANCEL:
            result = askYesNoCancel(u"Keep it?", 0);
            break;
        }
        // Set only once the ask has returned, which ends the user thread's retries.
        answered = true;
        user.join();
        EXPECT_EQ(result, c.result) << c.name;
        // The box is gone and the window has the focus back, without a deactivation.
        EXPECT_TRUE(waitUntil([&] { return !xInput({"find", narrowText(title)}); })) << c.name;
        EXPECT_TRUE(waitUntil([&] {
            pollSystem();
            return SDL_GetKeyboardFocus() == window;
        })) << c.name;
        EXPECT_EQ(firstSeen(EVENT_APP_SUSPEND), nullptr) << c.name;
    }
    setApplicationTitle(u"Tandrel Application");
}

// The left button is held in the window when the box opens from the test thread. While the box is
// up, the user releases it, clicks the window, lets half a second pass, then clicks OK. Afterwards
// the click on the window must not appear as a mouse-down, the release must still reach the button
// state, and the ticks of that half second must not all arrive at once.
TEST_F(RealWindow, ABoxOpenedByAClickIsAnsweredByMouseAndSwallowsWhatCameMeanwhile) {
    const String title = u"Tandrel click box test";
    setApplicationTitle(title);
    ASSERT_TRUE(xdotool({"mousemove", "--window", id, "40", "30"}));
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    ASSERT_TRUE(waitUntil([] { return isButtonDown(MOUSE_LEFT) == 1; })) << "the window holds it";
    // At 100 the period is 10 ms, as the tick test checks; one wait lets the timer get going
    // before the record is cleared.
    auto timer = TTickTimer::create(100);
    (void)timer->waitTicks();
    seen().clear();
    std::atomic<bool> answered = false, clicked = false;
    std::thread user([&] {
        const unsigned long box = test::findWindow(narrowText(title));
        if (!box) return;
        const std::string boxId = std::to_string(box);
        // The button comes up, the window gets a click, ticks pass, then OK is clicked.
        xdotool({"mouseup", "1"});
        xdotool({"mousemove", "--window", id, "60", "50", "click", "1"});
        // Half a second is 50 periods of 10 ms, against which at most 5 recorded ticks are allowed
        // below.
        usleep(500000);
        // Clicks the first of two buttons, OK, retrying with up to 100 x 10 ms = 1 s between tries
        // until the ask returns. If the wait gives up, Escape ends the box instead and clicked
        // stays false, so both checks below fail.
        const bool byMouse = waitUntil([&] {
            xInput({"click-button", boxId, "0", "2"});
            for (int i = 0; i < 100 && !answered; ++i) usleep(10000);
            return answered.load();
        });
        clicked = byMouse;
        if (!byMouse) { // the mouse cannot reach the box: end it from the keyboard
            xInput({"focus", boxId});
            xdotool({"key", "Escape"});
        }
    });
    const int32_t result = askOkCancel(u"Go on?", 0);
    answered = true;
    user.join();
    EXPECT_EQ(result, 1) << "OK was clicked";
    EXPECT_TRUE(clicked.load());
    pollSystem();
    int32_t ticksAfter = 0;
    // Read after one poll, so anything held back while the box was up has had its chance to come
    // in.
    for (const Seen& e : seen()) {
        EXPECT_NE(e.id, EVENT_MOUSE_DOWN) << "the click on the window while the box was open";
        if (e.id == EVENT_TIMER_TICK) ++ticksAfter;
    }
    EXPECT_LE(ticksAfter, 5) << "the ticks of half a second and more do not arrive at once";
    EXPECT_TRUE(waitUntil([] { return isButtonDown(MOUSE_LEFT) == 0; })) << "releases do arrive";
    timer->stop();
    setApplicationTitle(u"Tandrel Application");
}

TEST_F(RealWindow, TimerTicksAreCountedOnlyByThePump) {
    auto timer = TTickTimer::create(100);
    // 100 gives 1000 / 100 = 10 ms.
    ASSERT_EQ(timer->periodMillis(), 10);
    // SDL's timer thread only queues the ticks: they wait there, uncounted.
    const auto waiting = [] {
        // A null array with SDL_PEEKEVENT counts the queued events from SDL_USEREVENT to
        // SDL_LASTEVENT without taking any out, so the later poll still finds them.
        return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_LASTEVENT);
    };
    ASSERT_TRUE(waitUntil([&] { return waiting() >= 3; }));
    EXPECT_EQ(timer->ticks(), 0);
    const int queued = waiting();
    pollSystem();
    // At least the peeked count, since more ticks may be queued between the peek and the poll.
    EXPECT_GE(timer->ticks(), queued);
    const Seen* tick = firstSeen(EVENT_TIMER_TICK);
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick->data, 1);
    EXPECT_EQ(tick->source, timer.get());

    // waitTicks returns the ticks since its last return; together they are all the ticks.
    int32_t total = 0;
    // Each wait returns at least one tick, and the returns add up to the timer's own count, so
    // between waits no tick is lost or counted twice.
    while (total < 30) {
        const int32_t n = timer->waitTicks();
        EXPECT_GE(n, 1);
        total += n;
    }
    EXPECT_EQ(total, timer->ticks());

    // A stopped timer counts no more while another one ticks on at the same rate.
    timer->stop();
    const int32_t stopped = timer->ticks();
    auto other = TTickTimer::create(100);
    // Waiting on the second timer for 20 ticks lets time pass at the same rate; the stopped
    // timer's count must stay where it was.
    for (int32_t n = 0; n < 20;) n += other->waitTicks();
    EXPECT_EQ(timer->ticks(), stopped);
    other->stop();
}

} // namespace
