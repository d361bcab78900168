// Scope signals: the motor, current, servo and encoder values the oscilloscope samples
// ("iscur", "servo", "mrt", ...). Each query answers one line of one to three numbers at
// once. Single values come as "value state" from firmware 1.715 on, the state's bit 0
// set while the axis moves. The values follow the axis's motion so that a plot of them
// shows the move.
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "sim/area.h"

namespace sim {
namespace {

constexpr double kFirstFirmwareState = 1.714999;
constexpr double kEncoderAmplitude = 0.6 * 31500.0;
constexpr double kEncoderPeriodRevs = 0.05;

class ScopeArea : public Area {
  public:
    explicit ScopeArea(ControllerState& s) : Area(s) {
        on("iscur", kRead, &ScopeArea::onIsCur);
        on("tempcomp", kRead, &ScopeArea::onTempComp);
        on("servo", kRead, &ScopeArea::onServo);
        on("pwmlevel", kRead, &ScopeArea::onPwmLevel);
    }

    // The encoder keywords belong to the encoder area; their one-axis forms are ours.
    bool handle(const Command& cmd) override {
        if (!isScopedEncoderQuery(cmd)) return Area::handle(cmd);
        if (cmd.keyword == "encamp") onEncAmp(cmd);
        if (cmd.keyword == "mrt") onMrt(cmd);
        if (cmd.keyword == "encrefstatusl") onEncRefStatus(cmd);
        return true;
    }

  private:
    // The axis of "x", "x1", "x 5" and the channel number after it (-1 when none).
    bool axisAndChannel(const Command& cmd, int& axis, long& channel) {
        const auto token = cmd.args.empty() ? std::nullopt : parseAxisToken(cmd.args[0]);
        if (!token || token->axis < 0 || token->axis >= s_.axisCount) {
            s_.fail(kErrNoAxis);
            return false;
        }
        axis = token->axis;
        channel = -1;
        const std::string number = !token->number.empty() ? token->number
                                   : cmd.args.size() > 1  ? cmd.args[1]
                                                          : "";
        if (number.empty()) return true;
        const auto n = parseInteger(number);
        if (!n) {
            s_.fail(kErrRange);
            return false;
        }
        channel = *n;
        return true;
    }

    bool statesReported() const { return std::atof(s_.profile.firmware.c_str()) > kFirstFirmwareState; }

    // A single value, with the axis's motor state where the firmware reports one.
    void single(int axis, double value, int decimals = 4) {
        std::string line = fixed(value, decimals);
        if (statesReported()) line += s_.axes[axis].moving() ? " 1" : " 0";
        s_.emit(line);
    }

    void numbers(std::initializer_list<double> values) {
        std::string line;
        for (double v : values) line += (line.empty() ? "" : " ") + fixed(v, 4);
        s_.emit(line);
    }

    double speed(int a) const { return s_.axes[a].velocity; }
    double phase(int a) const { return 2.0 * std::numbers::pi * s_.axes[a].motor / kEncoderPeriodRevs; }

    void onEncAmp(const Command& cmd) {
        int a = 0;
        long ch = 0;
        if (axisAndChannel(cmd, a, ch)) single(a, 85.0 + std::sin(phase(a)), 1);
    }

    void onMrt(const Command& cmd) {
        int a = 0;
        long ch = 0;
        if (!axisAndChannel(cmd, a, ch)) return;
        s_.emit(std::to_string(static_cast<int>(kEncoderAmplitude * std::sin(phase(a)))) + " " +
                std::to_string(static_cast<int>(kEncoderAmplitude * std::cos(phase(a)))));
    }

    void onEncRefStatus(const Command& cmd) {
        int a = 0;
        long ch = 0;
        if (axisAndChannel(cmd, a, ch))
            single(a, std::fabs(std::fmod(s_.axes[a].motor, 1.0)) < 0.02 ? 1.0 : 0.0, 0);
    }

    // Channel 1-5: the three phases (measured, targeted, difference, PWM, integral);
    // without a channel the current reduction applied.
    void onIsCur(const Command& cmd) {
        int a = 0;
        long ch = 0;
        if (!axisAndChannel(cmd, a, ch)) return;
        if (ch < 0) return single(a, s_.axes[a].moving() ? 1.2 : 0.6);
        const double amplitude = 0.4 + 0.2 * std::fabs(speed(a)) + 0.1 * ch;
        const double p = phase(a) / 8.0;
        numbers({amplitude * std::sin(p), amplitude * std::sin(p + 2.094), amplitude * std::sin(p + 4.189)});
    }

    void onTempComp(const Command& cmd) {
        int a = 0;
        long ch = 0;
        if (axisAndChannel(cmd, a, ch)) single(a, ch == 8 ? 23.5 : 0.12);
    }

    // Channels 1-23 one value; 50-51 the value and the axis velocity; 52-60 three values.
    void onServo(const Command& cmd) {
        int a = 0;
        long ch = 0;
        if (!axisAndChannel(cmd, a, ch)) return;
        const double v = speed(a);
        if (ch >= 52) return numbers({0.001 * v + 0.0001 * ch, 0.5 * v, 0.2 * v + 1.0});
        if (ch >= 50) return numbers({10.0 * v + 5.0, v});
        single(a, 0.1 * ch + 2.0 * v);
    }

    void onPwmLevel(const Command& cmd) {
        int a = 0;
        long ch = 0;
        if (axisAndChannel(cmd, a, ch)) single(a, s_.axes[a].moving() ? 60.0 : 20.0, 1);
    }
};

const AreaRegistration registered{"scope", kRankKeywords, makeArea<ScopeArea>};

}  // namespace
}  // namespace sim
