// The auxiliary (Ovra) module of controllers whose "?det" code has bit 0x100000: three
// axes and its I/O settings in a store of its own, which "xsave" keeps for the next
// power-up, its version ("?xver") and its own error register ("xerr", cleared by
// "!xerr0"), which its refusals set instead of the controller's. Without the module its
// keywords are unknown (error 4). Its motion is in aux_module_motion.cpp.
#include <map>

#include "sim/area.h"

namespace sim {
namespace {

constexpr long kModuleBit = 0x100000;
constexpr double kBig = 1e9;
constexpr Scope N = Scope::Indexed, G = Scope::Global;
constexpr Type I = Type::Int, R = Type::Real;

// Per module axis: "!xv1 10.5" / "?xv1" with the axis 1 to 3 glued to the keyword.
const ParamDef kAxisParams[] = {
    {"xax", N, I, 1, "1", 0, 1},
    {"xaxdir", N, I, 1, "0", 0, 1},
    {"xv", N, R, 1, "10", 0, 1000},
    {"xacc", N, R, 1, "0.2", 1e-6, 100},
    {"xstopacc", N, R, 1, "1.5", 1e-6, 100},
    {"xpitch", N, R, 1, "1", 1e-9, kBig},
    {"xgear", N, R, 1, "1", 1e-9, kBig},
    {"xmotsteps", N, I, 1, "200", 1, 100000},
    {"xcur", N, R, 1, "0.7", 0, 3},
    {"xred", N, R, 1, "1", 0, 1},
    {"xcurdel", N, I, 1, "0", 0, 100000},
    {"xswtype", N, I, 2, "1 1", 0, 3},
    {"xlimctr", N, I, 1, "1", 0, 10},
    {"xcalos", N, R, 1, "0", -kBig, kBig},
    {"xrmos", N, R, 1, "0", -kBig, kBig},
    {"xcalvel", N, R, 2, "10 0.5", 0, 1000},
    {"xrmvel", N, R, 2, "10 0.5", 0, 1000},
    {"xcaltout", N, I, 1, "90", 1, 100000},
    {"xswdir", N, I, 1, "0", 0, 1},
    {"xjoydir", N, I, 1, "1", -3, 3},
    {"xmotcpa", N, I, 1, "0", -kBig, kBig},
    {"xmotcpb", N, I, 1, "0", -kBig, kBig},
};

// The module's I/O settings: "!xsns1" / "?xsns".
const ParamDef kIoParams[] = {
    {"xsns", G, I, 1, "0", 0, 1},
    {"xsnsm", G, I, 1, "0", -1, 10},
    {"xsnsl", G, I, 1, "0", 0, 1},
    {"xstoppol", G, I, 1, "0", 0, 1},
};

const ParamDef* find(const std::string& keyword) {
    for (const ParamDef& def : kAxisParams)
        if (keyword == def.keyword) return &def;
    for (const ParamDef& def : kIoParams)
        if (keyword == def.keyword) return &def;
    return nullptr;
}

class AuxModuleArea : public Area {
  public:
    explicit AuxModuleArea(ControllerState& s) : Area(s) {
        for (const ParamDef& def : kAxisParams) on(def.keyword, kQuery | kSet, &AuxModuleArea::onParameter);
        for (const ParamDef& def : kIoParams) on(def.keyword, kQuery | kSet, &AuxModuleArea::onParameter);
        on("xver", kRead, &AuxModuleArea::onVersion);
        on("xerr", kAll, &AuxModuleArea::onError);
        on("xsave", kAction, &AuxModuleArea::onSave);
    }

    bool handle(const Command& cmd) override {
        if (find(cmd.keyword) == nullptr && cmd.keyword != "xver" && cmd.keyword != "xerr" &&
            cmd.keyword != "xsave")
            return false;
        if ((s_.profile.det & kModuleBit) == 0) {
            s_.fail(kErrUnknownKeyword);
            return true;
        }
        return Area::handle(cmd);
    }

    void restart() override {
        working_ = stored_;
        error_ = 0;
    }

  private:
    void onParameter(const Command& cmd) {
        const ParamDef& def = *find(cmd.keyword);
        std::vector<std::string> args = cmd.args;
        std::string key = def.keyword;
        if (def.scope == Scope::Indexed) {
            const auto n = args.empty() ? std::nullopt : parseInteger(args.front());
            if (!n || *n < 1 || *n > 3) return refuse(args.empty() ? kErrArgCount : kErrRange);
            key += '#' + std::to_string(*n);
            args.erase(args.begin());
        }
        if (cmd.kind == '?') {
            if (!args.empty()) return refuse(kErrArgCount);
            return s_.emit(join(value(def, key)));
        }
        if (static_cast<int>(args.size()) != def.count) return refuse(kErrArgCount);
        for (std::string& token : args) {
            const auto v = normalizeValue(def, token);
            if (!v) return refuse(kErrRange);
            token = *v;
        }
        working_[key] = args;
    }

    void onVersion(const Command&) { s_.emit(s_.profile.moduleVersion); }

    // "xerr" and "?xerr" report and clear the module's error, "!xerr0" clears it.
    void onError(const Command& cmd) {
        if (cmd.kind != '!') s_.emit(std::to_string(error_));
        error_ = 0;
    }

    void onSave(const Command&) {
        stored_ = working_;
        s_.emit("OK");
    }

    void refuse(int error) { error_ = error; }

    std::vector<std::string> value(const ParamDef& def, const std::string& key) const {
        const auto it = working_.find(key);
        return it != working_.end() ? it->second : splitWords(def.def);
    }

    static std::string join(const std::vector<std::string>& words) {
        std::string text;
        for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
        return text;
    }

    std::map<std::string, std::vector<std::string>> working_, stored_;
    int error_ = 0;
};

const AreaRegistration registered{"aux-module", kRankKeywords, makeArea<AuxModuleArea>};

}  // namespace
}  // namespace sim
