/*
 * Tests the process-wide random generator. Each step replaces the state s with s * 48271 mod
 * 2147483647, and seeding clears the sign bit and replaces states that the step would keep at zero
 * with 4660. A float takes one step and a double takes two, each built from bits of the new
 * states, and the range functions scale one drawn double. All tests share the one state, so each
 * test seeds before it draws.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <set>

#include "system/random.h"

using namespace tandrel;

namespace {

// The state every process starts with, reached again through the fallback seed.
void resetToStartState() {
    seedRandom(0);
}

} // namespace

TEST(Random, UnseededSequence) {
    resetToStartState();
    EXPECT_EQ(randomSeed(), 4660);
    // The states after each of three steps from 4660.
    const int32_t expected[] = {224942860, 539475828, 650989866};
    for (int32_t state : expected) {
        (void)randomFloat();
        EXPECT_EQ(randomSeed(), state);
    }
    resetToStartState();
    EXPECT_DOUBLE_EQ(randomFloat(), 0.837977409362793);
    resetToStartState();
    EXPECT_EQ(randomDouble(), 0.4189887270692887);
    EXPECT_EQ(randomSeed(), 539475828) << "a double takes two steps";
}

TEST(Random, SeedingMasksTheSignAndReplacesDegenerateSeeds) {
    struct Case {
        int32_t seed, state;
    };
    // Clearing the sign bit turns -1 into 2147483647 and INT32_MIN into 0, both of which fall back
    // to 4660; -2 becomes 2147483646 and -12345 becomes 2147471303.
    const Case cases[] = {
        {0, 4660}, {-1, 4660},       {2147483647, 4660},   {INT32_MIN, 4660},
        {1, 1},    {-2, 2147483646}, {-12345, 2147471303}, {4660, 4660},
    };
    for (const auto& c : cases) {
        seedRandom(c.seed);
        EXPECT_EQ(randomSeed(), c.state) << "seed " << c.seed;
    }
    seedRandom(1);
    (void)randomFloat();
    // 1 * 48271 is below the modulus, so the state is exactly 48271.
    EXPECT_EQ(randomSeed(), 48271);
}

TEST(Random, StepMatchesTheModularProductEverywhere) {
    // The product first exceeds 2147483647 at s = 44489, so these states cover both sides of that
    // point and both ends of the range, where any way of reducing the product must match the
    // 64-bit reference.
    const int32_t states[] = {1, 2, 44487, 44488, 44489, 1073741823, 2147483645, 2147483646};
    for (int32_t s : states) {
        seedRandom(s);
        (void)randomFloat();
        EXPECT_EQ(randomSeed(), static_cast<int64_t>(s) * 48271 % 2147483647) << s;
    }
}

TEST(Random, FloatAndDoubleAreExactFractionsOfTheState) {
    auto next = [](int64_t s) { return s * 48271 % 2147483647; };
    int64_t s = 123456789;
    seedRandom(static_cast<int32_t>(s));
    for (int i = 0; i < 1000; ++i) {
        s = next(s);
        const float f = randomFloat();
        // The float is bits 4 to 27 of the new state scaled by 2^-24, so it is exact and below 1.
        ASSERT_EQ(f, std::ldexp(static_cast<float>((s >> 4) & 0xFFFFFF), -24));
        const int64_t s1 = next(s), s2 = next(s1);
        s = s2;
        const double d = randomDouble();
        const int64_t k = (s1 >> 2) & 0x7FFFFFF, l = (s2 >> 3) & 0x3FFFFFF;
        // The double joins bits 2 to 28 of the first state (27 bits) with bits 3 to 28 of the
        // second (26 bits) into 53 bits, scaled by 2^-53.
        ASSERT_EQ(d, std::ldexp(static_cast<double>((k << 26) + l), -53));
        ASSERT_LT(d, 1.0);
    }
}

TEST(Random, RangesCoverTheirBoundsInEitherOrder) {
    seedRandom(99);
    // low and high start beyond the opposite bounds, so the first draws replace them.
    double low = 10, high = -10;
    for (int i = 0; i < 2000; ++i) {
        // Reversed bounds give the same half-open range [2, 5).
        double a = randomInRange(5, 2), b = randomInRange(2, 5);
        for (double v : {a, b}) {
            ASSERT_GE(v, 2.0);
            ASSERT_LT(v, 5.0);
            low = std::min(low, v), high = std::max(high, v);
        }
    }
    EXPECT_LT(low, 2.01);
    EXPECT_GT(high, 4.99);
    // Equal bounds return the bound itself.
    EXPECT_EQ(randomInRange(7, 7), 7.0);

    struct Case {
        int32_t a, b, min, max;
    };
    // The last case spans all of int32 and checks only the bounds; ranges with fewer than ten
    // values must have every value drawn within 600 tries.
    const Case cases[] = {{3, 3, 3, 3},
                          {6, 1, 1, 6},
                          {1, 6, 1, 6},
                          {-3, -1, -3, -1},
                          {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX}};
    for (const auto& c : cases) {
        std::set<int32_t> seen;
        for (int i = 0; i < 600; ++i) {
            int32_t v = randomIntInRange(c.a, c.b);
            ASSERT_GE(v, c.min) << c.a << ".." << c.b;
            ASSERT_LE(v, c.max) << c.a << ".." << c.b;
            seen.insert(v);
        }
        // The width is computed in 64 bits because INT32_MAX - INT32_MIN overflows int32.
        if (c.max - static_cast<int64_t>(c.min) < 10) {
            EXPECT_EQ(seen.size(), static_cast<size_t>(c.max - c.min + 1)) << "every value drawn";
        }
    }
}

TEST(Random, RangeFormsFollowTheDrawnDouble) {
    seedRandom(777);
    const double r = randomDouble();
    seedRandom(777);
    // randomInRange is min + r * (max - min) for the drawn double r, in either argument order.
    EXPECT_EQ(randomInRange(2, 5), 2 + r * 3);
    seedRandom(777);
    EXPECT_EQ(randomInRange(5, 2), 2 + r * 3);
    seedRandom(777);
    // The integer form is floor(min + r * (max - min + 1)), so both ends can be drawn; with 1 and
    // 6, r near 1 gives 6.
    EXPECT_EQ(randomIntInRange(1, 6), static_cast<int32_t>(std::floor(1 + r * 6)));
    seedRandom(777);
    EXPECT_EQ(randomIntInRange(6, 1), static_cast<int32_t>(std::floor(1 + r * 6)));
}
