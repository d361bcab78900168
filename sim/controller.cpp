/*
 * Turns received bytes into commands and their output into replies. input() offers the bytes to
 * the areas first; bytes no area takes are split into lines, which receive() journals, parses,
 * matches with a fault and queues. tick() then lets the areas advance, collects output that arose
 * with time and runs the queue. Areas share state_, so what a line leaves there is taken as that
 * line's reply, and older output must be taken out before it runs. Replies gather in replies_
 * until takeReplies() or takeOutput() fetches them.
 */
#include "sim/controller.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

namespace sim {
namespace {

constexpr std::size_t kJournalSize = 100000;

// Two areas answering one keyword would make the first silently win.
void checkKeywordsUnique(const std::vector<std::unique_ptr<Area>>& areas, const std::vector<AreaInfo>& info) {
    std::map<std::string, std::string> owner;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        for (const std::string& keyword : areas[i]->keywords()) {
            // emplace keeps an existing entry, so on a clash it->second still names the area that
            // claimed the keyword first.
            const auto [it, fresh] = owner.emplace(keyword, info[i].name);
            if (!fresh)
                throw std::logic_error("keyword " + keyword + " belongs to the areas " + it->second +
                                       " and " + info[i].name);
        }
    }
}

}  // namespace

Controller::Controller(const Profile& profile, NowFn now)
    : state_(profile, std::move(now)), start_(state_.now()) {
    const std::vector<AreaInfo> info = registeredAreas();
    // areas_ and info stay parallel by index, which the keyword check needs to name the owners.
    for (const AreaInfo& area : info) areas_.push_back(area.make(state_));
    checkKeywordsUnique(areas_, info);
}

Controller::~Controller() = default;

bool Controller::addFault(std::string_view spec, std::string* error) {
    auto rule = parseFault(spec, error);
    if (!rule) return false;
    faults_.add(std::move(*rule));
    return true;
}

void Controller::newConnection() {
    splitter_.clear();
    lines_.clear();
    replies_.clear();
    // Both results are dropped on purpose: output left from the last connection would otherwise
    // reach the new one.
    state_.takeOutput();
    state_.takeAnswers();
    faults_.newConnection();
    linkLost_ = false;
}

// ---- input and time ----

void Controller::input(std::string_view bytes) {
    if (linkLost_) return;
    // The first area to accept takes the whole chunk, past the splitter and the line faults, and a
    // reply is queued even when its text is empty.
    for (const auto& area : areas_) {
        if (!area->takeBytes(bytes)) continue;
        record(std::string(bytes));
        replies_.push_back({state_.takeOutput(), {}, state_.now(), true, false});
        return;
    }
    for (std::string& line : splitter_.feed(bytes)) receive(std::move(line));
    tick();
}

void Controller::receive(std::string line) {
    record(line);
    PendingLine pending{parseCommand(line), state_.now(), std::nullopt};
    pending.fault = faults_.onLine(pending.cmd);
    // The line is in the journal but never queued, so it is not executed either.
    if (pending.fault && pending.fault->kind == FaultKind::NoReply) return;
    lines_.push_back(std::move(pending));
}

void Controller::record(std::string text) {
    journal_.push_back({std::chrono::duration_cast<std::chrono::microseconds>(state_.now() - start_),
                        std::move(text), state_.statusChars()});
    if (journal_.size() > kJournalSize) journal_.pop_front();
}

void Controller::tick() {
    for (const auto& area : areas_) area->tick();
    for (auto& [text, asked] : state_.takeAnswers()) pushLater(std::move(text), asked, true);
    // Must come before processLines(), or the first line's reply would include this output.
    flushUnsolicited();
    processLines();
}

bool Controller::holding() const {
    return std::any_of(areas_.begin(), areas_.end(), [](const auto& area) { return area->holdsInput(); });
}

void Controller::processLines() {
    while (!lines_.empty() && !linkLost_) {
        // Asked again before each line, since the line just run may have started a blocking
        // motion; the rest stay queued for a later tick.
        if (holding()) return interruptHeld();
        PendingLine line = std::move(lines_.front());
        lines_.pop_front();
        run(line);
    }
}

// A stop must get through even while a blocking motion holds the input back.
void Controller::interruptHeld() {
    for (auto it = lines_.begin(); it != lines_.end();) {
        const bool refused = it->fault && it->fault->kind == FaultKind::Refuse;
        // interrupt() carries out the stop as well as testing for it. The whole queue is searched,
        // so a stop overtakes earlier lines, which keep their order. A refused line waits its turn
        // and gets its error in run().
        const bool taken = !refused && std::any_of(areas_.begin(), areas_.end(), [&](const auto& area) {
            return area->interrupt(it->cmd);
        });
        if (!taken) {
            ++it;
            continue;
        }
        PendingLine line = std::move(*it);
        it = lines_.erase(it);
        finishLine(line);
        // A LinkLost fault has cleared lines_ in shape(), so the iterator is no longer valid.
        if (linkLost_) return;
    }
}

void Controller::run(const PendingLine& line) {
    if (line.fault && line.fault->kind == FaultKind::Refuse) {
        state_.fail(line.fault->value);
    } else {
        execute(line.cmd);
    }
    finishLine(line);
    // Only after finishLine(), so the line's own output is taken before state_ restarts.
    if (state_.restartRequested) restart();
}

void Controller::execute(const Command& cmd) {
    // Checked ahead of the areas, so an overlong line is not even stored in a macro being defined.
    if (cmd.line.size() > kMaxLineLength) return state_.fail(kErrLineTooLong);
    for (const auto& area : areas_) {
        if (area->handle(cmd)) return;
    }
    state_.fail(kErrUnknownKeyword);
}

// The output of one line leaves as its reply, shaped by the line's fault.
void Controller::finishLine(const PendingLine& line) {
    Reply reply{state_.takeOutput(), {}, line.received, true, false};
    if (line.fault) shape(*line.fault, reply);
    if (!reply.text.empty() || reply.linkLostAfter) replies_.push_back(std::move(reply));
}

void Controller::shape(const Fault& fault, Reply& reply) {
    switch (fault.kind) {
        case FaultKind::Late:
            reply.delay = std::chrono::milliseconds(fault.value);
            return;
        case FaultKind::Garbage:
            reply.text = std::string(kGarbageLine) + '\r' + reply.text;
            return;
        case FaultKind::Status:
            // A move that ends just then: the line it sends with automatic status lines on.
            if (state_.params.globalNumber("autostatus") != 0)
                reply.text = state_.statusChars() + ".\r" + reply.text;
            return;
        case FaultKind::Noise: {
            // In front of the reply's line fault.line; a reply of fewer lines gets none.
            std::size_t at = 0;
            for (int line = 1; line < fault.line && at != std::string::npos; ++line) {
                at = reply.text.find('\r', at);
                if (at != std::string::npos) ++at;
            }
            if (at == std::string::npos || (fault.line > 1 && at >= reply.text.size())) return;
            reply.text.insert(at, std::string(static_cast<std::size_t>(fault.value), '~'));
            return;
        }
        case FaultKind::Cut:
            // Rounds down and usually loses the line end: the six characters of "12345\r" become
            // "123".
            reply.text.resize(reply.text.size() / 2);
            return;
        case FaultKind::LinkLost:
            // Makes finishLine() queue the reply even when its text is empty, so the loss is still
            // passed on.
            reply.linkLostAfter = true;
            linkLost_ = true;
            lines_.clear();
            splitter_.clear();
            return;
        case FaultKind::Replace:
            reply.text = fault.text + '\r';
            return;
        case FaultKind::Refuse:
        case FaultKind::NoReply:
            return;
    }
}

void Controller::flushUnsolicited() {
    std::string text = state_.takeOutput();
    if (text.empty()) return;
    pushLater(std::move(text), state_.now(), false);
}

// Output that arises while time passes, not while a line is run: only the faults for
// every line reach it.
void Controller::pushLater(std::string text, TimePoint asked, bool answersLine) {
    const auto fault = faults_.unsolicited();
    if (fault && fault->kind == FaultKind::NoReply) return;
    Reply reply{std::move(text), {}, asked, answersLine, false};
    // Any fault other than NoReply acts here as a delay, its value read as milliseconds.
    if (fault) reply.delay = std::chrono::milliseconds(fault->value);
    replies_.push_back(std::move(reply));
}

std::optional<std::string> Controller::areaControl(const std::vector<std::string>& words) {
    for (const auto& area : areas_)
        if (auto reply = area->control(words)) return reply;
    return std::nullopt;
}

std::vector<Reply> Controller::takeReplies() {
    return std::exchange(replies_, {});
}

std::string Controller::takeOutput() {
    std::string out;
    // Only the texts are joined; delays and link losses are not passed on.
    for (const Reply& r : takeReplies()) out += r.text;
    return out;
}

// Input in flight is lost when the controller restarts.
void Controller::restart() {
    state_.restart();
    for (const auto& area : areas_) area->restart();
    // Also ends the loop in processLines(), from which run() was called.
    lines_.clear();
}

}  // namespace sim
