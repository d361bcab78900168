#pragma once
// The pieces of the correction data file (.cor) that do not talk to the controller:
// how a file is cut into lines of key and value, how its values are checked before
// they go into a command, and the forms of its numbers.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_values.h"

// One line of a .cor file: the key (before "=", at most 63 characters) and the value
// (after "=" and its blanks, up to the first "[", at most 63 characters).
struct CorLine {
    std::string key;
    std::string value;
};

// The file's bytes cut as the reader takes them: pieces of at most 127 characters,
// each ending at a line end, leading blanks removed, carriage returns and line feeds
// dropped; pieces with an empty key are left out. Keys and values stay in the file's
// code page, so that they reach the controller as the file holds them.
std::vector<CorLine> SplitCorLines(std::string_view bytes);

// A whole number (sign and digits, nothing else), or nothing.
std::optional<long> CorInteger(std::string_view text);
// A decimal number ("12", "-0.5", "1e-3"), finite, nothing else; or nothing.
std::optional<double> CorNumber(std::string_view text);
// Up to three whole numbers separated by blanks; nothing when anything else is there.
std::optional<std::vector<long>> CorIntegers(std::string_view text);
// The first value of the file that an import would take for a number and that is none, or
// lies beyond its field, as the three import passes read the file: the reals of the headers
// (sent as they stand, so without a decimal comma), their counts and the correction values
// (32-bit whole numbers), the 2D row numbers (0 or more), the temperature keys (their slot
// number, mode and bits whole, their reals with a point or comma, the sensor address
// hexadecimal). Empty when every one is a number of its field.
FileRefusal CheckCorLines(const std::vector<CorLine>& lines);

// A text value for a command: control characters removed.
std::string CorCleanText(std::string_view text);

// A correction value line: "%+6d" per value, blank-separated.
std::string CorValuesText(const std::vector<long>& values);
// "EtsTempAdrX" and the like: the key with the upper-case axis letter.
std::string CorAxisKey(const char* key, int axis);
