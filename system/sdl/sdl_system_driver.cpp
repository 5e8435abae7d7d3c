#include "system/sdl/sdl_system_driver.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>

#include "runtime/application.h"
#include "runtime/error.h"
#include "system/sdl/desktop_dialogs.h"
#include "system/sdl/sdl_key_table.h"
#include "system/sdl/sdl_messages.h"

namespace tandrel {

namespace {

// The Windows message-box button ids, which the boxes return.
constexpr int32_t ID_OK = 1;
constexpr int32_t ID_CANCEL = 2;
constexpr int32_t ID_YES = 6;
constexpr int32_t ID_NO = 7;

// The button sets of the message boxes.
enum BoxButtons : int32_t {
    BOX_OK,
    BOX_OK_CANCEL,
    BOX_YES_NO_CANCEL,
};

// The event type that carries timer ticks, registered once for the process.
uint32_t tickEventType() {
    static const uint32_t type = SDL_RegisterEvents(1);
    return type == static_cast<uint32_t>(-1) ? 0 : type;
}

using TickClock = std::chrono::steady_clock;

// When the next tick of one running tick id falls due.
struct TickSchedule {
    int32_t id; // the id the tick message carries
    TickClock::duration period;
    TickClock::time_point due; // a whole number of periods after the start
};

// The schedules of every driver, by a key that no later timer reuses, shared with SDL's
// timer thread. Never destroyed: that thread may still run while statics go at exit.
struct TickSchedules {
    std::mutex lock;
    std::map<uintptr_t, TickSchedule> running;
    uintptr_t lastKey = 0;
};

TickSchedules& tickSchedules() {
    static auto* schedules = new TickSchedules;
    return *schedules;
}

// Runs on SDL's timer thread: posts the id, touching nothing of the program, and asks to
// be called again when the next tick is due (at least 1 ms on, so a late thread catches up
// tick by tick). SDL would count the period from this late call: the rate would sink.
Uint32 postTick(Uint32, void* key) {
    auto& schedules = tickSchedules();
    const std::lock_guard hold(schedules.lock);
    const auto at = schedules.running.find(reinterpret_cast<uintptr_t>(key));
    if (at == schedules.running.end()) return 0; // stopped meanwhile: SDL drops the timer
    TickSchedule& schedule = at->second;
    SDL_Event event{};
    event.type = tickEventType();
    event.user.code = schedule.id;
    SDL_PushEvent(&event);
    schedule.due += schedule.period;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(schedule.due - TickClock::now());
    return static_cast<Uint32>(std::max<int64_t>(1, left.count()));
}

// What a dialog left behind: input and ticks from the moment it opened.
struct DialogTime {
    Uint32 opened;     // SDL's time stamp when it opened
    uint32_t tickType; // the event type of timer ticks
};

// Drops the presses, moves, typing and timer ticks that came while a dialog was open, as a
// modal box of the system swallows them; releases stay, so nothing stays held.
int keepUnlessDuringDialog(void* context, SDL_Event* event) {
    const auto& dialog = *static_cast<const DialogTime*>(context);
    if (static_cast<int32_t>(event->common.timestamp - dialog.opened) < 0) return 1;
    switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL:
        return 0;
    default:
        return event->type == dialog.tickType ? 0 : 1;
    }
}

// Keeps every event but a window's focus loss.
int keepUnlessFocusLoss(void*, SDL_Event* event) {
    return !(event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_FOCUS_LOST);
}

bool displayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

} // namespace

Ref<TSystemDriver> createPlatformSystemDriver() {
    return std::make_shared<TSDLSystemDriver>();
}

TSDLSystemDriver::TSDLSystemDriver(StartSubSystem start) {
    if (!start) start = SDL_InitSubSystem;
    // The runtime handles the signals itself. Unless the graphics layer says otherwise, a
    // full-screen window stays up when the focus goes, and the click that focuses a window
    // reaches it (SDL would drop a click that comes within 10 ms of the focus).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHintWithPriority(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1", SDL_HINT_DEFAULT);
    // Without events every wait would return at once: the program would spin.
    if (start(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) throw Error(MSG_NO_EVENT_SYSTEM);
    subsystems_ |= SDL_INIT_EVENTS | SDL_INIT_TIMER;
    if (displayAvailable() && start(SDL_INIT_VIDEO) == 0) {
        subsystems_ |= SDL_INIT_VIDEO;
        video_ = true;
        SDL_StartTextInput();
    }
    (void)tickEventType(); // registered before a timer thread can read it
}

TSDLSystemDriver::~TSDLSystemDriver() {
    while (!timers_.empty()) stopTimerTicks(timers_.begin()->first);
    if (subsystems_) SDL_QuitSubSystem(subsystems_);
}

void TSDLSystemDriver::pollSystem() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) dispatch(event);
}

void TSDLSystemDriver::waitSystem() {
    SDL_Event event;
    // SDL_WaitEvent fails only when the event queue is down.
    if (!SDL_WaitEvent(&event)) throw Error(MSG_NO_EVENT_SYSTEM);
    dispatch(event);
    pollSystem();
}

void TSDLSystemDriver::dispatch(const SDL_Event& event) {
    // Key state first, so that a modifier's own message already sees it held.
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        const SDL_Scancode scancode = event.key.keysym.scancode;
        if (scancode >= 0 && scancode < SDL_NUM_SCANCODES)
            held_[scancode] = event.type == SDL_KEYDOWN;
    }
    const uint32_t id = eventWindowId(event);
    SDL_Window* window = id != 0 && video_ ? SDL_GetWindowFromID(id) : nullptr;
    if (window) windowIds_[window] = id;
    for (const TWindowMessage& message : windowMessagesOf(event, window, tickEventType())) {
        // Activation is the application's: the focus passing between its own windows
        // changes nothing.
        if (message.message == WM_ACTIVATEAPP) {
            const bool active = message.wParam != 0;
            if (!active && SDL_GetKeyboardFocus()) continue;
            if (active == active_) continue;
            active_ = active;
        }
        processWindowMessage(message);
    }
}

int32_t TSDLSystemDriver::currentMillis() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t millis =
        static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
    return static_cast<int32_t>(static_cast<uint32_t>(millis));
}

void TSDLSystemDriver::delayMillis(int32_t ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    else
        std::this_thread::yield();
}

void TSDLSystemDriver::movePointer(int32_t x, int32_t y) {
    if (!video_) return;
    if (SDL_Window* focused = SDL_GetKeyboardFocus())
        SDL_WarpMouseInWindow(focused, x, y);
    else
        SDL_WarpMouseGlobal(x, y);
}

void TSDLSystemDriver::movePointerInWindow(TWindowHandle window, int32_t x, int32_t y) {
    if (video_ && window) SDL_WarpMouseInWindow(static_cast<SDL_Window*>(window), x, y);
}

void TSDLSystemDriver::setPointerVisible(int32_t visible) {
    pointerCounter_ += visible ? 1 : -1;
    if (pointerCounter_ != 0 && pointerCounter_ != -1) pointerCounter_ += visible ? -1 : 1;
    if (video_) SDL_ShowCursor(pointerCounter_ >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

void TSDLSystemDriver::modal(const std::function<void()>& dialog) {
    SDL_Window* focused = video_ ? SDL_GetKeyboardFocus() : nullptr;
    // The button-down that opened the dialog captured the pointer for our window: the
    // dialog could not be answered with the mouse.
    if (video_) SDL_CaptureMouse(SDL_FALSE);
    SDL_PumpEvents(); // what came before the dialog keeps its earlier time stamp
    const DialogTime time{SDL_GetTicks(), tickEventType()};
    dialog();
    SDL_PumpEvents();
    SDL_FilterEvents(keepUnlessDuringDialog, const_cast<DialogTime*>(&time));
    if (!focused) return;
    SDL_SetWindowInputFocus(focused);
    // The dialog belongs to the application: its taking the focus is no deactivation.
    SDL_PumpEvents();
    SDL_FilterEvents(keepUnlessFocusLoss, nullptr);
}

int32_t TSDLSystemDriver::messageBox(const String& text, int32_t serious, int32_t buttons) {
    SDL_MessageBoxButtonData choices[3];
    int count = 0;
    switch (buttons) {
    case BOX_OK:
        choices[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT |
                                SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                            ID_OK, "OK"};
        break;
    case BOX_OK_CANCEL:
        choices[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, ID_OK, "OK"};
        choices[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, ID_CANCEL, "Cancel"};
        break;
    default:
        choices[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, ID_YES, "Yes"};
        choices[count++] = {0, ID_NO, "No"};
        choices[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, ID_CANCEL, "Cancel"};
        break;
    }
    const std::string caption = desktopText(applicationTitle());
    const std::string message = desktopText(text);
    int chosen = -1;            // stays -1 when the box is closed or cannot be shown
    if (!video_) return chosen; // no display to show it on
    modal([&] {
        SDL_MessageBoxData box{};
        box.flags =
            static_cast<Uint32>(serious ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION) |
            SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
        // No owner window: SDL then falls back to the desktop's zenity when it cannot draw
        // a box of its own (that needs the X core fonts); with an owner it would not.
        box.window = nullptr;
        box.title = caption.c_str();
        box.message = message.c_str();
        box.numbuttons = count;
        box.buttons = choices;
        if (SDL_ShowMessageBox(&box, &chosen) != 0) chosen = -1;
    });
    return chosen;
}

void TSDLSystemDriver::showNotice(const String& text, int32_t serious) {
    (void)messageBox(text, serious, BOX_OK);
}

int32_t TSDLSystemDriver::askOkCancel(const String& text, int32_t serious) {
    return messageBox(text, serious, BOX_OK_CANCEL) == ID_OK ? 1 : 0;
}

int32_t TSDLSystemDriver::askYesNoCancel(const String& text, int32_t serious) {
    switch (messageBox(text, serious, BOX_YES_NO_CANCEL)) {
    case ID_YES:
        return 1;
    case ID_NO:
        return 0;
    default:
        return -1;
    }
}

String TSDLSystemDriver::requestFilePath(const String& title, const String& filter, int32_t save,
                                         const String& initialPath) {
    String path;
    modal([&] { path = chooseFile(title, filter, save != 0, initialPath); });
    return path;
}

String TSDLSystemDriver::requestFolderPath(const String& title, const String& initialPath) {
    String path;
    modal([&] { path = chooseFolder(title, initialPath); });
    return path;
}

void TSDLSystemDriver::openWithShell(const String& target) {
    (void)openDetached(narrowText(target)); // a failure is not reported
}

SDL_Window* TSDLSystemDriver::liveWindow(TWindowHandle window) {
    const auto known = windowIds_.find(window);
    if (known == windowIds_.end() || !video_) return nullptr;
    SDL_Window* live = SDL_GetWindowFromID(known->second);
    if (live == window) return live;
    windowIds_.erase(known); // destroyed since
    return nullptr;
}

bool TSDLSystemDriver::windowClientSize(TWindowHandle window, int32_t& width, int32_t& height) {
    SDL_Window* live = liveWindow(window);
    if (!live) return false;
    SDL_GetWindowSize(live, &width, &height);
    return true;
}

bool TSDLSystemDriver::cursorClientPosition(TWindowHandle window, int32_t& x, int32_t& y) {
    SDL_Window* live = liveWindow(window);
    if (!live) return false;
    if (SDL_GetMouseFocus() == live) {
        SDL_GetMouseState(&x, &y);
        return true;
    }
    int screenX = 0, screenY = 0, windowX = 0, windowY = 0;
    SDL_GetGlobalMouseState(&screenX, &screenY);
    SDL_GetWindowPosition(live, &windowX, &windowY);
    x = screenX - windowX;
    y = screenY - windowY;
    return true;
}

void TSDLSystemDriver::setMouseCapture(TWindowHandle, bool capture) {
    // SDL captures for the window with the keyboard focus, the one that was clicked.
    if (video_) SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

bool TSDLSystemDriver::isKeyHeld(int32_t virtualKey) {
    const auto held = [this](SDL_Scancode scancode) { return held_[scancode]; };
    switch (virtualKey) {
    case VK_SHIFT:
        return held(SDL_SCANCODE_LSHIFT) || held(SDL_SCANCODE_RSHIFT);
    case VK_CONTROL:
        return held(SDL_SCANCODE_LCTRL) || held(SDL_SCANCODE_RCTRL);
    case VK_MENU:
        return held(SDL_SCANCODE_LALT) || held(SDL_SCANCODE_RALT);
    case VK_LSHIFT:
        return held(SDL_SCANCODE_LSHIFT);
    case VK_RSHIFT:
        return held(SDL_SCANCODE_RSHIFT);
    case VK_LCONTROL:
        return held(SDL_SCANCODE_LCTRL);
    case VK_RCONTROL:
        return held(SDL_SCANCODE_RCTRL);
    case VK_LMENU:
        return held(SDL_SCANCODE_LALT);
    case VK_RMENU:
        return held(SDL_SCANCODE_RALT);
    default:
        break;
    }
    const SDL_Keymod numLock = static_cast<SDL_Keymod>(SDL_GetModState() & KMOD_NUM);
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        if (!held_[scancode]) continue;
        SDL_Keysym key{};
        key.scancode = static_cast<SDL_Scancode>(scancode);
        key.sym = video_ ? SDL_GetKeyFromScancode(key.scancode) : SDLK_UNKNOWN;
        key.mod = numLock;
        if (keyCodeOf(key).virtualKey == virtualKey) return true;
    }
    return false;
}

bool TSDLSystemDriver::startTimerTicks(int32_t id, int32_t periodMillis) {
    // The Windows multimedia timer refuses a zero period as well.
    if (periodMillis < 1 || tickEventType() == 0 || !(subsystems_ & SDL_INIT_TIMER)) return false;
    stopTimerTicks(id);
    const auto period = std::chrono::milliseconds(periodMillis);
    auto& schedules = tickSchedules();
    uintptr_t key = 0;
    {
        const std::lock_guard hold(schedules.lock);
        key = ++schedules.lastKey;
        schedules.running[key] = TickSchedule{id, period, TickClock::now() + period};
    }
    const SDL_TimerID timer =
        SDL_AddTimer(static_cast<Uint32>(periodMillis), postTick, reinterpret_cast<void*>(key));
    if (timer == 0) {
        const std::lock_guard hold(schedules.lock);
        schedules.running.erase(key);
        return false;
    }
    timers_[id] = RunningTicks{timer, key};
    return true;
}

void TSDLSystemDriver::stopTimerTicks(int32_t id) {
    const auto running = timers_.find(id);
    if (running == timers_.end()) return;
    SDL_RemoveTimer(running->second.timer);
    {
        // A call already under way on the timer thread finishes first.
        auto& schedules = tickSchedules();
        const std::lock_guard hold(schedules.lock);
        schedules.running.erase(running->second.key);
    }
    timers_.erase(running);
}

} // namespace tandrel
