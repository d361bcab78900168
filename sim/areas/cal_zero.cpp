// The CAL zero position: where each axis's last CAL found its reference, in the axis's
// unit ("?calzeropos", one number per axis). With CAL mode 1 the controller keeps its
// position counter at a CAL, and callers subtract this to get positions from the
// reference.
#include "sim/area.h"

namespace sim {
namespace {

class CalZeroArea : public Area {
  public:
    explicit CalZeroArea(ControllerState& s) : Area(s) {
        on("calzeropos", kRead, &CalZeroArea::onCalZeroPos);
    }

  private:
    void onCalZeroPos(const Command&) {
        s_.emit(s_.perAxis([this](int a) { return fixed(s_.params.axisNumber("calpos", a), 6); }));
    }
};

const AreaRegistration registered{"calzero", kRankKeywords, makeArea<CalZeroArea>};

}  // namespace
}  // namespace sim
