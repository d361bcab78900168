// Encoder signals: amplitudes, raw sine and cosine samples, their offsets and ratio,
// hardware counters, the reference-mark, NAS and error flags. Sine and cosine follow
// the axis position over the signal period ("encperiod", mm) at the amplitude, offsets,
// ratio and noise a test sets through the control channel ("encoder ...").
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>

#include "sim/area.h"

namespace sim {
namespace {

constexpr double kFullScale = 31500.0;
constexpr int kSampleLines = 10;

class EncoderArea : public Area {
  public:
    explicit EncoderArea(ControllerState& s) : Area(s) {
        on("encamp", kQuery, &EncoderArea::onAmplitude);
        on("mrt", kRead, &EncoderArea::onSamples);
        on("mro", kQuery, &EncoderArea::onOffsets);
        on("mra", kQuery, &EncoderArea::onRatios);
        on("hwcount", kQuery, &EncoderArea::onCounters);
        on("encrefstatusl", kQuery, &EncoderArea::onRefStatus);
        on("encrefstatus", kQuery, &EncoderArea::onRefStatus);
        on("encnasstatus", kQuery, &EncoderArea::onNasStatus);
        on("encerr", kQuery | kSet, &EncoderArea::onError);
    }

    // One axis's samples for the oscilloscope are the scope area's.
    bool handle(const Command& cmd) override { return !isScopedEncoderQuery(cmd) && Area::handle(cmd); }

  private:
    const EncoderChannel& channel(int a) const { return s_.encoder.axes[static_cast<std::size_t>(a)]; }

    // Travel of the axis in mm from its power-up place, where the reference mark lies.
    double travel(int a) const {
        return s_.axes[a].motor * s_.params.axisNumber("pitch", a) / s_.params.axisNumber("gear", a);
    }
    double phase(int a) const {
        const double period = s_.params.axisNumber("encperiod", a);
        return 2.0 * std::numbers::pi * travel(a) / (period > 0.0 ? period : 1.0);
    }
    int jitter(int a) {
        const int n = channel(a).noise;
        if (n <= 0) return 0;
        seed_ = seed_ * 1103515245u + 12345u;
        return static_cast<int>((seed_ >> 16) % static_cast<unsigned>(2 * n + 1)) - n;
    }
    std::string samples() {
        s_.advance();
        std::string out;
        for (int a = 0; a < s_.axisCount; ++a) {
            const EncoderChannel& c = channel(a);
            const double cosAmp = c.amplitude / 100.0 * kFullScale;
            const double sinAmp = cosAmp * c.ratio;
            const int sine =
                static_cast<int>(std::lround(sinAmp * std::sin(phase(a)))) + c.offsetSin + jitter(a);
            const int cosine =
                static_cast<int>(std::lround(cosAmp * std::cos(phase(a)))) + c.offsetCos + jitter(a);
            out += (a ? " " : "") + std::to_string(sine) + " " + std::to_string(cosine);
        }
        return out;
    }
    std::string each(const std::function<std::string(int)>& value) const { return s_.perAxis(value); }

    void onAmplitude(const Command&) {
        s_.advance();
        s_.emit(each([this](int a) { return std::to_string(std::lround(channel(a).amplitude)); }));
    }
    // "mrt1" one line of samples, "mrt10" ten, "?mrt" ten; the count read by its value
    // ("mrt 01", "mrt +10").
    void onSamples(const Command& cmd) {
        const std::optional<long> count = cmd.args.size() == 1 ? parseInteger(cmd.args[0]) : std::nullopt;
        const bool ten = cmd.kind == '?' ? cmd.args.empty() : count.has_value() && *count == 10;
        const bool one = count.has_value() && *count == 1;
        if (!ten && !one) return s_.fail(kErrArgCount);
        for (int line = 0; line < (ten ? kSampleLines : 1); ++line) s_.emit(samples());
    }
    void onOffsets(const Command&) {
        std::string out;
        for (int a = 0; a < s_.axisCount; ++a)
            out += (a ? " " : "") + std::to_string(channel(a).offsetSin) + " " +
                   std::to_string(channel(a).offsetCos);
        s_.emit(out);
    }
    void onRatios(const Command&) {
        s_.emit(each([this](int a) { return fixed(channel(a).ratio, 3); }));
    }
    // Four counts per signal period.
    void onCounters(const Command&) {
        s_.advance();
        s_.emit(each([this](int a) {
            return std::to_string(std::lround(4.0 * phase(a) / (2.0 * std::numbers::pi)));
        }));
    }
    // The mark is seen within half a signal period of the power-up place.
    void onRefStatus(const Command&) {
        s_.advance();
        s_.emit(each([this](int a) { return std::fabs(phase(a)) < std::numbers::pi ? "1" : "0"; }));
    }
    void onNasStatus(const Command&) {
        s_.emit(each([this](int a) { return channel(a).nas ? "1" : "0"; }));
    }
    // "?encerr" one character per axis; "!encerr AXIS 0" clears the axis's error.
    void onError(const Command& cmd) {
        if (cmd.kind == '?') return s_.emit(each([this](int a) { return channel(a).error ? "e" : "0"; }));
        if (cmd.args.size() != 2) return s_.fail(kErrArgCount);
        const int a = s_.axisArg(cmd, 0);
        if (a < 0) return;
        if (cmd.args[1] != "0") return s_.fail(kErrRange);
        s_.encoder.axes[static_cast<std::size_t>(a)].error = false;
    }

    unsigned seed_ = 12345u;
};

const AreaRegistration registered{"encoder", kRankKeywords, makeArea<EncoderArea>};

}  // namespace
}  // namespace sim
