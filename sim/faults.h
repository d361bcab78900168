#pragma once
// Faults a test switches on while the simulator runs: per keyword or per step of a
// connection, once, n times or always. The written form, e.g. "?vel:late=300:once",
// is described in sim/README.md.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/lexer.h"

namespace sim {

enum class FaultKind {
    Refuse,    // the line is refused with an error number and not executed
    NoReply,   // the line is lost on its way: not executed, not answered
    Late,      // the reply leaves some milliseconds late
    Garbage,   // a garbage line goes out before the reply
    Status,    // an end-of-move status line goes out before the reply
    Noise,     // bytes without a line end go out before the reply
    Cut,       // only the first half of the reply goes out
    LinkLost,  // the link is lost once the line is answered
    Replace    // the line's reply is another text
};

struct Fault {
    FaultKind kind = FaultKind::NoReply;
    int value = 0;     // error number (Refuse), milliseconds (Late) or bytes (Noise)
    std::string text;  // the reply in its place (Replace)
    int line = 1;      // the line of the reply the noise goes in front of (Noise), from 1
};

// A line a caller would not mistake for a reply of any command.
inline constexpr const char* kGarbageLine = "#%&~garbage~&%#";

struct FaultRule {
    std::string spec;     // as written
    char form = 0;        // '?', '!', or 0 for every form
    std::string keyword;  // empty for every line
    int step = 0;         // n: only the n-th matching line of each connection; 0: every one
    Fault fault;
    int times = -1;  // how often it still applies; -1 always
};

// The rule of a written fault; nullopt with the reason when it is malformed.
std::optional<FaultRule> parseFault(std::string_view spec, std::string* error);

class Faults {
  public:
    void add(FaultRule rule);
    void clear() { rules_.clear(); }
    // Steps count the lines of one connection.
    void newConnection();
    // The fault this received line meets, if any; the first rule that applies wins
    // and uses up one of its times.
    std::optional<Fault> onLine(const Command& cmd);
    // Lines nobody asked for (status lines) are delayed or lost like every line when
    // a rule for every line ("*") says so; that uses up nothing.
    std::optional<Fault> unsolicited() const;
    // The rules in force, as written.
    std::vector<std::string> list() const;

  private:
    struct Active {
        FaultRule rule;
        int seen = 0;  // matching lines of this connection
    };
    std::vector<Active> rules_;
};

}  // namespace sim
