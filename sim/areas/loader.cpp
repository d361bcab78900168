// Slide loader: whether one is configured and its configuration flags 1-15, its
// parameters ("pqpar"), their copy in the stage memory ("!etspqsave", "!etspqclr"), the
// gripper and the loader's sequences (eject, put and get a slide, sensor measurement),
// which take their time and hold the following input meanwhile. Errors of the
// sequences come from the faults (e.g. "getslide:error=13").
#include <array>
#include <chrono>

#include "sim/area.h"

namespace sim {
namespace {

constexpr long kEtsBit = 0x80000;
constexpr int kLoaderParams = 29;
// The parameters that are whole numbers.
constexpr bool isInteger(int n) {
    return (n >= 15 && n <= 18) || n == 25 || n == 26;
}

class LoaderArea : public Area {
  public:
    explicit LoaderArea(ControllerState& s) : Area(s), configured_(s.profile.loader) {
        // The profile gives flags 15, 14, 13, 12 in this order.
        for (std::size_t i = 0; i < 4 && i < s.profile.loaderFlags.size(); ++i)
            flags_[15 - i] = s.profile.loaderFlags[i] == '1';
        on("configpq", kAll, &LoaderArea::onConfig);
        on("pqpar", kQuery | kSet, &LoaderArea::onParameter);
        on("etspqsave", kAction, &LoaderArea::onEtsSave);
        on("etspqclr", kAction, &LoaderArea::onEtsClear);
        on("gripper", kQuery | kSet, &LoaderArea::onGripper);
        on("eject", kAction, &LoaderArea::onSequence);
        on("putslide", kAction, &LoaderArea::onSequence);
        on("getslide", kAction, &LoaderArea::onGetSlide);
        on("sensorz", kAll, &LoaderArea::onSensorZ);
        on("simpqtime", kSet, &LoaderArea::onSequenceTime);
    }

    void restart() override {
        working_ = stored_;
        gripper_ = "-1";
    }

    bool holdsInput() const override { return s_.now() < busyUntil_; }

  private:
    // "?configpq" tells whether a slide loader is configured, "!configpq 0|1" switches its
    // behaviour; "?configpq n" and "!configpq n 0|1" read and set flag n.
    void onConfig(const Command& cmd) {
        if (cmd.kind == '!') return setConfig(cmd);
        if (cmd.args.empty()) return s_.emit(configured_ ? "1" : "0");
        const auto n = parseInteger(cmd.args[0]);
        if (!n || *n < 1 || *n > 15) return s_.fail(kErrRange);
        s_.emit(flags_[static_cast<std::size_t>(*n)] ? "1" : "0");
    }

    void setConfig(const Command& cmd) {
        const auto v0 = cmd.args.empty() ? std::nullopt : parseInteger(cmd.args[0]);
        if (!v0 || cmd.args.size() > 2) return s_.fail(cmd.args.size() > 2 ? kErrArgCount : kErrRange);
        if (cmd.args.size() == 1) {
            configured_ = *v0 != 0;
            return;
        }
        const auto v1 = parseInteger(cmd.args[1]);
        if (!v1 || *v0 < 1 || *v0 > 15) return s_.fail(kErrRange);
        flags_[static_cast<std::size_t>(*v0)] = *v1 != 0;
    }

    // "?pqpar n" and "!pqpar n v" for the parameters the controller holds.
    void onParameter(const Command& cmd) {
        const std::size_t expected = cmd.kind == '?' ? 1 : 2;
        if (cmd.args.size() != expected) return s_.fail(kErrArgCount);
        const auto n = parseInteger(cmd.args[0]);
        if (!n || *n < 0 || *n >= std::min(s_.profile.loaderParams, kLoaderParams)) return s_.fail(kErrRange);
        const auto index = static_cast<std::size_t>(*n);
        if (cmd.kind == '?')
            return s_.emit(isInteger(static_cast<int>(*n)) ? fixed(working_[index], 0)
                                                           : fixed(working_[index], 6));
        const auto v = parseNumber(cmd.args[1]);
        if (!v) return s_.fail(kErrRange);
        working_[index] = *v;
    }

    bool hasEts() const { return (s_.profile.det & kEtsBit) != 0; }

    void onEtsSave(const Command&) {
        if (!hasEts()) return s_.fail(kErrNotExecutable);
        stored_ = working_;
    }

    void onEtsClear(const Command&) {
        if (!hasEts()) return s_.fail(kErrNotExecutable);
        stored_ = {};
    }

    // "?gripper" is "-1" until the gripper was set after power-up.
    void onGripper(const Command& cmd) {
        if (cmd.kind == '?') return s_.emit(gripper_);
        if (cmd.args.size() != 4) return s_.fail(kErrArgCount);
        gripper_ = cmd.rest;
    }

    void onSequence(const Command&) { busyUntil_ = s_.now() + sequenceTime_; }

    void onGetSlide(const Command& cmd) {
        if (cmd.args.size() != 2) return s_.fail(kErrArgCount);
        const auto column = parseInteger(cmd.args[0]);
        const auto row = parseInteger(cmd.args[1]);
        if (!column || !row || *column < 0 || *row < 0) return s_.fail(kErrRange);
        onSequence(cmd);
    }

    // "!sensorz" measures the four sensors; "?sensorz" reports them, one line each.
    void onSensorZ(const Command& cmd) {
        if (cmd.kind != '?') return onSequence(cmd);
        for (std::size_t i = 0; i < sensors_.size(); ++i)
            s_.emit("Sensor " + std::to_string(i + 1) + " = " + fixed(sensors_[i], 4));
    }

    // Simulator only: how long each sequence takes, in milliseconds.
    void onSequenceTime(const Command& cmd) {
        const auto ms = cmd.args.size() == 1 ? parseInteger(cmd.args[0]) : std::nullopt;
        if (!ms || *ms < 0) return s_.fail(kErrRange);
        sequenceTime_ = std::chrono::milliseconds(*ms);
    }

    bool configured_;
    std::array<bool, 16> flags_{};
    std::array<double, kLoaderParams> working_{};
    std::array<double, kLoaderParams> stored_{};
    std::string gripper_ = "-1";
    std::array<double, 4> sensors_{12.3456, 12.4011, 12.2987, 12.3502};
    std::chrono::milliseconds sequenceTime_{1500};
    TimePoint busyUntil_{};
};

const AreaRegistration registered{"loader", kRankKeywords, makeArea<LoaderArea>};

}  // namespace
}  // namespace sim
