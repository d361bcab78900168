#pragma once
// The patterns by which the transfer engines accept a controller's reply line. Most
// read one item more than they want, so that a reply with extra values is refused.
#include <array>
#include <optional>
#include <string>

// "%d %d" with exactly one conversion.
std::optional<int> OneInt(const std::string& reply);
// "%lf %lf" with exactly one conversion.
std::optional<double> OneNumber(const std::string& reply);
// "%lf %lf %lf" with exactly two conversions.
std::optional<std::array<double, 2>> TwoNumbers(const std::string& reply);
// "%d %d %d %lf" with exactly three conversions.
std::optional<std::array<int, 3>> ThreeInts(const std::string& reply);
// "%lf %lf" with one or two conversions: the first.
std::optional<double> AtLeastOneNumber(const std::string& reply);
// "%d %lf" with one or two conversions: the first.
std::optional<int> AtLeastOneInt(const std::string& reply);
// "%d %lf" with exactly one conversion.
std::optional<int> StrictInt(const std::string& reply);
// "%lf" and "%d" with one conversion: the number the reply starts with.
std::optional<double> FirstNumber(const std::string& reply);
std::optional<int> FirstInt(const std::string& reply);

// "%d %d %d %d": the number of integers read (0 to 4) into values.
int IntList(const std::string& reply, std::array<int, 4>& values);

// The first length characters as bits (character i '1' sets bit i); nothing when the
// reply is shorter or one of them is neither '0' nor '1'.
std::optional<int> BitString(const std::string& reply, std::size_t length);
