#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "runtime/text.h"

using namespace tandrel;

TEST(Text, BytesWidenToCodeUnitsAndNarrowToTheLowEightBits) {
    EXPECT_EQ(widenText("A\xE9\xFF"), String(u"A\u00E9\u00FF"));
    EXPECT_EQ(narrowText(u"A\u00E9\u0141\uFFFF"), std::string("A\xE9\x41\xFF"));
}

TEST(Text, IntegersToDecimal) {
    EXPECT_EQ(intToText(0), u"0");
    EXPECT_EQ(intToText(-42), u"-42");
    EXPECT_EQ(intToText(INT32_MIN), u"-2147483648");
    EXPECT_EQ(longToText(INT64_MAX), u"9223372036854775807");
    EXPECT_EQ(longToText(INT64_MIN), u"-9223372036854775808");
}

TEST(Text, TextToInteger) {
    struct Case {
        const char16_t* text;
        int32_t expected;
    };
    const Case cases[] = {
        {u"123", 123},
        {u"  \t\r\n-17", -17},
        {u"+8", 8},
        {u"$ff", 255},
        {u"$7FFFFFFF", 2147483647},
        {u"-$10", -16},
        {u"%1011", 11},
        {u"%102", 2}, // stops at the first digit that does not fit the base
        {u"12abc", 12},
        {u"1 2", 1},
        {u"", 0},
        {u"abc", 0},
        {u"-", 0},
        {u"$", 0},
        {u"$g", 0},
        {u"% 1", 0},
        {u"- 5", 0}, // no white space after the sign
        {u"--5", 0},
        {u"2147483648", INT32_MIN}, // wraps in 32 bits
        {u"4294967297", 1},
        {u"$FFFFFFFF", -1},
        {u"-2147483648", INT32_MIN},
        {u"1.9", 1},
        {u"\u0661", 0}, // only ASCII digits count
    };
    for (const auto& c : cases) EXPECT_EQ(textToInt(c.text), c.expected) << narrowText(c.text);
}

TEST(Text, TextToLongUsesTheSameRuleIn64Bits) {
    EXPECT_EQ(textToLong(u" 4294967297"), 4294967297LL);
    EXPECT_EQ(textToLong(u"-$FFFFFFFFFF"), -1099511627775LL);
    EXPECT_EQ(textToLong(u"9223372036854775808"), INT64_MIN);
    EXPECT_EQ(textToLong(u"%11x"), 3);
    EXPECT_EQ(textToLong(u"x"), 0);
}

TEST(Text, TextToDoubleFollowsTheIntegerRuleWithAFractionAndAnExponent) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::u16string text;
        double expected;
    };
    const Case cases[] = {
        {u"1.5", 1.5},
        {u"  \t\r\n-2.25xyz", -2.25},
        {u"\x01\x1f 7", 7}, // every code unit up to the space is white space, as for integers
        {u"+.5", 0.5},
        {u"5.", 5},
        {u"1.5E-1", 0.15},
        {u"2e+3", 2000},
        {u"1e", 1}, // an exponent without digits is not read
        {u"1e+", 1},
        {u"1e 5", 1},
        {u"1..2", 1},
        {u"1.2.3", 1.2},
        {u"- 5", 0}, // no white space after the sign
        {u"--5", 0},
        {u".", 0},
        {u"-", 0},
        {u"", 0},
        {u"$ff", 255}, // "$" and "%" read hexadecimal and binary digits as for integers
        {u"-$10", -16},
        {u"$1.8", 1},
        {u"%101", 5},
        {u"%1.1", 1},
        {u"$FFFFFFFFFFFFFFFFF", 0x1p68}, // 2^68 - 1 rounded: beyond 64 bits nothing wraps
        {u"0x1p3", 0},                   // no hexadecimal floats
        {u"inf", 0},                     // nor infinities or NaNs by name
        {u"-Infinity", 0},
        {u"nan", 0},
        {u"NAN(123)", 0},
        {u"\u0661.5", 0}, // only ASCII digits count
        {u"1e400", inf},
        {u"-1e400", -inf},
        {u"1e-400", 0},
        {u"4.9406564584124654e-324", 0x1p-1074},
        {u"1e99999999999999999999", inf},
        {u"0.1", 0.1},
        // No cut after 512 code units: white space, digits and a long exponent all count.
        {std::u16string(600, u' ') + u"42", 42},
        {u"0." + std::u16string(599, u'0') + u"1e600", 1},
        {u"1" + std::u16string(520, u'0') + u"e-520", 1},
    };
    for (const auto& c : cases) {
        const double got = textToDouble(c.text);
        EXPECT_EQ(got, c.expected) << narrowText(c.text.substr(0, 40));
        EXPECT_FALSE(std::isnan(got)) << narrowText(c.text.substr(0, 40));
    }
}

TEST(Text, TextToFloatRoundsOnceToSinglePrecision) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::u16string text;
        float expected;
    };
    const Case cases[] = {
        {u"0.1", 0.1f},
        {u"-3.5e2", -350.0f},
        // Just above half-way between 1 and the next float: a detour through double lands
        // on the half-way point and then rounds to even, down to 1.
        {u"1.000000059604644775390625001", 1.00000012f},
        {u"3.40282356e38", 3.40282347e38f},
        {u"1e39", inf},
        {u"1e-50", 0.0f},
        {u"$FFFFFF", 16777215.0f},
        {u"$FFFFFFF", 268435456.0f}, // 28 bits round to the nearest float
        {u"inf", 0.0f},
        {u"0x10", 0.0f},
        {std::u16string(600, u' ') + u"2.5", 2.5f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textToFloat(c.text), c.expected) << narrowText(c.text.substr(0, 40));
}

TEST(Text, FloatsAndDoublesKeepTrailingZerosAndEnoughDigits) {
    EXPECT_EQ(floatToText(1.0f), u"1.00000000");
    EXPECT_EQ(floatToText(0.1f), u"0.100000001");
    EXPECT_EQ(floatToText(-0.5f), u"-0.500000000");
    EXPECT_EQ(floatToText(1e20f), u"1.00000002e+20");
    EXPECT_EQ(doubleToText(1.0), u"1.0000000000000000");
    EXPECT_EQ(doubleToText(0.1), u"0.10000000000000001");
    EXPECT_EQ(doubleToText(1e-300), u"1.0000000000000000e-300");
}

TEST(Text, TruncationTowardZero) {
    EXPECT_EQ(truncToInt(2.9), 2);
    EXPECT_EQ(truncToInt(-2.9), -2);
    EXPECT_EQ(truncToInt(64999.999), 64999);
    EXPECT_EQ(truncToInt(2147483647.5), 2147483647);
    EXPECT_EQ(truncToInt(-2147483648.5), INT32_MIN);
    EXPECT_EQ(truncToInt(3e9), INT32_MIN);
    EXPECT_EQ(truncToInt(std::numeric_limits<double>::quiet_NaN()), INT32_MIN);
}

TEST(Text, BoxedTextIsRecognisedAndOtherObjectsAreNot) {
    auto boxed = boxText(u"hello");
    ASSERT_NE(unboxText(boxed), nullptr);
    EXPECT_EQ(*unboxText(boxed), u"hello");
    EXPECT_EQ(unboxText(std::make_shared<Object>()), nullptr);
    EXPECT_EQ(unboxText(nullptr), nullptr);
}
