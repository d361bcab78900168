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
        if (s.profile.configCompat != 0) {
            useFourAuxInputs(s.params);
            useFourAuxInputs(s.stored);
        }
    }

    bool handle(const Command& cmd) override {
        if (Area::handle(cmd)) return true;
        const ParamDef* def = findParam(cmd.keyword);
        if (def == nullptr) return false;
        if (tooManyAuxInputs(cmd)) {
            s_.fail(kErrArgCount);
            return true;
        }
        s_.parameter(*def, cmd);
        return true;
    }

  private:
    // A controller set up for compatibility has four inputs on its AUX port, not five.
    static void useFourAuxInputs(ParamStore& store) {
        store.setGlobalValues("adigintyp", {"1111"});
        store.setGlobalValues("adiginfunc", {"0", "0", "1", "2"});
    }

    bool tooManyAuxInputs(const Command& cmd) const {
        if (s_.profile.configCompat == 0 || cmd.kind != '!') return false;
        if (cmd.keyword == "adigintyp") return cmd.args.size() == 1 && cmd.args[0].size() != 4;
        return cmd.keyword == "adiginfunc" && cmd.args.size() > 4;
    }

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
