// The 16-bit floats that carry float slots on the wire.
#pragma once

#include <cstdint>

namespace tandrel {

// A float as a 16-bit half: the mantissa rounded half up to 10 bits (a carry raises the
// exponent), exponents above 15 become the signed infinity and below -15 the signed zero,
// and an exponent of -15 keeps its 10 mantissa bits under a zero exponent field. NaN gives
// 0xFFFF.
[[nodiscard]] uint16_t floatToHalf(float value);
// A 16-bit half read as IEEE 754 binary16 (subnormals, infinities and NaNs included).
[[nodiscard]] float halfToFloat(uint16_t half);

} // namespace tandrel
