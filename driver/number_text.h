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

// The numbers of a reply that holds nothing else, separated by blanks, its blanks and line
// end at either end aside; none when anything else stands in it ("7 junk", "junk 7", a
// number cut short, "2.5e", a word that is no number of a reply: "nan", "inf", "0x1F",
// "1e400"; platform/reply_number.h): such a reply is no answer of a read of numbers.
std::vector<double> parseNumbers(std::string_view text);

// The integer a reply begins with, whatever follows it: for the replies read by their
// leading integer (the error register, the joystick mode, the hardware code). False when the
// reply begins with no number, or with one that is no integer within the range of int
// ("2.6", "1e19").
bool parseInt(std::string_view text, int& value);

}  // namespace morva
