#pragma once
// What a number in a controller's reply is, and whether it fits the field it goes into: the
// one rule of the driver's typed reads and of the program's reply patterns alike.
//
// The controller writes its numbers in decimal: an optional sign ("-", "+"), digits with at
// most one decimal point ("2.5", "-0.001", ".5", "3."), and an optional exponent ("1e-3",
// "2.5E+02"). Nothing else is a number of a reply: no "nan", "inf" or "infinity", no
// hexadecimal form ("0x1F"), and no value beyond the range of a double ("1e400"). A reply that
// holds such a word where it should hold a number holds no number there, as one with a word
// of text there does; the reply is then no answer of the question that asked for it.
#include <cstddef>
#include <optional>
#include <string_view>

namespace reply_number {

// The number that begins text (no blanks skipped): how many characters it takes, and its
// value into value; 0 when text begins with no number of a reply. It ends where its form
// does ("2.5e" takes "2.5", "0x1F" takes "0"): what follows is the caller's to judge.
std::size_t readNumber(std::string_view text, double& value);

// The decimal integer that begins text (an optional sign, then digits; no blanks skipped) as
// "%d" reads it: how many characters it takes, 0 for none. out of range: its digits lie
// beyond the range of int (value is then left alone); the integer is no value of a reply.
std::size_t readInt(std::string_view text, int& value, bool& outOfRange);

// A number of a reply that goes into an integer field: the integer when it is one (no
// fraction, "5" or "5.000") within the range of int, else nothing ("2.6", "1e19").
std::optional<int> integerOf(double value);

// The same for a field that keeps a number's integer part ("24.7" keeps 24), and for one that
// keeps it rounded half up ("399.6" keeps 400, "-2.5" -2): nothing when the integer lies
// beyond the range of int.
std::optional<int> integerPartOf(double value);
std::optional<int> roundedOf(double value);

}  // namespace reply_number
