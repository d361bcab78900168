// The moving axes of the auxiliary (Ovra) module: moves to a target ("xma1 12.5",
// "xmr2 -1"), calibration to the lower switch ("xcal1"), range measure to the upper one
// ("xrm1"), speed moves ("xsp2 2.5", "xsp2 0"), stop ("xa3"), setting a position
// ("!xp1 0"), the latched stop state ("!xstop0"), the positions ("xp" from module
// firmware 1.004 on, "xp1" to "xp3" always) and the status word ("xstb": four groups of
// eight bits, most significant first: bits 7-0, 15-8, 23-16, 31-24). Without the module
// (no "?det" bit 0x100000) the keywords are unknown.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "sim/area.h"

namespace sim {
namespace {

constexpr long kModuleBit = 0x100000;
constexpr double kTravel = 50.0;     // mm between the two switches
constexpr double kMoveSpeed = 20.0;  // mm/s of positioning, CAL and RM

struct ModuleAxis {
    double pos = 10.0;  // mm from the lower switch
    double target = 10.0;
    double speed = 0.0;  // mm/s of a speed move, 0 when none
    bool moving = false;
};

class AuxModuleMotionArea : public Area {
  public:
    explicit AuxModuleMotionArea(ControllerState& s) : Area(s), last_(s.now()) {
        on("xstb", kRead, &AuxModuleMotionArea::onStatus);
        on("xp", kAll, &AuxModuleMotionArea::onPosition);
        on("xma", kBare, &AuxModuleMotionArea::onMoveAbs);
        on("xmr", kBare, &AuxModuleMotionArea::onMoveRel);
        on("xcal", kBare, &AuxModuleMotionArea::onCal);
        on("xrm", kBare, &AuxModuleMotionArea::onRm);
        on("xa", kBare, &AuxModuleMotionArea::onStop);
        on("xsp", kBare, &AuxModuleMotionArea::onSpeed);
        on("xstop", kSet, &AuxModuleMotionArea::onClearStop);
    }

    bool handle(const Command& cmd) override {
        static const char* const kWords[] = {"xstb", "xp", "xma", "xmr", "xcal", "xrm", "xa", "xsp", "xstop"};
        if (std::find(std::begin(kWords), std::end(kWords), cmd.keyword) == std::end(kWords)) return false;
        if ((s_.profile.det & kModuleBit) == 0) {
            s_.fail(kErrUnknownKeyword);
            return true;
        }
        advance();
        return Area::handle(cmd);
    }

    void tick() override { advance(); }

    void restart() override {
        axes_ = {};
        stopState_ = false;
        last_ = s_.now();
    }

  private:
    // Brings every axis up to the clock.
    void advance() {
        const TimePoint now = s_.now();
        const double seconds = std::chrono::duration<double>(now - last_).count();
        last_ = now;
        for (ModuleAxis& a : axes_) {
            if (!a.moving) continue;
            if (a.speed != 0.0) {
                a.pos = std::clamp(a.pos + a.speed * seconds, 0.0, kTravel);
                if (a.pos <= 0.0 || a.pos >= kTravel) Halt(a);
                continue;
            }
            const double step = kMoveSpeed * seconds;
            if (std::abs(a.target - a.pos) <= step) {
                a.pos = a.target;
                Halt(a);
            } else {
                a.pos += a.target > a.pos ? step : -step;
            }
        }
    }

    static void Halt(ModuleAxis& a) {
        a.moving = false;
        a.speed = 0.0;
    }

    // The axis 1 to 3 of the first argument, or nullptr after refusing the line.
    ModuleAxis* axisOf(const Command& cmd) {
        const auto n = cmd.args.empty() ? std::nullopt : parseInteger(cmd.args.front());
        if (!n || *n < 1 || *n > 3) {
            s_.fail(cmd.args.empty() ? kErrArgCount : kErrRange);
            return nullptr;
        }
        return &axes_[static_cast<std::size_t>(*n - 1)];
    }

    // The value of the second argument, or nothing after refusing the line.
    std::optional<double> valueOf(const Command& cmd) {
        if (cmd.args.size() != 2) {
            s_.fail(kErrArgCount);
            return std::nullopt;
        }
        char* end = nullptr;
        const double v = std::strtod(cmd.args[1].c_str(), &end);
        if (end == cmd.args[1].c_str() || *end != '\0' || !std::isfinite(v)) {
            s_.fail(kErrRange);
            return std::nullopt;
        }
        return v;
    }

    void moveTo(ModuleAxis& a, double target) {
        if (stopState_) return s_.fail(kErrStopInput);
        a.target = std::clamp(target, 0.0, kTravel);
        a.speed = 0.0;
        a.moving = a.target != a.pos;
    }

    void onStatus(const Command&) {
        const unsigned word = statusWord();
        std::string line;
        for (int group = 0; group < 4; ++group) {
            if (group > 0) line += ' ';
            for (int bit = 7; bit >= 0; --bit) line += (word >> (group * 8 + bit)) & 1u ? '1' : '0';
        }
        s_.emit(line);
    }

    unsigned statusWord() const {
        unsigned word = stopState_ ? 0x40u : 0u;
        for (int n = 0; n < 3; ++n) {
            const ModuleAxis& a = axes_[static_cast<std::size_t>(n)];
            word |= 0x100u << n;
            if (a.moving) word |= 0x1000u << n;
            if (a.pos <= 0.0) word |= 0x10000u << n;
            if (a.pos >= kTravel) word |= 0x100000u << n;
        }
        return word;
    }

    // "xp" all three positions (module firmware 1.004 on), "xp1" one, "!xp1 v" sets one.
    void onPosition(const Command& cmd) {
        if (cmd.kind == '!') {
            ModuleAxis* a = axisOf(cmd);
            const auto v = a != nullptr ? valueOf(cmd) : std::nullopt;
            if (v) a->pos = a->target = *v;
            return;
        }
        if (!cmd.args.empty()) {
            if (ModuleAxis* a = axisOf(cmd)) s_.emit(fixed(a->pos, 4));
            return;
        }
        if (std::strtod(s_.profile.moduleVersion.c_str(), nullptr) < 1.004)
            return s_.fail(kErrUnknownKeyword);
        s_.emit(fixed(axes_[0].pos, 4) + " " + fixed(axes_[1].pos, 4) + " " + fixed(axes_[2].pos, 4));
    }

    void onMoveAbs(const Command& cmd) {
        ModuleAxis* a = axisOf(cmd);
        const auto v = a != nullptr ? valueOf(cmd) : std::nullopt;
        if (v) moveTo(*a, *v);
    }

    void onMoveRel(const Command& cmd) {
        ModuleAxis* a = axisOf(cmd);
        const auto v = a != nullptr ? valueOf(cmd) : std::nullopt;
        if (v) moveTo(*a, a->pos + *v);
    }

    void onCal(const Command& cmd) {
        if (ModuleAxis* a = axisOf(cmd)) moveTo(*a, 0.0);
    }

    void onRm(const Command& cmd) {
        if (ModuleAxis* a = axisOf(cmd)) moveTo(*a, kTravel);
    }

    void onStop(const Command& cmd) {
        if (ModuleAxis* a = axisOf(cmd)) Halt(*a);
    }

    void onSpeed(const Command& cmd) {
        ModuleAxis* a = axisOf(cmd);
        const auto v = a != nullptr ? valueOf(cmd) : std::nullopt;
        if (!v) return;
        if (*v == 0.0) return Halt(*a);
        if (stopState_) return s_.fail(kErrStopInput);
        a->speed = *v;
        a->moving = true;
    }

    void onClearStop(const Command&) { stopState_ = false; }

    std::array<ModuleAxis, 3> axes_{};
    bool stopState_ = false;
    TimePoint last_;
};

const AreaRegistration registered{"aux-module-motion", kRankKeywords, makeArea<AuxModuleMotionArea>};

}  // namespace
}  // namespace sim
