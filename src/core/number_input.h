#pragma once
// Reading numbers from edit boxes, settings files and controller replies, and rounding.
// A comma is taken as the decimal separator; the decimal point is "." whatever the locale.
#include <cstdint>
#include <string>

// The decimal number at the start of the text (blanks, sign, digits, point, fraction,
// exponent; nothing else, so no "nan", "inf" or hexadecimal), 0.0 when there is none.
// The first comma of the text is replaced by a point in the caller's text first.
// A number too large for a double gives the largest double of its sign.
double ParseDecimal(char* text);
double ParseDecimal(std::string& text);

// ParseDecimal rounded half up (2.5 gives 3, -2.5 gives -2); INT32_MIN when the rounded
// value lies outside the 32-bit range.
int32_t ParseRounded(char* text);
int32_t ParseRounded(std::string& text);

// The unsigned hexadecimal number at the start of the text (blanks, optional "0x"), 0 when
// the first non-blank character is no hexadecimal digit; 0xFFFFFFFF when it is larger.
uint32_t ParseHex(const char* text);
uint32_t ParseHex(const std::string& text);

// x rounded half up to n decimals (n below 0 counts as 0); x unchanged for n above 16.
double RoundDecimals(double x, int32_t n);
