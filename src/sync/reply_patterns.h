#pragma once
// The patterns by which the transfer engines accept a controller's reply line. Most
// read one item more than they want, so that a reply with extra values is refused.
//
// Replies are untrusted: the patterns read as sscanf does ("%d", "%lf", blanks between
// items), but an integer beyond the range of int is no value of any of them. A reply
// that holds one where a pattern reads fails that pattern, as text that is no number
// does; sscanf would have wrapped it into another number and counted it as read.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// A reply read item after item, the one rule behind the patterns below. The reply must
// outlive the scan.
class ReplyScan {
  public:
    explicit ReplyScan(const std::string& reply) : at_(reply.c_str()) {}

    // Blanks, then a decimal integer ("%d"); false when none follows or it is beyond the
    // range of int, which also spoils the reply.
    bool Int(int& value);
    // Blanks, then a number ("%lf").
    bool Number(double& value);
    // Blanks, then a hexadecimal number of at most 32 bits ("%x"); a larger one spoils
    // the reply as Int does.
    bool Hex(unsigned& value);
    // The character c, right here (a character of a format other than a blank).
    bool Char(char c);
    // Up to n integers in a row: how many were read.
    int Ints(int* values, int n);
    // An integer or hexadecimal number out of range was met.
    bool Spoiled() const { return spoiled_; }

  private:
    const char* at_;
    bool spoiled_ = false;
};

// "%d %d" with exactly one conversion.
std::optional<int> OneInt(const std::string& reply);
// "%lf %lf" with exactly one conversion.
std::optional<double> OneNumber(const std::string& reply);
// "%d %d %lf" with exactly two conversions.
std::optional<std::array<int, 2>> TwoInts(const std::string& reply);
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

// "%d %d ..." with n conversions at most: the number of integers read (0 to n) into
// values; 0 when an integer out of range was met among them.
int IntList(const std::string& reply, int* values, int n);
int IntList(const std::string& reply, std::array<int, 4>& values);

// The first length characters as bits (character i '1' sets bit i); nothing when the
// reply is shorter or one of them is neither '0' nor '1'.
std::optional<int> BitString(const std::string& reply, std::size_t length);

// The words of a reply or command line, split at blanks and tabs; the line ends at its first
// CR or LF.
std::vector<std::string> LineWords(const std::string& line);
