/*
 * Checks how typed text becomes numbers and how doubles are rounded and narrowed to 32-bit
 * integers. The Check functions hold tables of inputs and results, and CheckAll runs them for two
 * tests: one under the numeric locale the process already has, one under a German locale, with the
 * same results expected. Most of the parsers are lenient, reading a leading number and giving 0
 * when there is none, while ParseNumber refuses a text that is not a number as a whole. Values out
 * of range end at the nearest limit instead of wrapping.
 */
#include "core/number_input.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace {

void CheckParseDecimal() {
    const struct {
        const char* text;
        double value;
        // The text as the call leaves it. The first comma becomes a point in the caller's own
        // buffer, even behind an earlier point, as in "1.5,3".
        const char* bufferAfter;
    } cases[] = {
        {"", 0.0, ""},
        {"abc", 0.0, "abc"},
        {"  -0,5", -0.5, "  -0.5"},
        {"1,234.5", 1.234, "1.234.5"},  // a comma is never a thousands separator
        {"1.5,3", 1.5, "1.5.3"},
        {"1,5,3", 1.5, "1.5,3"},  // only the first comma
        {"2,5e3", 2500.0, "2.5e3"},
        {"12 mm", 12.0, "12 mm"},
        {"\t+3.25xyz", 3.25, "\t+3.25xyz"},
        {".5", 0.5, ".5"},
        {"-.5e1", -5.0, "-.5e1"},
        {"1e", 1.0, "1e"},
        {"7E-2", 0.07, "7E-2"},
        {".", 0.0, "."},
        {"-", 0.0, "-"},
        // Only decimal numbers: what the C conversion would read besides is no number here.
        {"nan", 0.0, "nan"},
        {"NAN(1)", 0.0, "NAN(1)"},
        {"inf", 0.0, "inf"},
        {"-Infinity", 0.0, "-Infinity"},
        {"0x10", 0.0, "0x10"},
        {"-0X1p4", 0.0, "-0X1p4"},
        // Too large for a double: the largest one, never infinity.
        {"1e999", DBL_MAX, "1e999"},
        {"-1e999", -DBL_MAX, "-1e999"},
        {"1e-999", 0.0, "1e-999"},
    };
    for (const auto& c : cases) {
        // The call writes into its argument, so it gets a copy instead of the string literal. A
        // longer case must still fit 32 bytes with its terminator, or snprintf cuts it.
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%s", c.text);
        EXPECT_DOUBLE_EQ(ParseDecimal(buffer), c.value) << "'" << c.text << "'";
        EXPECT_STREQ(buffer, c.bufferAfter) << "'" << c.text << "'";
    }
    std::string text = "0,75";
    EXPECT_DOUBLE_EQ(ParseDecimal(text), 0.75);
    EXPECT_EQ(text, "0.75");
    EXPECT_EQ(ParseDecimal(static_cast<char*>(nullptr)), 0.0);
}

// Halves go up, toward positive infinity, and not away from zero: 2.5 gives 3 but -2.5 gives -2,
// and only -2.51 reaches -3. At the lower end -2147483648.5 therefore rounds to exactly INT32_MIN,
// while 2147483647.5 would round past INT32_MAX and is held there.
void CheckParseRounded() {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"2,5", 3},
        {"-2.5", -2},
        {"-2.51", -3},
        {"-0,4", 0},
        {"7.4999", 7},
        {"x", 0},
        {"", 0},
        {"2147483647", INT32_MAX},
        {"2147483647.49", INT32_MAX},
        // Outside the 32-bit range: the nearest end, never the other sign.
        {"2147483647.5", INT32_MAX},
        {"99999999999", INT32_MAX},
        {"1e300", INT32_MAX},
        {"-2147483648.5", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"-1e999", INT32_MIN},
        {"nan", 0},
        {"0x7fffffff", 0},
    };
    for (const auto& c : cases) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%s", c.text);
        EXPECT_EQ(ParseRounded(buffer), c.value) << "'" << c.text << "'";
    }
    std::string text = "4,5";
    EXPECT_EQ(ParseRounded(text), 5);
    EXPECT_EQ(text, "4.5");
}

// Reading stops at the first character that is no hex digit, so "10 20" is 0x10, or 16. A sign is
// not accepted. The value and not the number of digits decides about overflow: sixteen digits with
// leading zeros still give UINT32_MAX exactly.
void CheckParseHex() {
    const struct {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"1F", 31},
        {"0x1f", 31},
        {"0X1F", 31},
        {"", 0},
        {"G1", 0},
        {"10 20", 16},
        {"  ff", 255},
        {"-1", 0},
        {"+1", 0},
        {"0x", 0},
        {"0xg", 0},
        {"FFFFFFFF", UINT32_MAX},
        {"00000000ffffffff", UINT32_MAX},
        {"100000000", UINT32_MAX},  // larger than 32 bits
        {"FFFFFF", 16777215},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseHex(c.text), c.value) << "'" << c.text << "'";
    EXPECT_EQ(ParseHex(std::string("fff")), 4095u);
    EXPECT_EQ(ParseHex(static_cast<const char*>(nullptr)), 0u);
}

// Halves go up here as well: 0.125 scales to 12.5, rounds to 13 and gives 0.13, while -1.25 scales
// to -12.5, rounds to -12 and gives -1.2. A negative number of decimals counts as 0.
void CheckRoundDecimals() {
    EXPECT_DOUBLE_EQ(RoundDecimals(0.125, 2), 0.13);
    EXPECT_DOUBLE_EQ(RoundDecimals(-1.25, 1), -1.2);
    EXPECT_DOUBLE_EQ(RoundDecimals(2.5, 0), 3.0);
    EXPECT_DOUBLE_EQ(RoundDecimals(-2.5, 0), -2.0);
    EXPECT_DOUBLE_EQ(RoundDecimals(0.004, 0), 0.0);
    for (double x : {2.5, -2.5, 0.49, 7.7}) EXPECT_EQ(RoundDecimals(x, -3), RoundDecimals(x, 0)) << x;
    EXPECT_EQ(RoundDecimals(0.123456789012345678, 17), 0.123456789012345678);
    EXPECT_DOUBLE_EQ(RoundDecimals(1.23456789, 16), 1.23456789);
    EXPECT_DOUBLE_EQ(RoundDecimals(3.14159, 3), 3.142);
    // Scaling would overflow: the value has no decimals left to round.
    EXPECT_EQ(RoundDecimals(1e300, 16), 1e300);
    EXPECT_EQ(RoundDecimals(-DBL_MAX, 2), -DBL_MAX);
}

// The forms a number field takes, and what makes a text no number.
void CheckParseNumber() {
    const struct {
        const char* text;
        double value;
    } numbers[] = {
        {"3", 3.0},       {"-3", -3.0},       {"+3", 3.0},        {"1,5", 1.5},  {"1.5", 1.5},
        {" 2e3 ", 2000.0}, {"-.5E-1", -0.05}, {".5", 0.5},        {"5.", 5.0},   {"\t30.12", 30.12},
        {"2,5e3", 2500.0}, {"1e999", DBL_MAX}, {"-1e999", -DBL_MAX},
    };
    for (const auto& c : numbers) {
        const std::optional<double> value = ParseNumber(c.text);
        // ASSERT leaves this function before an empty optional is dereferenced.
        ASSERT_TRUE(value.has_value()) << "'" << c.text << "'";
        EXPECT_DOUBLE_EQ(*value, c.value) << "'" << c.text << "'";
    }
    // "12 mm" and "1e" are refused here, though ParseDecimal reads 12 and 1 from them. "1,234.5"
    // fails because its comma already is the decimal point.
    for (const char* text : {"", " ", "abc", "fast", "-", "+", ".", "3x", "12 mm", "1,234.5", "1.5,3", "1e", "1e+",
                             "0x1A", "nan", "inf", "- 3", "3 4"})
        EXPECT_FALSE(ParseNumber(text).has_value()) << "'" << text << "'";
}

// The two conversions part at -2.51: rounding gives -3, truncating drops the fraction and gives
// -2. NaN has to be caught before the cast, which C++ leaves undefined for it, and becomes 0.
void CheckIntConversions() {
    const struct {
        double value;
        int32_t rounded;
        int32_t truncated;
    } cases[] = {
        {2.5, 3, 2},
        {-2.5, -2, -2},
        {-2.51, -3, -2},
        {7.9, 8, 7},
        {99999999999.0, INT32_MAX, INT32_MAX},
        {-99999999999.0, INT32_MIN, INT32_MIN},
        {2147483647.4, INT32_MAX, INT32_MAX},
        {DBL_MAX, INT32_MAX, INT32_MAX},
        {-DBL_MAX, INT32_MIN, INT32_MIN},
        {NAN, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundToInt(c.value), c.rounded) << c.value;
        EXPECT_EQ(TruncateToInt(c.value), c.truncated) << c.value;
    }
}

void CheckAll() {
    CheckParseDecimal();
    CheckParseRounded();
    CheckParseNumber();
    CheckIntConversions();
    CheckParseHex();
    CheckRoundDecimals();
}

TEST(NumberInput, Cases) {
    CheckAll();
}

// A user's numeric locale with a decimal comma changes nothing.
TEST(NumberInput, CasesUnderAGermanNumericLocale) {
    // Copied into a string because a later setlocale call may overwrite the text its pointer
    // refers to.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // Systems spell the name differently, so both forms are tried. A null result means the locale
    // was not set and the old one still holds.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr &&
        std::setlocale(LC_NUMERIC, "de_DE.utf8") == nullptr) {
        GTEST_SKIP() << "no German locale (de_DE.UTF-8) installed on this system";
    }
    CheckAll();
    // The locale applies to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
