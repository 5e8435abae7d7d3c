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
