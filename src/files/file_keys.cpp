/*
 * Turns the text of one settings key into a double, whatever the key's type, or fills a refusal
 * that names the key. The parsing is left to the readers of files/file_values.h; the type picks
 * the reader, and a failed read becomes the matching FileRefusal. The refusal is written only on
 * failure, so a caller goes by the returned optional.
 */
#include "files/file_keys.h"

#include <cmath>
#include <cstdint>

#include "files/ini_format.h"

namespace {

// The text of a range's end as the file would hold it.
std::string BoundText(double bound) {
    return IniNumberText(bound, std::floor(bound) == bound ? 1 : 0);
}

// The characters of a number as the correction file's writer writes it and its commands
// carry it: a sign, digits, one point, an exponent.
bool DecimalCharacters(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789+-.eE") == std::string_view::npos;
}

// Built by hand because FileRefusal::Real would parse the value again: "1,5" reads as a number
// there and would be named TooLarge instead of NotANumber.
FileRefusal NoNumber(const std::string& where, std::string_view value) {
    FileRefusal refusal;
    refusal.kind = FileRefusal::Kind::NotANumber;
    refusal.key = where;
    refusal.value = std::string(value);
    return refusal;
}

}  // namespace

std::optional<double> TakeKeyValue(KeyType type, std::string_view value, double low, double high,
                                   const std::string& where, FileRefusal& refusal) {
    switch (type) {
        case KeyType::Text:
            // A text is not looked at; 0.0 only says that there is nothing to refuse.
            return 0.0;
        case KeyType::Whole: {
            const auto whole =
                FileWholeNumber(value, static_cast<std::int64_t>(low), static_cast<std::int64_t>(high));
            if (!whole) {
                refusal = FileRefusal::Whole(where, std::string(value), static_cast<std::int64_t>(low),
                                             static_cast<std::int64_t>(high));
                return std::nullopt;
            }
            return static_cast<double>(*whole);
        }
        case KeyType::Hex: {
            const auto hex = FileHexNumber(value, static_cast<std::uint32_t>(high));
            if (!hex) {
                refusal = FileRefusal::Hex(where, std::string(value), static_cast<std::uint32_t>(high));
                return std::nullopt;
            }
            return static_cast<double>(*hex);
        }
        case KeyType::Real:
        case KeyType::Decimal: {
            if (type == KeyType::Decimal && !DecimalCharacters(value)) {
                refusal = NoNumber(where, value);
                return std::nullopt;
            }
            const auto real = FileRealNumber(value);
            if (!real) {
                refusal = FileRefusal::Real(where, std::string(value));
                return std::nullopt;
            }
            // Both ends belong to the range.
            if (*real < low || *real > high) {
                refusal = FileRefusal::Range(where, std::string(value), BoundText(low), BoundText(high));
                return std::nullopt;
            }
            return real;
        }
    }
    return std::nullopt;
}

double LargestSentWith(int decimals) {
    // With 3 decimals this is 10^12 - 1 = 999999999999: twelve digits before the point and three
    // behind it.
    return std::pow(10.0, 15 - decimals) - 1;
}
