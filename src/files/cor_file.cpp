#include "files/cor_file.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <set>
#include <utility>

#include "files/file_bytes.h"
#include "files/text_file.h"
#include "platform/codepage.h"

namespace {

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

// A line as the reader takes it, whole: its key and its value however long they are (the
// reader of the Windows program kept 63 characters of each, of a line of at most 127).
CorLine ParseCorLine(std::string_view text) {
    text = SkipBlanks(text);
    const std::size_t equals = text.find('=');
    CorLine line;
    line.key = WithoutLineEnds(text.substr(0, equals));
    if (equals == std::string_view::npos) return line;
    std::string_view value = SkipBlanks(text.substr(equals + 1));
    value = value.substr(0, value.find('['));
    line.value = WithoutLineEnds(value);
    return line;
}

}  // namespace

std::vector<CorLine> SplitCorLines(std::string_view bytes) {
    std::vector<CorLine> lines;
    for (const TextLine& line : SplitTextLines(bytes).lines) {
        CorLine parsed = ParseCorLine(line.text);
        if (!parsed.key.empty()) lines.push_back(std::move(parsed));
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

constexpr double kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr double kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr const char* kLetters = "XYZA";

CorKey Key(std::string name, CorSection section, KeyType type, int width, double low, double high,
           bool everyWriter, bool sent) {
    CorKey key;
    key.name = std::move(name);
    key.section = section;
    key.type = type;
    key.width = width;
    key.low = low;
    key.high = high;
    key.everyWriter = everyWriter;
    key.sent = sent;
    return key;
}

// The longest command the program sends.
constexpr std::size_t kCommandChars = 63;

// The characters a value sent as text has in its command ("%c" an axis letter, "%s" the
// value, "\r" its end), so that the command fits kCommandChars.
constexpr int SentWidth(std::string_view command) {
    const std::size_t letters = command.find("%c") != std::string_view::npos ? 1 : 0;
    return static_cast<int>(kCommandChars - (command.size() - 2 - letters));
}

// A text; one the import sends (command: its command) has as many characters as it holds.
CorKey Text(std::string name, CorSection section, bool everyWriter, std::string_view command = {}) {
    const bool sent = !command.empty();
    return Key(std::move(name), section, KeyType::Text, sent ? SentWidth(command) : 0, 0, 0, everyWriter,
               sent);
}
// A real the import sends in command as the file writes it: within what the program's own
// command of a distance carries ("!corrdist %c %.6lf", kept exactly in a double), its text as
// long as the command holds.
CorKey Decimal(std::string name, CorSection section, std::string_view command) {
    const double largest = LargestSentWith(6);
    return Key(std::move(name), section, KeyType::Decimal, SentWidth(command), -largest, largest, true, true);
}
// The slot the data came from: one of the four.
CorKey Slot(CorSection section, bool everyWriter) {
    return Key("EtsNumber", section, KeyType::Whole, 32, 0, 3, everyWriter, false);
}
// The highest point, column or row index: 0 or more.
CorKey Count(std::string name, CorSection section) {
    return Key(std::move(name), section, KeyType::Whole, 32, 0, kIntMax, true, false);
}
// A temperature key of each axis: a field of its record.
template <class T>
CorKey PerAxis(CorKey key, T EtsTempCompAxis::*field, int bit) {
    key.perAxis = true;
    key.get = [field](const EtsTempCompAxis& t) { return static_cast<double>(t.*field); };
    key.set = [field](EtsTempCompAxis& t, double value) { t.*field = static_cast<T>(value); };
    key.bit = bit;
    return key;
}

std::vector<CorKey> MakeKeys() {
    const CorSection h1 = CorSection::Header1D, h2 = CorSection::Header2D, t = CorSection::Temp;
    // The 1D backup of the correction acquisition writes the slot only when the controller
    // names one, and no serial number.
    return {
        Slot(h1, false),
        Text("EtsStageSN", h1, false),
        Text("CorrSN", h1, false, "!corrsn %s\r"),
        Text("CorrName", h1, true, "!corrname %c %s\r"),
        Text("CorrDate", h1, true, "!corrdate %c %s\r"),
        Decimal("CorrScal", h1, "!corrscal %c %s\r"),
        Decimal("CorrDist", h1, "!corrdist %c %s\r"),
        Count("CorrCount", h1),
        Slot(h2, true),
        Text("EtsStageSN", h2, true),
        // Written from firmware 1.729 only.
        Text("AcSN", h2, false, "!acsn %s\r"),
        Text("AcName", h2, true, "!acname %s\r"),
        Text("AcDate", h2, true, "!acdate %s\r"),
        Text("AcInfo", h2, true, "!acinfo %s\r"),
        Decimal("AcStartX", h2, "!acstart x %s\r"),
        Decimal("AcStartY", h2, "!acstart y %s\r"),
        Decimal("AcScal", h2, "!acscal %s\r"),
        Decimal("AcDistX", h2, "!acdist x %s\r"),
        Decimal("AcDistY", h2, "!acdist y %s\r"),
        Count("AcCountX", h2),
        Count("AcCountY", h2),
        Slot(t, true),
        Text("EtsStageSN", t, true),
        // The page's lists: modes 0 to 6, fractional bits 0 to 8. The four values of a key
        // go to the controller in one command, which must fit its 63 characters.
        PerAxis(Key("EtsTempMode", t, KeyType::Whole, 32, 0, 6, true, false), &EtsTempCompAxis::EtsTempMode,
                1),
        PerAxis(Key("EtsTempRef", t, KeyType::Real, 2, -9999999, 9999999, true, false),
                &EtsTempCompAxis::EtsTempRef, 2),
        PerAxis(Key("EtsTempCo", t, KeyType::Real, 2, -9999999, 9999999, true, false),
                &EtsTempCompAxis::EtsTempCo, 4),
        PerAxis(Key("EtsTempPos", t, KeyType::Real, 4, -99999, 99999, true, false),
                &EtsTempCompAxis::EtsTempPos, 8),
        PerAxis(Key("EtsTempAdr", t, KeyType::Hex, 2, 0, 0xFF, true, false), &EtsTempCompAxis::EtsTempAdr,
                0x10),
        PerAxis(Key("EtsTempFract", t, KeyType::Whole, 32, 0, 8, true, false), &EtsTempCompAxis::EtsTempFract,
                0x20),
    };
}

// The section a section line names, anywhere in its key; the axis of a 1D section and the
// row of a 2D row section (kept as it was when the line names none).
CorSection SectionOf(const std::string& key, int& axis, long& row) {
    for (int a = 0; a < 4; ++a) {
        axis = a;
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

std::string SectionName(CorSection section, int axis, long row) {
    switch (section) {
        case CorSection::Header1D:
            return CorAxisKey("[CorrHeader\\", axis) + "]";
        case CorSection::Data1D:
            return CorAxisKey("[CorrData\\", axis) + "]";
        case CorSection::Header2D:
            return "[AcHeader]";
        case CorSection::Data2D:
            return "[AcData\\" + std::to_string(row) + "]";
        case CorSection::Temp:
            return "[TempCompHeader]";
        case CorSection::None:
            break;
    }
    return "";
}

// The keys of a header section, each axis's temperature key with its letter, for a key
// written in another case.
std::vector<std::string> SectionKeys(CorSection section) {
    std::vector<std::string> names;
    for (const CorKey& key : CorKeys()) {
        if (key.section != section) continue;
        for (int a = 0; a < (key.perAxis ? 4 : 1); ++a)
            names.push_back(key.perAxis ? CorAxisKey(key.name.c_str(), a) : key.name);
    }
    return names;
}

// A section line that names a section of the file in another case: refused, naming it; a 2D
// row section by its row as the line gives it.
FileRefusal SectionInAnotherCase(int line, const std::string& text, const std::string& key) {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (CorSection section : {CorSection::Header1D, CorSection::Data1D}) {
            for (int a = 0; a < 4; ++a) all.push_back(SectionName(section, a, 0));
        }
        all.insert(all.end(), {"[AcHeader]", "[AcData\\", "[TempCompHeader]"});
        return all;
    }();
    FileRefusal refusal = SectionNotTaken(line, text, key, names);
    if (refusal.where == "[AcData\\") {
        const std::size_t row = FindIgnoringCase(key, refusal.where) + refusal.where.size();
        refusal.where += key.substr(row, key.find(']', row) - row) + "]";
    }
    return refusal;
}

bool Whole32(long value) {
    return value >= kIntMin && value <= kIntMax;
}

// The lines a data section holds for its count, the highest index of its table (CorrCount) or
// row (AcCountX): the points or cells 0 to it; none for a count of 0 or less, which is no table,
// as the controller and the export take it.
long AnnouncedLines(long count) {
    return count > 0 ? count + 1 : 0;
}

class CorReader {
  public:
    explicit CorReader(CorReading& reading) : r_(reading) {}

    // line: the key and value as they reach the controller; shown: the same in UTF-8; from:
    // the file's line, for a refusal that names it.
    void Line(const CorLine& line, const CorLine& shown, const TextLine& from) {
        if (line.key.find('[') != std::string::npos) return Section(shown.key, from);
        switch (section_) {
            case CorSection::Header1D:
            case CorSection::Header2D:
            case CorSection::Temp:
                Refuse(KeyNotTaken(
                    from.number, [&from] { return cp1252::lineFromFile(from.text); }, shown.key,
                    [this](const std::string& key) { return FindCorKey(section_, key) != nullptr; },
                    [this] { return SectionKeys(section_); }));
                return HeaderKey(line, shown);
            case CorSection::Data1D:
                return Point(shown.key);
            case CorSection::Data2D:
                return Cell(shown.key);
            case CorSection::None:
                return KeyOutsideSections(shown.key);
        }
    }

    void End() {
        Refuse(std::exchange(ended_, {}));
        const int axis = axis_;
        EndSection();
        if (pendingData_) Refuse(FileRefusal::Section(SectionName(CorSection::Data1D, axis, 0)));
        EndArea();
        if (!anySection_) return Refuse(FileRefusal::Section(SectionName(CorSection::Temp, 0, 0)));
        // The export always ends with the temperature section; only the 1D backup has none.
        if (exported_ && !r_.temp) Refuse(FileRefusal::Section(SectionName(CorSection::Temp, 0, 0)));
        Refuse(std::exchange(tooLong_, {}));
    }

    void Refuse(FileRefusal refusal) {
        if (refusal && !r_.refusal) r_.refusal = std::move(refusal);
    }

  private:
    std::string Name() const { return SectionName(section_, axis_, row_); }

    // A data section longer than its header announces: said last, since the lines of a section
    // whose header was lost or damaged make the section before it so, and what the file then
    // lacks says better what is wrong.
    void TooLong(FileRefusal refusal) {
        if (!tooLong_) tooLong_ = std::move(refusal);
    }

    // A key of the file's sections behind a line read as a header of none, after a known one:
    // the reader would skip it, leaving its table or temperature compensation without it. (A
    // file without a known section is none of this kind: what it lacks is said.)
    void KeyOutsideSections(const std::string& key) {
        if (notAHeader_.line == 0 || !anySection_) return;
        for (CorSection section : {CorSection::Header1D, CorSection::Header2D, CorSection::Temp}) {
            if (FindCorKey(section, key) != nullptr)
                return Refuse(FileRefusal::NotASection(notAHeader_.line, notAHeader_.text, key));
        }
    }

    // key: the line's key in UTF-8; from: the line.
    void Section(const std::string& key, const TextLine& from) {
        int axis = axis_;
        long row = row_;
        const CorSection section = SectionOf(key, axis, row);
        if (section == CorSection::None) return NotAHeader(key, from);
        // What the section a line of no section ended lacks counts once a known one follows.
        Refuse(std::exchange(ended_, {}));
        // A comment that names a section heads it.
        const std::string header =
            section == CorSection::Data2D ? "[AcData\\" : SectionName(section, axis, row);
        if (HeaderPlace(key, header) != 0)
            Refuse(FileRefusal::HeaderInLine(from.number, cp1252::lineFromFile(from.text),
                                             SectionName(section, axis, row)));
        notAHeader_ = {};
        EndSection();
        const CorSection previous = lastKnown_;
        const int previousAxis = axis_;
        lastKnown_ = section;
        // A table with points has its data section next.
        if (pendingData_ && (section != CorSection::Data1D || axis != previousAxis)) {
            Refuse(FileRefusal::Section(SectionName(CorSection::Data1D, previousAxis, 0)));
        }
        pendingData_ = false;
        section_ = section;
        axis_ = axis;
        row_ = row;
        dataLines_ = 0;
        keys_.clear();
        anySection_ = true;
        switch (section) {
            case CorSection::Header1D:
                r_.tables.push_back(CorTable{axis, {}, 0, {}});
                break;
            case CorSection::Data1D:
                // The data of the table whose header came just before (lines of no section
                // between them aside).
                if (previous != CorSection::Header1D || previousAxis != axis) {
                    Refuse(FileRefusal::Section(SectionName(CorSection::Header1D, axis, 0)));
                    section_ = CorSection::None;
                }
                break;
            case CorSection::Header2D:
                EndArea();
                r_.areas.emplace_back();
                exported_ = true;
                break;
            case CorSection::Data2D:
                if (r_.areas.empty()) {
                    Refuse(FileRefusal::Section(SectionName(CorSection::Header2D, 0, 0)));
                    section_ = CorSection::None;
                } else if (row_ < 0) {
                    Refuse(
                        FileRefusal::Whole(Name(), std::to_string(row_), 0, static_cast<long long>(kIntMax)));
                    section_ = CorSection::None;
                }
                column_ = 0;
                break;
            case CorSection::Temp:
                r_.temp = CorTempSection{};
                break;
            case CorSection::None:
                break;
        }
    }

    // A line that holds "[" but names no section the reader knows: the section it stands in
    // ends there, as the Windows program reads it. What that section lacks counts unless a key
    // of the file's sections behind the line names the cause (KeyOutsideSections); a line that
    // names a section in another case is refused.
    void NotAHeader(const std::string& key, const TextLine& from) {
        const bool refused = static_cast<bool>(r_.refusal);
        EndSection();
        if (!refused && r_.refusal) ended_ = std::exchange(r_.refusal, {});
        notAHeader_ = {from.number, cp1252::lineFromFile(from.text)};
        Refuse(SectionInAnotherCase(from.number, notAHeader_.text, key));
    }

    // The end of a section: what it lacks of what every writer writes into it.
    void EndSection() {
        const CorSection section = section_;
        section_ = CorSection::None;
        switch (section) {
            case CorSection::Header1D:
            case CorSection::Header2D:
            case CorSection::Temp:
                for (const CorKey& key : CorKeys()) {
                    if (key.section != section || !key.everyWriter) continue;
                    for (int a = 0; a < (key.perAxis ? 4 : 1); ++a) {
                        const std::string name = key.perAxis ? key.name + kLetters[a] : key.name;
                        if (keys_.count(name) == 0)
                            return Refuse(FileRefusal::Key(SectionName(section, axis_, 0), name));
                    }
                }
                pendingData_ = section == CorSection::Header1D && r_.tables.back().count > 0;
                return;
            case CorSection::Data1D: {
                const CorTable& table = r_.tables.back();
                const long announced = AnnouncedLines(table.count);
                if (static_cast<long>(table.points.size()) < announced)
                    Refuse(FileRefusal::ShortTable(SectionName(section, axis_, 0),
                                                   static_cast<int>(table.points.size()), announced));
                if (dataLines_ > announced)
                    TooLong(FileRefusal::LongTable(SectionName(section, axis_, 0), dataLines_, announced));
                return;
            }
            case CorSection::Data2D: {
                const CorArea& area = r_.areas.back();
                // A row beyond the table's last is announced with no cells.
                const long announced = row_ <= area.rows ? AnnouncedLines(area.columns) : 0;
                if (column_ < announced)
                    Refuse(FileRefusal::ShortTable(SectionName(section, 0, row_), static_cast<int>(column_),
                                                   announced));
                if (dataLines_ > announced)
                    TooLong(FileRefusal::LongTable(SectionName(section, 0, row_), dataLines_, announced));
                return;
            }
            case CorSection::None:
                return;
        }
    }

    // The end of a 2D table: every row of it is there.
    void EndArea() {
        if (r_.areas.empty() || areaChecked_ == r_.areas.size()) return;
        areaChecked_ = r_.areas.size();
        const CorArea& area = r_.areas.back();
        if (area.columns <= 0) return;
        for (long row = 0; row <= area.rows; ++row) {
            if (area.cells.count(row) == 0)
                return Refuse(FileRefusal::Section(SectionName(CorSection::Data2D, 0, row)));
        }
    }

    void HeaderKey(const CorLine& line, const CorLine& shown) {
        int axis = 0;
        const CorKey* key = FindCorKey(section_, shown.key, &axis);
        if (key == nullptr) return;
        keys_.insert(shown.key);
        if (section_ == CorSection::Header1D && key->name == "CorrSN") exported_ = true;
        // Sent as the file holds it: as much as its command holds, in the file's code page.
        if (key->sent && line.value.size() > static_cast<std::size_t>(key->width))
            return Refuse(FileRefusal::LongValue(Name() + " " + shown.key, shown.value, key->width));
        // A name, date or serial number sent with a control character would reach the controller
        // altered: refused as a stage-memory name is.
        if (key->sent && key->type == KeyType::Text)
            if (FileRefusal refused = SentTextRefusal(Name() + " " + shown.key, line.value, shown.value))
                return Refuse(std::move(refused));
        FileRefusal refused;
        const auto number =
            TakeKeyValue(key->type, shown.value, key->low, key->high, Name() + " " + shown.key, refused);
        if (!number) return Refuse(std::move(refused));
        if (section_ == CorSection::Temp) return TempKey(*key, axis, *number);
        if (key->sent) {
            (section_ == CorSection::Header1D ? r_.tables.back().header : r_.areas.back().header)
                .push_back(line);
        } else if (key->name == "CorrCount") {
            r_.tables.back().count = static_cast<long>(*number);
        } else if (key->name == "AcCountX") {
            r_.areas.back().columns = static_cast<long>(*number);
        } else if (key->name == "AcCountY") {
            r_.areas.back().rows = static_cast<long>(*number);
        }
    }

    void TempKey(const CorKey& key, int axis, double value) {
        CorTempSection& temp = *r_.temp;
        if (key.name == "EtsNumber") temp.slot = static_cast<int>(value);
        if (!key.perAxis) return;
        key.set(temp.axes[axis], value);
        temp.keys[axis] |= key.bit;
    }

    // A point of a 1D table; lines behind its last point are not read, but counted: a table
    // with a point given twice or one too many would be stored shifted.
    void Point(const std::string& text) {
        ++dataLines_;
        CorTable& table = r_.tables.back();
        if (table.count <= 0 || static_cast<long>(table.points.size()) > table.count) return;
        const std::optional<long> value = CorInteger(text);
        if (!value || !Whole32(*value))
            return Refuse(FileRefusal::Whole(Name() + " " + std::to_string(table.points.size()), text,
                                             static_cast<long long>(kIntMin),
                                             static_cast<long long>(kIntMax)));
        table.points.push_back(*value);
    }

    // A cell of the 2D table; rows and columns beyond its counts are not read, but counted.
    void Cell(const std::string& text) {
        ++dataLines_;
        CorArea& area = r_.areas.back();
        if (area.columns <= 0 || row_ > area.rows || column_ > area.columns) return;
        const std::optional<std::vector<long>> values = CorIntegers(text);
        bool fits = values && values->size() >= 2;
        for (long v : values.value_or(std::vector<long>{})) fits = fits && Whole32(v);
        if (!fits)
            return Refuse(FileRefusal::Whole(Name() + " " + std::to_string(column_), text,
                                             static_cast<long long>(kIntMin),
                                             static_cast<long long>(kIntMax)));
        std::vector<std::vector<long>>& cells = area.cells[row_];
        if (column_ == 0) cells.clear();
        cells.push_back(*values);
        ++column_;
    }

    CorReading& r_;
    CorSection section_ = CorSection::None;
    CorSection lastKnown_ = CorSection::None;  // the section of the last section line the reader knows
    FileRefusal ended_;    // what the section a line of no section ended lacks, said at the next known one
    FileRefusal tooLong_;  // the first data section longer than announced, said at the end
    int axis_ = 0;
    long row_ = 0;
    long column_ = 0;
    int dataLines_ = 0;  // the lines of the data section the reader is in
    bool anySection_ = false;
    bool pendingData_ = false;
    bool exported_ = false;  // a section only the export writes: the file ends with the temperature section
    std::size_t areaChecked_ = 0;
    std::set<std::string> keys_;  // the keys of the header section the reader is in
    struct {
        int line = 0;  // 0: none since the last known section line
        std::string text;
    } notAHeader_;  // the last line read as a section line of no section the reader knows
};

}  // namespace

const std::vector<CorKey>& CorKeys() {
    static const std::vector<CorKey> keys = MakeKeys();
    return keys;
}

const CorKey* FindCorKey(CorSection section, const std::string& key, int* axis) {
    for (const CorKey& row : CorKeys()) {
        if (row.section != section) continue;
        for (int a = 0; a < (row.perAxis ? 4 : 1); ++a) {
            if (key != (row.perAxis ? row.name + kLetters[a] : row.name)) continue;
            if (axis != nullptr) *axis = a;
            return &row;
        }
    }
    return nullptr;
}

std::string CorKeyText(const CorKey& key, double value) {
    char text[64];
    switch (key.type) {
        case KeyType::Real:
            std::snprintf(text, sizeof text, "%.*f", key.width, value);
            break;
        case KeyType::Hex:
            std::snprintf(text, sizeof text, "%0*X", key.width, static_cast<unsigned>(value));
            break;
        default:
            std::snprintf(text, sizeof text, "%.0f", value);
            break;
    }
    return text;
}

FileRefusal ReadCorBytes(const std::string& path, std::string& bytes) {
    return ReadFileBytes(path, kCorFileMaxBytes, bytes);
}

CorReading ReadCorText(std::string_view bytes) {
    CorReading reading;
    CorReader reader(reading);
    const TextLines split = SplitTextLines(bytes);
    // What the lines break comes first; a last line cut inside gives no value, and a file with
    // a byte no text line holds, or a line end no writer writes, is not read at all.
    reader.Refuse(split.refusal);
    if (split.unreadable())
        return reading;
    // Each line whole, its value however long: a value is held to its field, not cut.
    for (const TextLine& line : split.lines) {
        if (split.cutAt(line)) break;
        const CorLine raw = ParseCorLine(line.text);
        if (raw.key.empty()) continue;
        const CorLine shown{cp1252::lineFromFile(raw.key), cp1252::lineFromFile(raw.value)};
        reader.Line({cp1252::fromUtf8(shown.key), cp1252::fromUtf8(shown.value)}, shown, line);
    }
    reader.End();
    // A section the file lacks may be there under a header written otherwise: that line is
    // what is wrong.
    reading.refusal = NameDamagedHeader(
        std::move(reading.refusal), static_cast<int>(split.lines.size()),
        [&split](int n) { return cp1252::lineFromFile(split.lines[static_cast<std::size_t>(n - 1)].text); },
        [](std::string_view text) {
            int axis = 0;
            long row = 0;
            return SectionOf(ParseCorLine(text).key, axis, row) != CorSection::None;
        });
    return reading;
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
