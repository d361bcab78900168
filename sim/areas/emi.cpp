// The interference test's records: encoder noise ("!encnoise", "?encnoise"), the I/O
// record of input changes, supply noise and overloads ("!emvdata", "?emvdata"), the ETS
// inputs ("?etsgetio -1"), and the continuous moves between the soft limits
// ("!limmove", "!randmove"). What the records hold is test input:
//   "!simencnoise x SIN COS POS"  the noise of an axis while recording
//   "!simemvdata I V"             record value I (0-21) becomes V; while recording, a
//                                 change of a state value (0 I/O card 1, 4 limit
//                                 switches) sets its bits in the change value after it
//   "!simetsin V"                 the ETS inputs (bits 0-2)
#include <array>
#include <string>

#include "sim/area.h"

namespace sim {
namespace {

constexpr std::size_t kRecordSize = 22;
constexpr std::size_t kIo1State = 0, kIo1Change = 1, kLimitState = 4, kLimitChange = 5;

class EmiArea : public Area {
  public:
    explicit EmiArea(ControllerState& s) : Area(s) {
        on("encnoise", kAll, &EmiArea::onEncNoise);
        on("emvdata", kAll, &EmiArea::onEmvData);
        on("etsgetio", kRead, &EmiArea::onEtsGetIo);
        on("limmove", kAll, &EmiArea::onLimMove);
        on("randmove", kAll, &EmiArea::onRandMove);
        on("simencnoise", kSet, &EmiArea::onSimEncNoise);
        on("simemvdata", kSet, &EmiArea::onSimEmvData);
        on("simetsin", kSet, &EmiArea::onSimEtsIn);
    }

    void restart() override {
        noiseMode_ = 0;
        recording_ = false;
        limMove_ = randMove_ = "0 0 0 0";
    }

  private:
    // 0 stop, 1 reset, 2 start, 3 start with the averaging filter.
    void onEncNoise(const Command& cmd) {
        if (cmd.kind == '?') {
            std::string out;
            for (int a = 0; a < 4; ++a) {
                for (const std::string& v : noise_[static_cast<std::size_t>(a)])
                    out += (out.empty() ? "" : " ") + (noiseMode_ >= 2 ? v : "0");
            }
            return s_.emit(out);
        }
        const auto mode = cmd.args.size() == 1 ? parseInteger(cmd.args[0]) : std::nullopt;
        if (!mode || *mode < 0 || *mode > 3) return s_.fail(cmd.args.size() == 1 ? kErrRange : kErrArgCount);
        if (*mode != 1) noiseMode_ = static_cast<int>(*mode);
    }

    // 0 stop, 1 reset the changes, 2 start.
    void onEmvData(const Command& cmd) {
        if (cmd.kind == '?') {
            std::string out;
            for (int v : record_) out += (out.empty() ? "" : " ") + std::to_string(v);
            return s_.emit(out);
        }
        const auto mode = cmd.args.size() == 1 ? parseInteger(cmd.args[0]) : std::nullopt;
        if (!mode || *mode < 0 || *mode > 2) return s_.fail(cmd.args.size() == 1 ? kErrRange : kErrArgCount);
        if (*mode == 0) recording_ = false;
        if (*mode == 2) recording_ = true;
        if (*mode >= 1) {
            for (std::size_t i :
                 {kIo1Change, kLimitChange, std::size_t{2}, std::size_t{7}, std::size_t{9}, std::size_t{21}})
                record_[i] = 0;
        }
    }

    void onEtsGetIo(const Command& cmd) {
        if (cmd.args.size() != 1 || cmd.args[0] != "-1") return s_.fail(kErrRange);
        s_.emit(std::to_string(etsInputs_));
    }

    void onLimMove(const Command& cmd) { fourFlags(cmd, limMove_); }
    void onRandMove(const Command& cmd) { fourFlags(cmd, randMove_); }

    void fourFlags(const Command& cmd, std::string& flags) {
        if (cmd.kind == '?') return s_.emit(flags);
        if (cmd.args.size() != 4) return s_.fail(kErrArgCount);
        flags = cmd.rest;
    }

    void onSimEncNoise(const Command& cmd) {
        const int a = s_.axisArg(cmd, 0);
        if (a < 0) return;
        if (cmd.args.size() != 4) return s_.fail(kErrArgCount);
        noise_[static_cast<std::size_t>(a)] = {cmd.args[1], cmd.args[2], cmd.args[3]};
    }

    void onSimEmvData(const Command& cmd) {
        const auto index = cmd.args.size() == 2 ? parseInteger(cmd.args[0]) : std::nullopt;
        const auto value = cmd.args.size() == 2 ? parseInteger(cmd.args[1]) : std::nullopt;
        if (!index || !value || *index < 0 || *index >= static_cast<long>(kRecordSize))
            return s_.fail(kErrRange);
        const auto i = static_cast<std::size_t>(*index);
        const int v = static_cast<int>(*value);
        if (recording_ && (i == kIo1State || i == kLimitState)) record_[i + 1] |= record_[i] ^ v;
        record_[i] = v;
    }

    void onSimEtsIn(const Command& cmd) {
        const auto v = cmd.args.size() == 1 ? parseInteger(cmd.args[0]) : std::nullopt;
        if (!v || *v < 0 || *v > 7) return s_.fail(kErrRange);
        etsInputs_ = static_cast<int>(*v);
    }

    int noiseMode_ = 0;
    std::array<std::array<std::string, 3>, 4> noise_{
        {{"0", "0", "0"}, {"0", "0", "0"}, {"0", "0", "0"}, {"0", "0", "0"}}};
    bool recording_ = false;
    std::array<int, kRecordSize> record_{};
    int etsInputs_ = 0;
    std::string limMove_ = "0 0 0 0";
    std::string randMove_ = "0 0 0 0";
};

const AreaRegistration registered{"emi", kRankKeywords, makeArea<EmiArea>};

}  // namespace
}  // namespace sim
