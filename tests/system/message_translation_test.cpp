/*
 * Tests translateWindowMessage and the pump around it on the fixture's window. Each check
 * translates or posts messages and compares the text form of every event emitted, as captured by
 * recorded(). The checks cover the message-to-event table, the split of left and right modifier
 * keys by scan code, pointer capture on button presses, enter and leave tracking, modifier flags
 * refreshed by pollSystem, routing to window procedures, and dropping tracking when a window's
 * procedure is cleared.
 */
#include "system/message_translation.h"
#include "system/system_driver.h"
#include "virtual_system.h"

using namespace tandrel;

namespace {

class MessageTranslation : public tandrel::test::VirtualSystemTest {
protected:
    // Clears the recording first, so only the events of this one message are returned; the last
    // argument of translateWindowMessage is passed as null.
    std::vector<String> translate(uint32_t message, uint64_t wParam = 0, int64_t lParam = 0) {
        recorded().clear();
        translateWindowMessage(window, message, wParam, lParam, nullptr);
        return recorded();
    }
};

// Builds the expected text of an event with no extra; intToText writes negative numbers with their
// sign, as the event text does.
String text(const char16_t* name, int32_t data = 0, int32_t mods = 0, int32_t x = 0,
            int32_t y = 0) {
    return String(name) + u": data=" + intToText(data) + u", mods=" + intToText(mods) + u", x=" +
           intToText(x) + u", y=" + intToText(y) + u", extra=\"\"";
}

} // namespace

TEST_F(MessageTranslation, MessagesBecomeTheirEvents) {
    struct Case {
        uint32_t message;
        uint64_t wParam;
        int64_t lParam;
        std::vector<String> events;
    };
    // An empty list means nothing is emitted: auto-repeated key downs, key codes 0 and 256 or
    // above, and paints. A key up is emitted even with the repeat flag set. Buttons map left,
    // right and middle to 1, 2 and 3. Wheel data is the delta divided by 120 and truncated toward
    // zero: 240 gives 2, 60 gives 0, and -359 gives -2.
    const Case cases[] = {
        {WM_CLOSE, 0, 0, {text(u"AppTerminate")}},
        {WM_ACTIVATEAPP, 1, 0, {text(u"AppResume")}},
        {WM_ACTIVATEAPP, 0, 0, {text(u"AppSuspend")}},
        {WM_KEYDOWN, 'A', keyLParam(0x1E, false, false, false), {text(u"KeyDown", 65)}},
        {WM_SYSKEYDOWN, 'A', keyLParam(0x1E, false, false, false), {text(u"KeyDown", 65)}},
        {WM_KEYDOWN, 'A', keyLParam(0x1E, false, true, false), {}}, // auto-repeat
        {WM_KEYDOWN, 0, 0, {}},
        {WM_KEYDOWN, 256, 0, {}},
        {WM_KEYUP, 'A', keyLParam(0x1E, false, true, true), {text(u"KeyUp", 65)}},
        {WM_SYSKEYUP, 300, 0, {}},
        {WM_CHAR, 0x20AC, keyLParam(0x12, false, true, false), {text(u"KeyChar", 0x20AC)}},
        {WM_SYSCHAR, 'x', 0, {text(u"KeyChar", 'x')}},
        {WM_LBUTTONDOWN, 0, pointLParam(10, 20), {text(u"MouseDown", 1, 0, 10, 20)}},
        {WM_RBUTTONDOWN, 0, pointLParam(-5, 7), {text(u"MouseDown", 2, 0, -5, 7)}},
        {WM_MBUTTONUP, 0, pointLParam(3, -40), {text(u"MouseUp", 3, 0, 3, -40)}},
        {WM_MOUSEWHEEL, wheelWParam(240), pointLParam(9, 9), {text(u"MouseWheel", 2)}},
        {WM_MOUSEWHEEL, wheelWParam(-120), 0, {text(u"MouseWheel", -1)}},
        {WM_MOUSEWHEEL, wheelWParam(60), 0, {text(u"MouseWheel", 0)}},
        {WM_MOUSEWHEEL, wheelWParam(-359), 0, {text(u"MouseWheel", -2)}},
        {WM_PAINT, 0, 0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(translate(c.message, c.wParam, c.lParam), c.events) << std::hex << c.message;
}

TEST_F(MessageTranslation, ModifierKeysAreSplitByScanCode) {
    struct Case {
        int32_t wParam, scan;
        bool extended;
        int32_t key;
    };
    // Shift's two scan codes give 160 and 161, and Control and Alt are told apart by the extended
    // flag (162/163 and 164/165); any other key comes back unchanged.
    const Case cases[] = {
        {VK_SHIFT, 0x2A, false, 160},   {VK_SHIFT, 0x36, false, 161},
        {VK_CONTROL, 0x1D, false, 162}, {VK_CONTROL, 0x1D, true, 163},
        {VK_MENU, 0x38, false, 164},    {VK_MENU, 0x38, true, 165},
        {VK_CONTROL, 0x38, true, 165}, // the scan code decides, whatever wParam says
        {'Q', 0x10, false, 'Q'},        {VK_LWIN, 0x5B, true, VK_LWIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mapModifierKey(static_cast<uint64_t>(c.wParam),
                                 keyLParam(c.scan, c.extended, false, false)),
                  c.key);
}

TEST_F(MessageTranslation, ButtonsCaptureAndReleaseThePointer) {
    translate(WM_LBUTTONDOWN, 0, pointLParam(1, 1));
    // A press captures the pointer to the window and the release frees it; capture lets moves
    // outside the client area still reach the window.
    EXPECT_EQ(driver->capturedWindow, window);
    translate(WM_LBUTTONUP, 0, pointLParam(1, 1));
    EXPECT_EQ(driver->capturedWindow, nullptr);
}

TEST_F(MessageTranslation, PointerTrackingEntersBeforeTheMoveAndLeavesWithTheLastPosition) {
    // The first move starts tracking, so MouseEnter comes before MouseMove at the same point.
    EXPECT_EQ(
        translate(WM_MOUSEMOVE, 0, pointLParam(5, 6)),
        (std::vector<String>{text(u"MouseEnter", 0, 0, 5, 6), text(u"MouseMove", 0, 0, 5, 6)}));
    EXPECT_EQ(translate(WM_MOUSEMOVE, 0, pointLParam(7, 8)),
              (std::vector<String>{text(u"MouseMove", 0, 0, 7, 8)}));
    // Captured moves outside the client area leave the window but still move.
    driver->pointerScreenX = 640, driver->pointerScreenY = 12;
    // The driver now reports the pointer at (640, 12), which counts as outside the window, so
    // MouseLeave is emitted ahead of the move.
    EXPECT_EQ(translate(WM_MOUSEMOVE, 0, pointLParam(640, 12)),
              (std::vector<String>{text(u"MouseLeave", 0, 0, 640, 12),
                                   text(u"MouseMove", 0, 0, 640, 12)}));
    // Already left, so a further move outside emits only the move.
    EXPECT_EQ(translate(WM_MOUSEMOVE, 0, pointLParam(-3, 12)),
              (std::vector<String>{text(u"MouseMove", 0, 0, -3, 12)}));
    // Moving back inside starts tracking again; its events are not checked.
    translate(WM_MOUSEMOVE, 0, pointLParam(100, 100));
    driver->pointerScreenX = 639, driver->pointerScreenY = 479;
    // WM_MOUSELEAVE carries no point, so the leave takes its position from the driver's pointer,
    // here (639, 479).
    EXPECT_EQ(translate(WM_MOUSELEAVE), (std::vector<String>{text(u"MouseLeave", 0, 0, 639, 479)}));
    EXPECT_EQ(trackedWindow(), nullptr);
    EXPECT_EQ(translate(WM_MOUSELEAVE), std::vector<String>{}) << "only the tracked window leaves";
}

TEST_F(MessageTranslation, EventsCarryTheModifierFlagsRefreshedByThePump) {
    // Shift, Alt (VK_MENU) and the right system key are reported held.
    driver->heldKeys = {VK_SHIFT, VK_MENU, VK_RWIN};
    driver->post(window, WM_KEYDOWN, VK_SHIFT, keyLParam(0x2A, false, false, false));
    driver->post(window, WM_KEYDOWN, 'A', keyLParam(0x1E, false, false, false));
    recorded().clear();
    pollSystem();
    EXPECT_EQ(modifierFlags(), MODIFIER_SHIFT | MODIFIER_ALT | MODIFIER_SYSTEM);
    ASSERT_EQ(recorded().size(), 2u);
    // The key down for 'A' is the second event, and it carries mods 13, the value of SHIFT | ALT |
    // SYSTEM from the check above, set while the Shift message was pumped.
    EXPECT_EQ(recorded()[1], text(u"KeyDown", 65, 13));
    driver->heldKeys.clear();
    // The keys are now released, but the key up for 'A' is not a modifier key's message, so the
    // flags are not refreshed.
    driver->post(window, WM_KEYUP, 'A', keyLParam(0x1E, false, true, true));
    pollSystem();
    EXPECT_EQ(modifierFlags(), 13) << "only the modifier keys' own messages refresh the flags";
}

TEST_F(MessageTranslation, WindowProceduresReceiveTheirWindowsMessages) {
    std::vector<uint32_t> seen;
    setWindowProcedure(window, [&](const TWindowMessage& m) { seen.push_back(m.message); });
    driver->post(window, WM_PAINT);
    // A handle with no procedure set, so its close goes through translation instead.
    driver->post(reinterpret_cast<TWindowHandle>(0x2000), WM_CLOSE);
    recorded().clear();
    pollSystem();
    clearWindowProcedure(window);
    // The procedure receives only its own window's message.
    EXPECT_EQ(seen, std::vector<uint32_t>{WM_PAINT});
    EXPECT_EQ(recorded(), std::vector<String>{text(u"AppTerminate")}) << "no procedure: translated";
}

TEST_F(MessageTranslation, AClosedWindowIsNoLongerTracked) {
    // Gives the window a procedure that clearWindowProcedure can remove below; the translate calls
    // still go straight to the translation.
    setWindowProcedure(window, [](const TWindowMessage&) {});
    translate(WM_MOUSEMOVE, 0, pointLParam(5, 6));
    ASSERT_EQ(trackedWindow(), window);
    // The window closes under the pointer and a new one opens with the same handle.
    clearWindowProcedure(window);
    // Clearing the procedure drops the tracked window.
    EXPECT_EQ(trackedWindow(), nullptr);
    // The handle is the same, but tracking was dropped, so the next move enters again.
    EXPECT_EQ(
        translate(WM_MOUSEMOVE, 0, pointLParam(9, 9)),
        (std::vector<String>{text(u"MouseEnter", 0, 0, 9, 9), text(u"MouseMove", 0, 0, 9, 9)}))
        << "the pointer enters the new window";
    // Ends tracking, so trackedWindow is null again when the test ends.
    translate(WM_MOUSELEAVE);
}
