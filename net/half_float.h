// The 16-bit floats that carry float slots on the wire. Inline: every float slot sent or
// received goes through them.
#pragma once

#include <bit>
#include <cstdint>

namespace tandrel {

// A float as a 16-bit half: the mantissa rounded half up to 10 bits (a carry raises the
// exponent), exponents above 15 become the signed infinity and below -15 the signed zero,
// and an exponent of -15 keeps its 10 mantissa bits under a zero exponent field. NaN gives
// 0xFFFF.
[[nodiscard]] inline uint16_t floatToHalf(float value) {
    const auto bits = std::bit_cast<uint32_t>(value);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const uint32_t magnitude = bits & 0x7FFFFFFFu;
    if (magnitude > 0x7F800000u) return 0xFFFF;                                 // NaN
    if (magnitude == 0x7F800000u) return static_cast<uint16_t>(sign | 0x7C00u); // infinity
    if (magnitude == 0) return static_cast<uint16_t>(sign);

    int32_t exponent = static_cast<int32_t>(magnitude >> 23) - 127;
    uint32_t mantissa = (magnitude & 0x7FFFFFu) + 0x1000u; // half of the 13 dropped bits
    if (mantissa & 0x800000u) {                            // rounding carried out of the mantissa
        mantissa = 0;
        ++exponent;
    }
    if (exponent > 15) return static_cast<uint16_t>(sign | 0x7C00u);
    if (exponent < -15) return static_cast<uint16_t>(sign);
    return static_cast<uint16_t>(sign | static_cast<uint32_t>(exponent + 15) << 10 |
                                 mantissa >> 13);
}

// A 16-bit half read as IEEE 754 binary16 (subnormals, infinities and NaNs included).
[[nodiscard]] inline float halfToFloat(uint16_t half) {
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1F;
    const uint32_t mantissa = half & 0x3FFu;
    if (exponent == 0) { // zero or subnormal: mantissa x 2^-24, exact in a float
        const float magnitude = static_cast<float>(mantissa) * 0x1p-24f;
        return sign ? -magnitude : magnitude;
    }
    if (exponent == 31) return std::bit_cast<float>(sign | 0x7F800000u | mantissa << 13);
    return std::bit_cast<float>(sign | (exponent + 112) << 23 | mantissa << 13);
}

} // namespace tandrel
