// The system driver: the one object through which the program reaches the platform's
// general services (message pump, clock, pointer, message boxes, requesters, shell), and
// the module-level operations that forward to it.
#pragma once

#include <functional>

#include "runtime/text.h"
#include "system/window_message.h"

namespace tandrel {

// Abstract driver; every operation of this class itself raises
// "Attempt to call abstract method".
class TSystemDriver : public Object {
public:
    // Pumps every pending window message of this thread, then returns.
    virtual void pollSystem();
    // Waits until at least one message is pending, then pumps as pollSystem does.
    virtual void waitSystem();
    // Milliseconds since the system started; wraps in 32 bits, compare by subtraction.
    [[nodiscard]] virtual int32_t currentMillis();
    // Sleeps for ms milliseconds.
    virtual void delayMillis(int32_t ms);
    // Puts the pointer at client (x, y) of the focused window, or at screen (x, y).
    virtual void movePointer(int32_t x, int32_t y);
    // Puts the pointer at client (x, y) of a given live window, whichever window has the
    // focus (a window that has just opened may not have it yet).
    virtual void movePointerInWindow(TWindowHandle window, int32_t x, int32_t y);
    // Shows (1) or hides (0) the pointer; repeated calls with one value change nothing.
    virtual void setPointerVisible(int32_t visible);
    // A message box with an OK button; serious picks the warning icon.
    virtual void showNotice(const String& text, int32_t serious);
    // A message box with OK and Cancel: 1 for OK, else 0.
    [[nodiscard]] virtual int32_t askOkCancel(const String& text, int32_t serious);
    // A message box with Yes, No and Cancel: 1, 0 or -1 (also for Escape and closing).
    [[nodiscard]] virtual int32_t askYesNoCancel(const String& text, int32_t serious);
    // A file chooser; filter is "Name:ext,ext;Name:ext" or "ext". Empty when cancelled.
    [[nodiscard]] virtual String requestFilePath(const String& title, const String& filter,
                                                 int32_t save, const String& initialPath);
    // A folder chooser. Empty when cancelled.
    [[nodiscard]] virtual String requestFolderPath(const String& title, const String& initialPath);
    // Opens a document or address with the desktop's default program.
    virtual void openWithShell(const String& target);

    // Window services that the message translation needs.

    // The client size of a window; false when the window is unknown.
    virtual bool windowClientSize(TWindowHandle window, int32_t& width, int32_t& height);
    // The pointer's position in a window's client coordinates; false when unknown.
    virtual bool cursorClientPosition(TWindowHandle window, int32_t& x, int32_t& y);
    // Captures the mouse to a window while a button is held, or releases it.
    virtual void setMouseCapture(TWindowHandle window, bool capture);
    // True while a key (a virtual-key code) is held, as the platform sees it now.
    [[nodiscard]] virtual bool isKeyHeld(int32_t virtualKey);

    // Timer ticks: the platform posts a WM_TIMER_TICK thread message carrying id every
    // periodMillis milliseconds from a thread of its own. False when refused.
    virtual bool startTimerTicks(int32_t id, int32_t periodMillis);
    // Stops the ticks of id; messages already posted still arrive and are dropped.
    virtual void stopTimerTicks(int32_t id);
};

// The platform's own driver (SDL on Linux); made by startSystem unless a driver was set.
[[nodiscard]] Ref<TSystemDriver> createPlatformSystemDriver();

// Starts the system module: the events module, then the platform's driver. Safe to call
// again; when the platform's driver cannot start, its error is raised and the next call
// tries again.
void startSystem();
// Replaces the driver (the virtual driver of the tests, for instance).
void setSystemDriver(Ref<TSystemDriver> driver);
// The current driver; starts the module when needed.
[[nodiscard]] TSystemDriver& systemDriver();

// The driver's pollSystem, unless a pump is already running on this thread. A pending
// SIGINT or SIGTERM raises "Received Signal" here (see checkSignal).
void pollSystem();
// The driver's waitSystem, unless a pump is already running on this thread; a pending signal
// raises before the wait and after it (a signal alone does not end the wait).
void waitSystem();
[[nodiscard]] int32_t currentMillis();
void delayMillis(int32_t ms);
void movePointer(int32_t x, int32_t y);
// The driver's movePointerInWindow: the pointer at client (x, y) of that window.
void movePointerInWindow(TWindowHandle window, int32_t x, int32_t y);
void showPointer();
void hidePointer();
void showNotice(const String& text, int32_t serious = 0);
[[nodiscard]] int32_t askOkCancel(const String& text, int32_t serious = 0);
[[nodiscard]] int32_t askYesNoCancel(const String& text, int32_t serious = 0);
[[nodiscard]] String requestFilePath(const String& title, const String& filter = {},
                                     int32_t save = 0, const String& initialPath = {});
[[nodiscard]] String requestFolderPath(const String& title, const String& initialPath = {});
void openWithShell(const String& target);
// The local date as "%d %b %Y" (for example "06 Dec 2026").
[[nodiscard]] String currentDateText();
// The local time as "%H:%M:%S".
[[nodiscard]] String currentTimeText();

// What a window does with its messages (a graphics window's procedure, for instance).
using TWindowProcedure = std::function<void(const TWindowMessage&)>;
// Gives a window its procedure; without one a window's messages are only translated into
// events. An empty procedure raises "Attempt to call uninitialized function pointer" and
// leaves the window's former procedure in place.
void setWindowProcedure(TWindowHandle window, TWindowProcedure procedure);
// Forgets a window's procedure, as the window closes; pointer tracking forgets it too.
void clearWindowProcedure(TWindowHandle window);

// Handles one pumped message: timer ticks reach their timer; key messages of the modifier
// keys refresh the modifier flags; everything else goes to its window's procedure, or is
// translated into events. Drivers call this for every message they pump.
void processWindowMessage(const TWindowMessage& message);

// Called for each WM_TIMER_TICK message; set by the timer module.
void setTimerTickHandler(std::function<void(int32_t id)> handler);

} // namespace tandrel
