#include "files/ets_file.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ets_image.h"
#include "files/file_bytes.h"
#include "files/ini_format.h"
#include "files/ini_hooks.h"
#include "files/save_error.h"
#include "files/text_file.h"
#include "platform/codepage.h"
#include "platform/ui/prompter.h"
#include "texts/text_tables.h"

namespace {

constexpr const char* kAxisLetters = "XYZA";
constexpr EtsSection kSections[] = {EtsSection::Ets, EtsSection::Option, EtsSection::Brake, EtsSection::Wheel,
                                    EtsSection::Piezo};

bool ValidSlot(int slot) {
    return slot >= 0 && slot < kEtsSlotCount;
}

// ---- Writer ------------------------------------------------------------------------------

double FirmwareVersion() {
    return g_IniHooks.firmwareVersion ? g_IniHooks.firmwareVersion() : 0.0;
}

bool WheelSection() {
    return g_IniHooks.etsWheelData && g_IniHooks.etsWheelData();
}

void WriteKey(IniOut& out, const EtsKey& key, const EtsFileRecords& records, int axis) {
    if (key.blankBefore) out.line("");
    switch (key.type) {
        case KeyType::Text:
            out.keyValue(key.name, key.getText(records));
            return;
        case KeyType::Hex:
            WriteIniHex(&out, key.name, static_cast<unsigned>(key.get(records, axis)), key.width);
            return;
        case KeyType::Real:
        case KeyType::Decimal:
            out.keyValue(key.name, IniNumberText(key.get(records, axis), 0));
            return;
        case KeyType::Whole:
            out.keyValue(key.name, IniNumberText(key.get(records, axis), 1));
            return;
    }
}

// The keys of a section, or of one of its axis blocks, in the table's order.
void WriteKeys(IniOut& out, EtsSection section, bool axisBlock, const EtsFileRecords& records, int axis = 0) {
    for (const EtsKey& key : EtsKeys()) {
        if (key.section == section && key.axisBlock == axisBlock) WriteKey(out, key, records, axis);
    }
}

void WriteAxisBlock(IniOut& out, EtsSection section, const EtsFileRecords& records, int axis) {
    out.line(std::string("CurrentAxis=") + kAxisLetters[axis]);
    WriteKeys(out, section, true, records, axis);
    out.line("");
}

IniOut EtsFileOut(int slot) {
    // Newer firmware keeps the backlash assignment in bit 16; the image follows.
    constexpr std::uint32_t kBit15 = 0x8000, kBit16 = 0x10000;
    for (EtsAxisData& axis : g_EtsImage.Axis[slot]) {
        if (FirmwareVersion() > 1.402 && (axis.AssignWord() & kBit15))
            axis.SetAssignWord((axis.AssignWord() & ~kBit15) | kBit16);
    }
    const EtsFileRecords records = EtsFileRecords::Of(slot);
    IniOut out;
    out.keyValue("FileVersion", "2.24");
    const std::string& serial = g_EtsImage.Header[slot].StageSN.str();
    if (!serial.empty() && serial[0] >= '0' && serial[0] <= '9') out.keyValue("ReadFromSN", serial);
    out.line("");
    out.line(EtsSectionName(EtsSection::Ets));
    WriteKeys(out, EtsSection::Ets, false, records);
    out.line("");
    for (int axis = 0; axis < 4; ++axis) WriteAxisBlock(out, EtsSection::Ets, records, axis);
    out.line(EtsSectionName(EtsSection::Option));
    WriteKeys(out, EtsSection::Option, false, records);
    out.line("");
    const std::int32_t used[3] = {records.Use.UseX, records.Use.UseY, records.Use.UseZ};
    for (int axis = 0; axis < 3; ++axis) {
        if (used[axis] != 0) WriteAxisBlock(out, EtsSection::Option, records, axis);
    }
    out.line(EtsSectionName(EtsSection::Brake));
    WriteKeys(out, EtsSection::Brake, false, records);
    if (WheelSection()) {
        out.line("");
        out.line(EtsSectionName(EtsSection::Wheel));
        WriteKeys(out, EtsSection::Wheel, false, records);
    }
    out.line("");
    out.line(EtsSectionName(EtsSection::Piezo));
    WriteKeys(out, EtsSection::Piezo, false, records);
    return out;
}

// ---- Reader ------------------------------------------------------------------------------

int AxisOf(const std::string& value) {
    for (int axis = 0; axis < 4; ++axis) {
        if (value[0] == kAxisLetters[axis]) return axis;
    }
    return -1;
}

// Files of older writers carry the backlash assignment in bit 15; the angle-correction
// and backlash assignments are taken from a file only when the user asked for that.
void AdjustAssignment(EtsAxisData& axis) {
    std::uint32_t word = axis.AssignWord();
    if (word & 0x8000) word = (word & ~0x8000u) | 0x10000u;
    if (g_ReadBacklashAngleCorr == 0) word &= ~0x30000u;
    axis.SetAssignWord(word);
}

// The keys of a section, in and outside its axis blocks, for a key written in another case.
const std::vector<std::string>& SectionKeys(EtsSection section) {
    static const std::map<EtsSection, std::vector<std::string>> keys = [] {
        std::map<EtsSection, std::vector<std::string>> bySection;
        for (EtsSection s : kSections) {
            if (s == EtsSection::Ets || s == EtsSection::Option) bySection[s].push_back("CurrentAxis");
        }
        for (const EtsKey& key : EtsKeys()) bySection[key.section].push_back(key.name);
        return bySection;
    }();
    return keys.at(section);
}

// The section headers, for one written in another case.
const std::vector<std::string>& SectionNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (EtsSection section : kSections) all.emplace_back(EtsSectionName(section));
        return all;
    }();
    return names;
}

// The reader: where it stands in the file, and what it has met of what every writer writes.
class EtsReader {
  public:
    explicit EtsReader(EtsReading& reading) : r_(reading) {}

    // line: its number and text, for a refusal that names it.
    void Line(const std::string& key, const std::string& value, const TextLine& line) {
        if (key.empty() || Header(key, line)) return;
        if (section_ == EtsSection::None) return KeyOutsideSections(key);
        Refuse(KeyNotTaken(
            line.number, [&line] { return cp1252::lineFromFile(line.text); }, key,
            [this](const std::string& known) {
                return known == "CurrentAxis" || FindEtsKey(section_, false, known) != nullptr ||
                       (axis_ >= 0 && FindEtsKey(section_, true, known) != nullptr);
            },
            [this]() -> const std::vector<std::string>& { return SectionKeys(section_); }));
        if (key == "CurrentAxis") return SelectAxis(value);
        if (const EtsKey* row = FindEtsKey(section_, false, key)) return Take(*row, value, 0);
        // A key of another section: the header of its section was lost, and its keys would
        // leave that section's fields at their defaults.
        if (FindEtsKey(section_, true, key) == nullptr) {
            const EtsSection owner = OwnerOf(key);
            if (owner != EtsSection::None) return Refuse(FileRefusal::Section(EtsSectionName(owner)));
        }
        if (axis_ < 0) return;
        const EtsKey* row = FindEtsKey(section_, true, key);
        if (section_ == EtsSection::Ets && (row == nullptr || !row->assignment) && !value.empty())
            AdjustAssignment(r_.records.Axis[axis_]);
        if (row != nullptr) Take(*row, value, axis_);
    }

    // The end of the file: what it lacks of what every writer writes, and what an assigned
    // section's values must be.
    void End() {
        EndBlock();
        Refuse(std::exchange(ended_, {}));
        if (r_.sections == 0) return Refuse(FileRefusal::Section(EtsSectionName(EtsSection::Ets)));
        for (EtsSection section : kSections) {
            const bool met = (sectionsMet_ & Bit(section)) != 0;
            // A controller without wheel data has its writer leave [ETS_WHEEL] out.
            if (!met && section != EtsSection::Wheel)
                return Refuse(FileRefusal::Section(EtsSectionName(section)));
            if (!met) continue;
            for (const EtsKey& key : EtsKeys()) {
                if (key.section != section || key.axisBlock || !key.everyWriter) continue;
                if (slotKeys_.count(key.name) == 0)
                    return Refuse(FileRefusal::Key(EtsSectionName(section), key.name));
            }
            if (!AssignedRangesKept(section)) return;
            // [ETS] holds a block for every axis, [ETS_OPTION1] one for every axis it uses.
            const std::int32_t used[4] = {1, 1, 1, 1};
            const std::int32_t described[4] = {r_.records.Use.UseX, r_.records.Use.UseY, r_.records.Use.UseZ,
                                               0};
            const std::int32_t* needed = section == EtsSection::Ets ? used : described;
            if (section != EtsSection::Ets && section != EtsSection::Option) continue;
            for (int axis = 0; axis < 4; ++axis) {
                if (needed[axis] != 0 && (blocks_[static_cast<int>(section)] & (1 << axis)) == 0)
                    return Refuse(FileRefusal::Key(EtsSectionName(section),
                                                   std::string("CurrentAxis=") + kAxisLetters[axis]));
            }
        }
    }

    void Refuse(FileRefusal refusal) {
        if (refusal && !r_.refusal) r_.refusal = std::move(refusal);
    }

  private:
    static int Bit(EtsSection section) { return 1 << static_cast<int>(section); }

    // A section whose assignment key is set holds each value within the range a read of the
    // stored section takes (EtsKey::whileAssigned): a file the program's own read would refuse
    // once stored is refused before. False when refused.
    bool AssignedRangesKept(EtsSection section) {
        bool assigned = false;
        for (const EtsKey& key : EtsKeys()) {
            if (key.section == section && key.assignsSection) assigned = key.get(r_.records, 0) != 0;
        }
        if (!assigned) return true;
        for (const EtsKey& key : EtsKeys()) {
            if (key.section != section || key.axisBlock || !key.whileAssigned) continue;
            const auto [low, high] = EtsKeyRange(key, true);
            FileRefusal refused;
            const std::string text = IniNumberText(key.get(r_.records, 0), key.type == KeyType::Whole);
            if (!TakeKeyValue(key.type, text, low, high,
                              std::string(EtsSectionName(section)) + " " + key.name, refused)) {
                Refuse(std::move(refused));
                return false;
            }
        }
        return true;
    }

    // A header line sets the section; true when the key was one. A line that holds "[" but
    // names no section the reader knows leaves none, and is kept to name it should keys of the
    // file's sections follow it; one that names a section in another case is refused.
    // What the block such a line ends lacks counts once a known header follows, unless a key
    // behind the line names the cause.
    bool Header(const std::string& key, const TextLine& line) {
        if (!IniContains(key, "[")) return false;
        const bool refused = static_cast<bool>(r_.refusal);
        EndBlock();
        section_ = EtsSection::None;
        axis_ = -1;
        for (EtsSection section : kSections) {
            if (!IniContains(key, EtsSectionName(section))) continue;
            Refuse(std::exchange(ended_, {}));
            // A comment that names a section heads it.
            if (HeaderPlace(key, EtsSectionName(section)) != 0)
                Refuse(FileRefusal::HeaderInLine(line.number, cp1252::lineFromFile(line.text),
                                                 EtsSectionName(section)));
            section_ = section;
            ++r_.sections;
            sectionsMet_ |= Bit(section);
            notAHeader_ = {};
            return true;
        }
        if (!refused && r_.refusal) ended_ = std::exchange(r_.refusal, {});
        notAHeader_ = {line.number, cp1252::lineFromFile(line.text)};
        Refuse(SectionNotTaken(line.number, notAHeader_.text, key, SectionNames()));
        return true;
    }

    // A key behind a line read as a header of no section, in a file of known sections: a key
    // of the file's sections there would be skipped, leaving its field at its default. (Before
    // the first known header it is skipped as the Windows program skips it; the section it
    // belongs to then lacks it, or the file is none of this kind.)
    void KeyOutsideSections(const std::string& key) {
        if (notAHeader_.line == 0 || r_.sections == 0 || OwnerOf(key) == EtsSection::None) return;
        Refuse(FileRefusal::NotASection(notAHeader_.line, notAHeader_.text, key));
    }

    // The section whose table holds the key, in or outside an axis block; None for a key of
    // none ("CurrentAxis" belongs to no one section).
    static EtsSection OwnerOf(const std::string& key) {
        for (EtsSection section : kSections) {
            if (FindEtsKey(section, false, key) != nullptr || FindEtsKey(section, true, key) != nullptr)
                return section;
        }
        return EtsSection::None;
    }

    void SelectAxis(const std::string& value) {
        // An empty value selects nothing new, as every empty value is no line of its own.
        if (value.empty() || (section_ != EtsSection::Ets && section_ != EtsSection::Option)) return;
        EndBlock();
        axis_ = AxisOf(value);
        if (axis_ >= 0) blocks_[static_cast<int>(section_)] |= 1 << axis_;
    }

    // The end of an axis block: every key of the block that every writer writes is there.
    void EndBlock() {
        if (axis_ < 0) return;
        for (const EtsKey& key : EtsKeys()) {
            if (key.section != section_ || !key.axisBlock || !key.everyWriter) continue;
            if (blockKeys_.count(key.name) == 0) {
                Refuse(FileRefusal::Key(Where(), key.name));
                break;
            }
        }
        blockKeys_.clear();
        axis_ = -1;
    }

    // Where a key stands, for a refusal: its section and, in an axis block, the axis.
    std::string Where() const {
        std::string where = EtsSectionName(section_);
        if (axis_ >= 0) where += std::string(" ") + kAxisLetters[axis_];
        return where;
    }

    void Take(const EtsKey& key, const std::string& value, int axis) {
        (key.axisBlock ? blockKeys_ : slotKeys_).insert(key.name);
        // An empty text leaves the field as it was, as the Windows program reads it. A text goes
        // to the controller as its field keeps it (a name cut to its length): one that holds a
        // control character there cannot be sent, and the file is refused as one whose number
        // its command cannot carry is.
        if (key.type == KeyType::Text) {
            if (value.empty()) return;
            key.setText(r_.records, value);
            Refuse(SentTextRefusal(Where() + " " + key.name, key.getText(r_.records), value));
            return;
        }
        FileRefusal refused;
        const auto number = TakeKeyValue(key.type, value, key.low, key.high, {}, refused);
        if (!number) {
            // Named only when refused: the reader takes thousands of values.
            refused.key = Where() + " " + key.name;
            return Refuse(std::move(refused));
        }
        key.set(r_.records, axis, *number);
    }

    EtsReading& r_;
    EtsSection section_ = EtsSection::None;
    int axis_ = -1;
    int blocks_[6] = {};               // by section: bit 0 (X) to bit 3 (A), the axes it began a block for
    int sectionsMet_ = 0;              // Bit(section): the known section was met
    struct {
        int line = 0;  // 0: none since the last known header
        std::string text;
    } notAHeader_;       // the last line read as a header of no section the reader knows
    FileRefusal ended_;  // what the block such a line ended lacks, said at the next known header
    std::set<std::string> slotKeys_;   // the keys met outside axis blocks
    std::set<std::string> blockKeys_;  // the keys of the axis block the reader is in
};

EtsFileRecords ResetRecords(int slot) {
    EtsFileRecords records = EtsFileRecords::Of(slot);
    for (EtsAxisData& axis : records.Axis) ResetEtsAxisRecord(axis);
    records.Use = EtsOptionUse{};
    for (EtsDescriptorAxis& descriptor : records.Descriptor) descriptor = EtsDescriptorAxis{};
    records.Brake = EtsBrakeData{};
    records.Wheel = EtsWheelData{};
    records.Piezo = EtsPiezoData{};
    return records;
}

std::string WithEtsExtension(std::string path) {
    if (std::filesystem::path(path).extension().empty()) path += ".ets";
    return path;
}

ui::FileRequest EtsFileRequest(bool save) {
    ui::FileRequest request;
    request.save = save;
    request.title = g_TextEts[save ? 35 : 34];
    request.filter = "ETS files (*.ets) |*.ets|All files (*.*) |*.*||";
    request.promptOverwrite = save;
    return request;
}

}  // namespace

std::string EtsFileText(int slot) {
    return ValidSlot(slot) ? EtsFileOut(slot).text() : std::string();
}

int WriteEtsFileChecked(const std::string& path, int slot) {
    if (!ValidSlot(slot)) return EINVAL;
    return EtsFileOut(slot).save(path);
}

bool WriteEtsFile(const std::string& path, int slot) {
    return WriteEtsFileChecked(path, slot) == 0;
}

EtsReading ReadEtsText(const std::string& bytes, int slot) {
    EtsReading reading;
    if (!ValidSlot(slot)) return reading;
    reading.records = ResetRecords(slot);
    EtsReader reader(reading);
    const TextLines split = SplitTextLines(bytes);
    // What the lines break comes first; a last line cut inside gives no value, and a file with
    // a byte no text line holds, or a line end no writer writes, is not read at all.
    reader.Refuse(split.refusal);
    if (split.unreadable())
        return reading;
    // Each line whole, its value however long: a text is cut to its field as it is taken, and
    // a number is read whole.
    for (const TextLine& line : split.lines) {
        if (split.cutAt(line)) break;
        const IniLine parsed = ParseIniLine(cp1252::lineFromFile(line.text));
        reader.Line(parsed.key, parsed.value, line);
    }
    reader.End();
    // A section the file lacks may be there under a header written otherwise: that line is
    // what is wrong.
    reading.refusal = NameDamagedHeader(
        std::move(reading.refusal), static_cast<int>(split.lines.size()),
        [&split](int n) { return cp1252::lineFromFile(split.lines[static_cast<std::size_t>(n - 1)].text); },
        [](std::string_view text) {
            const std::string key = ParseIniLine(text).key;
            return std::any_of(std::begin(kSections), std::end(kSections),
                               [&key](EtsSection s) { return IniContains(key, EtsSectionName(s)); });
        });
    return reading;
}

FileRefusal ReadEtsBytes(const std::string& path, std::string& bytes) {
    return ReadFileBytes(path, kEtsFileMaxBytes, bytes);
}

int ReadEtsFile(const std::string& path, int slot, FileRefusal* refusal) {
    if (refusal != nullptr) *refusal = {};
    std::string bytes;
    if (!ValidSlot(slot)) return 0;
    if (FileRefusal unread = ReadEtsBytes(path, bytes)) {
        if (refusal != nullptr) *refusal = std::move(unread);
        return 0;
    }
    const EtsReading reading = ReadEtsText(bytes, slot);
    if (reading.refusal) {
        if (refusal != nullptr) *refusal = reading.refusal;
        return 0;
    }
    reading.records.StoreIn(slot);
    return 1;
}

int OpenEtsFileDialog(int slot) {
    const auto path = ui::prompter().fileDialog(EtsFileRequest(false));
    if (!path) return 1;
    FileRefusal refusal;
    const int read = ReadEtsFile(WithEtsExtension(*path), slot, &refusal);
    ReportFileRefusal(refusal, WithEtsExtension(*path));
    return read;
}

int SaveEtsFileDialog(int slot) {
    const auto path = ui::prompter().fileDialog(EtsFileRequest(true));
    if (!path) return 1;
    const int error = WriteEtsFileChecked(WithEtsExtension(*path), slot);
    if (error == 0) return 1;
    ShowSaveError(error, std::string());
    return 0;
}
