#include "runtime/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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

// The shared reading rule; arithmetic is unsigned so that overflow wraps.
uint64_t readInteger(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] <= u' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    int base = 10;
    if (i < text.size() && text[i] == u'$')
        base = 16, ++i;
    else if (i < text.size() && text[i] == u'%')
        base = 2, ++i;
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        int d = digitValue(text[i], base);
        if (d < 0) break;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    return negative ? 0 - value : value;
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
    std::string bytes;
    for (char16_t c : text.substr(0, std::min<size_t>(text.size(), 512)))
        bytes.push_back(c < 0x80 ? static_cast<char>(c) : '?'); // only ASCII can be a digit
    return std::strtod(bytes.c_str(), nullptr);
}

float textToFloat(std::u16string_view text) {
    return static_cast<float>(textToDouble(text));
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
