// Read table, second part: axis directions, auto status, motor current and steps,
// current loop, velocity and accelerations, jerk and the joystick.
#include <array>
#include <cstdio>
#include <optional>
#include <utility>

#include "link/controller_exchange.h"
#include "link/morva_driver.h"
#include "sync/controller_queries.h"
#include "sync/parameter_read.h"
#include "sync/position_units.h"
#include "sync/reply_patterns.h"

namespace {

using Four = std::array<double, 4>;
using FourInts = std::array<int, 4>;

std::size_t At(int axis) {
    return static_cast<std::size_t>(axis);
}

void ReadMotorCurrents(ParameterRead& read) {
    FourInts directions{};
    if (read.DriverRead(
            "TVQ_GetAxisDirection",
            [&] {
                return g_Driver->TVQ_GetAxisDirection(&directions[0], &directions[1], &directions[2],
                                                      &directions[3]);
            },
            "AxisDirection"))
        read.ForAxes([&](int axis, AxisParams& p) { p.AxisDirection = directions[At(axis)]; });
    const auto autostatus = read.Standard(-1, "?autostatus\r", 128, 250, "AutoStatus", OneInt);
    if (autostatus) ParameterRead::SetAllFour(&AxisParams::Autostatus, *autostatus);

    // A motor current is positive; the reduction is kept in whole percent (ReductionPercent).
    Four v{};
    const auto positive = [](int, double current) { return current > 0.0; };
    if (read.DriverRead(
            "TVQ_GetMotorCurrent", [&] { return g_Driver->TVQ_GetMotorCurrent(&v[0], &v[1], &v[2], &v[3]); },
            "MotorCurrent", v, positive))
        read.ForAxes([&](int axis, AxisParams& p) {
            if (positive(axis, v[At(axis)])) p.MotorCurrent = v[At(axis)];
        });
    if (read.DriverRead(
            "TVQ_GetReduction", [&] { return g_Driver->TVQ_GetReduction(&v[0], &v[1], &v[2], &v[3]); },
            "Reduction", v, [](int, double reduction) { return ReductionPercent(reduction).has_value(); }))
        read.ForAxes([&](int axis, AxisParams& p) {
            if (const auto percent = ReductionPercent(v[At(axis)])) p.CurrentReduction = *percent;
        });
    FourInts delays{};
    if (read.DriverRead(
            "TVQ_GetCurrentDelay",
            [&] { return g_Driver->TVQ_GetCurrentDelay(&delays[0], &delays[1], &delays[2], &delays[3]); },
            "CurDelay"))
        read.ForAxes([&](int axis, AxisParams& p) { p.CurrentDelay = delays[At(axis)]; });
}

// "?motorsteps" and "?motortable" stop at the first axis that does not answer. Only a
// numeric reply is taken, rounded, and only when it rounds to an integer within the range of
// int: anything else read as 0, or held at the end of the range, would later be sent as a
// step count.
void ReadMotorSteps(ParameterRead& read, const char* format, const char* name, int AxisParams::*field) {
    for (int axis = read.First(); axis <= read.Last(); ++axis) {
        std::string reply;
        if (!ParameterRead::Ask(ParameterRead::AxisCommand(format, axis), 128, 200, reply)) {
            read.Fail(axis, name, "Read Error");
            return;
        }
        const std::optional<int> steps = OneRoundedInt(reply);
        if (!steps) {
            read.Fail(axis, name, "Wrong number of arguments");
            continue;
        }
        g_AxisParams[axis].*field = *steps;
    }
}

void ReadMotorPhases(ParameterRead& read) {
    if (g_ReadMotCP == 0 || g_FirmwareVersion < 1.56999) return;
    // "%d %d %d %d %lf, %lf" with exactly five conversions: a comma may end the reply.
    const auto five = [](const std::string& reply) -> std::optional<std::pair<std::array<int, 4>, double>> {
        ReplyScan scan(reply);
        std::array<int, 4> v{};
        double e = 0.0;
        if (scan.Ints(v.data(), 4) != 4 || !scan.Number(e)) return std::nullopt;
        scan.Char(',');
        if (!scan.Whole()) return std::nullopt;
        return std::pair{v, e};
    };
    // As a soft row, with its own names and text for a reply that does not fit.
    read.ForAxes([&](int axis, AxisParams& p) {
        ParameterRead::Asked asked = ParameterRead::Asked::Fits;
        const auto values =
            read.AskKnown(ParameterRead::AxisCommand("?motcp %c\r", axis), 128, 200, five, asked);
        if (!values) {
            read.Missed(asked, ParameterRead::WhenUnknown::Noted, "MotCP", "motcp",
                        "Wrong Number of Arguments");
            return;
        }
        p.MotCP1 = values->first[0];
        p.MotCP2 = values->first[1];
        p.MotCP3 = values->first[2];
        p.MotCP4 = values->first[3];
        p.MotCP5 = values->second;
    });
}

void ReadCurrentLoop(ParameterRead& read) {
    if (!(TypeHas(0x1200) && g_FirmwareVersion >= 1.747)) return;
    read.AxisSoft("?kp %c\r", "Kp", "kp", AtLeastOneNumber, [](AxisParams& p, double v) { p.CurKp = v; });
    read.AxisSoft("?ki %c\r", "Ki", "ki", AtLeastOneNumber, [](AxisParams& p, double v) { p.CurKi = v; });
    read.AxisSoft("?kv %c\r", "Kv", "kv", AtLeastOneNumber, [](AxisParams& p, double v) { p.CurKv = v; });
    read.AxisSoft("?kilim %c\r", "Kilim", "kilim", AtLeastOneInt,
                  [](AxisParams& p, int v) { p.CurKiLim = v; });
}

// An acceleration reply that is not one number would be stored as a sentinel and later
// sent back to the controller: it is refused instead.
void ReadAcceleration(ParameterRead& read, const char* keyword, const char* name, double threshold,
                      double AxisParams::*field) {
    read.ForAxes([&](int axis, AxisParams& p) {
        double value = 0.0;
        const int result = QueryAxisDouble(axis, keyword, &value, threshold);
        if (result == kQueryNoReply) {
            read.Fail(axis, name, "No Reply");
        } else if (result == kQueryNotOneNumber) {
            read.Fail(axis, name, "Wrong number of arguments");
        } else {
            p.*field = AccelFromController(p.Dimension, p.Gear, p.Pitch, value);
        }
    });
}

void ReadDynamics(ParameterRead& read) {
    // A velocity is positive.
    const auto velocity = [](int axis, double value) {
        const AxisParams& p = g_AxisParams[axis];
        return VelocityFromController(p.Dimension, p.Gear, p.Pitch, value);
    };
    Four v{};
    if (read.DriverRead(
            "TVQ_GetVel", [&] { return g_Driver->TVQ_GetVel(&v[0], &v[1], &v[2], &v[3]); }, "GetVel", v,
            [&](int axis, double value) { return velocity(axis, value) > 0.0; }))
        read.ForAxes([&](int axis, AxisParams& p) {
            if (const double vel = velocity(axis, v[At(axis)]); vel > 0.0) p.Vel = vel;
        });
    ReadAcceleration(read, "accel", "Accel", 1.4593, &AxisParams::Accel);
    ReadAcceleration(read, "stopaccel", "StopAccel", 1.5699901, &AxisParams::StopAccel);
    if (IsVorix() || g_FirmwareVersion <= 1.458) {
        read.SetRange(&AxisParams::AccelFunc, 0);
    } else {
        read.AxisInt("?accelfunc %c\r", 128, 100, "AccelFunc", &AxisParams::AccelFunc, 0);
    }
    if (g_FeatJerk != 0) read.AxisNumber("?jerk %c4\r", 128, 150, "Jerk", &AxisParams::Jerk, 0.0);
}

void ReadJoystick(ParameterRead& read) {
    // The mode the reply begins with: a reply that begins with none gives no mode.
    if (const auto mode = read.Standard(-1, "?joy\r", 128, 250, "Joy", FirstInt))
        read.SetRange(&AxisParams::JoystickMode, *mode);
    FourInts directions{};
    if (read.DriverRead(
            "TVQ_GetJoystickDir",
            [&] {
                return g_Driver->TVQ_GetJoystickDir(&directions[0], &directions[1], &directions[2],
                                                    &directions[3]);
            },
            "JoystickDir"))
        read.ForAxes([&](int axis, AxisParams& p) { p.JoystickDir = directions[At(axis)]; });
    int window = 0;
    if (read.DriverRead(
            "TVQ_GetJoystickWindow", [&] { return g_Driver->TVQ_GetJoystickWindow(&window); },
            "JoystickWindow"))
        ParameterRead::SetAllFour(&AxisParams::JoyWindow, window);
    if (IsVorix() || g_FirmwareVersion > 1.56996) {
        int change = 0;
        if (read.DriverRead(
                "TVQ_GetJoyChangeAxis", [&] { return g_Driver->TVQ_GetJoyChangeAxis(&change); },
                "JoyChangeAxis")) {
            ParameterRead::SetAllFour(&AxisParams::JoyChangeAxis, change != 0 ? 1 : 0);
        } else {
            ParameterRead::SetAllFour(&AxisParams::JoyChangeAxis, g_AxisParams[0].JoyChangeAxis);
        }
    } else {
        ParameterRead::SetAllFour(&AxisParams::JoyChangeAxis, 0);
    }
    int mask = 0;
    if (read.DriverRead(
            "TVQ_GetEncoderActive", [&] { return g_Driver->TVQ_GetEncoderActive(&mask); }, "EncoderActive"))
        read.ForAxes([&](int axis, AxisParams& p) { p.Encoder = (mask >> axis) & 1; });
}

// The older family has none of the encoder rows that follow; its values are fixed.
void SetVorixEncoderDefaults(ParameterRead& read) {
    read.ForAxes([](int, AxisParams& p) {
        p.EncType = p.EncDir = p.EncNas = p.AccelFunc = p.ScanMode = p.ExtMode = p.ModuloMode =
            p.EncSearchDir = 0;
        p.SecVel = 10.0;
        p.ScanVel = 1.0;
    });
}

}  // namespace

void ReadMotionRows(ParameterRead& read) {
    ReadMotorCurrents(read);
    if (!IsVorix()) {
        ReadMotorSteps(read, "?motorsteps %c\r", "MotorSteps", &AxisParams::MotorSteps);
        ReadMotorSteps(read, "?motortable %c\r", "MotorTable", &AxisParams::MotorTable);
    }
    ReadMotorPhases(read);
    ReadCurrentLoop(read);
    ReadDynamics(read);
    ReadJoystick(read);
    if (IsVorix()) SetVorixEncoderDefaults(read);
}
