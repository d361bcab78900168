/*
 * Writes the global parameter image as text in the older format, section by section in a fixed
 * order: [Vorix], [Options], the four axes, then the calibration sections. One builder serves both
 * the file on disk and the text that the reader parses to learn which sections and keys a complete
 * file has. A key added or removed here can therefore change which files pass that completeness
 * check.
 */
#include "files/vrx_writer.h"

#include "core/parameter_image.h"
#include "core/settings.h"
#include "files/ini_format.h"
#include "files/ini_keys.h"

namespace {

void Decimal(IniOut& out, const char* key, double value) {
    WriteIniDouble(&out, key, value, 0);
}

// The older family takes these as whole numbers.
void Whole(IniOut& out, const char* key, double value) {
    WriteIniDouble(&out, key, value, 1);
}

// Counterpart of the reader's setter of the same name: an image value of 0 is written as 1,
// anything else as 0, and reading turns it back.
int Inverted(int polarity) {
    return polarity == 0 ? 1 : 0;
}

void WriteVorix(IniOut& out) {
    // ControllerCall, ControllerTWDelay and ControllerTimeout stand once in this format, so the
    // first axis speaks for all four; the reader stores the one value in each axis.
    const AxisParams& x = g_AxisParams[0];
    const ControllerParams& c = g_CtrlParams;
    out.line("[Vorix]");
    out.line("InterfaceType=1");
    out.keyValue("ComName", g_PortName.str());
    out.keyInt("BaudRate", g_Settings.BaudRate);
    out.keyInt("ShowProt", g_Settings.ShowProt);
    out.line("ShowCmdList=0");
    out.keyInt("ControllerCall", x.ControllerCall);
    out.keyInt("ControllerTWDelay", x.ControllerTWDelay);
    out.keyInt("ControllerTimeout", x.ControllerTimeout);
    out.line("FactorMode=0");
    out.line("CorrTbl=0");
    out.keyInt("Trigger", c.Trigger);
    out.keyInt("TriggerAxis", c.TriggerAxis);
    out.keyInt("TriggerMode", c.TriggerMode);
    out.keyInt("TriggerSignal", c.TriggerSignal);
    Whole(out, "TriggerDistance", c.TriggerDistance);
    out.line("");
    // The reader takes no key from this section as written here, but the completeness check still
    // asks for its header.
    out.line("[Options]");
    out.line("Demo=0");
    out.line("");
}

void WriteLimitSwitches(IniOut& out, const AxisParams& p) {
    out.keyInt("LimitSw0Active", p.LimitSw0Active);
    out.keyInt("LimitSw0Polarity", Inverted(p.LimitSw0Polarity));
    out.keyInt("LimitSwRefActive", p.LimitSwRefActive);
    out.keyInt("LimitSwRefPolarity", Inverted(p.LimitSwRefPolarity));
    out.keyInt("LimitSwEndActive", p.LimitSwEndActive);
    out.keyInt("LimitSwEndPolarity", Inverted(p.LimitSwEndPolarity));
}

void WriteAxis(IniOut& out, int a) {
    const AxisParams& p = g_AxisParams[a];
    const ManualMoveSettings& m = g_ManualMoveSettings;
    out.line(std::string("[Vorix\\") + kAxisLetters[a] + "]");
    // A negative Active is written as 0; other values go out as they are.
    out.keyInt("Active", p.Active < 0 ? 0 : p.Active);
    Decimal(out, "Pitch", p.Pitch);
    Decimal(out, "MotorCurrent", p.MotorCurrent);
    out.keyInt("CurrentReduction", p.CurrentReduction);
    Decimal(out, "EncoderPeriod", p.EncoderPeriod);
    // The same field goes out under two keys, here and as Encoder further down. The reader takes
    // it from Encoder and has no entry for LinearEncoder.
    out.keyInt("LinearEncoder", p.Encoder);
    out.keyInt("SoftLimit", p.SoftLimit);
    Decimal(out, "LimitMin", p.LimitMin);
    Decimal(out, "LimitMax", p.LimitMax);
    WriteLimitSwitches(out, p);
    out.line("TVRMode=0");
    out.line("FactorTVR=1");
    Decimal(out, "VCal", m.VCal[a]);
    Decimal(out, "ACal", m.ACal[a]);
    Decimal(out, "VMax", p.VMax);
    Decimal(out, "AMax", p.AMax);
    out.line("LinearMotor=0");
    Decimal(out, "HomePos", m.HomePos[a]);
    out.keyInt("Dimension", p.Dimension);
    Decimal(out, "Gear", p.Gear);
    out.keyInt("Encoder", p.Encoder);
    out.keyInt("EncoderRefSignal", p.EncoderRefSignal);
    Decimal(out, "TargetWindow", p.TargetWindow);
    out.keyInt("ControllerMode", p.ControllerMode);
    Decimal(out, "ControllerSteps", p.ControllerSteps);
    Whole(out, "ControllerFactor", p.ControllerFactor);
    out.line("DisplayVelUnit=1");
    out.keyInt("JoystickDir", p.JoystickDir);
    Decimal(out, "Accel", p.Accel);
    Decimal(out, "Vel", p.Vel);
    out.keyInt("AxisDirection", p.AxisDirection);
    out.line("");
}

void WriteCalibration(IniOut& out) {
    // The factors are the constant 1 and do not come from the image; the reader recognises the
    // header and stores none of these keys.
    out.line("[Vorix\\FactorPitch]");
    for (int a = 0; a < 4; ++a) out.keyValue(std::string(1, kAxisLetters[a]), "1");
    out.line("");
    out.line("[Vorix\\CalibPar]");
    // Key numbers are one above the index: CalibStep[0] is written as CalibStep1, as the reader's
    // table expects.
    for (int i = 0; i < 4; ++i)
        out.keyInt("CalibStep" + std::to_string(i + 1), g_ManualMoveSettings.CalibStep[i]);
    for (int i = 0; i < 4; ++i) out.keyInt("RMStep" + std::to_string(i + 1), g_ManualMoveSettings.RmStep[i]);
    for (int i = 0; i < 4; ++i) out.keyInt("CalDir" + std::to_string(i + 1), g_AxisParams[i].CalDirection);
    out.line("");
    out.line("[Vorix\\CalibPar\\CalibOffset]");
    for (int a = 0; a < 4; ++a)
        WriteIniDouble(&out, std::string(1, kAxisLetters[a]), g_AxisParams[a].CalibOffset, 0);
    out.line("");
    out.line("[Vorix\\CalibPar\\RMOffset]");
    for (int a = 0; a < 4; ++a)
        WriteIniDouble(&out, std::string(1, kAxisLetters[a]), g_AxisParams[a].RmOffset, 0);
    out.line("");
}

}  // namespace

namespace {

IniOut VorixFileOut() {
    IniOut out;
    WriteVorix(out);
    for (int a = 0; a < 4; ++a) WriteAxis(out, a);
    WriteCalibration(out);
    return out;
}

}  // namespace

std::string VorixFileText() {
    return VorixFileOut().text();
}

int ExportVorixIni(const std::string& path) {
    // save reports success as 0, while callers of this function expect 1 for success.
    return VorixFileOut().save(path) == 0 ? 1 : 0;
}
