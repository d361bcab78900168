// Macros: eight stored lists of command lines the controller runs by itself.
// Not simulated yet: its keywords answer error 4 until the pages that send them
// extend this area.
#include "sim/area.h"

namespace sim {
namespace {

class MacroArea : public Area {
  public:
    using Area::Area;
};

const AreaRegistration registered{"macros", kRankKeywords, makeArea<MacroArea>};

}  // namespace
}  // namespace sim
