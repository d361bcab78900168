/*
 * Turns a signal number into what sampling and plotting need, with the table kSignals as the
 * single source for query, trace count, reply position and offer rule. Offered weighs the rule
 * against globals describing the connected controller; these are read on each call, so an answer
 * can change with the connection. ScopeQuery fills the axis letter into the format that
 * QueryFormat picks for the firmware. Out-of-range signal numbers yield harmless defaults: not
 * offered, an empty text, one trace, position 0 or no special scale.
 */
#include "pages/axis/scope_signals.h"

#include <cstdio>

#include "core/controller_units.h"
#include "core/parameter_image.h"
#include "link/controller_identity.h"
#include "pages/axis/axis_units.h"
#include "texts/text_tables.h"

namespace {

// Names the condition under which a signal is offered. Offered translates each name into a test of
// the controller's type, firmware or features, so a new name needs its own case there.
enum class Offer {
    Always,
    RuleB,        // closed loop outputs
    AnalogInput,  // type bits 0x1218
    SupplyMeasure,
    CurrentControl,
    ThreePhase,
    RuleP,  // current loop
    TempComp,
    CurrentReduction,
    Servo,
    Piezo,
    RuleD,  // closed loop difference with the axis velocity
    RuleS,  // servo combinations
};

// Traces 0: two, or three with a three-phase motor.
constexpr int kPhaseTraces = 0;

// One row per signal. The query is a printf format with at most one %c, which takes the axis
// letter; a query without it concerns no axis. A position other than 0 picks one number out of a
// reply with several.
struct Signal {
    const char* query;
    int traces;
    int position;
    Offer offer;
};

// The row index is the signal number, which QueryFormat (0, 2, 9) and ScopeScales (51 to 68) also
// use as literals, so moving a row breaks them as well. The array size is fixed: a surplus row
// does not compile, but a lacking one would leave a null query at the end.
constexpr Signal kSignals[kScopeSignalCount] = {
    {"?encamp %c1\r", 1, 0, Offer::Always},  // 0; older firmware below
    {"isvel %c\r", 1, 0, Offer::Always},
    {"ctrdiff %c\r", 1, 0, Offer::Always},  // 2; older firmware below
    {"ctrdiff %c1\r", 1, 0, Offer::RuleB},
    {"ctrdiff %c2\r", 1, 0, Offer::RuleB},
    {"?pos %c\r", 1, 0, Offer::Always},
    {"mrt %c1\r", 1, 1, Offer::Always},
    {"mrt %c1\r", 1, 2, Offer::Always},
    {"?encrefstatusl %c\r", 1, 0, Offer::Always},
    {"anain v10\r", 1, 0, Offer::AnalogInput},  // 9; older firmware below
    {"anain v28\r", 1, 0, Offer::Always},
    {"anain v30\r", 1, 0, Offer::SupplyMeasure},
    {"anain v29\r", 1, 0, Offer::SupplyMeasure},
    {"iscur %c1\r", 1, 1, Offer::CurrentControl},
    {"iscur %c1\r", 1, 2, Offer::CurrentControl},
    {"iscur %c1\r", 1, 3, Offer::ThreePhase},
    {"iscur %c2\r", 1, 1, Offer::RuleP},
    {"iscur %c2\r", 1, 2, Offer::RuleP},
    {"iscur %c2\r", 1, 3, Offer::ThreePhase},
    {"iscur %c3\r", 1, 1, Offer::RuleP},
    {"iscur %c3\r", 1, 2, Offer::RuleP},
    {"iscur %c3\r", 1, 3, Offer::ThreePhase},
    {"iscur %c4\r", 1, 1, Offer::RuleP},
    {"iscur %c4\r", 1, 2, Offer::RuleP},
    {"iscur %c4\r", 1, 3, Offer::ThreePhase},
    {"iscur %c5\r", 1, 1, Offer::RuleP},
    {"iscur %c5\r", 1, 2, Offer::RuleP},
    {"iscur %c5\r", 1, 3, Offer::ThreePhase},
    {"tempcomp %c 9\r", 1, 0, Offer::TempComp},
    {"tempcomp %c 8\r", 1, 0, Offer::TempComp},
    {"iscur %c\r", 1, 0, Offer::CurrentReduction},
    {"servo %c1\r", 1, 0, Offer::Servo},
    {"servo %c2\r", 1, 0, Offer::Servo},
    {"servo %c3\r", 1, 0, Offer::Servo},
    {"servo %c4\r", 1, 0, Offer::Servo},
    {"servo %c5\r", 1, 0, Offer::Servo},
    {"servo %c10\r", 1, 0, Offer::Servo},
    {"servo %c11\r", 1, 0, Offer::Servo},
    {"servo %c12\r", 1, 0, Offer::Servo},
    {"servo %c13\r", 1, 0, Offer::Servo},
    {"servo %c14\r", 1, 0, Offer::Servo},
    {"servo %c15\r", 1, 0, Offer::Servo},
    {"servo %c16\r", 1, 0, Offer::Servo},
    {"servo %c17\r", 1, 0, Offer::Servo},
    {"servo %c18\r", 1, 0, Offer::Servo},
    {"servo %c19\r", 1, 0, Offer::Servo},
    {"servo %c20\r", 1, 0, Offer::Servo},
    {"servo %c21\r", 1, 0, Offer::Servo},
    {"servo %c22\r", 1, 0, Offer::Servo},
    {"servo %c23\r", 1, 0, Offer::Servo},
    {"pwmlevel %c\r", 1, 0, Offer::Piezo},
    {"ctrdiff %c 5\r", 2, 0, Offer::RuleD},
    {"servo %c 50\r", 2, 0, Offer::RuleS},
    {"servo %c 51\r", 2, 0, Offer::RuleS},
    {"mrt %c1\r", 2, 0, Offer::Always},
    {"iscur %c1\r", kPhaseTraces, 0, Offer::CurrentControl},
    {"iscur %c2\r", kPhaseTraces, 0, Offer::RuleP},
    {"iscur %c3\r", kPhaseTraces, 0, Offer::RuleP},
    {"iscur %c4\r", kPhaseTraces, 0, Offer::RuleP},
    {"iscur %c5\r", kPhaseTraces, 0, Offer::RuleP},
    {"servo %c 52\r", 3, 0, Offer::RuleS},
    {"servo %c 53\r", 3, 0, Offer::RuleS},
    {"servo %c 54\r", 3, 0, Offer::RuleS},
    {"servo %c 55\r", 3, 0, Offer::RuleS},
    {"servo %c 56\r", 3, 0, Offer::RuleS},
    {"servo %c 57\r", 3, 0, Offer::RuleS},
    {"servo %c 58\r", 3, 0, Offer::RuleS},
    {"servo %c 59\r", 3, 0, Offer::RuleS},
    {"servo %c 60\r", 3, 0, Offer::RuleS},
};

constexpr unsigned kClosedLoopTypeMask = 0x1000500;
constexpr unsigned kClosedLoopAccessoryOnly = 0x1000000;
constexpr unsigned kAnalogInputTypes = 0x1218;
constexpr unsigned kCurrentLoopTypes = 0x1200;
// Several limits lie just under a two-decimal number. A firmware value of 1.84 therefore passes >=
// 1.839999 even if it is stored slightly low.
constexpr double kFirstFirmwareOutputs = 1.7079;
constexpr double kFirstFirmwareCombined = 1.839999;
constexpr double kFirstFirmwareCurrentReduction = 1.67;
constexpr double kFirstFirmwareEncampChannel = 1.5699925;
constexpr double kFirstFirmwareCtrdiffBare = 1.68999;
constexpr double kFirstFirmwareAnainVolts = 1.459;

bool ClosedLoopType() {
    // False only when bit 0x1000000 is set while 0x400 and 0x100 are both clear. A type with none
    // of the three bits counts as closed loop here, and so does 0x1000100.
    return (g_ControllerType & kClosedLoopTypeMask) != kClosedLoopAccessoryOnly;
}

bool Offered(Offer offer) {
    const double fw = g_FirmwareVersion;
    // The switch has no default, so a compiler can warn when an Offer has no case; the return
    // after it serves values outside the enum.
    switch (offer) {
        case Offer::Always:
            return true;
        case Offer::RuleB:
            return fw > kFirstFirmwareOutputs && ClosedLoopType();
        case Offer::AnalogInput:
            return (g_ControllerType & kAnalogInputTypes) != 0;
        case Offer::SupplyMeasure:
            return g_FeatMotorPower != 0;
        case Offer::CurrentControl:
            return g_FeatCurrentLoop != 0;
        case Offer::ThreePhase:
            return g_MotorType23 != 0;
        case Offer::RuleP:
            // Either is enough: one of the two type bits, or the motor type flag that also decides
            // on the third phase trace.
            return (g_ControllerType & kCurrentLoopTypes) != 0 || g_MotorType23 != 0;
        case Offer::TempComp:
            return g_CapEtsTempComp != 0;
        case Offer::CurrentReduction:
            return fw >= kFirstFirmwareCurrentReduction;
        case Offer::Servo:
            return g_MotorType45 != 0;
        case Offer::Piezo:
            return g_PiezoStage != 0;
        case Offer::RuleD:
            return fw >= kFirstFirmwareCombined && ClosedLoopType();
        case Offer::RuleS:
            return fw >= kFirstFirmwareCombined && (g_MotorType45 != 0 || g_MotorType23 != 0);
    }
    return false;
}

bool ValidSignal(int signal) {
    return signal >= 0 && signal < kScopeSignalCount;
}

// The caller checks the signal first, as the index into the table is not checked here. The three
// exceptions hold up to and including their limit: signal 9 with firmware 1.45 gets "anain c10\r",
// where the c is literal text and no placeholder.
const char* QueryFormat(int signal, double firmware) {
    if (signal == 0 && firmware <= kFirstFirmwareEncampChannel) return "?encamp %c\r";
    if (signal == 2 && firmware <= kFirstFirmwareCtrdiffBare) return "?ctrdiff %c\r";
    if (signal == 9 && firmware <= kFirstFirmwareAnainVolts) return "anain c10\r";
    return kSignals[signal].query;
}

}  // namespace

bool ScopeSignalOffered(int signal) {
    return ValidSignal(signal) && Offered(kSignals[signal].offer);
}

// Signals not offered keep their place as "-", so that the position in the list remains the signal
// number.
std::vector<std::string> ScopeSignalList() {
    std::vector<std::string> list;
    for (int signal = 0; signal < kScopeSignalCount; ++signal)
        list.emplace_back(ScopeSignalOffered(signal) ? g_TextScopeSignals[static_cast<std::size_t>(signal)]
                                                     : "-");
    return list;
}

std::string ScopeQuery(int signal, int axis, double firmware) {
    if (!ValidSignal(signal)) return {};
    const std::string format = QueryFormat(signal, firmware);
    // Queries without an axis letter return before the axis is checked, so they work with any axis
    // value.
    if (format.find("%c") == std::string::npos) return format;
    // The limit of 3 keeps the index into "xyza" valid even if g_AxisCount were larger. Signal 7
    // on axis 2 gives "mrt z1\r".
    if (axis < 0 || axis > 3 || axis >= g_AxisCount) return {};
    char text[32];
    std::snprintf(text, sizeof text, format.c_str(), "xyza"[axis]);
    return text;
}

int ScopeTraceCount(int signal) {
    if (!ValidSignal(signal)) return 1;
    const int traces = kSignals[signal].traces;
    if (traces != kPhaseTraces) return traces;
    // The motor-current groups follow the motor type at the time of the call: three phases give
    // three traces, other motors two.
    return g_MotorType23 != 0 ? 3 : 2;
}

int ScopeValuePosition(int signal) {
    return ValidSignal(signal) ? kSignals[signal].position : 0;
}

ScopeScaleClass ScopeScales(int signal) {
    ScopeScaleClass scales;
    // The numbers are row indexes of kSignals. Rows 51 to 53 hold two traces, the others named
    // here three. For 60 and 64 traces 2 and 3 both leave the value scale, for 65 and 68 only
    // trace 3 does.
    scales.dualScale = signal >= 51 && signal <= 53;
    scales.separate2 = signal == 60 || signal == 64;
    scales.separate3 = scales.separate2 || signal == 65 || signal == 68;
    return scales;
}

std::string ScopeSignalUnit(int signal, int axis) {
    // Checked against the unit table's own size, as that is what gets indexed.
    if (signal < 0 || signal >= static_cast<int>(g_ScopeSignalUnits.size())) return {};
    const std::string unit = g_ScopeSignalUnits[static_cast<std::size_t>(signal)];
    if (unit != "*") return unit;
    if (axis < 0 || axis > 3) return {};
    // Recorded by the controller: in the unit it uses.
    return UnitName(PositionUnit(axis));
}
