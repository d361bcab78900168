/*
 * Sends commands, queries and moves through the driver and keeps count of what went wrong on the
 * way. The results of its sends and line waits pass through Noted, which counts link losses and
 * hands on to NoteExchangeResult, where broken exchanges are counted; these atomic counters are
 * shared by all callers. A MoveRun works out from the command text which axes move, and Start must
 * come before AwaitEnd, which reads status lines until those axes have stopped. An ExchangeWatch
 * is made before a group of exchanges, and its Whole then tells whether the counters stayed as
 * they were.
 */
#include "link/controller_exchange.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "link/morva_driver.h"
#include "link/read_failure.h"
#include "platform/clock.h"

namespace {

std::atomic<int> g_linkLosses{0};
std::atomic<int> g_lastLinkLoss{0};
// Exchanges that did not go whole, and replies that were no answer to their question.
std::atomic<int> g_exchangeBreaks{0};

// The driver's count of the lines it dropped as unasked, those that have arrived dropped
// first; -1 when it cannot tell.
int UnaskedLines() {
    int count = 0;
    if (!DriverReady() || g_Driver->TVQ_GetUnaskedCount(&count) != 0) return -1;
    return count;
}

int Noted(int result) {
    if (result == MORVA_ERR_COMM || result == MORVA_ERR_SEND) {
        // Stored before the count goes up, so that a reader who sees a new LinkLossCount finds the
        // result of that loss, or of a later one, in LastLinkLoss.
        g_lastLinkLoss = result;
        ++g_linkLosses;
    }
    return NoteExchangeResult(result);
}

constexpr int kEveryAxis = 0xF;
constexpr char kAxisLetters[] = "xyza";

// The words of a line after its keyword, split at blanks.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    for (std::size_t at = 0;;) {
        at = text.find_first_not_of(" \t", at);
        if (at == std::string_view::npos) return words;
        const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
        words.push_back(text.substr(at, end - at));
        at = end;
    }
}

// The axis a word names ("x", "Y", "x1.5" with its value glued on), -1 for none.
int AxisOf(std::string_view word) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(word.front())));
    // strchr would also find the zero that ends kAxisLetters, so a zero character is ruled out
    // first.
    const char* letter = c != '\0' ? std::strchr(kAxisLetters, c) : nullptr;
    if (letter == nullptr) return -1;
    if (word.size() > 1 && std::strchr("+-.0123456789", word[1]) == nullptr) return -1;
    return static_cast<int>(letter - kAxisLetters);
}

// The axes one line of a command text moves; 0 for a line that is no motion.
int LineAxes(std::string_view line) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string_view::npos) return 0;
    if (line[at] == '!') ++at;
    std::size_t end = at;
    while (end < line.size() && std::isalpha(static_cast<unsigned char>(line[end])) != 0) ++end;
    std::string keyword(line.substr(at, end - at));
    for (char& c : keyword) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool valued = keyword == "moa" || keyword == "mor";
    if (!valued && keyword != "moc" && keyword != "cal" && keyword != "callrn" && keyword != "rm") return 0;
    const std::vector<std::string_view> words = Words(line.substr(end));
    if (words.empty()) return kEveryAxis;
    if (valued) {
        // One axis and its value, or a value per axis from X on.
        if (const int axis = AxisOf(words.front()); axis >= 0) return 1 << axis;
        // "moa 1 2" has two values: (1 << 2) - 1 = 3, the bits of x and y. The cap at 4 keeps the
        // mask within kEveryAxis.
        return (1 << std::min<std::size_t>(words.size(), 4)) - 1;
    }
    // "moc y z" gives 2 | 4 = 6. Words that name no axis are passed over, and if none does, the
    // line counts as moving all four.
    int axes = 0;
    for (std::string_view word : words)
        if (const int axis = AxisOf(word); axis >= 0) axes |= 1 << axis;
    return axes != 0 ? axes : kEveryAxis;
}

// Whether every one of the axes has stopped in the status line.
bool AxesStopped(const char* line, int axes) {
    // Characters 0 to 3 stand for x, y, z and a, and 'M' marks an axis still moving: "SMSS" is a
    // stop for mask 1 but not for mask 2.
    const std::size_t length = std::strlen(line);
    for (std::size_t axis = 0; axis < 4 && axis < length; ++axis)
        if ((axes & (1 << axis)) != 0 && line[axis] == 'M') return false;
    return true;
}

}  // namespace

bool DriverReady() {
    return g_Driver != nullptr && g_Driver->m_nStatus == 0;
}

int SendQuery(const char* command, std::string& reply, int maxChars, int timeoutMs) {
    reply.clear();
    if (!DriverReady()) return -1;
    // One character more than maxChars leaves room for the terminating zero. The reply is taken
    // over only on result 0, so after a failure the caller gets an empty string.
    std::vector<char> buffer(static_cast<std::size_t>(maxChars) + 1, '\0');
    const int result = Noted(g_Driver->TVQ_SendString(command, buffer.data(), maxChars + 1, 1, timeoutMs));
    if (result == 0) reply = buffer.data();
    RecordExchange(command != nullptr ? command : "", result, reply);
    return result;
}

int SendCommand(const char* command, int timeoutMs) {
    if (!DriverReady()) return -1;
    const int result = Noted(g_Driver->TVQ_SendString(command, nullptr, 0, 0, timeoutMs));
    RecordExchange(command != nullptr ? command : "", result, {});
    return result;
}

int MoveAxes(const std::string& command) {
    int axes = 0;
    std::string_view text(command);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        axes |= LineAxes(text.substr(at, end - at));
        at = end + 1;
    }
    // A text without a recognised motion waits for all axes, since a mask of 0 would let any
    // status line pass as the end.
    return axes != 0 ? axes : kEveryAxis;
}

// axes_ is worked out from command_, as the parameter has been moved from by then; command_ must
// therefore stay declared before axes_ in the class.
MoveRun::MoveRun(std::string command) : command_(std::move(command)), axes_(MoveAxes(command_)) {}

int MoveRun::Start(int timeoutMs) {
    if (!DriverReady()) return -1;
    // Only a broken exchange keeps the move from being sent; any other result of this call lets it
    // go out.
    if (const int r = Noted(g_Driver->TVQ_GetAutoStatus(nullptr)); ExchangeBroken(r)) return r;
    return SendCommand(command_.c_str(), timeoutMs);
}

int MoveRun::AwaitEnd(std::string& line, int timeoutMs) {
    line.clear();
    if (!DriverReady()) return -1;
    // One deadline covers the whole loop: each wait gets only the time left, so status lines that
    // end other moves cannot prolong it.
    const steady::Deadline deadline(std::max(0, timeoutMs));
    for (;;) {
        char buffer[64] = {};
        const int wait = static_cast<int>(deadline.remainingMs());
        const int result = Noted(
            g_Driver->TVQ_ReceiveLine(MORVA_LINE_STATUS, buffer, static_cast<int>(sizeof buffer), wait));
        if (result != 0) return result;
        // Another move's end, while this one goes on, is no end of this one.
        if (!AxesStopped(buffer, axes_)) continue;
        line = buffer;
        return 0;
    }
}

int RunMove(const char* command, std::string& statusLine, int timeoutMs) {
    statusLine.clear();
    MoveRun move(command != nullptr ? command : "");
    // Start and AwaitEnd each get the full timeoutMs, so the call as a whole can take longer than
    // that.
    if (const int r = move.Start(timeoutMs); r != 0) return r;
    return move.AwaitEnd(statusLine, timeoutMs);
}

int LinkLossCount() {
    return g_linkLosses.load();
}

int LastLinkLoss() {
    return g_lastLinkLoss.load();
}

bool DriverLinkLost() {
    if (!DriverReady()) return false;
    // Preset to closed, and a failed query also yields false: a loss is reported only when the
    // driver says so.
    int state = MORVA_LINK_CLOSED;
    return g_Driver->TVQ_GetLinkState(&state) == 0 && state == MORVA_LINK_LOST;
}

void ReplyNotAnAnswer() {
    // The count makes watches already running fail, which ReplyToAskAgain called by itself does
    // not do.
    ++g_exchangeBreaks;
    NoteReplyNotAnAnswer();
    ReplyToAskAgain();
}

void ReplyToAskAgain() {
    if (DriverReady()) g_Driver->TVQ_SetOutOfStep();
}

void TransferNotWhole() {
    ++g_exchangeBreaks;
}

bool ExchangeBroken(int result) {
    switch (result) {
        case -1:  // no driver, or it lacks the export
        case MORVA_ERR_DRIVER:
        case 4003:
        case MORVA_ERR_COMM:
        case MORVA_ERR_NOT_CONNECTED:
        case MORVA_ERR_SEND:
        case MORVA_ERR_ABORTED:
            return true;
        default:
            return false;
    }
}

int NoteExchangeResult(int result) {
    if (ExchangeBroken(result)) ++g_exchangeBreaks;
    // Handed back unchanged, so a driver call can be wrapped in this function where its result is
    // used.
    return result;
}

ExchangeWatch::ExchangeWatch() : breaks_(g_exchangeBreaks.load()), unasked_(UnaskedLines()) {}

bool ExchangeWatch::Whole() const {
    const int unasked = UnaskedLines();
    if (unasked != unasked_) NoteUnaskedLine();
    // Any difference counts, also a change to or from -1: 4 unasked lines at the start and 5 now
    // mean not whole. The break counter is global, so a break in an exchange outside the watched
    // group fails the watch too.
    return g_exchangeBreaks.load() == breaks_ && unasked == unasked_ && !DriverLinkLost();
}
