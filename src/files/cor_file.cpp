#include "files/cor_file.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::size_t kPieceChars = 127;
constexpr std::size_t kFieldChars = 63;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string WithoutLineEnds(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != '\r' && c != '\n') out += c;
    }
    return out;
}

std::string_view SkipBlanks(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    return text.substr(start);
}

CorLine ParsePiece(std::string_view piece) {
    piece = SkipBlanks(piece);
    const std::size_t equals = piece.find('=');
    CorLine line;
    line.key = WithoutLineEnds(piece.substr(0, equals)).substr(0, kFieldChars);
    if (equals == std::string_view::npos) return line;
    std::string_view value = SkipBlanks(piece.substr(equals + 1));
    value = value.substr(0, value.find('['));
    const std::string kept = WithoutLineEnds(value).substr(0, kFieldChars);
    line.value = std::string(SkipBlanks(kept));
    return line;
}

}  // namespace

std::vector<CorLine> SplitCorLines(std::string_view bytes) {
    std::vector<CorLine> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        end = end == std::string_view::npos ? bytes.size() : end + 1;
        end = std::min(end, pos + kPieceChars);
        CorLine line = ParsePiece(bytes.substr(pos, end - pos));
        if (!line.key.empty()) lines.push_back(std::move(line));
        pos = end;
    }
    return lines;
}

std::optional<long> CorInteger(std::string_view text) {
    const std::string s(text);
    if (s.empty() || IsBlank(s[0])) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || end == s.c_str() || *end != '\0') return std::nullopt;
    return value;
}

std::optional<double> CorNumber(std::string_view text) {
    const std::string s(text);
    if (s.empty() || s.find_first_not_of("0123456789+-.eE") != std::string::npos) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || *end != '\0' || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::vector<long>> CorIntegers(std::string_view text) {
    std::vector<long> values;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && IsBlank(text[pos])) ++pos;
        if (pos == text.size()) break;
        std::size_t end = pos;
        while (end < text.size() && !IsBlank(text[end])) ++end;
        const auto value = CorInteger(text.substr(pos, end - pos));
        if (!value || values.size() == 3) return std::nullopt;
        values.push_back(*value);
        pos = end;
    }
    if (values.empty()) return std::nullopt;
    return values;
}

std::string CorCleanText(std::string_view text) {
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) out += c;
    }
    return out;
}

std::string CorValuesText(const std::vector<long>& values) {
    std::string text;
    for (long v : values) {
        char field[32];
        std::snprintf(field, sizeof field, "%+6ld", v);
        if (!text.empty()) text += ' ';
        text += field;
    }
    return text;
}

std::string CorAxisKey(const char* key, int axis) {
    return std::string(key) + "XYZA"[axis & 3];
}
