// A system driver for tests: a clock the test sets, scripted window messages that the
// pump delivers, windows of given sizes, and a record of what was asked of the platform.
#pragma once

#include <deque>
#include <map>
#include <set>
#include <vector>

#include "system/system_driver.h"

namespace tandrel {

class TVirtualSystemDriver : public TSystemDriver {
public:
    // Delivers every scripted message through processWindowMessage.
    void pollSystem() override;
    // As pollSystem; never blocks. When nothing is scripted it advances the clock by
    // waitStepMillis so that loops waiting on the clock come to an end.
    void waitSystem() override;
    int32_t currentMillis() override;
    // Advances the clock in one step instead of sleeping, as advanceMillis does.
    void delayMillis(int32_t ms) override;
    // Moves the pointer and records no window: the focused one, or the screen.
    void movePointer(int32_t x, int32_t y) override;
    // Moves the pointer and records the window it was placed in.
    void movePointerInWindow(TWindowHandle window, int32_t x, int32_t y) override;
    void setPointerVisible(int32_t visible) override;
    void showNotice(const String& text, int32_t serious) override;
    int32_t askOkCancel(const String& text, int32_t serious) override;
    int32_t askYesNoCancel(const String& text, int32_t serious) override;
    String requestFilePath(const String& title, const String& filter, int32_t save,
                           const String& initialPath) override;
    String requestFolderPath(const String& title, const String& initialPath) override;
    void openWithShell(const String& target) override;
    bool windowClientSize(TWindowHandle window, int32_t& width, int32_t& height) override;
    bool cursorClientPosition(TWindowHandle window, int32_t& x, int32_t& y) override;
    void setMouseCapture(TWindowHandle window, bool capture) override;
    bool isKeyHeld(int32_t virtualKey) override;
    bool startTimerTicks(int32_t id, int32_t periodMillis) override;
    void stopTimerTicks(int32_t id) override;

    // Scripting.

    // Queues a message for the next pump.
    void post(const TWindowMessage& message);
    // Queues a message built from its parts.
    void post(TWindowHandle window, uint32_t message, uint64_t wParam = 0, int64_t lParam = 0);
    // Gives a window a client size (a window is unknown until it has one).
    void addWindow(TWindowHandle window, int32_t width, int32_t height);
    // Moves the clock on by ms in one step and queues the tick messages of every running
    // timer that fell due on the way, in the order of their times.
    void advanceMillis(int32_t ms);

    uint32_t clock = 0;         // the clock's reading
    int32_t waitStepMillis = 1; // clock advance of an idle waitSystem
    int32_t pointerScreenX = 0; // the pointer, in the coordinates of every window
    int32_t pointerScreenY = 0;
    TWindowHandle pointerWindow = nullptr; // the window of the last placement; null: focused
    std::set<int32_t> heldKeys;            // keys isKeyHeld reports as held
    int32_t answer = 1;                    // what the message boxes return
    String chosenPath;                     // what the requesters return
    std::deque<TWindowMessage> script;     // messages waiting for the pump
    std::map<TWindowHandle, std::pair<int32_t, int32_t>> windows; // client sizes

    // Records.
    int32_t pumps = 0;          // pollSystem and waitSystem calls
    int32_t pointerCounter = 0; // the platform's show/hide display counter
    TWindowHandle capturedWindow = nullptr;
    std::vector<String> notices;      // texts of message boxes and requesters
    std::vector<String> shellTargets; // texts handed to openWithShell

    struct Timer {
        int32_t periodMillis;
        uint32_t lastTick;
    };
    std::map<int32_t, Timer> timers; // running timer ticks by id
};

} // namespace tandrel
