// The process-wide seeded pseudo-random generator: a multiplicative congruential
// generator modulo 2^31 - 1 with multiplier 48271. A given seed always gives the same
// sequence.
#pragma once

#include <cstdint>

namespace tandrel {

// Sets the state from a seed; the sign bit is dropped, and 0 or 2^31 - 1 become 4660.
void seedRandom(int32_t seed);
// The current state (1 .. 2147483646); 4660 before any seeding.
[[nodiscard]] int32_t randomSeed();
// A float in [0, 1) from one step: bits 4..27 of the state over 2^28.
[[nodiscard]] float randomFloat();
// A double in [0, 1) from two steps, 53 bits of fraction.
[[nodiscard]] double randomDouble();
// A double between the two bounds, the larger one excluded; the bounds may come in
// either order.
[[nodiscard]] double randomInRange(double a, double b);
// An integer from the smaller to the larger bound, both included.
[[nodiscard]] int32_t randomIntInRange(int32_t a, int32_t b);

} // namespace tandrel
