/*
 * Ties each key of the settings and parameter files to the program variable behind it, so that one
 * list can serve checking, reading and writing. The functions that return IniFields build such
 * lists; the fields reach straight into the global settings, by pointer for plain numbers and by a
 * pair of functions where the file's form differs from the stored one. CheckIniField tests a value
 * against a field's kind and bounds. StoreIniField puts it in the variable without testing it, so
 * a check has to come before the store.
 */
#include "files/ini_keys.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "core/number_input.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "files/ini_format.h"

namespace {

// An infinite bound means no bound of the field's own. CheckIniValue then falls back on the 32-bit
// range or on kIniRealLimit.
constexpr double kAny = std::numeric_limits<double>::infinity();

// A whole number; with low and high, a number within them (and within the 32-bit range).
IniField Int(std::string key, int& value, double low = -kAny, double high = kAny) {
    // The field keeps the address, not the value, so value has to outlive the list; the globals
    // bound below do.
    IniField f{std::move(key), &value};
    f.low = low;
    f.high = high;
    return f;
}
// A flag: 0 or 1.
IniField Flag(std::string key, int& value) {
    return Int(std::move(key), value, 0, 1);
}
// A count, a duration, a bit mask: a whole number, 0 or more.
IniField Count(std::string key, int& value) {
    return Int(std::move(key), value, 0);
}
// A real number; with low and high, a number within them (and within kIniRealLimit).
IniField Dbl(std::string key, double& value, double low = -kAny, double high = kAny) {
    IniField f{std::move(key), &value};
    f.low = low;
    f.high = high;
    return f;
}
// A velocity, an acceleration, a frequency, a time or a voltage: 0 or more.
IniField Magnitude(std::string key, double& value) {
    return Dbl(std::move(key), value, 0);
}

// For values whose file form differs from the stored one, or whose storing needs a rule. A field
// that stands for a number has its kind, and low if needed, set after it is added. Without set the
// key can be written but not stored.
IniField Text(std::string key, std::function<std::string()> get,
              std::function<void(const std::string&)> set) {
    return {std::move(key), IniText{std::move(get), std::move(set)}};
}

template <std::size_t N>
IniField Bounded(std::string key, BoundedText<N>& text) {
    // Both functions hold a reference, so a write sees the text as it is then, not as it was when
    // the list was built.
    return Text(
        std::move(key), [&text] { return text.str(); }, [&text](const std::string& v) { text = v; });
}

template <class T, std::size_t N>
void PerAxis(IniFields& fields, std::string_view stem, T (&values)[N], double low = -kAny,
             double high = kAny) {
    // One key for each of the four axis letters; an array of another size would run past them or
    // leave an axis out.
    static_assert(N == 4);
    for (std::size_t a = 0; a < N; ++a) {
        fields.push_back({std::string(stem) + kAxisLetters[a], &values[a]});
        fields.back().low = low;
        fields.back().high = high;
    }
}

template <class T, std::size_t N>
void Numbered(IniFields& fields, std::string_view stem, T (&values)[N], int first, double low = -kAny,
              double high = kAny) {
    for (std::size_t i = 0; i < N; ++i) {
        // first shifts only the key: with first 1, CalibStep1 belongs to values[0].
        fields.push_back({std::string(stem) + std::to_string(first + static_cast<int>(i)), &values[i]});
        fields.back().low = low;
        fields.back().high = high;
    }
}

template <std::size_t N, std::size_t M>
void NumberedLabels(IniFields& fields, std::string_view stem, BoundedText<N> (&labels)[M]) {
    for (std::size_t i = 0; i < M; ++i)
        fields.push_back(Bounded(std::string(stem) + std::to_string(i), labels[i]));
}

// The keys shared by the meander and position list settings. listPage adds HdiKey2 and HdiStopKey;
// the meander list leaves them out, so there they are unknown keys to CheckIniField and
// StoreIniField.
void RunIo(IniFields& f, RunIoOptions& io, bool listPage) {
    f.insert(f.end(), {Int("OptionInput", io.OptionInput), Int("OptionOutput", io.OptionOutput),
                       Int("IoInPol", io.IoInPol), Int("Edge", io.Edge), Int("Keyboard", io.Keyboard),
                       Int("HdiKey", io.HdiKey)});
    if (listPage) f.push_back(Int("HdiKey2", io.HdiKey2));
    f.push_back(Int("AuxIoIn", io.AuxIoIn));
    if (listPage) f.push_back(Int("HdiStopKey", io.HdiStopKey));
}

std::string WithoutControls(const std::string& value) {
    std::string out;
    for (char c : value) {
        // Compared as unsigned: bytes of 128 and more, which make up every non-ASCII character in
        // UTF-8, would be negative in a signed char and get lost.
        if (static_cast<unsigned char>(c) >= 32) out += c;
    }
    return out;
}

double RoundedTo6(double value) {
    // Half a step is added before the floor: 0.6666666 becomes 666667.1, then 666667, then
    // 0.666667.
    return std::floor(value * 1000000.0 + 0.5) / 1000000.0;
}

}  // namespace

double IniDecimal(const std::string& value) {
    std::string buffer = value;
    return ParseDecimal(buffer);
}

int IniRounded(const std::string& value) {
    std::string buffer = value;
    return ParseRounded(buffer);
}

// The key has to match in full and in case, and the first match ends the search. False means that
// nothing was stored: the key is not in this list, or its field has no set function.
bool StoreIniField(const IniFields& fields, const std::string& key, const std::string& value) {
    for (const IniField& field : fields) {
        if (field.key != key) continue;
        if (auto* i = std::get_if<int*>(&field.target)) {
            **i = IniRounded(value);
        } else if (auto* d = std::get_if<double*>(&field.target)) {
            **d = IniDecimal(value);
        } else {
            const IniText& text = std::get<IniText>(field.target);
            if (!text.set) return false;
            text.set(value);
        }
        return true;
    }
    return false;
}

// An unknown key gives an empty refusal, the same answer as a good value; only StoreIniField tells
// the two apart.
FileRefusal CheckIniField(const IniFields& fields, const std::string& key, const std::string& value,
                          const std::string& where) {
    for (const IniField& field : fields) {
        if (field.key == key) return CheckIniValue(field, value, where);
    }
    return {};
}

FileRefusal CheckIniValue(const IniField& field, const std::string& value, const std::string& where) {
    // A number target decides the kind unless the field names one. A text that names none keeps
    // ByTarget, meets neither branch below and passes.
    IniValue kind = field.value;
    if (kind == IniValue::ByTarget) {
        if (std::holds_alternative<int*>(field.target)) kind = IniValue::Whole;
        if (std::holds_alternative<double*>(field.target)) kind = IniValue::Real;
    }
    if (kind == IniValue::Whole) {
        // The bounds are clamped to 32 bits before the cast, because an infinite double has no
        // std::int64_t value. Rounding inwards keeps the limits inside the field's own: 0.5 to 3.5
        // would allow 1 to 3. A field without bounds gets -2147483648 to 2147483647.
        const auto low = static_cast<std::int64_t>(
            std::ceil(std::max(field.low, double{std::numeric_limits<std::int32_t>::min()})));
        const auto high = static_cast<std::int64_t>(
            std::floor(std::min(field.high, double{std::numeric_limits<std::int32_t>::max()})));
        if (!FileWholeNumber(value, low, high))
            return FileRefusal::Whole(where + " " + field.key, value, low, high);
    } else if (kind == IniValue::Real) {
        const double low = std::max(field.low, -kIniRealLimit);
        const double high = std::min(field.high, kIniRealLimit);
        const std::optional<double> number = FileRealNumber(value);
        if (!number || *number < low || *number > high)
            return FileRefusal::Range(where + " " + field.key, value, low, high);
    }
    return {};
}

// Brings a label key to the form IoLabelFields uses: In07 and In7x both become In7. The result is
// empty for an unknown stem, for a number out of range such as In24, and for Ein and Eout without
// card2.
std::string IoLabelKey(const std::string& key, bool card2) {
    static const std::pair<std::string_view, long> stems[] = {
        {"Ein", 12}, {"Eout", 8}, {"In", 24}, {"Out", 8}};
    for (const auto& [stem, count] : stems) {
        // Skipping is enough to turn them down: Ein3 cannot match In further on, as the comparison
        // starts at the E.
        if (!card2 && stem.starts_with('E')) continue;
        if (!key.starts_with(stem)) continue;
        const char* digits = key.c_str() + stem.size();
        char* end = nullptr;
        const long n = std::strtol(digits, &end, 10);
        // A key without digits, as in Input, is told by end not having moved; strtol's 0 alone
        // would read as In0.
        if (end == digits) continue;
        // strtol takes a sign, hence the test below 0. A number too long for a long comes back as
        // its largest or smallest value and fails here too.
        if (n < 0 || n >= count) return {};
        return std::string(stem) + std::to_string(n);
    }
    return {};
}

// The value must stay on one line, so LF becomes ; and CR becomes :. These two characters are
// dropped from the commands themselves, since DecodeFKeyCommands would turn them into line ends:
// "A", LF, "B;C" is written as A;BC.
std::string EncodeFKeyCommands(const std::string& commands) {
    std::string out;
    for (char c : commands) {
        if (c == '\n') {
            out += ';';
        } else if (c == '\r') {
            out += ':';
        } else if (c != ';' && c != ':') {
            out += c;
        }
    }
    return out;
}

std::string DecodeFKeyCommands(const std::string& value) {
    std::string out;
    // Cut first, then decoded: a separator counts as one of the 63 characters. Other control
    // characters are dropped, while bytes of 128 and more stay.
    for (char c : cp1252::truncateChars(value, 63)) {
        if (c == ';') {
            out += '\n';
        } else if (c == ':') {
            out += '\r';
        } else if (static_cast<unsigned char>(c) >= 32) {
            out += c;
        }
    }
    return out;
}

IniFields CommonFields(const IniWriteContext& context) {
    CommonSettings& s = g_Settings;
    IniFields f;
    // Writing gives the constant kIniFileVersionText, whatever version was read; reading keeps the
    // file's own version in s.FileVersion.
    f.push_back(Text(
        "FileVersion", [] { return std::string(kIniFileVersionText); },
        [&s](const std::string& v) { s.FileVersion = IniDecimal(v); }));
    // The target is a pair of functions, so the kind has to be named for the value to be checked
    // as a number.
    f.back().value = IniValue::Real;
    // The controller's serial number, written when it is known; the reader leaves it alone.
    f.push_back(Text("ReadFromMorvaSN", [sn = context.serialNumber] { return sn; }, {}));
    // The getter holds a copy of the serial number, so the list may outlive context. The empty set
    // function makes StoreIniField return false for this key.
    f.back().written = !context.serialNumber.empty();
    if (context.settingsFile) f.push_back(Int("IgnoreIniKelvaneSettings", s.IgnoreIniKelvaneSettings));
    f.insert(f.end(), {Int("Language", g_Language), Int("ShowEncPos", s.ShowEncPos),
                       Int("LastDialog", s.LastDialog), Int("UseColor", s.UseColor),
                       Int("CsvFormat", s.CsvFormat), Int("DetectCtrlChange", s.DetectCtrlChange),
                       Int("TimeStamp", s.TimeStamp), Int("ShowErrorProtocol", s.ShowErrorProtocol),
                       Int("WinFlags", s.WinFlags), Int("WinShow", s.WinShow), Int("WinLeft", s.WinLeft),
                       Int("WinTop", s.WinTop), Int("WinRight", s.WinRight), Int("WinBottom", s.WinBottom),
                       Int("HideSetup", s.HideSetup), Int("AbortOnDlgChange", s.AbortOnDlgChange),
                       Int("ESCkeyMode", s.ESCkeyMode), Int("LeftHandCursor", s.LeftHandCursor)});
    return f;
}

IniFields ConnectFields() {
    ConnectSettings& s = g_Settings;
    return {Bounded("ComName", s.ComName),
            Int("BaudRate", s.BaudRate),
            Int("AutoConnect", s.AutoConnect),
            Int("ScanEts", s.ScanEts),
            Int("SendPars", s.SendPars),
            Int("ShowProt", s.ShowProt),
            Int("ProtMode", s.ProtMode),
            Int("ClearProt", s.ClearProt),
            Int("OldComDetectMethod", s.OldComDetectMethod)};
}

IniFields ManualMoveFields() {
    ManualMoveSettings& s = g_ManualMoveSettings;
    IniFields f{Int("CurJoyKeys", s.CurJoyKeys), Int("CurJoyType", s.CurJoyType), Int("AnyKey", s.AnyKey)};
    PerAxis(f, "CurJoySpeed", s.CurJoySpeed);
    PerAxis(f, "CurJoyStep", s.CurJoyStep);
    PerAxis(f, "Ena", s.Ena);
    Numbered(f, "CalibStep", s.CalibStep, 1);
    Numbered(f, "RmStep", s.RmStep, 1);
    PerAxis(f, "HomePos", s.HomePos);
    PerAxis(f, "VCal", s.VCal);
    PerAxis(f, "ACal", s.ACal);
    // Mirrors the two keys after it, for older readers; those keys decide.
    f.push_back(Text(
        "UseCalVelAccel", [&s] { return std::to_string(s.UseCalRmVel | s.UseCalRmAccel); },
        [&s](const std::string& v) { s.UseCalRmVel = IniRounded(v); }));
    // The value written is the bitwise OR of the two switches, so 1 and 0 give 1. Reading it sets
    // UseCalRmVel alone, so UseCalRmAccel keeps its value when a file has only this key.
    f.back().value = IniValue::Whole;
    // Has to follow UseCalVelAccel: in a file written in this order, the exact value then replaces
    // the combined one.
    f.push_back(Int("UseCalRmVel", s.UseCalRmVel));
    f.push_back(Int("UseCalRmAccel", s.UseCalRmAccel));
    return f;
}

IniFields IoMonitorFields() {
    IoMonitorSettings& s = g_IoMonitorSettings;
    return {Int("AnaSliderLog0", s.AnaSliderLog0), Int("AnaSliderLog1", s.AnaSliderLog1),
            Dbl("AnaOutVal0", s.AnaOutVal0),       Dbl("AnaOutVal1", s.AnaOutVal1),
            Int("DigOutVal", s.DigOutVal),         Int("EDigOutVal", s.EDigOutVal),
            Int("EDigRlyVal", s.EDigRlyVal),       Int("AdigOutVal", s.AdigOutVal)};
}

IniFields TerminalFields() {
    TerminalSettings& s = g_TerminalSettings;
    return {Int("ProtCommands", s.ProtCommands), Int("Timeout", s.Timeout),
            Int("KeepSentData", s.KeepSentData)};
}

IniFields MeanderFields() {
    MeanderOptions& s = g_MeanderSettings;
    IniFields f{Int("Unidir", s.Unidir),
                Int("CountX", s.CountX),
                Int("CountY", s.CountY),
                Int("CountZ", s.CountZ),
                Dbl("LenX", s.LenX),
                Dbl("LenY", s.LenY),
                Dbl("LenZ", s.LenZ),
                Dbl("PosB", s.PosB),
                Dbl("Pause", s.Pause),
                Int("WaitForKey", s.WaitForKey),
                Int("AttachIO", s.AttachIO),
                Int("SwapXY", s.SwapXY),
                Int("EnaJoy", s.EnaJoy),
                Int("UpdateStatusPos", s.UpdateStatusPos),
                Int("MCmd", s.MCmd),
                Int("MoveBackToStartPos", s.MoveBackToStartPos),
                Int("EndlessLoop", s.EndlessLoop)};
    RunIo(f, s.Io, false);
    return f;
}

IniFields PositionListFields() {
    PositionListOptions& s = g_PositionListSettings;
    IniFields f{Int("FromItem", s.FromItem),
                Int("ToItem", s.ToItem),
                Int("ValFromItem", s.ValFromItem),
                Int("ValToItem", s.ValToItem),
                Int("Loops", s.Loops),
                Int("Loop", s.Loop),
                Int("Relative", s.Relative),
                Int("MoveOnDoubleClick", s.MoveOnDoubleClick),
                Dbl("Pause", s.Pause),
                Int("WaitForKey", s.WaitForKey),
                Int("AttachIO", s.AttachIO)};
    RunIo(f, s.Io, true);
    // Only a value that looks like a file name replaces the remembered list file.
    f.push_back(Text(
        "QplFile", [&s] { return s.QplFile; },
        [&s](const std::string& v) {
            // A value without a dot, an empty one included, is passed over, yet StoreIniField
            // returns true because the key was known and its set function ran.
            if (IniContains(v, ".")) s.QplFile = v;
        }));
    return f;
}

IniFields HdiFields() {
    HdiSettings& s = g_HdiSettings;
    IniFields f;
    // These share their storage with the JoySpeed keys at the end of AxisFields.
    Numbered(f, "JoySpeed", s.JoySpeed, 1);
    f.insert(f.end(),
             {Dbl("ZwTravel1", s.ZwTravel1), Dbl("ZwTravel2", s.ZwTravel2), Dbl("ZwTravel3", s.ZwTravel3)});
    // ZwAxis holds one Windows-1252 byte.
    f.push_back(Text(
        "ZwAxis", [&s] { return cp1252::toUtf8(std::string(1, s.ZwAxis)); },
        [&s](const std::string& v) { s.ZwAxis = cp1252::fromUtf8(v)[0]; }));
    f.push_back(Int("KeyMode", s.KeyMode));
    Numbered(f, "KeyFunc", s.KeyFunc, 1);
    Numbered(f, "KeyFuncParam", s.KeyFuncParam, 1);
    f.push_back(Bounded("KeyFuncText", s.KeyFuncText));
    return f;
}

IniFields IoLabelFields() {
    // The largest number a stem may have comes from the size of its array here, but from the stems
    // table in IoLabelKey; the two have to agree for a key it returns to be found.
    IniFields f;
    NumberedLabels(f, "In", g_IoLabels.In);
    NumberedLabels(f, "Out", g_IoLabels.Out);
    NumberedLabels(f, "Ein", g_IoLabels.Ein);
    NumberedLabels(f, "Eout", g_IoLabels.Eout);
    return f;
}

IniFields FKeyFields(int key) {
    // key indexes g_FKeys as it is, so the caller has to keep it within the array. The functions
    // below hold r, a reference to the global record, and stay usable after this call.
    FKeyRecord& r = g_FKeys[key];
    IniFields f{Int("FKeyType", r.FKeyType), Int("ShowFKeyName", r.ShowFKeyName),
                Bounded("FKeyName", r.FKeyName)};
    f.push_back(Text(
        "FKeyCommands", [&r] { return EncodeFKeyCommands(r.FKeyCommands.str()); },
        [&r](const std::string& v) { r.FKeyCommands = DecodeFKeyCommands(v); }));
    f.push_back(Text(
        "FKeyFileName", [&r] { return r.FKeyFileName.str(); },
        [&r](const std::string& v) { r.FKeyFileName = WithoutControls(v); }));
    f.push_back(Int("DialogCall", r.DialogCall));
    PerAxis(f, "Vel", r.Vel);
    PerAxis(f, "KeyJSVec", r.KeyJSVec);
    PerAxis(f, "KeyJSVel", r.KeyJSVel);
    return f;
}

IniFields EncoderInfoFields() {
    EncoderInfoSettings& s = g_EncoderInfoSettings;
    IniFields f{Int("OscColor", s.OscColor),
                Int("OscData", s.OscData),
                Int("FastOsc", s.FastOsc),
                Int("FastOscDelay", s.FastOscDelay),
                Int("DefaultOscDelay", s.DefaultOscDelay),
                Int("DrawRefMark", s.DrawRefMark)};
    // All window keys of one axis follow each other, unlike PerAxis, which goes through the axes
    // for one stem. The letter also keeps them apart from WinLeft and the like in CommonFields, as
    // keys are compared whole.
    for (int a = 0; a < 4; ++a) {
        const std::string c(1, kAxisLetters[a]);
        f.insert(f.end(), {Int("AmpWindow" + c, s.AmpWindow[a]), Int("WinFlags" + c, s.WinFlags[a]),
                           Int("WinShow" + c, s.WinShow[a]), Int("WinLeft" + c, s.WinLeft[a]),
                           Int("WinTop" + c, s.WinTop[a]), Int("WinRight" + c, s.WinRight[a]),
                           Int("WinBottom" + c, s.WinBottom[a])});
    }
    return f;
}

IniFields ScopeFields() {
    ScopeSettings& s = g_ScopeSettings;
    return {Int("Function", s.Function),   Int("Source", s.Source),       Dbl("Value", s.Value),
            Dbl("ValueDist", s.ValueDist), Dbl("ValueTime", s.ValueTime), Dbl("YMax", s.YMax),
            Dbl("YMin", s.YMin),           Int("YAuto", s.YAuto),         Int("Measure", s.Measure),
            Int("Return", s.Return),       Int("Settling", s.Settling),   Int("ShowMot", s.ShowMot),
            Int("DistTime", s.DistTime)};
}

IniFields OvraSpeedFields() {
    OvraSpeedSettings& s = g_OvraSpeedSettings;
    return {Dbl("Speed1", s.Speed1), Dbl("Speed2", s.Speed2), Dbl("Speed3", s.Speed3)};
}

IniFields EtsFields() {
    return {Int("Mode", g_EtsModes.Mode, 0, 10), Int("PosMode", g_EtsModes.PosMode)};
}

// Bit masks of the card's inputs (24 on card 1, 12 on card 2) and of its 8 outputs, one
// character each in the controller's commands.
IniFields IoCardFields(int card) {
    IoCardParams& c = g_IoCardParams[card];
    // card counts from 0, the keys from 1: card 0 gives IoCard1Typ, IoCard1InPol and
    // IoCard1OutPreset.
    const std::string stem = "IoCard" + std::to_string(card + 1);
    // With one bit for each input, 24 bits reach 16777215 and 12 bits 4095. Any card other than 0
    // gets the smaller mask.
    const double inputs = card == 0 ? 0xFFFFFF : 0xFFF;
    return {Int(stem + "Typ", c.Typ, 0, inputs), Int(stem + "InPol", c.InPol, 0, inputs),
            Int(stem + "OutPreset", c.OutPreset, 0, 0xFF)};
}

IniFields OvraAxisFields(int axis) {
    // The keys carry no axis, so every axis has the same ones and the caller has to pick the list
    // by the axis it is reading or writing. The helper chosen sets the rule: Vel refuses -1, while
    // Pitch and CalibOffset accept it.
    OvraAxisParams& p = g_OvraAxisParams[axis];
    return {Int("Active", p.Active, -1, 1),
            Flag("AxisDirection", p.AxisDirection),
            Magnitude("Vel", p.Vel),
            Magnitude("Accel", p.Accel),
            Magnitude("StopAccel", p.StopAccel),
            Dbl("Pitch", p.Pitch),
            Dbl("Gear", p.Gear),
            Count("MotorSteps", p.MotorSteps),
            Dbl("MotorCurrent", p.MotorCurrent),
            Int("CurrentReduction", p.CurrentReduction, 0, 100),
            Count("CurDelay", p.CurDelay),
            Int("SwType_E0", p.SwType_E0, 0, 4),
            Int("SwType_EE", p.SwType_EE, 0, 4),
            Flag("SoftLimit", p.SoftLimit),
            Dbl("CalibOffset", p.CalibOffset),
            Dbl("RmOffset", p.RmOffset),
            Magnitude("CalVel1", p.CalVel1),
            Magnitude("CalVel2", p.CalVel2),
            Magnitude("RmVel1", p.RmVel1),
            Magnitude("RmVel2", p.RmVel2),
            Count("CalTimeout", p.CalTimeout),
            Flag("SwDir", p.SwDir),
            Int("JoyDir", p.JoyDir, -3, 3),
            Int("MotCPA", p.MotCPA),
            Int("MotCPB", p.MotCPB)};
}

IniFields OvraIoFields() {
    // SnapshotMode, SnapshotLevel and StopPol are keys of ControllerFields too, with other
    // variables and partly other bounds: StopPol is held to 0 to 5 here and has no bounds of its
    // own there. One list cannot stand in for the other.
    OvraIoParams& p = g_OvraIoParams;
    return {Flag("Snapshot", p.Snapshot), Int("SnapshotMode", p.SnapshotMode, -1, 10),
            Flag("SnapshotLevel", p.SnapshotLevel), Int("StopPol", p.StopPol, 0, 5)};
}

// Times are in ms or µs, frequencies in Hz: 0 or more.
IniFields ControllerFields(const IniWriteContext& context) {
    ControllerParams& p = g_CtrlParams;
    IniFields f{Flag("Trigger", p.Trigger), Int("TriggerAxis", p.TriggerAxis, 0, 4),
                Int("TriggerMode", p.TriggerMode), Count("TriggerSignal", p.TriggerSignal),
                Flag("UseTriggerSecondWidthDelay", p.UseTriggerSecondWidthDelay),
                Count("TriggerSecondDelay", p.TriggerSecondDelay),
                Count("TriggerSecondWidth", p.TriggerSecondWidth), Dbl("TriggerDistance", p.TriggerDistance),
                Magnitude("TriggerFreq", p.TriggerFreq), Count("TriggerComp", p.TriggerComp),
                Magnitude("TriggerBDelay", p.TriggerBDelay), Magnitude("TriggerBWidth", p.TriggerBWidth),
                Magnitude("TriggerBFrequ", p.TriggerBFrequ), Count("TriggerOutput", p.TriggerOutput),
                Flag("TriggerEncoder", p.TriggerEncoder), Flag("NoLed", p.NoLed),
                Int("StatusOut", p.StatusOut), Int("StopPol", p.StopPol), Count("MoveDelay", p.MoveDelay),
                Count("MovePause", p.MovePause), Count("uSteps", p.uSteps),
                Int("Resolution", p.Resolution, 0, 6),
                // The rates the I/O settings page offers, which it holds its entry to.
                Int("RS232Baud", p.RS232Baud, 9600, 115200)};
    // Without networkKeys these three are unknown to the list, so CheckIniField passes them and
    // StoreIniField stores nothing.
    if (context.networkKeys) {
        f.insert(f.end(),
                 {Bounded("IPaddr", p.IPaddr), Bounded("Netmask", p.Netmask), Bounded("Gateway", p.Gateway)});
    }
    // Of the three numbers the first starts the numbering and the other two are bounds: ADigInTyp0
    // is the first key, and each value must be 0 or 1.
    Numbered(f, "ADigInTyp", p.ADigInTyp, 0, 0, 1);
    Numbered(f, "ADigInFunc", p.ADigInFunc, 0, 0, 100);
    f.insert(f.end(), {Int("AnaMode", p.AnaMode, 0, 10), Dbl("AnaOutP0", p.AnaOutP0, 0, 100),
                       Dbl("AnaOutP1", p.AnaOutP1, 0, 100)});
    Numbered(f, "ADigOutPreset", p.ADigOutPreset, 0, 0, 1);
    f.insert(f.end(),
             {Int("SnapshotMode", p.SnapshotMode), Flag("SnapshotLevel", p.SnapshotLevel),
              Count("SnapshotFilter", p.SnapshotFilter), Count("SnapshotWrapMode", p.SnapshotWrapMode),
              Flag("SnapshotPreset", p.SnapshotPreset)});
    PerAxis(f, "SnapshotJump", p.SnapshotJump);
    PerAxis(f, "Prehome", p.Prehome);
    PerAxis(f, "Home", p.Home);
    PerAxis(f, "SnapshotAxis", p.SnapshotAxis, 0, 4);
    f.insert(f.end(), {Magnitude("VBrake1", p.VBrake1), Magnitude("VBrake2", p.VBrake2),
                       Count("BrakeDelay", p.BrakeDelay), Flag("BrakeMode", p.BrakeMode)});
    return f;
}

// Unit codes 0 to 10; flags 0 or 1; the switch types the controller knows, 0 to 3;
// velocities, accelerations and times 0 or more.
IniFields AxisFields(int axis) {
    // Everything but the speeds at the end goes into this one record, so axis has to be a valid
    // index of g_AxisParams.
    AxisParams& p = g_AxisParams[axis];
    IniFields f{Int("Active", p.Active, -1, 1),
                Int("Dimension", p.Dimension, 0, 10),
                Dbl("Gear", p.Gear),
                Dbl("Pitch", p.Pitch),
                Flag("AxisDirection", p.AxisDirection),
                Flag("Autostatus", p.Autostatus),
                Dbl("MotorCurrent", p.MotorCurrent),
                Int("CurrentReduction", p.CurrentReduction, 0, 100),
                Count("CurrentDelay", p.CurrentDelay),
                Int("EcoMove", p.EcoMove),
                Count("MotorSteps", p.MotorSteps),
                Int("MotorTable", p.MotorTable),
                Dbl("CurKp", p.CurKp),
                Dbl("CurKi", p.CurKi),
                Dbl("CurKv", p.CurKv),
                Int("CurKiLim", p.CurKiLim),
                Int("ExtMode", p.ExtMode),
                Int("ModuloMode", p.ModuloMode),
                Int("ScanMode", p.ScanMode),
                Magnitude("ScanVel", p.ScanVel),
                Dbl("VMax", p.VMax),
                Dbl("AMax", p.AMax),
                Magnitude("Vel", p.Vel),
                Magnitude("SecVel", p.SecVel),
                Magnitude("Accel", p.Accel),
                Magnitude("StopAccel", p.StopAccel),
                Count("AccelFunc", p.AccelFunc),
                Magnitude("Jerk", p.Jerk),
                Int("JoystickMode", p.JoystickMode, 0, 10),
                Int("JoystickDir", p.JoystickDir, -3, 3),
                Int("JoyWindow", p.JoyWindow),
                Int("JoyCurve", p.JoyCurve, 0, 10),
                Magnitude("JoyVel", p.JoyVel),
                Int("JoyChangeAxis", p.JoyChangeAxis, 0, 100),
                Int("JoyToAxis", p.JoyToAxis, 0, 4),
                Magnitude("KeySpeed1", p.KeySpeed1),
                Magnitude("KeySpeed2", p.KeySpeed2),
                Int("HwFilter", p.HwFilter, 0, 100),
                Dbl("HwFactor", p.HwFactor),
                Dbl("HwFactorB", p.HwFactorB),
                Dbl("TbFactor", p.TbFactor),
                Int("HdiMode", p.HdiMode),
                Int("AxisSelect", p.AxisSelect, 0, 100),
                Int("NoSetLimit", p.NoSetLimit),
                Int("SoftLimit", p.SoftLimit),
                Dbl("LimitMin", p.LimitMin),
                Dbl("LimitMax", p.LimitMax),
                Int("LimitSw0Type", p.LimitSw0Type, 0, 3),
                Flag("LimitSw0Active", p.LimitSw0Active),
                Flag("LimitSw0Polarity", p.LimitSw0Polarity),
                Int("LimitSwRefType", p.LimitSwRefType, 0, 3),
                Flag("LimitSwRefActive", p.LimitSwRefActive),
                Flag("LimitSwRefPolarity", p.LimitSwRefPolarity),
                Int("LimitSwEndType", p.LimitSwEndType, 0, 3),
                Flag("LimitSwEndActive", p.LimitSwEndActive),
                Flag("LimitSwEndPolarity", p.LimitSwEndPolarity),
                Flag("LimitSwDirection", p.LimitSwDirection),
                Int("LimMode", p.LimMode),
                Int("KeepRm", p.KeepRm),
                Int("CalRequired", p.CalRequired),
                Int("CalDirection", p.CalDirection),
                Int("RefDir", p.RefDir),
                Dbl("CalibOffset", p.CalibOffset),
                Dbl("RmOffset", p.RmOffset),
                Dbl("PosShift", p.PosShift)};
    // Rounding touches only the written text: two thirds in the variable is written as 0.666667,
    // where IniNumberText alone would give 12 decimals. After a reload the variable holds the
    // shorter number.
    f.push_back(Text(
        "CalBSpeed", [&p] { return IniNumberText(RoundedTo6(p.CalBSpeed), 0); },
        [&p](const std::string& v) { p.CalBSpeed = IniDecimal(v); }));
    f.back().value = IniValue::Real;
    f.back().low = 0;
    f.insert(f.end(),
             {Int("CalMode", p.CalMode), Count("CalTimeout", p.CalTimeout), Magnitude("CalVel1", p.CalVel1),
              Magnitude("CalVel2", p.CalVel2), Magnitude("RmVel1", p.RmVel1), Magnitude("RmVel2", p.RmVel2),
              Flag("Encoder", p.Encoder)});
    // Mirrors EncType for older readers; the EncType line after it decides.
    f.push_back(Text(
        "EncTTL", [&p] { return std::string(p.EncType == 1 ? "1" : "0"); },
        [&p](const std::string& v) { p.EncType = IniRounded(v) == 1 ? 1 : 0; }));
    f.back().value = IniValue::Whole;
    // An EncType of 2 is written as EncTTL 0, and reading that line sets EncType to 0. Coming
    // after it, the EncType line restores the 2; the other order would lose it.
    f.insert(f.end(), {Int("EncType", p.EncType, 0, 10), Flag("EncDir", p.EncDir), Flag("EncNas", p.EncNas),
                       Magnitude("EncVel", p.EncVel), Flag("EncSearchDir", p.EncSearchDir),
                       Int("EncoderRefSignal", p.EncoderRefSignal, 0, 10)});
    // The file holds 100 times the variable: 0.25 is written as 25, and 25 is read back as 0.25.
    // The check sees the number in the file, before the division.
    f.push_back(Text(
        "EncoderRefSpeed", [&p] { return IniNumberText(p.EncoderRefSpeed * 100.0, 0); },
        [&p](const std::string& v) { p.EncoderRefSpeed = IniDecimal(v) / 100.0; }));
    f.back().value = IniValue::Real;
    f.back().low = 0;
    f.insert(f.end(),
             {Dbl("EncoderPeriod", p.EncoderPeriod), Dbl("AbsEncoderResolution", p.AbsEncoderResolution),
              Int("AbsEncoderFormat", p.AbsEncoderFormat), Dbl("AbsEncoderMaxFreq", p.AbsEncoderMaxFreq),
              Dbl("AbsEncoderTimeout", p.AbsEncoderTimeout), Dbl("AbsEncoderAckLen", p.AbsEncoderAckLen),
              Int("AbsEncoderSsiShift", p.AbsEncoderSsiShift), Dbl("TargetWindow", p.TargetWindow),
              Int("ControllerMode", p.ControllerMode, 0, 10)});
    // Reading sets both factors, so a file that has no ControllerFactor2 gets the same value for
    // the second.
    f.push_back(Text(
        "ControllerFactor", [&p] { return IniNumberText(p.ControllerFactor, 0); },
        [&p](const std::string& v) { p.ControllerFactor = p.ControllerFactor2 = IniDecimal(v); }));
    f.back().value = IniValue::Real;
    // ControllerFactor2 has to come after ControllerFactor, whose set function would otherwise
    // overwrite a second factor already read.
    f.insert(
        f.end(),
        {Dbl("ControllerFactor2", p.ControllerFactor2), Dbl("ControllerSteps", p.ControllerSteps),
         Count("ControllerTWDelay", p.ControllerTWDelay), Count("ControllerTimeout", p.ControllerTimeout),
         Count("ControllerCall", p.ControllerCall), Int("CtrSM", p.CtrSM, 0, 5), Dbl("BackLash", p.BackLash),
         Int("BlSmooth", p.BlSmooth), Dbl("AngleCorr", p.AngleCorr), Int("PrecMode", p.PrecMode),
         Dbl("PrecDist", p.PrecDist), Int("Brake", p.Brake)});
    // Older files keep the input-device speeds in the axis sections.
    for (int i = 0; i < 4; ++i) {
        // Each axis list points at the same four speeds as HdiFields, not at a record of its axis,
        // so a value stored later replaces one from an earlier section.
        f.push_back({"JoySpeed" + std::to_string(i + 1), &g_HdiSettings.JoySpeed[i], false});
    }
    return f;
}
