// Text and the number <-> text rules that every subsystem uses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/object.h"

namespace tandrel {

// Text is a sequence of 16-bit code units.
using String = std::u16string;

// Bytes become code units 0..255.
[[nodiscard]] String widenText(std::string_view bytes);
// Code units become bytes by keeping their low 8 bits.
[[nodiscard]] std::string narrowText(std::u16string_view text);

// An integer in plain decimal, "-" before negatives.
[[nodiscard]] String intToText(int32_t value);
// A 64-bit integer in plain decimal, "-" before negatives.
[[nodiscard]] String longToText(int64_t value);

// Reads an integer: leading white space, an optional sign, then "$" and hexadecimal
// digits, "%" and binary digits, or decimal digits, up to the first character that does
// not fit. Without digits the result is 0; the value wraps around in 32 bits.
[[nodiscard]] int32_t textToInt(std::u16string_view text);
// The same rule with a 64-bit result.
[[nodiscard]] int64_t textToLong(std::u16string_view text);

// Reads a floating-point number by the integer rule (white space, an optional sign, "$" and
// hexadecimal or "%" and binary digits), where decimal digits may go on with a fraction and
// an exponent ("1.5e-3"); up to the first character that does not fit, any length, 0
// without digits. No hexadecimal floats, no "inf" or "nan"; beyond the range gives an
// infinity or 0.
[[nodiscard]] double textToDouble(std::u16string_view text);
// The same, rounded once to single precision.
[[nodiscard]] float textToFloat(std::u16string_view text);

// A float as text, C format "%#.9g" (enough digits to read back the same float).
[[nodiscard]] String floatToText(float value);
// A double as text, C format "%#.17lg".
[[nodiscard]] String doubleToText(double value);

// A float to an integer, truncating toward zero. NaN and values beyond int32 give
// INT32_MIN, the processor's "integer indefinite", instead of undefined behaviour.
[[nodiscard]] int32_t truncToInt(double value);

// Text held where an object is expected.
class TBoxedText : public Object {
public:
    explicit TBoxedText(String text) : value(std::move(text)) {}
    String value; // the boxed text
};

// Boxes text into an object.
[[nodiscard]] Ref<Object> boxText(String text);
// The text inside an object, or null when the object is not boxed text.
[[nodiscard]] const String* unboxText(const Ref<Object>& object);

} // namespace tandrel
