// The auxiliary (Ovra) module: its axes, I/O settings and error register, reached
// through the "x..." keywords and "xerr".
// Not simulated yet: its keywords answer error 4 until the pages that send them
// extend this area.
#include "sim/area.h"

namespace sim {
namespace {

class AuxModuleArea : public Area {
  public:
    using Area::Area;
};

const AreaRegistration registered{"aux-module", kRankKeywords, makeArea<AuxModuleArea>};

}  // namespace
}  // namespace sim
