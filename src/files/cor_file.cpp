#include "files/cor_file.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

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

namespace {

constexpr std::int64_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();

bool Whole32(std::string_view text) {
    const std::optional<long> value = CorInteger(text);
    return value && *value >= kIntMin && *value <= kIntMax;
}

// The sections of the file as the import passes find them, anywhere in the key.
enum class CorSection { None, Header1D, Data1D, Header2D, Data2D, Temp };

// A 2D row section line sets the row when it names one, and keeps the last one otherwise.
CorSection SectionOf(const std::string& key, long& row) {
    for (int a = 0; a < 4; ++a) {
        if (key.find(CorAxisKey("[CorrHeader\\", a) + "]") != std::string::npos) return CorSection::Header1D;
        if (key.find(CorAxisKey("[CorrData\\", a) + "]") != std::string::npos) return CorSection::Data1D;
    }
    if (key.find("[AcHeader]") != std::string::npos) return CorSection::Header2D;
    if (const std::size_t at = key.find("[AcData\\"); at != std::string::npos) {
        long named = 0;
        if (std::sscanf(key.c_str() + at, "[AcData\\%ld]", &named) == 1) row = named;
        return CorSection::Data2D;
    }
    if (key.find("[TempCompHeader]") != std::string::npos) return CorSection::Temp;
    return CorSection::None;
}

// The reader of the checks: what the import passes carry from line to line that decides
// which lines they take.
class CorChecker {
  public:
    FileRefusal Line(const CorLine& line) {
        if (line.key.find('[') != std::string::npos) return Section(line.key);
        switch (section_) {
            case CorSection::Header1D:
                return Header1D(line);
            case CorSection::Data1D:
                return Data1D(line);
            case CorSection::Header2D:
                return Header2D(line);
            case CorSection::Data2D:
                return Data2D(line);
            case CorSection::Temp:
                return Temp(line);
            case CorSection::None:
                break;
        }
        return {};
    }

  private:
    FileRefusal Section(const std::string& key) {
        section_ = SectionOf(key, row_);
        sectionName_ = key.substr(key.find('['));
        sectionName_ = sectionName_.substr(0, sectionName_.find(']') + 1);
        if (section_ == CorSection::Header2D) columns_ = rows_ = 0;
        if (section_ == CorSection::Data2D) {
            column_ = 0;
            if (row_ < 0) return FileRefusal::Whole(sectionName_, std::to_string(row_), 0, kIntMax);
        }
        return {};
    }

    std::string Where(const std::string& what) const { return sectionName_ + " " + what; }

    FileRefusal Real(const CorLine& line) const {
        if (CorNumber(line.value)) return {};
        return FileRefusal::Real(Where(line.key), line.value);
    }
    FileRefusal Whole(const CorLine& line, long& into) const {
        if (!Whole32(line.value)) return FileRefusal::Whole(Where(line.key), line.value, kIntMin, kIntMax);
        into = *CorInteger(line.value);
        return {};
    }

    FileRefusal Header1D(const CorLine& line) {
        if (line.key == "CorrScal" || line.key == "CorrDist") return Real(line);
        if (line.key != "CorrCount") return {};
        index_ = 0;
        return Whole(line, count_);
    }

    FileRefusal Data1D(const CorLine& line) {
        if (count_ <= 0 || index_ > count_) return {};
        const std::string point = std::to_string(index_++);
        if (Whole32(line.key)) return {};
        return FileRefusal::Whole(Where(point), line.key, kIntMin, kIntMax);
    }

    FileRefusal Header2D(const CorLine& line) {
        for (const char* key : {"AcStartX", "AcStartY", "AcScal", "AcDistX", "AcDistY"}) {
            if (line.key == key) return Real(line);
        }
        if (line.key == "AcCountX") return Whole(line, columns_);
        if (line.key == "AcCountY") return Whole(line, rows_);
        return {};
    }

    FileRefusal Data2D(const CorLine& line) {
        if (columns_ <= 0 || rows_ < 0 || column_ > columns_ || row_ > rows_) return {};
        const std::string cell = std::to_string(column_++);
        const std::optional<std::vector<long>> values = CorIntegers(line.key);
        bool fits = values && values->size() >= 2;
        for (long v : values.value_or(std::vector<long>{})) fits = fits && v >= kIntMin && v <= kIntMax;
        if (fits) return {};
        return FileRefusal::Whole(Where(cell), line.key, kIntMin, kIntMax);
    }

    FileRefusal Temp(const CorLine& line) const {
        const std::string& key = line.key;
        const auto named = [&key](const char* stem) {
            for (int a = 0; a < 4; ++a) {
                if (key == CorAxisKey(stem, a)) return true;
            }
            return false;
        };
        if (key == "EtsNumber" || named("EtsTempMode") || named("EtsTempFract")) {
            if (FileInt32(line.value)) return {};
            return FileRefusal::Whole(Where(key), line.value, kIntMin, kIntMax);
        }
        if (named("EtsTempRef") || named("EtsTempCo") || named("EtsTempPos")) {
            if (FileRealNumber(line.value)) return {};
            return FileRefusal::Real(Where(key), line.value);
        }
        if (named("EtsTempAdr")) {
            if (FileHexNumber(line.value, static_cast<std::uint32_t>(kIntMax))) return {};
            return FileRefusal::Hex(Where(key), line.value, static_cast<std::uint32_t>(kIntMax));
        }
        return {};
    }

    CorSection section_ = CorSection::None;
    std::string sectionName_;
    long count_ = 0;
    long index_ = 0;
    long columns_ = 0;
    long rows_ = 0;
    long column_ = 0;
    long row_ = 0;
};

}  // namespace

FileRefusal CheckCorLines(const std::vector<CorLine>& lines) {
    CorChecker checker;
    for (const CorLine& line : lines) {
        if (FileRefusal refusal = checker.Line(line)) return refusal;
    }
    return {};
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
