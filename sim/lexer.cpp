/*
 * Cuts received bytes into lines and a line into kind, keyword and arguments, with strict readers
 * for axis letters and numbers. LineSplitter keeps the unfinished line between calls, so a line
 * may arrive in several portions; the free functions hold no state. parseCommand accepts any text
 * without judging it, and the token readers report a misfit as nullopt or -1.
 */
#include "sim/lexer.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace sim {
namespace {

std::string_view trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

bool isLetter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

std::vector<std::string> splitWords(std::string_view s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        // Trailing blanks leave start at the end of the text; the test keeps them from adding an
        // empty word.
        if (i > start) out.emplace_back(s.substr(start, i - start));
    }
    return out;
}

std::vector<std::string> LineSplitter::feed(std::string_view bytes) {
    std::vector<std::string> lines;
    for (const char c : bytes) {
        if (c == '\n') continue;
        if (c != '\r') {
            // The comparison lets the text reach 256 characters, so an over-long line can still be
            // told from one of exactly 255. Further characters are dropped until CR.
            if (partial_.size() <= kMaxLineLength) partial_ += c;
            continue;
        }
        if (!trim(partial_).empty()) lines.push_back(partial_);
        partial_.clear();
    }
    return lines;
}

std::string toLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

Command parseCommand(std::string_view line) {
    Command cmd;
    cmd.line = std::string(line);
    std::string_view s = trim(line);
    if (!s.empty() && (s.front() == '?' || s.front() == '!')) {
        cmd.kind = s.front();
        // Blanks after the sign are skipped, so "? vel" reads like "?vel".
        s = trim(s.substr(1));
    }
    std::size_t n = 0;
    while (n < s.size() && isLetter(s[n])) ++n;
    // The keyword ends at the first non-letter: "!vel10 5" gives "vel" with the arguments "10" and
    // "5". A lone "?" gives an empty keyword.
    cmd.keyword = toLower(s.substr(0, n));
    cmd.rest = std::string(trim(s.substr(n)));
    cmd.args = splitWords(cmd.rest);
    return cmd;
}

int axisIndex(char c) {
    switch (std::tolower(static_cast<unsigned char>(c))) {
        case 'x':
            return 0;
        case 'y':
            return 1;
        case 'z':
            return 2;
        case 'a':
            return 3;
        default:
            return -1;
    }
}

std::optional<AxisToken> parseAxisToken(std::string_view token) {
    if (token.empty()) return std::nullopt;
    const int axis = axisIndex(token.front());
    if (axis < 0) return std::nullopt;
    const std::string_view tail = token.substr(1);
    // "x1.5" passes as axis 0 with "1.5", while "xy" is refused.
    if (!tail.empty() && !parseNumber(tail)) return std::nullopt;
    return AxisToken{axis, std::string(tail)};
}

std::optional<double> parseNumber(std::string_view token) {
    if (token.empty()) return std::nullopt;
    // std::from_chars does not accept a leading plus, so it is removed first.
    if (token.front() == '+') token.remove_prefix(1);
    double v = 0;
    const auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
    // The end pointer catches trailing text, as in "1.5x"; the finite test is needed because
    // from_chars itself accepts "inf" and "nan".
    if (ec != std::errc() || ptr != token.data() + token.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<long> parseInteger(std::string_view token) {
    if (token.empty()) return std::nullopt;
    if (token.front() == '+') token.remove_prefix(1);
    long v = 0;
    const auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
    // A number too large for long sets ec and is refused rather than clipped; "1.5" stops at the
    // point and fails too.
    if (ec != std::errc() || ptr != token.data() + token.size()) return std::nullopt;
    return v;
}

}  // namespace sim
