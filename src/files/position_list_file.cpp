#include "files/position_list_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/number_input.h"
#include "files/file_bytes.h"
#include "files/text_file.h"
#include "platform/codepage.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Where a decimal number starts at p (after its blanks): the sign, then digits or a
// point and a digit; hexadecimal, "nan" and "inf" are no numbers.
bool NumberStartsAt(const char* p) {
    if (*p == '+' || *p == '-') ++p;
    return IsDigit(p[0]) || (p[0] == '.' && IsDigit(p[1]));
}

void Replace(std::string& text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
}

// Reads the number at p into value and moves p behind it; false when none starts there.
// "0x1A" is the number 0 followed by text, never a hexadecimal number.
bool ReadNumber(const char*& p, double& value) {
    while (IsBlank(*p)) ++p;
    if (!NumberStartsAt(p)) return false;
    const char* digits = (*p == '+' || *p == '-') ? p + 1 : p;
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        value = *p == '-' ? -0.0 : 0.0;
        p = digits + 1;
        return true;
    }
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p || !std::isfinite(v)) return false;
    value = v;
    p = end;
    return true;
}

std::string FormatValue(double value, int decimals, bool decimalComma) {
    const int d = std::min(std::abs(decimals), 16);
    char text[400];
    std::snprintf(text, sizeof text, "%*.*f", d + 6, d, value);
    std::string out(text);
    if (decimalComma) Replace(out, '.', ',');
    return out;
}

// The row's line without its line end; empty when no axis cell is filled.
std::string FormatRow(const PositionListCells& row, const ListFileFormat& format) {
    const int axes = std::clamp(format.axisCount, 0, 4);
    int filled = axes;
    while (filled > 0 && row[static_cast<std::size_t>(filled)].empty()) --filled;
    if (filled == 0) return {};
    const bool csv = format.saveType == kSaveTypeCsv;
    const bool semicolon = csv && format.csvFormat == 1;
    const std::string sep = csv ? (semicolon ? ";" : ",") : " ";
    std::string line;
    for (int axis = 0; axis < filled; ++axis) {
        if (axis > 0) line += sep;
        line +=
            FormatValue(CellValue(row[static_cast<std::size_t>(axis + 1)]), format.decimals[axis], semicolon);
    }
    // A lone value with a decimal comma would read back as two values, the comma taken
    // for the separator: the ';' after it marks the line as one with decimal commas.
    if (format.timeStamp == 0) return semicolon && filled == 1 ? line + sep : line;
    for (int missing = filled; missing < 4; ++missing) line += sep + " 0";
    std::string time = row[kListTimeColumn];
    if (const auto blank = time.find(' '); blank != std::string::npos) time.replace(blank, 1, sep);
    return line + sep + " " + time;
}

// The separators of a line made blanks: with a ';' the ',' are decimal commas.
std::string WithBlankSeparators(std::string line) {
    if (line.find(';') != std::string::npos) {
        Replace(line, ';', ' ');
        Replace(line, ',', '.');
    } else {
        Replace(line, ',', ' ');
    }
    return line;
}

bool HoldsControlCharacters(const std::string& line) {
    return std::any_of(line.begin(), line.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\t') || u == 0x7F;
    });
}

// The line's first values, up to four, are each one whole number of a sensible size.
bool IsListRow(const std::string& blanked) {
    const char* p = blanked.c_str();
    for (int i = 0; i < 4; ++i) {
        while (IsBlank(*p)) ++p;
        if (*p == '\0') return i > 0;
        double value = 0.0;
        if (!ReadNumber(p, value) || !(*p == '\0' || IsBlank(*p)) || std::fabs(value) >= kListValueLimit)
            return false;
    }
    return true;
}

// What one line of a file is.
enum class ListLine { Empty, Heading, Row, Bad };

// A row of ';' or ',' separated values with an empty one before another, which the writer
// never writes (an empty cell before a filled one is written as 0): read one after the other,
// the values after it would go to the axes before theirs.
bool EmptyValueBeforeAnother(const std::string& line) {
    const char separator = line.find(';') != std::string::npos ? ';' : ',';
    bool empty = false;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t end = line.find(separator, start);
        if (end == std::string::npos) end = line.size();
        const bool blank = std::all_of(line.begin() + static_cast<long>(start),
                                       line.begin() + static_cast<long>(end), IsBlank);
        if (!blank && empty) return true;
        empty = empty || blank;
        start = end + 1;
    }
    return false;
}

// The words of a line whose separators were made blanks.
std::vector<std::string> WordsOf(const std::string& blanked) {
    std::vector<std::string> words;
    const char* p = blanked.c_str();
    for (;;) {
        while (IsBlank(*p)) ++p;
        if (*p == '\0') return words;
        const char* word = p;
        while (*p != '\0' && !IsBlank(*p)) ++p;
        words.emplace_back(word, p);
    }
}

bool IsNumberWord(const std::string& word) {
    const char* p = word.c_str();
    double value = 0.0;
    return ReadNumber(p, value) && *p == '\0';
}

// A word of the time column the writer writes after a row's values: the date ("2024-03-05")
// or the time ("08:09:10").
bool IsTimeWord(const std::string& word) {
    return IsDigit(word.front()) && word.find_first_not_of("0123456789-:") == std::string::npos;
}

// A word a person writes in a heading: two letters or more (those of other languages too),
// perhaps ended by a colon; "nan" and "inf", which a conversion writes for a value it had
// none for, are none.
bool IsHeadingWord(std::string word) {
    if (word.ends_with(":")) word.pop_back();
    const bool letters = word.size() >= 2 && std::all_of(word.begin(), word.end(), [](char c) {
                             const auto u = static_cast<unsigned char>(c);
                             return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || u >= 0x80;
                         });
    return letters && !SameIgnoringCase(word, "nan") && !SameIgnoringCase(word, "inf");
}

// Whether a line that begins with text is a row whose first value was spoiled rather than a
// heading a person wrote above the rows. Such a row goes on, after its first word, with
// nothing but numbers (and the time column the writer writes after them): two or more, or
// one behind a first word that is no word of a heading ("x", "nan", "#N/A"). A heading names
// the list or its columns in words, numbers among them ("Stage 2 positions", "Run 3",
// "X [mm];Y [mm]").
bool IsSpoiledRow(const std::string& blanked) {
    const std::vector<std::string> words = WordsOf(blanked);
    std::size_t numbers = 0;
    while (1 + numbers < words.size() && IsNumberWord(words[1 + numbers])) ++numbers;
    const std::size_t rest = words.size() - 1 - numbers;
    const bool timeColumn = rest <= 2 && std::all_of(words.end() - static_cast<long>(rest), words.end(),
                                                     [](const std::string& w) { return IsTimeWord(w); });
    if (numbers == 0 || !timeColumn) return false;
    return numbers >= 2 || !IsHeadingWord(words.front());
}

ListLine KindOfLine(const std::string& line, bool headingAllowed) {
    const std::string blanked = WithBlankSeparators(line);
    const char* p = blanked.c_str();
    while (IsBlank(*p)) ++p;
    if (*p == '\0') return ListLine::Empty;
    if (NumberStartsAt(p))
        return IsListRow(blanked) && !EmptyValueBeforeAnother(line) ? ListLine::Row : ListLine::Bad;
    const bool heading = headingAllowed && !HoldsControlCharacters(line) && !IsSpoiledRow(blanked);
    return heading ? ListLine::Heading : ListLine::Bad;
}

// The narrowest field the writer writes a value in (no decimals) and its separator: a run of
// blanks this wide between the values of a row is where a value stood.
constexpr int kValueGap = 6 + 1;

// Whether a row between blanks holds a gap where a value could have stood, before its first
// value or between two: kValueGap blanks, or two tabs (the writer's values stand in
// right-aligned fields of at least six characters, one blank apart). Blanks after its last
// value are none.
bool HoldsAGap(const std::string& line) {
    int blanks = 0;
    int tabs = 0;
    for (const char c : line.substr(0, line.find_last_not_of(" \t\n\v\f\r") + 1)) {
        if (!IsBlank(c)) {
            blanks = tabs = 0;
            continue;
        }
        ++blanks;
        if (c == '\t') ++tabs;
        if (blanks >= kValueGap || tabs >= 2) return true;
    }
    return false;
}

// Whether a row of ';' or ',' separated values ends in an empty value after its last (blanks
// after a separator are one), but the ';' the writer puts at the end of a lone value's line.
bool EmptyValueAfterTheLast(const std::string& line) {
    const bool semicolon = line.find(';') != std::string::npos;
    const char separator = semicolon ? ';' : ',';
    const std::size_t last = line.find_last_not_of(" \t\n\v\f\r");
    if (line[last] != separator) return false;
    return !(semicolon && last + 1 == line.size() && line.find(';') == last);
}

// Whether a row stands as a row of the list rather than as one with a value left out, whose
// values after the gap would go to the axes before theirs. The rule is the list's own rows',
// whatever the axes of the controller: rows that all hold as many values are taken however
// they are spaced. In a list whose rows differ (the writer writes a row whose last cells are
// empty shorter), every row is asked, the widest too (a value left out of the widest row
// leaves it no wider than the next): between blanks it holds no gap where a value could have
// stood, between separators no empty value after its last. Blanks after the last value never
// refuse a row.
bool StandsAsARow(const std::string& line, bool sameWidths) {
    if (sameWidths) return true;
    if (line.find(';') != std::string::npos || line.find(',') != std::string::npos)
        return !EmptyValueAfterTheLast(line);
    return !HoldsAGap(line);
}

}  // namespace

ListFileRow ParsePositionListLine(std::string line) {
    line = WithBlankSeparators(std::move(line));
    ListFileRow row;
    const char* p = line.c_str();
    while (row.count < 4 && ReadNumber(p, row.values[row.count])) ++row.count;
    return row;
}

std::vector<ListFileRow> ParsePositionListFile(std::string_view bytes, int* badLine, FileRefusal* refusal) {
    const TextLines split = SplitTextLines(bytes);
    if (refusal != nullptr) *refusal = split.refusal;
    struct Seen {
        int number;
        std::string line;
        ListLine kind;
        ListFileRow row;
    };
    std::vector<Seen> seen;
    bool headingAllowed = true;
    int widest = 0;
    int narrowest = 4;
    for (const TextLine& raw : split.lines) {
        // A last line cut inside would give its last value in part.
        if (split.cutAt(raw)) break;
        std::string line = cp1252::lineFromFile(raw.text);
        const ListLine kind = KindOfLine(line, headingAllowed);
        if (kind != ListLine::Empty) headingAllowed = false;
        const ListFileRow row = ParsePositionListLine(line);
        if (kind == ListLine::Row) {
            widest = std::max(widest, row.count);
            narrowest = std::min(narrowest, row.count);
        }
        seen.push_back({raw.number, std::move(line), kind, row});
    }
    std::vector<ListFileRow> rows;
    if (badLine != nullptr) *badLine = 0;
    for (const Seen& s : seen) {
        const bool bad = s.kind == ListLine::Bad ||
                         (s.kind == ListLine::Row && !StandsAsARow(s.line, narrowest == widest));
        if (bad && badLine != nullptr && *badLine == 0) *badLine = s.number;
        if (s.row.count > 0) rows.push_back(s.row);
    }
    return rows;
}

bool PositionListFileIsBlank(std::string_view bytes) {
    const TextLines split = SplitTextLines(bytes);
    return std::all_of(split.lines.begin(), split.lines.end(), [](const TextLine& line) {
        return std::all_of(line.text.begin(), line.text.end(), IsBlank);
    });
}

std::string FormatPositionListFile(const std::vector<PositionListCells>& rows, const ListFileFormat& format) {
    std::string bytes;
    for (const PositionListCells& row : rows) {
        const std::string line = FormatRow(row, format);
        if (!line.empty()) bytes += cp1252::lineToFile(line) + "\r\n";
    }
    return bytes;
}

double CellValue(const std::string& text) {
    std::string copy = text.substr(0, 31);
    return ParseDecimal(copy);
}

bool CellHoldsNumber(const std::string& text) {
    const char* p = text.c_str();
    while (IsBlank(*p)) ++p;
    return NumberStartsAt(p);
}

FileRefusal ReadPositionListBytes(const std::string& path, std::string& bytes) {
    return ReadFileBytes(path, kListFileMaxBytes, bytes);
}
