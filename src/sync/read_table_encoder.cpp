// Read table, third part: encoder types and directions, secondary and scan velocity,
// reference search, absolute encoders, encoder period, target window, closed loop,
// the handwheel speeds and the input-device mode.
#include "link/morva_driver.h"
#include "sync/controller_queries.h"
#include "sync/parameter_read.h"
#include "sync/position_units.h"
#include "sync/reply_patterns.h"

namespace {

using Four = std::array<double, 4>;
using FourInts = std::array<int, 4>;

// Axis numbers are int here while std::array subscripts are unsigned, so the cast sits in one
// place. A negative axis would wrap to a huge index; the callers pass just what ForAxes hands
// them.
std::size_t At(int axis) {
    return static_cast<std::size_t>(axis);
}

// An encoder list "?enc...\r": one value per axis from X on, fitting only when it reaches
// the last axis of the range, asked as the quiet rows are (AskKnown). A list that gives no
// value counts under the name as "No Reply" or "Insufficient Arguments"; a controller that
// does not know the question is counted as well with unknown Counted.
std::optional<FourInts> EncoderList(ParameterRead& read, const char* command, int timeoutMs, const char* name,
                                    ParameterRead::WhenUnknown unknown) {
    // Carries the outcome of the question from AskKnown to Missed, which is called after a list
    // that fits as well.
    ParameterRead::Asked asked = ParameterRead::Asked::Fits;
    const auto values = read.AskKnown(
        command, 127, timeoutMs,
        [&read](const std::string& reply) -> std::optional<FourInts> {
            FourInts list{};
            // Axes count from 0, so the number of values has to exceed the last index: with Last()
            // at 2, three values reach Z and two are refused.
            if (IntList(reply, list) <= read.Last()) return std::nullopt;
            return list;
        },
        asked);
    read.Missed(asked, unknown, name, name, "Insufficient Arguments");
    return values;
}

// Without a usable list the field keeps its earlier value on each axis; EncoderList has by then
// passed the miss on to read.
void ReadEncoderList(ParameterRead& read, const char* command, int timeoutMs, const char* name,
                     ParameterRead::WhenUnknown unknown, int AxisParams::*field) {
    if (const auto values = EncoderList(read, command, timeoutMs, name, unknown))
        read.ForAxes([&](int axis, AxisParams& p) { p.*field = (*values)[At(axis)]; });
}

// A global reply of the scan rows: "No Reply" or "Read Error", without axis letter.
template <class Parse>
auto ScanQuery(ParameterRead& read, const std::string& command, int timeoutMs, const char* name, Parse parse)
    -> decltype(parse(std::string())) {
    // The return type is the parser's own optional, so the same body serves whole and fractional
    // values. An empty result stands for both failures, and callers need not report anything
    // further.
    std::string reply;
    if (!ParameterRead::Ask(command, 127, timeoutMs, reply)) {
        read.Fail(-1, name, "No Reply");
        return std::nullopt;
    }
    auto value = parse(reply);
    if (!value) read.Fail(-1, name, "Read Error");
    return value;
}

void ReadEncoderTypes(ParameterRead& read) {
    const double fw = g_FirmwareVersion;
    // Firmware 1.59 asks "?enctype" if TypeHas(6) holds and "?encttl" if not; from 1.6 on the type
    // no longer matters.
    const bool typeList = (TypeHas(6) && fw >= 1.587) || fw >= 1.6;
    // "?enctype" counts a controller that does not answer it; the other lists are quiet.
    using When = ParameterRead::WhenUnknown;
    if (typeList) {
        ReadEncoderList(read, "?enctype\r", 150, "EncType", When::Counted, &AxisParams::EncType);
        // The second list goes to the global g_AxisEncoderType, not into AxisParams. Firmware from
        // 1.6 always passes this test; a controller let in through TypeHas(6) needs more than
        // 1.58701.
        if (fw > 1.58701) {
            if (const auto values = EncoderList(read, "?enctype 1\r", 150, "EncType 1", When::Counted))
                read.ForAxes([&](int axis, AxisParams&) { g_AxisEncoderType[axis] = (*values)[At(axis)]; });
        }
    } else {
        // The older list is folded to 0 or 1: a reply of "1 0 2" stores 1, 0 and 0, so EncType
        // holds no other value on this path.
        if (const auto values = EncoderList(read, "?encttl\r", 150, "EncType", When::Quiet))
            read.ForAxes([&](int axis, AxisParams& p) { p.EncType = (*values)[At(axis)] == 1 ? 1 : 0; });
    }
    ReadEncoderList(read, "?encdir\r", 100, "EncDir", When::Quiet, &AxisParams::EncDir);
    ReadEncoderList(read, "?encnas\r", 100, "EncNas", When::Quiet, &AxisParams::EncNas);
    if (fw >= 1.8 || (TypeHas(4) && fw >= 1.79))
        ReadEncoderList(read, "?encsearchdir\r", 100, "EncSearchDir", When::Quiet, &AxisParams::EncSearchDir);
}

void ReadScanRows(ParameterRead& read) {
    if (TypeHas(0x18) || g_FirmwareVersion >= 1.14) {
        // Both forms have the axis as their one placeholder and the 9 is literal text, so the same
        // AxisCommand call serves either.
        const char* format = g_FirmwareVersion > 1.5699901 ? "?secvel %c 9\r" : "?secvel %c\r";
        // The conversion uses the axis's Dimension, which ReadUnitsAndNetwork fills. The set-up
        // rows must therefore come first, or the speed is converted in an outdated unit.
        read.ForAxes([&](int axis, AxisParams& p) {
            if (const auto value =
                    ScanQuery(read, ParameterRead::AxisCommand(format, axis), 100, "SecVel", OneNumber))
                p.SecVel = SecVelFromController(p.Dimension, *value);
        });
    }
    // The controller has one scan mode and one scan velocity, so each is asked once and copied to
    // the four axes, whatever range is being read.
    if (const auto mode = ScanQuery(read, "?scanmode\r", 100, "ScanMode", OneInt))
        ParameterRead::SetAllFour(&AxisParams::ScanMode, *mode);
    if (const auto velocity = ScanQuery(read, "?scanvel\r", 100, "ScanVel", OneNumber))
        ParameterRead::SetAllFour(&AxisParams::ScanVel, *velocity);
}

void ReadReferenceSearch(ParameterRead& read) {
    // A local buffer, copied to the axes after a successful driver read; a failed call leaves
    // their EncoderRefSignal as it was.
    FourInts signals{};
    if (read.DriverRead(
            "TVQ_GetEncoderRefSignal",
            [&] {
                return g_Driver->TVQ_GetEncoderRefSignal(&signals[0], &signals[1], &signals[2], &signals[3]);
            },
            "EncoderRefSignal"))
        read.ForAxes([&](int axis, AxisParams& p) { p.EncoderRefSignal = signals[At(axis)]; });
    read.DirectionList("?refdir\r", "RefDir", &AxisParams::RefDir);
    // EncoderRefSpeed has three sources. Vorix and firmware below 1.504 give one whole number
    // through the driver, firmware above 1.5099 answers "?encrefvel" per axis, and what lies
    // between answers "?calrefspeed".
    if (IsVorix() || g_FirmwareVersion < 1.504) {
        int speed = 0;
        // The driver's whole number is in hundredths of the stored speed: 250 becomes 2.5. The
        // divisor has to be 100.0, since an integer division would turn 50 into 0 instead of 0.5.
        if (read.DriverRead(
                "TVQ_GetRefSpeed", [&] { return g_Driver->TVQ_GetRefSpeed(&speed); }, "GetRefSpeed"))
            read.SetRange(&AxisParams::EncoderRefSpeed, speed / 100.0);
    } else if (g_FirmwareVersion > 1.5099) {
        // This reply already has the scale of EncoderRefSpeed and is stored undivided, unlike the
        // other two sources.
        read.AxisSoft("?encrefvel %c\r", "EncRefVel", "EncRefVel", AtLeastOneNumber,
                      [](AxisParams& p, double v) { p.EncoderRefSpeed = v; });
    } else {
        // Firmware 1.507, for example, ends up here. The reply is in hundredths like the driver's
        // value, so 50 is stored as 0.5.
        read.AxisSoft("?calrefspeed %c\r", "CalRefSpeed", "CalRefSpeed", AtLeastOneNumber,
                      [](AxisParams& p, double v) { p.EncoderRefSpeed = v / 100.0; });
    }
    if (!IsVorix())
        read.AxisSoft("?encvel %c\r", "EncVel", "EncVel", AtLeastOneNumber,
                      [](AxisParams& p, double v) { p.EncVel = v; });
}

void ReadAbsoluteEncoders(ParameterRead& read) {
    if (!TypeHas(0x700)) return;
    read.AxisSoft("?encres %c 6\r", "EncRes", "EncRes", AtLeastOneNumber,
                  [](AxisParams& p, double v) { p.AbsEncoderResolution = v; });
    read.AxisSoft("?encform %c\r", "EncForm", "EncForm", AtLeastOneInt,
                  [](AxisParams& p, int v) { p.AbsEncoderFormat = v; });
    // Older firmware is asked for resolution and format alone; frequency, timeout, acknowledge
    // length and shift then keep the values they had.
    if (g_FirmwareVersion < 1.8391) return;
    read.AxisSoft("?encfreq %c\r", "EncFreq", "EncFreq", AtLeastOneNumber,
                  [](AxisParams& p, double v) { p.AbsEncoderMaxFreq = v; });
    read.AxisSoft("?enctout %c\r", "EncTout", "EncTout", AtLeastOneNumber,
                  [](AxisParams& p, double v) { p.AbsEncoderTimeout = v; });
    read.AxisSoft("?encack %c\r", "EncAck", "EncAck", AtLeastOneNumber,
                  [](AxisParams& p, double v) { p.AbsEncoderAckLen = v; });
    read.AxisSoft("?ssishift %c\r", "SsiShift", "SsiShift", AtLeastOneInt,
                  [](AxisParams& p, int v) { p.AbsEncoderSsiShift = v; });
}

void ReadEncoderPeriod(ParameterRead& read) {
    // Newer firmware is asked axis by axis in text; Vorix and firmware below 1.327 get the period
    // for four axes from one driver call further down.
    if (!IsVorix() && g_FirmwareVersion >= 1.327) {
        read.ForAxes([&](int axis, AxisParams& p) {
            std::string reply;
            if (!ParameterRead::Ask(ParameterRead::AxisCommand("?encperiod %c 16\r", axis), 128, 200,
                                    reply)) {
                // The failure is counted with -1, thus without an axis letter, although the
                // question was put for one axis.
                read.Fail(-1, "EncPeriod", "No Reply");
            } else if (const auto value = OneNumber(reply)) {
                // A double carries 15 significant decimal digits reliably; rounding to that many
                // drops the noise that digits beyond them would bring into the stored period.
                p.EncoderPeriod = RoundToSignificantDigits(*value, 15);
            } else {
                read.Fail(-1, "EncPeriod", "Insufficient Arguments");
            }
        });
        return;
    }
    Four v{};
    if (read.DriverRead(
            "TVQ_GetEncoderPeriod",
            [&] { return g_Driver->TVQ_GetEncoderPeriod(&v[0], &v[1], &v[2], &v[3]); }, "EncPeriod"))
        read.ForAxes([&](int axis, AxisParams& p) { p.EncoderPeriod = v[At(axis)]; });
}

// The target window is read at the finest resolution; the same command string sets the
// controller's own resolution back, whatever the reply.
void ReadTargetWindow(ParameterRead& read) {
    read.ForAxes([&](int axis, AxisParams& p) {
        // With a Resolution of 4 the string ends in "!resolution4". ReadUnitsAndNetwork has to
        // fill g_CtrlParams.Resolution beforehand, because an outdated value here would change the
        // controller's setting. Sending the three commands as one string lets the reset go out
        // even when the answer fails to come.
        const std::string command = ParameterRead::AxisCommand("!resolution6\r?twi %c\r", axis) +
                                    "!resolution" + std::to_string(g_CtrlParams.Resolution) + "\r";
        std::string reply;
        if (!ParameterRead::Ask(command, 127, 500, reply)) {
            read.Fail(axis, "TargetWindow", "Read Error");
        } else if (const auto value = OneNumber(reply)) {
            p.TargetWindow = *value;
        } else {
            read.Fail(axis, "TargetWindow", "Wrong number of arguments");
        }
    });
}

void ReadClosedLoop(ParameterRead& read) {
    FourInts modes{};
    if (read.DriverRead(
            "TVQ_GetController",
            [&] { return g_Driver->TVQ_GetController(&modes[0], &modes[1], &modes[2], &modes[3]); },
            "GetController"))
        read.ForAxes([&](int axis, AxisParams& p) { p.ControllerMode = modes[At(axis)]; });
    // The older question yields a single factor, which is stored in both fields so that code
    // reading either one finds it; the newer one yields the two factors separately.
    if (g_FirmwareVersion < 1.327 || IsVorix()) {
        read.ForAxes([&](int axis, AxisParams& p) {
            if (const auto value = read.Standard(axis, ParameterRead::AxisCommand("?ctrf %c\r", axis), 127,
                                                 200, "Ctrf", OneNumber))
                p.ControllerFactor = p.ControllerFactor2 = *value;
        });
    } else {
        read.ForAxes([&](int axis, AxisParams& p) {
            // Both factors are stored or neither: a reply that TwoNumbers refuses leaves the old
            // pair together.
            if (const auto values = read.Standard(axis, ParameterRead::AxisCommand("?ctrff %c\r", axis), 127,
                                                  200, "Ctrff", TwoNumbers)) {
                p.ControllerFactor = (*values)[0];
                p.ControllerFactor2 = (*values)[1];
            }
        });
    }
    // Outside this condition the delay is not asked at all and ControllerTWDelay keeps its value.
    if (g_FirmwareVersion > 1.309 || TypeHas(0x19)) {
        // Up to this version the delay is one number for the controller, spread over the range by
        // SetRange; from 1.53 on each axis is asked for its own.
        if (g_FirmwareVersion < 1.53 || IsVorix()) {
            int delay = 0;
            if (read.DriverRead(
                    "TVQ_GetControllerTWDelay", [&] { return g_Driver->TVQ_GetControllerTWDelay(&delay); },
                    "TwDelay"))
                read.SetRange(&AxisParams::ControllerTWDelay, delay);
        } else {
            // As a soft row, with its own text for a reply that does not fit.
            read.ForAxes([&](int axis, AxisParams& p) {
                ParameterRead::Asked asked = ParameterRead::Asked::Fits;
                if (const auto value = read.AskKnown(ParameterRead::AxisCommand("?ctrd %c\r", axis), 128, 200,
                                                     OneInt, asked)) {
                    p.ControllerTWDelay = *value;
                } else {
                    read.Missed(asked, ParameterRead::WhenUnknown::Noted, "TwDelay", "TwDelay",
                                "Wrong number of arguments");
                }
            });
        }
    }
    // One variable serves the two driver reads that follow, so each result must be stored right
    // after its own successful call, before the next call reuses it.
    int value = 0;
    if (read.DriverRead(
            "TVQ_GetControllerTimeout", [&] { return g_Driver->TVQ_GetControllerTimeout(&value); },
            "ControllerTimeout"))
        read.SetRange(&AxisParams::ControllerTimeout, value);
    if (read.DriverRead(
            "TVQ_GetControllerCall", [&] { return g_Driver->TVQ_GetControllerCall(&value); },
            "ControllerCall"))
        read.SetRange(&AxisParams::ControllerCall, value);
    Four steps{};
    if (read.DriverRead(
            "TVQ_GetControllerSteps",
            [&] { return g_Driver->TVQ_GetControllerSteps(&steps[0], &steps[1], &steps[2], &steps[3]); },
            "ControllerSteps"))
        read.ForAxes([&](int axis, AxisParams& p) { p.ControllerSteps = steps[At(axis)]; });
    if (g_FirmwareVersion > 1.566) read.AxisInt("?ctrsm %c\r", 127, 150, "CtrSM", &AxisParams::CtrSM);
}

void ReadHandwheel(ParameterRead& read) {
    // The driver numbers the speeds 1 to 3 while JoySpeed counts from 0, hence n - 1. A speed that
    // cannot be read leaves its entry alone and the loop goes on.
    for (int n = 1; n <= 3; ++n) {
        double speed = 0.0;
        if (read.DriverRead(
                "TVQ_GetKDWJoyspeed", [&] { return g_Driver->TVQ_GetKDWJoyspeed(n, &speed); }, "KDWJoyspeed"))
            g_HdiSettings.JoySpeed[n - 1] = speed;
    }
    // These controllers are not asked; their mode is set to 1 so that no value from an earlier
    // read remains.
    if (IsVorix() || g_FirmwareVersion < 1.454) {
        ParameterRead::SetAllFour(&AxisParams::HdiMode, 1);
        return;
    }
    int mask = 0;
    // The whole mask is stored in HdiMode of the four axes alike. It is not split into one bit per
    // axis, as ReadJoystick does with the encoder mask.
    if (QueryBitString("?hdimode\r", &mask) == 1) {
        ParameterRead::SetAllFour(&AxisParams::HdiMode, mask);
    } else {
        read.Fail(-1, "HdiMode", "Read Error");
    }
}

}  // namespace

// For Vorix the first two groups are skipped, and SetVorixEncoderDefaults supplies the fixed
// values of their AxisParams fields instead. The other groups make their own distinction by family
// and firmware. ReadTargetWindow and ReadScanRows depend on the resolution and units from
// ReadSetupRows.
void ReadEncoderRows(ParameterRead& read) {
    if (!IsVorix()) {
        ReadEncoderTypes(read);
        ReadScanRows(read);
    }
    ReadReferenceSearch(read);
    ReadAbsoluteEncoders(read);
    ReadEncoderPeriod(read);
    ReadTargetWindow(read);
    ReadClosedLoop(read);
    ReadHandwheel(read);
}
