#pragma once
// The simulated controller: the received lines, in order, through the areas of the
// command language over one shared state, with the faults a test switched on and a
// journal of what arrived.
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/area.h"
#include "sim/clock.h"
#include "sim/faults.h"
#include "sim/lexer.h"
#include "sim/profiles.h"
#include "sim/state.h"

namespace sim {

// One received line and when it arrived, counted from the controller's start, with the
// axes as they stood then: their status characters ("@M@-", 'M' for an axis moving).
struct JournalEntry {
    std::chrono::microseconds at{0};
    std::string line;
    std::string axes;
};

// Output as it should leave on the link.
struct Reply {
    std::string text;  // lines ended by CR (a cut reply is not)
    std::chrono::milliseconds delay{0};
    TimePoint asked;             // arrival of the line it answers; for status lines, when they arose
    bool answersLine = false;    // false for lines nobody asked for
    bool linkLostAfter = false;  // the link goes down once this has left
};

class Controller {
  public:
    explicit Controller(const Profile& profile, NowFn now = steadyNow());
    ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // Bytes from the link; complete lines are executed as far as held input allows.
    void input(std::string_view bytes);
    // Brings the areas up to the clock and executes lines held back meanwhile.
    void tick();
    // Everything produced so far as plain text, faults of delivery aside.
    std::string takeOutput();
    // Everything produced so far, with how it is to be delivered.
    std::vector<Reply> takeReplies();
    // A new connection starts with a clean line, a link up, and steps counted anew.
    void newConnection();
    // The link went down through a fault; input is ignored until a new connection.
    bool linkLost() const { return linkLost_; }

    // Faults in the written form of sim/README.md; false with the reason when malformed.
    bool addFault(std::string_view spec, std::string* error = nullptr);
    void clearFaults() { faults_.clear(); }
    std::vector<std::string> faults() const { return faults_.list(); }

    // The lines received so far (the newest 100000).
    const std::deque<JournalEntry>& journal() const { return journal_; }
    void clearJournal() { journal_.clear(); }

    const Profile& profile() const { return state_.profile; }
    // The working parameters, as "?" queries of them report.
    const ParamStore& parameters() const { return state_.params; }
    const ParamStore& storedParameters() const { return state_.stored; }
    bool quiraActive() const { return state_.quira; }
    // A line the controller sends on its own (a running macro's message); it leaves
    // at the next tick.
    void pushLine(const std::string& line) { state_.emit(line); }
    // Off and on again: back to the stored parameters and the stored instruction set.
    void powerCycle() { restart(); }
    bool anyMoving() const { return state_.anyMoving(); }
    // The snapshot position array: a row appended as a snapshot would, its rows, and
    // whether it is configured.
    void addSnapshot(const std::string& positions) { state_.snapshots.push_back(positions); }
    const std::vector<std::string>& snapshots() const { return state_.snapshots; }
    void setSnapshotsConfigured(bool configured) { state_.snapshotsConfigured = configured; }
    EncoderSignals& encoderSignals() { return state_.encoder; }
    void setHdiKey(int key, bool down) { state_.setHdiKey(key, down); }
    void setAuxInput(int input, bool on) { state_.auxInputs.at(static_cast<std::size_t>(input - 1)) = on; }
    int linkBaud() const { return state_.linkBaud; }
    // A control-channel command for one of the areas; nullopt when no area takes it.
    std::optional<std::string> areaControl(const std::vector<std::string>& words);

  private:
    struct PendingLine {
        Command cmd;
        TimePoint received;
        std::optional<Fault> fault;
    };

    void record(std::string text);
    void receive(std::string line);
    void processLines();
    bool holding() const;
    void interruptHeld();
    void run(const PendingLine& line);
    void execute(const Command& cmd);
    void finishLine(const PendingLine& line);
    void shape(const Fault& fault, Reply& reply);
    void flushUnsolicited();
    void pushLater(std::string text, TimePoint asked, bool answersLine);
    void restart();

    ControllerState state_;
    std::vector<std::unique_ptr<Area>> areas_;
    Faults faults_;
    TimePoint start_;
    LineSplitter splitter_;
    std::deque<PendingLine> lines_;
    std::vector<Reply> replies_;
    std::deque<JournalEntry> journal_;
    bool linkLost_ = false;
};

}  // namespace sim
