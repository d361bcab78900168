#include "core/number_input.h"

#include <locale.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace {

// Blanks as the C library skips them before a number.
bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

const char* SkipBlanks(const char* p) {
    while (IsBlank(*p)) ++p;
    return p;
}

// The "C" locale, so that the decimal point is "." whatever LC_NUMERIC says.
locale_t ClassicLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return locale;
}

void CommaToPoint(char* text) {
    for (char* p = text; *p != '\0'; ++p) {
        if (*p != ',') continue;
        *p = '.';
        return;
    }
}

// Where a decimal number begins after the blanks and the sign: digits, or a point and a digit.
bool StartsDecimalNumber(const char* p) {
    return IsDigit(p[0]) || (p[0] == '.' && IsDigit(p[1]));
}

}  // namespace

double ParseDecimal(char* text) {
    if (text == nullptr || *text == '\0') return 0.0;
    CommaToPoint(text);
    const char* p = SkipBlanks(text);
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    if (!StartsDecimalNumber(p)) return 0.0;
    // The C conversion would read "0x1A" as hexadecimal; here it is the number 0.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return negative ? -0.0 : 0.0;
    const double value = strtod_l(text, nullptr, ClassicLocale());
    if (std::isfinite(value)) return value;
    return negative ? -DBL_MAX : DBL_MAX;
}

double ParseDecimal(std::string& text) {
    return ParseDecimal(text.data());
}

int32_t ParseRounded(char* text) {
    return RoundToInt(ParseDecimal(text));
}

int32_t ParseRounded(std::string& text) {
    return ParseRounded(text.data());
}

std::optional<double> ParseNumber(std::string_view text) {
    std::string copy(text);
    const char* p = SkipBlanks(copy.c_str());
    if (*p == '+' || *p == '-') ++p;
    if (!StartsDecimalNumber(p)) return std::nullopt;
    // A second separator, letters or a unit after the number make the text no number.
    bool separator = false;
    while (IsDigit(*p) || ((*p == '.' || *p == ',') && !separator)) {
        separator = separator || *p == '.' || *p == ',';
        ++p;
    }
    if (*p == 'e' || *p == 'E') {
        const char* exponent = p + 1;
        if (*exponent == '+' || *exponent == '-') ++exponent;
        if (!IsDigit(*exponent)) return std::nullopt;
        for (p = exponent; IsDigit(*p);) ++p;
    }
    if (*SkipBlanks(p) != '\0') return std::nullopt;
    return ParseDecimal(copy);
}

int32_t RoundToInt(double value) {
    return TruncateToInt(std::floor(value + 0.5));
}

int32_t TruncateToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    if (value <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    return static_cast<int32_t>(value);
}

uint32_t ParseHex(const char* text) {
    if (text == nullptr) return 0;
    const char* p = SkipBlanks(text);
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigitValue(p[2]) >= 0) p += 2;
    uint64_t value = 0;
    for (int digit = HexDigitValue(*p); digit >= 0; digit = HexDigitValue(*++p)) {
        value = value * 16 + static_cast<uint64_t>(digit);
        if (value > UINT32_MAX) return UINT32_MAX;
    }
    return static_cast<uint32_t>(value);
}

uint32_t ParseHex(const std::string& text) {
    return ParseHex(text.c_str());
}

double RoundDecimals(double x, int32_t n) {
    static constexpr double kPowers[17] = {1e0, 1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7, 1e8,
                                           1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};
    if (n < 0) n = 0;
    if (n > 16) return x;
    const double p = kPowers[n];
    const double scaled = x * p;
    // A value so large that scaling overflows has no decimals left to round.
    if (!std::isfinite(scaled)) return x;
    return std::floor(scaled + 0.5) / p;
}
