#include "runtime/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace tandrel {

String widenText(std::string_view bytes) {
    String out(bytes.size(), u'\0');
    for (size_t i = 0; i < bytes.size(); ++i) out[i] = static_cast<unsigned char>(bytes[i]);
    return out;
}

std::string narrowText(std::u16string_view text) {
    std::string out(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(text[i] & 0xFF);
    return out;
}

String intToText(int32_t value) {
    return longToText(value);
}

String longToText(int64_t value) {
    char buffer[24];
    int n = std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
    return widenText(std::string_view(buffer, static_cast<size_t>(n)));
}

namespace {

// Digit value of c in the given base, or -1 when c is no such digit.
int digitValue(char16_t c, int base) {
    int v = -1;
    if (c >= u'0' && c <= u'9')
        v = c - u'0';
    else if (c >= u'a' && c <= u'z')
        v = c - u'a' + 10;
    else if (c >= u'A' && c <= u'Z')
        v = c - u'A' + 10;
    return v < base ? v : -1;
}

// Skips the leading white space (every code unit up to the space) and an optional sign;
// true for "-".
bool readSign(std::u16string_view text, size_t& i) {
    while (i < text.size() && text[i] <= u' ') ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) return text[i++] == u'-';
    return false;
}

// The base that a "$" or "%" at i selects (and skips), else 10.
int readBase(std::u16string_view text, size_t& i) {
    if (i < text.size() && text[i] == u'$') return ++i, 16;
    if (i < text.size() && text[i] == u'%') return ++i, 2;
    return 10;
}

// The shared reading rule; arithmetic is unsigned so that overflow wraps.
uint64_t readInteger(std::u16string_view text) {
    size_t i = 0;
    const bool negative = readSign(text, i);
    const int base = readBase(text, i);
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        int d = digitValue(text[i], base);
        if (d < 0) break;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    return negative ? 0 - value : value;
}

bool isDecimalDigit(std::u16string_view text, size_t i) {
    return i < text.size() && text[i] >= u'0' && text[i] <= u'9';
}

// Hexadecimal or binary digits from i as a T, rounded once: the first 64 bits exactly, the
// rest as a power of two and a sticky low bit.
template <class T>
T readPowerOfTwoDigits(std::u16string_view text, size_t i, int base) {
    const int bits = base == 16 ? 4 : 1;
    uint64_t value = 0;
    int dropped = 0;
    bool sticky = false;
    for (int d; i < text.size() && (d = digitValue(text[i], base)) >= 0; ++i) {
        if (value >> (64 - bits) == 0) {
            value = value << bits | static_cast<uint64_t>(d);
        } else {
            dropped += bits;
            sticky = sticky || d != 0;
        }
    }
    return std::ldexp(static_cast<T>(value | (sticky ? 1 : 0)), dropped);
}

// A decimal number from i: digits, an optional fraction, an optional exponent, up to the
// first code unit that does not fit. Rounded once to T.
template <class T>
T readDecimal(std::u16string_view text, size_t i) {
    std::string accepted; // the part that fits, in ASCII
    int64_t wholeDigits = 0, leadingZeros = 0;
    bool fraction = false, nonZero = false;
    for (; i < text.size(); accepted.push_back(static_cast<char>(text[i++]))) {
        if (text[i] == u'.' && !fraction) {
            fraction = true;
            continue;
        }
        if (!isDecimalDigit(text, i)) break;
        if (!fraction) ++wholeDigits;
        nonZero = nonZero || text[i] != u'0';
        if (!nonZero) ++leadingZeros;
    }
    int64_t exponent = 0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        size_t j = i + 1;
        const bool negative = j < text.size() && text[j] == u'-';
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) ++j;
        if (isDecimalDigit(text, j)) accepted += negative ? "e-" : "e";
        for (; isDecimalDigit(text, j); ++j) {
            accepted.push_back(static_cast<char>(text[j]));
            exponent = std::min<int64_t>(exponent * 10 + (text[j] - u'0'), INT32_MAX);
        }
        if (negative) exponent = -exponent;
    }
    T value = 0;
    const auto result = std::from_chars(accepted.data(), accepted.data() + accepted.size(), value,
                                        std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the type's range at one end or the other: the leading digit's power of ten
        // tells which.
        const bool huge = wholeDigits - 1 - leadingZeros + exponent >= 0;
        return huge ? std::numeric_limits<T>::infinity() : T(0);
    }
    return value;
}

// The floating-point reading rule: the integer rule's white space, sign, "$" and "%", with
// a fraction and an exponent for decimal digits.
template <class T>
T readReal(std::u16string_view text) {
    size_t i = 0;
    const bool negative = readSign(text, i);
    const int base = readBase(text, i);
    const bool digits =
        base == 10 ? isDecimalDigit(text, i) ||
                         (i < text.size() && text[i] == u'.' && isDecimalDigit(text, i + 1))
                   : i < text.size() && digitValue(text[i], base) >= 0;
    if (!digits) return 0;
    const T value = base == 10 ? readDecimal<T>(text, i) : readPowerOfTwoDigits<T>(text, i, base);
    return negative ? -value : value;
}

String formatNumber(const char* format, double value) {
    char buffer[64];
    int n = std::snprintf(buffer, sizeof buffer, format, value);
    return widenText(std::string_view(buffer, static_cast<size_t>(n)));
}

} // namespace

int32_t textToInt(std::u16string_view text) {
    return static_cast<int32_t>(static_cast<uint32_t>(readInteger(text)));
}

int64_t textToLong(std::u16string_view text) {
    return static_cast<int64_t>(readInteger(text));
}

double textToDouble(std::u16string_view text) {
    return readReal<double>(text);
}

float textToFloat(std::u16string_view text) {
    return readReal<float>(text);
}

String floatToText(float value) {
    return formatNumber("%#.9g", static_cast<double>(value));
}

String doubleToText(double value) {
    return formatNumber("%#.17lg", value);
}

int32_t truncToInt(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(value);
}

Ref<Object> boxText(String text) {
    return std::make_shared<TBoxedText>(std::move(text));
}

const String* unboxText(const Ref<Object>& object) {
    auto* boxed = dynamic_cast<TBoxedText*>(object.get());
    return boxed ? &boxed->value : nullptr;
}

} // namespace tandrel
