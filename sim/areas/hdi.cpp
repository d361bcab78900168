// The input device as its diagnosis sees it: the amplitudes of a coaxial drive, the latched
// keys, the speed indices of the axes and of the multi-function wheel and the wheel's
// position count. The device's identity and the wheel count are the info area's ("hdi",
// "zwheel"), the raw channels the I/O area's ("anain"), the keys held now the I/O area's
// "key". Tests plug a device, hold keys and set the readings with keywords of the
// simulator's own ("!simhdi", "!simkey", "!simhdiamp", "!simhdisi", "!simzw").
#include <array>

#include "sim/area.h"

namespace sim {
namespace {

class HdiArea : public Area {
  public:
    explicit HdiArea(ControllerState& s) : Area(s) {
        on("hdiamp", kRead, &HdiArea::onAmplitude);
        on("keyl", kAll, &HdiArea::onLatchedKeys);
        on("hdisi", kRead, &HdiArea::onSpeedIndices);
        on("hdisiw", kRead, &HdiArea::onWheelSpeedIndex);
        on("zwpos", kRead, &HdiArea::onWheelPosition);
        on("simhdi", kSet, &HdiArea::onSimDevice);
        on("simkey", kSet, &HdiArea::onSimKey);
        on("simhdiamp", kSet, &HdiArea::onSimAmplitude);
        on("simhdisi", kSet, &HdiArea::onSimSpeedIndices);
        on("simzw", kSet, &HdiArea::onSimWheel);
    }

  private:
    void onAmplitude(const Command&) {
        s_.emit(std::to_string(amplitude_[0]) + " " + std::to_string(amplitude_[1]));
    }

    // "keyl": a key reads 1 while held or once pressed since "!keyl", which clears the latch
    // of every released key.
    void onLatchedKeys(const Command& cmd) {
        if (!cmd.args.empty()) return s_.fail(kErrArgCount);
        if (cmd.kind == '!') {
            s_.hdiKeyLatch = s_.hdiKeys;
            return;
        }
        std::string states;
        for (std::size_t k = 0; k < 4; ++k)
            states += std::string(k > 0 ? " " : "") + (s_.hdiKeys[k] || s_.hdiKeyLatch[k] ? "1" : "0");
        s_.emit(states);
    }

    void onSpeedIndices(const Command&) {
        s_.emit(
            s_.perAxis([this](int a) { return std::to_string(speedIndex_[static_cast<std::size_t>(a)]); }));
    }
    void onWheelSpeedIndex(const Command&) { s_.emit(std::to_string(wheelIndex_)); }
    void onWheelPosition(const Command&) { s_.emit(std::to_string(wheelCount_)); }

    // The integer arguments of a setting, when there are |least| to |most| of them.
    std::optional<std::vector<long>> integers(const Command& cmd, std::size_t least, std::size_t most) {
        if (cmd.args.size() < least || cmd.args.size() > most) {
            s_.fail(kErrArgCount);
            return std::nullopt;
        }
        std::vector<long> values;
        for (const std::string& a : cmd.args) {
            const auto v = parseInteger(a);
            if (!v) {
                s_.fail(kErrRange);
                return std::nullopt;
            }
            values.push_back(*v);
        }
        return values;
    }

    // "!simhdi id n [wheels]": the device plugged in, as "hdi" reports it (id -1: none), and
    // the number of multi-function wheels ("zwheel").
    void onSimDevice(const Command& cmd) {
        const auto v = integers(cmd, 2, 3);
        if (!v) return;
        s_.profile.inputDevice = std::to_string((*v)[0]) + " " + std::to_string((*v)[1]);
        if (v->size() == 3) s_.profile.zWheel = static_cast<int>((*v)[2]);
    }

    // "!simkey n 0|1": key Fn released or held.
    void onSimKey(const Command& cmd) {
        const auto v = integers(cmd, 2, 2);
        if (!v) return;
        if ((*v)[0] < 1 || (*v)[0] > 4) return s_.fail(kErrRange);
        s_.setHdiKey(static_cast<int>((*v)[0]), (*v)[1] != 0);
    }

    // "!simhdiamp x y": the coaxial drive's amplitudes in percent.
    void onSimAmplitude(const Command& cmd) {
        const auto v = integers(cmd, 2, 2);
        if (!v) return;
        amplitude_ = {(*v)[0], (*v)[1]};
    }

    // "!simhdisi x [y z a]": the speed index of each axis.
    void onSimSpeedIndices(const Command& cmd) {
        const auto v = integers(cmd, 1, 4);
        if (!v) return;
        for (std::size_t a = 0; a < v->size(); ++a) speedIndex_[a] = (*v)[a];
    }

    // "!simzw index count": the wheel's speed index and position count.
    void onSimWheel(const Command& cmd) {
        const auto v = integers(cmd, 2, 2);
        if (!v) return;
        wheelIndex_ = (*v)[0];
        wheelCount_ = (*v)[1];
    }

    std::array<long, 2> amplitude_{0, 0};
    std::array<long, 4> speedIndex_{1, 1, 1, 1};
    long wheelIndex_ = 1;
    long wheelCount_ = 0;
};

const AreaRegistration registered{"hdi", kRankKeywords, makeArea<HdiArea>};

}  // namespace
}  // namespace sim
