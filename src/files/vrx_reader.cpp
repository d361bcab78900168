/*
 * Reads a configuration in the older key=value format, checks it, and tests whether it is
 * complete. A header line sets the current section in the shared IniReadState; the key lines after
 * it are looked up in that section's table, whose entries lead straight into the global parameter
 * image. With state.check set, the same tables serve to judge a line and the image stays as it is.
 * The completeness test parses the program's own export to learn what a file must have, so a
 * file's lines have to pass through the checking path before it is called.
 */
#include "files/vrx_reader.h"

#include <limits>
#include <map>
#include <set>
#include <vector>

#include "core/parameter_image.h"
#include "core/settings.h"
#include "files/ini_format.h"
#include "files/ini_keys.h"
#include "files/text_file.h"
#include "files/vrx_writer.h"

namespace {

// The four axis sections and the ten function-key sections are blocks of consecutive codes, so an
// index is found by subtraction: kAxis0 + 2 leads to g_AxisParams[2]. kFKey1 has to stay last,
// because the nine codes after it have no names and a new entry there would collide with them.
enum VorixSection {
    kNone = 0,
    kCommon,
    kOptions,
    kVec,
    kMaeander,
    kChain,
    kDigIoNames,
    kVorix,
    kAxis0,  // to kAxis0 + 3
    kFactorPitch = kAxis0 + 4,
    kCalibPar,
    kCalibOffset,
    kRmOffset,
    kKeyJs,
    kFKey1,  // to kFKey1 + 9
};

const std::vector<IniSectionName>& SectionNames() {
    static const std::vector<IniSectionName> names = [] {
        std::vector<IniSectionName> n{{"[Common]", kCommon, false}, {"[Options]", kOptions, false},
                                      {"[Vec]", kVec, false},       {"[Maeander]", kMaeander, false},
                                      {"[Chain]", kChain, false},   {"[DigIONames]", kDigIoNames, false},
                                      {"[Vorix]", kVorix, true}};
        for (int a = 0; a < 4; ++a)
            n.push_back({std::string("[Vorix\\") + kAxisLetters[a] + "]", kAxis0 + a, true});
        n.insert(n.end(), {{"[Vorix\\FactorPitch]", kFactorPitch, true},
                           {"[Vorix\\CalibPar]", kCalibPar, true},
                           {"[Vorix\\CalibPar\\CalibOffset]", kCalibOffset, true},
                           {"[Vorix\\CalibPar\\RMOffset]", kRmOffset, true},
                           {"[KeyJS]", kKeyJs, true}});
        for (int k = 0; k < 10; ++k)
            n.push_back({"[FKeys\\" + std::to_string(k + 1) + "]", kFKey1 + k, false});
        return n;
    }();
    return names;
}

using Setter = std::function<void(const std::string&)>;

// The field keeps the address of value. The tables in CheckedKeysOf live until the program ends,
// so the targets have to be globals and not locals.
IniField Int(std::string key, int& value) {
    return {std::move(key), &value};
}
IniField Dbl(std::string key, double& value) {
    return {std::move(key), &value};
}
// A key that fills its field through a conversion: the kind of number its value is, a text
// by default, and the lowest value taken.
IniField Set(std::string key, Setter set, IniValue kind = IniValue::ByTarget,
             double low = -std::numeric_limits<double>::infinity()) {
    // A setter is neither an int* nor a double* target, so the range lookup by address in
    // CheckedKeysOf passes this field by. The low given here stays in force, such as 0 for Vel.
    IniField field{std::move(key), IniText{{}, std::move(set)}};
    field.value = kind;
    field.low = low;
    return field;
}

// The file's sense is the opposite of the image's: "0" stores 1, while "1" or "2" stores 0.
Setter Inverted(int& target) {
    return [&target](const std::string& v) { target = IniRounded(v) == 0 ? 1 : 0; };
}

// Older files give velocities in motor units; a gear or pitch that the image
// cannot hold yet counts as 1, so no infinity or NaN is ever stored.
double MotorToAxis(const std::string& value, const AxisParams& axis) {
    // Example: "10" with pitch 4 and gear 2 gives 10 * 4 / 2 = 20, and with gear 0 it gives 10 * 4
    // / 1 = 40. A negative or NaN gear or pitch fails the comparison too and counts as 1.
    const double pitch = axis.Pitch > 1e-8 ? axis.Pitch : 1.0;
    const double gear = axis.Gear > 1e-8 ? axis.Gear : 1.0;
    return IniDecimal(value) * pitch / gear;
}

// The axis is read when the setter runs, not when the table is built. The result depends on line
// order: a Pitch or Gear line counts for the velocity lines after it, not for those before it.
Setter Converted(double& target, const AxisParams& axis) {
    return [&target, &axis](const std::string& v) { target = MotorToAxis(v, axis); };
}

// Table for axis a, 0 to 3. p and m refer to globals, so the setters that capture them stay valid
// after the return. One ControllerFactor line fills two fields, and the last keys go to the
// manual-move settings instead of the axis.
IniFields AxisKeys(int a) {
    AxisParams& p = g_AxisParams[a];
    ManualMoveSettings& m = g_ManualMoveSettings;
    return {Int("Active", p.Active),
            Int("Dimension", p.Dimension),
            Int("AxisDirection", p.AxisDirection),
            Int("CurrentReduction", p.CurrentReduction),
            Int("JoystickDir", p.JoystickDir),
            Int("SoftLimit", p.SoftLimit),
            Int("LimitSw0Active", p.LimitSw0Active),
            Int("LimitSwRefActive", p.LimitSwRefActive),
            Int("LimitSwEndActive", p.LimitSwEndActive),
            Int("Encoder", p.Encoder),
            Int("EncoderRefSignal", p.EncoderRefSignal),
            Int("ControllerMode", p.ControllerMode),
            Dbl("Gear", p.Gear),
            Dbl("Pitch", p.Pitch),
            Dbl("MotorCurrent", p.MotorCurrent),
            Dbl("AMax", p.AMax),
            Dbl("Accel", p.Accel),
            Dbl("LimitMin", p.LimitMin),
            Dbl("LimitMax", p.LimitMax),
            Dbl("EncoderPeriod", p.EncoderPeriod),
            Dbl("TargetWindow", p.TargetWindow),
            Dbl("ControllerSteps", p.ControllerSteps),
            Set("VMax", Converted(p.VMax, p), IniValue::Real),
            Set("Vel", Converted(p.Vel, p), IniValue::Real, 0),
            Set("LimitSw0Polarity", Inverted(p.LimitSw0Polarity), IniValue::Whole),
            Set("LimitSwRefPolarity", Inverted(p.LimitSwRefPolarity), IniValue::Whole),
            Set("LimitSwEndPolarity", Inverted(p.LimitSwEndPolarity), IniValue::Whole),
            Set(
                "ControllerFactor",
                [&p](const std::string& v) { p.ControllerFactor = p.ControllerFactor2 = IniDecimal(v); },
                IniValue::Real),
            Dbl("HomePos", m.HomePos[a]),
            Set("VCal", Converted(m.VCal[a], p), IniValue::Real),
            Dbl("ACal", m.ACal[a])};
}

// The format has one value where the image has one per axis. The member pointer picks the field,
// and the number is converted once before it is stored four times.
Setter AllAxes(int AxisParams::*field) {
    return [field](const std::string& v) {
        const int value = IniRounded(v);
        for (AxisParams& axis : g_AxisParams) axis.*field = value;
    };
}

// The three keys that go through AllAxes take 0 as their lowest value; the export writes them back
// from axis 0. ComName names no number kind, so its value is a text.
IniFields VorixKeys() {
    ControllerParams& c = g_CtrlParams;
    return {Set("ComName", [](const std::string& v) { g_PortName = v; }),
            Int("BaudRate", g_Settings.BaudRate),
            Int("ShowProt", g_Settings.ShowProt),
            Set("ControllerCall", AllAxes(&AxisParams::ControllerCall), IniValue::Whole, 0),
            Set("ControllerTimeout", AllAxes(&AxisParams::ControllerTimeout), IniValue::Whole, 0),
            Set("ControllerTWDelay", AllAxes(&AxisParams::ControllerTWDelay), IniValue::Whole, 0),
            Int("Trigger", c.Trigger),
            Int("TriggerAxis", c.TriggerAxis),
            Int("TriggerMode", c.TriggerMode),
            Int("TriggerSignal", c.TriggerSignal),
            Dbl("TriggerDistance", c.TriggerDistance)};
}

// Keys count from 1 and arrays from 0: CalibStep1 fills CalibStep[0], and CalDir4 fills
// CalDirection of axis 3.
IniFields CalibParKeys() {
    IniFields f;
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        f.push_back(Int("CalibStep" + n, g_ManualMoveSettings.CalibStep[i]));
        f.push_back(Int("RMStep" + n, g_ManualMoveSettings.RmStep[i]));
        f.push_back(Int("CalDir" + n, g_AxisParams[i].CalDirection));
    }
    return f;
}

// Serves both offset sections, whose keys are bare axis letters. The same letter fills different
// fields there, so a key has a meaning only together with its section.
IniFields PerAxisDecimal(double AxisParams::*field) {
    IniFields f;
    for (int a = 0; a < 4; ++a) f.push_back(Dbl(std::string(1, kAxisLetters[a]), g_AxisParams[a].*field));
    return f;
}

IniFields MaeanderKeys() {
    MeanderOptions& s = g_MeanderSettings;
    return {Int("Unidir", s.Unidir),
            Int("CountX", s.CountX),
            Int("CountY", s.CountY),
            Int("CountZ", s.CountZ),
            Dbl("LenX", s.LenX),
            Dbl("LenY", s.LenY),
            Dbl("LenZ", s.LenZ),
            Dbl("PosB", s.PosB),
            Dbl("Pause", s.Pause),
            Int("WaitForKey", s.WaitForKey),
            Int("MaeIO", s.AttachIO),
            Int("SwapXY", s.SwapXY),
            Int("AbsPos", s.EnaJoy),
            Int("UpdateStatusPos", s.UpdateStatusPos),
            Int("MCmd", s.MCmd),
            Int("MoveBackToStartPos", s.MoveBackToStartPos),
            Int("EndlessLoop", s.EndlessLoop)};
}

// Complete=1 stores 0 in FromItem, and Complete=0 stores 1.
IniFields ChainKeys() {
    PositionListOptions& s = g_PositionListSettings;
    return {Set("Complete", Inverted(s.FromItem), IniValue::Whole),
            Int("ToPos", s.ToItem),
            Int("ValFromPos", s.ValFromItem),
            Int("ValToPos", s.ValToItem),
            Int("Loop", s.Loop),
            Int("Relative", s.Relative),
            Dbl("Pause", s.Pause),
            Int("WaitForKey", s.WaitForKey),
            Int("ChainIO", s.AttachIO)};
}

// key counts from 1, as KeysOf passes it, and indexes g_FKeys without subtracting 1.
IniFields FKeyKeys(int key) {
    FKeyRecord& r = g_FKeys[key];
    return {Int("ShowFKeyName", r.ShowFKeyName),
            Set("FKeyName", [&r](const std::string& v) { r.FKeyName = v; })};
}

// The two blocks of codes are tested before the switch, which has no labels for them. A nonzero
// skip empties [Common] and [Options] and changes no other section. [Vec] and [Vorix\FactorPitch]
// fall to the default: their headers are recognised, but none of their keys is stored.
IniFields KeysOf(int section, int skip) {
    if (section >= kAxis0 && section < kAxis0 + 4) return AxisKeys(section - kAxis0);
    if (section >= kFKey1 && section < kFKey1 + 10) return FKeyKeys(section - kFKey1 + 1);
    switch (section) {
        case kCommon:
            if (skip == 0) return {Int("Language", g_Language)};
            return {};
        case kOptions:
            if (skip == 0) {
                return {Int("SendPars", g_Settings.SendPars), Int("AutoConnect", g_Settings.AutoConnect),
                        Int("EncPos", g_Settings.ShowEncPos)};
            }
            return {};
        case kMaeander:
            return MaeanderKeys();
        case kChain:
            return ChainKeys();
        case kVorix:
            return VorixKeys();
        case kCalibPar:
            return CalibParKeys();
        case kCalibOffset:
            return PerAxisDecimal(&AxisParams::CalibOffset);
        case kRmOffset:
            return PerAxisDecimal(&AxisParams::RmOffset);
        case kKeyJs:
            return {Int("NumPad", g_ManualMoveSettings.CurJoyKeys)};
        default:
            return {};
    }
}

// Keys that the Connect page shows, so that it is refreshed after reading them.
bool IsConnectionKey(int section, const std::string& key) {
    if (section == kVorix) return key == "ComName" || key == "BaudRate" || key == "ShowProt";
    return section == kOptions && (key == "SendPars" || key == "AutoConnect");
}

// The ranges of the program's own keys, by the field they fill.
const std::map<const void*, std::pair<double, double>>& OwnRanges() {
    // Keyed by address because the two formats may name one field differently, while both tables
    // point at the same int or double.
    static const std::map<const void*, std::pair<double, double>> ranges = [] {
        std::map<const void*, std::pair<double, double>> byField;
        const IniWriteContext all{true, {}, true};
        std::vector<IniFields> tables = {CommonFields(all), ConnectFields(),      ManualMoveFields(),
                                         MeanderFields(),   PositionListFields(), ControllerFields(all)};
        for (int a = 0; a < 4; ++a) tables.push_back(AxisFields(a));
        for (int k = 1; k <= 12; ++k) tables.push_back(FKeyFields(k));
        for (const IniFields& table : tables) {
            for (const IniField& field : table) {
                const void* target = nullptr;
                if (const auto* i = std::get_if<int*>(&field.target)) target = *i;
                if (const auto* d = std::get_if<double*>(&field.target)) target = *d;
                // emplace keeps the first range when several tables list the same field. Fields
                // filled through a setter have no address here and are left out.
                if (target != nullptr) byField.emplace(target, std::make_pair(field.low, field.high));
            }
        }
        return byField;
    }();
    return ranges;
}

// The fields the reader fills from a section's keys.
IniFields ReadKeysOf(int section, int skip) {
    // KeysOf has no keys for [DigIONames], so lookups have to start here.
    return section == kDigIoNames ? IoLabelFields() : KeysOf(section, skip);
}

// The key a line's key is to the section.
std::string SectionKey(int section, const std::string& key) {
    // The result may be empty; the checking code takes that as a key the section does not have.
    return section == kDigIoNames ? IoLabelKey(key, false) : key;
}

// The keys of a section as the check takes them: the reader's keys, each number within the
// range of the field it fills. Built once for every section and both values of the skip flag.
const IniFields& CheckedKeysOf(int section, int skip) {
    // 27 section codes with two flags each give 54 tables. ParseVorixIniKey stores through
    // ReadKeysOf instead, whose tables do not carry the ranges added here.
    static const std::map<std::pair<int, int>, IniFields> tables = [] {
        std::map<std::pair<int, int>, IniFields> built;
        for (int code = kNone; code < kFKey1 + 10; ++code) {
            for (int flag : {0, 1}) {
                IniFields fields = ReadKeysOf(code, flag);
                for (IniField& field : fields) {
                    const void* target = nullptr;
                    if (const auto* i = std::get_if<int*>(&field.target)) target = *i;
                    if (const auto* d = std::get_if<double*>(&field.target)) target = *d;
                    const auto range = target != nullptr ? OwnRanges().find(target) : OwnRanges().end();
                    if (range == OwnRanges().end()) continue;
                    field.low = range->second.first;
                    field.high = range->second.second;
                }
                built.emplace(std::make_pair(code, flag), std::move(fields));
            }
        }
        return built;
    }();
    static const IniFields none;
    // A nonzero skip counts as 1, to match the keys built above. Both possible results are
    // statics, so callers may keep the reference.
    const auto found = tables.find({section, skip != 0 ? 1 : 0});
    return found == tables.end() ? none : found->second;
}

bool Holds(const IniFields& fields, const std::string& key) {
    for (const IniField& field : fields) {
        if (field.key == key) return true;
    }
    return false;
}

std::string SectionName(int section) {
    for (const IniSectionName& s : SectionNames()) {
        if (s.section == section) return s.name;
    }
    return {};
}

bool IsAxis(int section) {
    return section >= kAxis0 && section < kAxis0 + 4;
}

// What the reader would store for the key, checked instead of stored: a value that is no
// number of its field or lies beyond the field's range (an empty one included), or a key
// with blanks or tabs around it.
void CheckKey(IniReadState& state, const std::string& key, const std::string& value) {
    // Needs state.check to be set, which ParseVorixIniKey tests before the call. The first refusal
    // stands: later lines return at once, so the earliest one in the file is reported.
    IniCheck& check = *state.check;
    if (check.refusal) return;
    const int section = state.section;
    const IniFields& fields = CheckedKeysOf(section, state.skip);
    check.refusal = KeyNotTaken(
        state.line, [&state] { return state.lineText; }, key,
        [&fields, section](const std::string& trimmed) {
            return Holds(fields, SectionKey(section, trimmed));
        },
        [&fields] {
            std::vector<std::string> keys;
            for (const IniField& field : fields) keys.push_back(field.key);
            return keys;
        });
    if (check.refusal) return;
    const std::string read = SectionKey(section, key);
    // The older family's files hold keys the reader leaves alone: of the lines the reader skips,
    // only one that is no key is named.
    if (read.empty() || !Holds(fields, read)) return NoteLineNotTaken(state, key, false);
    check.refusal = CheckIniField(fields, read, value, SectionName(section));
    // Reached when the value has passed; the key is noted under the name the table uses, which in
    // [DigIONames] may differ from the one in the line.
    if (!check.refusal) NoteKeyMet(state, read, SectionName(section));
}

}  // namespace

const std::vector<IniSectionName>& VorixSectionNames() {
    return SectionNames();
}

// The order of the tests matters. The own-format header comes first because it ends the reading,
// and headers come before keys because they set state.section for the lines that follow. The check
// branches stand before the empty-value test: a check has to see an empty value, while a load
// passes over it and leaves the field unchanged.
int ParseVorixIniKey(const std::string& key, const std::string& value, IniReadState& state) {
    if (IniContains(key, "[Morva")) return 0;
    if (TakeIniSectionLine(key, SectionNames(), state)) {
        // The header alone marks the section as present, even if no key follows;
        // CheckWholeVorixFile tests this set apart from the keys.
        if (state.check != nullptr) state.check->sections.insert(state.section);
        return 1;
    }
    if (state.check != nullptr && state.section == kNone) {
        CheckKeyOutsideSections(state, key, [&state](int section, const std::string& k) {
            const std::string read = SectionKey(section, k);
            return !read.empty() && Holds(CheckedKeysOf(section, state.skip), read);
        });
        return 1;
    }
    if (state.check != nullptr) {
        CheckKey(state, key, value);
        return 1;
    }
    if (value.empty()) return 1;
    if (StoreIniField(ReadKeysOf(state.section, state.skip), SectionKey(state.section, key), value) &&
        IsConnectionKey(state.section, key)) {
        g_ConnectSettingsRead = 1;
    }
    return 1;
}

namespace {

using SectionKeys = std::vector<std::pair<int, std::vector<std::string>>>;

// The sections the export writes, in its order, each with the keys it writes there that the
// reader reads (none in [Options] and [Vorix\FactorPitch]).
SectionKeys ReadExportedKeys(int skip) {
    SectionKeys sections;
    IniReadState state;
    // Parsing the export with the reader's own functions avoids a list of required keys kept by
    // hand. It also means that a key added to both the export and a table outside the axis
    // sections makes files without it count as incomplete.
    for (const std::string& line : SplitIniLines(VorixFileText())) {
        const IniLine l = ParseIniLine(line);
        if (l.key.empty()) continue;
        if (TakeIniSectionLine(l.key, SectionNames(), state)) {
            sections.push_back({state.section, {}});
            continue;
        }
        // Drops what the export writes but the reader has no field for, such as InterfaceType. It
        // also protects back() below: before the first header the section is kNone, whose table is
        // empty, so no key gets that far while sections is still empty.
        if (!Holds(CheckedKeysOf(state.section, skip), SectionKey(state.section, l.key))) continue;
        sections.back().second.push_back(SectionKey(state.section, l.key));
    }
    return sections;
}

// The same, found once for each value of the skip flag.
const SectionKeys& ExportedKeys(int skip) {
    // The lists can be kept because the export writes the same keys whatever values the image
    // holds.
    static const SectionKeys read = ReadExportedKeys(0);
    static const SectionKeys skipped = ReadExportedKeys(1);
    return skip != 0 ? skipped : read;
}

}  // namespace

FileRefusal CheckWholeVorixFile(const IniCheck& check, int skip) {
    const auto keysOf = [&check](int section) -> const std::set<std::string>& {
        static const std::set<std::string> none;
        const auto found = check.keys.find(section);
        return found == check.keys.end() ? none : found->second;
    };
    std::set<std::string> anyAxis;
    for (int a = 0; a < 4; ++a) {
        const std::set<std::string>& keys = keysOf(kAxis0 + a);
        anyAxis.insert(keys.begin(), keys.end());
    }
    for (const auto& [section, written] : ExportedKeys(skip)) {
        // Sections are taken in export order and the first gap is returned, so a missing header is
        // reported before the keys beneath it.
        if (check.sections.count(section) == 0) return FileRefusal::Section(SectionName(section));
        for (const std::string& key : written) {
            // If Accel stands in the first axis section but not in the second, it is in anyAxis
            // and the second section is refused. If no axis section has it, the key is passed
            // over.
            if (IsAxis(section) && anyAxis.count(key) == 0) continue;
            if (keysOf(section).count(key) == 0) return FileRefusal::Key(SectionName(section), key);
        }
    }
    return {};
}
