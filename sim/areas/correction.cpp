// Correction tables: per axis a one-dimensional table and the two-dimensional one.
// So far every axis reports its correction off.
#include "sim/area.h"

namespace sim {
namespace {

class CorrectionArea : public Area {
  public:
    explicit CorrectionArea(ControllerState& s) : Area(s) { on("corrst", kRead, &CorrectionArea::onState); }

  private:
    void onState(const Command& cmd) {
        if (cmd.args.empty()) return s_.emit(s_.perAxis([](int) { return std::string("0"); }));
        if (s_.axisArg(cmd, 0) >= 0) s_.emit("0");
    }
};

const AreaRegistration registered{"correction", kRankKeywords, makeArea<CorrectionArea>};

}  // namespace
}  // namespace sim
