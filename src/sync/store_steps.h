#pragma once
// The step at which a store into a stage memory ended: the command or question as it went
// out, and what became of it. The stage-memory and correction stores (and the batch run's
// scan before them) note where they fail; batch mode names the first such step in one line
// on standard error, so that a script learns where a store ended, not only that it did.
#include <optional>
#include <string>

#include "link/read_failure.h"
#include "sync/controller_queries.h"

enum class StepFault {
    NoAnswer,     // no answer came (to a question, or to the error query behind a command)
    NotAnAnswer,  // a reply came that does not answer it
    Refused,      // the controller refused it with an error number
    NotDone,      // the controller does not report it done (a save, an erase, a name)
    BadAnswer,    // the controller's answer does not fit the file (a count, a mode)
    LinkLost,     // the link to the controller was lost
    Stopped,      // STOP or a termination request ended it
    NotSent,      // it could not be sent
    Unasked,      // a line no question asked for came after its reply: the replies of the store
                  // may have been no answers
    // Nothing the controller reports tells that it was done, and what it holds could not be
    // read back.
    NotConfirmed,
};

struct FailedStep {
    // The command or question as it went out, its first line without the carriage return;
    // empty for the controller's identification.
    std::string step;
    StepFault fault = StepFault::NotDone;
    int error = 0;  // with Refused: the controller's error number
};

// A store begins: the step an earlier one noted, and what it wrote, are forgotten.
void BeginStoreSteps();
// Keeps the step as the one the store ended at, unless one was kept since the store began.
void NoteFailedStep(const std::string& command, StepFault fault, int error = 0);
// The same for a step whose exchange gave result: a result of the driver's own (no answer,
// the link lost, STOP) or the controller's error number. Nothing for 0.
void NoteFailedExchange(const std::string& command, int result);
// The result of a driver export the store called for step (its command, "!autostatus 1"):
// counted for the transfer's ExchangeWatch, and one that breaks the exchange (its own error
// query's reply no answer, the link lost) noted as the step the store ended at, by its name
// and not by whichever exchange comes last. The result, passed through.
int NoteStepResult(const std::string& step, int result);
// A question of a store, its reply taken as AskAnswer takes it (controller_queries.h), answered
// false for a reply that is no answer: a question that got no answer, or such a reply, is
// noted as the step the store ended at, under step when given, else under the question.
template <class Parse>
auto AskStep(const std::string& question, int replySize, int timeoutMs, Parse parse, bool* answered = nullptr,
             const std::string& step = {}) -> decltype(parse(std::string())) {
    const std::string& name = step.empty() ? question : step;
    bool replied = true;
    int result = 0;
    auto value = AskAnswer(question, replySize, timeoutMs, parse, &replied, &result);
    if (answered != nullptr) *answered = replied;
    if (!replied) NoteFailedStep(name, StepFault::NotAnAnswer);
    NoteFailedExchange(name, result);
    return value;
}

// A step that failed as a read's question fails (link/read_failure.h): noted under step
// when given ("" for the controller's identification), else under the failure's question.
void NoteFailedStepOf(const ReadFailure& failure, const std::optional<std::string>& step = std::nullopt);

// The step kept since the store began; without one, a step kept by NoteRefusedStep.
std::optional<FailedStep> FirstFailedStep();
// The step kept before a check whose own failures are no step of the store (a read-back read
// again), put back as it was.
void RestoreFailedStep(const std::optional<FailedStep>& step);

// What a store already wrote into the controller, for the line of a store that fails there:
// a command that writes (a name, an erase, a save) went out, and, once the controller reports
// it done or it was read back, it was done. A store that fails after them says which the
// controller already carried out and which it may have carried out.
void NoteStepSent(const std::string& command);
void NoteStepDone(const std::string& command);

// A step the controller did not take that fails a store only where the store needs every value
// taken (the user data of a stage memory): a value refused or read back other than sent, a row
// not sent. Kept as the step the store ended at only when no other step was noted since the
// store began, so that it never stands for a failure of another step.
void NoteRefusedStep(const std::string& command, StepFault fault, int error = 0);
// Whether a step other than one NoteRefusedStep keeps was noted since the store began.
bool StoreStepFailed();

// A setting the store changed for its own work that it could not put back: the values the user
// must restore, as the controller had them before ("1 0 1" for the axis locks).
void NoteNotPutBack(PutBackSetting setting, const std::string& values);

// A row of a parameter store the controller did not take, for batch mode's lines on standard
// error: its protocol name and why. A row held back because the controller uses another unit
// for its axis (the why given), or one refused (error), read back other than sent (NotDone) or
// not sent (NotSent), which is also noted as NoteRefusedStep notes its step. Kept in batch
// mode only.
void NoteHeldBackRow(const std::string& name, const std::string& why);
void NoteRowNotTaken(const std::string& name, const std::string& step, StepFault fault, int error = 0);
// One kelvane: line on standard error per row not taken since the store began ("<subject>:
// <name>: <why>"); the rows are forgotten then.
void ReportRowsNotTaken(const std::string& subject);

// "<subject>: the store ended at <step>: <what became of it>." in the current language, and
// what the controller already carried out of the store, or may have, where it did any.
std::string FailedStepText(const std::string& subject, const FailedStep& step);
// The line of batch mode for a store that failed: one kelvane: line on standard error for the
// step kept (where none was kept, for the store's last exchange: the link lost after it, or
// what it gave), followed in the same line by each setting that could not be put back, with
// its values ("The axis locks 1 0 1 could not be put back.").
void ReportFailedStep(const std::string& subject);
