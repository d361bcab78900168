#include "platform/reply_number.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <system_error>

namespace reply_number {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t digitsAt(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && isDigit(text[end])) ++end;
    return end - at;
}

}  // namespace

std::size_t readNumber(std::string_view text, double& value) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t start = at;
    const std::size_t whole = digitsAt(text, at);
    at += whole;
    std::size_t fraction = 0;
    if (at < text.size() && text[at] == '.') {
        fraction = digitsAt(text, at + 1);
        // A point needs a digit on one side of it at least.
        if (whole == 0 && fraction == 0) return 0;
        at += 1 + fraction;
    }
    if (whole == 0 && fraction == 0) return 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        const std::size_t digits = digitsAt(text, exponent);
        // "2.5e" or "2.5e-" is the number 2.5, cut short: its exponent is no part of it.
        if (digits > 0) at = exponent + digits;
    }
    // The form is checked above; the conversion reads it with a point whatever the locale.
    // It takes no "+", and its own forms beyond the above (hexadecimal, infinities) never
    // reach it.
    const bool negative = text[0] == '-';
    double read = 0.0;
    const char* first = text.data() + start;
    const char* last = text.data() + at;
    const auto result = std::from_chars(first, last, read, std::chars_format::general);
    if (result.ptr != last) return 0;
    if (result.ec == std::errc::result_out_of_range) {
        // A value too small for a double is 0; one too large is none.
        const std::size_t e =
            std::string_view(first, static_cast<std::size_t>(last - first)).find_first_of("eE");
        if (e == std::string_view::npos || first[e + 1] != '-') return 0;
        read = 0.0;
    } else if (result.ec != std::errc() || !std::isfinite(read)) {
        return 0;
    }
    value = negative ? -read : read;
    return at;
}

std::size_t readInt(std::string_view text, int& value, bool& outOfRange) {
    outOfRange = false;
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t digits = digitsAt(text, at);
    if (digits == 0) return 0;
    const bool negative = text[0] == '-';
    // Counted as a negative number, so that INT_MIN is read as well.
    long long read = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        read = read * 10 - (text[i] - '0');
        if (read < static_cast<long long>(INT_MIN) - 1) {
            outOfRange = true;
            break;
        }
    }
    if (!negative) read = -read;
    if (outOfRange || read < INT_MIN || read > INT_MAX) {
        outOfRange = true;
        return at + digits;
    }
    value = static_cast<int>(read);
    return at + digits;
}

std::optional<int> integerOf(double value) {
    if (!std::isfinite(value) || value != std::trunc(value)) return std::nullopt;
    return integerPartOf(value);
}

std::optional<int> integerPartOf(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double part = std::trunc(value);
    if (part < static_cast<double>(INT_MIN) || part > static_cast<double>(INT_MAX)) return std::nullopt;
    return static_cast<int>(part);
}

std::optional<int> roundedOf(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    return integerPartOf(std::floor(value + 0.5));
}

}  // namespace reply_number
