// Pitch compensation: the five values per axis the controller compensates its spindle with
// ("!pitchcomp x lin amp ph ga gp"; fewer values leave the rest 0, so "!pitchcomp x 0"
// switches it off), and the spindle's own error as a test input: "!simspindle x lin amp ph"
// (µm per 100 mm, µm peak to peak, revolutions), which the encoder's readings show: "?pos"
// with "encpos" on, and "?ctrdiff", the motor's lead over the encoder since the end of the
// axis's last CAL or RM, where the controller takes the two as agreeing.
#include <array>

#include "sim/area.h"

namespace sim {
namespace {

constexpr int kPitchCompValues = 5;
constexpr double kBig = 1e9;

const ParamDef kPitchCompParams[] = {
    {"pitchcomp", Scope::Axis, Type::Real, kPitchCompValues, "0 0 0 0 0", -kBig, kBig},
};

class PitchCompArea : public Area {
  public:
    explicit PitchCompArea(ControllerState& s) : Area(s) {
        on("pitchcomp", kAll, &PitchCompArea::onPitchComp);
        on("simspindle", kAll, &PitchCompArea::onSimSpindle);
        on("ctrdiff", kRead, &PitchCompArea::onCtrDiff);
        s_.runEndListeners.push_back([this](int axis, char status) {
            if (status == 'A' || status == 'D')
                reference_[static_cast<std::size_t>(axis)] = s_.spindleError(axis);
        });
    }

  private:
    void onPitchComp(const Command& cmd) {
        const ParamDef& def = *findParam("pitchcomp");
        if (cmd.kind != '!' || cmd.args.size() < 2 || cmd.args.size() > kPitchCompValues + 1)
            return s_.parameter(def, cmd);
        const int a = s_.axisArg(cmd, 0);
        if (a < 0) return;
        std::vector<std::string> values(kPitchCompValues, "0");
        for (std::size_t i = 1; i < cmd.args.size(); ++i) {
            const auto v = parseNumber(cmd.args[i]);
            if (!v) return s_.fail(kErrRange);
            values[i - 1] = cmd.args[i];
        }
        s_.params.setAxisValues("pitchcomp", a, values);
    }

    void onCtrDiff(const Command& cmd) {
        const int a = s_.axisArg(cmd, 0);
        if (a < 0) return;
        const double lead = reference_[static_cast<std::size_t>(a)] - s_.spindleError(a);
        s_.emit(fixed(lead, s_.positionDecimals(a)));
    }

    void onSimSpindle(const Command& cmd) {
        const int a = s_.axisArg(cmd, 0);
        if (a < 0) return;
        auto& e = s_.spindle[static_cast<std::size_t>(a)];
        if (cmd.kind == '?') return s_.emit(fixed(e.lin, 6) + " " + fixed(e.amp, 6) + " " + fixed(e.ph, 6));
        if (cmd.args.size() != 4) return s_.fail(kErrArgCount);
        double v[3] = {};
        for (int i = 0; i < 3; ++i) {
            const auto n = parseNumber(cmd.args[static_cast<std::size_t>(i) + 1]);
            if (!n) return s_.fail(kErrRange);
            v[i] = *n;
        }
        e = {v[0], v[1], v[2]};
    }

    std::array<double, 4> reference_{};
};

const ParamTable registeredParams{kPitchCompParams};
const AreaRegistration registered{"pitchcomp", kRankKeywords, makeArea<PitchCompArea>};

}  // namespace
}  // namespace sim
