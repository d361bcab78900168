// The simulated controller starts with the parameters the program's image has after
// its reset, so a first read from a fresh controller gives a plausible image. Where
// both describe one value they agree, in the controller's units (the reduction is a
// fraction there, a percentage in the image). Values only one side has are left out:
// the program's VMax and AMax, the simulator's read-only state and identity.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/init_defaults.h"
#include "core/parameter_image.h"
#include "sim/params.h"

namespace {

// One comparison between a value of the simulator, named by keyword and position in that keyword's
// list, and the same value in the program's per-axis image. The function receives the axis record,
// so one row serves all four axes.
struct SimAxisValue {
    const char* keyword;
    std::size_t index;  // value of the keyword's list
    // Returns double whatever the field's type, so integer, flag and floating-point fields share
    // one table and one loop. It is also the place to convert units where the two sides differ.
    std::function<double(const AxisParams&)> program;
};

// The counterpart for values the controller holds once. Its function takes no argument because it
// reads the program's globals directly.
struct GlobalValue {
    const char* keyword;
    std::size_t index;
    std::function<double()> program;
};

// Row for a keyword whose first or only value mirrors the field unchanged. The field name is
// pasted behind the record, so a misspelt field fails to compile, while a wrong keyword only shows
// when the test runs.
#define AXIS(keyword, field)                                                         \
    {                                                                                \
        keyword, 0, [](const AxisParams& p) { return static_cast<double>(p.field); } \
    }
// The same for a given position in a list. The lower and upper limits, for example, are values 0
// and 1 of "lim".
#define AXIS_AT(keyword, index, field)                                                   \
    {                                                                                    \
        keyword, index, [](const AxisParams& p) { return static_cast<double>(p.field); } \
    }

// The order of the rows does not matter, but keyword, position and field must belong together. In
// the switch rows the positions 0, 1 and 2 stand for the Sw0, SwRef and SwEnd fields. The "red"
// row is written out because it converts: a reduction of 50 in the image has to be 0.5 in the
// simulator. Dividing by 100.0 keeps the fraction, which an integer division would lose.
const SimAxisValue kAxisValues[] = {
    AXIS("axis", Active),
    AXIS("dim", Dimension),
    AXIS("gear", Gear),
    AXIS("pitch", Pitch),
    AXIS("axisdir", AxisDirection),
    AXIS("cur", MotorCurrent),
    {"red", 0, [](const AxisParams& p) { return p.CurrentReduction / 100.0; }},  // the driver gets a fraction
    AXIS("curdel", CurrentDelay),
    AXIS("motorsteps", MotorSteps),
    AXIS("motortable", MotorTable),
    AXIS("kp", CurKp),
    AXIS("ki", CurKi),
    AXIS("kv", CurKv),
    AXIS("kilim", CurKiLim),
    AXIS("vel", Vel),
    AXIS("secvel", SecVel),
    AXIS("accel", Accel),
    AXIS("stopaccel", StopAccel),
    AXIS("accelfunc", AccelFunc),
    AXIS("jerk", Jerk),
    AXIS("backlash", BackLash),
    AXIS("blsmooth", BlSmooth),
    AXIS("anglecorr", AngleCorr),
    AXIS("modulomode", ModuloMode),
    AXIS("precdist", PrecDist),
    AXIS("precmode", PrecMode),
    AXIS("posshift", PosShift),
    AXIS("brake", Brake),
    AXIS("ecomove", EcoMove),
    AXIS("joydir", JoystickDir),
    AXIS("joycurve", JoyCurve),
    AXIS("joytoaxis", JoyToAxis),
    AXIS("joyvel", JoyVel),
    AXIS_AT("keyspeed", 0, KeySpeed1),
    AXIS_AT("keyspeed", 1, KeySpeed2),
    AXIS("hwfactor", HwFactor),
    AXIS("hwfactorb", HwFactorB),
    AXIS("tbfactor", TbFactor),
    AXIS("nosetlimit", NoSetLimit),
    AXIS_AT("lim", 0, LimitMin),
    AXIS_AT("lim", 1, LimitMax),
    AXIS_AT("swact", 0, LimitSw0Active),
    AXIS_AT("swact", 1, LimitSwRefActive),
    AXIS_AT("swact", 2, LimitSwEndActive),
    AXIS_AT("swpol", 0, LimitSw0Polarity),
    AXIS_AT("swpol", 1, LimitSwRefPolarity),
    AXIS_AT("swpol", 2, LimitSwEndPolarity),
    AXIS_AT("swtyp", 0, LimitSw0Type),
    AXIS_AT("swtyp", 1, LimitSwRefType),
    AXIS_AT("swtyp", 2, LimitSwEndType),
    AXIS("swdir", LimitSwDirection),
    AXIS("calmode", CalMode),
    AXIS("calrequired", CalRequired),
    AXIS("caldir", CalDirection),
    AXIS("refdir", RefDir),
    AXIS("calbspeed", CalBSpeed),
    AXIS_AT("calvel", 0, CalVel1),
    AXIS_AT("calvel", 1, CalVel2),
    AXIS_AT("rmvel", 0, RmVel1),
    AXIS_AT("rmvel", 1, RmVel2),
    AXIS("caltimeout", CalTimeout),
    AXIS("keeprm", KeepRm),
    AXIS("calos", CalibOffset),
    AXIS("rmos", RmOffset),
    AXIS("enc", Encoder),
    AXIS("enctype", EncType),
    AXIS("encdir", EncDir),
    AXIS("encnas", EncNas),
    AXIS("encsearchdir", EncSearchDir),
    AXIS("encref", EncoderRefSignal),
    AXIS("encrefvel", EncoderRefSpeed),
    AXIS("encvel", EncVel),
    AXIS("encperiod", EncoderPeriod),
    AXIS("encres", AbsEncoderResolution),
    AXIS("encform", AbsEncoderFormat),
    AXIS("encfreq", AbsEncoderMaxFreq),
    AXIS("enctout", AbsEncoderTimeout),
    AXIS("encack", AbsEncoderAckLen),
    AXIS("ssishift", AbsEncoderSsiShift),
    AXIS("twi", TargetWindow),
    AXIS("ctr", ControllerMode),
    AXIS("ctrf", ControllerFactor),
    AXIS_AT("ctrff", 0, ControllerFactor2),
    AXIS("ctrs", ControllerSteps),
    AXIS("ctrsm", CtrSM),
    AXIS("ctrd", ControllerTWDelay),
};

// The expression sits inside a lambda and is evaluated when the test calls it, not when the table
// is built. That matters because the table is initialised before SetUp fills the image; a stored
// value would be the one from before the defaults. No capture is needed, as the expressions use
// only globals.
#define CTRL(keyword, expr)                                  \
    {                                                        \
        keyword, 0, [] { return static_cast<double>(expr); } \
    }
// The same delayed evaluation for one position of a keyword with several values, such as the three
// values of "zwtravel".
#define CTRL_AT(keyword, index, expr)                            \
    {                                                            \
        keyword, index, [] { return static_cast<double>(expr); } \
    }

// Several rows read axis 0 of the image: the program keeps these values in its axis records, while
// the simulator is asked for a single global one. One field can serve two keywords in different
// units: EncoderRefSpeed is compared unchanged as "encrefvel" in the axis table but times 100 as
// "refsp" here, so 0.5 in the image must be 50 there.
const GlobalValue kGlobalValues[] = {
    CTRL("autostatus", g_AxisParams[0].Autostatus),
    CTRL("resolution", g_CtrlParams.Resolution),
    CTRL("baud", g_CtrlParams.RS232Baud),
    CTRL("limmode", g_AxisParams[0].LimMode),
    CTRL("extmode", g_AxisParams[0].ExtMode),
    CTRL("scanmode", g_AxisParams[0].ScanMode),
    CTRL("scanvel", g_AxisParams[0].ScanVel),
    CTRL("joy", g_AxisParams[0].JoystickMode),
    CTRL("configaxsel", g_AxisParams[0].AxisSelect),
    CTRL("hwfilter", g_AxisParams[0].HwFilter),
    CTRL("keymode", g_HdiSettings.KeyMode),
    CTRL_AT("zwtravel", 0, g_HdiSettings.ZwTravel1),
    CTRL_AT("zwtravel", 1, g_HdiSettings.ZwTravel2),
    CTRL_AT("zwtravel", 2, g_HdiSettings.ZwTravel3),
    CTRL("noled", g_CtrlParams.NoLed),
    CTRL("stout", g_CtrlParams.StatusOut),
    CTRL("stoppol", g_CtrlParams.StopPol),
    CTRL_AT("adiginfunc", 0, g_CtrlParams.ADigInFunc[0]),
    CTRL_AT("adiginfunc", 2, g_CtrlParams.ADigInFunc[2]),
    CTRL_AT("adiginfunc", 3, g_CtrlParams.ADigInFunc[3]),
    CTRL("anamode", g_CtrlParams.AnaMode),
    CTRL_AT("vbrake", 0, g_CtrlParams.VBrake1),
    CTRL_AT("vbrake", 1, g_CtrlParams.VBrake2),
    CTRL("brakedelay", g_CtrlParams.BrakeDelay),
    CTRL("brakemode", g_CtrlParams.BrakeMode),
    CTRL("pause", g_CtrlParams.MovePause),
    CTRL("usteps", g_CtrlParams.uSteps),
    CTRL("etsmode", g_EtsModes.Mode),
    CTRL("ctrt", g_AxisParams[0].ControllerTimeout),
    CTRL("ctrcall", g_AxisParams[0].ControllerCall),
    CTRL("calbsp", g_AxisParams[0].CalBSpeed),
    CTRL("refsp", g_AxisParams[0].EncoderRefSpeed * 100),
    CTRL("delay", g_CtrlParams.MoveDelay),
    CTRL("joywin", g_AxisParams[0].JoyWindow),
    CTRL("joychg", g_AxisParams[0].JoyChangeAxis),
    CTRL("trigo", g_CtrlParams.TriggerOutput),
    CTRL("trigm", g_CtrlParams.TriggerMode),
    CTRL_AT("trigs", 0, g_CtrlParams.TriggerSignal),
    CTRL_AT("trigs", 1, g_CtrlParams.TriggerSecondDelay),
    CTRL_AT("trigs", 2, g_CtrlParams.TriggerSecondWidth),
    CTRL("trigd", g_CtrlParams.TriggerDistance),
    CTRL("trigf", g_CtrlParams.TriggerFreq),
    CTRL("trigenc", g_CtrlParams.TriggerEncoder),
    CTRL("trigcomp", g_CtrlParams.TriggerComp),
    CTRL("trigbdelay", g_CtrlParams.TriggerBDelay),
    CTRL("trigbwidth", g_CtrlParams.TriggerBWidth),
    CTRL("trigbf", g_CtrlParams.TriggerBFrequ),
    CTRL("trig", g_CtrlParams.Trigger),
    CTRL("sns", g_CtrlParams.SnapshotEnable),
    CTRL("snsm", g_CtrlParams.SnapshotMode),
    CTRL("snswm", g_CtrlParams.SnapshotWrapMode),
    CTRL("snsf", g_CtrlParams.SnapshotFilter),
    CTRL("snspreset", g_CtrlParams.SnapshotPreset),
    CTRL("snsl", g_CtrlParams.SnapshotLevel),
    CTRL("snsc", g_CtrlParams.SnapshotCounter),
};

// Gives each test a freshly built image and a fresh simulator. GoogleTest creates a new fixture
// object per test, so the parameter store is constructed anew before SetUp runs, and both sides
// are compared in their start state.
class SimDefaults : public testing::Test {
  protected:
    // The image as the program starts with it: a field InitDefaults leaves alone keeps its
    // initial value, whatever an earlier test in this process put there.
    void SetUp() override {
        // The records are emptied before InitDefaults, not after, or the defaults would be wiped
        // again. The loop variable must be a reference; a copy would leave the global records as
        // they were.
        for (AxisParams& p : g_AxisParams) p = AxisParams{};
        g_CtrlParams = ControllerParams{};
        g_HdiSettings = HdiSettings{};
        InitDefaults();
    }

    // Neither test writes to the store, so everything read from it is what the simulator sets by
    // itself.
    sim::ParamStore sim_{4, [](int) { return 4; }};
};

// Walks the whole table once per axis, so a default that differs on a single axis is found too.
// When a default is changed on one side only, the message names the keyword, list position and
// axis to bring into line.
TEST_F(SimDefaults, AxisParametersMatchTheProgramsImage) {
    for (int axis = 0; axis < 4; ++axis) {
        for (const SimAxisValue& v : kAxisValues) {
            // An unknown keyword ends the test here, before its value is asked for, so a typing
            // error in the table is not reported as a difference in defaults.
            ASSERT_NE(sim::findParam(v.keyword), nullptr) << v.keyword;
            // Allows a difference of a few units in the last place, which absorbs the rounding of
            // the converted rows. The check does not stop the test, so one run lists every value
            // that differs.
            EXPECT_DOUBLE_EQ(sim_.axisNumber(v.keyword, axis, v.index), v.program(g_AxisParams[axis]))
                << v.keyword << " " << v.index << " of axis " << axis;
        }
        // The program keeps these four as arrays in the controller record, one element per axis.
        // The table's functions see only the axis record, so the values are compared here instead.
        EXPECT_DOUBLE_EQ(sim_.axisNumber("snsj", axis), g_CtrlParams.SnapshotJump[axis]);
        EXPECT_DOUBLE_EQ(sim_.axisNumber("snsaxis", axis), g_CtrlParams.SnapshotAxis[axis]);
        EXPECT_DOUBLE_EQ(sim_.axisNumber("home", axis), g_CtrlParams.Home[axis]);
        EXPECT_DOUBLE_EQ(sim_.axisNumber("prehome", axis), g_CtrlParams.Prehome[axis]);
    }
}

// Compares the values held once per controller: first the numbers from the table, then the texts,
// which do not fit its numeric functions.
TEST_F(SimDefaults, ControllerParametersMatchTheProgramsImage) {
    for (const GlobalValue& v : kGlobalValues) {
        ASSERT_NE(sim::findParam(v.keyword), nullptr) << v.keyword;
        EXPECT_DOUBLE_EQ(sim_.globalNumber(v.keyword, v.index), v.program()) << v.keyword << " " << v.index;
    }
    // The network addresses are compared as text, so the spelling must match exactly and not just
    // the address it stands for.
    EXPECT_EQ(sim_.globalText("ipaddr"), g_CtrlParams.IPaddr.str());
    EXPECT_EQ(sim_.globalText("netmask"), g_CtrlParams.Netmask.str());
    EXPECT_EQ(sim_.globalText("gateway"), g_CtrlParams.Gateway.str());
    // The image stores the axis as a single character, which is turned into a string of length one
    // for the comparison.
    EXPECT_EQ(sim_.globalText("zwaxis"), std::string(1, g_HdiSettings.ZwAxis));
    // Bit strings, bit 0 first.
    std::string aux;
    // Builds the text by walking the array from element 0, so the leftmost character is bit 0: the
    // values 1, 0, 0 give "100". Any nonzero element counts as '1'. The lengths must agree as
    // well, because the strings are compared whole.
    for (int bit : g_CtrlParams.ADigInTyp) aux += bit ? '1' : '0';
    EXPECT_EQ(sim_.globalText("adigintyp"), aux);
    std::string preset;
    for (int bit : g_CtrlParams.ADigOutPreset) preset += bit ? '1' : '0';
    EXPECT_EQ(sim_.globalText("adigoutpreset"), preset);
    // The program's one input-device mode is the first bit of the controller's list.
    EXPECT_EQ(sim_.globalText("hdimode").substr(0, 1), std::to_string(g_AxisParams[0].HdiMode));
}

}  // namespace
