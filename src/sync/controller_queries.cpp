#include "sync/controller_queries.h"

#include <cstdio>
#include <utility>

#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/read_failure.h"
#include "sync/position_units.h"
#include "sync/reply_patterns.h"
#include "sync/store_steps.h"

int AskController(const std::string& command, std::string& reply, int replySize, int timeoutMs) {
    return SendQuery(command.c_str(), reply, replySize - 1, timeoutMs);
}

namespace {

// A reply that came and does not fit its question's pattern: the driver is told, so that
// the answer still on its way reaches no one. The pattern's outcome, passed through.
template <class T>
T Judged(bool fits, T value) {
    if (!fits) ReplyNotAnAnswer();
    return value;
}

}  // namespace

namespace {

// The error a controller keeps for a question it does not know, which it does not answer.
constexpr int kUnknownKeyword = 4;

// Whether the controller says that it did not know the question asked last.
bool ControllerSaysUnknown() {
    std::string reply;
    if (AskController("?err\r", reply, 32, 250) != 0) return false;
    const auto error = OneInt(reply);
    if (!error) ReplyToAskAgain();
    return error == kUnknownKeyword;
}

// A failure after which nothing more is asked: the link lost, the read stopped.
bool AsksNothingMore(const ReadFailure& failure) {
    return failure.kind == ReadFailure::Kind::LinkLost || failure.kind == ReadFailure::Kind::Stopped;
}

}  // namespace

Asked AskUntilAnswered(const std::function<int(bool& fits)>& ask, ReadFailure& missed) {
    for (int attempt = 1;; ++attempt) {
        bool fits = false;
        const int result = ask(fits);
        if (result == 0 && fits) return Asked::Fits;
        // What the question got, before "?err" is asked.
        missed = LastExchangeFailure();
        // Its answer may still come behind a reply that does not fit: it reaches no one.
        if (result == 0) ReplyToAskAgain();
        if (!AsksNothingMore(missed)) {
            if (ControllerSaysUnknown()) return Asked::Unknown;
            if (attempt == 1) continue;
        }
        return result == 0 ? Asked::NoFit : Asked::NoReply;
    }
}

Asked AskKnownReply(const std::string& command, int replySize, int timeoutMs,
                    const std::function<bool(const std::string&)>& fits, ReadFailure& missed) {
    return AskUntilAnswered(
        [&](bool& fit) {
            std::string reply;
            const int result = AskController(command, reply, replySize, timeoutMs);
            fit = result == 0 && fits(reply);
            return result;
        },
        missed);
}

bool DriverReadAsked(const char* exportName, const std::function<int()>& call) {
    return DriverReadAsked(exportName, call, {});
}

bool DriverReadAsked(const char* exportName, const std::function<int()>& call,
                     const std::function<std::optional<std::string>()>& misfit) {
    ReadFailure missed;
    const Asked asked = AskUntilAnswered(
        [&](bool& fits) {
            const int result = DriverReady() ? call() : -1;
            const std::optional<std::string> unfit = result == 0 && misfit ? misfit() : std::nullopt;
            fits = result == 0 && !unfit;
            RecordDriverRead(exportName, result, unfit.value_or(std::string()));
            return result;
        },
        missed);
    if (asked == Asked::Fits) return true;
    NoteReadFailure(std::move(missed));
    return false;
}

std::optional<std::string> AskAgreedText(const std::string& command, int replySize, int timeoutMs) {
    std::string first;
    std::string second;
    if (AskController(command, first, replySize, timeoutMs) != 0 ||
        AskController(command, second, replySize, timeoutMs) != 0)
        return std::nullopt;
    if (first != second) {
        NoteReadFailure(ReadFailure::Disagreement(command, first, second));
        return Judged(false, std::nullopt);
    }
    return first;
}

bool PutBack(const std::function<void()>& send, const std::function<bool()>& holds, const PutBackNote& note) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        send();
        if (holds()) return true;
    }
    TransferNotWhole();
    NoteFailedStep(note.command, DriverLinkLost() ? StepFault::LinkLost : StepFault::NotDone);
    NoteNotPutBack(note.setting, note.values);
    return false;
}

int QueryAxisDouble(int axis, const char* keyword, double* value, double firmwareThreshold) {
    if (value == nullptr) return kQueryNoTarget;
    const char letter = "xyza"[axis & 3];
    const std::string command =
        std::string("?") + keyword + " " + letter + (g_FirmwareVersion >= firmwareThreshold ? " 16\r" : "\r");
    std::string reply;
    for (int tries = 0; tries < kAtSignTries; ++tries) {
        if (AskController(command, reply, 64, 150) != 0) return kQueryNoReply;
        // A controller still busy answers '@'; an end-of-move status line is never the
        // reply (the driver keeps those for the waits of a move's end).
        if (reply.find('@') != std::string::npos) continue;
        *value = ParseRoundedReply(reply.c_str(), ReplyDigits());
        const bool one = OneNumber(reply).has_value();
        return Judged(one, one ? kQueryReplied : kQueryNotOneNumber);
    }
    return kQueryNoReply;
}

int QueryBitString(const char* command, int* mask) {
    *mask = 0;
    std::string reply;
    if (AskController(command, reply, 32, 150) != 0) return 0;
    const std::optional<int> bits = BitString(reply, 16);
    if (!bits) return Judged(false, 0);
    *mask = *bits;
    return 1;
}

int QueryDoubles(int n, const char* command, std::array<double, 4>& values) {
    for (int i = 0; i < n; ++i) values[static_cast<std::size_t>(i)] = 0.0;
    std::string reply;
    if (AskController(command, reply, 128, 150) != 0) return 0;
    const int read = NumberList(reply, values);
    return Judged(read == n, read == n ? n : 0);
}

int QueryIntValues(int n, const char* command, std::array<int, 4>& values) {
    for (int i = 0; i < n; ++i) values[static_cast<std::size_t>(i)] = 0;
    std::string reply;
    if (AskController(command, reply, 128, 150) != 0) return 0;
    const bool exact = IntList(reply, values) == n;
    return Judged(exact, exact ? 1 : 0);
}
