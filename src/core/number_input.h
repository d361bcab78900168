#pragma once
// Reading numbers from edit boxes, settings files and controller replies, and rounding.
// A comma is taken as the decimal separator; the decimal point is "." whatever the locale.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The decimal number at the start of the text (blanks, sign, digits, point, fraction,
// exponent; nothing else, so no "nan", "inf" or hexadecimal), 0.0 when there is none.
// The first comma of the text is replaced by a point in the caller's text first.
// A number too large for a double gives the largest double of its sign.
double ParseDecimal(char* text);
double ParseDecimal(std::string& text);

// ParseDecimal rounded half up (2.5 gives 3, -2.5 gives -2); a rounded value outside the
// 32-bit range gives the nearest end of the range.
int32_t ParseRounded(char* text);
int32_t ParseRounded(std::string& text);

// A text that is one number and nothing else: blanks around it, an optional sign, digits
// with one decimal point or comma, an optional exponent. nullopt for an empty text, letters,
// a second separator or anything after the number ("3x", "1,234.5", "12 mm"). A number too
// large for a double gives the largest double of its sign.
std::optional<double> ParseNumber(std::string_view text);

// The conversions of a double to a 32-bit integer: rounded half up, or cut toward zero,
// either held at the end of the range it passes (NaN gives 0).
int32_t RoundToInt(double value);
int32_t TruncateToInt(double value);

// The unsigned hexadecimal number at the start of the text (blanks, optional "0x"), 0 when
// the first non-blank character is no hexadecimal digit; 0xFFFFFFFF when it is larger.
uint32_t ParseHex(const char* text);
uint32_t ParseHex(const std::string& text);

// x rounded half up to n decimals (n below 0 counts as 0); x unchanged for n above 16.
double RoundDecimals(double x, int32_t n);
