/*
 * Plays the platform for tests without blocking. Pumps drain the script queue through
 * processWindowMessage, and time moves only through advanceMillis, which delayMillis and idle
 * waits call. Timer ticks come from no thread: advanceMillis queues them as null-window
 * WM_TIMER_TICK messages, which reach the timer module on the next pump as real ones would.
 * Dialogs and requesters answer from public fields and append their texts to records.
 */
#include "system/virtual_system_driver.h"

#include <algorithm>

namespace tandrel {

void TVirtualSystemDriver::pollSystem() {
    ++pumps;
    // Messages posted while these are handled wait for the next pump, as on a real queue.
    std::deque<TWindowMessage> pending;
    pending.swap(script);
    for (const auto& message : pending) processWindowMessage(message);
}

void TVirtualSystemDriver::waitSystem() {
    // A scripted queue is delivered without moving the clock. Example: with a 10 ms timer started
    // at clock 0 and waitStepMillis 1, the tenth idle wait queues a tick, and the poll below
    // delivers it.
    if (script.empty()) advanceMillis(waitStepMillis);
    pollSystem();
}

int32_t TVirtualSystemDriver::currentMillis() {
    return static_cast<int32_t>(clock);
}
void TVirtualSystemDriver::delayMillis(int32_t ms) {
    advanceMillis(ms > 0 ? ms : 0);
}

void TVirtualSystemDriver::movePointer(int32_t x, int32_t y) {
    pointerWindow = nullptr;
    pointerScreenX = x;
    pointerScreenY = y;
}

void TVirtualSystemDriver::movePointerInWindow(TWindowHandle window, int32_t x, int32_t y) {
    pointerWindow = window;
    pointerScreenX = x;
    pointerScreenY = y;
}

void TVirtualSystemDriver::setPointerVisible(int32_t visible) {
    // Keeps the counter at 0 (shown) or -1 (hidden): from 0 a show goes to 1 and is undone back to
    // 0, while a hide goes to -1 and stays.
    pointerCounter += visible ? 1 : -1;
    if (pointerCounter != 0 && pointerCounter != -1) pointerCounter += visible ? -1 : 1;
}

void TVirtualSystemDriver::showNotice(const String& text, int32_t) {
    notices.push_back(text);
}
int32_t TVirtualSystemDriver::askOkCancel(const String& text, int32_t) {
    notices.push_back(text);
    return answer;
}
int32_t TVirtualSystemDriver::askYesNoCancel(const String& text, int32_t) {
    notices.push_back(text);
    return answer;
}
String TVirtualSystemDriver::requestFilePath(const String& title, const String&, int32_t,
                                             const String&) {
    notices.push_back(title);
    return chosenPath;
}
String TVirtualSystemDriver::requestFolderPath(const String& title, const String&) {
    notices.push_back(title);
    return chosenPath;
}
void TVirtualSystemDriver::openWithShell(const String& target) {
    shellTargets.push_back(target);
}

bool TVirtualSystemDriver::windowClientSize(TWindowHandle window, int32_t& width, int32_t& height) {
    const auto at = windows.find(window);
    if (at == windows.end()) return false;
    width = at->second.first;
    height = at->second.second;
    return true;
}

bool TVirtualSystemDriver::cursorClientPosition(TWindowHandle window, int32_t& x, int32_t& y) {
    if (!windows.count(window)) return false;
    x = pointerScreenX;
    y = pointerScreenY;
    return true;
}

void TVirtualSystemDriver::setMouseCapture(TWindowHandle window, bool capture) {
    capturedWindow = capture ? window : nullptr;
}

bool TVirtualSystemDriver::isKeyHeld(int32_t virtualKey) {
    return heldKeys.count(virtualKey) > 0;
}

bool TVirtualSystemDriver::startTimerTicks(int32_t id, int32_t periodMillis) {
    timers[id] = Timer{periodMillis, clock};
    return true;
}

void TVirtualSystemDriver::stopTimerTicks(int32_t id) {
    timers.erase(id);
}

void TVirtualSystemDriver::post(const TWindowMessage& message) {
    script.push_back(message);
}

void TVirtualSystemDriver::post(TWindowHandle window, uint32_t message, uint64_t wParam,
                                int64_t lParam) {
    script.push_back(TWindowMessage{window, message, wParam, lParam});
}

void TVirtualSystemDriver::addWindow(TWindowHandle window, int32_t width, int32_t height) {
    windows[window] = {width, height};
}

void TVirtualSystemDriver::advanceMillis(int32_t ms) {
    if (ms <= 0) return;
    // Every tick that falls due on the way, by its time after the present reading and, at
    // one time, by timer id; then the clock moves in one step.
    struct Due {
        uint32_t after;
        int32_t id;
    };
    std::vector<Due> due;
    for (auto& [id, timer] : timers) {
        // A period of 0 counts as 1 ms so that the loop ends.
        const auto period = static_cast<uint32_t>(std::max(timer.periodMillis, 1));
        // Unsigned subtraction stays right across a clock wrap. Example: period 10, lastTick 0,
        // clock 3 and ms 25 give waited 3 and ticks due after 7 and 17; lastTick becomes 20.
        const uint32_t waited = clock - timer.lastTick; // below one period
        for (uint32_t next = waited < period ? period - waited : 1;
             next <= static_cast<uint32_t>(ms); next += period) {
            due.push_back({next, id});
            timer.lastTick = clock + next;
        }
    }
    // The stable sort keeps ascending id order among ticks due at one time, because the map is
    // walked in id order.
    std::stable_sort(due.begin(), due.end(),
                     [](const Due& a, const Due& b) { return a.after < b.after; });
    clock += static_cast<uint32_t>(ms);
    // Posted after the clock has moved, so every tick handler reads the final time, and queued
    // behind any messages already scripted.
    for (const Due& tick : due) post(nullptr, WM_TIMER_TICK, static_cast<uint64_t>(tick.id));
}

} // namespace tandrel
