// Motion and switches: moves, jogs, calibration and range measurement in time, the
// positions and status characters, soft limits, amplifiers and the STOP input.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

#include "sim/area.h"

namespace sim {
namespace {

constexpr std::size_t kMaxAxes = 4;

bool isStop(const Command& cmd) {
    return cmd.keyword == "a" && cmd.args.empty() && cmd.kind != '?';
}

class MotionArea : public Area {
  public:
    explicit MotionArea(ControllerState& s) : Area(s) {
        on("moa", kAction, &MotionArea::onMoa);
        on("mor", kAction, &MotionArea::onMor);
        on("moc", kAction, &MotionArea::onMoc);
        on("cal", kAction, &MotionArea::onCal);
        on("callrn", kAction, &MotionArea::onCal);
        on("rm", kAction, &MotionArea::onRm);
        on("a", kAction, &MotionArea::onAbort);
        on("speed", kAll, &MotionArea::onSpeed);
        on("sp", kAction, &MotionArea::onSpeed);
        on("pos", kAll, &MotionArea::onPos);
        on("posclr", kSet, &MotionArea::onPosClr);
        on("statusaxis", kRead, &MotionArea::onStatusAxis);
        on("statuslimit", kRead, &MotionArea::onStatusLimit);
        on("sta", kRead, &MotionArea::onSta);
        on("lim", kAll, &MotionArea::onLim);
        on("pa", kAll, &MotionArea::onPa);
        on("simstop", kAll, &MotionArea::onSimStop);
        on("swstate", kRead, &MotionArea::onSwState);
        on("isvel", kRead, &MotionArea::onIsVel);
        on("ctrstatus", kRead, &MotionArea::onCtrStatus);
    }

    void tick() override { s_.advance(); }
    void restart() override { calRuns_ = {}; }
    bool holdsInput() const override { return s_.holdingInput(); }

    bool interrupt(const Command& cmd) override {
        if (!isStop(cmd)) return false;
        s_.stopAll(true);
        return true;
    }

  private:
    std::array<unsigned, kMaxAxes> calRuns_{};

    // Axes named by the arguments, or every axis when none is named; nullopt after
    // setting the error.
    std::optional<std::vector<int>> namedAxes(const Command& cmd) {
        std::vector<int> axes;
        if (cmd.args.empty()) {
            for (int a = 0; a < s_.axisCount; ++a) axes.push_back(a);
            return axes;
        }
        for (const std::string& arg : cmd.args) {
            const auto t = parseAxisToken(arg);
            if (!t || !t->number.empty() || t->axis >= s_.axisCount) {
                s_.fail(kErrNoAxis);
                return std::nullopt;
            }
            axes.push_back(t->axis);
        }
        return axes;
    }

    // Either "axis value" (the value may be glued to the letter) or one value per axis
    // from X on; empty after setting the error.
    std::vector<std::pair<int, double>> axisValues(const Command& cmd) {
        std::vector<std::pair<int, double>> values;
        const auto axisToken = cmd.args.empty() ? std::nullopt : parseAxisToken(cmd.args[0]);
        if (axisToken) {
            const bool glued = !axisToken->number.empty();
            const auto v = parseNumber(glued ? axisToken->number : cmd.args.size() == 2 ? cmd.args[1] : "");
            if (cmd.args.size() != (glued ? 1u : 2u)) {
                s_.fail(kErrArgCount);
            } else if (axisToken->axis >= s_.axisCount) {
                s_.fail(kErrNoAxis);
            } else if (!v) {
                s_.fail(kErrRange);
            } else {
                values.emplace_back(axisToken->axis, *v);
            }
            return values;
        }
        if (cmd.args.empty() || static_cast<int>(cmd.args.size()) > s_.axisCount) {
            s_.fail(kErrArgCount);
            return values;
        }
        for (std::size_t i = 0; i < cmd.args.size(); ++i) {
            const auto v = parseNumber(cmd.args[i]);
            if (!v) {
                s_.fail(kErrRange);
                return {};
            }
            values.emplace_back(static_cast<int>(i), *v);
        }
        return values;
    }

    void relativeOrAbsolute(const Command& cmd, bool relative) {
        auto targets = axisValues(cmd);
        if (targets.empty()) return;
        for (auto& [a, v] : targets) {
            if (relative) v += s_.position(a);
            if (!s_.withinLimits(a, v)) return;
        }
        if (!s_.motionAllowed()) return;
        const int group = s_.beginGroup();
        for (const auto& [a, v] : targets) s_.startMove(a, v, group);
        s_.endGroupSetup(group);
    }

    void onMoa(const Command& cmd) { relativeOrAbsolute(cmd, false); }
    void onMor(const Command& cmd) { relativeOrAbsolute(cmd, true); }

    void onMoc(const Command& cmd) {
        const auto axes = namedAxes(cmd);
        if (!axes) return;
        for (int a : *axes) {
            if (!s_.measured[a]) return s_.fail(kErrNotExecutable);
        }
        if (!s_.motionAllowed()) return;
        const int group = s_.beginGroup();
        for (int a : *axes) {
            const double centre = (s_.mech[a].lowSwitch + s_.mech[a].highSwitch) / 2.0;
            s_.startMove(a, (centre - s_.zero[a]) * s_.unitPerRev(a), group);
        }
        s_.endGroupSetup(group);
    }

    // Starts a switch seek on every named axis: toward the zero-side switch for CAL,
    // the end switch for RM. The axes started; empty when nothing started.
    std::vector<int> startSeeks(const Command& cmd, bool toZero) {
        const auto axes = namedAxes(cmd);
        if (!axes || !s_.motionAllowed()) return {};
        const int group = s_.beginGroup();
        for (int a : *axes) s_.startSeek(a, toZero, group);
        s_.endGroupSetup(group);
        return *axes;
    }

    void onCal(const Command& cmd) {
        const auto axes = startSeeks(cmd, true);
        for (int a : axes) {
            const long scatter = runScatter(a);
            const long enc = wrapped(s_.params.axisNumber("simcallrnpos", a) + scatter, 65536);
            const long mot = wrapped(s_.params.axisNumber("simcallrnposmot", a) + scatter / 4, 16384);
            s_.params.setAxisValues("calposmot", a, {std::to_string(mot)});
            if (cmd.keyword != "callrn") continue;
            s_.params.setAxisValues("callrnpos", a, {std::to_string(enc)});
            s_.params.setAxisValues("callrnposmot", a, {std::to_string(mot)});
        }
    }

    // The switch is found a little apart each run: 0, +s, -s, +s/2, -s/2, then again.
    long runScatter(int a) {
        static constexpr double kSteps[] = {0.0, 1.0, -1.0, 0.5, -0.5};
        const double s = s_.params.globalNumber("simcallrnscatter");
        return std::lround(s * kSteps[calRuns_[static_cast<std::size_t>(a)]++ % 5]);
    }

    static long wrapped(double value, long period) {
        const long v = std::lround(value) % period;
        return v < 0 ? v + period : v;
    }

    void onRm(const Command& cmd) { startSeeks(cmd, false); }

    void onAbort(const Command&) { s_.stopAll(true); }

    // "!speed" runs each axis at a constant speed until 0, a stop or a switch; axes
    // whose joystick direction is 0 ignore it, not "sp". The list form takes four
    // values on every controller (the stop is "!speed 0 0 0 0"); those of absent axes
    // are ignored.
    void onSpeed(const Command& cmd) {
        if (cmd.kind == '?') return s_.emit(s_.perAxis([this](int a) { return fixed(s_.jogSpeed[a], 6); }));
        Command present = cmd;
        const bool list = !cmd.args.empty() && !parseAxisToken(cmd.args[0]);
        if (list && cmd.args.size() <= kMaxAxes && static_cast<int>(cmd.args.size()) > s_.axisCount)
            present.args.resize(static_cast<std::size_t>(s_.axisCount));
        const auto speeds = axisValues(present);
        if (speeds.empty()) return;
        const bool anyRunning =
            std::any_of(speeds.begin(), speeds.end(), [](auto& v) { return v.second != 0.0; });
        if (anyRunning && !s_.motionAllowed()) return;
        for (const auto& [a, v] : speeds) {
            if (cmd.keyword == "speed" && s_.params.axisNumber("joydir", a) == 0) continue;
            s_.jog(a, v);
        }
    }

    void onPos(const Command& cmd) {
        if (cmd.kind != '!') {
            if (cmd.args.empty()) return s_.emit(s_.perAxis([this](int a) { return readPosition(a); }));
            const int a = s_.axisArg(cmd, 0);
            if (a >= 0) s_.emit(readPosition(a));
            return;
        }
        for (const auto& [a, v] : axisValues(cmd)) s_.zero[a] = s_.axes[a].motor - v / s_.unitPerRev(a);
    }

    // Clears the named axes' positions to 0 where they stand.
    void onPosClr(const Command& cmd) {
        const auto axes = namedAxes(cmd);
        if (!axes) return;
        for (int a : *axes) s_.zero[a] = s_.axes[a].motor;
    }

    // With "encpos" on the axis reports its encoder's reading, which the spindle error
    // separates from the motor's position.
    std::string readPosition(int a) const {
        if (s_.params.axisNumber("encpos", a) == 0) return s_.formatPosition(a);
        return fixed(s_.position(a) + s_.spindleError(a), s_.positionDecimals(a));
    }

    void onStatusAxis(const Command&) { s_.emit(s_.statusChars() + ".-"); }

    // Characters 0-3 'A' for calibrated axes, 4-7 'D' for range-measured ones, then
    // the zero-side and end-side switch states.
    void onStatusLimit(const Command&) {
        std::string out(16, '-');
        for (int a = 0; a < s_.axisCount; ++a) {
            if (s_.calibrated[a]) out[a] = 'A';
            if (s_.measured[a]) out[4 + a] = 'D';
            if (s_.axes[a].motor <= s_.mech[a].lowSwitch) out[8 + a] = 'L';
            if (s_.axes[a].motor >= s_.mech[a].highSwitch) out[12 + a] = 'H';
        }
        s_.emit(out);
    }

    // One eight-digit hexadecimal word per axis (callers ignore replies under 8
    // characters): 0x100 calibrated, 0x200 range measured, 0x2000 CAL required.
    void onSta(const Command&) {
        s_.emit(s_.perAxis([this](int a) {
            unsigned word = 0;
            if (s_.calibrated[a]) word |= 0x100;
            if (s_.measured[a]) word |= 0x200;
            if (s_.params.axisNumber("calrequired", a) != 0) word |= 0x2000;
            char buf[16];
            std::snprintf(buf, sizeof buf, "%08x", word);
            return std::string(buf);
        }));
    }

    void onLim(const Command& cmd) {
        if (cmd.kind != '!') return s_.parameter(*findParam("lim"), cmd);
        const int a = s_.axisArg(cmd, 0);
        if (a < 0) return;
        std::vector<double> v;
        for (std::size_t i = 1; i < cmd.args.size(); ++i) {
            const auto n = parseNumber(cmd.args[i]);
            if (!n) return s_.fail(kErrRange);
            v.push_back(*n);
        }
        // One value raises the lower limit alone.
        if (v.size() == 1) v.push_back(s_.params.axisNumber("lim", a, 1));
        if (v.size() != 2) return s_.fail(kErrArgCount);
        if (v[0] > v[1]) return s_.fail(kErrRange);
        s_.params.setAxisValues("lim", a, {fixed(v[0], 6), fixed(v[1], 6)});
    }

    // "!pa 1" / "!pa2" switch the amplifiers on, "!pa 0" off; "?pa-1" tells per axis
    // whether the amplifier is off.
    void onPa(const Command& cmd) {
        if (cmd.kind != '!') {
            if (!cmd.args.empty() && cmd.args[0] == "-1")
                return s_.emit(s_.perAxis([this](int) { return std::string(s_.ampsOn ? "0" : "1"); }));
            return s_.emit(s_.ampsOn ? "1" : "0");
        }
        const auto v = cmd.args.size() == 1 ? parseInteger(cmd.args[0]) : std::nullopt;
        if (!v || *v < 0 || *v > 2) return s_.fail(cmd.args.size() == 1 ? kErrRange : kErrArgCount);
        s_.setAmplifiers(*v != 0);
    }

    // Simulator's own test input: "!simstop 1" activates the STOP input.
    void onSimStop(const Command& cmd) {
        if (cmd.kind == '?') return s_.emit(s_.stopInput ? "1" : "0");
        const auto v = cmd.args.size() == 1 ? parseInteger(cmd.args[0]) : std::nullopt;
        if (!v) return s_.fail(kErrArgCount);
        s_.setStopInput(*v != 0);
    }

    // Switch states as one number: E0 bit i, REF bit 4+i, EE bit 8+i.
    void onSwState(const Command&) {
        int mask = 0;
        for (int a = 0; a < s_.axisCount; ++a) {
            const double motor = s_.axes[a].motor;
            if (motor <= s_.mech[a].lowSwitch) mask |= 1 << a;
            if (std::fabs(motor) < 0.05) mask |= 1 << (4 + a);
            if (motor >= s_.mech[a].highSwitch) mask |= 1 << (8 + a);
        }
        s_.emit(std::to_string(mask));
    }

    void onIsVel(const Command& cmd) {
        auto mmPerSecond = [this](int a) {
            const double pitchPerGear = s_.params.axisNumber("pitch", a) / s_.params.axisNumber("gear", a);
            return fixed(s_.axes[a].velocity * pitchPerGear, 4);
        };
        if (cmd.args.empty()) return s_.emit(s_.perAxis(mmPerSecond));
        const int a = s_.axisArg(cmd, 0);
        if (a >= 0) s_.emit(mmPerSecond(a));
    }

    // The closed loop runs on an axis with a loop mode ("ctr") and its encoder ("enc") on.
    void onCtrStatus(const Command& cmd) {
        const bool pairs = !cmd.args.empty() && cmd.args[0] == "0";
        const auto t = cmd.args.empty() ? std::nullopt : parseAxisToken(cmd.args[0]);
        const auto on = [this](int a) {
            return s_.params.axisNumber("ctr", a) != 0 && s_.params.axisNumber("enc", a) != 0;
        };
        if (t) {
            const int a = s_.axisArg(cmd, 0);
            if (a >= 0) s_.emit(on(a) ? "1" : "0");
            return;
        }
        s_.emit(s_.perAxis([pairs, &on](int a) {
            return std::string(on(a) ? (pairs ? "1 1" : "1") : (pairs ? "0 0" : "0"));
        }));
    }
};

const AreaRegistration registered{"motion", kRankKeywords, makeArea<MotionArea>};

}  // namespace
}  // namespace sim
