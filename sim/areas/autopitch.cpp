// Automatic pitch measurement: a CAL of an axis whose "autopitch" is on measures the
// spindle's true pitch and takes it as the axis's pitch. "?pitch x n" answers the pitch
// with n decimals. The true pitch is a test input: "!simpitch x 1.25" ("?simpitch x");
// until it is set the measurement finds the pitch in use.
#include <array>
#include <optional>

#include "sim/area.h"

namespace sim {
namespace {

constexpr int kMaxDecimals = 16;

class AutoPitchArea : public Area {
  public:
    explicit AutoPitchArea(ControllerState& s) : Area(s) {
        on("pitch", kAll, &AutoPitchArea::onPitch);
        on("simpitch", kAll, &AutoPitchArea::onSimPitch);
        s_.runEndListeners.push_back([this](int axis, char status) { onRunEnd(axis, status); });
    }

  private:
    void onRunEnd(int axis, char status) {
        if (status != 'A' || s_.params.axisNumber("autopitch", axis) == 0) return;
        const auto pitch = truePitch_[static_cast<std::size_t>(axis)];
        if (pitch) s_.params.setAxisValues("pitch", axis, {fixed(*pitch, 12)});
    }

    void onPitch(const Command& cmd) {
        if (cmd.kind != '?' || cmd.args.size() != 2) return s_.parameter(*findParam("pitch"), cmd);
        const int a = s_.axisArg(cmd, 0);
        const auto decimals = parseInteger(cmd.args[1]);
        if (a < 0) return;
        if (!decimals || *decimals < 0 || *decimals > kMaxDecimals) return s_.fail(kErrRange);
        s_.emit(fixed(s_.params.axisNumber("pitch", a), static_cast<int>(*decimals)));
    }

    void onSimPitch(const Command& cmd) {
        const int a = s_.axisArg(cmd, 0);
        if (a < 0) return;
        auto& pitch = truePitch_[static_cast<std::size_t>(a)];
        if (cmd.kind == '?') return s_.emit(fixed(pitch.value_or(s_.params.axisNumber("pitch", a)), 12));
        const auto v = cmd.args.size() == 2 ? parseNumber(cmd.args[1]) : std::nullopt;
        if (!v || *v <= 0.0) return s_.fail(cmd.args.size() == 2 ? kErrRange : kErrArgCount);
        pitch = *v;
    }

    std::array<std::optional<double>, 4> truePitch_{};
};

const AreaRegistration registered{"autopitch", kRankKeywords, makeArea<AutoPitchArea>};

}  // namespace
}  // namespace sim
