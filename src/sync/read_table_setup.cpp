// Read table, first part: axis set-up, display resolution, network, lock states,
// gear and pitch, limit switches, soft limits, calibration and range measurement,
// and the joystick's axis.
#include <cstdio>
#include <cstring>

#include "core/controller_units.h"
#include "link/morva_driver.h"
#include "pages/io/io_setup_rules.h"
#include "sync/controller_queries.h"
#include "sync/parameter_read.h"
#include "sync/position_units.h"
#include "sync/reply_patterns.h"

namespace {

// Dimension and resolution are settled here before the later rows: velocity conversions use the
// first, and ReadTargetWindow writes the second back to the controller.
void ReadUnitsAndNetwork(ParameterRead& read) {
    read.AxisInt("?axis %c\r", 128, 100, "Axis", &AxisParams::Active, -1, 1);
    // The unit read is also the one the controller's positions come in.
    read.ForAxes([&](int axis, AxisParams& p) {
        const char* name = "Dimension (dim)";
        // The marks are taken before the question goes out and handed on with the answer, so
        // NoteControllerUnit gets the state as it was when asking. Taken after the exchange, they
        // could already include changes made during it.
        const unsigned asked = ControllerUnitMarks();
        const auto unit =
            read.Standard(axis, ParameterRead::AxisCommand("?dim %c\r", axis), 128, 150, name, OneInt);
        // A missing unit or one that InRange refuses leaves Dimension untouched, and no new unit
        // is noted, so the two stay in step.
        if (!unit || !read.InRange(axis, name, *unit, 0, 10)) return;
        p.Dimension = *unit;
        NoteControllerUnit(axis, *unit, asked);
    });
    // Follows the loop because the axes' units have to be settled first.
    ResetUnitDecimals();
    // Quiet rows: nothing in the protocol for a controller that does not know them.
    using Asked = ParameterRead::Asked;
    // Missed is called whether or not a value came, as it judges by the outcome in asked. The
    // caller gets the optional and applies its own range.
    const auto quietInt = [&read](const char* command, const char* name) {
        Asked asked = Asked::Fits;
        const auto value = read.AskKnown(command, 128, 150, OneInt, asked);
        read.Missed(asked, ParameterRead::WhenUnknown::Quiet, name, name, "Wrong number of arguments");
        return value;
    };
    if (g_FirmwareVersion >= 1.345) {
        const auto resolution = quietInt("?resolution\r", "Resolution");
        // A resolution outside 0 to 6 is ignored: a reply of 7 leaves both g_CtrlParams and the
        // setting made by SetResolution as they were.
        if (resolution && *resolution >= 0 && *resolution <= 6) {
            g_CtrlParams.Resolution = *resolution;
            SetResolution(*resolution);
        }
    }
    const auto baud = quietInt("?baud\r", "RS232Baud");
    // A rate of 19200 is taken; one outside 12000 to 115200 leaves the earlier rate in place.
    if (baud && *baud >= 12000 && *baud <= 115200) g_CtrlParams.RS232Baud = *baud;
    // An exact comparison, not a TypeHas test. Other controllers leave the function here, so a row
    // meant for them as well has to stand above this line.
    if (g_ControllerType != 0x100) return;
    // Ties each question to its name and its destination in g_CtrlParams, so that one loop serves
    // the three. The longest dotted address, twelve digits and three points, has 15 characters and
    // fits the 16 of the field.
    struct Address {
        const char* command;
        const char* name;
        BoundedText<16>* field;
    };
    const Address addresses[] = {{"?ipaddr\r", "IPaddr", &g_CtrlParams.IPaddr},
                                 {"?netmask\r", "Netmask", &g_CtrlParams.Netmask},
                                 {"?gateway\r", "Gateway", &g_CtrlParams.Gateway}};
    // An address alone, its blanks at either end aside: four numbers 0 to 255 between points.
    const auto address = [](const std::string& reply) -> std::optional<std::string> {
        constexpr const char* kBlanks = " \t\r\n";
        const std::size_t first = reply.find_first_not_of(kBlanks);
        // An empty or blank reply has to be caught before substr, which throws when its start lies
        // beyond the end of the string.
        if (first == std::string::npos) return std::nullopt;
        // The length is last + 1 - first: in " abc\r" the first character kept is at 1 and the
        // last at 3, which gives 3 characters.
        const std::string text = reply.substr(first, reply.find_last_not_of(kBlanks) + 1 - first);
        if (!IsDottedIpv4(text)) return std::nullopt;
        return text;
    };
    for (const Address& a : addresses) {
        Asked asked = Asked::Fits;
        // The field is overwritten by an address that passed the check; after any other outcome
        // the earlier text stays.
        if (const auto text = read.AskKnown(a.command, 128, 150, address, asked)) *a.field = *text;
        read.Missed(asked, ParameterRead::WhenUnknown::Quiet, a.name, a.name, "Wrong number of arguments");
    }
}

// "?lockstate": a word of '0' and '1' of at least 16 characters, bit i from position i.
void ReadLockStates(ParameterRead& read) {
    if (g_FirmwareVersion < 1.347) return;
    read.ForAxes([&](int axis, AxisParams&) {
        const auto word = read.Standard(axis, ParameterRead::AxisCommand("?lockstate %c\r", axis), 128, 100,
                                        "LockState", OneWord);
        if (!word) return;
        // A short word is refused as a whole, so g_AxisLockState keeps its earlier bits instead of
        // a partial set.
        if (word->size() < 16) {
            read.Fail(axis, "LockState", "Invalid String Length");
            return;
        }
        int bits = 0;
        // The bits go into an int, so at most 32 characters are used; with a word of 16 the upper
        // bits stay 0.
        for (std::size_t i = 0; i < word->size() && i < 32; ++i) {
            // Any other character ends the reading, and the bits gathered before it are still
            // stored.
            if ((*word)[i] != '0' && (*word)[i] != '1') break;
            // The leftmost character is bit 0, the reverse of written binary: "0100000000000000"
            // gives 2. The shift is done unsigned because i can reach 31, the sign bit of an int.
            if ((*word)[i] == '1') bits |= static_cast<int>(1u << i);
        }
        g_AxisLockState[axis] = bits;
    });
}

// Gear and pitch must be positive: every later unit rule divides by them.
void ReadGearAndPitch(ParameterRead& read, const char* keyword, const char* name, double threshold,
                      double AxisParams::*field) {
    read.ForAxes([&](int axis, AxisParams& p) {
        double value = 0.0;
        // The result code decides about a missing reply alone; whatever else comes back is judged
        // by the value below.
        if (QueryAxisDouble(axis, keyword, &value, threshold) == kQueryNoReply) {
            read.Fail(axis, name, "No Reply");
            return;
        }
        // The limit is a little above zero because a tiny divisor would blow up the converted
        // values as well. Negative values fail too, and the field then keeps its earlier value.
        if (value > 1e-9) {
            p.*field = value;
        } else {
            read.Fail(axis, name, "Invalid Value");
        }
    });
}

void ReadLimitSwitches(ParameterRead& read) {
    const bool vorix = IsVorix();
    // Firmware 1.309 and below is asked for the switch direction only if TypeHas(0x18) holds, and
    // Vorix is not asked at all.
    const bool direction = !vorix && (g_FirmwareVersion > 1.309 || TypeHas(0x18));
    read.ForAxes([&](int axis, AxisParams& p) {
        // Stores three numbers or none. The order of the member pointers is the order in the
        // reply: zero switch, reference switch, end switch. Swapping two arguments would silently
        // exchange the switches.
        auto triple = [&](const char* format, const char* name, int AxisParams::*a, int AxisParams::*b,
                          int AxisParams::*c) {
            const auto values =
                read.Standard(axis, ParameterRead::AxisCommand(format, axis), 128, 200, name, ThreeInts);
            if (!values) return;
            p.*a = (*values)[0];
            p.*b = (*values)[1];
            p.*c = (*values)[2];
        };
        triple("?swact %c\r", "SwAct", &AxisParams::LimitSw0Active, &AxisParams::LimitSwRefActive,
               &AxisParams::LimitSwEndActive);
        triple("?swpol %c\r", "SwPol", &AxisParams::LimitSw0Polarity, &AxisParams::LimitSwRefPolarity,
               &AxisParams::LimitSwEndPolarity);
        // Vorix is not asked for the switch types; they are set to 1 so that the fields do not
        // keep values from another controller.
        if (vorix) {
            p.LimitSw0Type = p.LimitSwRefType = p.LimitSwEndType = 1;
        } else {
            triple("?swtyp %c\r", "SwTyp", &AxisParams::LimitSw0Type, &AxisParams::LimitSwRefType,
                   &AxisParams::LimitSwEndType);
        }
        // This return leaves the lambda for one axis, not the function, so the remaining axes are
        // still read.
        if (!direction) {
            p.LimitSwDirection = 0;
            return;
        }
        const auto value =
            read.Standard(axis, ParameterRead::AxisCommand("?swdir %c\r", axis), 128, 200, "SwDir", OneInt);
        if (value) p.LimitSwDirection = *value;
    });
}

void ReadOffsetsAndSoftLimits(ParameterRead& read) {
    // One buffer serves both offset reads, so each result is copied to the axes before the next
    // driver call overwrites it.
    std::array<double, 4> v{};
    if (read.DriverRead(
            "TVQ_GetCalibOffset", [&] { return g_Driver->TVQ_GetCalibOffset(&v[0], &v[1], &v[2], &v[3]); },
            "CalibOffset"))
        read.ForAxes([&](int axis, AxisParams& p) { p.CalibOffset = v[static_cast<std::size_t>(axis)]; });
    if (read.DriverRead(
            "TVQ_GetRMOffset", [&] { return g_Driver->TVQ_GetRMOffset(&v[0], &v[1], &v[2], &v[3]); },
            "RmOffset"))
        read.ForAxes([&](int axis, AxisParams& p) { p.RmOffset = v[static_cast<std::size_t>(axis)]; });

    // These three types are compared exactly and left out even where firmware and TypeHas would
    // allow the question; their PosShift becomes 0 below.
    const bool loaderQrn =
        g_ControllerType == 0x1000004 || g_ControllerType == 0x3000004 || g_ControllerType == 0x5000004;
    if (g_FirmwareVersion > 1.7299 && TypeHas(0x1F34) && !loaderQrn) {
        read.AxisNumber("?posshift %c\r", 128, 100, "PosShift", &AxisParams::PosShift);
    } else {
        read.SetRange(&AxisParams::PosShift, 0.0);
    }
    // The driver counts axes from 1: axis 0 is asked as 1. The same holds for TVQ_GetLimit below,
    // while AxisParams stays at 0.
    read.ForAxes([&](int axis, AxisParams& p) {
        int control = 0;
        if (read.DriverRead(
                "TVQ_GetLimitControl", [&] { return g_Driver->TVQ_GetLimitControl(axis + 1, &control); },
                "LimitControl", axis))
            p.SoftLimit = control;
    });
    read.ForAxes([&](int axis, AxisParams& p) {
        // The letter comes from the index: 0 gives X and 3 gives A. The axis must stay within 0 to
        // 3, as 4 would put the terminating zero character into the command.
        const std::string command = std::string("?NoSetLimit ") + "XYZA"[axis] + "\r";
        // Any reply other than 0 counts as set: 1 and 5 are both stored as 1.
        if (const auto value = read.Standard(axis, command, 128, 150, "NoSetLimit", OneInt))
            p.NoSetLimit = *value != 0 ? 1 : 0;
    });
    read.ForAxes([&](int axis, AxisParams& p) {
        double lower = 0.0, upper = 0.0;
        // Both limits come from one call and are stored together, so a failure cannot leave a new
        // lower limit beside an old upper one.
        if (read.DriverRead(
                "TVQ_GetLimit", [&] { return g_Driver->TVQ_GetLimit(axis + 1, &lower, &upper); }, "Limit",
                axis)) {
            p.LimitMin = lower;
            p.LimitMax = upper;
        }
    });
}

// A CAL back speed of zero never leaves the switch, a very low one takes for ever; only
// judged for common gear and pitch, where such values are surely wrong.
bool CommonMechanics(const AxisParams& p) {
    // The lower bounds belong to the range and the upper ones do not: a gear of 0.5 is common, one
    // of 2.0 is not. Gear and Pitch must have been read before.
    return p.Gear >= 0.5 && p.Gear < 2.0 && p.Pitch >= 0.1 && p.Pitch < 11.0;
}

void ReadBackSpeed(ParameterRead& read) {
    // ReadCalibrationModes stores ExtMode alike in the four axes, so axis 0 stands for the
    // controller. With a mode other than 0 the speeds are stored but not judged.
    const bool checked = g_AxisParams[0].ExtMode == 0;
    if (!IsVorix() && g_FirmwareVersion >= 1.51) {
        read.ForAxes([&](int axis, AxisParams& p) {
            const auto value = read.Standard(axis, ParameterRead::AxisCommand("?calbspeed %c\r", axis), 128,
                                             150, "CalBSpeed", OneNumber);
            if (!value) return;
            // Stored before it is judged: a zero or low speed is reported, yet the field still
            // shows what the controller holds.
            p.CalBSpeed = *value;
            if (!checked || !CommonMechanics(p)) return;
            // Zero is tested first, as it would also pass as low: 0.05 gives the warning, and 0.1
            // gives nothing.
            if (*value <= 1e-9) {
                read.Fail(axis, "CalibBackSpeed", "Error! Speed is Zero");
            } else if (*value < 0.1) {
                read.Fail(axis, "CalibBackSpeed", "Warning! Low Value");
            }
        });
        return;
    }
    int speed = 0;
    if (!read.DriverRead(
            "TVQ_GetCalibBackSpeed", [&] { return g_Driver->TVQ_GetCalibBackSpeed(&speed); },
            "CalibBackSpeed"))
        return;
    ParameterRead::SetAllFour(&AxisParams::CalBSpeed, speed);
    if (!checked) return;
    // The one speed applies to the whole controller, so the axes are checked from 0 up to
    // g_AxisCount, at most four, and not just the range being read.
    for (int axis = 0; axis < g_AxisCount && axis < 4; ++axis) {
        if (!CommonMechanics(g_AxisParams[axis])) continue;
        // On this whole-number scale 1 already counts as low and 2 passes, whereas the newer reply
        // is measured against 0.1.
        if (speed == 0) {
            read.Fail(axis, "CalibBackSpeed", "Error! Speed is Zero");
        } else if (speed <= 1) {
            read.Fail(axis, "CalibBackSpeed", "Warning! Low Value");
        }
    }
}

// CalRequired, KeepRm and LimMode are set to 0 where the controller is not asked, so nothing from
// an earlier read remains. CalTimeout has no such fallback and keeps its value on firmware up to
// 1.289.
void ReadCalibration(ParameterRead& read) {
    if (IsVorix() || g_FirmwareVersion <= 1.526) {
        read.SetRange(&AxisParams::CalRequired, 0);
    } else {
        read.AxisInt("?calrequired %c\r", 128, 100, "CalRequired", &AxisParams::CalRequired);
    }
    read.DirectionList("?caldir\r", "CalDir", &AxisParams::CalDirection);
    ReadOffsetsAndSoftLimits(read);
    if (IsVorix() || g_FirmwareVersion < 1.734) {
        read.SetRange(&AxisParams::KeepRm, 0);
    } else {
        read.AxisInt("?keeprm %c\r", 128, 100, "KeepRm", &AxisParams::KeepRm);
    }
    if (TypeHas(0x1F00) && g_FirmwareVersion >= 1.73) {
        if (const auto mode = read.GlobalInt("?limmode\r", 128, 100, "LimMode"))
            ParameterRead::SetAllFour(&AxisParams::LimMode, *mode);
    } else {
        ParameterRead::SetAllFour(&AxisParams::LimMode, 0);
    }
    // Has to come after gear and pitch, because CommonMechanics decides with them whether a speed
    // is judged.
    ReadBackSpeed(read);
    if (g_FirmwareVersion > 1.289)
        read.AxisInt("?caltimeout %c\r", 128, 100, "CalTimeout", &AxisParams::CalTimeout);
}

// The replies are converted with the axis's Dimension, Gear and Pitch, so those three must be
// current before the call.
void ReadVelocityPair(ParameterRead& read, const char* format, const char* name, double AxisParams::*first,
                      double AxisParams::*second) {
    read.ForAxes([&](int axis, AxisParams& p) {
        const auto values =
            read.Standard(axis, ParameterRead::AxisCommand(format, axis), 128, 150, name, TwoNumbers);
        if (!values) return;
        p.*first = VelocityFromController(p.Dimension, p.Gear, p.Pitch, (*values)[0]);
        p.*second = VelocityFromController(p.Dimension, p.Gear, p.Pitch, (*values)[1]);
    });
}

void ReadCalibrationModes(ParameterRead& read) {
    if (!((!IsVorix() && g_FirmwareVersion > 1.318) || TypeHas(0x18))) return;
    read.AxisInt("?calmode %c\r", 128, 100, "CalMode", &AxisParams::CalMode);
    read.AxisInt("?joycurve %c\r", 128, 100, "JoyCurve", &AxisParams::JoyCurve);
    const auto extMode = read.GlobalInt("?extmode\r", 128, 100, "ExtMode");
    // An unread mode ends the function just as mode 0 does below, but leaves ExtMode as it was. In
    // both cases the CAL, RM and joystick velocities are not asked.
    if (!extMode) return;
    ParameterRead::SetAllFour(&AxisParams::ExtMode, *extMode);
    if (*extMode == 0) return;
    ReadVelocityPair(read, "?calvel %c\r", "CalVel", &AxisParams::CalVel1, &AxisParams::CalVel2);
    ReadVelocityPair(read, "?rmvel %c\r", "RmVel", &AxisParams::RmVel1, &AxisParams::RmVel2);
    read.ForAxes([&](int axis, AxisParams& p) {
        const auto value = read.Standard(axis, ParameterRead::AxisCommand("?joyvel %c\r", axis), 128, 150,
                                         "JoyVel", OneNumber);
        if (value) p.JoyVel = VelocityFromController(p.Dimension, p.Gear, p.Pitch, *value);
    });
}

}  // namespace

// The order matters: units come first, then gear and pitch, because the back speed check in
// ReadCalibration and the velocities in ReadCalibrationModes rely on them.
void ReadSetupRows(ParameterRead& read) {
    ReadUnitsAndNetwork(read);
    ReadLockStates(read);
    ReadGearAndPitch(read, "gear", "Gear", 1.569994, &AxisParams::Gear);
    ReadGearAndPitch(read, "pitch", "Pitch", 1.422, &AxisParams::Pitch);
    ReadLimitSwitches(read);
    ReadCalibration(read);
    ReadCalibrationModes(read);
    // Controllers that fail this test are not asked, and their JoyToAxis keeps its value.
    if (TypeHas(0x1F00) && g_FirmwareVersion >= 1.789)
        read.AxisInt("?joytoaxis %c\r", 128, 100, "JoyToAxis", &AxisParams::JoyToAxis);
}
