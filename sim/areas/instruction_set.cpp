// The two instruction sets: the native one and QUIRA, which knows bare words only
// with the argument before the word ("1 setipreter"). While QUIRA is active it
// takes every line.
#include "sim/area.h"

namespace sim {
namespace {

// Both dialects write the shared flag s_.quira, and handle() reads it afresh for each command, so
// a switch takes effect from the next line.
class InstructionSetArea : public Area {
  public:
    explicit InstructionSetArea(ControllerState& s) : Area(s) {
        on("getipreter", kRead, &InstructionSetArea::onGetIpreter);
        on("ipreter", kAll, &InstructionSetArea::onIpreter);
    }

    bool handle(const Command& cmd) override {
        if (!s_.quira) return Area::handle(cmd);
        // The raw line is passed on because QUIRA's keyword comes last; even a rejected line
        // counts as handled.
        quira(cmd.line);
        return true;
    }

  private:
    void quira(const std::string& line) {
        const auto words = splitWords(toLower(line));
        if (words.empty()) return;
        // Only setipreter checks what precedes it: "5 ge" is answered like "ge", but "3
        // setipreter" is an unknown keyword.
        const std::string& word = words.back();
        if (word == "ge") {
            s_.emit(std::to_string(s_.currentError()));
            s_.pendingError = 0;
        } else if (word == "save") {
            s_.store();
        } else if (word == "version") {
            s_.emit(s_.profile.firmware);
        } else if (word == "getipreter") {
            s_.emit("2");
        } else if (word == "setipreter" && words.size() == 2 && (words[0] == "1" || words[0] == "2")) {
            s_.quira = words[0] == "2";
        } else {
            s_.fail(kErrUnknownKeyword);
        }
    }

    // A constant suffices, as this handler is reached only while s_.quira is false.
    void onGetIpreter(const Command&) { s_.emit("1"); }

    void onIpreter(const Command& cmd) {
        if (cmd.kind != '!') return s_.emit(s_.quira ? "2" : "1");
        if (cmd.args.size() != 1) return s_.fail(kErrArgCount);
        if (cmd.args[0] != "1" && cmd.args[0] != "2") return s_.fail(kErrRange);
        // After "!ipreter 2" only "1 setipreter" leads back here; "!ipreter 1" then fails, its
        // last word being "1".
        s_.quira = cmd.args[0] == "2";
    }
};

const AreaRegistration registered{"instruction-set", kRankMode, makeArea<InstructionSetArea>};

}  // namespace
}  // namespace sim
