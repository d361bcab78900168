#pragma once
// What a key of the stage-memory (.ets) and correction (.cor) files holds, and how a reader
// takes its value: the type, the range the value must lie in, and the refusal that names the
// key where it does not.
#include <optional>
#include <string>
#include <string_view>

#include "files/file_values.h"

enum class KeyType {
    Whole,    // a whole number (a point or comma and an exponent read as well), rounded half up
    Real,     // a number (a comma as its point), sent to the controller in a form of its own
    Decimal,  // a number sent as the file writes it: digits, sign, point and exponent only
    Hex,      // a hexadecimal number, "0x" in front or not
    Text,     // any text
};

// The value of a key of that type within low to high (for Hex, 0 to high), or nothing and
// refusal set, naming the value as where ("[ETS] X VelMax"). An empty value is no number.
std::optional<double> TakeKeyValue(KeyType type, std::string_view value, double low, double high,
                                   const std::string& where, FileRefusal& refusal);

// The largest value a real sent with decimals digits behind the point keeps exactly: a double
// holds 15 significant digits, so 15 - decimals of them stand before the point.
double LargestSentWith(int decimals);
