/*
 * Tests the input state module, fed by window messages posted on the fixture's driver and by
 * emitSystemEvent. It checks key and button hit counts, held state, the typed-character ring,
 * pointer and wheel, focus and close handling, the source filter and the blocking waits. SetUp
 * starts and enables input with no source filter, and TearDown disables it, so each test begins
 * with input listening. The queries see posted messages without an explicit pollSystem call.
 */
#include "system/input.h"
#include "system/message_translation.h"
#include "system/system_driver.h"
#include "virtual_system.h"

using namespace tandrel;

namespace {

class Input : public tandrel::test::VirtualSystemTest {
protected:
    void SetUp() override {
        VirtualSystemTest::SetUp();
        startInput();
        enableInput();
    }
    void TearDown() override {
        disableInput();
        VirtualSystemTest::TearDown();
    }
    // Posts a key message with scan code 0x10; the last keyLParam argument is true only for
    // WM_KEYUP.
    void key(uint32_t message, int32_t vk) {
        driver->post(window, message, static_cast<uint64_t>(vk),
                     keyLParam(0x10, false, false, message == WM_KEYUP));
    }
};

} // namespace

TEST_F(Input, APressBetweenQueriesCountsOnceAndAHeldKeyOnlyOnce) {
    key(WM_KEYDOWN, 'A');
    key(WM_KEYUP, 'A');
    // Both the down and the up arrive before the query, so the key is no longer held, but the
    // press is still counted.
    EXPECT_EQ(isKeyDown('A'), 0);
    EXPECT_EQ(keyHitCount('A'), 1);
    // Reading a hit count resets it to zero.
    EXPECT_EQ(keyHitCount('A'), 0);
    key(WM_KEYDOWN, 'B');
    EXPECT_EQ(keyHitCount('B'), 1);
    emitSystemEvent(EVENT_KEY_DOWN, nullptr, 'B'); // already held: nothing changes
    EXPECT_EQ(keyHitCount('B'), 0);
    EXPECT_EQ(isKeyDown('B'), 1);
    EXPECT_EQ(keyHitCount(300), 0) << "codes outside the table read as nothing";
    // A negative code is also outside the table; emitting it must not fail.
    emitSystemEvent(EVENT_KEY_DOWN, nullptr, -4);
}

TEST_F(Input, TypedCharactersWaitInARingOf256) {
    // 257 characters, one more than the ring holds.
    for (int32_t c = 1; c <= 257; ++c) emitSystemEvent(EVENT_KEY_CHAR, nullptr, c);
    for (int32_t c = 1; c <= 256; ++c) ASSERT_EQ(nextKeyChar(), c);
    EXPECT_EQ(nextKeyChar(), 0) << "the 257th was lost";
    emitSystemEvent(EVENT_KEY_CHAR, nullptr, 'z');
    // Once drained, the ring accepts characters again.
    EXPECT_EQ(nextKeyChar(), 'z');
}

TEST_F(Input, MouseButtonsPointerAndWheel) {
    driver->post(window, WM_LBUTTONDOWN, 0, pointLParam(30, 40));
    driver->post(window, WM_MOUSEMOVE, 0, pointLParam(-20, 900)); // captured: outside is fine
    // A delta of -240 is two notches down, which is stored as -2.
    driver->post(window, WM_MOUSEWHEEL, wheelWParam(-240));
    EXPECT_EQ(buttonHitCount(MOUSE_LEFT), 1);
    EXPECT_EQ(isButtonDown(MOUSE_LEFT), 1);
    EXPECT_EQ(pointerX(), -20);
    EXPECT_EQ(pointerY(), 900);
    EXPECT_EQ(wheelPosition(), -2);
    // flushMouse clears held buttons and the wheel but keeps the pointer position.
    flushMouse();
    EXPECT_EQ(isButtonDown(MOUSE_LEFT), 0);
    EXPECT_EQ(wheelPosition(), 0);
    EXPECT_EQ(pointerX(), -20) << "the pointer stays";
    emitSystemEvent(EVENT_MOUSE_ENTER, nullptr, 0, 0, 1, 1);
    EXPECT_EQ(pointerX(), -20) << "enter and leave do not move the pointer";
}

TEST_F(Input, FocusChangesClearEverythingAndCloseIsReadOnce) {
    key(WM_KEYDOWN, 'W');
    emitSystemEvent(EVENT_KEY_CHAR, nullptr, 'w');
    // wParam 0 deactivates the app: it is marked suspended, and held keys, hits and typed
    // characters are all cleared.
    driver->post(window, WM_ACTIVATEAPP, 0);
    EXPECT_EQ(isAppSuspended(), 1);
    EXPECT_EQ(isKeyDown('W'), 0);
    EXPECT_EQ(keyHitCount('W'), 0);
    EXPECT_EQ(nextKeyChar(), 0);
    driver->post(window, WM_ACTIVATEAPP, 1);
    EXPECT_EQ(isAppSuspended(), 0);
    driver->post(window, WM_CLOSE);
    // The close flag is cleared when it is read.
    EXPECT_EQ(takeAppTerminate(), 1);
    EXPECT_EQ(takeAppTerminate(), 0);
}

TEST_F(Input, TheSourceFilterOfTheFirstEnableHolds) {
    disableInput();
    auto a = std::make_shared<Object>(), b = std::make_shared<Object>();
    // Only the first enable's source is kept, so X (from b) and Y (no source) are both ignored
    // below.
    enableInput(a);
    enableInput(b);
    emitSystemEvent(EVENT_KEY_DOWN, b, 'X');
    emitSystemEvent(EVENT_KEY_DOWN, nullptr, 'Y');
    emitSystemEvent(EVENT_KEY_DOWN, a, 'Z');
    EXPECT_EQ(keyHitCount('X') + keyHitCount('Y'), 0);
    EXPECT_EQ(keyHitCount('Z'), 1);
    disableInput();
    emitSystemEvent(EVENT_KEY_DOWN, a, 'Z');
    EXPECT_EQ(isKeyDown('Z'), 0) << "disabled input ignores events";
    // Leaves input enabled, as SetUp did, for TearDown.
    enableInput();
}

TEST_F(Input, WaitsReturnTheLowestCodeHitInOnePump) {
    // Messages posted while a pump runs arrive with the next pump: the paint handled by the
    // wait's own flush posts what the first wait then delivers.
    std::vector<TWindowMessage> afterFlush;
    // Every message except WM_PAINT goes through the normal translation; a paint instead posts the
    // queued afterFlush messages, which arrive on the next pump.
    setWindowProcedure(window, [&](const TWindowMessage& m) {
        if (m.message != WM_PAINT)
            return translateWindowMessage(m.window, m.message, m.wParam, m.lParam, nullptr);
        for (const auto& next : afterFlush) driver->post(next);
    });
    afterFlush = {{window, WM_KEYDOWN, 'M', keyLParam(0x32, false, false, false)},
                  {window, WM_KEYDOWN, 'C', keyLParam(0x2E, false, false, false)}};
    key(WM_KEYDOWN, 'Z'); // before the flush: forgotten
    driver->post(window, WM_PAINT);
    // 'C' and 'M' are hit in the same pump, and 'C' (67) is lower than 'M' (77), so the wait
    // returns 'C'.
    EXPECT_EQ(waitForKey(), 'C');
    EXPECT_EQ(keyHitCount('M'), 1) << "the higher key keeps its hit";
    EXPECT_EQ(keyHitCount('Z'), 0);

    // This 'q' is already queued before the wait, yet the wait returns 'r': the wait's flush
    // discards it, as it did 'Z'.
    emitSystemEvent(EVENT_KEY_CHAR, nullptr, 'q');
    afterFlush = {{window, WM_CHAR, 'r', 0}};
    driver->post(window, WM_PAINT);
    EXPECT_EQ(waitForChar(), 'r');

    afterFlush = {{window, WM_RBUTTONDOWN, 0, pointLParam(1, 1)},
                  {window, WM_MBUTTONDOWN, 0, pointLParam(1, 1)}};
    driver->post(window, WM_PAINT);
    // Right and middle are pressed in one pump, and right has the lower code (2 against 3, the
    // data the translation gives them).
    EXPECT_EQ(waitForButton(), MOUSE_RIGHT);
    // Restores default handling for later tests.
    clearWindowProcedure(window);
}
