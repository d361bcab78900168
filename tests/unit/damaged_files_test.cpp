// Every kind of file the program reads, damaged the same ways: each line deleted or given
// twice, each value emptied, the file cut at every line boundary and inside its last value, a
// NUL and a lone carriage return put into each line, every section header written otherwise (a
// letter in another case, a blank inside, a bracket lost) or left out. Each damaged file is either
// refused with its reason, having taken nothing, or taken exactly as the whole file is taken.
// Where a damaged file may be taken otherwise, the format's table says why. A damaged header
// is refused by its line, in every language; a header left out by the section the file then
// lacks. A format adds damage of its own: values lengthened past the reader's field, and
// values the program's own read of what it stored would refuse, which must be refused before;
// binary bytes in a line of commands. Whatever a reader is given that is no regular file, or is
// larger than its format can be, it refuses at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <future>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/wait_bounds.h"
#include "core/ets_image.h"
#include "core/init_defaults.h"
#include "core/language.h"
#include "core/loader_params.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "files/command_file.h"
#include "files/cor_file.h"
#include "files/ets_file.h"
#include "files/file_bytes.h"
#include "files/file_values.h"
#include "files/hex_file.h"
#include "files/ini_format.h"
#include "files/ini_keys.h"
#include "files/ini_reader.h"
#include "files/ini_writer.h"
#include "files/loader_file.h"
#include "files/macro_file.h"
#include "files/position_list_file.h"
#include "files/vrx_writer.h"
#include "unit/ini_test_support.h"

namespace damaged_files {

namespace fs = std::filesystem;

// How a variant damages the file.
enum class Damage {
    LineDeleted,
    ValueEmptied,
    CutAtLine,
    CutInValue,
    Nul,
    Return,
    HeaderRemoved,
    HeaderDamaged,
    ValueLengthened,
    ReadRefuses,  // a value the program's read refuses once it is stored: always refused
    ValueBlanked,
    LineDoubled,
    ControlByte,  // an escape in a line of commands: always refused
    KeyMisspelt,  // a key's last letter given twice ("Vell=7.5")
    EqualsLost,   // a key's "=" turned into a blank ("Vel 7.5")
};

struct Variant {
    Damage damage;
    int line;              // the line damaged (from 1); for a cut, the first line left out or cut
    std::string lineText;  // that line as written, without its line end
    std::string bytes;
};

std::string Describe(const Variant& v) {
    static const char* const kNames[] = {
        "line deleted",    "value emptied",  "cut before line", "cut inside last value", "NUL in line",
        "lone CR in line", "header removed", "header damaged",  "value lengthened",      "read refuses",
        "value blanked",   "line doubled",   "control byte",    "key misspelt",          "\"=\" lost"};
    std::string shown;
    for (char c : v.lineText.substr(0, 60)) shown += c == '\t' ? ' ' : c;
    return std::string(kNames[static_cast<int>(v.damage)]) + " " + std::to_string(v.line) + " \"" + shown +
           "\"";
}

// The values of a line as a format holds them: [begin, end) in the line's text.
using ValueSpans = std::function<std::vector<std::pair<std::size_t, std::size_t>>(const std::string& line)>;

// After "=", for files of keys and values; none in a line without one.
std::vector<std::pair<std::size_t, std::size_t>> KeyValue(const std::string& line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos || line.starts_with("[")) return {};
    return {{equals + 1, line.size()}};
}

// The fields of a list row, between its separators.
std::vector<std::pair<std::size_t, std::size_t>> ListFields(const std::string& line) {
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    const char separator =
        line.find(';') != std::string::npos ? ';' : (line.find(',') != std::string::npos ? ',' : 0);
    std::size_t at = 0;
    while (at < line.size()) {
        if (separator == 0) {
            while (at < line.size() && line[at] == ' ') ++at;
            const std::size_t end = line.find(' ', at);
            if (at < line.size()) spans.push_back({at, end == std::string::npos ? line.size() : end});
            at = end == std::string::npos ? line.size() : end;
        } else {
            const std::size_t end = line.find(separator, at);
            spans.push_back({at, end == std::string::npos ? line.size() : end});
            at = end == std::string::npos ? line.size() : end + 1;
        }
    }
    return spans;
}

std::vector<std::pair<std::size_t, std::size_t>> NoValues(const std::string&) {
    return {};
}

// A section header written otherwise: its last letter in the other case ("[ETS_WHEEl]"), a
// blank in its middle ("[ETS_WH EEL]"), its closing bracket lost ("[ETS_WHEEL"), its opening
// bracket lost ("ETS_WHEEL]").
std::vector<std::string> DamagedHeaders(const std::string& header) {
    std::vector<std::string> damaged;
    const std::size_t letter = header.find_last_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    if (letter != std::string::npos) {
        std::string cased = header;
        const char c = cased[letter];
        cased[letter] = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c - 'A' + 'a');
        damaged.push_back(cased);
    }
    const std::size_t middle = header.size() / 2;
    damaged.push_back(header.substr(0, middle) + " " + header.substr(middle));
    if (header.ends_with("]")) damaged.push_back(header.substr(0, header.size() - 1));
    if (header.starts_with("[")) damaged.push_back(header.substr(1));
    return damaged;
}

// Whether the lines of a section are damaged: its header as the file writes it, followed by a
// blank and the line of its axis block in a stage-memory file ("[ETS] CurrentAxis=Y").
using DamagedSection = std::function<bool(const std::string& header)>;

// Every damaged file made of a whole one whose lines end in CR LF, in the sections damaged.
std::vector<Variant> Variants(const std::string& whole, const ValueSpans& values,
                              const DamagedSection& damaged) {
    struct Line {
        std::size_t start;
        std::string text;  // without CR LF
    };
    std::vector<Line> lines;
    for (std::size_t at = 0; at < whole.size();) {
        const std::size_t end = whole.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "the writer ends every line with CR LF";
        if (end == std::string::npos) break;
        lines.push_back({at, whole.substr(at, end - at)});
        at = end + 2;
    }
    std::vector<Variant> out;
    const auto head = [&](std::size_t i) { return whole.substr(0, lines[i].start); };
    const auto tail = [&](std::size_t i) { return whole.substr(lines[i].start + lines[i].text.size() + 2); };
    std::string header;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& text = lines[i].text;
        const int number = static_cast<int>(i + 1);
        if (text.starts_with("[")) {
            header = text;
            // Every header of every section, also of those whose lines are not damaged.
            if (!damaged(header)) out.push_back({Damage::HeaderRemoved, number, text, head(i) + tail(i)});
            for (const std::string& written : DamagedHeaders(text))
                out.push_back({Damage::HeaderDamaged, number, text, head(i) + written + "\r\n" + tail(i)});
        }
        if (text.starts_with("CurrentAxis=")) header = header.substr(0, header.find(' ')) + " " + text;
        if (!damaged(header)) continue;
        out.push_back({Damage::LineDeleted, number, text, head(i) + tail(i)});
        out.push_back({Damage::LineDoubled, number, text, head(i) + text + "\r\n" + text + "\r\n" + tail(i)});
        for (const auto& [begin, end] : values(text)) {
            if (begin == end) continue;
            out.push_back({Damage::ValueEmptied, number, text,
                           head(i) + text.substr(0, begin) + text.substr(end) + "\r\n" + tail(i)});
        }
        if (i > 0) out.push_back({Damage::CutAtLine, number, text, head(i)});
        const std::size_t middle = text.size() / 2;
        for (const auto& [damage, byte] : {std::pair{Damage::Nul, '\0'}, std::pair{Damage::Return, '\r'}}) {
            out.push_back({damage, number, text,
                           head(i) + text.substr(0, middle) + byte + text.substr(middle) + "\r\n" + tail(i)});
        }
    }
    // Inside the last line that holds something: at every place of its last value, or of its
    // last word where it has none.
    std::size_t last = lines.size();
    while (last > 0 && lines[last - 1].text.find_first_not_of(' ') == std::string::npos) --last;
    if (last > 0) {
        const Line& line = lines[last - 1];
        const auto spans = values(line.text);
        std::size_t from = spans.empty() ? line.text.find_last_of(' ') + 1 : spans.back().first;
        if (from > line.text.size()) from = 0;
        while (from < line.text.size() && line.text[from] == ' ') ++from;
        // A cut before the value's first character leaves blanks, a cut between lines.
        if (line.text.find_first_not_of(' ') >= from) ++from;
        for (std::size_t at = from; at < line.text.size(); ++at) {
            out.push_back({Damage::CutInValue, static_cast<int>(last), line.text,
                           whole.substr(0, line.start) + line.text.substr(0, at)});
        }
    }
    return out;
}

// What a reader made of a file: its refusal, and what the program holds afterwards, as text.
struct Taken {
    FileRefusal refusal;
    std::string held;
};

// One format: the file its writer wrote (or a small sample where the program writes none),
// where its values stand, the road that reads it, and why a damaged file may be taken
// otherwise than the whole one (nullptr: it may not).
struct Format {
    std::string id;
    std::function<std::string(const fs::path& dir)> whole;
    ValueSpans values;
    // The sections whose lines are damaged: of the sections and blocks a writer writes from
    // one table (the four axes of a parameter file and of a stage memory, the three module
    // axes, the twelve function keys), the first and the last, which the same code reads as
    // those between; and of the full mode the settings' sections, whose parameter sections
    // are those of the parameter mode.
    DamagedSection damaged = [](const std::string&) { return true; };
    // Reads the bytes from the same state every time: what the program holds afterwards.
    std::function<Taken(const fs::path& dir, const std::string& bytes)> read;
    std::function<const char*(const Variant&)> mayDiffer;
    // Why the reader takes a damaged header for the header it was (nullptr: it does not).
    std::function<const char*(const Variant&)> readsAsHeader = [](const Variant&) { return nullptr; };
    // A file of some sections only: one whose header is left out lacks no section; its keys are
    // refused or named as not taken.
    bool partial = false;
    // Damage of the format's own, made from the whole file.
    std::function<std::vector<Variant>(const std::string& whole)> ownDamage = [](const std::string&) {
        return std::vector<Variant>{};
    };
};

// The whole file's lines (without CR LF) and where each begins.
std::vector<std::pair<std::size_t, std::string>> LinesOf(const std::string& whole) {
    std::vector<std::pair<std::size_t, std::string>> lines;
    for (std::size_t at = 0; at < whole.size();) {
        const std::size_t end = whole.find("\r\n", at);
        if (end == std::string::npos) break;
        lines.emplace_back(at, whole.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// A value made longer than the 63 characters a reader of the Windows program keeps of it:
// a number by zeros that leave it the number it was, anything else by letters.
std::string Lengthened(const std::string& value) {
    const std::string zeros(70, '0');
    const bool number = value.find_first_not_of("+-.0123456789") == std::string::npos &&
                        value.find_first_of("0123456789") != std::string::npos;
    if (number && value.find('.') != std::string::npos) return value + zeros;
    const std::size_t digits = value.find_first_not_of("+-");
    if (number || value.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
        return value.substr(0, digits) + zeros + value.substr(digits);
    return value + std::string(70, 'x');
}

// Every value of the file, one at a time, lengthened past the reader's field.
std::vector<Variant> LengthenedValues(const std::string& whole, const ValueSpans& values) {
    std::vector<Variant> out;
    int number = 0;
    for (const auto& [start, text] : LinesOf(whole)) {
        ++number;
        for (const auto& [begin, end] : values(text)) {
            if (begin == end) continue;
            const std::string bytes = whole.substr(0, start) + text.substr(0, begin) +
                                      Lengthened(text.substr(begin, end - begin)) + text.substr(end) +
                                      whole.substr(start + text.size());
            out.push_back({Damage::ValueLengthened, number, text, bytes});
        }
    }
    return out;
}

// ---- The parameter image and its files -------------------------------------------------

// The keys whose value is a text: an empty text leaves its field as it stood.
const std::set<std::string>& IniTextKeys() {
    static const std::set<std::string> keys = [] {
        std::set<std::string> texts;
        std::vector<IniFields> tables = {CommonFields({}),     ConnectFields(),
                                         PositionListFields(), HdiFields(),
                                         IoLabelFields(),      ControllerFields({true, {}, true})};
        for (int k = 1; k <= 12; ++k) tables.push_back(FKeyFields(k));
        for (const IniFields& table : tables) {
            for (const IniField& field : table) {
                if (std::holds_alternative<IniText>(field.target) && field.value == IniValue::ByTarget)
                    texts.insert(field.key);
            }
        }
        return texts;
    }();
    return keys;
}

// Marks in the image that a read of a parameter file would overwrite, whatever the file held:
// the reset before it, and settings the file's values replace. A refused file leaves them.
void MarkImage() {
    g_AxisParams[3].Vel = 4321.5;
    g_CtrlParams.TriggerFreq = 4321.5;
    g_Settings.TimeStamp = 4321;
    g_MeanderSettings.CountZ = 4321;
}

std::string ImageMarks() {
    return std::to_string(g_AxisParams[3].Vel) + " " + std::to_string(g_CtrlParams.TriggerFreq) + " " +
           std::to_string(g_Settings.TimeStamp) + " " + std::to_string(g_MeanderSettings.CountZ);
}

// Every number of the image the writers write moved off its default, within its range, so
// that a key the reader missed shows.
void MoveOffDefaults() {
    const IniWriteContext all{true, {}, true};
    std::vector<IniFields> tables = {
        CommonFields(all),   ConnectFields(), ManualMoveFields(),   IoMonitorFields(),
        TerminalFields(),    MeanderFields(), PositionListFields(), HdiFields(),
        EncoderInfoFields(), ScopeFields(),   OvraSpeedFields(),    EtsFields(),
        IoCardFields(0),     IoCardFields(1), OvraIoFields(),       ControllerFields(all)};
    for (int k = 1; k <= 12; ++k) tables.push_back(FKeyFields(k));
    for (int a = 0; a < 3; ++a) tables.push_back(OvraAxisFields(a));
    for (int a = 0; a < 4; ++a) tables.push_back(AxisFields(a));
    std::set<const void*> moved;
    for (const IniFields& table : tables) {
        for (const IniField& field : table) {
            // The language would change the texts of the refusals.
            if (!field.written || field.key == "Language") continue;
            if (int* const* i = std::get_if<int*>(&field.target); i != nullptr && moved.insert(*i).second) {
                **i = **i + 1 <= field.high ? **i + 1 : **i - 1;
            } else if (double* const* d = std::get_if<double*>(&field.target);
                       d != nullptr && moved.insert(*d).second) {
                **d = **d + 0.5 <= field.high ? **d + 0.5 : **d - 0.5;
            }
        }
    }
    g_CtrlParams.RS232Baud = 38400;
    g_PortName = "COM7";
}

std::string CorSample() {
    std::string text =
        "\r\n[CorrHeader\\X]\r\nEtsNumber=0\r\nEtsStageSN=240312010\r\nCorrSN=24C0815\r\nCorrName=XTable\r\n"
        "CorrDate=2026-12-01\r\nCorrScal=0.5\r\nCorrDist=2.5\r\nCorrCount=3\r\n"
        "\r\n[CorrData\\X]\r\n    +0\r\n   +12\r\n   -35\r\n    +7\r\n"
        "\r\n\r\n[AcHeader]\r\nEtsNumber=0\r\nEtsStageSN=240312010\r\nAcSN=AC77\r\nAcName=Grid\r\n"
        "AcDate=2026-11-30\r\nAcInfo=v2 "
        "grid\r\nAcStartX=-10\r\nAcStartY=-5.5\r\nAcScal=0.25\r\nAcDistX=20\r\n"
        "AcDistY=11\r\nAcCountX=1\r\nAcCountY=1\r\n"
        "\r\n[AcData\\0]\r\n    +1     +2     +3\r\n    +4     +5     +6\r\n"
        "\r\n[AcData\\1]\r\n    -1     -2     -3\r\n   +10    -20    +30\r\n"
        "\r\n\r\n[TempCompHeader]\r\nEtsNumber=0\r\nEtsStageSN=240312010\r\n";
    for (const char axis : std::string("XYZA")) {
        const std::string l(1, axis);
        text += "\r\nEtsTempMode" + l + "=1\r\nEtsTempRef" + l + "=22.50\r\nEtsTempCo" + l +
                "=11.50\r\nEtsTempPos" + l + "=12.3400\r\nEtsTempAdr" + l + "=4A\r\nEtsTempFract" + l +
                "=7\r\n";
    }
    return text;
}

std::string CorTaken(const CorReading& r) {
    std::ostringstream out;
    for (const CorTable& t : r.tables) {
        out << "table " << t.axis << " count " << t.count << ":";
        for (const CorLine& l : t.header) out << " " << l.key << "=" << l.value;
        for (long p : t.points) out << " " << p;
        out << "\n";
    }
    for (const CorArea& a : r.areas) {
        out << "area " << a.columns << "x" << a.rows << ":";
        for (const CorLine& l : a.header) out << " " << l.key << "=" << l.value;
        for (const auto& [row, cells] : a.cells) {
            out << " [" << row;
            for (const auto& cell : cells)
                for (long v : cell) out << " " << v;
            out << "]";
        }
        out << "\n";
    }
    if (r.temp) {
        out << "temp " << r.temp->slot;
        for (int a = 0; a < 4; ++a) {
            const EtsTempCompAxis& t = r.temp->axes[a];
            out << " " << r.temp->keys[a] << ":" << t.EtsTempMode << "," << t.EtsTempRef << "," << t.EtsTempCo
                << "," << t.EtsTempPos << "," << t.EtsTempAdr << "," << t.EtsTempFract;
        }
    }
    return out.str();
}

// The damaged line as it stands in the damaged file.
std::string DamagedLine(const Variant& v) {
    std::size_t at = 0;
    for (int n = 1; n < v.line; ++n) at = v.bytes.find("\r\n", at) + 2;
    return v.bytes.substr(at, v.bytes.find("\r\n", at) - at);
}

const char* const kShorterList =
    "a list of lines without a mark of its end: a line left out, or the file cut where a line ends, is "
    "a shorter list of whole lines, each taken as written";
const char* const kLongerList =
    "a list of lines: a line given twice is a longer list, each line taken as written";
const char* const kEmptyText = "an empty text leaves its field as it stood, as the Windows program reads it";
// What a file of some parameters only holds under no section the program reads, as named.
const char* const kNotTaken = "not taken:";

// A file written as a new one: an existing file cut to nothing first would have the file
// system write it out at once, thousands of times over.
void WriteAnew(const fs::path& path, const std::string& bytes) {
    fs::remove(path);
    ini_test::WriteBytes(path, bytes);
}

std::string WithCrLf(const std::string& text) {
    std::string bytes;
    for (char c : text) bytes += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return bytes;
}

// The sections the INI writer writes from one table more than once, but for the first and the
// last of them.
bool FirstOrLastOfATable(const std::string& header) {
    static const std::set<std::string> middle = [] {
        std::set<std::string> sections = {"[Morva\\Y]", "[Morva\\Z]", "[OvraSetup\\2]"};
        for (int k = 2; k <= 11; ++k) sections.insert("[FKeys\\" + std::to_string(k) + "]");
        return sections;
    }();
    return middle.count(header) == 0;
}

// A parameter file read as the batch run (skip 1: [Common] and [Connect] left alone) or the
// Load INI button (skip 0) reads it; the image afterwards as the full mode writes it.
Format Ini(const std::string& id, int fullMode, int skip) {
    Format f;
    f.id = id;
    f.whole = [fullMode](const fs::path& dir) {
        InitDefaults();
        MoveOffDefaults();
        const std::string path = (dir / "whole.ini").string();
        EXPECT_EQ(WriteIniFile(path, fullMode), 1);
        return ini_test::Bytes(path);
    };
    f.values = KeyValue;
    f.damaged = FirstOrLastOfATable;
    f.read = [skip](const fs::path& dir, const std::string& bytes) {
        InitDefaults();
        MarkImage();
        WriteAnew(dir / "damaged.ini", bytes);
        Taken taken;
        ReadCheckedIniFile(0, (dir / "damaged.ini").string(), skip, 0, &taken.refusal);
        taken.held = taken.refusal ? ImageMarks() : IniFileText((dir / "image.ini").string(), 1);
        return taken;
    };
    f.mayDiffer = [](const Variant& v) -> const char* {
        const std::string key = v.lineText.substr(0, v.lineText.find('='));
        return v.damage == Damage::ValueEmptied && IniTextKeys().count(key) != 0 ? kEmptyText : nullptr;
    };
    return f;
}

// A file of some parameters only (.ins), read on top of the image as the batch run and the
// Load INI button read it; the image afterwards, and the keys it named as not taken.
Format Snippet() {
    Format f;
    f.id = "SnippetIns";
    f.partial = true;
    f.whole = [](const fs::path&) {
        return std::string("[Morva\\X]\r\nVel=7.5\r\nAccel=0.35\r\n\r\n[Morva\\Y]\r\nVel=6.5\r\n");
    };
    f.values = KeyValue;
    f.read = [](const fs::path& dir, const std::string& bytes) {
        InitDefaults();
        MarkImage();
        WriteAnew(dir / "damaged.ins", bytes);
        Taken taken;
        ReadCheckedIniFile(0, (dir / "damaged.ins").string(), 1, 1, &taken.refusal);
        if (taken.refusal) {
            taken.held = ImageMarks();
            return taken;
        }
        taken.held = IniFileText((dir / "image.ini").string(), 1);
        for (const IniKeyNotTaken& key : g_IniKeysNotTaken)
            taken.held += std::string(kNotTaken) + " " + std::to_string(key.line) + " " + key.section + " " +
                          key.key + "\n";
        return taken;
    };
    f.mayDiffer = [](const Variant& v) -> const char* {
        if (v.damage == Damage::LineDeleted || v.damage == Damage::CutAtLine)
            return "a file of some parameters: a key left out, or the file cut where a line ends, sets fewer "
                   "parameters and leaves the others as they stood; a header left out leaves its keys named "
                   "as "
                   "not taken, or given twice";
        if (v.damage == Damage::HeaderRemoved)
            return "the keys of a header left out stand under no section the program reads: named as not "
                   "taken, "
                   "which the store's result says";
        if (v.damage == Damage::KeyMisspelt || v.damage == Damage::EqualsLost)
            return "a key its section does not hold, or a line that is no key, is named as not taken, which "
                   "the store's result says; the rest of the snippet is taken";
        return nullptr;
    };
    // Each key misspelt, as a typo leaves it, and each key's "=" lost.
    f.ownDamage = [](const std::string& whole) {
        std::vector<Variant> out;
        int number = 0;
        for (const auto& [start, text] : LinesOf(whole)) {
            ++number;
            const std::size_t equals = text.find('=');
            if (equals == std::string::npos || text.starts_with("[")) continue;
            const std::string rest = whole.substr(start + equals);
            out.push_back({Damage::KeyMisspelt, number, text,
                           whole.substr(0, start) + text.substr(0, equals) + text[equals - 1] + rest});
            out.push_back({Damage::EqualsLost, number, text,
                           whole.substr(0, start + equals) + " " + whole.substr(start + equals + 1)});
        }
        return out;
    };
    return f;
}

std::vector<Format> Formats() {
    std::vector<Format> formats;
    formats.push_back(Ini("ParametersOfRead", 0, 1));
    formats.push_back(Snippet());
    Format full = Ini("SaveIniInLoadIni", 1, 0);
    full.damaged = [](const std::string& header) {
        static const std::set<std::string> parameters = {
            "[ETS]",         "[IoCard1]", "[IoCard2]",  "[OvraSetup\\1]", "[OvraSetup\\2]", "[OvraSetup\\3]",
            "[OvraIoSetup]", "[Morva]",   "[Morva\\X]", "[Morva\\Y]",     "[Morva\\Z]",     "[Morva\\A]"};
        return FirstOrLastOfATable(header) && parameters.count(header) == 0;
    };
    formats.push_back(full);

    Format vrx;
    vrx.id = "OlderFamilyVrx";
    vrx.whole = [](const fs::path&) {
        InitDefaults();
        MoveOffDefaults();
        return WithCrLf(VorixFileText());
    };
    vrx.values = KeyValue;
    vrx.read = [](const fs::path& dir, const std::string& bytes) {
        InitDefaults();
        MarkImage();
        WriteAnew(dir / "damaged.vrx", bytes);
        Taken taken;
        // As the batch run reads it: the format told by the file's sections.
        ReadCheckedIniFile(0, (dir / "damaged.vrx").string(), 0, 0, &taken.refusal);
        taken.held = taken.refusal ? ImageMarks() : IniFileText((dir / "image.ini").string(), 1);
        return taken;
    };
    vrx.mayDiffer = [](const Variant& v) -> const char* {
        return v.damage == Damage::ValueEmptied && v.lineText.starts_with("ComName=") ? kEmptyText : nullptr;
    };
    formats.push_back(vrx);

    Format ets;
    ets.id = "StageMemoryEts";
    ets.whole = [](const fs::path&) {
        InitEtsImageDefaults();
        EXPECT_EQ(ReadEtsFile((fs::path(KELVANE_FIXTURES_DIR) / "ets" / "stage.ets").string(), 1), 1);
        return WithCrLf(EtsFileText(1));
    };
    ets.values = KeyValue;
    ets.damaged = [](const std::string& header) {
        return header != "[ETS] CurrentAxis=Y" && header != "[ETS] CurrentAxis=Z";
    };
    ets.read = [](const fs::path& dir, const std::string& bytes) {
        InitEtsImageDefaults();
        WriteUserData = 0;
        // Marks a read of the file would overwrite, whatever it held.
        g_EtsImage.Axis[1][2].MotorSteps = 4321;
        g_EtsImage.Piezo[1].PiezoDataY[15] = 0x4321;
        WriteAnew(dir / "damaged.ets", bytes);
        Taken taken;
        ReadEtsFile((dir / "damaged.ets").string(), 1, &taken.refusal);
        taken.held = taken.refusal ? std::to_string(g_EtsImage.Axis[1][2].MotorSteps) + " " +
                                         std::to_string(g_EtsImage.Piezo[1].PiezoDataY[15])
                                   : EtsFileText(1) + "WriteUserData " + std::to_string(WriteUserData);
        return taken;
    };
    ets.mayDiffer = [](const Variant& v) -> const char* {
        const bool text = v.lineText.starts_with("PartName=") || v.lineText.starts_with("PartNo=");
        if (v.damage == Damage::ValueLengthened && text)
            return "a name is cut to its field, as the Windows program reads it";
        return v.damage == Damage::ValueEmptied && text ? kEmptyText : nullptr;
    };
    ets.ownDamage = [](const std::string& whole) {
        std::vector<Variant> out = LengthenedValues(whole, KeyValue);
        // An assigned wheel without its reference mode: a read counts mode 0 as a failure.
        const std::size_t ref = whole.find("\r\nWheelRef=") + 2;
        EXPECT_NE(whole.find("AssignWheel=1"), std::string::npos);
        const std::size_t end = whole.find("\r\n", ref);
        out.push_back({Damage::ReadRefuses, 0, whole.substr(ref, end - ref),
                       whole.substr(0, ref) + "WheelRef=0" + whole.substr(end)});
        return out;
    };
    formats.push_back(ets);

    Format cor;
    cor.id = "CorrectionCor";
    cor.whole = [](const fs::path&) { return CorSample(); };
    cor.values = KeyValue;
    cor.read = [](const fs::path&, const std::string& bytes) {
        const CorReading reading = ReadCorText(bytes);
        return Taken{reading.refusal, reading.refusal ? std::string() : CorTaken(reading)};
    };
    cor.ownDamage = [](const std::string& whole) {
        // The values of its keys, and the correction values of its tables.
        return LengthenedValues(whole, [](const std::string& line) {
            if (line.starts_with("[") || line.find('=') != std::string::npos) return KeyValue(line);
            return ListFields(line);
        });
    };
    cor.readsAsHeader = [](const Variant& v) -> const char* {
        const std::string line = DamagedLine(v);
        if (v.lineText.starts_with("[AcData\\") && line + "]" == v.lineText)
            return "a row section is told by \"[AcData\\\" and its row number, as the Windows program reads "
                   "it: its closing bracket lost, the line still heads that row";
        return nullptr;
    };
    cor.mayDiffer = [](const Variant& v) -> const char* {
        const std::string key = v.lineText.substr(0, v.lineText.find('='));
        const CorKey* row = nullptr;
        for (CorSection section : {CorSection::Header1D, CorSection::Header2D, CorSection::Temp})
            row = row != nullptr ? row : FindCorKey(section, key);
        if (row == nullptr) return nullptr;
        if (v.damage == Damage::LineDoubled && row->sent)
            return "a value the import sends as the file holds it, given twice, is sent twice: the "
                   "controller "
                   "keeps the one value";
        if (v.damage == Damage::ValueEmptied && row->type == KeyType::Text)
            return "a name, date or serial number may be empty: the import sends it as the file holds it";
        if (v.damage == Damage::LineDeleted && !row->everyWriter)
            return "a key an older writer did not write: the acquisition's 1D backup writes no serial number "
                   "(and the slot only when the controller names one), AcSN is written from firmware 1.729";
        return nullptr;
    };
    formats.push_back(cor);

    Format mac;
    mac.id = "MacroMac";
    mac.whole = [](const fs::path&) {
        return std::string("; demo\r\nmstart 3\r\n?pos\r\n!vel 5 5 // slow\r\nmend\r\n!moa 10 20\r\n");
    };
    mac.values = NoValues;
    mac.read = [](const fs::path&, const std::string& bytes) {
        const MacroFileContent content = ReadMacroFile(bytes);
        Taken taken{content.refusal, {}};
        if (!content.refusal) {
            for (const MacroFileCommand& c : content.commands)
                taken.held += std::to_string(static_cast<int>(c.role)) + " " + c.command + "\n";
        }
        return taken;
    };
    mac.mayDiffer = [](const Variant& v) -> const char* {
        if (v.damage == Damage::LineDoubled) return kLongerList;
        return v.damage == Damage::LineDeleted || v.damage == Damage::CutAtLine ? kShorterList : nullptr;
    };
    // Binary bytes in a line: an escape in its middle, which no command holds.
    mac.ownDamage = [](const std::string& whole) {
        std::vector<Variant> out;
        int number = 0;
        for (const auto& [start, text] : LinesOf(whole)) {
            const std::size_t middle = start + text.size() / 2;
            out.push_back({Damage::ControlByte, ++number, text,
                           whole.substr(0, middle) + "\x1B" + whole.substr(middle)});
        }
        return out;
    };
    formats.push_back(mac);

    Format qcl;
    qcl.id = "CommandFileQcl";
    qcl.whole = [](const fs::path&) { return std::string("!vel 6 6\r\n\r\n?pos\r\n!moa 10 20\r\n"); };
    qcl.values = NoValues;
    qcl.read = [](const fs::path&, const std::string& bytes) {
        const CommandFileContent content = ReadCommandFile(bytes);
        Taken taken{content.refusal, {}};
        if (!content.refusal) {
            taken.held = content.lines > 0 ? "confirms\n" : "";
            for (const std::string& c : content.commands) taken.held += c + "\n";
        }
        return taken;
    };
    qcl.mayDiffer = mac.mayDiffer;
    qcl.ownDamage = mac.ownDamage;
    formats.push_back(qcl);

    // Each value of a list overwritten by blanks, as an editor leaves a value it blanked.
    const auto valuesBlanked = [](const std::string& whole) {
        std::vector<Variant> out;
        int number = 0;
        for (std::size_t at = 0; at < whole.size();) {
            const std::size_t end = whole.find("\r\n", at);
            const std::string text = whole.substr(at, end - at);
            ++number;
            for (const auto& [begin, stop] : ListFields(text)) {
                if (begin == stop) continue;
                std::string bytes = whole;
                bytes.replace(at + begin, stop - begin, stop - begin, ' ');
                out.push_back({Damage::ValueBlanked, number, text, bytes});
            }
            at = end + 2;
        }
        return out;
    };
    for (const int saveType : {kSaveTypeQpl, kSaveTypeCsv}) {
        Format list;
        list.id = saveType == kSaveTypeQpl ? "PositionListQpl" : "PositionListCsv";
        list.whole = [saveType](const fs::path&) {
            ListFileFormat format;
            format.saveType = saveType;
            format.axisCount = 3;
            return FormatPositionListFile({{"1", "12.5", "-3.25", "0.0625", "", ""},
                                           {"2", "30", "40.125", "", "", ""},
                                           {"3", "-7", "", "", "", ""}},
                                          format);
        };
        list.values = ListFields;
        list.read = [](const fs::path&, const std::string& bytes) {
            int badLine = 0;
            Taken taken;
            const std::vector<ListFileRow> rows = ParsePositionListFile(bytes, &badLine, &taken.refusal);
            // As the page refuses it: a line that is no row, or no row at all.
            if (!taken.refusal && (badLine != 0 || rows.empty()))
                taken.refusal = FileRefusal::Of(FileRefusal::Kind::NoRows);
            if (taken.refusal) return taken;
            for (const ListFileRow& row : rows) {
                for (int i = 0; i < row.count; ++i) taken.held += std::to_string(row.values[i]) + " ";
                taken.held += "\n";
            }
            return taken;
        };
        list.mayDiffer = [](const Variant& v) -> const char* {
            if (v.damage == Damage::LineDeleted || v.damage == Damage::CutAtLine) return kShorterList;
            if (v.damage == Damage::LineDoubled) return kLongerList;
            if (v.damage != Damage::ValueEmptied && v.damage != Damage::ValueBlanked) return nullptr;
            const std::string line = DamagedLine(v);
            if (line.find_first_not_of(" ;,") == std::string::npos)
                return "a row whose only value is left out is a line without values, which a list skips as "
                       "it skips an empty line: a line left out";
            // What the row holds before the blanks it ends in, and what the whole row held after that.
            const std::string kept = line.substr(0, line.find_last_not_of(' ') + 1);
            const std::string lost = v.lineText.substr(std::min(kept.size(), v.lineText.size()));
            const std::size_t value = lost.find_first_not_of(' ');
            const bool lastValueLost = v.lineText.starts_with(kept) && value != 0 &&
                                       value != std::string::npos &&
                                       lost.find(' ', value) == std::string::npos;
            if (line.find_first_of(";,") == std::string::npos && lastValueLost)
                return "between blanks, a row whose last value is left out is a row of one value fewer, its "
                       "values on their axes, as the writer writes a row whose last cell is empty: blanks "
                       "after the last value, as a hand edit leaves them, refuse no row";
            if (v.damage == Damage::ValueEmptied && line.ends_with(";") && line.find(';') + 1 == line.size())
                return "the writer ends a row of one value with ';', so that its decimal comma is not read "
                       "as "
                       "a separator: a row of two whose second value is left out, ';' kept, is that row";
            return nullptr;
        };
        list.ownDamage = valuesBlanked;
        formats.push_back(list);
    }

    Format pq;
    pq.id = "LoaderPq";
    pq.whole = [](const fs::path& dir) {
        LoaderParameters params;
        for (int n = 0; n < kLoaderParamCount; ++n) {
            const LoaderParamInfo& info = kLoaderParamTable[n];
            if (info.integer != nullptr) params.*info.integer = n + 1;
            if (info.real != nullptr) params.*info.real = n + 0.125;
        }
        EXPECT_EQ(WriteLoaderParameterSet((dir / "whole.pq").string(), params), 0);
        return ini_test::Bytes(dir / "whole.pq");
    };
    pq.values = KeyValue;
    pq.read = [](const fs::path&, const std::string& bytes) {
        LoaderFileReader reader;
        ParseLoaderParameterSet(bytes, reader);
        Taken taken{reader.refusal, {}};
        if (reader.refusal) return taken;
        for (const LoaderParamInfo& info : kLoaderParamTable) {
            taken.held += info.integer != nullptr ? std::to_string(reader.params.*info.integer)
                                                  : std::to_string(reader.params.*info.real);
            taken.held += "\n";
        }
        return taken;
    };
    pq.mayDiffer = [](const Variant&) -> const char* { return nullptr; };
    formats.push_back(pq);
    return formats;
}

// The format of that id; one without an id when none has it.
Format FormatOf(const std::string& id) {
    for (const Format& f : Formats()) {
        if (f.id == id) return f;
    }
    return {};
}

class DamagedFiles : public ini_test::IniTest, public testing::WithParamInterface<std::string> {
  protected:
    void SetUp() override {
        IniTest::SetUp();
        g_IniHooks.firmwareVersion = [] { return 1.85; };
        g_IniHooks.etsWheelData = [] { return true; };
        g_ReadBacklashAngleCorr = 1;
    }
    void TearDown() override {
        g_ReadBacklashAngleCorr = 0;
        WriteUserData = 0;
        InitEtsImageDefaults();
        IniTest::TearDown();
    }
};

// The reason names the line and its text, in each of the three languages.
void ExpectNamesTheLine(const FileRefusal& refusal, int line, const std::string& text,
                        const std::string& what) {
    const int language = g_Language;
    const std::string number = std::to_string(line);
    const std::string named[] = {"Line " + number + ", \"" + text + "\", ",
                                 "Zeile " + number + ", „" + text + "“, ",
                                 "La ligne " + number + ", « " + text + " », "};
    for (int l = 0; l < 3; ++l) {
        g_Language = l;
        const std::string reason = FileRefusalReason(refusal);
        EXPECT_TRUE(reason.starts_with(named[l])) << what << ": " << reason;
    }
    g_Language = language;
}

TEST_P(DamagedFiles, AreRefusedOrTakenAsTheWholeFile) {
    const Format format = FormatOf(GetParam());
    ASSERT_FALSE(format.id.empty());
    const std::string whole = format.whole(dir_);
    // What the program holds before a file is read, and after the whole file is.
    const Taken before = format.read(dir_, "");
    const Taken all = format.read(dir_, whole);
    ASSERT_FALSE(all.refusal) << FileRefusalReason(all.refusal);
    ASSERT_NE(all.held, before.held) << "the whole file changes what the program holds";
    int refused = 0, same = 0, otherwise = 0;
    std::vector<Variant> variants = Variants(whole, format.values, format.damaged);
    for (Variant& v : format.ownDamage(whole)) variants.push_back(std::move(v));
    for (const Variant& v : variants) {
        const Taken taken = format.read(dir_, v.bytes);
        if (v.damage == Damage::ReadRefuses) {
            EXPECT_TRUE(taken.refusal) << Describe(v) << ": taken, and a read would refuse it once stored";
        }
        if (v.damage == Damage::ControlByte) {
            EXPECT_EQ(FileRefusalReason(taken.refusal),
                      "Line " + std::to_string(v.line) +
                          " holds the control character 0x1B, which no command to the controller holds.")
                << Describe(v);
        }
        // A damaged header is refused, naming its line; one left out, naming what the file lacks.
        if (v.damage == Damage::HeaderDamaged && format.readsAsHeader(v) == nullptr) {
            EXPECT_TRUE(taken.refusal) << Describe(v) << ": a damaged header taken";
            if (taken.refusal) ExpectNamesTheLine(taken.refusal, v.line, DamagedLine(v), Describe(v));
        }
        // A line a snippet holds that the program does not take is named by its number.
        if (v.damage == Damage::KeyMisspelt || v.damage == Damage::EqualsLost) {
            const std::string named = std::string(kNotTaken) + " " + std::to_string(v.line) + " ";
            EXPECT_TRUE(taken.refusal || taken.held.find(named) != std::string::npos)
                << Describe(v) << ": a line not taken without a word";
        }
        if ((v.damage == Damage::HeaderRemoved || v.damage == Damage::LineDeleted) &&
            v.lineText.starts_with("[")) {
            if (format.partial) {
                EXPECT_TRUE(taken.refusal || taken.held.find(kNotTaken) != std::string::npos)
                    << Describe(v) << ": the keys of a header left out taken without a word";
            } else {
                EXPECT_EQ(FileRefusalReason(taken.refusal), "The section " + v.lineText + " is missing.")
                    << Describe(v);
            }
        }
        if (taken.refusal) {
            ++refused;
            EXPECT_FALSE(FileRefusalReason(taken.refusal).empty()) << Describe(v);
            EXPECT_EQ(taken.held, before.held) << Describe(v) << ": refused, yet something was taken";
        } else if (taken.held == all.held) {
            ++same;
        } else {
            ++otherwise;
            EXPECT_NE(format.mayDiffer(v), nullptr)
                << Describe(v) << ": taken, and otherwise than the whole file";
        }
    }
    RecordProperty("refused", refused);
    RecordProperty("takenWhole", same);
    RecordProperty("takenOtherwiseAsListed", otherwise);
}

// The whole file in UTF-16 (little-endian, with its byte-order mark), as an editor saves it
// as "Unicode".
std::string AsUtf16(const std::string& bytes) {
    std::string out = "\xFF\xFE";
    for (char c : bytes) out += std::string{c, '\0'};
    return out;
}

// The line number (from 1) of the line that begins at offset.
int LineAt(const std::string& bytes, std::size_t offset) {
    return static_cast<int>(std::count(bytes.begin(), bytes.begin() + static_cast<long>(offset), '\n')) + 1;
}

// A refusal of a line names what the line holds: a key or a section header in other letter
// case (which the readers, as the Windows program, do not take for it), a line that holds "["
// and so reads as a header of no section, an end-of-file mark with the file going on behind
// it; a file in UTF-16 is named by its encoding. An end-of-file mark at the very end, as older
// editors write it, is no damage: the file is taken whole.
TEST_P(DamagedFiles, ARefusalNamesWhatTheFileHolds) {
    const Format format = FormatOf(GetParam());
    ASSERT_FALSE(format.id.empty());
    const std::string whole = format.whole(dir_);
    const Taken all = format.read(dir_, whole);
    ASSERT_FALSE(all.refusal) << FileRefusalReason(all.refusal);
    for (const std::string& marked :
         {whole + "\x1A", whole + "\x1A\x1A\x1A", whole.substr(0, whole.size() - 2) + "\x1A"}) {
        const Taken taken = format.read(dir_, marked);
        EXPECT_FALSE(taken.refusal) << FileRefusalReason(taken.refusal);
        EXPECT_EQ(taken.held, all.held) << "an end-of-file mark at the end";
    }
    const std::size_t second = whole.find("\r\n") + 2;
    Taken taken = format.read(dir_, whole.substr(0, second) + "\x1A" + whole.substr(second));
    EXPECT_EQ(taken.refusal.kind, FileRefusal::Kind::EndOfFileMark);
    EXPECT_EQ(taken.refusal.line, 2);
    taken = format.read(dir_, AsUtf16(whole));
    EXPECT_EQ(FileRefusalReason(taken.refusal),
              "The file is written in UTF-16. The program reads its files as Windows-1252 or UTF-8 text: "
              "save it in "
              "one of those encodings.");
    if (whole.find("\r\n[") == std::string::npos && !whole.starts_with("[")) return;  // no sections

    // The first section header: a comment holding "[" between it and its keys, which the
    // refusal names with the first key it would skip.
    const std::size_t header = whole.starts_with("[") ? 0 : whole.find("\r\n[") + 2;
    const std::size_t headerEnd = whole.find("\r\n", header);
    const std::string headerText = whole.substr(header, headerEnd - header);
    const std::string comment = "; see [notes]";
    taken =
        format.read(dir_, whole.substr(0, headerEnd + 2) + comment + "\r\n" + whole.substr(headerEnd + 2));
    const std::string key = taken.refusal.key;
    // A comment that holds "]" but no "[" is a comment: no header that lost its bracket.
    const Taken commented = format.read(dir_, whole.substr(0, headerEnd + 2) + "; speeds below are in mm/s]\r\n" +
                                                  whole.substr(headerEnd + 2));
    EXPECT_FALSE(commented.refusal) << FileRefusalReason(commented.refusal);
    EXPECT_EQ(commented.held, all.held) << "a comment holding \"]\"";
    EXPECT_EQ(
        FileRefusalReason(taken.refusal),
        "Line " + std::to_string(LineAt(whole, header) + 1) + ", \"" + comment +
            "\", holds \"[\" and is therefore read as a section header, but names no section of the file: " +
            key + " and the other keys after it would not be read.");

    // After every header, a comment that names another section of the file, which the readers
    // take for that section's header: refused by its line, as what it is.
    std::vector<std::pair<std::size_t, std::string>> headers;
    for (const auto& [start, text] : LinesOf(whole))
        if (text.starts_with("[")) headers.emplace_back(start, text);
    for (std::size_t h = 0; h < headers.size(); ++h) {
        const std::string& other = headers[(h + 1) % headers.size()].second;
        const std::string copied = "; copied from " + other + " of bench 2";
        const std::size_t end = whole.find("\r\n", headers[h].first) + 2;
        taken = format.read(dir_, whole.substr(0, end) + copied + "\r\n" + whole.substr(end));
        const int line = LineAt(whole, end);
        EXPECT_EQ(FileRefusalReason(taken.refusal),
                  "Line " + std::to_string(line) + ", \"" + copied + "\", holds the section header " + other +
                      " and is therefore read as one: what follows it would be read into that section.")
            << "after " << headers[h].second;
        ExpectNamesTheLine(taken.refusal, line, copied, "after " + headers[h].second);
    }

    // That key, and the header, in other letter case.
    const std::size_t keyLine = whole.find("\r\n" + key + "=", headerEnd) + 2;
    ASSERT_NE(keyLine, std::string::npos + 2) << key;
    std::string lower = key;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    taken = format.read(dir_, whole.substr(0, keyLine) + lower + whole.substr(keyLine + key.size()));
    EXPECT_EQ(
        FileRefusalReason(taken.refusal),
        "Line " + std::to_string(LineAt(whole, keyLine)) + ", \"" + lower +
            whole.substr(keyLine + key.size(), whole.find("\r\n", keyLine) - keyLine - key.size()) +
            "\", writes the key " + key +
            " in other letter case: keys are told apart by their case, so the line is not read as that key.");
    std::string lowerHeader = headerText;
    for (char& c : lowerHeader) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    taken = format.read(dir_, whole.substr(0, header) + lowerHeader + whole.substr(headerEnd));
    EXPECT_EQ(FileRefusalReason(taken.refusal),
              "Line " + std::to_string(LineAt(whole, header)) + ", \"" + lowerHeader +
                  "\", writes the section " + headerText +
                  " in other letter case: section names are told apart by their case, so its keys "
                  "would not be read.");
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, DamagedFiles,
                         testing::Values("ParametersOfRead", "SnippetIns", "SaveIniInLoadIni",
                                         "OlderFamilyVrx", "StageMemoryEts", "CorrectionCor", "MacroMac",
                                         "CommandFileQcl", "PositionListQpl", "PositionListCsv", "LoaderPq"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// Every reader, given a name that is no regular file or a file larger than its format can be,
// refuses it at once and says why: a pipe would have it wait for a writer, a device such as
// /dev/zero would be read without end. Each row is the road by which the program reads that
// kind of file by its name.
class UnreadableFiles : public ini_test::IniTest {};

TEST_F(UnreadableFiles, EveryReaderRefusesAtOnceWhatIsNoFileOfItsKind) {
    using Read = std::function<FileRefusal(const std::string& path)>;
    const auto bytesOf = [](FileRefusal (*read)(const std::string&, std::string&)) -> Read {
        return [read](const std::string& path) {
            std::string bytes = "left as it was";
            const FileRefusal refusal = read(path, bytes);
            EXPECT_EQ(bytes, "left as it was") << path;
            return refusal;
        };
    };
    const struct {
        const char* format;
        long long maxBytes;
        Read read;
    } readers[] = {
        {"parameter file", kIniFileMaxBytes,
         [](const std::string& path) {
             FileRefusal refusal;
             EXPECT_EQ(ReadCheckedIniFile(0, path, 1, 0, &refusal), 0);
             return refusal;
         }},
        {"snippet", kIniFileMaxBytes,
         [](const std::string& path) {
             FileRefusal refusal;
             EXPECT_EQ(ReadCheckedIniFile(0, path, 1, 1, &refusal), 0);
             return refusal;
         }},
        {"stage memory", kEtsFileMaxBytes,
         [](const std::string& path) {
             FileRefusal refusal;
             EXPECT_EQ(ReadEtsFile(path, 1, &refusal), 0);
             return refusal;
         }},
        {"correction data", kCorFileMaxBytes, bytesOf(ReadCorBytes)},
        {"macro", kMacroFileMaxBytes, bytesOf(ReadMacroBytes)},
        {"function key's command list", kCommandFileMaxBytes, bytesOf(ReadCommandFileBytes)},
        {"position list", kListFileMaxBytes, bytesOf(ReadPositionListBytes)},
        {"loader's parameter set", kLoaderFileMaxBytes, bytesOf(ReadLoaderFileBytes)},
        {"firmware", kHexFileMaxBytes, bytesOf(ReadHexFileText)},
    };
    const std::string pipe = (dir_ / "pipe").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir_ / "zero");
    fs::create_directory(dir_ / "folder");
    fs::create_symlink(dir_ / "loop2", dir_ / "loop1");
    fs::create_symlink(dir_ / "loop1", dir_ / "loop2");
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.format);
        // One byte more than the format can be, without writing it: a file with a hole.
        const std::string large = (dir_ / "large").string();
        ASSERT_EQ(::truncate(File("large", "").c_str(), reader.maxBytes + 1), 0);
        const struct {
            std::string path;
            std::string reason;
        } cases[] = {
            {pipe,
             "It is no regular file but a device, a pipe or a socket, which the program does not read."},
            {(dir_ / "zero").string(),
             "It is no regular file but a device, a pipe or a socket, which the program does not read."},
            {(dir_ / "folder").string(), "It is a folder, not a file."},
            {(dir_ / "missing").string(), "It does not exist."},
            {(dir_ / "loop1").string(), "It cannot be read."},
            {large, "It is larger than " + std::to_string(reader.maxBytes) +
                        " bytes, far more than a file of its kind holds."},
        };
        for (const auto& c : cases) {
            std::future<FileRefusal> refused = std::async(std::launch::async, reader.read, c.path);
            if (refused.wait_for(std::chrono::milliseconds(waits::Ui())) != std::future_status::ready) {
                ADD_FAILURE() << c.path << ": the reader is still reading";
                // A writer that comes and goes lets a read that waits for one end.
                const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0) ::close(writer);
            }
            EXPECT_EQ(FileRefusalReason(refused.get()), c.reason) << c.path;
        }
    }
}

// The opener's bound is the most a file of the format holds: a file of as many bytes is read.
TEST_F(UnreadableFiles, AFileAsLargeAsItsFormatCanBeIsRead) {
    std::string bytes;
    EXPECT_FALSE(ReadFileBytes(File("ten", "0123456789").string(), 10, bytes));
    EXPECT_EQ(bytes, "0123456789");
    bytes = "kept";
    EXPECT_EQ(FileRefusalReason(ReadFileBytes(File("eleven", "0123456789a").string(), 10, bytes)),
              "It is larger than 10 bytes, far more than a file of its kind holds.");
    EXPECT_EQ(bytes, "kept");
}

}  // namespace damaged_files
