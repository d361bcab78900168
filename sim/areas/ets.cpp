// ETS memory: the stage memories in slots 0-3 of the controller's bus. So far it
// tells which slots hold one; the slot contents come with the pages that use them.
#include "sim/area.h"

namespace sim {
namespace {

class EtsArea : public Area {
  public:
    explicit EtsArea(ControllerState& s) : Area(s) { on("etspresent", kRead, &EtsArea::onPresent); }

  private:
    // A stage memory in the first slot whenever the hardware has the ETS interface.
    void onPresent(const Command&) { s_.emit((s_.profile.det & 0x80000) ? "1000" : "0000"); }
};

const AreaRegistration registered{"ets", kRankKeywords, makeArea<EtsArea>};

}  // namespace
}  // namespace sim
