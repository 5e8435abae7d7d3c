/*
 * Counts intervals on the millisecond clock; tick is polled, and it returns true once an interval
 * has passed.
 */
#include "game/step_timer.h"

#include "system/system_driver.h"

namespace blackjack {

bool TStepTimer::tick() {
    const int32_t now = tandrel::currentMillis();
    if (now - (start + interval) <= 0) return false; // compared by subtraction: the clock wraps
    ++ticks;
    // It restarts from now, so a late tick shifts the later ones and missed intervals are not made
    // up.
    start = now;
    return true;
}

tandrel::Ref<TStepTimer> TStepTimer::create(int32_t interval) {
    auto timer = std::make_shared<TStepTimer>();
    timer->start = tandrel::currentMillis();
    timer->interval = interval;
    return timer;
}

} // namespace blackjack
