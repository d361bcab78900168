// Macros: nine stored lists of command lines (0 to 8). "mstart n" begins the
// definition of macro n: every following line is stored, not executed, up to the
// end word "mend". "?mac n" lists a macro's lines and then its end line "#";
// "!mac n -1" deletes macro n (1 to 8), "!mac -1" every macro. Macros live in the
// controller's permanent memory: a restart keeps them and ends a definition.
#include <array>

#include "sim/area.h"

namespace sim {
namespace {

constexpr int kNoDefinition = -1;

class MacroArea : public Area {
  public:
    explicit MacroArea(ControllerState& s) : Area(s) {
        on("mstart", kBare, &MacroArea::onStart);
        on("mac", kQuery | kSet, &MacroArea::onMac);
    }

    // While a macro is being defined every line belongs to it. The QUIRA set, whose
    // area comes first, takes its lines before they get here.
    bool handle(const Command& cmd) override {
        if (defining_ == kNoDefinition) return Area::handle(cmd);
        if (cmd.kind == 0 && cmd.keyword == "mend" && cmd.args.empty()) {
            defining_ = kNoDefinition;
        } else {
            macros_[defining_].push_back(cmd.line);
        }
        return true;
    }

    void restart() override { defining_ = kNoDefinition; }

  private:
    // The macro number of an argument, -1 after setting the error.
    int macroArg(const std::string& arg, int lowest) {
        const auto n = parseInteger(arg);
        if (!n || *n < lowest || *n > 8) {
            s_.fail(kErrRange);
            return -1;
        }
        return static_cast<int>(*n);
    }

    void onStart(const Command& cmd) {
        if (cmd.args.size() != 1) return s_.fail(kErrArgCount);
        const int n = macroArg(cmd.args[0], 0);
        if (n < 0) return;
        macros_[n].clear();
        defining_ = n;
    }

    void onMac(const Command& cmd) {
        if (cmd.kind == '?') return list(cmd);
        if (cmd.args.size() == 1 && cmd.args[0] == "-1") {
            for (auto& macro : macros_) macro.clear();
            return;
        }
        if (cmd.args.size() != 2) return s_.fail(kErrArgCount);
        if (cmd.args[1] != "-1") return s_.fail(kErrRange);
        const int n = macroArg(cmd.args[0], 1);
        if (n >= 0) macros_[n].clear();
    }

    void list(const Command& cmd) {
        if (cmd.args.size() != 1) return s_.fail(kErrArgCount);
        const int n = macroArg(cmd.args[0], 0);
        if (n < 0) return;
        for (const std::string& line : macros_[n]) s_.emit(line);
        s_.emit("#");
    }

    std::array<std::vector<std::string>, 9> macros_;
    int defining_ = kNoDefinition;
};

const AreaRegistration registered{"macros", kRankMode, makeArea<MacroArea>};

}  // namespace
}  // namespace sim
