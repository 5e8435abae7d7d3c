/*
 * Keeps one process-wide state and advances it by one multiplicative step modulo 2^31 - 1. The
 * float, double and range functions all draw from that step, so their calls interleave on one
 * sequence.
 */
#include "system/random.h"

#include <cmath>

namespace tandrel {

namespace {

constexpr int32_t RANDOM_MODULUS = 2147483647;
constexpr int32_t RANDOM_MULTIPLIER = 48271;
constexpr int32_t RANDOM_QUOTIENT = 44488; // modulus / multiplier
constexpr int32_t RANDOM_REMAINDER = 3399; // modulus % multiplier
constexpr int32_t RANDOM_FALLBACK_SEED = 0x1234;

int32_t state = RANDOM_FALLBACK_SEED;

// One step of the generator (Schrage's method: no intermediate leaves 32 bits).
int32_t step() {
    int32_t hi = state / RANDOM_QUOTIENT;
    int32_t lo = state % RANDOM_QUOTIENT;
    int32_t t = RANDOM_MULTIPLIER * lo - RANDOM_REMAINDER * hi;
    // From the fallback seed 4660, hi is 0 and t is 48271 * 4660 = 224942860, already positive.
    // Only a negative t wraps by the modulus.
    if (t < 0) t += RANDOM_MODULUS;
    state = t;
    return state;
}

} // namespace

void seedRandom(int32_t seed) {
    state = seed & 0x7FFFFFFF;
    // Zero would stay zero for ever, and 2^31 - 1 steps to zero (48271 * 3399 - 3399 * 48271), so
    // both are replaced.
    if (state == 0 || state == RANDOM_MODULUS) state = RANDOM_FALLBACK_SEED;
}

int32_t randomSeed() {
    return state;
}

float randomFloat() {
    return static_cast<float>(step() & 0x0FFFFFF0) / 268435456.0f;
}

double randomDouble() {
    double k = step() & 0x1FFFFFFC;
    double m = step() & 0x1FFFFFF8;
    return (k + m / 134217728.0) / 536870912.0;
}

double randomInRange(double a, double b) {
    bool ascending = b > a;
    double r = randomDouble();
    return ascending ? a + r * (b - a) : b + r * (a - b);
}

int32_t randomIntInRange(int32_t a, int32_t b) {
    double d = static_cast<double>(b) - static_cast<double>(a);
    double r = randomDouble();
    // For bounds 1 and 6, x = 1 + r * 6 lies in [1, 7) and floors to 1..6. Reversed bounds give
    // the same span starting from b, and equal bounds give b.
    double x = d > 0 ? a + r * (d + 1) : b + r * (1 - d);
    return static_cast<int32_t>(std::floor(x));
}

} // namespace tandrel
