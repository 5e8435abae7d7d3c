/*
 * Runs periodic timers whose ticks arrive as messages: create asks the driver for ticks under a
 * fresh id and records the timer in a map of weak references, and startTimers installs deliverTick
 * as the system module's tick handler. deliverTick finds the timer by id and calls fire, which
 * counts the tick and emits the event. A running timer holds a reference to itself, so it keeps
 * ticking after callers drop theirs, until stop removes the id and that reference.
 */
#include "system/timer.h"

#include <map>

#include "runtime/error.h"
#include "system/system_driver.h"

namespace tandrel {

namespace {

struct TimerModule {
    bool started = false;
    int32_t lastId = 0;
    std::map<int32_t, std::weak_ptr<TTickTimer>> live; // running timers by id
};

TimerModule& timers() {
    static TimerModule module;
    return module;
}

// A tick whose timer was stopped or released finds nothing and is dropped.
void deliverTick(int32_t id) {
    auto& live = timers().live;
    const auto at = live.find(id);
    if (at == live.end()) return;
    if (auto timer = at->second.lock()) timer->fire();
}

} // namespace

void startTimers() {
    auto& m = timers();
    if (m.started) return;
    m.started = true;
    startSystem();
    setTimerTickHandler(deliverTick);
}

Ref<TTickTimer> TTickTimer::create(float hertz, Ref<TEvent> event) {
    startTimers();
    auto timer = std::make_shared<TTickTimer>();
    timer->self_ = timer;
    timer->event_ = std::move(event);
    const double period = 1000.0 / static_cast<double>(hertz);
    // Example: 60 Hz gives 16.67, truncated to 16; 0 Hz gives infinity, and a negative or NaN rate
    // fails the test, so each of these gives 0.
    timer->period_ = period >= 0 && period < 2147483647.0 ? static_cast<int32_t>(period) : 0;
    auto& m = timers();
    const int32_t id = ++m.lastId;
    if (systemDriver().startTimerTicks(id, timer->period_)) {
        timer->timerId_ = id;
        m.live[id] = timer;
    }
    return timer;
}

void TTickTimer::stop() {
    if (timerId_ == 0) return;
    systemDriver().stopTimerTicks(timerId_);
    timers().live.erase(timerId_);
    timerId_ = 0;
    event_ = nullptr;
    self_ = nullptr; // may release this timer: nothing may follow
}

void TTickTimer::fire() {
    ++ticks_;
    if (event_)
        event_->emit();
    else
        emitSystemEvent(EVENT_TIMER_TICK, shared_from_this(), ticks_);
}

int32_t TTickTimer::waitTicks() {
    int32_t n = 0;
    do {
        waitSystem();
        // Ticks fired before the call count too: with lastTicks_ 3 and ticks_ 5 after one pump, it
        // returns 2 at once.
        n = ticks_ - lastTicks_;
    } while (n == 0);
    lastTicks_ += n;
    return n;
}

Ref<TTickTimer> createTimer(float hertz, Ref<TEvent> event) {
    return TTickTimer::create(hertz, std::move(event));
}
int32_t timerTicks(const Ref<TTickTimer>& timer) {
    if (!timer) throw Error(MSG_NULL_OBJECT);
    return timer->ticks();
}
int32_t waitTimer(const Ref<TTickTimer>& timer) {
    if (!timer) throw Error(MSG_NULL_OBJECT);
    return timer->waitTicks();
}
int32_t stopTimer(const Ref<TTickTimer>& timer) {
    if (timer) timer->stop();
    return 0;
}

} // namespace tandrel
