#pragma once
// Splitting of received bytes into command lines and of a line into its parts.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// One command line: "?" query, "!" setting or a bare keyword.
struct Command {
    std::string line;               // the whole line as received
    char kind = 0;                  // '?', '!' or 0 for a bare keyword
    std::string keyword;            // lower case; empty when the line has none
    std::vector<std::string> args;  // blank-separated; a number glued to the keyword is the first
    std::string rest;               // argument text as received, trimmed
};

// The longest command line the controller takes; a longer one is refused (error 3).
inline constexpr std::size_t kMaxLineLength = 255;

// Collects bytes and hands out complete lines: CR ends a line, LF is ignored,
// empty lines are dropped. An over-long line is kept only up to one character past
// the limit, so a sender that never ends its line cannot make it grow.
class LineSplitter {
  public:
    // The lines completed by these bytes, in order.
    std::vector<std::string> feed(std::string_view bytes);
    void clear() { partial_.clear(); }

  private:
    std::string partial_;
};

Command parseCommand(std::string_view line);

// The blank-separated words of a text.
std::vector<std::string> splitWords(std::string_view text);

// Index 0..3 of an axis letter (x, y, z, a in either case), -1 for anything else.
int axisIndex(char c);

// An axis token, alone ("x") or with a number glued to it ("x1.5").
struct AxisToken {
    int axis = -1;
    std::string number;  // empty when nothing follows the letter
};
std::optional<AxisToken> parseAxisToken(std::string_view token);

// Strict number parsing: the whole token must be the number, and a finite one
// ("nan" and "inf" are no numbers to the controller).
std::optional<double> parseNumber(std::string_view token);
std::optional<long> parseInteger(std::string_view token);

std::string toLower(std::string_view s);

}  // namespace sim
