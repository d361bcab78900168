// Scope signals: the motor and closed-loop signals the oscilloscope samples
// ("iscur", "servo", "mrt", ...).
// Not simulated yet: its keywords answer error 4 until the pages that send them
// extend this area.
#include "sim/area.h"

namespace sim {
namespace {

class ScopeArea : public Area {
  public:
    using Area::Area;
};

const AreaRegistration registered{"scope", kRankKeywords, makeArea<ScopeArea>};

}  // namespace
}  // namespace sim
