#include "link/read_failure.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "../../driver/morva_exports.h"
#include "core/format_text.h"
#include "link/controller_exchange.h"
#include "link/morva_driver.h"
#include "platform/ui/ui_thread.h"
#include "sync/store_steps.h"
#include "texts/text_tables.h"

namespace {

// A line of a command that asks, and the step of a store its reply belongs to: the line
// itself, or for an error query behind a setting, that setting, which it judges.
struct Asking {
    std::string question;
    std::string step;
};

struct Exchange {
    std::string question;
    bool command = true;
    int result = 0;
    std::string reply;
    // The command's further lines that ask, whose replies reads without a command take.
    std::deque<Asking> later;
    std::string step;
};

thread_local Exchange t_lastExchange;
thread_local ReadFailureScope* t_innermost = nullptr;

// The lines of a command that ask, in the order their replies come: every line but a
// setting, the no-operation "nn" and an empty line. A command that asks nothing of them (a
// setting that replies) is named by its last line.
std::deque<Asking> QuestionsOf(const std::string& command) {
    std::deque<Asking> asking;
    std::string last;
    for (std::size_t at = 0; at < command.size();) {
        const std::size_t end = std::min(command.find_first_of("\r\n", at), command.size());
        std::string line = command.substr(at, end - at);
        at = end + 1;
        if (line.empty()) continue;
        const bool judges = (line == "?err" || line == "err") && !last.empty() && last[0] == '!';
        if (line[0] != '!' && line != "nn") asking.push_back({line, judges ? last : line});
        last = std::move(line);
    }
    if (asking.empty() && !last.empty()) asking.push_back({last, last});
    return asking;
}

// The line whose reply a command's exchange takes: its first that asks.
std::string QuestionOf(const std::string& command) {
    std::deque<Asking> asking = QuestionsOf(command);
    return asking.empty() ? std::string() : std::move(asking.front().question);
}

// A question or a reply as the line quotes it: a reply's control characters shown, not sent to
// the terminal.
std::string Quoted(const std::string& text) {
    return FormatText(g_TextReadFailure[1], ShownText(text).c_str());
}

std::string QuestionText(const ReadFailure& failure) {
    return failure.command ? Quoted(failure.question) : failure.question;
}

}  // namespace

ReadFailure ReadFailure::Of(std::string question, int result, std::string reply, bool command) {
    ReadFailure failure;
    failure.question = std::move(question);
    failure.command = command;
    switch (result) {
        case 0:
            failure.kind = Kind::NotAnAnswer;
            failure.reply = std::move(reply);
            break;
        case MORVA_ERR_TIMEOUT:
            failure.kind = Kind::NoAnswer;
            break;
        case MORVA_ERR_ABORTED:
            failure.kind = Kind::Stopped;
            break;
        case MORVA_ERR_COMM:
            // A typed export that found its reply no answer says 4004 as well, on a link
            // that stays up.
            failure.kind = DriverLinkLost() ? Kind::LinkLost : Kind::NotAnAnswer;
            break;
        default:
            failure.kind = ExchangeBroken(result) ? Kind::LinkLost : Kind::NotAnAnswer;
            break;
    }
    return failure;
}

ReadFailure ReadFailure::Refusal(FileRefusal refusal, bool mode) {
    ReadFailure failure;
    failure.kind = Kind::Refused;
    failure.refusal = std::move(refusal);
    failure.mode = mode;
    return failure;
}

ReadFailure ReadFailure::Disagreement(const std::string& command, std::string first, std::string second) {
    ReadFailure failure;
    failure.kind = Kind::Disagreed;
    failure.question = QuestionOf(command);
    failure.reply = std::move(first);
    failure.other = std::move(second);
    return failure;
}

void RecordExchange(const std::string& command, int result, const std::string& reply) {
    Exchange& last = t_lastExchange;
    if (!command.empty()) {
        last.later = QuestionsOf(command);
        last.command = true;
    }
    if (!command.empty() || !last.later.empty()) {
        Asking asking = last.later.empty() ? Asking{} : std::move(last.later.front());
        if (!last.later.empty()) last.later.pop_front();
        last.question = std::move(asking.question);
        last.step = std::move(asking.step);
    }
    last.result = result;
    last.reply = result == 0 ? reply : std::string();
}

void RecordDriverRead(const char* exportName, int result, const std::string& misfit) {
    t_lastExchange =
        Exchange{exportName, false, result, result == 0 ? misfit : std::string(), {}, exportName};
}

void NoteReplyNotAnAnswer() {
    if (ui::isUiThread()) NoteFailedStep(t_lastExchange.step, StepFault::NotAnAnswer);
}

ReadFailure LastExchangeFailure() {
    const Exchange& last = t_lastExchange;
    return ReadFailure::Of(last.question, last.result, last.reply, last.command);
}

ReadFailureScope::ReadFailureScope() : outer_(t_innermost) {
    t_innermost = this;
}

ReadFailureScope::~ReadFailureScope() {
    t_innermost = outer_;
}

const ReadFailure& NotedReadFailure() {
    static const ReadFailure none;
    return t_innermost != nullptr ? t_innermost->First() : none;
}

void NoteReadFailure(ReadFailure failure) {
    ReadFailureScope* scope = t_innermost;
    if (scope == nullptr || scope->first_ || !failure) return;
    scope->first_ = std::move(failure);
}

void NoteReadFailure() {
    if (t_innermost != nullptr && !t_innermost->First()) NoteReadFailure(LastExchangeFailure());
}

void NoteIdentificationFailure(int result) {
    NoteIdentificationFailure(result, LastExchangeFailure());
}

void NoteIdentificationFailure(int result, ReadFailure lastQuestion) {
    if (result == MORVA_ERR_COMM && lastQuestion.kind == ReadFailure::Kind::NotAnAnswer)
        lastQuestion.kind = ReadFailure::Kind::OutOfStep;
    NoteReadFailure(std::move(lastQuestion));
}

void NoteUnaskedLine() {
    if (!DriverReady()) return;
    char question[128] = {};
    char line[256] = {};
    if (g_Driver->TVQ_GetLastUnasked(question, static_cast<int>(sizeof question), line,
                                     static_cast<int>(sizeof line)) != 0)
        return;
    NoteFailedStep(question, StepFault::Unasked);
    ReadFailure failure;
    failure.kind = ReadFailure::Kind::Unasked;
    failure.question = question;
    failure.reply = line;
    NoteReadFailure(std::move(failure));
}

std::string ReadFailureReason(const ReadFailure& failure) {
    const std::string question = QuestionText(failure);
    switch (failure.kind) {
        case ReadFailure::Kind::None:
            return {};
        case ReadFailure::Kind::NoAnswer:
            return FormatText(g_TextReadFailure[2], question.c_str());
        case ReadFailure::Kind::NotAnAnswer:
            // A driver export tells no reply it found no answer; a value it delivered that
            // did not fit its field is the reply named.
            if (failure.command || !failure.reply.empty())
                return FormatText(g_TextReadFailure[3], question.c_str(), Quoted(failure.reply).c_str());
            return FormatText(g_TextReadFailure[4], question.c_str());
        case ReadFailure::Kind::BrokeOff:
            return FormatText(g_TextReadFailure[5], question.c_str(), Quoted(failure.reply).c_str());
        case ReadFailure::Kind::LinkLost:
            return FormatText(g_TextReadFailure[6], question.c_str());
        case ReadFailure::Kind::Stopped:
            return FormatText(g_TextReadFailure[7], question.c_str());
        case ReadFailure::Kind::Refused:
            return FileRefusalReason(failure.refusal);
        case ReadFailure::Kind::NoMemory:
            return FormatText(g_TextReadFailure[8], question.c_str(), Quoted(failure.reply).c_str(),
                              failure.slot);
        case ReadFailure::Kind::OutOfStep:
            return FormatText(g_TextReadFailure[9], question.c_str());
        case ReadFailure::Kind::Unasked:
            return FormatText(g_TextReadFailure[10], question.c_str(), Quoted(failure.reply).c_str());
        case ReadFailure::Kind::Disagreed:
            return FormatText(g_TextReadFailure[11], question.c_str(), Quoted(failure.reply).c_str(),
                              Quoted(failure.other).c_str());
    }
    return {};
}

std::string ReadFailureText(const ReadFailure& failure, const std::string& path, bool fileHoldsMode) {
    if (failure.kind == ReadFailure::Kind::Refused) {
        const bool modeOnly = failure.mode && !fileHoldsMode;
        return FormatText(g_TextReadRefusal[modeOnly ? 1 : 0], path.c_str()) + " " +
               ReadFailureReason(failure);
    }
    return FormatText(g_TextReadFailure[0], path.c_str(), ReadFailureReason(failure).c_str());
}

void ReportReadFailure(const std::string& path, bool fileHoldsMode) {
    const ReadFailure& noted = NotedReadFailure();
    NoteOnStandardError(ReadFailureText(noted ? noted : LastExchangeFailure(), path, fileHoldsMode));
}
