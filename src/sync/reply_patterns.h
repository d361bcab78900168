#pragma once
// The patterns by which the program accepts a controller's reply line.
//
// One rule holds for every pattern: what it reads is the whole reply, its trailing blanks
// and line end aside (`ReplyScan::Whole`). A reply with text behind its value ("7 junk"),
// in front of it, or cut inside it is no reply of the pattern, as text that is no number
// is; only the leading patterns (`FirstInt`, `FirstNumber`) leave what follows their value
// alone, for replies whose further words the program does not read.
//
// Replies are untrusted: the patterns read numbers as sscanf does ("%d", "%lf", "%x",
// blanks between items), but by the one rule of what a number of a reply is
// (platform/reply_number.h, which the driver's typed reads follow as well): "nan", "inf",
// "0x1F" or "1e400" is no number, and an integer beyond the range of int is no value of any
// of them. A reply that holds one where a pattern reads fails that pattern; sscanf would have
// taken it, or wrapped it into another number, and counted it as read.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// A reply read item after item, the one rule behind the patterns below. The reply must
// outlive the scan.
class ReplyScan {
  public:
    explicit ReplyScan(const std::string& reply) : at_(reply.c_str()), end_(reply.c_str() + reply.size()) {}
    explicit ReplyScan(const char* reply) : at_(reply), end_(reply + std::char_traits<char>::length(reply)) {}
    // A temporary would be gone before the scan reads it.
    explicit ReplyScan(std::string&&) = delete;

    // Blanks, then a decimal integer ("%d"); false when none follows or it is beyond the
    // range of int, which also spoils the reply.
    bool Int(int& value);
    // Blanks, then a number ("%lf"): a finite decimal number only.
    bool Number(double& value);
    // Blanks, then a hexadecimal number of at most 32 bits ("%x"); a larger one spoils
    // the reply as Int does.
    bool Hex(unsigned& value);
    // Blanks, then a word: the characters up to the next blank ("%s").
    bool Word(std::string& word);
    // The character c, right here (a character of a format other than a blank).
    bool Char(char c);
    // Up to n integers or numbers in a row: how many were read.
    int Ints(int* values, int n);
    int Numbers(double* values, int n);
    // An integer or hexadecimal number out of range was met.
    bool Spoiled() const { return spoiled_; }
    // Nothing but blanks and the line end is left, and nothing was spoilt: what was read
    // is the whole reply. Every pattern that reads a reply whole ends with it.
    bool Whole() const;

  private:
    const char* at_;
    const char* end_;
    bool spoiled_ = false;
};

// Exactly one integer (the reply of "%d %d", "%d %lf" or "%d" with one conversion).
std::optional<int> OneInt(const std::string& reply);
// Exactly one number.
std::optional<double> OneNumber(const std::string& reply);
// Exactly one number for an integer field that takes a number rounded: the rounded integer
// when it lies within the range of int ("399.6" gives 400; "1e19" none:
// platform/reply_number.h).
std::optional<int> OneRoundedInt(const std::string& reply);
// A current reduction the controller or a module gives as a fraction of the current, in the
// whole percent the parameter image and its files keep (0 to 100): none for a fraction
// outside 0 to 1. A fraction written with two decimals reads back as its percent ("0.29" is
// 29, not 28).
std::optional<int> ReductionPercent(double fraction);
// Exactly two or three integers, exactly two numbers.
std::optional<std::array<int, 2>> TwoInts(const std::string& reply);
std::optional<std::array<double, 2>> TwoNumbers(const std::string& reply);
std::optional<std::array<int, 3>> ThreeInts(const std::string& reply);
// A number or an integer followed by further numbers only ("%lf %lf", "%d %lf" with one or
// two conversions): the first.
std::optional<double> AtLeastOneNumber(const std::string& reply);
std::optional<int> AtLeastOneInt(const std::string& reply);
// The leading patterns: the number the reply begins with, whatever follows it. Only for a
// reply described by its leading value (a mode that words may follow, a line the program
// does not examine beyond it).
std::optional<double> FirstNumber(const std::string& reply);
std::optional<int> FirstInt(const std::string& reply);

// A list of up to n integers or numbers ("%d %d ..." with n conversions at most): the
// number read (0 to n) into values. The reply may go on with further values of the list,
// which are not read; with anything else, or an integer out of range, it is no list: 0.
int IntList(const std::string& reply, int* values, int n);
int IntList(const std::string& reply, std::array<int, 4>& values);
int NumberList(const std::string& reply, double* values, int n);
int NumberList(const std::string& reply, std::array<double, 4>& values);

// A list of up to n hexadecimal numbers ("%x %x ..." with n conversions at most), as IntList.
int HexList(const std::string& reply, unsigned* values, int n);
// Up to n characters ("%c %c ..." with n conversions at most): the first character of the
// reply as it is, the others each behind the blanks before it. The number read (0 to n); a
// reply with anything but blanks behind the last gives 0.
int CharList(const std::string& reply, char* chars, int n);

// Exactly one word ("%s %d" with one conversion).
std::optional<std::string> OneWord(const std::string& reply);
// Exactly one character ("%c %c" with one conversion).
std::optional<char> OneChar(const std::string& reply);

// A word of '0' and '1' of at least length characters: its first length characters as
// bits (character i '1' sets bit i).
std::optional<int> BitString(const std::string& reply, std::size_t length);

// The words of a reply or command line, split at blanks and tabs; the line ends at its first
// CR or LF.
std::vector<std::string> LineWords(const std::string& line);
