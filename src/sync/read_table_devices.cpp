// Read table, last part: input devices and key functions, handwheel, backlash and the
// other mechanics, LED and status output, digital and analog I/O, the I/O cards,
// brakes, motor current limit, move delay and pause, and the microstep count.
#include <cstdio>

#include "core/settings.h"
#include "link/controller_exchange.h"
#include "link/morva_driver.h"
#include "link/read_failure.h"
#include "platform/codepage.h"
#include "sync/controller_queries.h"
#include "sync/parameter_read.h"
#include "sync/reply_patterns.h"

namespace {

// Each row stores its value only when the reply could be taken, so a question that fails leaves
// the field with what it held before. The firmware bounds are independent: version 1.3 is asked
// for HwFactor, TbFactor and HwFilter, but for neither HwFactorB nor the key mode and key speeds.
void ReadHdiFactors(ParameterRead& read) {
    // The selection the reply begins with: a reply that begins with none gives no selection.
    if (const auto select = read.Standard(-1, "?configaxsel\r", 128, 250, "ConfigAxSel", FirstInt))
        read.SetRange(&AxisParams::AxisSelect, *select);
    if (IsVorix()) return;
    const double fw = g_FirmwareVersion;
    // Asks one factor for each axis of the read. The member pointer names the field, so the
    // format, the protocol name and the field passed in must belong together.
    auto factor = [&](const char* format, const char* name, double AxisParams::*field) {
        read.ForAxes([&](int axis, AxisParams& p) {
            if (const auto value =
                    read.Standard(axis, ParameterRead::AxisCommand(format, axis), 127, 150, name, OneNumber))
                p.*field = *value;
        });
    };
    if (fw >= 1.4291) factor("?hwfactorb %c\r", "HwFactorB", &AxisParams::HwFactorB);
    if (fw >= 1.147) {
        factor("?hwfactor %c\r", "HwFactor", &AxisParams::HwFactor);
        factor("?tbfactor %c\r", "TbFactor", &AxisParams::TbFactor);
    }
    // The filter is one value for the whole controller. SetAllFour is a static call that knows
    // nothing of the read's range, so reading a single axis still sets the filter for all four.
    if (fw >= 1.233) {
        if (const auto filter = read.Standard(-1, "?hwfilter\r", 127, 150, "HwFilter", OneInt))
            ParameterRead::SetAllFour(&AxisParams::HwFilter, *filter);
    }
    if (fw <= 1.354) return;
    if (const auto mode = read.GlobalInt("?keymode\r", 127, 150, "KeyMode")) g_HdiSettings.KeyMode = *mode;
    read.ForAxes([&](int axis, AxisParams& p) {
        if (const auto speeds = read.Standard(axis, ParameterRead::AxisCommand("?keyspeed %c\r", axis), 127,
                                              150, "KeySpeed", TwoNumbers)) {
            // Both speeds come from one reply and are stored together, so an axis never ends up
            // with one new and one old speed.
            p.KeySpeed1 = (*speeds)[0];
            p.KeySpeed2 = (*speeds)[1];
        }
    });
}

// Two independent parts: the functions and their text depend on controller type and firmware, the
// lock only on its feature flag. A controller may therefore be asked for either part without the
// other.
void ReadKeyFunctions(ParameterRead& read) {
    if (TypeHas(0x1F00) && g_FirmwareVersion >= 1.774) {
        for (int n = 1; n <= 4; ++n) {
            // The controller counts the functions from 1 and the arrays from 0: "?keyfunc 3" fills
            // KeyFunc[2] and KeyFuncParam[2].
            const auto pair =
                read.Standard(-1, "?keyfunc " + std::to_string(n) + "\r", 127, 150, "KeyFunc", TwoInts);
            // A pair that could not be taken keeps its old entries, and the remaining functions
            // are still asked.
            if (!pair) continue;
            g_HdiSettings.KeyFunc[n - 1] = (*pair)[0];
            g_HdiSettings.KeyFuncParam[n - 1] = (*pair)[1];
        }
        // A text takes any line: it is taken only when two asks agree.
        if (const auto text = AskAgreedText("?keyfunctext\r", 127, 150)) {
            // The cut to 63 is made on the single-byte text, before the conversion. Cutting
            // afterwards could split a UTF-8 character; as it stands the stored string may be
            // longer than 63 bytes.
            g_HdiSettings.KeyFuncText = cp1252::toUtf8(text->substr(0, 63));
        } else {
            // Two replies that differ, or one that did not come.
            const bool replied = LastExchangeFailure().kind == ReadFailure::Kind::NotAnAnswer;
            read.Fail(-1, "KeyFuncText", replied ? "Read Error" : "No Reply");
        }
    }
    if (g_FeatKeyFunctions != 0) {
        if (const auto lock = read.GlobalInt("?keyfunclock\r", 127, 150, "KeyFuncLock"))
            g_HdiSettings.KeyFuncLock = *lock;
    }
}

// ZwAxis is set to 'z' wherever the axis is not asked, so no letter from an earlier read remains.
// Firmware 1.45, for example, is asked for the three travels and then gets 'z' without a query.
void ReadHandwheelAxis(ParameterRead& read) {
    if (IsVorix()) {
        g_HdiSettings.ZwAxis = 'z';
        return;
    }
    if (g_FirmwareVersion > 1.373) {
        const auto travel =
            read.Standard(-1, "?zwtravel\r", 127, 150, "ZwTravel",
                          [](const std::string& reply) -> std::optional<std::array<double, 4>> {
                              std::array<double, 4> v{};
                              // The reply must give exactly three numbers. The array's fourth
                              // element only fills the type and is not copied below.
                              if (NumberList(reply, v) != 3) return std::nullopt;
                              return v;
                          });
        if (travel) {
            g_HdiSettings.ZwTravel1 = (*travel)[0];
            g_HdiSettings.ZwTravel2 = (*travel)[1];
            g_HdiSettings.ZwTravel3 = (*travel)[2];
        }
    }
    if (g_FirmwareVersion <= 1.519) {
        g_HdiSettings.ZwAxis = 'z';
        return;
    }
    const auto axis = read.Standard(-1, "?zwaxis\r", 127, 150, "ZwAxis", OneChar);
    if (axis) g_HdiSettings.ZwAxis = *axis;
}

// Rows whose older firmware lacks the keyword: the field is 0 there, without a query.
void AxisIntFrom(ParameterRead& read, bool asked, const char* format, const char* name,
                 int AxisParams::*field) {
    if (asked) {
        // No bounds are passed, so the defaults declared for AxisInt apply.
        read.AxisInt(format, 127, 150, name, field);
    } else {
        read.SetRange(field, 0);
    }
}

// Where a keyword is not offered, its field is set to 0 instead of being left alone, so the image
// does not keep a value the controller cannot have. A keyword that is offered but gets no usable
// reply leaves the field as it was.
void ReadMechanics(ParameterRead& read) {
    const bool vorix = IsVorix();
    const double fw = g_FirmwareVersion;
    const bool precision = TypeHas(0x1F00) && fw >= 1.768;
    read.ForAxes([&](int axis, AxisParams& p) {
        if (vorix || fw <= 1.402) {
            p.BackLash = 0.0;
        } else if (const auto value = read.Standard(axis, ParameterRead::AxisCommand("?backlash %c\r", axis),
                                                    127, 150, "Backlash", OneNumber)) {
            p.BackLash = *value;
        }
        // Smoothing depends on its feature flag alone, not on the backlash condition above, so one
        // of the two can be asked while the other is set to 0.
        if (g_FeatBacklashSmooth == 0) {
            p.BlSmooth = 0;
        } else if (const auto value = read.Standard(axis, ParameterRead::AxisCommand("?blsmooth %c\r", axis),
                                                    127, 150, "BlSmooth", OneInt)) {
            p.BlSmooth = *value;
        }
    });
    read.ForAxes([&](int axis, AxisParams& p) {
        // The return leaves only the lambda for this axis; the next axis of the range still gets
        // its zeros.
        if (!precision) {
            p.PrecMode = 0;
            p.PrecDist = 0.0;
            return;
        }
        // AxisCommand replaces just the "%c", so the rest of the command stays: axis 1 sends
        // "?precdist y 6".
        if (const auto value = read.Standard(axis, ParameterRead::AxisCommand("?precdist %c 6\r", axis), 127,
                                             150, "PrecDist", OneNumber))
            p.PrecDist = *value;
        if (const auto value = read.Standard(axis, ParameterRead::AxisCommand("?precmode %c\r", axis), 127,
                                             150, "PrecMode", OneInt))
            p.PrecMode = *value;
    });
    if (vorix || fw <= 1.402) {
        read.SetRange(&AxisParams::AngleCorr, 0.0);
    } else {
        read.AxisNumber("?anglecorr %c\r", 127, 150, "AngleCorr", &AxisParams::AngleCorr);
    }
    // The two bounds differ: firmware 1.55 is asked for ModuloMode, while its EcoMove is set to 0.
    AxisIntFrom(read, !vorix && fw > 1.525, "?modulomode %c\r", "ModuloMode", &AxisParams::ModuloMode);
    AxisIntFrom(read, !vorix && fw >= 1.5698, "?ecomove %c\r", "EcoMove", &AxisParams::EcoMove);
}

// NoLed is set to 0 where it is not asked, while StatusOut and StopPol then keep their values. The
// NoLed step has to come before the Vorix return, or that controller would keep an old NoLed.
void ReadStatusOutputs(ParameterRead& read) {
    if (IsVorix() || g_FirmwareVersion < 1.5399) {
        g_CtrlParams.NoLed = 0;
    } else if (const auto value = read.GlobalInt("?noled\r", 127, 150, "NoLed")) {
        g_CtrlParams.NoLed = *value;
    }
    if (IsVorix()) return;
    if (!TypeHas(0x18) && g_FirmwareVersion > 1.456) {
        if (const auto value = read.GlobalInt("?stout\r", 127, 150, "StOut")) g_CtrlParams.StatusOut = *value;
    }
    if (const auto value = read.GlobalInt("?stoppol\r", 127, 150, "StopPol")) g_CtrlParams.StopPol = *value;
}

// A reply of exactly n characters, character i '1' or '0' for field i; any other
// character is out of range and leaves its field.
void ReadCharFlags(ParameterRead& read, const char* command, const char* name, int* fields, std::size_t n) {
    std::string reply;
    // Ask is static and cannot count a failure in this read, so each outcome has to be reported
    // here through Fail.
    if (!ParameterRead::Ask(command, 128, 150, reply)) {
        read.Fail(-1, name, "No Reply");
        return;
    }
    // The length is checked before any field is written: with n = 5 a reply "1101" is refused
    // whole and changes nothing.
    if (reply.size() != n) {
        read.Fail(-1, name, "Wrong number of arguments");
        return;
    }
    // The loop goes on after a bad character, and each one counts as a failure of its own. "1x01"
    // sets fields 0, 2 and 3 to 1, 0 and 1, leaves field 1 and adds one failure.
    for (std::size_t i = 0; i < n; ++i) {
        if (reply[i] == '0' || reply[i] == '1') {
            fields[i] = reply[i] == '1' ? 1 : 0;
        } else {
            read.Fail(-1, name, "Number out of range");
        }
    }
}

void ReadAnalogAndDigitalInputs(ParameterRead& read) {
    const double fw = g_FirmwareVersion;
    if ((g_ControllerType == 32 || TypeHas(0x1F00)) && fw > 1.6779) {
        // The number of inputs holds for both queries below. It is 5 only for the 0x1F00 types
        // with g_ConfigCompat at 0; type 32 or a nonzero g_ConfigCompat gives 4.
        const std::size_t n = TypeHas(0x1F00) && g_ConfigCompat == 0 ? 5 : 4;
        ReadCharFlags(read, "?adigintyp\r", "ADigInTyp", g_CtrlParams.ADigInTyp, n);
        const auto functions =
            read.Standard(-1, "?adiginfunc\r", 128, 150, "ADigInFunc",
                          [n](const std::string& reply) -> std::optional<std::array<int, 6>> {
                              std::array<int, 6> v{};
                              // The count must equal n, so a reply that is too short is not filled
                              // up with the zeros of v.
                              if (IntList(reply, v.data(), 6) != static_cast<int>(n)) return std::nullopt;
                              return v;
                          });
        // Only n entries are copied; with n = 4 a fifth entry of ADigInFunc is left untouched.
        if (functions) std::copy_n(functions->begin(), n, g_CtrlParams.ADigInFunc);
    }
    if (TypeHas(0x1F26) && fw > 1.5799) {
        if (const auto mode = read.GlobalInt("?anamode\r", 128, 150, "AnaMode")) g_CtrlParams.AnaMode = *mode;
    }
    if (fw > 1.5709 && !TypeHas(0x12D8)) {
        // Both questions go out in one command and are answered by two lines. The empty command
        // below must follow directly: an exchange placed between them would take the second line
        // as its own reply.
        if (const auto p0 =
                read.Standard(-1, "?anaout p 0\r?anaout p 1\r", 128, 150, "AnaOut P 0", OneNumber))
            g_CtrlParams.AnaOutP0 = *p0;
        // The second reply line of the same command.
        if (const auto p1 = read.Standard(-1, "", 128, 150, "AnaOut P 1", OneNumber))
            g_CtrlParams.AnaOutP1 = *p1;
    }
    if (TypeHas(0x1F00) && fw >= 1.73)
        ReadCharFlags(read, "?adigoutpreset\r", "ADigOutPreset", g_CtrlParams.ADigOutPreset, 4);
}

// Packs the reply's characters into one integer, unlike ReadCharFlags, which fills one field per
// character. The field is written only when BitString gives a mask; otherwise the message tells a
// missing reply from one that could not be read.
void ReadIoCardBits(ParameterRead& read, const char* command, const char* name, std::size_t length,
                    int& field) {
    std::string reply;
    if (!ParameterRead::Ask(command, 128, 100, reply)) {
        read.Fail(-1, name, "No Reply");
    } else if (const auto mask = BitString(reply, length)) {
        field = *mask;
    } else {
        read.Fail(-1, name, "Read Error");
    }
}

// Each card has its own capability flag and firmware bound, so the second can be read without the
// first. Types, polarities and presets go to g_IoCardParams, with index 0 for the first card; the
// output and relay values go to g_IoMonitorSettings.
void ReadIoCards(ParameterRead& read) {
    if (!TypeHas(0x104)) return;
    if (g_CapIoCard1 != 0 && g_FirmwareVersion >= 1.569989) {
        ReadIoCardBits(read, "?digintyp\r", "DigInTyp", 6, g_IoCardParams[0].Typ);
        ReadIoCardBits(read, "?diginpol\r", "DigInPol", 24, g_IoCardParams[0].InPol);
        ReadIoCardBits(read, "?digoutpreset\r", "DigOutPreset", 8, g_IoCardParams[0].OutPreset);
        ReadIoCardBits(read, "?digout\r", "DigOut", 8, g_IoMonitorSettings.DigOutVal);
    }
    if (g_CapIoCard2 != 0 && g_FirmwareVersion > 1.5769) {
        ReadIoCardBits(read, "?edigintyp\r", "EDigInTyp", 12, g_IoCardParams[1].Typ);
        ReadIoCardBits(read, "?ediginpol\r", "EDigInPol", 12, g_IoCardParams[1].InPol);
        ReadIoCardBits(read, "?edigoutpreset\r", "EDigOutPreset", 8, g_IoCardParams[1].OutPreset);
        ReadIoCardBits(read, "?edigout\r", "EDigOut", 8, g_IoMonitorSettings.EDigOutVal);
        // The relay value comes as a plain integer, not as a string of bits, so it does not go
        // through ReadIoCardBits.
        const auto relay = read.Standard(-1, "?edigrly\r", 128, 100, "EDigRly", OneInt);
        if (relay) g_IoMonitorSettings.EDigRlyVal = *relay;
    }
}

// The per-axis brake row takes the wider mask, 0xD24, which is 0xD00 with 0x24 added. The firmware
// bound on that row does not hold back VBrake and BrakeDelay, which depend on the type alone.
void ReadBrakes(ParameterRead& read) {
    if (TypeHas(0xD24) && g_FirmwareVersion > 1.6449)
        read.AxisInt("?brake %c\r", 127, 150, "Brake", &AxisParams::Brake);
    if (!TypeHas(0xD00)) return;
    if (const auto v = read.Standard(-1, "?vbrake\r", 127, 150, "VBrake", TwoNumbers)) {
        g_CtrlParams.VBrake1 = (*v)[0];
        g_CtrlParams.VBrake2 = (*v)[1];
    }
    if (const auto delay = read.GlobalInt("?brakedelay\r", 127, 150, "BrakeDelay"))
        g_CtrlParams.BrakeDelay = *delay;
    if (g_FirmwareVersion >= 1.772) {
        if (const auto mode = read.GlobalInt("?brakemode\r", 127, 150, "BrakeMode"))
            g_CtrlParams.BrakeMode = *mode;
    }
}

// "?maxcur": a value outside 0 to 10 is no current limit the controller can have.
void ReadMaxCurrent(ParameterRead& read) {
    read.ForAxes([&](int axis, AxisParams& p) {
        const auto value = read.Standard(axis, ParameterRead::AxisCommand("?maxcur %c\r", axis), 128, 100,
                                         "MaxCur", OneNumber);
        // Without a usable reply MaxCur keeps its old value; the -1 below is only for a number
        // that came but is out of range.
        if (!value) return;
        if (*value >= 0.0 && *value <= 10.0) {
            p.MaxCur = *value;
            return;
        }
        // -1 lies outside 0 to 10 and so cannot be taken for a real limit. A reply of 10 is
        // stored, while 10.5 stores -1 and counts as a failure.
        p.MaxCur = -1.0;
        read.Fail(axis, "MaxCur", "Invalid Value");
    });
}

void ReadAnalogOutputs(ParameterRead& read) {
    if (IsVorix() || TypeHas(0x12D8)) return;
    std::string reply;
    if (!ParameterRead::Ask("?anaout\r", 127, 150, reply)) {
        read.Fail(-1, "AnaOut", "No Reply");
        return;
    }
    double values[3] = {};
    const bool oneOutput = TypeHas(0x820);
    // This is a minimum, so further numbers do no harm. A controller with two outputs that sends
    // only one number fails here, before either value is written.
    if (NumberList(reply, values, 3) < (oneOutput ? 1 : 2)) {
        read.Fail(-1, "AnaOut", "Wrong number of arguments");
        return;
    }
    g_IoMonitorSettings.AnaOutVal0 = values[0];
    // With a single output the second value is set to 0, whatever else the reply held.
    g_IoMonitorSettings.AnaOutVal1 = oneOutput ? 0.0 : values[1];
}

void ReadDigitalOutputs(ParameterRead& read) {
    if (IsVorix() || g_FirmwareVersion < 1.423) return;
    // Four characters '0' or '1', output 1 first.
    const auto bits = read.Standard(-1, "?adigout\r", 127, 150, "AdigOut",
                                    [](const std::string& reply) -> std::optional<int> {
                                        // The exact length is tested first, so five characters are
                                        // refused even if the first four are valid bits.
                                        if (reply.size() != 4) return std::nullopt;
                                        return BitString(reply, 4);
                                    });
    if (bits) g_IoMonitorSettings.AdigOutVal = *bits;
}

void ReadMoveTiming(ParameterRead& read) {
    // The driver writes into a local, and MoveDelay is set only after DriverRead reports success,
    // so a failed call cannot leave a partial value in the settings. This row comes before the
    // Vorix return and is read for that controller too.
    int delay = 0;
    if (read.DriverRead(
            "TVQ_GetDelay", [&] { return g_Driver->TVQ_GetDelay(&delay); }, "Move Delay"))
        g_CtrlParams.MoveDelay = delay;
    if (IsVorix()) return;
    if (g_FirmwareVersion > 1.2599) {
        std::string reply;
        // Asked through Ask so that the two failures get their own messages: "Read Error" when no
        // reply came, "Wrong number of arguments" when it is not one integer.
        if (!ParameterRead::Ask("?pause\r", 127, 150, reply)) {
            read.Fail(-1, "Move Pause", "Read Error");
        } else if (const auto pause = OneInt(reply)) {
            g_CtrlParams.MovePause = *pause;
        } else {
            read.Fail(-1, "Move Pause", "Wrong number of arguments");
        }
    }
    if (g_FirmwareVersion >= 1.333) {
        if (const auto steps = read.GlobalInt("?usteps\r", 127, 150, "uSteps")) g_CtrlParams.uSteps = *steps;
    }
}

}  // namespace

// Runs the groups one after another on the same read object. None returns a result or stops the
// next: failures add up in read, and ReadParameters looks at the total after this call. The
// controller type, firmware version and feature flags must already be known, since they decide
// what is asked.
void ReadDeviceRows(ParameterRead& read) {
    ReadHdiFactors(read);
    ReadKeyFunctions(read);
    ReadHandwheelAxis(read);
    ReadMechanics(read);
    ReadStatusOutputs(read);
    ReadAnalogAndDigitalInputs(read);
    ReadIoCards(read);
    ReadBrakes(read);
    ReadMaxCurrent(read);
    ReadAnalogOutputs(read);
    ReadDigitalOutputs(read);
    ReadMoveTiming(read);
}
