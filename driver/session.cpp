#include "session.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "command_table.h"
#include "number_text.h"
#include "protocol_log.h"

namespace morva {
namespace {

constexpr long long kProbeTimeoutMs = 300;
// A line without CR that grows beyond this is handed over as it is.
constexpr std::size_t kMaxLineLength = 65536;
// The question of a resynchronisation, and the shape of its reply: one character per
// axis, then ".-".
constexpr std::string_view kSyncQuery = "?statusaxis\r";
// End-of-move status lines kept for a caller that waits for a move's end; older ones go
// when more come and nobody takes them.
constexpr std::size_t kMaxStatusLines = 16;

// The characters of an axis's state in a status line: at rest, moving, under the joystick,
// calibrated, range measured, error, time-out, and an axis the controller does not have.
bool isAxisStatusChar(char c) {
    return std::string_view("@MJADET-").find(c) != std::string_view::npos;
}

// Whether the line begins with four axis status characters followed by the tail.
bool isAxesStatus(const std::string& line, std::string_view tail) {
    return line.size() == 4 + tail.size() && line.compare(4, tail.size(), tail) == 0 &&
           std::all_of(line.begin(), line.begin() + 4, isAxisStatusChar);
}

// The end-of-motion line the controller sends on its own: one status character per axis
// and '.'. A reply of that length of other characters (a name "Ab12.") is an answer.
bool isStatusLine(const std::string& line) {
    return isAxesStatus(line, ".");
}

// The reply of "?statusaxis": the same characters, then ".-".
bool isSyncReply(const std::string& line) {
    // A reply cut short on the line has no line end: its rest comes in front.
    return line.size() >= 6 && isAxesStatus(line.substr(line.size() - 6), ".-");
}

// A status line or "?statusaxis" reply in which no axis is moving.
bool showsAxesAtRest(const std::string& line) {
    return line.find('M') == std::string::npos;
}

// The QUIRA set answers its bare "version" with a short number, the native set with
// its long version line.
constexpr std::size_t kNativeVersionLength = 21;

// A version reply: printable text with a number in it. Bytes received at a wrong baud
// rate rarely look like that.
bool isVersionAnswer(const std::string& line) {
    const bool printable = std::all_of(line.begin(), line.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x7F;
    });
    return printable && std::any_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void copyReply(const std::string& line, char* reply, int size) {
    if (reply == nullptr || size <= 0) return;
    const std::size_t n = std::min(line.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(reply, line.data(), n);
    reply[n] = '\0';
}

}  // namespace

// ---- Exchange ----

bool Exchange::aborted() const {
    return s_.abortGeneration_.load() != generation_;
}

int Exchange::transmit(std::string_view text) {
    if (s_.broken_.load()) return MORVA_ERR_SEND;
    if (s_.logging()) s_.log("> " + std::string(text));
    std::lock_guard lock(s_.writeMutex_);
    if (!link_->write(text)) {
        s_.loseLink("sending failed");
        return MORVA_ERR_SEND;
    }
    wrote_ = true;
    return MORVA_OK;
}

int Exchange::write(std::string_view text, long long waitMs) {
    if (const int r = transmit(text); r != 0) return r;
    s_.noteCommand(text, waitMs);
    return MORVA_OK;
}

int Exchange::writeSyncQuery() {
    if (const int r = transmit(kSyncQuery); r != 0) return r;
    s_.noteSyncQuery();
    return MORVA_OK;
}

int Exchange::awaitOthersDefinition(std::string_view text, const steady::Deadline& deadline) {
    const auto othersOpen = [this] { return s_.defining_ && s_.definer_ != std::this_thread::get_id(); };
    // The end word ends the definition whoever sends it (a clean-up after STOP).
    if (!othersOpen() || endsDefinition(text)) return MORVA_OK;
    while (othersOpen() && !deadline.expired()) {
        if (const int r = s_.yieldGate(generation_, deadline, holding_); r != MORVA_OK)
            return s_.logged("aborted", r);
    }
    if (!othersOpen()) return MORVA_OK;
    return s_.logged("a macro definition of another call is open: nothing sent", MORVA_ERR_TIMEOUT);
}

int Exchange::send(std::string_view text, bool question, long long waitMs) {
    // A lost link stays quiet: there is nothing to resynchronise with.
    if (s_.broken_.load()) return MORVA_ERR_SEND;
    // No line of this call enters another's macro definition.
    if (const int r = awaitOthersDefinition(text, steady::Deadline(std::max(0LL, waitMs))); r != 0) return r;
    if (question && !s_.outOfStep_ && !s_.bootLoaderLink_ && !s_.quira_) {
        if (const int r = takeOwedReplies(waitMs); r != 0) return r;
    }
    if (s_.definitionDoubt_ && s_.macroTransfer_ && s_.definer_ == std::this_thread::get_id()) {
        // The macro transfer that sent the definition asks the controller what it holds
        // itself, having judged that the controller holds macros: its questions need no
        // proof, and a lost end word leaves its own question in the macro, for it to find.
        s_.definitionDoubt_ = false;
    }
    if ((s_.outOfStep_ || s_.definitionDoubt_) && !s_.bootLoaderLink_) {
        // A text that asks for nothing (settings, the lines of a macro definition) goes out
        // as it is; the session proves itself in step before an answer is taken.
        bool defining = s_.defining_;
        bool mayAnswer = s_.definitionMayAnswer_;
        const CommandsAsked asked = readCommands(text, defining, mayAnswer);
        if (question || s_.quira_ || asked.replies > 0 || asked.syncQueries > 0 || asked.openEnded) {
            if (const int r = resync(); r != 0) return r;
        }
    }
    if (question) {
        dropUnasked();
        // The connection closed meanwhile: this call found the link lost, as a wait would.
        if (s_.broken_.load()) return MORVA_ERR_COMM;
    }
    const std::uint64_t firstAfter = s_.nextLineNumber_;
    if (const int r = write(text, waitMs); r != 0) return r;
    if (question) s_.noteQuestion(text);
    askedStatusLines_ = question && asksStatusLines(text);
    sent_ = true;
    heard_ = false;
    questionLine_ = firstAfter;
    movingAtQuestion_ = s_.moving_;
    return MORVA_OK;
}

void Exchange::takeBytes(const char* buffer, std::size_t n) {
    if (n == 0) {
        s_.loseLink("the controller closed the connection");
        return;
    }
    // Any byte is a sign of life: the count of unanswered questions starts again.
    heard_ = true;
    s_.silentQuestions_ = 0;
    s_.restarting_ = false;
    const char* const end = buffer + n;
    for (const char* at = buffer; at < end;) {
        // The characters up to the next line end, as far as the line has room for them.
        const std::size_t room = kMaxLineLength - std::min(kMaxLineLength, s_.partial_.size());
        const char* stop = at;
        while (stop < end && *stop != '\r' && *stop != '\n' && static_cast<std::size_t>(stop - at) < room)
            ++stop;
        s_.partial_.append(at, stop);
        at = stop;
        if (at == end) break;
        if (*at == '\n') {
            ++at;
            continue;
        }
        // A CR ends the line; a line without room is handed over as it is.
        if (*at == '\r') ++at;
        const bool status = isStatusLine(s_.partial_);
        // The controller speaks: the time it was given to say nothing is over.
        if (!status) s_.quietUntilMs_ = 0;
        // The axes at rest: no move is under way.
        if (isSyncReply(s_.partial_) && showsAxesAtRest(s_.partial_)) s_.moving_ = false;
        s_.lines_.push_back({std::move(s_.partial_), s_.nextLineNumber_++});
        s_.partial_.clear();
        if (status) keepFewStatusLines();
    }
}

void Exchange::keepFewStatusLines() {
    auto& lines = s_.lines_;
    const auto status = [](const Session::Line& line) { return isStatusLine(line.text); };
    if (static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), status)) <= kMaxStatusLines)
        return;
    const auto oldest = std::find_if(lines.begin(), lines.end(), status);
    s_.log("< " + oldest->text + " (status line nobody took, dropped)");
    lines.erase(oldest);
}

void Exchange::dropUnasked() {
    if (s_.bootLoaderLink_ || s_.owesReplies()) return;
    takeInAvailable();
    auto& lines = s_.lines_;
    if (lines.empty()) return;
    const auto unasked = std::stable_partition(
        lines.begin(), lines.end(), [](const Session::Line& line) { return isStatusLine(line.text); });
    for (auto it = unasked; it != lines.end(); ++it) {
        s_.log("< " + it->text + " (unasked, dropped)");
        ++s_.unaskedDropped_;
        s_.lastUnasked_ = it->text;
        s_.unaskedAfter_ = s_.lastQuestion_;
    }
    lines.erase(unasked, lines.end());
}

int Exchange::notAnAnswer() {
    if (!s_.bootLoaderLink_) {
        s_.outOfStep_ = true;
        s_.log("no answer to its question: out of step");
    }
    return MORVA_ERR_COMM;
}

void Exchange::takeInAvailable() {
    char buffer[4096];
    while (!s_.broken_.load()) {
        const long n = link_->readArrived(buffer, sizeof buffer);
        if (n == Link::kNothingArrived) return;
        takeBytes(buffer, static_cast<std::size_t>(n));
    }
}

bool Exchange::takes(Take take, const std::string& line) const {
    // The boot loader speaks no command language: every line it sends is a reply.
    if (take == Take::AnyLine || s_.bootLoaderLink_) return true;
    return isStatusLine(line) == (take == Take::StatusLine);
}

std::string Exchange::popLine(std::size_t at) {
    auto& lines = s_.lines_;
    std::string line = std::move(lines[at].text);
    if (at == 0) {
        lines.pop_front();
    } else {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
    }
    if (isSyncReply(line)) {
        s_.takeSyncReply(line);
    } else if (!isStatusLine(line)) {
        s_.takeOwed();
    }
    return line;
}

int Exchange::nextLine(std::string& line, const steady::Deadline& deadline, Take take) {
    for (;;) {
        // Looked through anew after every intake, which may have dropped the oldest status line.
        for (std::size_t at = 0; at < s_.lines_.size(); ++at) {
            if (!takes(take, s_.lines_[at].text)) continue;
            line = popLine(at);
            // An end-of-move line taken as such with every axis at rest: the move ended.
            if (take != Take::Reply && isStatusLine(line) && showsAxesAtRest(line)) s_.moving_ = false;
            return MORVA_OK;
        }
        if (aborted()) return MORVA_ERR_ABORTED;
        if (s_.broken_.load()) return MORVA_ERR_COMM;
        char buffer[4096];
        const Arrival arrival = link_->receive(buffer, sizeof buffer, s_.wakeFd_, deadline.remainingMs());
        switch (arrival.kind) {
            case Arrival::Bytes:
                takeBytes(buffer, arrival.count);
                break;
            case Arrival::Closed:
                takeBytes(buffer, 0);
                break;
            case Arrival::LookAgain:
                s_.consumeWake();
                break;
            case Arrival::TimedOut:
                return MORVA_ERR_TIMEOUT;
        }
    }
}

bool Exchange::takeStatusShapedReply(std::string& line) {
    // A reply of this shape is told from an end-of-move line only while no move the session
    // started may be under way, and only when it came alone: a line of the controller's own
    // in front of it would leave two to choose from.
    if (movingAtQuestion_ || s_.bootLoaderLink_ || s_.othersFirst()) return false;
    std::size_t found = s_.lines_.size();
    for (std::size_t at = 0; at < s_.lines_.size(); ++at) {
        const Session::Line& queued = s_.lines_[at];
        if (queued.number < questionLine_) continue;
        if (found != s_.lines_.size()) return false;
        found = at;
    }
    if (found == s_.lines_.size()) return false;
    line = std::move(s_.lines_[found].text);
    s_.lines_.erase(s_.lines_.begin() + static_cast<std::ptrdiff_t>(found));
    s_.takeOwed();
    return true;
}

int Exchange::readLine(std::string* line, long long timeoutMs, Take take) {
    const steady::Deadline deadline(std::max(0LL, timeoutMs));
    if (!sent_ && take == Take::Reply && !s_.bootLoaderLink_) {
        // A read without a command takes the next reply only while the oldest reply owed is
        // its own thread's: the others' are theirs, a question's that ran out of time too.
        while (s_.othersFirst() && !deadline.expired()) {
            if (const int r = s_.yieldGate(generation_, deadline, holding_); r != MORVA_OK) return r;
        }
        if (s_.othersFirst()) return MORVA_ERR_TIMEOUT;
    }
    // Only the first reply after the question answers it.
    const bool statusLinesReply = std::exchange(askedStatusLines_, false);
    std::string next;
    int r = nextLine(next, deadline, take);
    if (r == MORVA_ERR_TIMEOUT && sent_ && take == Take::Reply && takeStatusShapedReply(next)) r = MORVA_OK;
    if (r == MORVA_ERR_TIMEOUT || r == MORVA_ERR_ABORTED) {
        // The reply of a command may still come, in front of the next ones.
        if (!sent_) return r;
        s_.outOfStep_ = true;
        s_.log(r == MORVA_ERR_TIMEOUT ? "time-out" : "aborted");
        if (r == MORVA_ERR_TIMEOUT && s_.owesReplies() && silenceLosesLink()) return MORVA_ERR_COMM;
        return r;
    }
    if (r != 0) return r;
    if (s_.logging()) s_.log("< " + next);
    if (statusLinesReply && !isStatusLine(next)) s_.noteStatusLinesReply(next);
    if (line != nullptr) *line = std::move(next);
    return MORVA_OK;
}

int Exchange::takeOwedReplies(long long waitMs) {
    if (!s_.owesReplies()) return MORVA_OK;
    const steady::Deadline deadline(std::max(0LL, waitMs));
    // Replies owed to another caller's commands are that caller's to read (the further
    // lines of its reply, read in calls of their own): before anything of this call went
    // out, it waits for them to be taken, up to its time.
    while (!wrote_ && s_.othersOwed() > 0 && !deadline.expired()) {
        if (const int r = s_.yieldGate(generation_, deadline, holding_); r != MORVA_OK) return r;
    }
    // Replies owed to commands nobody reads (a command list sent without reading, lines its
    // caller left when it asked anew, lines their caller did not come for): they come first,
    // and go, before this question is asked. None is waited for beyond the time its own
    // command was given: one that did not come by then (a question the controller refused)
    // is left to a resynchronisation.
    const long long dueIn = s_.owedDueInMs();
    const steady::Deadline due(dueIn < 0 ? deadline.remainingMs()
                                         : std::min<long long>(dueIn, deadline.remainingMs()));
    while (s_.owesReplies()) {
        std::string line;
        const int r = nextLine(line, due, Take::Reply);
        if (r == MORVA_ERR_TIMEOUT) {
            // Not all came: the rest may still come, so the session proves itself first.
            s_.outOfStep_ = true;
            s_.log("replies owed to no reader did not come in time: out of step");
            return MORVA_OK;
        }
        if (r == MORVA_ERR_ABORTED) return s_.logged("aborted", r);
        if (r != MORVA_OK) return r;
        s_.log("< " + line + " (owed to no reader, dropped)");
    }
    return MORVA_OK;
}

int Exchange::resync() {
    s_.log("resynchronising: a reply did not come in time");
    if (s_.quira_) {
        // The foreign set knows no question to resynchronise with: drop what is there.
        flush();
        s_.outOfStep_ = false;
        s_.clearOwed();
        return MORVA_OK;
    }
    s_.settleLostSyncReplies();
    // Asked anew while none is owed, or while no reply has come since the newest went out
    // (it may be lost). Once one has, the newest is the last to come: asking again would
    // only put off the moment it is known in step.
    bool asked = false;
    if (s_.syncRepliesOwed_ == 0 || !s_.syncAnsweredSinceNewest_) {
        if (const int r = writeSyncQuery(); r != 0) return r;
        heard_ = false;
        asked = true;
    }
    // Every line up to the reply of the newest "?statusaxis" is late: the controller answers
    // in the order it was asked. End-of-move status lines met on the way stay where they are.
    const steady::Deadline deadline(Session::kResyncWaitMs);
    int r = MORVA_OK;
    while (s_.syncRepliesOwed_ > 0) {
        // The wait ends early when the ones still counted are known lost.
        const long long settleIn = s_.syncAnsweredSinceNewest_
                                       ? s_.newestSyncMs_ + Session::kLongestSilenceMs - steady::nowMs()
                                       : -1;
        const steady::Deadline wait(
            settleIn < 0 ? deadline.remainingMs()
                         : std::min<long long>(std::max(settleIn, 0LL), deadline.remainingMs()));
        std::string line;
        r = nextLine(line, wait, Take::Reply);
        if (r == MORVA_ERR_TIMEOUT) {
            const int owed = s_.syncRepliesOwed_;
            s_.settleLostSyncReplies();
            if (s_.syncRepliesOwed_ == 0 && owed > 0) {
                // The ones counted were lost: a new one proves the session in step.
                if (const int w = writeSyncQuery(); w != 0) return w;
                heard_ = false;
                asked = true;
                continue;
            }
            if (deadline.expired()) break;
            continue;
        }
        if (r != MORVA_OK) break;
        s_.log("< " + line + (isSyncReply(line) ? "" : " (late, dropped)"));
    }
    if (r == MORVA_ERR_ABORTED) return s_.logged("aborted", r);
    if (r == MORVA_ERR_COMM) return r;
    if (s_.syncRepliesOwed_ == 0) {
        s_.outOfStep_ = false;
        s_.definitionDoubt_ = false;
        s_.clearOwed();
        if (s_.defining_) {
            // Answered: the controller is not defining a macro (it refused the start).
            s_.log("the controller answers: no macro definition is open");
            s_.defining_ = false;
        }
        return MORVA_OK;
    }
    // The newest reply has not come: what is still on its way would be taken for the next
    // answer. The session stays out of step, and this call asks nothing.
    s_.log("resynchronisation unanswered: out of step");
    if (asked && !heard_ && silenceLosesLink()) return MORVA_ERR_COMM;
    return MORVA_ERR_TIMEOUT;
}

int Exchange::query(std::string_view text, std::string& reply, long long timeoutMs) {
    if (const int r = send(text, true, timeoutMs); r != 0) return r;
    return readLine(&reply, timeoutMs);
}

int Exchange::judge(std::string_view text) {
    std::string reply;
    const int r = query(std::string(text) + "?err\r", reply, Session::kQueryTimeoutMs);
    if (r != 0) return r;
    int error = 0;
    return parseInt(reply, error) ? error : notAnAnswer();
}

int Exchange::pause(long long ms) {
    const steady::Deadline deadline(ms);
    while (!aborted()) {
        if (waitReadable(-1, s_.wakeFd_, deadline.remainingMs()) == Wait::TimedOut) return MORVA_OK;
        s_.consumeWake();
    }
    return s_.logged("aborted", MORVA_ERR_ABORTED);
}

bool Exchange::silenceLosesLink() {
    // Heard since the question went out, or a link not judged by silence.
    if (heard_ || s_.bootLoaderLink_ || s_.quira_ || s_.restarting_) return false;
    if (++s_.silentQuestions_ < Session::kSilentQuestionsLost) return false;
    const std::int64_t now = steady::nowMs();
    if (now - s_.silentSinceMs_ < Session::kLongestSilenceMs) return false;
    // A longer wait a step was given is under way: the controller may still answer in it.
    if (now < s_.quietUntilMs_) return false;
    s_.loseLink("the controller does not answer");
    return true;
}

int Exchange::learnStatusLines() {
    // Where silence loses no link, nothing depends on them. A controller that left the
    // question unanswered is not asked again until something may have changed them: each
    // question costs its wait, and one the controller refuses leaves its error behind.
    if (s_.statusLines_ != StatusLines::Unknown || s_.statusLinesAsked_ || s_.bootLoaderLink_ || s_.quira_)
        return MORVA_OK;
    s_.statusLinesAsked_ = true;
    std::string reply;
    const int r = query("?autostatus\r", reply, Session::kQueryTimeoutMs);
    if (r == MORVA_ERR_COMM || r == MORVA_ERR_SEND || r == MORVA_ERR_ABORTED) return r;
    // A reply that is no answer: the answer may still be on its way.
    if (r == MORVA_OK && parseNumbers(reply).size() != 1) notAnAnswer();
    return MORVA_OK;
}

void Exchange::beginMoveWait(std::int64_t untilMs) {
    if (s_.statusLines_ != StatusLines::On) s_.allowQuietUntil(untilMs);
}

void Exchange::endMoveWait() {
    s_.quietUntilMs_ = 0;
}

void Exchange::flush() {
    takeInAvailable();
    while (!s_.lines_.empty()) s_.log("< " + popLine() + " (flushed)");
    s_.partial_.clear();
}

void Exchange::dropStatusLines() {
    takeInAvailable();
    auto& lines = s_.lines_;
    const auto kept = std::stable_partition(
        lines.begin(), lines.end(), [](const Session::Line& line) { return !isStatusLine(line.text); });
    for (auto it = kept; it != lines.end(); ++it) {
        s_.log("< " + it->text + " (status line, dropped)");
        if (showsAxesAtRest(it->text)) s_.moving_ = false;
    }
    lines.erase(kept, lines.end());
}

// ---- Session ----

Session::Session(int id) : id_(id), wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

Session::~Session() {
    dropLink();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void Session::log(std::string_view text) {
    if (protocolLevel_.load() == 0) return;
    emitProtocol(text);
}

int Session::logged(std::string_view text, int result) {
    log(text);
    return result;
}

void Session::emitProtocol(std::string_view text) {
    if (protocolLevel_.load() == 0) return;
    writeProtocolFile(id_, text);
    std::lock_guard lock(sinkMutex_);
    if (sink_ == nullptr) return;
    const std::int64_t now = steady::nowMs();
    std::string line;
    switch (protocolLevel_.load() % 10) {
        case 1:
            line = clockTime() + "  ";
            break;
        case 2: {
            const std::int64_t since = lastLineMs_ < 0 ? 0 : now - lastLineMs_;
            char stamp[32];
            std::snprintf(stamp, sizeof stamp, "+%7.3f  ", static_cast<double>(since) / 1000.0);
            line = stamp;
            break;
        }
        default:
            break;
    }
    lastLineMs_ = now;
    line += visible(text);
    sink_(sinkContext_, MORVA_PROTOCOL_LINE, id_, line.c_str());
}

void Session::handToSink(int kind, int value, const char* text) {
    std::lock_guard lock(sinkMutex_);
    if (sink_ != nullptr) sink_(sinkContext_, kind, value, text);
}

void Session::setProtocolLevel(int level) {
    const int mode = std::clamp(level % 10, 0, 3);
    protocolLevel_ = mode == 0 ? 0 : mode + (level >= 10 ? 10 : 0);
    handToSink(MORVA_PROTOCOL_SHOW, protocolLevel_.load(), nullptr);
}

void Session::setProtocolSink(MorvaProtocolSink sink, void* context) {
    std::lock_guard lock(sinkMutex_);
    sink_ = sink;
    sinkContext_ = context;
    lastLineMs_ = -1;
}

void Session::clearProtocolWindow() {
    handToSink(MORVA_PROTOCOL_CLEAR, 0, nullptr);
}

void Session::setLanguage(const std::string& language) {
    handToSink(MORVA_PROTOCOL_LANGUAGE, 0, language.c_str());
    log("language " + language);
}

void Session::loseLink(std::string_view why) {
    if (broken_.exchange(true)) return;
    emitProtocol("link lost: " + std::string(why));
}

void Session::noteCommand(std::string_view text, long long waitMs) {
    if (bootLoaderLink_) return;
    const bool wasDefining = defining_;
    const CommandsAsked asked = readCommands(text, defining_, definitionMayAnswer_);
    if (defining_ && !wasDefining) definer_ = std::this_thread::get_id();
    if ((wasDefining || defining_) && definitionMayAnswer_ && !definitionDoubt_) {
        // A controller that refused the start carries the lines out: their replies may come,
        // so the session proves itself in step before an answer is taken.
        log("a line of a macro definition may be answered");
        definitionDoubt_ = true;
    }
    for (int i = 0; i < asked.syncQueries; ++i) noteSyncQuery();
    // The foreign set's replies are not counted: its lines are dropped instead.
    if (!quira_) noteOwed(asked.replies, waitMs);
    // Lines of a reply nobody can count may still come after it was read: the next command
    // proves the session in step first.
    if (asked.openEnded && !quira_) outOfStep_ = true;
    if (asked.restart) restarting_ = true;
    // The foreign set refuses the native lines that switch them.
    if (asked.statusLines != StatusLines::Unchanged && !quira_) {
        statusLines_ = asked.statusLines;
        statusLinesAsked_ = false;
    }
    if (asked.busyMs > 0) allowQuietUntil(steady::nowMs() + asked.busyMs);
    if (asked.moves) moving_ = true;
    // The silence a lost link is judged by runs from the first question left unanswered.
    if ((asked.replies > 0 || asked.syncQueries > 0) && silentQuestions_ == 0)
        silentSinceMs_ = steady::nowMs();
    if (occurrences(text, "1 setipreter") != 0) {
        // The foreign set never answered the questions it was asked.
        quira_ = false;
        syncRepliesOwed_ = 0;
    } else if (occurrences(text, "ipreter 2") != 0 || occurrences(text, "2 setipreter") != 0) {
        quira_ = true;
        // The native set's lines are unknown words to it: what they told is left behind.
        statusLines_ = StatusLines::Unknown;
    }
}

void Session::allowQuietUntil(std::int64_t untilMs) {
    quietUntilMs_ = std::max(quietUntilMs_, untilMs);
}

void Session::noteStatusLinesReply(const std::string& reply) {
    const std::vector<double> values = parseNumbers(reply);
    const bool on = values.size() == 1 && values[0] == 1;
    const bool off = values.size() == 1 && values[0] == 0;
    statusLines_ = on ? StatusLines::On : off ? StatusLines::Off : StatusLines::Unknown;
}

void Session::noteSyncQuery() {
    ++syncRepliesOwed_;
    newestSyncMs_ = steady::nowMs();
    syncAnsweredSinceNewest_ = false;
    if (silentQuestions_ == 0) silentSinceMs_ = newestSyncMs_;
}

void Session::takeSyncReply(const std::string& line) {
    if (showsAxesAtRest(line)) moving_ = false;
    if (syncRepliesOwed_ == 0) return;
    --syncRepliesOwed_;
    syncAnsweredSinceNewest_ = true;
}

void Session::settleLostSyncReplies() {
    // A reply came after the newest went out, so the newest's is the last still to come; it
    // is not waited for longer than any reply.
    if (syncRepliesOwed_ == 0 || !syncAnsweredSinceNewest_) return;
    if (steady::nowMs() - newestSyncMs_ < kLongestSilenceMs) return;
    log("the \"?statusaxis\" replies still counted did not come: lost");
    syncRepliesOwed_ = 0;
}

int Session::linkState() {
    if (!currentLink()) return MORVA_LINK_CLOSED;
    return broken_.load() ? MORVA_LINK_LOST : MORVA_LINK_UP;
}

void Session::setAxisCount(int count) {
    if (count >= 1 && count <= 4) axisCount_ = count;
}

bool Session::acquire(std::uint64_t generation) {
    std::unique_lock lock(gateMutex_);
    gateFree_.wait(lock, [&] { return !busy_ || abortGeneration_.load() != generation; });
    if (busy_) return false;
    busy_ = true;
    ++turns_;
    return true;
}

void Session::release() {
    {
        std::lock_guard lock(gateMutex_);
        busy_ = false;
    }
    gateFree_.notify_all();
}

int Session::yieldGate(std::uint64_t generation, const steady::Deadline& deadline, bool& holding) {
    std::unique_lock lock(gateMutex_);
    const std::uint64_t turns = turns_;
    busy_ = false;
    gateFree_.notify_all();
    const auto until = steady::Clock::now() + std::chrono::milliseconds(deadline.remainingMs());
    const auto aborted = [&] { return abortGeneration_.load() != generation; };
    gateFree_.wait_until(lock, until, [&] { return (turns_ != turns && !busy_) || aborted(); });
    // The call goes on holding the gate, unless an abort ends the wait for it.
    gateFree_.wait(lock, [&] { return !busy_ || aborted(); });
    if (aborted()) {
        holding = false;
        return MORVA_ERR_ABORTED;
    }
    busy_ = true;
    return MORVA_OK;
}

void Session::noteOwed(int lines, long long waitMs) {
    if (lines <= 0) return;
    const std::thread::id caller = std::this_thread::get_id();
    const std::int64_t due = steady::nowMs() + std::max(waitMs, kQueryTimeoutMs);
    if (!owedTo_.empty() && owedTo_.back().caller == caller) {
        owedTo_.back().lines += lines;
        owedTo_.back().dueMs = std::max(owedTo_.back().dueMs, due);
    } else {
        owedTo_.push_back({caller, lines, due});
    }
}

void Session::takeOwed() {
    if (owedTo_.empty()) return;
    if (--owedTo_.front().lines == 0) owedTo_.pop_front();
}

void Session::clearOwed() {
    owedTo_.clear();
}

int Session::othersOwed() const {
    const std::thread::id caller = std::this_thread::get_id();
    int lines = 0;
    for (const Owed& owed : owedTo_) lines += owed.caller == caller ? 0 : owed.lines;
    return lines;
}

bool Session::othersFirst() const {
    return !owedTo_.empty() && owedTo_.front().caller != std::this_thread::get_id();
}

long long Session::owedDueInMs() const {
    if (owedTo_.empty()) return -1;
    std::int64_t latest = owedTo_.front().dueMs;
    for (const Owed& owed : owedTo_) latest = std::max(latest, owed.dueMs);
    return std::max<std::int64_t>(0, latest - steady::nowMs());
}

std::shared_ptr<Link> Session::currentLink() {
    std::lock_guard lock(linkMutex_);
    return link_;
}

void Session::dropLink() {
    std::shared_ptr<Link> old;
    std::lock_guard lock(linkMutex_);
    old.swap(link_);
    // A call that took the link just before (a stop, a look at its state) may hold it a
    // moment longer: the port is free for the next connect all the same.
    if (old) old->letGo();
}

void Session::wakeWaiters() {
    {
        std::lock_guard lock(gateMutex_);
        ++abortGeneration_;
    }
    gateFree_.notify_all();
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(wakeFd_, &one, sizeof one);
}

void Session::consumeWake() {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto n = ::read(wakeFd_, &count, sizeof count);
}

int Session::abort() {
    wakeWaiters();
    return MORVA_OK;
}

int Session::stopAxes() {
    auto link = currentLink();
    if (!link) return MORVA_ERR_NOT_CONNECTED;
    if (broken_.load()) return MORVA_ERR_SEND;
    log("> !a\r");
    std::lock_guard lock(writeMutex_);
    if (link->write("!a\r")) return MORVA_OK;
    loseLink("sending failed");
    return MORVA_ERR_SEND;
}

int Session::probeController(Exchange& x) {
    // "version" is answered in both instruction sets, "?ver" by every native controller,
    // the older family included; neither changes anything in the controller. A probe
    // that goes unanswered may still be answered later: the session is then out of step.
    struct Probe {
        const char* text;
        bool bothSets;
    };
    for (const Probe probe : {Probe{"\rversion\r", true}, Probe{"\r?ver\r", false}}) {
        if (const int r = x.write(probe.text); r != 0) return r;
        std::string line;
        const steady::Deadline deadline(kProbeTimeoutMs);
        while (x.readLine(&line, deadline.remainingMs()) == 0) {
            if (!isVersionAnswer(line)) continue;
            quira_ = probe.bothSets && line.size() < kNativeVersionLength;
            return MORVA_OK;
        }
        if (x.aborted()) return MORVA_ERR_ABORTED;
        outOfStep_ = true;
    }
    return MORVA_ERR_TIMEOUT;
}

void Session::readAxisCount(Exchange& x) {
    std::string reply;
    int code = 0;
    if (x.query("?det\r", reply, kQueryTimeoutMs) == 0 && parseInt(reply, code))
        setAxisCount((code >> 4) & 0xF);
}

int Session::connect(int type, const char* port, int baud, int protocolLevel) {
    setProtocolLevel(protocolLevel);
    if (type == 100 || type == 101) {
        if (!currentLink()) return MORVA_ERR_NOT_CONNECTED;
        return exchange([&](Exchange&) {
            macroTransfer_ = type == 101;
            return MORVA_OK;
        });
    }
    if (type != 1 && type != 2 && type != 5 && type != 6) return MORVA_ERR_UNSUPPORTED;
    if (port == nullptr) return MORVA_ERR_RANGE;
    disconnect();
    std::unique_ptr<Link> opened;
    const std::string name = port;
    if (const int r = openLink(name, baud, opened); r != 0)
        return logged("connect " + name + " failed: " + std::to_string(r), r);
    {
        std::lock_guard lock(linkMutex_);
        link_ = std::move(opened);
        broken_ = false;
        axisCount_ = 4;
    }
    log("connected to " + name + " at " + std::to_string(baud) + " baud, type " + std::to_string(type));
    bootLoaderLink_ = type == 5;
    if (type == 5) return MORVA_OK;
    const int r = exchange([&](Exchange& x) {
        const int answered = probeController(x);
        if (answered == 0) readAxisCount(x);
        x.flush();
        return answered;
    });
    if (r == 0) return MORVA_OK;
    log("no controller answers on " + name);
    dropLink();
    return r == MORVA_ERR_ABORTED ? r : MORVA_ERR_TIMEOUT;
}

int Session::disconnect() {
    wakeWaiters();
    const std::uint64_t generation = abortGeneration_.load();
    if (!acquire(generation)) return MORVA_ERR_ABORTED;
    Release release(*this);
    lines_.clear();
    lastQuestion_.clear();
    partial_.clear();
    outOfStep_ = false;
    syncRepliesOwed_ = 0;
    syncAnsweredSinceNewest_ = false;
    clearOwed();
    defining_ = false;
    definitionMayAnswer_ = false;
    definitionDoubt_ = false;
    macroTransfer_ = false;
    moving_ = false;
    statusLines_ = StatusLines::Unknown;
    statusLinesAsked_ = false;
    quira_ = false;
    bootLoaderLink_ = false;
    silentQuestions_ = 0;
    restarting_ = false;
    quietUntilMs_ = 0;
    if (!currentLink()) return MORVA_OK;
    log("disconnected");
    dropLink();
    return MORVA_OK;
}

int Session::sendString(const char* command, char* reply, int size, int read, int timeoutMs) {
    return exchange([&](Exchange& x) {
        if (reply != nullptr && size > 0) reply[0] = '\0';
        const bool wantsLine = read != 0 || (reply != nullptr && size > 0);
        if (command != nullptr && *command != '\0') {
            if (const int r = x.send(command, wantsLine, timeoutMs); r != 0) return r;
        }
        if (!wantsLine) return MORVA_OK;
        std::string line;
        const int r = x.readLine(&line, timeoutMs);
        if (r == 0) copyReply(line, reply, size);
        // A send-only call that passes a buffer gets the line when one comes in time.
        if (read == 0 && r != MORVA_ERR_ABORTED) return MORVA_OK;
        return r;
    });
}

int Session::receiveLine(Take take, char* line, int size, int timeoutMs) {
    return exchange([&](Exchange& x) {
        if (line != nullptr && size > 0) line[0] = '\0';
        std::string taken;
        const int r = x.readLine(&taken, timeoutMs, take);
        if (r == 0) copyReply(taken, line, size);
        return r;
    });
}

int Session::unaskedCount(int* count) {
    return exchange([&](Exchange& x) {
        x.dropUnasked();
        *count = unaskedDropped_;
        return MORVA_OK;
    });
}

int Session::lastUnasked(char* question, int questionSize, char* line, int lineSize) {
    return exchange([&](Exchange&) {
        copyReply(unaskedAfter_, question, questionSize);
        copyReply(lastUnasked_, line, lineSize);
        return MORVA_OK;
    });
}

void Session::noteQuestion(std::string_view text) {
    const std::size_t end = text.find_last_not_of("\r\n");
    if (end == std::string_view::npos) return;
    const std::size_t before = text.find_last_of("\r\n", end);
    const std::size_t begin = before == std::string_view::npos ? 0 : before + 1;
    lastQuestion_.assign(text.substr(begin, end + 1 - begin));
}

int Session::setOutOfStep() {
    return exchange([this](Exchange&) {
        if (bootLoaderLink_) return MORVA_OK;
        outOfStep_ = true;
        log("the reply taken was no answer to its question: out of step");
        return MORVA_OK;
    });
}

int Session::flush() {
    return exchange([this](Exchange& x) {
        x.flush();
        // A reply still on its way (its call gave up, or it was sent to be read later and
        // nobody will) would come in front of the next command's: that command resynchronises.
        if (!owedTo_.empty()) {
            log("flushed with replies still to come");
            outOfStep_ = true;
        }
        return MORVA_OK;
    });
}

// ---- Sessions by id ----

namespace {
std::mutex g_sessionsMutex;
std::map<int, std::shared_ptr<Session>> g_sessions;
int g_lastId = 0;
}  // namespace

int createSession() {
    std::lock_guard lock(g_sessionsMutex);
    const int id = ++g_lastId;
    g_sessions[id] = std::make_shared<Session>(id);
    return id;
}

void freeSession(int id) {
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(g_sessionsMutex);
        auto it = g_sessions.find(id);
        if (it == g_sessions.end()) return;
        session = std::move(it->second);
        g_sessions.erase(it);
    }
    session->disconnect();
}

std::shared_ptr<Session> findSession(int id) {
    std::lock_guard lock(g_sessionsMutex);
    auto it = g_sessions.find(id);
    return it == g_sessions.end() ? nullptr : it->second;
}

}  // namespace morva
