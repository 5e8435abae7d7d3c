// The step timer that paces dealing and the dealer's play.
#pragma once

#include <cstdint>

#include "runtime/object.h"

namespace blackjack {

class TStepTimer : public tandrel::Object {
public:
    // True when the clock has passed start + interval; then counts a tick and restarts
    // from the clock. Measures from the last tick, not from when the interval was set.
    bool tick();

    // A timer starting at the clock.
    [[nodiscard]] static tandrel::Ref<TStepTimer> create(int32_t interval);

    int32_t start = 0;    // clock at the last tick (or at creation)
    int32_t ticks = 0;    // ticks so far
    int32_t interval = 0; // milliseconds
};

} // namespace blackjack
