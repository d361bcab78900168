// Send table, third part: encoder types, scan mode, encoder reference search and speeds,
// absolute encoders, the encoder period, and the closed loop.
#include <algorithm>
#include <array>
#include <optional>

#include "link/morva_driver.h"
#include "sync/parameter_send.h"

namespace {

void SendEncoderTypes(ParameterSend& send) {
    if (IsVorix()) return;
    const AxisParams* p = g_AxisParams;
    // Types in group 6 get the newer command from 1.587 on, the others from 1.6 on. What is older
    // takes the TTL branch.
    if ((TypeHas(6) && g_FirmwareVersion >= 1.587) || g_FirmwareVersion >= 1.6) {
        std::string command;
        // The number of values must suit the controller. Four need both enough axes and firmware
        // above 1.649; a four-axis controller at 1.62 falls through to two or three, depending on
        // its type.
        if (g_FirmwareVersion > 1.649 && g_AxisCount >= 4) {
            command =
                CommandText("!enctype %d %d %d %d\r", p[0].EncType, p[1].EncType, p[2].EncType, p[3].EncType);
        } else if (TypeHas(0x1218)) {
            command = CommandText("!enctype %d %d\r", p[0].EncType, p[1].EncType);
        } else {
            command = CommandText("!enctype %d %d %d\r", p[0].EncType, p[1].EncType, p[2].EncType);
        }
        send.EncoderCommand("enctype", command, 100);
        ParameterSend::DropEncoderError();
    } else {
        // The older command knows only TTL or not: type 1 becomes 1 and every other type 0, so
        // types 1, 0, 2, 1 send "!encttl 1 0 0 1".
        auto ttl = [&](int axis) { return p[axis].EncType == 1 ? 1 : 0; };
        SendNoReply(CommandText("!encttl %d %d %d %d\r", ttl(0), ttl(1), ttl(2), ttl(3)), 100);
    }
    // Scan mode and velocity are single settings, taken from axis 0 and sent for old and new
    // firmware alike.
    send.Command("scanmode", CommandText("!scanmode %d\r", p[0].ScanMode), 0);
    send.Command("scanvel", CommandText("!scanvel %.6f\r", p[0].ScanVel), 0);
}

void SendEncoderSearch(ParameterSend& send) {
    const int axes = ParameterSend::EncoderAxesAtLeastThree();
    // Types in group 4 get the search direction slightly earlier, from 1.79 instead of 1.8.
    if (g_FirmwareVersion >= 1.8 || (TypeHas(4) && g_FirmwareVersion >= 1.79)) {
        ParameterSend::ForAxes(axes, [&](int axis, AxisParams& a) {
            send.EncoderCommand(ParameterSend::AxisName("EncSearchDir %c", axis),
                                CommandText("!encsearchdir %c %d\r", "xyza"[axis], a.EncSearchDir), 50);
        });
    }
    if (g_FirmwareVersion >= 1.29) {
        ParameterSend::ForAxes(axes, [&](int axis, AxisParams& a) {
            send.EncoderCommand(ParameterSend::AxisName("EncNas %c", axis),
                                CommandText("!encnas %c %d\r", "xyza"[axis], a.EncNas), 50);
        });
    }
    const AxisParams* p = g_AxisParams;
    // The driver takes the four axes in one call, so the read-back must list the same four values
    // in the same order.
    send.EncoderResult("SetEncoderRefSignal",
                       g_Driver->TVQ_SetEncoderRefSignal(p[0].EncoderRefSignal, p[1].EncoderRefSignal,
                                                         p[2].EncoderRefSignal, p[3].EncoderRefSignal),
                       ExportIntsReadBack(&CMorvaDriver::TVQ_GetEncoderRefSignal,
                                          {p[0].EncoderRefSignal, p[1].EncoderRefSignal,
                                           p[2].EncoderRefSignal, p[3].EncoderRefSignal}));
}

// The reference speed goes out in one of three forms chosen by firmware, two of them in
// hundredths; the encoder velocity follows in one form for every controller.
void SendEncoderSpeeds(ParameterSend& send) {
    const int axes = ParameterSend::EncoderAxesAtLeastThree();
    if (!IsVorix() && g_FirmwareVersion > 1.5099) {
        ParameterSend::ForAxes(axes, [&](int axis, AxisParams& a) {
            send.EncoderCommand(ParameterSend::AxisName("EncRefVel %c", axis),
                                CommandText("!encrefvel %c %f\r", "xyza"[axis], a.EncoderRefSpeed), 50);
        });
    } else if (!IsVorix() && g_FirmwareVersion >= 1.504) {
        // Only for firmware from 1.504 up to 1.5099. The speed is sent in hundredths and rounded
        // to a whole number: 0.25 becomes 25.
        ParameterSend::ForAxes(3, [&](int axis, AxisParams& a) {
            send.EncoderCommand(
                ParameterSend::AxisName("CalRefSpeed %c", axis),
                CommandText("!calrefspeed %c %.0f\r", "xyza"[axis], a.EncoderRefSpeed * 100.0), 50);
        });
    } else {
        // Vorix controllers come here whatever their firmware, as do others older than 1.504. One
        // speed, that of axis 0, serves the controller, and the cast cuts off decimals instead of
        // rounding: 0.257 gives 25.
        const int speed = static_cast<int>(g_AxisParams[0].EncoderRefSpeed * 100.0);
        send.EncoderResult("SetRefSpeed", g_Driver->TVQ_SetRefSpeed(speed),
                           ExportIntReadBack(&CMorvaDriver::TVQ_GetRefSpeed, speed));
    }
    ParameterSend::DropEncoderError();
    ParameterSend::ForAxes(axes, [&](int axis, AxisParams& a) {
        send.EncoderCommand(ParameterSend::AxisName("EncVel %c", axis),
                            CommandText("!encvel %c %f\r", "xyza"[axis], a.EncVel), 50);
    });
    ParameterSend::DropEncoderError();
}

void SendAbsoluteEncoders(ParameterSend& send) {
    if (!TypeHas(0x700)) return;
    const int axes = ParameterSend::EncoderAxes();
    // One row per setting of an absolute encoder. The value is a function instead of a member
    // pointer because the fields are printed in different ways, some as whole numbers and some
    // with decimals; each function must pass a field that fits its row's format.
    struct Row {
        const char* name;
        const char* format;
        bool newer;  // from firmware 1.8391 on
        std::string (*value)(const char* format, char axis, const AxisParams& a);
    };
    const Row rows[] = {
        // The width "%6f" prints as "%f" does.
        {"EncRes %c", "!encres %c %6f\r", false,
         [](const char* f, char c, const AxisParams& a) {
             return CommandText(f, c, a.AbsEncoderResolution);
         }},
        {"EncForm %c", "!encform %c %d\r", false,
         [](const char* f, char c, const AxisParams& a) { return CommandText(f, c, a.AbsEncoderFormat); }},
        {"EncFreq %c", "!encfreq %c %.3f\r", true,
         [](const char* f, char c, const AxisParams& a) { return CommandText(f, c, a.AbsEncoderMaxFreq); }},
        {"EncTout %c", "!enctout %c %.1f\r", true,
         [](const char* f, char c, const AxisParams& a) { return CommandText(f, c, a.AbsEncoderTimeout); }},
        {"EncAck %c", "!encack %c %.1f\r", true,
         [](const char* f, char c, const AxisParams& a) { return CommandText(f, c, a.AbsEncoderAckLen); }},
        {"SsiShift %c", "!ssishift %c %d\r", true,
         [](const char* f, char c, const AxisParams& a) { return CommandText(f, c, a.AbsEncoderSsiShift); }},
    };
    for (const Row& row : rows) {
        // Below 1.8391 only the resolution and the format are sent; the remaining rows are passed
        // over one by one.
        if (row.newer && g_FirmwareVersion < 1.8391) continue;
        ParameterSend::ForAxes(axes, [&](int axis, AxisParams& a) {
            send.EncoderCommand(ParameterSend::AxisName(row.name, axis),
                                row.value(row.format, "xyza"[axis], a), 50);
        });
        // Done once per setting, after its last axis, and not after each axis.
        ParameterSend::DropEncoderError();
    }
}

// The target window has no export that reads it: each axis's "?twi" answers it. The export
// wrote its own number text, so a window reported otherwise than "%.6f" gives it proves
// nothing.
ReadBack TargetWindowBack() {
    // The answer is either true or nothing, never false: a window that does not match leaves the
    // question open instead of proving a failure.
    return []() -> std::optional<bool> {
        // Starts as true and is cleared by the first axis that does not match, after which the
        // remaining axes are no longer asked. An axis without a usable answer clears it too,
        // because an empty optional does not equal true.
        bool all = true;
        ParameterSend::ForAxes(ParameterSend::AxisCount(), [&](int axis, AxisParams& a) {
            // The driver's number may carry more decimals than "%.6f": another value proves nothing.
            if (all)
                all = SettingReadBack(CommandText("!twi %c %.6f\r", "xyza"[axis], a.TargetWindow))() == true;
        });
        if (all) return true;
        return std::nullopt;
    };
}

// Small periods need more decimals than the usual twelve.
int PeriodDecimals(double period) {
    // The smallest limit has to be tested first, since a tiny period meets the later ones as well.
    // 0.00005 fails this test and meets the next, giving 15; zero and negative periods end here
    // with 16.
    if (period <= 0.00001) return 16;
    if (period <= 0.0001) return 15;
    if (period <= 0.001) return 14;
    if (period <= 0.01) return 13;
    return 12;
}

// Two axis counts are at work here: the period, the steps and the later per-axis rows use the
// encoder axes that exist, while the controller mode and factor cover four.
void SendClosedLoop(ParameterSend& send) {
    const int axes = ParameterSend::EncoderAxesThatExist();
    ParameterSend::ForAxes(axes, [&](int axis, AxisParams& a) {
        // The decimals are chosen for each axis from its own period, so 0.0005 on one axis is
        // written with up to 14 while 0.5 on another keeps to 12.
        send.Trimmed(ParameterSend::AxisName("EncPeriod %c", axis),
                     ParameterSend::AxisCommand("!encperiod %c", axis).c_str(), a.EncoderPeriod,
                     PeriodDecimals(a.EncoderPeriod));
    });
    const AxisParams* p = g_AxisParams;
    // The target window and the controller steps are in the axes' units as the image holds them.
    if (send.UnitsAsShown("SetTargetWindow", (1 << std::clamp(ParameterSend::AxisCount(), 0, 4)) - 1, true))
        send.EncoderResult("SetTargetWindow",
                           g_Driver->TVQ_SetTargetWindow(p[0].TargetWindow, p[1].TargetWindow,
                                                         p[2].TargetWindow, p[3].TargetWindow),
                           TargetWindowBack());
    ParameterSend::DropEncoderError();
    // Mode numbers carry no unit, so this row goes out even when the target window before it was
    // held back.
    send.EncoderResult(
        "SetController",
        g_Driver->TVQ_SetController(p[0].ControllerMode, p[1].ControllerMode, p[2].ControllerMode,
                                    p[3].ControllerMode),
        ExportIntsReadBack(&CMorvaDriver::TVQ_GetController, {p[0].ControllerMode, p[1].ControllerMode,
                                                              p[2].ControllerMode, p[3].ControllerMode}));
    ParameterSend::ForAxes(4, [&](int axis, AxisParams& a) {
        const char c = "xyza"[axis];
        std::string command;
        // Firmware decides precision and command: before 1.324, and on Vorix, a whole number, so
        // 2.6 is sent as 3; before 1.327 one decimal; from then on "!ctrff" with both factors. The
        // second factor is not sent to the older ones.
        if (g_FirmwareVersion < 1.324 || IsVorix()) {
            command = CommandText("!ctrf %c %.0f\r", c, a.ControllerFactor);
        } else if (g_FirmwareVersion < 1.327) {
            command = CommandText("!ctrf %c %.1f\r", c, a.ControllerFactor);
        } else {
            command = CommandText("!ctrff %c %.1f %.1f\r", c, a.ControllerFactor, a.ControllerFactor2);
        }
        send.EncoderCommand(ParameterSend::AxisName("SetControllerFactor %c", axis), command, 100);
        ParameterSend::DropEncoderError();
    });
    // The steps of the axes share one command, so the line is collected first and sent after the
    // unit check below.
    std::string steps = "!ctrs";
    ParameterSend::ForAxes(axes, [&](int, AxisParams& a) {
        steps += " " + TrimmedNumber(CommandText("%f", a.ControllerSteps));
    });
    // One check covers the whole line, as its values cannot be held back singly. Three axes give
    // the mask 7, bits 0 to 2; the clamp keeps the shift within 0 to 4, since shifting by a
    // negative count is undefined.
    if (send.UnitsAsShown("CtrS", (1 << std::clamp(axes, 0, 4)) - 1, true))
        send.EncoderCommand("CtrS", steps + "\r", 100);
    ParameterSend::DropEncoderError();
    if (g_FirmwareVersion > 1.566) {
        ParameterSend::ForAxes(axes, [&](int axis, AxisParams& a) {
            send.EncoderCommand(ParameterSend::AxisName("CtrSM %c", axis),
                                CommandText("!ctrsm %c %d\r", "xyza"[axis], a.CtrSM), 100);
            // Inside the loop, so each axis starts after the error of the one before has been
            // dropped.
            ParameterSend::DropEncoderError();
        });
    }
    // Types in group 0x19 get the delay whatever their firmware; others need more than 1.309.
    if (g_FirmwareVersion > 1.309 || TypeHas(0x19)) {
        // From 1.53 on each axis has its own delay. Before that, and on Vorix, the driver sets a
        // single one, and the delay of axis 0 stands for the controller.
        if (!IsVorix() && g_FirmwareVersion >= 1.53) {
            ParameterSend::ForAxes(axes, [&](int axis, AxisParams& a) {
                send.EncoderCommand(ParameterSend::AxisName("SetControllerTWDelay %c", axis),
                                    CommandText("!ctrd %c %d\r", "xyza"[axis], a.ControllerTWDelay), 100);
            });
        } else {
            send.EncoderResult(
                "SetControllerTWDelay", g_Driver->TVQ_SetControllerTWDelay(p[0].ControllerTWDelay),
                ExportIntReadBack(&CMorvaDriver::TVQ_GetControllerTWDelay, p[0].ControllerTWDelay));
        }
    }
    // Timeout and call exist once for the controller and come from axis 0; the values of the other
    // axes are not sent.
    send.EncoderResult("SetControllerTimeout", g_Driver->TVQ_SetControllerTimeout(p[0].ControllerTimeout),
                       ExportIntReadBack(&CMorvaDriver::TVQ_GetControllerTimeout, p[0].ControllerTimeout));
    ParameterSend::DropEncoderError();
    send.EncoderResult("SetControllerCall", g_Driver->TVQ_SetControllerCall(p[0].ControllerCall),
                       ExportIntReadBack(&CMorvaDriver::TVQ_GetControllerCall, p[0].ControllerCall));
}

}  // namespace

// The parts run in a fixed order, from the encoder types to the closed loop. Each tests type and
// firmware itself, so the calls need no conditions, and a part that does not apply simply returns.
void SendEncoderRows(ParameterSend& send) {
    SendEncoderTypes(send);
    SendEncoderSearch(send);
    SendEncoderSpeeds(send);
    SendAbsoluteEncoders(send);
    SendClosedLoop(send);
}
