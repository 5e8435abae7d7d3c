/*
 * Converts between 32-bit floats and 16-bit halves by shifting and masking their bit fields, and
 * maps every NaN to the single pattern 0xFFFF.
 */
#include "net/half_float.h"

#include <bit>
#include <cmath>

namespace tandrel {

uint16_t floatToHalf(float value) {
    const auto bits = std::bit_cast<uint32_t>(value);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    if (std::isnan(value)) return 0xFFFF;
    if (std::isinf(value)) return static_cast<uint16_t>(sign | 0x7C00u);
    if ((bits & 0x7FFFFFFFu) == 0) return static_cast<uint16_t>(sign);

    int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF) - 127;
    // Adding 0x1000, half the 0x2000 step of the 13 dropped bits, rounds half up. For 1.0f the
    // mantissa stays below the carry, so the result is exponent field 15, which is 0x3C00.
    uint32_t mantissa = (bits & 0x7FFFFFu) + 0x1000u; // half of the 13 dropped bits
    if (mantissa & 0x800000u) {                       // rounding carried out of the mantissa
        mantissa = 0;
        ++exponent;
    }
    // 65520 carries into exponent 16 and becomes infinity, while 65504 stays 0x7BFF.
    if (exponent > 15) return static_cast<uint16_t>(sign | 0x7C00u);
    if (exponent < -15) return static_cast<uint16_t>(sign);
    return static_cast<uint16_t>(sign | static_cast<uint32_t>(exponent + 15) << 10 |
                                 mantissa >> 13);
}

float halfToFloat(uint16_t half) {
    const float sign = (half & 0x8000u) ? -1.0f : 1.0f;
    const int exponent = (half >> 10) & 0x1F;
    const int mantissa = half & 0x3FF;
    if (exponent == 31) return mantissa ? std::nanf("") : sign * INFINITY;
    if (exponent == 0) return sign * std::ldexp(static_cast<float>(mantissa), -24);
    // For a normal half the value is (1024 + mantissa) x 2^(exponent - 25). Field 15 with mantissa
    // 0 gives 1024 x 2^-10 = 1.
    return sign * std::ldexp(static_cast<float>(mantissa + 1024), exponent - 25);
}

} // namespace tandrel
