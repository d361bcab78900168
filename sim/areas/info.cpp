// What the controller tells a service person about itself beyond its identity: the
// temperatures, the 24 V auxiliary supply, the Z wheel and the input device. The
// analog supply channels are the I/O area's "anain".
#include "sim/area.h"

namespace sim {
namespace {

class InfoArea : public Area {
  public:
    explicit InfoArea(ControllerState& s) : Area(s) {
        on("temp", kRead, &InfoArea::onTemp);
        on("vbus", kRead, &InfoArea::onAuxSupply);
        on("zwheel", kRead, &InfoArea::onZWheel);
        on("hdi", kRead, &InfoArea::onInputDevice);
    }

  private:
    // "temp" the ambient temperature, "temp2" board and processor.
    void onTemp(const Command& cmd) {
        if (cmd.args.empty()) return s_.emit(s_.profile.temperature);
        if (cmd.args.size() == 1 && cmd.args[0] == "2") return s_.emit(s_.profile.boardTemperatures);
        s_.fail(kErrRange);
    }

    void onAuxSupply(const Command&) { s_.emit(std::to_string(s_.profile.auxSupply)); }
    void onZWheel(const Command&) { s_.emit(std::to_string(s_.profile.zWheel)); }
    void onInputDevice(const Command&) { s_.emit(s_.profile.inputDevice); }
};

const AreaRegistration registered{"info", kRankKeywords, makeArea<InfoArea>};

}  // namespace
}  // namespace sim
