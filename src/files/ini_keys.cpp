#include "files/ini_keys.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "core/number_input.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "files/ini_format.h"

namespace {

IniField Int(std::string key, int& value) {
    return {std::move(key), &value};
}
IniField Dbl(std::string key, double& value) {
    return {std::move(key), &value};
}
// A count: a whole number, 0 or more.
IniField Count(std::string key, int& value) {
    return {std::move(key), &value, true, IniValue::Count};
}

IniField Text(std::string key, std::function<std::string()> get,
              std::function<void(const std::string&)> set) {
    return {std::move(key), IniText{std::move(get), std::move(set)}};
}

template <std::size_t N>
IniField Bounded(std::string key, BoundedText<N>& text) {
    return Text(
        std::move(key), [&text] { return text.str(); }, [&text](const std::string& v) { text = v; });
}

template <class T, std::size_t N>
void PerAxis(IniFields& fields, std::string_view stem, T (&values)[N]) {
    static_assert(N == 4);
    for (std::size_t a = 0; a < N; ++a) fields.push_back({std::string(stem) + kAxisLetters[a], &values[a]});
}

template <class T, std::size_t N>
void Numbered(IniFields& fields, std::string_view stem, T (&values)[N], int first) {
    for (std::size_t i = 0; i < N; ++i) {
        fields.push_back({std::string(stem) + std::to_string(first + static_cast<int>(i)), &values[i]});
    }
}

template <std::size_t N, std::size_t M>
void NumberedLabels(IniFields& fields, std::string_view stem, BoundedText<N> (&labels)[M]) {
    for (std::size_t i = 0; i < M; ++i)
        fields.push_back(Bounded(std::string(stem) + std::to_string(i), labels[i]));
}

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
        if (static_cast<unsigned char>(c) >= 32) out += c;
    }
    return out;
}

double RoundedTo6(double value) {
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

FileRefusal CheckIniField(const IniFields& fields, const std::string& key, const std::string& value,
                          const std::string& where) {
    constexpr std::int64_t kIntMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();
    for (const IniField& field : fields) {
        if (field.key != key) continue;
        IniValue kind = field.value;
        if (kind == IniValue::ByTarget) {
            if (std::holds_alternative<int*>(field.target)) kind = IniValue::Whole;
            if (std::holds_alternative<double*>(field.target)) kind = IniValue::Real;
        }
        const std::string name = where + " " + key;
        switch (kind) {
            case IniValue::Whole:
                if (!FileWholeNumber(value, kIntMin, kIntMax))
                    return FileRefusal::Whole(name, value, kIntMin, kIntMax);
                break;
            case IniValue::Count:
                if (!FileWholeNumber(value, 0, kIntMax)) return FileRefusal::Whole(name, value, 0, kIntMax);
                break;
            case IniValue::Real:
                if (!FileRealNumber(value)) return FileRefusal::Real(name, value);
                break;
            case IniValue::ByTarget:
                break;
        }
        return {};
    }
    return {};
}

std::string IoLabelKey(const std::string& key, bool card2) {
    static const std::pair<std::string_view, long> stems[] = {
        {"Ein", 12}, {"Eout", 8}, {"In", 24}, {"Out", 8}};
    for (const auto& [stem, count] : stems) {
        if (!card2 && stem.starts_with('E')) continue;
        if (!key.starts_with(stem)) continue;
        const char* digits = key.c_str() + stem.size();
        char* end = nullptr;
        const long n = std::strtol(digits, &end, 10);
        if (end == digits) continue;
        if (n < 0 || n >= count) return {};
        return std::string(stem) + std::to_string(n);
    }
    return {};
}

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
    f.push_back(Text(
        "FileVersion", [] { return std::string("2.24"); },
        [&s](const std::string& v) { s.FileVersion = IniDecimal(v); }));
    f.back().value = IniValue::Real;
    if (!context.serialNumber.empty()) {
        f.push_back(Text("ReadFromMorvaSN", [sn = context.serialNumber] { return sn; }, {}));
    }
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
    f.back().value = IniValue::Whole;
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
            if (IniContains(v, ".")) s.QplFile = v;
        }));
    return f;
}

IniFields HdiFields() {
    HdiSettings& s = g_HdiSettings;
    IniFields f;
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
    IniFields f;
    NumberedLabels(f, "In", g_IoLabels.In);
    NumberedLabels(f, "Out", g_IoLabels.Out);
    NumberedLabels(f, "Ein", g_IoLabels.Ein);
    NumberedLabels(f, "Eout", g_IoLabels.Eout);
    return f;
}

IniFields FKeyFields(int key) {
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
    return {Int("Mode", g_EtsModes.Mode), Int("PosMode", g_EtsModes.PosMode)};
}

IniFields IoCardFields(int card) {
    IoCardParams& c = g_IoCardParams[card];
    const std::string stem = "IoCard" + std::to_string(card + 1);
    return {Int(stem + "Typ", c.Typ), Int(stem + "InPol", c.InPol), Int(stem + "OutPreset", c.OutPreset)};
}

IniFields OvraAxisFields(int axis) {
    OvraAxisParams& p = g_OvraAxisParams[axis];
    return {Int("Active", p.Active),
            Int("AxisDirection", p.AxisDirection),
            Dbl("Vel", p.Vel),
            Dbl("Accel", p.Accel),
            Dbl("StopAccel", p.StopAccel),
            Dbl("Pitch", p.Pitch),
            Dbl("Gear", p.Gear),
            Count("MotorSteps", p.MotorSteps),
            Dbl("MotorCurrent", p.MotorCurrent),
            Int("CurrentReduction", p.CurrentReduction),
            Int("CurDelay", p.CurDelay),
            Int("SwType_E0", p.SwType_E0),
            Int("SwType_EE", p.SwType_EE),
            Int("SoftLimit", p.SoftLimit),
            Dbl("CalibOffset", p.CalibOffset),
            Dbl("RmOffset", p.RmOffset),
            Dbl("CalVel1", p.CalVel1),
            Dbl("CalVel2", p.CalVel2),
            Dbl("RmVel1", p.RmVel1),
            Dbl("RmVel2", p.RmVel2),
            Int("CalTimeout", p.CalTimeout),
            Int("SwDir", p.SwDir),
            Int("JoyDir", p.JoyDir),
            Int("MotCPA", p.MotCPA),
            Int("MotCPB", p.MotCPB)};
}

IniFields OvraIoFields() {
    OvraIoParams& p = g_OvraIoParams;
    return {Int("Snapshot", p.Snapshot), Int("SnapshotMode", p.SnapshotMode),
            Int("SnapshotLevel", p.SnapshotLevel), Int("StopPol", p.StopPol)};
}

IniFields ControllerFields(const IniWriteContext& context) {
    ControllerParams& p = g_CtrlParams;
    IniFields f{Int("Trigger", p.Trigger),
                Int("TriggerAxis", p.TriggerAxis),
                Int("TriggerMode", p.TriggerMode),
                Int("TriggerSignal", p.TriggerSignal),
                Int("UseTriggerSecondWidthDelay", p.UseTriggerSecondWidthDelay),
                Int("TriggerSecondDelay", p.TriggerSecondDelay),
                Int("TriggerSecondWidth", p.TriggerSecondWidth),
                Dbl("TriggerDistance", p.TriggerDistance),
                Dbl("TriggerFreq", p.TriggerFreq),
                Int("TriggerComp", p.TriggerComp),
                Dbl("TriggerBDelay", p.TriggerBDelay),
                Dbl("TriggerBWidth", p.TriggerBWidth),
                Dbl("TriggerBFrequ", p.TriggerBFrequ),
                Int("TriggerOutput", p.TriggerOutput),
                Int("TriggerEncoder", p.TriggerEncoder),
                Int("NoLed", p.NoLed),
                Int("StatusOut", p.StatusOut),
                Int("StopPol", p.StopPol),
                Int("MoveDelay", p.MoveDelay),
                Int("MovePause", p.MovePause),
                Int("uSteps", p.uSteps),
                Int("Resolution", p.Resolution),
                Int("RS232Baud", p.RS232Baud)};
    if (context.networkKeys) {
        f.insert(f.end(),
                 {Bounded("IPaddr", p.IPaddr), Bounded("Netmask", p.Netmask), Bounded("Gateway", p.Gateway)});
    }
    Numbered(f, "ADigInTyp", p.ADigInTyp, 0);
    Numbered(f, "ADigInFunc", p.ADigInFunc, 0);
    f.insert(f.end(), {Int("AnaMode", p.AnaMode), Dbl("AnaOutP0", p.AnaOutP0), Dbl("AnaOutP1", p.AnaOutP1)});
    Numbered(f, "ADigOutPreset", p.ADigOutPreset, 0);
    f.insert(f.end(), {Int("SnapshotMode", p.SnapshotMode), Int("SnapshotLevel", p.SnapshotLevel),
                       Int("SnapshotFilter", p.SnapshotFilter), Int("SnapshotWrapMode", p.SnapshotWrapMode),
                       Int("SnapshotPreset", p.SnapshotPreset)});
    PerAxis(f, "SnapshotJump", p.SnapshotJump);
    PerAxis(f, "Prehome", p.Prehome);
    PerAxis(f, "Home", p.Home);
    PerAxis(f, "SnapshotAxis", p.SnapshotAxis);
    f.insert(f.end(), {Dbl("VBrake1", p.VBrake1), Dbl("VBrake2", p.VBrake2), Int("BrakeDelay", p.BrakeDelay),
                       Int("BrakeMode", p.BrakeMode)});
    return f;
}

IniFields AxisFields(int axis) {
    AxisParams& p = g_AxisParams[axis];
    IniFields f{Int("Active", p.Active),
                Int("Dimension", p.Dimension),
                Dbl("Gear", p.Gear),
                Dbl("Pitch", p.Pitch),
                Int("AxisDirection", p.AxisDirection),
                Int("Autostatus", p.Autostatus),
                Dbl("MotorCurrent", p.MotorCurrent),
                Int("CurrentReduction", p.CurrentReduction),
                Int("CurrentDelay", p.CurrentDelay),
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
                Dbl("ScanVel", p.ScanVel),
                Dbl("VMax", p.VMax),
                Dbl("AMax", p.AMax),
                Dbl("Vel", p.Vel),
                Dbl("SecVel", p.SecVel),
                Dbl("Accel", p.Accel),
                Dbl("StopAccel", p.StopAccel),
                Int("AccelFunc", p.AccelFunc),
                Dbl("Jerk", p.Jerk),
                Int("JoystickMode", p.JoystickMode),
                Int("JoystickDir", p.JoystickDir),
                Int("JoyWindow", p.JoyWindow),
                Int("JoyCurve", p.JoyCurve),
                Dbl("JoyVel", p.JoyVel),
                Int("JoyChangeAxis", p.JoyChangeAxis),
                Int("JoyToAxis", p.JoyToAxis),
                Dbl("KeySpeed1", p.KeySpeed1),
                Dbl("KeySpeed2", p.KeySpeed2),
                Int("HwFilter", p.HwFilter),
                Dbl("HwFactor", p.HwFactor),
                Dbl("HwFactorB", p.HwFactorB),
                Dbl("TbFactor", p.TbFactor),
                Int("HdiMode", p.HdiMode),
                Int("AxisSelect", p.AxisSelect),
                Int("NoSetLimit", p.NoSetLimit),
                Int("SoftLimit", p.SoftLimit),
                Dbl("LimitMin", p.LimitMin),
                Dbl("LimitMax", p.LimitMax),
                Int("LimitSw0Type", p.LimitSw0Type),
                Int("LimitSw0Active", p.LimitSw0Active),
                Int("LimitSw0Polarity", p.LimitSw0Polarity),
                Int("LimitSwRefType", p.LimitSwRefType),
                Int("LimitSwRefActive", p.LimitSwRefActive),
                Int("LimitSwRefPolarity", p.LimitSwRefPolarity),
                Int("LimitSwEndType", p.LimitSwEndType),
                Int("LimitSwEndActive", p.LimitSwEndActive),
                Int("LimitSwEndPolarity", p.LimitSwEndPolarity),
                Int("LimitSwDirection", p.LimitSwDirection),
                Int("LimMode", p.LimMode),
                Int("KeepRm", p.KeepRm),
                Int("CalRequired", p.CalRequired),
                Int("CalDirection", p.CalDirection),
                Int("RefDir", p.RefDir),
                Dbl("CalibOffset", p.CalibOffset),
                Dbl("RmOffset", p.RmOffset),
                Dbl("PosShift", p.PosShift)};
    f.push_back(Text(
        "CalBSpeed", [&p] { return IniNumberText(RoundedTo6(p.CalBSpeed), 0); },
        [&p](const std::string& v) { p.CalBSpeed = IniDecimal(v); }));
    f.back().value = IniValue::Real;
    f.insert(f.end(), {Int("CalMode", p.CalMode), Int("CalTimeout", p.CalTimeout), Dbl("CalVel1", p.CalVel1),
                       Dbl("CalVel2", p.CalVel2), Dbl("RmVel1", p.RmVel1), Dbl("RmVel2", p.RmVel2),
                       Int("Encoder", p.Encoder)});
    // Mirrors EncType for older readers; the EncType line after it decides.
    f.push_back(Text(
        "EncTTL", [&p] { return std::string(p.EncType == 1 ? "1" : "0"); },
        [&p](const std::string& v) { p.EncType = IniRounded(v) == 1 ? 1 : 0; }));
    f.back().value = IniValue::Whole;
    f.insert(f.end(), {Int("EncType", p.EncType), Int("EncDir", p.EncDir), Int("EncNas", p.EncNas),
                       Dbl("EncVel", p.EncVel), Int("EncSearchDir", p.EncSearchDir),
                       Int("EncoderRefSignal", p.EncoderRefSignal)});
    f.push_back(Text(
        "EncoderRefSpeed", [&p] { return IniNumberText(p.EncoderRefSpeed * 100.0, 0); },
        [&p](const std::string& v) { p.EncoderRefSpeed = IniDecimal(v) / 100.0; }));
    f.back().value = IniValue::Real;
    f.insert(f.end(),
             {Dbl("EncoderPeriod", p.EncoderPeriod), Dbl("AbsEncoderResolution", p.AbsEncoderResolution),
              Int("AbsEncoderFormat", p.AbsEncoderFormat), Dbl("AbsEncoderMaxFreq", p.AbsEncoderMaxFreq),
              Dbl("AbsEncoderTimeout", p.AbsEncoderTimeout), Dbl("AbsEncoderAckLen", p.AbsEncoderAckLen),
              Int("AbsEncoderSsiShift", p.AbsEncoderSsiShift), Dbl("TargetWindow", p.TargetWindow),
              Int("ControllerMode", p.ControllerMode)});
    f.push_back(Text(
        "ControllerFactor", [&p] { return IniNumberText(p.ControllerFactor, 0); },
        [&p](const std::string& v) { p.ControllerFactor = p.ControllerFactor2 = IniDecimal(v); }));
    f.back().value = IniValue::Real;
    f.insert(f.end(),
             {Dbl("ControllerFactor2", p.ControllerFactor2), Dbl("ControllerSteps", p.ControllerSteps),
              Int("ControllerTWDelay", p.ControllerTWDelay), Int("ControllerTimeout", p.ControllerTimeout),
              Int("ControllerCall", p.ControllerCall), Int("CtrSM", p.CtrSM), Dbl("BackLash", p.BackLash),
              Int("BlSmooth", p.BlSmooth), Dbl("AngleCorr", p.AngleCorr), Int("PrecMode", p.PrecMode),
              Dbl("PrecDist", p.PrecDist), Int("Brake", p.Brake)});
    // Older files keep the input-device speeds in the axis sections.
    for (int i = 0; i < 4; ++i) {
        f.push_back({"JoySpeed" + std::to_string(i + 1), &g_HdiSettings.JoySpeed[i], false});
    }
    return f;
}
