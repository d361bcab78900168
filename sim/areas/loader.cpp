// Slide loader: whether one is configured and its flags 12-15, which identification
// reads; the loader's parameters and actions come with the pages that use them.
#include "sim/area.h"

namespace sim {
namespace {

class LoaderArea : public Area {
  public:
    explicit LoaderArea(ControllerState& s)
        : Area(s), configured_(s.profile.loader), flags_(s.profile.loaderFlags) {
        on("configpq", kAll, &LoaderArea::onConfig);
    }

  private:
    // "?configpq" tells whether a slide loader is configured; "?configpq n" reads flag n.
    void onConfig(const Command& cmd) {
        if (cmd.kind == '!') return setConfig(cmd);
        if (cmd.args.empty()) return s_.emit(std::to_string(configured_));
        const auto n = parseInteger(cmd.args[0]);
        if (!n || *n < 1 || *n > 15) return s_.fail(kErrRange);
        s_.emit(*n >= 12 ? std::string(1, flags_[static_cast<std::size_t>(15 - *n)]) : "0");
    }

    void setConfig(const Command& cmd) {
        const auto v0 = cmd.args.empty() ? std::nullopt : parseInteger(cmd.args[0]);
        if (!v0 || cmd.args.size() > 2) return s_.fail(cmd.args.size() > 2 ? kErrArgCount : kErrRange);
        if (cmd.args.size() == 1) {
            configured_ = *v0 != 0;
            return;
        }
        const auto v1 = parseInteger(cmd.args[1]);
        if (!v1 || *v0 < 12 || *v0 > 15) return s_.fail(kErrRange);
        flags_[static_cast<std::size_t>(15 - *v0)] = *v1 ? '1' : '0';
    }

    int configured_;
    std::string flags_;  // flags 15, 14, 13, 12 in this order
};

const AreaRegistration registered{"loader", kRankKeywords, makeArea<LoaderArea>};

}  // namespace
}  // namespace sim
