// Send table, second part: calibration and range-measurement velocities, the joystick
// velocities and axes, reference directions, the stop-distance check of the secondary
// velocity, velocities, accelerations, jerk, the auto-status mode around the joystick
// mode, and the joystick's driver settings.
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

#include "core/format_text.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "link/morva_driver.h"
#include "platform/ui/held_work.h"
#include "sync/controller_queries.h"
#include "sync/parameter_send.h"
#include "sync/reply_patterns.h"
#include "sync/store_steps.h"
#include "texts/text_tables.h"

namespace {

// " v" for each value, trimmed.
std::string TrimmedList(std::initializer_list<double> values) {
    std::string text;
    for (double v : values) text += " " + TrimmedNumber(CommandText("%.6f", v));
    return text;
}

void SendCalRmVelocities(ParameterSend& send) {
    const bool calMode = (!IsVorix() && g_FirmwareVersion > 1.318) || TypeHas(0x18);
    if (!calMode || IsVorix() || g_AxisParams[0].ExtMode == 0) return;
    ParameterSend::ForAxes(ParameterSend::AxisCount(), [&](int axis, AxisParams& a) {
        const char c = "xyza"[axis];
        const auto speeds = [&](const char* name, const std::string& head, double first, double second) {
            const std::string row = ParameterSend::AxisName(name, axis);
            if (!send.UnitsKnown(row, 1 << axis)) return;
            send.Command(row,
                         head + TrimmedList({send.Velocity(axis, first), send.Velocity(axis, second)}) + "\r",
                         50);
        };
        speeds("CalVel %c", CommandText("!calvel %c", c), a.CalVel1, a.CalVel2);
        // The blank behind the axis letter and the one before each value make two.
        speeds("RmVel %c", CommandText("!rmvel %c ", c), a.RmVel1, a.RmVel2);
    });
    if (!send.UnitsKnown("JoyVel", 0xF)) return;
    send.Command(
        "JoyVel",
        CommandText("!joyvel %.6f %.6f %.6f %.6f\r", send.Velocity(0, g_AxisParams[0].JoyVel),
                    send.Velocity(1, g_AxisParams[1].JoyVel), send.Velocity(2, g_AxisParams[2].JoyVel),
                    send.Velocity(3, g_AxisParams[3].JoyVel)),
        50);
}

void SendJoystickAxesAndReferences(ParameterSend& send) {
    if (TypeHas(0x1F00) && g_FirmwareVersion >= 1.789) {
        ParameterSend::ForAxes(ParameterSend::AxisCount(), [&](int axis, AxisParams& a) {
            send.Command(ParameterSend::AxisName("JoyToAxis %c", axis),
                         CommandText("!joytoaxis %c %d\r", "xyza"[axis], a.JoyToAxis), 100);
        });
    }
    const AxisParams* p = g_AxisParams;
    send.EncoderCommand(
        "refdir", CommandText("!refdir %d %d %d %d\r", p[0].RefDir, p[1].RefDir, p[2].RefDir, p[3].RefDir),
        0);
    ParameterSend::DropEncoderError();
}

// The protocol window comes up at once when the check lowered a velocity the user did
// not ask to see errors of.
void ShowSecVelProtocol(const ParameterSend& send) {
    ErrorProtocolWindow* window = send.Protocol();
    if (window == nullptr || g_Settings.ShowErrorProtocol != 0 || g_BatchAction != 0) return;
    window->setWindowTitle("SecVel too high");
    window->show();
    window->raise();
    window->repaint();
}

// An axis whose secondary velocity would not stop within the controller's stop distance
// with its stop acceleration gets a secondary velocity just below that limit.
void CheckSecVel(ParameterSend& send, int axis, double distance) {
    const char letter = "XYZA"[axis];
    SendNoReply(CommandText("!stopaccel %c 200\r", "xyza"[axis]), 250);
    AxisParams& p = g_AxisParams[axis];
    const double secVel = p.SecVel;
    const double stopAccel = p.StopAccel;
    if (stopAccel <= 0.0) {
        // The limit would be 0 and stop the axis's CAL and RM: the value stays, and the
        // user must see that this axis could not be checked.
        send.Note(CommandText("SecVel %c not checked against the StopDist: StopAccel %.3f is not above 0",
                              letter, stopAccel));
        NoteHeldBackRow(CommandText("SecVel %c", letter), FormatText(g_TextRowNotTaken[4], stopAccel));
    } else if (secVel * secVel / (stopAccel * 2000.0) > distance) {
        p.SecVel = std::sqrt(distance * stopAccel * 2000.0) * 0.9999;
        send.Note(
            CommandText("SecVel + StopAccel exceed the StopDist of the %c-axis! (%.4f)", letter, distance));
        send.Note(CommandText("--> SecVel %c reduced from %.2f to %.2f, stopaccel remains %.3f", letter,
                              secVel, p.SecVel, stopAccel));
        NoteHeldBackRow(CommandText("SecVel %c", letter), FormatText(g_TextRowNotTaken[3], p.SecVel, secVel));
    } else {
        return;
    }
    send.CountFailure();
    send.secVelReduced = true;
    ShowSecVelProtocol(send);
}

// Up to four stop distances; a reply without one is no answer.
std::optional<std::array<double, 4>> StopDistances(const std::string& reply) {
    std::array<double, 4> distances{};
    if (NumberList(reply, distances) < 1) return std::nullopt;
    return distances;
}

void CheckStopDistances(ParameterSend& send) {
    if (g_FeatStopDistCheck == 0) return;
    bool answered = true;
    const auto distances = AskAnswer("?stopdist\r", 128, 150, StopDistances, &answered);
    if (!distances) {
        if (!answered) send.NoAnswer("StopDist", "?stopdist");
        return;
    }
    // Axes the reply did not reach have no distance.
    for (int axis = 0; axis < g_AxisCount && axis < 4; ++axis) {
        const double distance = (*distances)[static_cast<std::size_t>(axis)];
        if (distance > 0.0) CheckSecVel(send, axis, distance);
    }
}

// A velocity or acceleration row of one axis, converted into the unit the controller kept
// for it: not sent while that unit is not known.
template <class Convert>
void SendConverted(ParameterSend& send, const char* name, const char* prefix, int axis, Convert convert) {
    const std::string row = ParameterSend::AxisName(name, axis);
    if (send.UnitsKnown(row, 1 << axis))
        send.Trimmed(row, ParameterSend::AxisCommand(prefix, axis).c_str(), convert());
}

void SendVelocities(ParameterSend& send) {
    if ((!IsVorix() && g_FirmwareVersion >= 1.14) || TypeHas(0x18)) {
        ParameterSend::ForAxes(ParameterSend::AxisCount(), [&](int axis, AxisParams& a) {
            SendConverted(send, "SecVel %c", "!secvel %c", axis,
                          [&] { return send.KeptUnit(axis) == 3 ? a.SecVel / 360.0 : a.SecVel; });
        });
    }
    ParameterSend::ForAxes(4, [&](int axis, AxisParams& a) {
        SendConverted(send, "Vel %c", "!vel %c", axis, [&] { return send.Velocity(axis, a.Vel); });
    });
    ParameterSend::ForAxes(4, [&](int axis, AxisParams& a) {
        SendConverted(send, "Accel %c", "!accel %c", axis, [&] { return send.Acceleration(axis, a.Accel); });
    });
    ParameterSend::ForAxes(4, [&](int axis, AxisParams& a) {
        SendConverted(send, "StopAccel %c", "!stopaccel %c", axis,
                      [&] { return send.Acceleration(axis, a.StopAccel); });
    });
    if (!IsVorix() && g_FirmwareVersion >= 1.458) {
        std::string command = "!accelfunc";
        ParameterSend::ForAxes(ParameterSend::AxisCount(),
                               [&](int, AxisParams& a) { command += CommandText(" %d", a.AccelFunc); });
        send.Command("AccelFunc", command + "\r", 100);
    }
    if (g_FeatJerk != 0) {
        ParameterSend::ForAxes(ParameterSend::AxisCount(), [&](int axis, AxisParams& a) {
            send.Trimmed(ParameterSend::AxisName("Jerk %c", axis),
                         ParameterSend::AxisCommand("!jerk %c", axis).c_str(), a.Jerk);
        });
    }
}

// The joystick mode goes out with automatic status lines off, so that none of them is
// taken for the reply to a later query; the mode before is put back afterwards and read
// back, since a store would keep a mode neither the file nor the controller had. Only the
// answer to "?autostatus" is put back: a reply that is no answer leaves the mode alone.
void SendJoystick(ParameterSend& send) {
    bool answered = true;
    if (const auto mode = AskAnswer("?autostatus\r", 128, 250, OneInt, &answered)) {
        send.autoStatus = *mode;
        NoteStepResult("!autostatus 0", g_Driver->TVQ_SetAutoStatus(0));
    } else if (!answered) {
        send.NoAnswer("AutoStatus", "?autostatus");
    }
    const AxisParams* p = g_AxisParams;
    send.Command("Joy", CommandText("!joy %d\r", p[0].JoystickMode), 100);
    if (const int mode = send.autoStatus; mode != -99) {
        ui::HeldCleanup cleanup;
        const std::string values = std::to_string(mode);
        if (!PutBack([mode, values] { NoteStepResult("!autostatus " + values, g_Driver->TVQ_SetAutoStatus(mode)); },
                     [mode] { return AskAnswer("?autostatus\r", 128, 250, OneInt) == mode; },
                     {PutBackSetting::AutomaticStatusLines, values, "!autostatus " + values}))
            send.NotPutBack("AutoStatus", values);
    }
    send.Judge(
        "SetJoystickDir",
        g_Driver->TVQ_SetJoystickDir(p[0].JoystickDir, p[1].JoystickDir, p[2].JoystickDir, p[3].JoystickDir),
        ExportIntsReadBack(&CMorvaDriver::TVQ_GetJoystickDir,
                           {p[0].JoystickDir, p[1].JoystickDir, p[2].JoystickDir, p[3].JoystickDir}));
    send.Judge("SetJoystickWindow", g_Driver->TVQ_SetJoystickWindow(p[0].JoyWindow),
               ExportIntReadBack(&CMorvaDriver::TVQ_GetJoystickWindow, p[0].JoyWindow));
    if (IsVorix() || g_FirmwareVersion > 1.56996)
        send.Judge("SetJoyChangeAxis", g_Driver->TVQ_JoyChangeAxis(p[0].JoyChangeAxis),
                   ExportIntReadBack(&CMorvaDriver::TVQ_GetJoyChangeAxis, p[0].JoyChangeAxis));
    int mask = 0;
    for (int axis = 0; axis < 4; ++axis) mask |= p[axis].Encoder != 0 ? 1 << axis : 0;
    send.Judge("SetEncoderActive", g_Driver->TVQ_SetEncoderActive(mask),
               ExportIntReadBack(&CMorvaDriver::TVQ_GetEncoderActive, mask));
}

}  // namespace

void SendMotionRows(ParameterSend& send) {
    SendCalRmVelocities(send);
    SendJoystickAxesAndReferences(send);
    CheckStopDistances(send);
    SendVelocities(send);
    SendJoystick(send);
}
