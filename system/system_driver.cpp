/*
 * Forwards the program's platform requests to one replaceable driver held in a lazily built module
 * state, and routes each pumped message. Callers reach the driver through systemDriver, which
 * starts the module on first use; setSystemDriver can swap it at any time. pollSystem and
 * waitSystem go through guardedPump, whose flag turns a pump nested inside a message handler into
 * a no-op. Drivers hand each message back to processWindowMessage, which sends timer ticks to the
 * timer module's handler and other messages to a window's procedure or to event translation.
 */
#include "system/system_driver.h"

#include <ctime>
#include <map>

#include "runtime/application.h"
#include "runtime/error.h"
#include "system/event.h"
#include "system/message_translation.h"

namespace tandrel {

void TSystemDriver::pollSystem() {
    abstractMethod();
}
void TSystemDriver::waitSystem() {
    abstractMethod();
}
int32_t TSystemDriver::currentMillis() {
    abstractMethod();
}
void TSystemDriver::delayMillis(int32_t) {
    abstractMethod();
}
void TSystemDriver::movePointer(int32_t, int32_t) {
    abstractMethod();
}
void TSystemDriver::movePointerInWindow(TWindowHandle, int32_t, int32_t) {
    abstractMethod();
}
void TSystemDriver::setPointerVisible(int32_t) {
    abstractMethod();
}
void TSystemDriver::showNotice(const String&, int32_t) {
    abstractMethod();
}
int32_t TSystemDriver::askOkCancel(const String&, int32_t) {
    abstractMethod();
}
int32_t TSystemDriver::askYesNoCancel(const String&, int32_t) {
    abstractMethod();
}
String TSystemDriver::requestFilePath(const String&, const String&, int32_t, const String&) {
    abstractMethod();
}
String TSystemDriver::requestFolderPath(const String&, const String&) {
    abstractMethod();
}
void TSystemDriver::openWithShell(const String&) {
    abstractMethod();
}
bool TSystemDriver::windowClientSize(TWindowHandle, int32_t&, int32_t&) {
    abstractMethod();
}
bool TSystemDriver::cursorClientPosition(TWindowHandle, int32_t&, int32_t&) {
    abstractMethod();
}
void TSystemDriver::setMouseCapture(TWindowHandle, bool) {
    abstractMethod();
}
bool TSystemDriver::isKeyHeld(int32_t) {
    abstractMethod();
}
bool TSystemDriver::startTimerTicks(int32_t, int32_t) {
    abstractMethod();
}
void TSystemDriver::stopTimerTicks(int32_t) {
    abstractMethod();
}

namespace {

struct SystemModule {
    bool started = false;
    Ref<TSystemDriver> driver;
    bool pumping = false; // the pump guard: a pump inside a pump returns at once
    std::map<TWindowHandle, TWindowProcedure> procedures;
    std::function<void(int32_t)> timerTickHandler;
};

SystemModule& module() {
    // A function-local static is built on first call, so the state exists whatever order static
    // initialisation takes.
    static SystemModule state;
    return state;
}

// Runs one pump with the guard set, also when the pump raises. An interrupting or
// terminating signal raises "Received Signal" before and after it.
template <class Pump>
void guardedPump(Pump pump) {
    auto& m = module();
    // A pump called from a handler of the running pump returns here without checking signals, so
    // only the outermost pump raises them.
    if (m.pumping) return;
    checkSignal();
    m.pumping = true;
    try {
        // systemDriver is called inside the try, so a failure to make the driver also clears the
        // flag.
        pump(systemDriver());
    } catch (...) {
        m.pumping = false;
        throw;
    }
    // Cleared before the second check so that a signal raised there leaves no pump marked as
    // running.
    m.pumping = false;
    checkSignal();
}

String formatNow(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[256];
    // strftime returns 0 when the text does not fit in 256 chars, which gives an empty string; the
    // time format gives 8 characters.
    const size_t n = std::strftime(buffer, sizeof buffer, format, &local);
    return widenText(std::string_view(buffer, n));
}

// Only the generic Shift, Control, Alt and Windows codes match; the left and right variants such
// as VK_LSHIFT do not.
bool isModifierKey(uint64_t key) {
    return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_LWIN ||
           key == VK_RWIN;
}

} // namespace

void startSystem() {
    auto& m = module();
    if (m.started) return;
    // Set before startEvents, so a call that reenters from it returns at once.
    m.started = true;
    startEvents();
    try {
        // A driver given earlier by setSystemDriver is kept.
        if (!m.driver) m.driver = createPlatformSystemDriver();
    } catch (...) {
        m.started = false;
        throw;
    }
}

void setSystemDriver(Ref<TSystemDriver> driver) {
    startEvents();
    // started is left unchanged, so a later startSystem still runs startEvents but keeps this
    // driver.
    module().driver = std::move(driver);
}

TSystemDriver& systemDriver() {
    if (!module().driver) startSystem();
    // Reached when the module is already started but holds no driver, as after
    // setSystemDriver(nullptr): startSystem then returns early and creates nothing.
    if (!module().driver) throw Error(MSG_NULL_OBJECT);
    return *module().driver;
}

void pollSystem() {
    guardedPump([](TSystemDriver& d) { d.pollSystem(); });
}
void waitSystem() {
    guardedPump([](TSystemDriver& d) { d.waitSystem(); });
}
int32_t currentMillis() {
    return systemDriver().currentMillis();
}
void delayMillis(int32_t ms) {
    systemDriver().delayMillis(ms);
}
void movePointer(int32_t x, int32_t y) {
    systemDriver().movePointer(x, y);
}
void movePointerInWindow(TWindowHandle window, int32_t x, int32_t y) {
    systemDriver().movePointerInWindow(window, x, y);
}
void showPointer() {
    systemDriver().setPointerVisible(1);
}
void hidePointer() {
    systemDriver().setPointerVisible(0);
}
void showNotice(const String& text, int32_t serious) {
    systemDriver().showNotice(text, serious);
}
int32_t askOkCancel(const String& text, int32_t serious) {
    return systemDriver().askOkCancel(text, serious);
}
int32_t askYesNoCancel(const String& text, int32_t serious) {
    return systemDriver().askYesNoCancel(text, serious);
}
String requestFilePath(const String& title, const String& filter, int32_t save,
                       const String& initialPath) {
    return systemDriver().requestFilePath(title, filter, save, initialPath);
}
String requestFolderPath(const String& title, const String& initialPath) {
    return systemDriver().requestFolderPath(title, initialPath);
}
void openWithShell(const String& target) {
    systemDriver().openWithShell(target);
}
String currentDateText() {
    return formatNow("%d %b %Y");
}
String currentTimeText() {
    return formatNow("%H:%M:%S");
}

void setWindowProcedure(TWindowHandle window, TWindowProcedure procedure) {
    if (!procedure) throw Error(MSG_NULL_FUNCTION);
    module().procedures[window] = std::move(procedure);
}

void clearWindowProcedure(TWindowHandle window) {
    module().procedures.erase(window);
    forgetTrackedWindow(window); // a later window may get the same handle
}

void setTimerTickHandler(std::function<void(int32_t)> handler) {
    module().timerTickHandler = std::move(handler);
}

void processWindowMessage(const TWindowMessage& message) {
    auto& m = module();
    if (message.message == WM_TIMER_TICK) {
        // The tick ends here and never reaches a window procedure; with no handler installed it is
        // dropped.
        if (m.timerTickHandler) m.timerTickHandler(static_cast<int32_t>(message.wParam));
        return;
    }
    const bool keyMessage = message.message == WM_KEYDOWN || message.message == WM_KEYUP ||
                            message.message == WM_SYSKEYDOWN || message.message == WM_SYSKEYUP;
    // The refresh runs before dispatch, so the procedure or the translation of this very key
    // message sees the updated flags.
    if (keyMessage && isModifierKey(message.wParam)) refreshModifierFlags();
    const auto procedure = m.procedures.find(message.window);
    if (procedure != m.procedures.end()) {
        // A copy runs because a handler that calls clearWindowProcedure erases the map entry,
        // which would destroy the function object while it executes.
        const TWindowProcedure handler = procedure->second; // it may clear itself
        handler(message);
    } else {
        translateWindowMessage(message.window, message.message, message.wParam, message.lParam,
                               nullptr);
    }
}

} // namespace tandrel
