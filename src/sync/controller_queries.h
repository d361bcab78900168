#pragma once
// Small queries the parameter engines share: one per-axis number with its significant
// digits, a 16-character bit string, and lists of up to four numbers or integers.
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "link/controller_exchange.h"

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
