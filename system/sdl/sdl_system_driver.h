// The system driver on SDL2: SDL's events pumped as window messages, the monotonic clock,
// the pointer, SDL's message boxes, the desktop's choosers and opener, and SDL's timer
// thread for timer ticks.
#pragma once

#include <SDL_events.h>
#include <SDL_timer.h>
#include <SDL_video.h>
#include <array>
#include <functional>
#include <map>

#include "system/system_driver.h"

namespace tandrel {

// What the driver raises when SDL's events and timers cannot start.
inline constexpr const char* MSG_NO_EVENT_SYSTEM = "Unable to start the platform's event system";

class TSDLSystemDriver : public TSystemDriver {
public:
    // How the driver starts SDL's subsystems: SDL_InitSubSystem's contract, 0 on success.
    using StartSubSystem = int (*)(Uint32 flags);

    // Starts SDL's events and timers, and its video when a display is there; without one
    // the clock, delays and timer ticks still work and the pump finds no window events.
    // Raises MSG_NO_EVENT_SYSTEM when the events and timers do not start. start stands in
    // for SDL_InitSubSystem (a test's way to make a start fail); null is SDL_InitSubSystem.
    explicit TSDLSystemDriver(StartSubSystem start = nullptr);
    // Stops the timer ticks and ends what the constructor started.
    ~TSDLSystemDriver() override;
    TSDLSystemDriver(const TSDLSystemDriver&) = delete;
    TSDLSystemDriver& operator=(const TSDLSystemDriver&) = delete;

    // Hands every pending SDL event, as window messages, to processWindowMessage.
    void pollSystem() override;
    // Waits for an SDL event, then pumps as pollSystem does. Raises MSG_NO_EVENT_SYSTEM
    // when SDL's events have stopped, instead of returning at once again and again.
    void waitSystem() override;
    // CLOCK_MONOTONIC in milliseconds, wrapped to 32 bits.
    int32_t currentMillis() override;
    void delayMillis(int32_t ms) override;
    // Warps into the window with the keyboard focus, else on the screen.
    void movePointer(int32_t x, int32_t y) override;
    // Warps into the given SDL_Window, whatever SDL reports as focused.
    void movePointerInWindow(TWindowHandle window, int32_t x, int32_t y) override;
    // The display-counter rule: the counter stays at 0 (shown) or -1 (hidden).
    void setPointerVisible(int32_t visible) override;
    // SDL message boxes captioned applicationTitle(); Return picks OK or Yes, Escape and
    // the close box Cancel.
    void showNotice(const String& text, int32_t serious) override;
    int32_t askOkCancel(const String& text, int32_t serious) override;
    int32_t askYesNoCancel(const String& text, int32_t serious) override;
    // The desktop's chooser (zenity, else kdialog); empty when cancelled or unavailable.
    String requestFilePath(const String& title, const String& filter, int32_t save,
                           const String& initialPath) override;
    String requestFolderPath(const String& title, const String& initialPath) override;
    // xdg-open, not waited for.
    void openWithShell(const String& target) override;

    bool windowClientSize(TWindowHandle window, int32_t& width, int32_t& height) override;
    bool cursorClientPosition(TWindowHandle window, int32_t& x, int32_t& y) override;
    void setMouseCapture(TWindowHandle window, bool capture) override;
    // As of the message being handled: the keys of the messages pumped so far.
    bool isKeyHeld(int32_t virtualKey) override;
    // SDL's timer thread pushes an event carrying id; the pump turns it into WM_TIMER_TICK.
    // The ticks fall due at whole periods from the start, so late wake-ups do not slow the
    // rate. Periods below 1 ms are refused.
    bool startTimerTicks(int32_t id, int32_t periodMillis) override;
    void stopTimerTicks(int32_t id) override;

    // True when SDL's video started, so that windows and message boxes can exist.
    [[nodiscard]] bool hasVideo() const { return video_; }

private:
    // Handles one SDL event: key state, focus bookkeeping, then its messages.
    void dispatch(const SDL_Event& event);
    // The window behind a handle, or null when it is no live window of SDL's.
    [[nodiscard]] SDL_Window* liveWindow(TWindowHandle window);
    // Runs a modal dialog of the desktop: lets go of the pointer's capture, remembers the
    // keyboard focus and gives it back afterwards, and drops the focus change the dialog
    // caused. Presses, moves, typing and timer ticks that came while it was open are dropped
    // (the ticks go on at their rate instead of arriving at once); releases still arrive.
    void modal(const std::function<void()>& dialog);
    // One message box; the id of the chosen button, or -1 for the close box.
    int32_t messageBox(const String& text, int32_t serious, int32_t buttons);

    uint32_t subsystems_ = 0;    // what SDL_InitSubSystem started
    bool video_ = false;         // video among them
    int32_t pointerCounter_ = 0; // the display counter of setPointerVisible
    bool active_ = false;        // the application has the focus (last WM_ACTIVATEAPP)
    std::array<bool, SDL_NUM_SCANCODES> held_{};  // keys held, by scancode, as last pumped
    std::map<TWindowHandle, uint32_t> windowIds_; // windows met in events, with their ids
    struct RunningTicks {
        SDL_TimerID timer; // SDL's timer
        uintptr_t key;     // its schedule's key
    };
    std::map<int32_t, RunningTicks> timers_; // every running tick id
};

} // namespace tandrel
