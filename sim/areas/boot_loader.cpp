// The boot loader and firmware update: a mode with a framing of its own (ESC,
// SOH, Intel HEX records) that takes the received bytes through takeBytes() while
// it lasts.
// Not simulated yet: its keywords answer error 4 until the pages that send them
// extend this area.
#include "sim/area.h"

namespace sim {
namespace {

class BootLoaderArea : public Area {
  public:
    using Area::Area;
};

const AreaRegistration registered{"boot-loader", kRankMode, makeArea<BootLoaderArea>};

}  // namespace
}  // namespace sim
