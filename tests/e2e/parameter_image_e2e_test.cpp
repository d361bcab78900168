// Connecting through the Connect page with "Read setup from controller" leaves the
// parameter image equal to the simulated controller's parameter store, converted by
// the unit rules: over TCP and over a pseudo-terminal, for four controller profiles.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "program_on_sim.h"
#include "sim/server.h"

namespace {

// Bit flags, so one row can name several profiles and the test can select rows with a bitwise and.
// New is 7, which is All (15) without V; rows that V answers under another keyword pair a New row
// with a V row.
enum Profile : unsigned { W = 1, U = 2, Q = 4, V = 8, All = W | U | Q | V, New = W | U | Q };

// One test parameter. The name selects the simulated controller and the mask selects the rows
// compared, and nothing checks that the two agree, so a new profile needs both set consistently.
struct Setup {
    const char* profile;
    // Holds a single Profile bit, since the test skips a row only when the row's profiles and this
    // mask share no bit.
    unsigned mask;
    bool pty;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Setup.
// Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Setup& setup, std::ostream* os) {
    *os << setup.profile << (setup.pty ? " over a pseudo-terminal" : " over TCP");
}

// Distinctive values for most keywords the read asks for; a setting for an axis the
// controller lacks is refused and changes nothing.
constexpr const char* kPreset[] = {
    "!dim y 3\r!dim z 9\r!gear x 2\r!pitch x 4\r!gear y 2\r!pitch y 0.5\r!gear z 1.5\r!pitch z 3\r",
    "!swact x 0 1 0\r!swpol y 1 0 1\r!swtyp x 2 1 0\r!swdir y 1\r!calrequired x 1\r!caldir x 1\r!caldir z "
    "2\r",
    "!posshift x 0.25\r!limctr y 1\r!NoSetLimit X 5\r!lim x -50 75\r!keeprm y 1\r!limmode 2\r",
    "!calbspeed x 20\r!caltimeout y 90\r!calmode x 2\r!joycurve y 1\r!extmode 1\r!calvel x 8 0.25\r",
    "!rmvel y 7 0.5\r!joyvel x 12\r!joytoaxis y 3\r!axisdir x 1\r!cur x 1.5\r!red y 0.55\r!curdel z 20\r",
    "!motorsteps x 400\r!motortable y 2\r!kp x 3.5\r!ki y 0.75\r!kv z 0.4\r!kilim x 30000\r",
    "!vel x 5\r!vel y 1.5\r!vel z 2\r!accel x 0.2\r!accel y 0.3\r!stopaccel y 0.4\r!stopaccel z 0.6\r",
    "!accelfunc y 1\r!jerk x 250\r!joy 3\r!joydir x 1\r!joywin 20\r!joychg 1\r!enc y 1\r!enctype x 1\r",
    "!encdir y 1\r!encnas z 1\r!encsearchdir x 1\r!secvel y 2\r!secvel x 15\r!scanmode 1\r!scanvel 2.5\r",
    "!encref x 2\r!refdir y 1\r!encrefvel x 7.5\r!calbsp 30\r!refsp 700\r!encvel y 3\r!encres x 50\r",
    "!encform y 12\r!encfreq z 4\r!enctout x 30\r!encack y 2\r!ssishift z 3\r!encperiod x 0.25\r",
    "!twi x 0.000123\r!ctr y 1\r!ctrff x 3 4\r!ctrf y 2.5\r!ctrd z 300\r!ctrd x 280\r!ctrt 2500\r",
    "!ctrcall 7\r!ctrs x 0.2\r!ctrsm y 2\r!kdwsp 1 2.5\r!kdwsp 2 3.5\r!kdwsp 3 4.5\r",
    "!hdimode 0110000000000000\r!configaxsel 5\r!hwfactorb x 12\r!hwfactor y 2\r!tbfactor z 3\r",
    "!hwfilter 4\r!keymode 2\r!keyspeed x 2 20\r!keyfunc 2 7 3\r!keyfunctext Hello keys\r",
    "!zwtravel 0.5 0.05 2\r!zwaxis y\r!backlash x 0.01\r!blsmooth y 3\r!precdist x 0.002\r!precmode y 1\r",
    "!anglecorr z 0.5\r!modulomode x 1\r!ecomove y 1\r!noled 1\r!stout 2\r!stoppol 1\r",
    "!adigintyp 10101\r!adiginfunc 1 2 3 4 5\r!anamode 1\r!adigoutpreset 0110\r!digintyp 101010\r",
    "!diginpol 110000000000000000000011\r!digoutpreset 10000001\r!digout 01000010\r",
    "!edigintyp 100000000001\r!ediginpol 010000000010\r!edigoutpreset 00100100\r!edigout 00011000\r",
    "!edigrly 1\r!brake x 1\r!vbrake 12 18\r!brakedelay 200\r!brakemode 1\r!adigout 1011\r",
    "!delay 15\r!pause 25\r!usteps 409600\r!resolution 5\r!baud 115200\r!ipaddr 10.1.2.3\r",
    "!netmask 255.255.0.0\r!gateway 10.1.0.1\r!keyfunclock 1\r!err 0\r",
};

// How a stored value becomes the image's: the unit rules of the read, and the forms of
// flags, bit strings and hundredths.
enum class Rule { Plain, Velocity, Accel, SecVel, Percent, Hundredth, Flag, Bits, Char };

using Field = std::function<double(int axis)>;

// Turns a pointer to any AxisParams member into a Field. The member's type is deduced, so integer,
// flag and floating-point members can share one table as long as they convert to double.
template <class T>
Field Axis(T AxisParams::*member) {
    // The lambda keeps the member pointer and looks up g_AxisParams when it is called, so a row
    // yields the image's value at the moment of comparison and not at the moment the table was
    // built.
    return [member](int axis) { return static_cast<double>(g_AxisParams[axis].*member); };
}

// A row: the store's keyword (with its index for indexed keywords), whether it is kept
// per axis, which of its values, the image's field and the rule, and the profiles whose
// read takes it.
struct Row {
    // Must match a name built by ParseStore, which is case-sensitive: one word for a plain
    // keyword, or the keyword, one space and the index, as in "kdwsp 1".
    const char* key;
    // When true, the test appends a space and the axis letter to the key. When false, the same
    // stored value is expected for every axis the loop visits, so a global keyword such as limmode
    // must have reached the field of each axis.
    bool perAxis;
    // Zero-based position after the key's words. For a listed line "keyfunc 2 7 3" the key
    // "keyfunc 2" leaves 7 at position 0 and 3 at position 1.
    std::size_t value;
    Field field;
    Rule rule;
    // Two keywords may feed one field if their masks do not overlap: CalBSpeed comes from
    // calbspeed for New and from calbsp for V. If both masks held the same bit, the field would
    // have to equal both stored values.
    unsigned profiles;
};

// Builds the whole table on each call. Getters that ignore their axis argument read one global
// value, which the test then compares once per axis. For V, ctrf appears twice because its single
// value must arrive in both ControllerFactor and ControllerFactor2, which New fills from the two
// values of ctrff.
std::vector<Row> ImageRows() {
    // Short names for the perAxis column, to keep the rows on one line each.
    const bool A = true, G = false;
    return {
        {"axis", A, 0, Axis(&AxisParams::Active), Rule::Plain, All},
        {"dim", A, 0, Axis(&AxisParams::Dimension), Rule::Plain, All},
        {"resolution", G, 0, [](int) { return g_CtrlParams.Resolution; }, Rule::Plain, New},
        {"baud", G, 0, [](int) { return g_CtrlParams.RS232Baud; }, Rule::Plain, All},
        {"gear", A, 0, Axis(&AxisParams::Gear), Rule::Plain, All},
        {"pitch", A, 0, Axis(&AxisParams::Pitch), Rule::Plain, All},
        {"swact", A, 0, Axis(&AxisParams::LimitSw0Active), Rule::Plain, All},
        {"swact", A, 1, Axis(&AxisParams::LimitSwRefActive), Rule::Plain, All},
        {"swact", A, 2, Axis(&AxisParams::LimitSwEndActive), Rule::Plain, All},
        {"swpol", A, 0, Axis(&AxisParams::LimitSw0Polarity), Rule::Plain, All},
        {"swpol", A, 1, Axis(&AxisParams::LimitSwRefPolarity), Rule::Plain, All},
        {"swpol", A, 2, Axis(&AxisParams::LimitSwEndPolarity), Rule::Plain, All},
        {"swtyp", A, 0, Axis(&AxisParams::LimitSw0Type), Rule::Plain, New},
        {"swtyp", A, 1, Axis(&AxisParams::LimitSwRefType), Rule::Plain, New},
        {"swtyp", A, 2, Axis(&AxisParams::LimitSwEndType), Rule::Plain, New},
        {"swdir", A, 0, Axis(&AxisParams::LimitSwDirection), Rule::Plain, New},
        {"calrequired", A, 0, Axis(&AxisParams::CalRequired), Rule::Plain, New},
        {"caldir", A, 0, Axis(&AxisParams::CalDirection), Rule::Plain, All},
        {"calos", A, 0, Axis(&AxisParams::CalibOffset), Rule::Plain, All},
        {"rmos", A, 0, Axis(&AxisParams::RmOffset), Rule::Plain, All},
        {"posshift", A, 0, Axis(&AxisParams::PosShift), Rule::Plain, W | U},
        {"limctr", A, 0, Axis(&AxisParams::SoftLimit), Rule::Plain, All},
        {"nosetlimit", A, 0, Axis(&AxisParams::NoSetLimit), Rule::Flag, All},
        {"lim", A, 0, Axis(&AxisParams::LimitMin), Rule::Plain, All},
        {"lim", A, 1, Axis(&AxisParams::LimitMax), Rule::Plain, All},
        {"keeprm", A, 0, Axis(&AxisParams::KeepRm), Rule::Plain, W | U},
        {"limmode", G, 0, Axis(&AxisParams::LimMode), Rule::Plain, W | U},
        {"calbspeed", A, 0, Axis(&AxisParams::CalBSpeed), Rule::Plain, New},
        {"calbsp", G, 0, Axis(&AxisParams::CalBSpeed), Rule::Plain, V},
        {"caltimeout", A, 0, Axis(&AxisParams::CalTimeout), Rule::Plain, New},
        {"calmode", A, 0, Axis(&AxisParams::CalMode), Rule::Plain, New},
        {"joycurve", A, 0, Axis(&AxisParams::JoyCurve), Rule::Plain, New},
        {"extmode", G, 0, Axis(&AxisParams::ExtMode), Rule::Plain, New},
        {"calvel", A, 0, Axis(&AxisParams::CalVel1), Rule::Velocity, New},
        {"calvel", A, 1, Axis(&AxisParams::CalVel2), Rule::Velocity, New},
        {"rmvel", A, 0, Axis(&AxisParams::RmVel1), Rule::Velocity, New},
        {"rmvel", A, 1, Axis(&AxisParams::RmVel2), Rule::Velocity, New},
        {"joyvel", A, 0, Axis(&AxisParams::JoyVel), Rule::Velocity, New},
        {"joytoaxis", A, 0, Axis(&AxisParams::JoyToAxis), Rule::Plain, W | U},
        {"axisdir", A, 0, Axis(&AxisParams::AxisDirection), Rule::Plain, All},
        {"autostatus", G, 0, Axis(&AxisParams::Autostatus), Rule::Plain, All},
        {"cur", A, 0, Axis(&AxisParams::MotorCurrent), Rule::Plain, All},
        {"red", A, 0, Axis(&AxisParams::CurrentReduction), Rule::Percent, All},
        {"curdel", A, 0, Axis(&AxisParams::CurrentDelay), Rule::Plain, All},
        {"motorsteps", A, 0, Axis(&AxisParams::MotorSteps), Rule::Plain, New},
        {"motortable", A, 0, Axis(&AxisParams::MotorTable), Rule::Plain, New},
        {"kp", A, 0, Axis(&AxisParams::CurKp), Rule::Plain, U},
        {"ki", A, 0, Axis(&AxisParams::CurKi), Rule::Plain, U},
        {"kv", A, 0, Axis(&AxisParams::CurKv), Rule::Plain, U},
        {"kilim", A, 0, Axis(&AxisParams::CurKiLim), Rule::Plain, U},
        {"vel", A, 0, Axis(&AxisParams::Vel), Rule::Velocity, All},
        {"accel", A, 0, Axis(&AxisParams::Accel), Rule::Accel, All},
        {"stopaccel", A, 0, Axis(&AxisParams::StopAccel), Rule::Accel, All},
        {"accelfunc", A, 0, Axis(&AxisParams::AccelFunc), Rule::Plain, New},
        {"jerk", A, 0, Axis(&AxisParams::Jerk), Rule::Plain, W | U},
        {"joy", G, 0, Axis(&AxisParams::JoystickMode), Rule::Plain, All},
        {"joydir", A, 0, Axis(&AxisParams::JoystickDir), Rule::Plain, All},
        {"joywin", G, 0, Axis(&AxisParams::JoyWindow), Rule::Plain, All},
        {"joychg", G, 0, Axis(&AxisParams::JoyChangeAxis), Rule::Flag, All},
        {"enc", A, 0, Axis(&AxisParams::Encoder), Rule::Plain, All},
        {"enctype", A, 0, Axis(&AxisParams::EncType), Rule::Plain, New},
        {"encdir", A, 0, Axis(&AxisParams::EncDir), Rule::Plain, New},
        {"encnas", A, 0, Axis(&AxisParams::EncNas), Rule::Plain, New},
        {"encsearchdir", A, 0, Axis(&AxisParams::EncSearchDir), Rule::Plain, W | U},
        {"secvel", A, 0, Axis(&AxisParams::SecVel), Rule::SecVel, New},
        {"scanmode", G, 0, Axis(&AxisParams::ScanMode), Rule::Plain, New},
        {"scanvel", G, 0, Axis(&AxisParams::ScanVel), Rule::Plain, New},
        {"encref", A, 0, Axis(&AxisParams::EncoderRefSignal), Rule::Plain, All},
        {"refdir", A, 0, Axis(&AxisParams::RefDir), Rule::Plain, All},
        {"encrefvel", A, 0, Axis(&AxisParams::EncoderRefSpeed), Rule::Plain, New},
        {"refsp", G, 0, Axis(&AxisParams::EncoderRefSpeed), Rule::Hundredth, V},
        {"encvel", A, 0, Axis(&AxisParams::EncVel), Rule::Plain, New},
        {"encres", A, 0, Axis(&AxisParams::AbsEncoderResolution), Rule::Plain, W | U},
        {"encform", A, 0, Axis(&AxisParams::AbsEncoderFormat), Rule::Plain, W | U},
        {"encfreq", A, 0, Axis(&AxisParams::AbsEncoderMaxFreq), Rule::Plain, W | U},
        {"enctout", A, 0, Axis(&AxisParams::AbsEncoderTimeout), Rule::Plain, W | U},
        {"encack", A, 0, Axis(&AxisParams::AbsEncoderAckLen), Rule::Plain, W | U},
        {"ssishift", A, 0, Axis(&AxisParams::AbsEncoderSsiShift), Rule::Plain, W | U},
        {"encperiod", A, 0, Axis(&AxisParams::EncoderPeriod), Rule::Plain, All},
        {"twi", A, 0, Axis(&AxisParams::TargetWindow), Rule::Plain, All},
        {"ctr", A, 0, Axis(&AxisParams::ControllerMode), Rule::Plain, All},
        {"ctrff", A, 0, Axis(&AxisParams::ControllerFactor), Rule::Plain, New},
        {"ctrff", A, 1, Axis(&AxisParams::ControllerFactor2), Rule::Plain, New},
        {"ctrf", A, 0, Axis(&AxisParams::ControllerFactor), Rule::Plain, V},
        {"ctrf", A, 0, Axis(&AxisParams::ControllerFactor2), Rule::Plain, V},
        {"ctrd", A, 0, Axis(&AxisParams::ControllerTWDelay), Rule::Plain, New},
        {"ctrt", G, 0, Axis(&AxisParams::ControllerTimeout), Rule::Plain, All},
        {"ctrcall", G, 0, Axis(&AxisParams::ControllerCall), Rule::Plain, All},
        {"ctrs", A, 0, Axis(&AxisParams::ControllerSteps), Rule::Plain, All},
        {"ctrsm", A, 0, Axis(&AxisParams::CtrSM), Rule::Plain, New},
        {"kdwsp 1", G, 0, [](int) { return g_HdiSettings.JoySpeed[0]; }, Rule::Plain, All},
        {"kdwsp 2", G, 0, [](int) { return g_HdiSettings.JoySpeed[1]; }, Rule::Plain, All},
        {"kdwsp 3", G, 0, [](int) { return g_HdiSettings.JoySpeed[2]; }, Rule::Plain, All},
        {"hdimode", G, 0, Axis(&AxisParams::HdiMode), Rule::Bits, New},
        {"configaxsel", G, 0, Axis(&AxisParams::AxisSelect), Rule::Plain, All},
        {"hwfactorb", A, 0, Axis(&AxisParams::HwFactorB), Rule::Plain, New},
        {"hwfactor", A, 0, Axis(&AxisParams::HwFactor), Rule::Plain, New},
        {"tbfactor", A, 0, Axis(&AxisParams::TbFactor), Rule::Plain, New},
        {"hwfilter", G, 0, Axis(&AxisParams::HwFilter), Rule::Plain, New},
        {"keymode", G, 0, [](int) { return g_HdiSettings.KeyMode; }, Rule::Plain, New},
        {"keyspeed", A, 0, Axis(&AxisParams::KeySpeed1), Rule::Plain, New},
        {"keyspeed", A, 1, Axis(&AxisParams::KeySpeed2), Rule::Plain, New},
        {"keyfunc 2", G, 0, [](int) { return g_HdiSettings.KeyFunc[1]; }, Rule::Plain, W | U},
        {"keyfunc 2", G, 1, [](int) { return g_HdiSettings.KeyFuncParam[1]; }, Rule::Plain, W | U},
        {"keyfunclock", G, 0, [](int) { return g_HdiSettings.KeyFuncLock; }, Rule::Plain, W | U},
        {"zwtravel", G, 0, [](int) { return g_HdiSettings.ZwTravel1; }, Rule::Plain, New},
        {"zwtravel", G, 1, [](int) { return g_HdiSettings.ZwTravel2; }, Rule::Plain, New},
        {"zwtravel", G, 2, [](int) { return g_HdiSettings.ZwTravel3; }, Rule::Plain, New},
        {"zwaxis", G, 0, [](int) { return g_HdiSettings.ZwAxis; }, Rule::Char, New},
        {"backlash", A, 0, Axis(&AxisParams::BackLash), Rule::Plain, New},
        {"blsmooth", A, 0, Axis(&AxisParams::BlSmooth), Rule::Plain, W | U},
        {"precdist", A, 0, Axis(&AxisParams::PrecDist), Rule::Plain, W | U},
        {"precmode", A, 0, Axis(&AxisParams::PrecMode), Rule::Plain, W | U},
        {"anglecorr", A, 0, Axis(&AxisParams::AngleCorr), Rule::Plain, New},
        {"modulomode", A, 0, Axis(&AxisParams::ModuloMode), Rule::Plain, New},
        {"ecomove", A, 0, Axis(&AxisParams::EcoMove), Rule::Plain, New},
        {"noled", G, 0, [](int) { return g_CtrlParams.NoLed; }, Rule::Plain, New},
        {"stout", G, 0, [](int) { return g_CtrlParams.StatusOut; }, Rule::Plain, New},
        {"stoppol", G, 0, [](int) { return g_CtrlParams.StopPol; }, Rule::Plain, New},
        {"adiginfunc", G, 0, [](int) { return g_CtrlParams.ADigInFunc[0]; }, Rule::Plain, W | U},
        {"adiginfunc", G, 4, [](int) { return g_CtrlParams.ADigInFunc[4]; }, Rule::Plain, W | U},
        {"anamode", G, 0, [](int) { return g_CtrlParams.AnaMode; }, Rule::Plain, New},
        {"digintyp", G, 0, [](int) { return g_IoCardParams[0].Typ; }, Rule::Bits, W},
        {"diginpol", G, 0, [](int) { return g_IoCardParams[0].InPol; }, Rule::Bits, W},
        {"digoutpreset", G, 0, [](int) { return g_IoCardParams[0].OutPreset; }, Rule::Bits, W},
        {"digout", G, 0, [](int) { return g_IoMonitorSettings.DigOutVal; }, Rule::Bits, W},
        {"edigintyp", G, 0, [](int) { return g_IoCardParams[1].Typ; }, Rule::Bits, W},
        {"ediginpol", G, 0, [](int) { return g_IoCardParams[1].InPol; }, Rule::Bits, W},
        {"edigoutpreset", G, 0, [](int) { return g_IoCardParams[1].OutPreset; }, Rule::Bits, W},
        {"edigout", G, 0, [](int) { return g_IoMonitorSettings.EDigOutVal; }, Rule::Bits, W},
        {"edigrly", G, 0, [](int) { return g_IoMonitorSettings.EDigRlyVal; }, Rule::Plain, W},
        {"brake", A, 0, Axis(&AxisParams::Brake), Rule::Plain, W},
        {"vbrake", G, 0, [](int) { return g_CtrlParams.VBrake1; }, Rule::Plain, W},
        {"vbrake", G, 1, [](int) { return g_CtrlParams.VBrake2; }, Rule::Plain, W},
        {"brakedelay", G, 0, [](int) { return g_CtrlParams.BrakeDelay; }, Rule::Plain, W},
        {"brakemode", G, 0, [](int) { return g_CtrlParams.BrakeMode; }, Rule::Plain, W},
        {"adigout", G, 0, [](int) { return g_IoMonitorSettings.AdigOutVal; }, Rule::Bits, New},
        {"delay", G, 0, [](int) { return g_CtrlParams.MoveDelay; }, Rule::Plain, All},
        {"pause", G, 0, [](int) { return g_CtrlParams.MovePause; }, Rule::Plain, New},
        {"usteps", G, 0, [](int) { return g_CtrlParams.uSteps; }, Rule::Plain, New},
    };
}

// The store as the control channel lists it, each line under its first word and under
// its first two: "gear x 2" gives "gear x" -> {"2"}, "zwtravel 1 1 1" gives "zwtravel" ->
// {"1", "1", "1"}.
std::map<std::string, std::vector<std::string>> ParseStore(const std::string& listing) {
    // Both kinds of key live in one map. The caller decides by the key it asks for whether the
    // second word was an index or axis letter, or already a value.
    std::map<std::string, std::vector<std::string>> store;
    std::istringstream in(listing);
    std::string line;
    while (std::getline(in, line)) {
        // Extraction by words drops runs of blanks and also a carriage return left at the end of a
        // line, so values compare without trailing characters.
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        // A keyword without a value has nothing to compare, and the lines below need w[1] to
        // exist. Such a keyword stays out of the store, so a row that asks for it fails at the
        // lookup.
        if (w.size() < 2) continue;
        // Later lines overwrite earlier ones here. For a per-axis keyword this entry ends up
        // holding the last listed axis, letter included, so only global keywords should be looked
        // up by one word.
        store[w[0]] = std::vector<std::string>(w.begin() + 1, w.end());
        // With exactly two words the range is empty: "baud 115200" also creates a key "baud
        // 115200" with no values, which does no harm because no row asks for it.
        store[w[0] + " " + w[1]] = std::vector<std::string>(w.begin() + 2, w.end());
    }
    return store;
}

// The order of calls matters: StartOnProfile brings up the simulator and the program, Preset
// changes the controller's store over a connection that it closes again, and only then may the
// test connect through the page. Connecting first would read the image before the distinctive
// values were stored.
class ParameterImageE2e : public ProgramOnSim, public testing::WithParamInterface<Setup> {
  protected:
    void StartOnProfile() {
        // The pseudo-terminal is registered under the name that Port returns, so the two strings
        // must change together.
        StartSim(GetParam().pty ? SimSetup::Pty("COM7", 0, GetParam().profile)
                                : SimSetup::Tcp(GetParam().profile));
        Start();
    }

    // Used both by Preset's own connection and by the Connect page, which keeps them on the same
    // simulated controller.
    std::string Port() const { return GetParam().pty ? "COM7" : "127.0.0.1"; }

    // Settings through a connection of their own, before the program connects.
    void Preset() {
        // The first argument picks the transport to match the port string: 2 for the
        // pseudo-terminal, 6 for TCP.
        ASSERT_EQ(g_Driver->TVQ_ConnectSimple(GetParam().pty ? 2 : 6, Port().c_str(), 57600, 0), 0);
        // Each block carries several commands, each ended by a carriage return, and is sent
        // without a reply buffer. A zero result here speaks for the sending, not for the
        // controller having accepted every setting.
        for (const char* block : kPreset) ASSERT_EQ(g_Driver->TVQ_SendString(block, nullptr, 0, 0, 200), 0);
        char reply[64] = {};
        // The one exchange here that asks for an answer. It comes after the blocks on the same
        // connection, so the wait for its reply follows all the settings. Passing 63 for a zeroed
        // buffer of 64 leaves a terminating zero, and the text itself is not examined.
        ASSERT_EQ(g_Driver->TVQ_SendString("?err\r", reply, 63, 1, 2000), 0);
        // Frees the driver for the connection the Connect page makes next.
        g_Driver->TVQ_Disconnect();
    }
};

// Text without a leading number gives 0 and anything after the number is ignored, so a malformed
// stored value does not raise an error here but shows up as a mismatch.
double Number(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

// The leftmost character is bit 0, the reverse of ordinary binary notation: "0110" gives 2 + 4 =
// 6, and "10000001" gives 1 + 128 = 129.
int BitMask(const std::string& bits) {
    int mask = 0;
    // Stopping after 31 characters keeps the shift within the positive range of a 32-bit int.
    // Characters other than '1' count as clear bits.
    for (std::size_t i = 0; i < bits.size() && i < 31; ++i) mask |= bits[i] == '1' ? 1 << i : 0;
    return mask;
}

// The value the image must hold for a stored value of an axis with its units.
double Expected(Rule rule, const std::string& stored, int dim, double gear, double pitch) {
    const double v = Number(stored);
    switch (rule) {
        case Rule::Velocity:
            // These two dimensions take the stored velocity as it is, so gear and pitch must not
            // be applied. Axis z is preset to 9 for this case.
            if (dim == 9 || dim == 10) return v;
            // Velocity scales with pitch over gear, and dimension 3 adds a factor of 360. With the
            // preset of y (dimension 3, gear 2, pitch 0.5) a stored 1.5 becomes 1.5 * 0.25 * 360 =
            // 135.
            return dim == 3 ? v * (pitch / gear) * 360.0 : v * (pitch / gear);
        case Rule::Accel:
            // The ratio is inverted compared with velocity: gear over pitch. For y a stored 0.3
            // becomes 0.3 * (2 * 360000 / 0.5) = 432000.
            if (dim == 3) return v * (gear * 360000.0 / pitch);
            // Dimension 4 scales by 1000 and the gear ratio; the remaining dimensions keep the
            // stored value. With gear 2 and pitch 4, a stored 0.2 at dimension 4 would give 0.2 *
            // 500 = 100.
            return dim == 4 ? v * (gear * 1000.0 / pitch) : v;
        case Rule::SecVel:
            // Gear and pitch play no part here, unlike Velocity: a stored 2 at dimension 3 gives
            // 720.
            return dim == 3 ? v * 360.0 : v;
        case Rule::Percent:
            // The image holds whole percent, rounded down. The small addend lifts products that
            // floating point leaves just under a whole number: 0.29 * 100 comes out slightly below
            // 29 and would otherwise become 28. A stored 0.55 gives 55.
            return std::floor(v * 100.0 + 0.001);
        case Rule::Hundredth:
            // The preset refsp of 700 is therefore expected as 7 in EncoderRefSpeed.
            return v / 100.0;
        case Rule::Flag:
            // Any nonzero value counts as set, so the preset NoSetLimit of 5 for x must appear as
            // 1 in the image.
            return v != 0.0 ? 1.0 : 0.0;
        case Rule::Bits:
            return BitMask(stored);
        case Rule::Char:
            // Compares the character code, so the axis letter 'y' is expected as 121. An empty
            // text maps to 0 instead of reading a character that is not there.
            return stored.empty() ? 0.0 : stored[0];
        case Rule::Plain:
            return v;
    }
    // Every named rule returns inside the switch; this gives the function a result on the path
    // after it.
    return v;
}

TEST_P(ParameterImageE2e, ConnectingReadsTheImageFromTheStore) {
    StartOnProfile();
    Preset();
    Connect(Port());
    // Stops the test here, because without a connection the image would not come from this
    // controller and each row would fail for the same reason.
    ASSERT_EQ(g_Connected, 1);
    // Taken after connecting, so the comparison uses what the controller holds now, including
    // settings it refused or adjusted. That is why the expected values are not copied from
    // kPreset.
    const auto store = ParseStore(Sim().control("params"));
    ASSERT_FALSE(store.empty());
    const unsigned profile = GetParam().mask;
    int compared = 0;
    for (const Row& row : ImageRows()) {
        if ((row.profiles & profile) == 0) continue;
        // Only axes the program counted are compared, so presets for an axis the controller lacks
        // do not matter. Global rows go through the loop too, once per axis.
        for (int axis = 0; axis < g_AxisCount; ++axis) {
            // The string covers four axes, so g_AxisCount may not exceed 4 here.
            const std::string letter(1, "xyza"[axis]);
            const auto it =
                store.find(row.perAxis ? std::string(row.key) + " " + letter : std::string(row.key));
            // Must abort, not just report, because the iterator is dereferenced next. A missing
            // keyword means the table and the controller's listing disagree for this profile.
            ASSERT_NE(it, store.end()) << row.key;
            ASSERT_LT(row.value, it->second.size()) << row.key;
            // Units come from the store and not from the image, so a wrongly read gear cannot
            // cancel out a wrongly converted velocity. The call to at throws if the axis has no
            // such line, which means dim, gear and pitch are required for each compared axis.
            const auto unit = [&](const char* key) { return store.at(std::string(key) + " " + letter)[0]; };
            const double expected =
                Expected(row.rule, it->second[row.value], static_cast<int>(Number(unit("dim"))),
                         Number(unit("gear")), Number(unit("pitch")));
            // The tolerance is relative for large values and absolute below 1: 432000 may differ
            // by 0.000432, while a target window of 0.000123 must match within 1e-9.
            EXPECT_NEAR(row.field(axis), expected, 1e-9 * std::max(1.0, std::fabs(expected)))
                << row.key << "[" << row.value << "] axis " << letter;
            ++compared;
        }
    }
    // Guards against passing without having checked much, for instance when the axis count is 0 or
    // the mask selects hardly any rows.
    EXPECT_GT(compared, 100);
    // The text and word values of the store.
    if (profile & (W | U)) {
        // Checked apart from the table because a row yields one number, and ParseStore would split
        // this text into two words.
        EXPECT_EQ(g_HdiSettings.KeyFuncText.str(), "Hello keys");
    }
    if (profile & W) {
        EXPECT_EQ(g_CtrlParams.IPaddr, "10.1.2.3");
        EXPECT_EQ(g_CtrlParams.Netmask, "255.255.0.0");
        // Each character of the bit string has its own array element here, instead of one mask:
        // "10101" puts 1 at index 0 and 0 at index 1, and "0110" puts 1 at index 2.
        EXPECT_EQ(g_CtrlParams.ADigInTyp[0], 1);
        EXPECT_EQ(g_CtrlParams.ADigInTyp[1], 0);
        EXPECT_EQ(g_CtrlParams.ADigOutPreset[2], 1);
    }
    if (profile & New) {
        EXPECT_EQ(g_AxisLockState[0], 0);
    }
}

// Each profile appears once per transport, with its name and mask repeated by hand; a mask that
// does not fit the name would compare the wrong rows.
INSTANTIATE_TEST_SUITE_P(Profiles, ParameterImageE2e,
                         testing::Values(Setup{"workbay", W, false}, Setup{"u2", U, false},
                                         Setup{"qrn-160", Q, false}, Setup{"vorix", V, false},
                                         Setup{"workbay", W, true}, Setup{"u2", U, true},
                                         Setup{"qrn-160", Q, true}, Setup{"vorix", V, true}),
                         [](const testing::TestParamInfo<Setup>& info) {
                             std::string name = info.param.profile;
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so "qrn-160" becomes "qrn_160".
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             // The suffix keeps names unique, as each profile runs twice:
                             // "qrn_160_Tcp" and "qrn_160_Pty".
                             return name + (info.param.pty ? "_Pty" : "_Tcp");
                         });

}  // namespace
