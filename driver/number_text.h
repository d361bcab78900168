#pragma once
// Numbers in controller commands and replies: always with a decimal point, whatever the
// locale of the process that loaded the driver.
#include <string>
#include <string_view>
#include <vector>

namespace morva {

// Shortest fixed-point text that reads back as the same value ("2.5", "3", "-0.001"), with
// at most 12 decimals: a value below them is rounded there ("0.333333333333", 1e-300 gives
// "0"), so that a tiny value never makes a line longer than the controller takes.
std::string formatNumber(double value);

// The numbers at the start of a reply, separated by blanks; stops at the first word
// that is no number.
std::vector<double> parseNumbers(std::string_view text);

// The first number of a reply, rounded to an integer; false when there is none.
bool parseInt(std::string_view text, int& value);

}  // namespace morva
