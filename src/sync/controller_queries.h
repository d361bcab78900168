#pragma once
// Small queries the parameter engines share: one per-axis number with its significant
// digits, a 16-character bit string, and lists of up to four numbers or integers.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "link/controller_exchange.h"
#include "link/read_failure.h"

// Sends a query and waits for its reply line of at most replySize - 1 characters.
// Returns the driver's result (nonzero: the exchange failed).
int AskController(const std::string& command, std::string& reply, int replySize, int timeoutMs);

// A question of a transfer whose reply is taken only as its answer: parse (a pattern of
// sync/reply_patterns.h) gives the value, or nothing. A reply that came and does not fit
// is no answer to the question (ReplyNotAnAnswer: the link is put back in step, and the
// transfer's ExchangeWatch sees it); answered then says false. A failed exchange gives
// nothing with answered true: what it means is the caller's to judge (result, when given,
// is the driver's result).
template <class Parse>
auto AskAnswer(const std::string& command, int replySize, int timeoutMs, Parse parse,
               bool* answered = nullptr, int* result = nullptr) -> decltype(parse(std::string())) {
    if (answered != nullptr) *answered = true;
    std::string reply;
    const int sent = AskController(command, reply, replySize, timeoutMs);
    if (result != nullptr) *result = sent;
    if (sent != 0) return {};
    auto value = parse(reply);
    if (!value) {
        ReplyNotAnAnswer();
        if (answered != nullptr) *answered = false;
    }
    return value;
}

// How a read's question ended that was asked by the rule below.
enum class Asked {
    Fits,     // a reply that fits came
    Unknown,  // the controller says it does not know the question
    NoReply,  // no reply came, asked again too (or the link was lost, or the read stopped)
    NoFit,    // a reply that does not fit came, asked again too
};

// The one rule by which a read takes the value of a question into the image or a file. ask
// asks the question and gives the driver's result, and whether a reply came that fits (a
// driver export that reads: result 0). A reply lost or spoilt on the line is not a question
// the controller does not know: the question is asked again when no reply that fits came,
// and a controller that then says it does not know it (it answers no such question, and
// "?err" gives 4, unknown keyword) is told apart. A reply that came and does not fit reaches
// no one (ReplyToAskAgain). A link lost or a read stopped asks nothing more. missed: what
// the question got the last time it was asked, noted by nobody; the caller decides whether
// the question fails the read (NoteReadFailure) or is one a controller may lack.
Asked AskUntilAnswered(const std::function<int(bool& fits)>& ask, ReadFailure& missed);

// A question of the command language by that rule: fits tells whether a reply fits it.
Asked AskKnownReply(const std::string& command, int replySize, int timeoutMs,
                    const std::function<bool(const std::string&)>& fits, ReadFailure& missed);

// The same with the reply pattern (sync/reply_patterns.h) that gives the value, or nothing.
template <class Parse>
auto AskKnown(const std::string& command, int replySize, int timeoutMs, Parse parse, Asked& asked,
              ReadFailure& missed) -> decltype(parse(std::string())) {
    decltype(parse(std::string())) value;
    asked = AskKnownReply(
        command, replySize, timeoutMs,
        [&](const std::string& reply) {
            value = parse(reply);
            return value.has_value();
        },
        missed);
    return value;
}

// A question of a read whose every question the controller must answer (the snapshot,
// trigger and module groups, the loader's parameters), asked by the rule: its value, or
// nothing, the question's failure then noted for the read (NoteReadFailure), also when the
// controller says it does not know it.
template <class Parse>
auto AskRead(const std::string& command, int replySize, int timeoutMs, Parse parse)
    -> decltype(parse(std::string())) {
    Asked asked = Asked::Fits;
    ReadFailure missed;
    auto value = AskKnown(command, replySize, timeoutMs, parse, asked, missed);
    if (!value) NoteReadFailure(std::move(missed));
    return value;
}

// A driver export that reads (its name, "TVQ_GetTriggerPar"), called by call until it
// returns 0 by the same rule: true when it did; otherwise false, the call's failure noted
// for the read. An export returns 4004 for a reply that is no answer, and the link stays up.
// The export is then the thread's last exchange (RecordDriverRead), whatever it gave.
bool DriverReadAsked(const char* exportName, const std::function<int()>& call);

// The same where what the export delivered must also lie within what the fields it goes into
// hold: misfit, asked after a call that returned 0, gives the first value they do not hold as
// the text that names it ("-5"), or nothing. Such a value spoils the reply as text beside it
// does: the call is made once more, and when its values do not fit again the failure noted
// names the export and that value.
bool DriverReadAsked(const char* exportName, const std::function<int()>& call,
                     const std::function<std::optional<std::string>()>& misfit);

// A text the controller keeps (a name, a date, a serial number): any reply fits a text, so
// one that is no answer (a line sent unasked in front of it, another reply in its place)
// has no shape to tell it by. The question is asked twice, and the text taken only when both
// replies agree; otherwise nothing, the replies no answer (ReplyNotAnAnswer). Nothing, too,
// when an exchange failed.
std::optional<std::string> AskAgreedText(const std::string& command, int replySize, int timeoutMs);

// The settings a transfer changes for its own work and puts back.
enum class PutBackSetting { AxisLocks, AutomaticStatusLines, SnapshotInput };

// What a put-back gives back: the setting, its values as the controller had them ("1 0 1"),
// and the command that puts them back (its first line).
struct PutBackNote {
    PutBackSetting setting;
    std::string values;
    std::string command;
};

// A setting the transfer changed for its own work, put back before anything is stored:
// send puts it back, holds asks the controller whether it holds it again. One lost on its
// way goes out once more. False when the controller still does not report it back; the
// transfer under way then counts as not whole (TransferNotWhole), so that it stores nothing,
// and the store notes the put-back's command as its step and the values the user must
// restore (sync/store_steps.h).
bool PutBack(const std::function<void()>& send, const std::function<bool()>& holds, const PutBackNote& note);

// Results of QueryAxisDouble.
inline constexpr int kQueryReplied = 0;
inline constexpr int kQueryNoReply = 1;
inline constexpr int kQueryNotOneNumber = 2;
inline constexpr int kQueryNoTarget = 3;

// How often the query is asked while its reply holds '@' before it counts as unanswered.
inline constexpr int kAtSignTries = 20;

// Asks "?keyword a 16" (from the firmware threshold on, else "?keyword a") for one
// axis, again while the reply holds '@'. Stores ParseRoundedReply of the reply with the
// controller's significant digits: kQueryReplied, or kQueryNotOneNumber when the reply
// was not exactly one number (a sentinel is then stored). kQueryNoReply when the query
// failed or the controller kept answering '@'.
//
// These queries take a reply only through their pattern: one that came and does not fit
// is no answer to the question (ReplyNotAnAnswer).
int QueryAxisDouble(int axis, const char* keyword, double* value, double firmwareThreshold);

// A reply word of at least 16 characters '0'/'1' with nothing behind it: 1 with the
// mask of its first 16 characters, else 0 (the mask is then 0).
int QueryBitString(const char* command, int* mask);

// Zeroes the first n values, then reads up to four numbers: n when exactly n came, else 0.
int QueryDoubles(int n, const char* command, std::array<double, 4>& values);

// Zeroes the first n values, then reads up to four integers: 1 when exactly n came, else 0.
int QueryIntValues(int n, const char* command, std::array<int, 4>& values);
