#include "net/half_float.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>

namespace tandrel {
namespace {

// Every half read back: normal halves, zeros and infinities come back unchanged; NaNs
// become 0xFFFF; subnormals, whose exponent is below -15 or exactly -15, follow the
// forward rule (zero, or the mantissa under a zero exponent field).
TEST(HalfFloat, EveryHalfThereAndBack) {
    for (uint32_t h = 0; h < 65536; ++h) {
        const auto half = static_cast<uint16_t>(h);
        const float value = halfToFloat(half);
        const uint32_t sign = h & 0x8000u, exponent = (h >> 10) & 31, mantissa = h & 0x3FF;

        // The reverse conversion against its definition.
        if (exponent == 31 && mantissa)
            ASSERT_TRUE(std::isnan(value)) << h;
        else if (exponent == 31)
            ASSERT_EQ(value, sign ? -INFINITY : INFINITY) << h;
        else {
            const double magnitude = exponent ? std::ldexp(1024.0 + mantissa, int(exponent) - 25)
                                              : std::ldexp(double(mantissa), -24);
            ASSERT_EQ(value, sign ? -magnitude : magnitude) << h;
            ASSERT_EQ(std::signbit(value), sign != 0) << h;
        }

        uint32_t expected = h;
        if (exponent == 31 && mantissa)
            expected = 0xFFFF;
        else if (exponent == 0 && mantissa < 512)
            expected = sign;
        else if (exponent == 0)
            expected = sign | (mantissa - 512) << 1;
        ASSERT_EQ(floatToHalf(value), expected) << "half " << h;
    }
}

TEST(HalfFloat, RoundingOfFloats) {
    const auto bits = [](uint32_t b) { return std::bit_cast<float>(b); };
    const struct {
        float value;
        uint16_t half;
    } cases[] = {
        {1.5f, 0x3E00},
        {-2.0f, 0xC000},
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {bits(0x3F801000), 0x3C01}, // 1 + half a step rounds up
        {bits(0x3F800FFF), 0x3C00}, // just below half a step rounds down
        {bits(0x3F803000), 0x3C02}, // 1.5 steps: half up, not to even
        {bits(0x3FFFF000), 0x4000}, // rounding carries into the exponent: 2.0
        {65504.0f, 0x7BFF},         // the largest half
        {65520.0f, 0x7C00},         // rounds past it: infinity
        {-1e10f, 0xFC00},
        {INFINITY, 0x7C00},
        {-INFINITY, 0xFC00},
        {std::nanf(""), 0xFFFF},
        {-std::nanf(""), 0xFFFF},
        {std::ldexp(1.0f, -14), 0x0400}, // smallest normal half
        {std::ldexp(1.5f, -15), 0x0200}, // exponent -15 keeps its mantissa bits
        {std::ldexp(1.0f, -16), 0x0000}, // below: zero
        {-std::ldexp(1.0f, -16), 0x8000},
        {bits(0x00000001), 0x0000}, // float subnormal
        {std::ldexp(1.999f, -16), 0x0000},
        {std::ldexp(bits(0x3FFFF000), -16), 0x0000}, // carries to exponent -15, mantissa 0
    };
    for (const auto& c : cases) EXPECT_EQ(floatToHalf(c.value), c.half) << std::hexfloat << c.value;
}

} // namespace
} // namespace tandrel
