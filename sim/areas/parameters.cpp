// The parameter store: every keyword of the parameter tables (sim/params.cpp and the
// tables areas register) stores what its "?" twin reports; "!save" keeps the working
// parameters for the next power-up.
#include "sim/area.h"

namespace sim {
namespace {

class ParameterArea : public Area {
  public:
    explicit ParameterArea(ControllerState& s) : Area(s) {
        on("save", kAll, &ParameterArea::onSave);
        on("saveconfig", kAll, &ParameterArea::onSave);
        on("reset", kBare, &ParameterArea::onReset);
    }

    bool handle(const Command& cmd) override {
        if (Area::handle(cmd)) return true;
        const ParamDef* def = findParam(cmd.keyword);
        if (def == nullptr) return false;
        s_.parameter(*def, cmd);
        return true;
    }

  private:
    void onSave(const Command& cmd) {
        if (cmd.kind == '?') {
            s_.emit(std::string(s_.params == s_.stored ? "0 " : "1 ") + std::to_string(s_.saveCounter));
            return;
        }
        s_.store();
        s_.emit("OK");
    }

    void onReset(const Command&) { s_.requestRestart(); }
};

const AreaRegistration registered{"parameters", kRankParameters, makeArea<ParameterArea>};

}  // namespace
}  // namespace sim
