// Tick timers: periodic ticks counted and reported on the main thread while it pumps.
#pragma once

#include "system/event.h"

namespace tandrel {

// A periodic timer. The platform's timer thread only posts a message carrying the
// timer's id; the main thread's pump counts the tick and emits its event.
class TTickTimer : public Object, public std::enable_shared_from_this<TTickTimer> {
public:
    // A running timer ticking every 1000 / hertz milliseconds (truncated; 0 above
    // 1000 Hz). Each tick emits event, or a fresh TimerTick event when it is null.
    [[nodiscard]] static Ref<TTickTimer> create(float hertz, Ref<TEvent> event = nullptr);

    // Ticks counted so far.
    [[nodiscard]] int32_t ticks() const { return ticks_; }
    // Stops the ticks and lets go of the event; a second stop does nothing.
    void stop();
    // Counts one tick and emits its event; called by the tick delivery.
    void fire();
    // Pumps until at least one tick has come since the last call; returns how many.
    int32_t waitTicks();

    // The period asked of the platform, in milliseconds.
    [[nodiscard]] int32_t periodMillis() const { return period_; }

private:
    int32_t ticks_ = 0;     // ticks counted so far
    int32_t lastTicks_ = 0; // ticks at the end of the last waitTicks
    Ref<TTickTimer> self_;  // keeps a running timer alive
    Ref<TEvent> event_;     // emitted on every tick; null: a fresh TimerTick
    int32_t timerId_ = 0;   // our id for the platform's ticks; 0 when stopped
    int32_t period_ = 0;
};

// Starts the module (the system module first). Safe to call again.
void startTimers();

// Module-level forms.
[[nodiscard]] Ref<TTickTimer> createTimer(float hertz, Ref<TEvent> event = nullptr);
[[nodiscard]] int32_t timerTicks(const Ref<TTickTimer>& timer);
int32_t waitTimer(const Ref<TTickTimer>& timer);
int32_t stopTimer(const Ref<TTickTimer>& timer);

} // namespace tandrel
