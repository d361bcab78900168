/*
 * Turns doubles into the decimal text of controller commands, and reply text back into numbers.
 * Both readers share one scan that collects the leading numbers and reports where it stopped: one
 * reader refuses a reply with anything left over, the other looks only at the first number.
 */
#include "number_text.h"

#include <charconv>
#include <optional>

#include "platform/reply_number.h"

namespace morva {

std::string formatNumber(double value) {
    constexpr int kMostDecimals = 12;
    // Room for the longest fixed text of a double: 5e-324 takes 324 decimals, the largest value
    // 309 digits.
    char text[400];
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (result.ec != std::errc()) return "0";
    std::string_view shortest(text, static_cast<std::size_t>(result.ptr - text));
    const auto point = shortest.find('.');
    if (point == std::string_view::npos || shortest.size() - point - 1 <= kMostDecimals)
        return std::string(shortest);
    result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, kMostDecimals);
    if (result.ec != std::errc()) return "0";
    std::string rounded(text, result.ptr);
    // With 12 decimals the point is there to stop at, so the zeros of the whole part stay:
    // 100.0000000000001 goes through "100." to "100".
    rounded.erase(rounded.find_last_not_of('0') + 1);
    if (rounded.back() == '.') rounded.pop_back();
    // A tiny negative value such as -1e-300 has become "-0" by here.
    return rounded == "-0" ? "0" : rounded;
}

namespace {

constexpr std::string_view kBlanks = " \t\r\n\v\f";

// The numbers at the start of a text, separated by blanks, up to the first word that is no
// number of a reply (platform/reply_number.h); at gets where they end.
std::vector<double> leadingNumbers(std::string_view text, std::size_t& at) {
    std::vector<double> values;
    at = 0;
    for (;;) {
        const std::size_t pos = text.find_first_not_of(kBlanks, at);
        if (pos == std::string_view::npos) break;
        double v = 0;
        const std::size_t length = reply_number::readNumber(text.substr(pos), v);
        if (length == 0) break;
        values.push_back(v);
        at = pos + length;
    }
    return values;
}

}  // namespace

std::vector<double> parseNumbers(std::string_view text) {
    std::size_t end = 0;
    std::vector<double> values = leadingNumbers(text, end);
    if (text.find_first_not_of(kBlanks, end) != std::string_view::npos) values.clear();
    return values;
}

bool parseInt(std::string_view text, int& value) {
    std::size_t end = 0;
    const auto numbers = leadingNumbers(text, end);
    if (numbers.empty()) return false;
    const std::optional<int> integer = reply_number::integerOf(numbers[0]);
    if (!integer) return false;
    // Written only on success: a refused reply leaves the caller's value as it was.
    value = *integer;
    return true;
}

}  // namespace morva
