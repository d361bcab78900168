#include "files/ini_reader.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/language.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "files/ini_format.h"
#include "files/ini_hooks.h"
#include "files/ini_keys.h"
#include "files/text_file.h"
#include "files/vrx_reader.h"

int g_ConnectSettingsRead = 0;
int g_IniSectionsRead = 0;
std::vector<IniKeyNotTaken> g_IniKeysNotTaken;

namespace {

enum Section {
    kNone = 0,
    kCommon,
    kConnect,
    kDlg1,
    kDlg2,
    kDlg3,
    kDlg4,
    kDlg5,
    kHdi,
    kIoNames,
    kMorva,
    kAxis0,               // to kAxis0 + 3
    kFKey1 = kAxis0 + 4,  // to kFKey1 + 11
    kEncoderInfo = kFKey1 + 12,
    kEts,
    kScope,
    kIoCard1,
    kIoCard2,
    kOvra,
    kOvraSetup1,  // to kOvraSetup1 + 2
    kOvraIo = kOvraSetup1 + 3,
};

// In the order the reader tests them; the closing bracket keeps "[FKeys\1]"
// from matching "[FKeys\10]" and "[Morva]" from matching "[Morva\X]".
const std::vector<IniSectionName>& SectionNames() {
    static const std::vector<IniSectionName> names = [] {
        std::vector<IniSectionName> n{{"[Common]", kCommon, false}, {"[Connect]", kConnect, false}};
        for (int i = 0; i < 5; ++i) n.push_back({"[DLG\\" + std::to_string(i + 1) + "]", kDlg1 + i, true});
        n.push_back({"[DLG\\Hdi]", kHdi, false});
        n.push_back({"[IONames]", kIoNames, false});
        n.push_back({"[Morva]", kMorva, true});
        for (int a = 0; a < 4; ++a)
            n.push_back({std::string("[Morva\\") + kAxisLetters[a] + "]", kAxis0 + a, true});
        for (int k = 0; k < 12; ++k)
            n.push_back({"[FKeys\\" + std::to_string(k + 1) + "]", kFKey1 + k, false});
        n.insert(n.end(), {{"[EncoderInfo]", kEncoderInfo, false},
                           {"[ETS]", kEts, false},
                           {"[Scope]", kScope, false},
                           {"[IoCard1]", kIoCard1, false},
                           {"[IoCard2]", kIoCard2, false},
                           {"[Ovra]", kOvra, false}});
        for (int i = 0; i < 3; ++i)
            n.push_back({"[OvraSetup\\" + std::to_string(i + 1) + "]", kOvraSetup1 + i, false});
        n.push_back({"[OvraIoSetup]", kOvraIo, false});
        return n;
    }();
    return names;
}

IniWriteContext ReadContext() {
    return {true, {}, true};
}

IniFields FieldsOf(int section) {
    if (section >= kAxis0 && section < kAxis0 + 4) return AxisFields(section - kAxis0);
    if (section >= kFKey1 && section < kFKey1 + 12) return FKeyFields(section - kFKey1 + 1);
    if (section >= kOvraSetup1 && section < kOvraSetup1 + 3) return OvraAxisFields(section - kOvraSetup1);
    switch (section) {
        case kCommon:
            return CommonFields(ReadContext());
        case kConnect:
            return ConnectFields();
        case kDlg1:
            return ManualMoveFields();
        case kDlg2:
            return IoMonitorFields();
        case kDlg3:
            return TerminalFields();
        case kDlg4:
            return MeanderFields();
        case kDlg5:
            return PositionListFields();
        case kHdi:
            return HdiFields();
        case kIoNames:
            return IoLabelFields();
        case kMorva:
            return ControllerFields(ReadContext());
        case kEncoderInfo:
            return EncoderInfoFields();
        case kEts:
            return EtsFields();
        case kScope:
            return ScopeFields();
        case kIoCard1:
            return IoCardFields(0);
        case kIoCard2:
            return IoCardFields(1);
        case kOvra:
            return OvraSpeedFields();
        case kOvraIo:
            return OvraIoFields();
        default:
            return {};
    }
}

bool IsAxisLetter(char c) {
    return c == 'X' || c == 'Y' || c == 'Z' || c == 'A';
}

// stem followed by the axis letter at index at; "" (ignore the line) when the
// letter there is no axis.
std::string LetterKey(const std::string& key, std::string_view stem, std::size_t at) {
    if (key.size() <= at || !IsAxisLetter(key[at])) return {};
    return std::string(stem) + key[at];
}

// Manual Move keys carry the axis letter at a fixed place: "HomePosY2" is
// HomePosY, "xHomePosY" nothing.
std::string ManualMoveKey(const std::string& key) {
    if (key.starts_with("Ena")) return LetterKey(key, "Ena", 3);
    static const std::pair<std::string_view, std::size_t> stems[] = {
        {"CurJoySpeed", 11}, {"CurJoyStep", 10}, {"HomePos", 7}, {"VCal", 4}, {"ACal", 4}};
    for (const auto& [stem, at] : stems) {
        if (IniContains(key, stem)) return LetterKey(key, stem, at);
    }
    return key;
}

std::string PrefixLetterKey(const std::string& key, std::initializer_list<std::string_view> stems) {
    for (std::string_view stem : stems) {
        if (key.starts_with(stem)) return LetterKey(key, stem, stem.size());
    }
    return key;
}

std::string CanonicalKey(int section, const std::string& key) {
    if (section == kDlg1) return ManualMoveKey(key);
    if (section == kIoNames) return IoLabelKey(key, true);
    if (section >= kFKey1 && section < kFKey1 + 12)
        return PrefixLetterKey(key, {"Vel", "KeyJSVec", "KeyJSVel"});
    if (section == kEncoderInfo) {
        return PrefixLetterKey(
            key, {"AmpWindow", "WinFlags", "WinShow", "WinLeft", "WinTop", "WinRight", "WinBottom"});
    }
    return key;
}

// The fields of the state's section, built once for the section's keys.
// The fields of every section, built once: each names a field of a record the program keeps
// for its whole run.
struct SectionTable {
    IniFields fields;
    std::unordered_map<std::string, std::size_t> index;  // fields by key
};

const SectionTable& TableOf(int section) {
    static const std::map<int, SectionTable> tables = [] {
        std::map<int, SectionTable> built;
        for (const IniSectionName& name : SectionNames()) {
            SectionTable& table = built[name.section];
            table.fields = FieldsOf(name.section);
            for (std::size_t i = 0; i < table.fields.size(); ++i) table.index.emplace(table.fields[i].key, i);
        }
        return built;
    }();
    static const SectionTable none;
    const auto found = tables.find(section);
    return found == tables.end() ? none : found->second;
}

const IniFields& SectionFields(const IniReadState& state) {
    return TableOf(state.section).fields;
}

// The field of the state's section named key, or null.
const IniField* SectionField(const IniReadState& state, const std::string& key) {
    const SectionTable& table = TableOf(state.section);
    const auto found = table.index.find(key);
    return found == table.index.end() ? nullptr : &table.fields[found->second];
}

// Stores value into the key of the state's section; false when the section has no such key.
bool StoreKey(IniReadState& state, const std::string& key, const std::string& value) {
    const std::string canonical = CanonicalKey(state.section, key);
    return !canonical.empty() && StoreIniField(SectionFields(state), canonical, value);
}

bool AskKeepComPort() {
    if (!g_IniHooks.askComPortChange || !IniOnGuiThread()) return true;
    return g_IniHooks.askComPortChange("COM Port Change",
                                       "The selected INI file has a different COM port selection.\n\nDo you "
                                       "want to keep the currently connected Port?");
}

bool Connected() {
    return g_IniHooks.connected && g_IniHooks.connected();
}
int BatchAction() {
    return g_IniHooks.batchAction ? g_IniHooks.batchAction() : 0;
}

void ReadComName(const std::string& value) {
    if (BatchAction() != 0) return;
    if (Connected() && value != g_PortName.str() && AskKeepComPort()) return;
    g_PortName = value;
    g_ConnectSettingsRead = 1;
}

void ReadCommonKey(IniReadState& state, const std::string& key, const std::string& value) {
    if (!StoreKey(state, key, value)) return;
    if (g_Settings.UseColor < 0 || g_Settings.UseColor > 2) g_Settings.UseColor = 1;
    if (g_Settings.DetectCtrlChange < 0 || g_Settings.DetectCtrlChange > 2) g_Settings.DetectCtrlChange = 0;
}

void ReadConnectKey(IniReadState& state, const std::string& key, const std::string& value) {
    if (key == "ComName") {
        ReadComName(value);
        return;
    }
    if (StoreKey(state, key, value) && key != "OldComDetectMethod") g_ConnectSettingsRead = 1;
}

void FixAxisAfterReading(AxisParams& axis, double fileVersion) {
    if (!(axis.Pitch > 1e-8)) axis.Pitch = 1.0;
    if (!(axis.Gear > 1e-8)) axis.Gear = 1.0;
    // Files of versions 1.355 to 1.399 stored the reference speed unscaled.
    if (fileVersion >= 1.355 && fileVersion < 1.3991 && axis.EncoderRefSpeed < 0.31) {
        axis.EncoderRefSpeed *= 100.0;
        if (axis.EncoderRefSpeed > 10.0) axis.EncoderRefSpeed = 10.0;
    }
    if (axis.EncoderRefSpeed < 0.01) axis.EncoderRefSpeed = 0.01;
    if (axis.CalBSpeed < 0.01) axis.CalBSpeed = 0.01;
}

void FixAfterReading() {
    g_Language = LanguageAfterFileRead(g_Language);
    if (g_Settings.LastDialog < 0 || g_Settings.LastDialog > 77) g_Settings.LastDialog = 1;
    for (AxisParams& axis : g_AxisParams) FixAxisAfterReading(axis, g_Settings.FileVersion);
}

// Section lines only: a label or command holding "[Vorix]" must not turn a
// settings file into an older-family file.
int DetectFormat(const std::vector<std::string>& lines, int mode) {
    for (const std::string& line : lines) {
        const auto first = line.find_first_not_of(' ');
        if (first == std::string::npos || line[first] != '[') continue;
        if (IniContains(line, "[Morva")) return 0;
        if (IniContains(line, "[Vorix]")) return 1;
    }
    return mode;
}

void TellPages(int format, const IniReadState& state, int useColorBefore) {
    if (!IniOnGuiThread()) return;
    if (g_ConnectSettingsRead != 0 && g_IniHooks.refreshConnectCaptions) g_IniHooks.refreshConnectCaptions();
    if (g_Settings.UseColor != useColorBefore && g_IniHooks.repaintMainWindow) g_IniHooks.repaintMainWindow();
    // Only a list file named by this file replaces the list shown, so unsaved
    // edits of the list survive loading a parameter file.
    const bool reload =
        format == 0 && state.count > 0 && state.qplFileRead != 0 && !g_QplFile.empty() && BatchAction() == 0;
    if (reload && g_IniHooks.reloadPositionList) g_IniHooks.reloadPositionList(g_QplFile);
}

const std::string& SectionNameOf(int section) {
    static const std::string none;
    for (const IniSectionName& s : SectionNames()) {
        if (s.section == section) return s.name;
    }
    return none;
}

// The sections the writer writes before [Morva] in both of its modes.
bool IsParameterOnlySection(int section) {
    return section == kEts || section == kIoCard1 || section == kIoCard2 ||
           (section >= kOvraSetup1 && section <= kOvraIo);
}

bool IsAxisSection(int section) {
    return section >= kAxis0 && section < kAxis0 + 4;
}

// Whether the reader takes the key of this section at all: with the skip flag only two keys
// of [Common] and none of [Connect].
bool KeyIsRead(int section, const std::string& key, int skip) {
    if (section == kNone) return false;
    if (section == kCommon) return skip == 0 || key == "FileVersion" || key == "IgnoreIniKelvaneSettings";
    if (section == kConnect) return skip == 0;
    return true;
}

void ClearIoLabel(IniReadState& state, const std::string& key) {
    if (key.size() >= 3) StoreKey(state, key, {});
}

// The reader's skip flag for a file: the caller's, set for every file but the settings file
// while IgnoreIniKelvaneSettings is, and cleared for a file applied on top of the image.
int SkipFlag(const std::string& path, int skipProgramSettings, int keepImage) {
    if (keepImage != 0) return 0;
    if (!IniContains(path, "Kelvane.ini") && g_Settings.IgnoreIniKelvaneSettings != 0) return 1;
    return skipProgramSettings;
}

// The key handler (of the file's format) over every line, until one ends the reading: false
// then, and the section count is 0.
bool RunKeyHandler(int format, const std::vector<std::string>& lines, IniReadState& state) {
    for (const std::string& line : lines) {
        ++state.line;
        state.lineText = line;
        const IniLine l = ParseIniLine(line);
        if (l.key.empty()) {
            // A line of a value without its key ("=7.5") is none the program takes.
            if (state.check != nullptr) NoteLineNotTaken(state, l.key);
            continue;
        }
        const int goOn =
            format == 0 ? ParseIniKey(l.key, l.value, state) : ParseVorixIniKey(l.key, l.value, state);
        if (goOn == 0) {
            state.count = 0;
            return false;
        }
    }
    return true;
}

// ReadIniFile for a file's text.
int ReadIniLines(int mode, const std::string& path, const std::string& text, int skipProgramSettings,
                 int keepImage) {
    const bool settingsFile = IniContains(path, "Kelvane.ini");
    IniReadState state;
    state.skip = SkipFlag(path, skipProgramSettings, keepImage);
    const int ignoreBefore = g_Settings.IgnoreIniKelvaneSettings;
    const int useColorBefore = g_Settings.UseColor;
    if (keepImage == 0) ResetParameterImage(-1);
    g_Settings.FileVersion = 1.0;

    const std::vector<std::string> lines = SplitIniLines(text);
    const int format = DetectFormat(lines, mode);
    RunKeyHandler(format, lines, state);

    g_IniSectionsRead = state.known;
    FixAfterReading();
    TellPages(format, state, useColorBefore);
    if (!settingsFile) g_Settings.IgnoreIniKelvaneSettings = ignoreBefore;
    return state.count > 0 ? 1 : 0;
}

}  // namespace

namespace {

// The sections only the writer's full mode writes, the program's settings and pages.
bool IsSettingsSection(int section) {
    return section == kConnect || (section >= kDlg1 && section <= kIoNames) ||
           (section >= kFKey1 && section < kFKey1 + 12) || section == kEncoderInfo || section == kScope ||
           section == kOvra;
}

// What the reader would store for the key, checked instead of stored.
void CheckKey(IniReadState& state, const std::string& key, const std::string& value) {
    IniCheck& check = *state.check;
    // What a file lacks is asked only of a file whose keys were all taken.
    if (check.refusal) return;
    const std::string canonical = CanonicalKey(state.section, key);
    FileRefusal refusal = KeyNotTaken(
        state.line, [&state] { return state.lineText; }, key,
        [&state](const std::string& trimmed) {
            const std::string known = CanonicalKey(state.section, trimmed);
            return !known.empty() && SectionField(state, known) != nullptr;
        },
        [&state] {
            std::vector<std::string> keys;
            for (const IniField& field : SectionFields(state)) keys.push_back(field.key);
            return keys;
        });
    if (refusal) {
        check.refusal = std::move(refusal);
        return;
    }
    const IniField* field = canonical.empty() ? nullptr : SectionField(state, canonical);
    // A key its section does not hold, or a line that is no key: skipped by the reader.
    if (field == nullptr) return NoteLineNotTaken(state, key);
    refusal = CheckIniValue(*field, value, SectionNameOf(state.section));
    if (refusal) {
        check.refusal = std::move(refusal);
        return;
    }
    NoteKeyMet(state, canonical, SectionNameOf(state.section));
    if (check.refusal) return;
    if (state.section == kCommon && canonical == "FileVersion") check.fileVersion = FileRealNumber(value);
}

// The keys the writer writes into the section whatever the file and the controller: without
// the settings file's own key and those of a controller with a network.
const std::vector<std::string>& WrittenKeys(int section) {
    static const std::map<int, std::vector<std::string>> written = [] {
        std::map<int, std::vector<std::string>> bySection;
        for (const IniSectionName& name : SectionNames()) {
            IniFields fields;
            if (name.section == kCommon) {
                fields = CommonFields(IniWriteContext{});
            } else if (name.section == kMorva) {
                fields = ControllerFields(IniWriteContext{});
            } else {
                fields = FieldsOf(name.section);
            }
            std::vector<std::string>& keys = bySection[name.section];
            for (const IniField& field : fields) {
                if (field.written) keys.push_back(field.key);
            }
        }
        return bySection;
    }();
    static const std::vector<std::string> none;
    const auto found = written.find(section);
    return found == written.end() ? none : found->second;
}

// The sections the writer writes, in its order: the parameters, which both modes write, and
// then, for the full mode, the program's settings, which it writes before them.
std::vector<int> WrittenSections(bool fullMode) {
    std::vector<int> sections = {kEts,    kIoCard1, kIoCard2, kOvraSetup1, kOvraSetup1 + 1, kOvraSetup1 + 2,
                                 kOvraIo, kMorva,   kAxis0,   kAxis0 + 1,  kAxis0 + 2,      kAxis0 + 3};
    if (fullMode) {
        sections.insert(sections.end(),
                        {kCommon, kConnect, kDlg1, kDlg2, kDlg3, kDlg4, kDlg5, kHdi, kIoNames});
        for (int k = 0; k < 12; ++k) sections.push_back(kFKey1 + k);
        sections.insert(sections.end(), {kEncoderInfo, kScope, kOvra});
    }
    return sections;
}

// A whole parameter file holds every section the writer writes into every file of its mode,
// each with every key the writer writes there. A file that holds a section of the program's
// settings was written in full mode, which begins with [Common].
// An older writer (FileVersion below the writer's; a file of the parameter mode holds none
// and counts as version 1.0) may not have written some keys or some of the settings' sections:
// its file may lack an axis key, but then in every axis section alike (a key another axis
// section holds is required there), and its settings' sections are not looked into. Of the
// sections the reader leaves alone with the skip flag, only the keys it reads are required.
FileRefusal CheckWholeParameterSet(const IniCheck& check, int skip) {
    const auto seen = [&check](int section) { return check.sections.count(section) != 0; };
    const auto held = [&check](int section, const std::string& key) {
        const auto keys = check.keys.find(section);
        return keys != check.keys.end() && keys->second.count(key) != 0;
    };
    // [Connect], which the skip flag leaves alone, alone makes no file one of the full mode.
    bool fullMode = false;
    for (int section : check.sections)
        fullMode = fullMode || (IsSettingsSection(section) && !(skip != 0 && section == kConnect));
    const bool olderWriter = !check.fileVersion || *check.fileVersion < kIniFileVersion - 1e-9;
    std::set<std::string> anyAxis;
    for (int a = 0; a < 4; ++a) {
        const auto keys = check.keys.find(kAxis0 + a);
        if (keys != check.keys.end()) anyAxis.insert(keys->second.begin(), keys->second.end());
    }
    for (int section : WrittenSections(fullMode && !olderWriter)) {
        if (!seen(section)) return FileRefusal::Section(SectionNameOf(section));
        if (skip != 0 && section == kConnect) continue;
        for (const std::string& key : WrittenKeys(section)) {
            if (skip != 0 && section == kCommon && key != "FileVersion") continue;
            if (olderWriter && IsAxisSection(section) && anyAxis.count(key) == 0) continue;
            if (!held(section, key)) return FileRefusal::Key(SectionNameOf(section), key);
        }
    }
    // The full mode begins with [Common], of any writer.
    if (fullMode && !seen(kCommon)) return FileRefusal::Section(SectionNameOf(kCommon));
    return {};
}

}  // namespace

namespace {

// The check of a file's lines, in the format they are of (format: the one checked, when the
// file turned out to be of the other), without the damaged header that a refusal for a
// missing section may stem from.
FileRefusal CheckIniLines(int mode, const std::string& path, std::string_view bytes,
                          const std::vector<std::string>& lines, int& format, int skipProgramSettings,
                          int keepImage, std::vector<IniKeyNotTaken>* notTaken);

}  // namespace

FileRefusal CheckIniBytes(int mode, const std::string& path, std::string_view bytes, int skipProgramSettings,
                          int keepImage, std::vector<IniKeyNotTaken>* notTaken) {
    if (bytes.empty()) return FileRefusal::Of(FileRefusal::Kind::Empty);
    const TextLines split = SplitTextLines(bytes);
    // A byte no text line holds, or a line end none of the writers writes: no line of it is
    // what its writer wrote.
    if (split.unreadable())
        return split.refusal;
    const std::vector<std::string> lines = SplitIniLines(IniTextOf(bytes));
    int format = DetectFormat(lines, mode);
    FileRefusal refusal =
        CheckIniLines(mode, path, bytes, lines, format, skipProgramSettings, keepImage, notTaken);
    // A section the file lacks may be there under a header written otherwise: that line is
    // what is wrong.
    const std::vector<IniSectionName>& names = format == 0 ? SectionNames() : VorixSectionNames();
    return NameDamagedHeader(
        std::move(refusal), static_cast<int>(lines.size()),
        [&lines](int n) { return lines[static_cast<std::size_t>(n - 1)]; },
        [&names](std::string_view text) {
            const std::string key = ParseIniLine(text).key;
            return std::any_of(names.begin(), names.end(),
                               [&key](const IniSectionName& s) { return IniContains(key, s.name); });
        });
}

namespace {

FileRefusal CheckIniLines(int mode, const std::string& path, std::string_view bytes,
                          const std::vector<std::string>& lines, int& format, int skipProgramSettings,
                          int keepImage, std::vector<IniKeyNotTaken>* notTaken) {
    const TextLines split = SplitTextLines(bytes);
    IniReadState state;
    state.skip = SkipFlag(path, skipProgramSettings, keepImage);
    IniCheck check;
    check.partial = keepImage != 0;
    state.check = &check;
    const bool ran = RunKeyHandler(format, lines, state);
    if (notTaken != nullptr) *notTaken = check.notTaken;
    if (!ran) {
        // A file that ends in the other format's section is none of its own; but one of the
        // older format whose [Vorix] header is damaged, which the own format's reader met
        // first, is checked as one of the older format.
        if (mode == 0 && state.known == 0 && DetectFormat(lines, 1) == 1) {
            format = 1;
            return CheckIniLines(1, path, bytes, lines, format, skipProgramSettings, keepImage, notTaken);
        }
        return FileRefusal::Of(FileRefusal::Kind::NoParameters);
    }
    if (format != 0) {
        if (state.count == 0) return FileRefusal::Of(FileRefusal::Kind::NoParameters);
        if (split.refusal) return split.refusal;
        if (check.refusal || keepImage != 0) return check.refusal;
        return CheckWholeVorixFile(check, state.skip);
    }
    // A file without counted sections is no parameter file of the own format; unless it
    // holds sections that only parameter files hold: one cut before [Morva].
    if (state.count == 0) {
        bool parameterSection = false;
        for (int section : check.sections)
            parameterSection = parameterSection || IsParameterOnlySection(section);
        return keepImage == 0 && parameterSection ? FileRefusal::Section(SectionNameOf(kMorva))
                                                  : FileRefusal::Of(FileRefusal::Kind::NoParameters);
    }
    // Every line ends as the writer ends it, holds nothing a text line never holds, and the
    // last one ends with its line end; a snippet to merge too.
    if (split.refusal) return split.refusal;
    if (check.refusal) return check.refusal;
    if (keepImage != 0) return {};
    return CheckWholeParameterSet(check, state.skip);
}

}  // namespace

FileRefusal CheckIniFile(int mode, const std::string& path, int skipProgramSettings, int keepImage) {
    std::string bytes;
    if (FileRefusal refusal; !ReadIniBytes(path, bytes, &refusal)) return refusal;
    return CheckIniBytes(mode, path, bytes, skipProgramSettings, keepImage);
}

int ReadCheckedIniFile(int mode, const std::string& path, int skipProgramSettings, int keepImage,
                       FileRefusal* refusal) {
    g_ConnectSettingsRead = 0;
    g_IniSectionsRead = 0;
    g_IniKeysNotTaken.clear();
    std::string bytes;
    FileRefusal found;
    int read = 0;
    std::vector<IniKeyNotTaken> notTaken;
    // A file that cannot be read: found says why.
    if (ReadIniBytes(path, bytes, &found)) {
        found = CheckIniBytes(mode, path, bytes, skipProgramSettings, keepImage, &notTaken);
        if (!found) {
            read = ReadIniLines(mode, path, IniTextOf(bytes), skipProgramSettings, keepImage);
            // A file of the older format that holds nothing of it.
            if (read == 0) found = FileRefusal::Of(FileRefusal::Kind::NoParameters);
            if (read != 0) g_IniKeysNotTaken = std::move(notTaken);
        }
    }
    if (refusal != nullptr) *refusal = found;
    return read;
}

namespace {

// A line "[Name]" (blanks and tabs around it aside): one bracket of each kind, around the name.
bool IsHeaderForm(std::string_view key) {
    const std::string_view text = TrimmedKey(key);
    return text.size() > 2 && text.front() == '[' && text.back() == ']' &&
           text.find_first_of("[]", 1) == text.size() - 1;
}

// In a file of some parameters only, a line that holds "[" but heads no section the handler
// knows: one written as the header of a known section otherwise is refused; a header "[Name]"
// heads a section no reader knows, whose keys are noted as not taken; any other such line
// stays noted (IniCheck::notAHeader), and a key behind it refuses the file.
void CheckUnknownHeader(const std::string& key, const std::vector<IniSectionName>& names,
                        IniReadState& state) {
    IniCheck& check = *state.check;
    check.header.clear();
    if (check.refusal || !IsHeaderForm(key)) return;
    for (const IniSectionName& s : names) {
        if (ResemblesHeader(key, s.name)) {
            check.refusal = FileRefusal::UnknownHeader(state.line, std::string(state.lineText), s.name);
            return;
        }
    }
    check.notAHeader = {};
    check.header = std::string(TrimmedKey(key));
}

// A comment: a line whose first character (blanks and tabs aside) is ";" or "#".
bool IsCommentLine(std::string_view key) {
    const std::string_view text = TrimmedKey(key);
    return !text.empty() && (text.front() == ';' || text.front() == '#');
}

}  // namespace

void NoteLineNotTaken(IniReadState& state, const std::string& key, bool keysKnown) {
    IniCheck& check = *state.check;
    const std::string_view text = TrimmedKey(state.lineText);
    if (check.refusal || !check.partial || text.empty() || IsCommentLine(text)) return;
    const std::string name(TrimmedKey(key));
    const bool keyLine = !name.empty() && state.lineText.find('=') != std::string_view::npos;
    if (keyLine && check.notAHeader.line != 0) {
        check.refusal = FileRefusal::NotASection(check.notAHeader.line, check.notAHeader.text, name);
        return;
    }
    if (keyLine && check.strayBracket.line != 0) {
        check.refusal = FileRefusal::BracketLine(check.strayBracket.line, check.strayBracket.text, name);
        return;
    }
    using Why = IniKeyNotTaken::Why;
    const Why why = !keyLine ? Why::NoKey : state.section == kNone ? Why::NoSection : Why::NotInSection;
    if (why == Why::NotInSection && !keysKnown) return;
    check.notTaken.push_back({state.line, keyLine ? name : std::string(text), check.header, why});
}

void NoteKeyMet(IniReadState& state, const std::string& read, const std::string& sectionName) {
    IniCheck& check = *state.check;
    const bool first = check.keys[state.section].insert(read).second;
    if (!check.partial || check.refusal) return;
    if (check.strayBracket.line != 0) {
        check.refusal = FileRefusal::BracketLine(check.strayBracket.line, check.strayBracket.text, read);
    } else if (!first) {
        check.refusal = FileRefusal::KeyTwice(state.line, std::string(state.lineText), read, sectionName);
    }
}

bool TakeIniSectionLine(const std::string& key, const std::vector<IniSectionName>& names,
                        IniReadState& state) {
    // Every section name holds its bracket: a key without one is no section line. In a file of
    // some parameters only a closing bracket alone is noted: a header with its opening one lost.
    // A comment is none, whatever it holds.
    if (key.find('[') == std::string::npos) {
        IniCheck* check = state.check;
        if (check != nullptr && check->partial && key.find(']') != std::string::npos && !IsCommentLine(key))
            check->strayBracket = {state.line, std::string(state.lineText)};
        return false;
    }
    if (state.check != nullptr) state.check->strayBracket = {};
    for (const IniSectionName& s : names) {
        if (!IniContains(key, s.name)) continue;
        state.section = s.section;
        ++state.known;
        if (s.counted) ++state.count;
        if (state.check != nullptr) {
            IniCheck& check = *state.check;
            check.notAHeader = {};
            check.header = s.name;
            // A comment that names a section heads it.
            if (!check.refusal && HeaderPlace(key, s.name) != 0)
                check.refusal = FileRefusal::HeaderInLine(state.line, std::string(state.lineText), s.name);
        }
        return true;
    }
    if (state.check != nullptr) {
        IniCheck& check = *state.check;
        check.notAHeader = {state.line, std::string(state.lineText), state.section};
        check.header.clear();
        if (!check.refusal)
            check.refusal =
                SectionNotTaken(state.line, state.lineText, key, names,
                                [](const IniSectionName& s) -> const std::string& { return s.name; });
        if (check.partial) CheckUnknownHeader(key, names, state);
    }
    state.section = kNone;
    return true;
}

int ParseIniKey(const std::string& key, const std::string& value, IniReadState& state) {
    if (IniContains(key, "[Vorix")) return 0;
    if (TakeIniSectionLine(key, SectionNames(), state)) {
        if (state.check != nullptr) state.check->sections.insert(state.section);
        return 1;
    }
    if (state.check != nullptr && state.section == kNone) {
        CheckKeyOutsideSections(state, key, [&state](int section, const std::string& k) {
            const std::string canonical = CanonicalKey(section, k);
            const SectionTable& table = TableOf(section);
            return KeyIsRead(section, k, state.skip) && !canonical.empty() &&
                   table.index.count(canonical) != 0;
        });
        return 1;
    }
    if (!KeyIsRead(state.section, key, state.skip)) return 1;
    if (state.check != nullptr) {
        CheckKey(state, key, value);
        return 1;
    }
    if (value.empty()) {
        if (state.section == kIoNames) ClearIoLabel(state, key);
        return 1;
    }
    switch (state.section) {
        case kCommon:
            ReadCommonKey(state, key, value);
            break;
        case kConnect:
            ReadConnectKey(state, key, value);
            break;
        case kDlg5:
            if (StoreKey(state, key, value) && key == "QplFile" && IniContains(value, "."))
                state.qplFileRead = 1;
            break;
        default:
            StoreKey(state, key, value);
            break;
    }
    return 1;
}

int ReadIniFile(int mode, const std::string& path, int skipProgramSettings, int keepImage) {
    g_ConnectSettingsRead = 0;
    g_IniSectionsRead = 0;
    g_IniKeysNotTaken.clear();
    std::string text;
    if (!ReadIniText(path, text)) return 0;
    return ReadIniLines(mode, path, text, skipProgramSettings, keepImage);
}

int LoadIniFile(int mode, const std::string& path, int skipProgramSettings) {
    return ReadIniFile(mode, path, skipProgramSettings, 0);
}
