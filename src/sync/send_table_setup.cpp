// Send table, first part: units with the controller's answers about what it kept,
// motor currents and steps, current loop, baud rate, limit switches, calibration and
// its offsets, soft limits and the calibration back speed.
#include <algorithm>
#include <cmath>

#include "core/controller_units.h"
#include "core/number_input.h"
#include "link/morva_driver.h"
#include "sync/controller_queries.h"
#include "sync/load_save_page.h"
#include "sync/parameter_send.h"
#include "sync/position_units.h"
#include "sync/reply_patterns.h"

namespace {

using Four = std::array<double, 4>;

// Floor for a gear or pitch the controller reports. Zero, a negative value or a slot the getter
// left unfilled stays below it and never becomes the kept value, so the unit conversion keeps what
// it had.
constexpr double kSmallestKept = 0.000001;
// Differences up to this size count as the same gear or pitch, which absorbs rounding in the
// controller's reply.
constexpr double kUnitTolerance = 0.0001;

// The dimension each axis really uses: a reply of exactly one code 0 to 10 replaces the
// image's one. A reply that does not begin with a number is no answer at all. Without an
// answer, units the controller took (no error came) are not known: a write lost on its way
// leaves no error either, so the unit gate asks again before a value in the axis's unit, and
// only where that question is not answered either do the values go out in the unit taken.
void AskKeptDimensions(ParameterSend& send, bool unitsTaken, unsigned since) {
    // Asks all four axes, whatever the axis count, one question each, so that one axis without an
    // answer does not cost the others theirs.
    for (int axis = 0; axis < 4; ++axis) {
        std::string reply;
        bool answered = true;
        const auto dimension = AskAnswer(
            ParameterSend::AxisCommand("?dim %c\r", axis), 128, 150,
            [&reply](const std::string& text) {
                // The whole text is kept as well as its first number: FirstInt only decides
                // whether this is an answer, while OneInt below needs the full reply to see
                // whether it holds exactly one code.
                reply = text;
                return FirstInt(text);
            },
            &answered);
        if (!dimension) {
            if (answered) {
                // A question the controller refused leaves its error, which the next value's
                // error query would take for the value's.
                ClearControllerError();
                send.Note("GetDimensions:  Read Error");
            } else {
                send.NoAnswer("GetDimensions", ParameterSend::AxisCommand("?dim %c", axis));
            }
            // -1 marks the axis's unit as not known. When the dimensions were refused or held
            // back, nothing is noted here, since no new unit was taken.
            if (unitsTaken) NoteControllerUnit(axis, -1, since);
            continue;
        }
        // A reply can count as an answer and still give no usable code. With "12", FirstInt
        // succeeds but the range test fails, so keptDimension stays as it was and the unit is
        // marked unknown if the write was taken.
        const auto code = OneInt(reply);
        if (code && *code >= 0 && *code <= 10) {
            send.keptDimension[static_cast<std::size_t>(axis)] = *code;
            NoteControllerUnit(axis, *code, since);
        } else if (unitsTaken) {
            NoteControllerUnit(axis, -1, since);
        }
    }
}

// After a refused gear or pitch, the controller's own values decide the unit conversion
// of the existing axes; the image keeps its values.
template <class Get>
void ReadBackKept(ParameterSend& send, Get get, double AxisParams::*field, std::array<double, 4>& kept,
                  const char* readError) {
    // Starts at zero so that an axis the getter does not fill fails the kSmallestKept test below.
    Four values{};
    // A failed read leaves every kept value untouched and only adds the note; nothing is taken
    // from a partly filled array.
    if (NoteExchangeResult(get(values)) != 0) {
        send.Note(readError);
        return;
    }
    ParameterSend::ForAxes(ParameterSend::AxisCount(), [&](int axis, AxisParams& p) {
        const double value = values[static_cast<std::size_t>(axis)];
        // Only a real difference is recorded. With 2.0 in the image, a reply of 1.0 is kept, while
        // 2.00005 differs by 0.00005 and changes nothing.
        if (value >= kSmallestKept && std::fabs(value - p.*field) > kUnitTolerance)
            kept[static_cast<std::size_t>(axis)] = value;
    });
}

// Sends dimension, gear, pitch and direction, each as one driver call for all four axes. A row
// that Judge turns down is followed by a read of what the controller holds: gear and pitch go into
// the send's kept arrays, but the direction goes into the image itself.
void SendUnits(ParameterSend& send) {
    const AxisParams* p = g_AxisParams;
    const unsigned since = ControllerUnitMarks();
    // One bit for each existing axis: three axes give (1 << 3) - 1 = 7. The clamp keeps the shift
    // between 0 and 4, so a count outside that range gives 0 or 15.
    const int axes = (1 << std::clamp(ParameterSend::AxisCount(), 0, 4)) - 1;
    // The && matters: if UnitsMayBeWritten says no, the driver call inside Judge's arguments is
    // never made, and unitsTaken is false just as after a refusal.
    const bool unitsTaken =
        send.UnitsMayBeWritten("SetDimensions", axes) &&
        send.Judge(
            "SetDimensions",
            g_Driver->TVQ_SetDimensions(p[0].Dimension, p[1].Dimension, p[2].Dimension, p[3].Dimension),
            ExportIntsReadBack(&CMorvaDriver::TVQ_GetDimensions,
                               {p[0].Dimension, p[1].Dimension, p[2].Dimension, p[3].Dimension}));
    if (unitsTaken) send.UnitsTaken(axes, {p[0].Dimension, p[1].Dimension, p[2].Dimension, p[3].Dimension});
    // Runs whether or not the write was taken, because after a refusal the controller's own
    // dimension is the one that counts.
    AskKeptDimensions(send, unitsTaken, since);
    // One setting for the whole controller, taken from the first axis; anything but zero goes out
    // as 1.
    if (!IsVorix() && g_FirmwareVersion >= 1.323)
        send.Command("ExtMode", p[0].ExtMode != 0 ? "!extmode 1\r" : "!extmode 0\r", 50);
    // Collects one field of all four axes, chosen by member pointer, as the values the read-back
    // is built with.
    const auto four = [p](double AxisParams::*field) {
        return Four{p[0].*field, p[1].*field, p[2].*field, p[3].*field};
    };
    if (!send.Judge("SetGear", g_Driver->TVQ_SetGear(p[0].Gear, p[1].Gear, p[2].Gear, p[3].Gear),
                    ExportReadBack(&CMorvaDriver::TVQ_GetGear, four(&AxisParams::Gear)))) {
        ReadBackKept(
            send, [](Four& v) { return g_Driver->TVQ_GetGear(&v[0], &v[1], &v[2], &v[3]); },
            &AxisParams::Gear, send.keptGear, "GetGear:  Read Error");
    }
    if (!send.Judge("SetPitch", g_Driver->TVQ_SetPitch(p[0].Pitch, p[1].Pitch, p[2].Pitch, p[3].Pitch),
                    ExportReadBack(&CMorvaDriver::TVQ_GetPitch, four(&AxisParams::Pitch)))) {
        ReadBackKept(
            send, [](Four& v) { return g_Driver->TVQ_GetPitch(&v[0], &v[1], &v[2], &v[3]); },
            &AxisParams::Pitch, send.keptPitch, "GetPitch:  Read Error");
    }
    if (!send.Judge("SetAxisDirection",
                    g_Driver->TVQ_SetAxisDirection(p[0].AxisDirection, p[1].AxisDirection, p[2].AxisDirection,
                                                   p[3].AxisDirection),
                    ExportIntsReadBack(
                        &CMorvaDriver::TVQ_GetAxisDirection,
                        {p[0].AxisDirection, p[1].AxisDirection, p[2].AxisDirection, p[3].AxisDirection}))) {
        // All four directions are fetched because the getter takes four, but only existing axes
        // are updated. If this read fails too, the image keeps its directions.
        std::array<int, 4> directions{};
        if (NoteExchangeResult(g_Driver->TVQ_GetAxisDirection(&directions[0], &directions[1], &directions[2],
                                                              &directions[3])) == 0)
            ParameterSend::ForAxes(ParameterSend::AxisCount(), [&](int axis, AxisParams& a) {
                a.AxisDirection = directions[static_cast<std::size_t>(axis)];
            });
    }
}

// Judge's results are not used in this function, so a refused row does not stop the ones after it.
void SendMotor(ParameterSend& send) {
    const AxisParams* p = g_AxisParams;
    send.Judge("SetMotorCurrent",
               g_Driver->TVQ_SetMotorCurrent(p[0].MotorCurrent, p[1].MotorCurrent, p[2].MotorCurrent,
                                             p[3].MotorCurrent),
               ExportReadBack(&CMorvaDriver::TVQ_GetMotorCurrent,
                              {p[0].MotorCurrent, p[1].MotorCurrent, p[2].MotorCurrent, p[3].MotorCurrent}));
    // The image holds percent and the driver takes a fraction: 50 goes out as 0.5. The read-back
    // gets this same array, so both sides are on the same scale.
    const Four reduction{p[0].CurrentReduction / 100.0, p[1].CurrentReduction / 100.0,
                         p[2].CurrentReduction / 100.0, p[3].CurrentReduction / 100.0};
    send.Judge("SetReduction",
               g_Driver->TVQ_SetReduction(reduction[0], reduction[1], reduction[2], reduction[3]),
               ExportReadBack(&CMorvaDriver::TVQ_GetReduction, reduction));
    send.Judge(
        "SetCurrentDelay",
        g_Driver->TVQ_SetCurrentDelay(p[0].CurrentDelay, p[1].CurrentDelay, p[2].CurrentDelay,
                                      p[3].CurrentDelay),
        ExportIntsReadBack(&CMorvaDriver::TVQ_GetCurrentDelay,
                           {p[0].CurrentDelay, p[1].CurrentDelay, p[2].CurrentDelay, p[3].CurrentDelay}));
    if (!IsVorix() && g_FirmwareVersion >= 1.345) {
        const int resolution = g_CtrlParams.Resolution;
        send.Command("Resolution", CommandText("!resolution %d\r", resolution), 100);
        // Comes after the command and only while the send reports no errors, so a resolution that
        // was just refused is not passed on.
        if (send.Errors() == 0) SetResolution(resolution);
    }
    const int axes = ParameterSend::AxisCount();
    if (!IsVorix()) {
        // Indexing the literal turns the axis number into its letter, 0 to x and 3 to a. An index
        // of 4 would give the terminating zero, so the count must not exceed four.
        ParameterSend::ForAxes(axes, [&](int axis, AxisParams& a) {
            send.Command(ParameterSend::AxisName("MotorSteps %c", axis),
                         CommandText("!motorsteps %c %d\r", "xyza"[axis], a.MotorSteps), 100);
        });
    }
    if (!IsVorix() && g_FirmwareVersion >= 1.149) {
        ParameterSend::ForAxes(axes, [&](int axis, AxisParams& a) {
            send.Command(ParameterSend::AxisName("MotorTable %c", axis),
                         CommandText("!motortable %c %d\r", "xyza"[axis], a.MotorTable), 100);
        });
    }
    if (g_FeatCurrentLoop != 0) {
        struct Gain {
            const char* name;
            const char* keyword;
            double AxisParams::*field;
        };
        // The keyword becomes the command and the name the row's label, so a further gain with two
        // decimals needs only another entry here.
        const Gain gains[] = {{"Kp %c", "kp", &AxisParams::CurKp},
                              {"Ki %c", "ki", &AxisParams::CurKi},
                              {"Kv %c", "kv", &AxisParams::CurKv}};
        for (const Gain& gain : gains) {
            // One gain goes to every axis before the next gain starts. Values are cut to two
            // decimals by the format: 1.5 for the second axis goes out as "!kp y 1.50", and 0.126
            // as 0.13.
            ParameterSend::ForAxes(axes, [&](int axis, AxisParams& a) {
                send.Command(ParameterSend::AxisName(gain.name, axis),
                             CommandText("!%s %c %.2f\r", gain.keyword, "xyza"[axis], a.*gain.field), 100);
            });
        }
        // Kept out of the gain table because this value is an integer and needs %d.
        ParameterSend::ForAxes(axes, [&](int axis, AxisParams& a) {
            send.Command(ParameterSend::AxisName("Kilim %c", axis),
                         CommandText("!kilim %c %d\r", "xyza"[axis], a.CurKiLim), 100);
        });
    }
    send.Command("Baud", CommandText("!baud %d\r", g_CtrlParams.RS232Baud), 100);
    ParameterSend::ForAxes(axes, [&](int axis, AxisParams& a) {
        send.Command(ParameterSend::AxisName("SetActiveAxes %c", axis),
                     CommandText("!axis %c %d\r", "xyza"[axis], a.Active), 100);
    });
}

// Every axis's switches in one go, whatever the axis count.
void SendSwitches(ParameterSend& send) {
    // A Vorix never gets the direction row. Other controllers get it from firmware 1.3 on, or with
    // older firmware where TypeHas(0x18) holds.
    const bool direction = !IsVorix() && (g_FirmwareVersion >= 1.3 || TypeHas(0x18));
    ParameterSend::ForAxes(4, [&](int axis, AxisParams& a) {
        const char c = "xyza"[axis];
        // The three numbers go in the order zero, reference, end switch, as in the polarity and
        // type rows below. Zero and end switch active on the first axis gives "!swact x 1 0 1".
        send.Command(
            ParameterSend::AxisName("SetSwitchActive %c", axis),
            CommandText("!swact %c %d %d %d\r", c, a.LimitSw0Active, a.LimitSwRefActive, a.LimitSwEndActive),
            100);
        send.Command(ParameterSend::AxisName("SetSwitchPolarity %c", axis),
                     CommandText("!swpol %c %d %d %d\r", c, a.LimitSw0Polarity, a.LimitSwRefPolarity,
                                 a.LimitSwEndPolarity),
                     100);
        if (!IsVorix())
            send.Command(
                ParameterSend::AxisName("SetSwitchType %c", axis),
                CommandText("!swtyp %c %d %d %d\r", c, a.LimitSw0Type, a.LimitSwRefType, a.LimitSwEndType),
                100);
        if (direction)
            send.Command(ParameterSend::AxisName("SetSwitchDirection %c", axis),
                         CommandText("!swdir %c %d\r", c, a.LimitSwDirection), 100);
    });
}

// Keeps the position shift in SendCalibration from these three controller types.
bool IsLoaderType() {
    return g_ControllerType == 0x1000004 || g_ControllerType == 0x3000004 || g_ControllerType == 0x5000004;
}

void SendCalibration(ParameterSend& send) {
    const int axes = ParameterSend::AxisCount();
    const AxisParams* p = g_AxisParams;
    // Not interchangeable with IsLoaderType: type 0x3000004 is on that list but passes this test.
    if (!IsVorix() && g_ControllerType != 0x1000004 && g_ControllerType != 0x5000004 &&
        g_FirmwareVersion >= 1.734) {
        ParameterSend::ForAxes(axes, [&](int axis, AxisParams& a) {
            send.Command(ParameterSend::AxisName("KeepRm %c", axis),
                         CommandText("!keeprm %c %d\r", "xyza"[axis], a.KeepRm), 100);
        });
    }
    if (TypeHas(0x1F00) && g_FirmwareVersion >= 1.73)
        send.Command("LimMode", CommandText("!limmode %d\r", p[0].LimMode), 100);
    if (!IsVorix() && g_FirmwareVersion > 1.526) {
        ParameterSend::ForAxes(axes, [&](int axis, AxisParams& a) {
            send.Command(ParameterSend::AxisName("CalRequired %c", axis),
                         CommandText("!calrequired %c %d\r", "xyza"[axis], a.CalRequired), 100);
        });
    }
    ParameterSend::ForAxes(axes, [&](int axis, AxisParams& a) {
        send.Command(ParameterSend::AxisName("CalDir %c", axis),
                     CommandText("!caldir %c %d\r", "xyza"[axis], a.CalDirection), 0);
    });
    // The offsets and shifts are positions in the axes' units as the image holds them.
    const int all = (1 << std::clamp(axes, 0, 4)) - 1;
    // One driver call carries the offsets of all axes, so the gate asks for all of them together,
    // and a no holds back the whole row before the setter is called.
    if (send.UnitsAsShown("SetCalibOffset", all))
        send.Judge("SetCalibOffset",
                   g_Driver->TVQ_SetCalibOffset(p[0].CalibOffset, p[1].CalibOffset, p[2].CalibOffset,
                                                p[3].CalibOffset),
                   ExportReadBack(&CMorvaDriver::TVQ_GetCalibOffset,
                                  {p[0].CalibOffset, p[1].CalibOffset, p[2].CalibOffset, p[3].CalibOffset}));
    if (send.UnitsAsShown("SetRMOffset", all))
        send.Judge("SetRMOffset",
                   g_Driver->TVQ_SetRMOffset(p[0].RmOffset, p[1].RmOffset, p[2].RmOffset, p[3].RmOffset),
                   ExportReadBack(&CMorvaDriver::TVQ_GetRMOffset,
                                  {p[0].RmOffset, p[1].RmOffset, p[2].RmOffset, p[3].RmOffset}));
    // The bound lies just under 1.73, so that version passes even if its stored binary value is
    // slightly below the decimal one.
    if (g_FirmwareVersion > 1.7299 && TypeHas(0x1F34) && !IsLoaderType()) {
        ParameterSend::ForAxes(axes, [&](int axis, AxisParams& a) {
            const std::string name = ParameterSend::AxisName("PosShift %c", axis);
            // Here the gate covers a single axis, the third one as 1 << 2 = 4, so an axis whose
            // unit is in doubt holds back only its own shift.
            if (send.UnitsAsShown(name, 1 << axis))
                send.Command(name, CommandText("!posshift %c %.6f\r", "xyza"[axis], a.PosShift), 100);
        });
    }
    // The driver numbers axes from 1, so the setter and its read-back both take axis + 1; they
    // must change together or the check would read another axis.
    ParameterSend::ForAxes(axes, [&](int axis, AxisParams& a) {
        send.Judge(
            ParameterSend::AxisName("SetLimitControl %c", axis),
            g_Driver->TVQ_SetLimitControl(axis + 1, a.SoftLimit),
            IntReadBack([axis](int& v) { return g_Driver->TVQ_GetLimitControl(axis + 1, &v); }, a.SoftLimit));
        // The carriage return that ends the command sits in the "1" and "0" strings, not in the
        // format; replacing them with a plain number would drop it.
        send.Command(ParameterSend::AxisName("NoSetLimit %c", axis),
                     CommandText("!NoSetLimit %c %s", "XYZA"[axis], a.NoSetLimit != 0 ? "1\r" : "0\r"), 100);
    });
}

// Firmware from 1.51 on takes a back speed per axis with six decimals; a Vorix or older firmware
// gets a single whole number, taken from the first axis.
void SendCalibrationSpeeds(ParameterSend& send) {
    const int axes = ParameterSend::AxisCount();
    if (!IsVorix() && g_FirmwareVersion >= 1.51) {
        // The axis's parameters stay unnamed because the speed comes from send.CalBSpeed, not
        // straight from the image.
        ParameterSend::ForAxes(axes, [&](int axis, AxisParams&) {
            send.Command(ParameterSend::AxisName("CalBSpeed %c", axis),
                         CommandText("!calbspeed %c %.6f\r", "xyza"[axis], send.CalBSpeed(axis)), 100);
        });
    } else {
        // Rounded before the cast, which alone would cut off the fraction. A speed of 0.3 rounds
        // to 0 and is raised to 1, the lowest value sent.
        int speed = static_cast<int>(RoundDecimals(g_AxisParams[0].CalBSpeed, 0));
        if (speed < 1) speed = 1;
        send.Judge("SetCalibBackSpeed", g_Driver->TVQ_SetCalibBackSpeed(speed),
                   ExportIntReadBack(&CMorvaDriver::TVQ_GetCalibBackSpeed, speed));
    }
    if (g_FirmwareVersion > 1.289) {
        ParameterSend::ForAxes(axes, [&](int axis, AxisParams& a) {
            send.Command(ParameterSend::AxisName("CalTimeout %c", axis),
                         CommandText("!caltimeout %c %d\r", "xyza"[axis], a.CalTimeout), 100);
        });
    }
    // Unlike the switch direction, TypeHas(0x18) is enough here by itself, for a Vorix as well.
    if ((!IsVorix() && g_FirmwareVersion > 1.318) || TypeHas(0x18)) {
        ParameterSend::ForAxes(axes, [&](int axis, AxisParams& a) {
            send.Command(ParameterSend::AxisName("CalMode %c", axis),
                         CommandText("!calmode %c %d\r", "xyza"[axis], a.CalMode), 100);
        });
        ParameterSend::ForAxes(axes, [&](int axis, AxisParams& a) {
            send.Command(ParameterSend::AxisName("JoyCurve %c", axis),
                         CommandText("!joycurve %c %d\r", "xyza"[axis], a.JoyCurve), 100);
        });
    }
}

}  // namespace

// Runs the groups in table order and returns nothing; the outcomes gather in send. The units must
// stay first: the offsets and shifts in SendCalibration are positions in those units, and their
// gates rely on what SendUnits wrote and noted.
void SendSetupRows(ParameterSend& send) {
    SendUnits(send);
    SendMotor(send);
    SendSwitches(send);
    SendCalibration(send);
    SendCalibrationSpeeds(send);
}
