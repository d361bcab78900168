#pragma once
// Why a read failed: the question whose answer it did not get and what came instead.
//
// Every exchange with the controller is recorded on the thread that made it (the question
// helpers of link/controller_exchange.h record theirs; a typed export's result or a reply
// read with the driver directly is recorded by its caller). A read, when it counts a
// failure, notes it (NoteReadFailure): without an argument the question it asked last and
// what that gave. The innermost ReadFailureScope of the thread keeps the first failure
// noted while it lives, and the batch run names it on standard error.
#include <string>

#include "files/file_values.h"

struct ReadFailure {
    enum class Kind {
        None,
        NoAnswer,     // no whole reply line within the question's time (none, or one cut short)
        NotAnAnswer,  // a reply came that is no answer to the question (reply: the line, if known)
        BrokeOff,     // a reply of several lines ended before its last (reply: the last line that came)
        LinkLost,     // the link was lost, or the driver failed
        Stopped,      // the read was stopped (STOP, a termination request)
        Refused,      // a value the file it ends up in would refuse (refusal)
        NoMemory,     // the scan's reply shows no stage memory in the slot read (slot)
        OutOfStep,    // the controller's identity changed during the read: replies out of step
        Unasked,      // a line no question asked for came after the reply to the question was
                      // taken (reply: that line): the reply may have been no answer
        Disagreed,    // a text asked twice gave two replies (reply and other)
    };
    Kind kind = Kind::None;
    // The question as sent, its line that asks where several went out as one ("?etsscan" of
    // "nn\r!etsmode 4\r?etsscan\r", "?twi x" of "!resolution6\r?twi x\r!resolution4\r"; the
    // first of several questions, a read without a command the next); with command false
    // the name of a driver export that asked it, whose reply, when known, is the value it
    // delivered that did not fit.
    std::string question;
    bool command = true;
    std::string reply;
    std::string other;
    FileRefusal refusal;
    int slot = 0;
    // With Refused: the value is the stage-memory mode, which the parameter file holds.
    bool mode = false;

    explicit operator bool() const { return kind != Kind::None; }

    // What an exchange whose driver result was result gave: NotAnAnswer with its reply
    // when it gave 0, else a failure by the result.
    static ReadFailure Of(std::string question, int result, std::string reply = {}, bool command = true);
    static ReadFailure Refusal(FileRefusal refusal, bool mode = false);
    // A text asked twice with the command whose replies differ.
    static ReadFailure Disagreement(const std::string& command, std::string first, std::string second);
};

// The exchange just made on this thread: its question (for a read without a command the
// previous command's next line that asks, else the previous one's), the driver's result and
// the reply line.
void RecordExchange(const std::string& command, int result, const std::string& reply);
// A driver export a read called to ask the controller (its name, "TVQ_GetVel") recorded with
// its result as the thread's last exchange, without noting it. misfit: for a call that
// returned 0, the value it delivered that the field it goes into does not hold ("-5"), which
// makes the call's reply one that does not fit; empty when its values fit.
void RecordDriverRead(const char* exportName, int result, const std::string& misfit = {});
// What the last exchange of this thread gave, as a failure of its question.
ReadFailure LastExchangeFailure();
// The reply the last exchange of this thread took is no answer to its question: noted as
// the step a store under way ended at (sync/store_steps.h), the step that reply belongs to
// by the exchange's own lines (its question, or for an error query behind a setting, that
// setting), not whichever step runs last. Stores run on the user-interface thread; the
// worker's read-outs note nothing.
void NoteReplyNotAnAnswer();

// The first failure a read noted while the scope lived. Scopes nest: the innermost one of
// the thread takes the notes, so that a read inside another keeps its own.
class ReadFailureScope {
  public:
    ReadFailureScope();
    ~ReadFailureScope();
    ReadFailureScope(const ReadFailureScope&) = delete;
    ReadFailureScope& operator=(const ReadFailureScope&) = delete;

    const ReadFailure& First() const { return first_; }

  private:
    friend void NoteReadFailure(ReadFailure failure);
    ReadFailureScope* outer_;
    ReadFailure first_;
};

// The first failure the innermost scope of the thread holds (none without a scope).
const ReadFailure& NotedReadFailure();

// A read counts a failure: kept by the innermost scope unless it holds one already.
void NoteReadFailure(ReadFailure failure);
// The same for the question asked last and what it gave.
void NoteReadFailure();

// An identification before a read failed with result (IdentifyForTransfer): noted as what
// its last question got, or, where that reply came and the result is MORVA_ERR_COMM, as
// identities that differed from one another: replies out of step.
void NoteIdentificationFailure(int result);
// The same for the identification whose last question got what lastQuestion holds.
void NoteIdentificationFailure(int result, ReadFailure lastQuestion);

// The transfer's count of lines the driver dropped as unasked grew: noted as the newest
// such line after the question whose reply was taken before it (the driver tells both),
// for a read and as the step a store ended at.
void NoteUnaskedLine();

// What came instead of the answer, in the current language ("no whole reply to "?etsname 0"
// came in time"); for a refusal the reader's reason.
std::string ReadFailureReason(const ReadFailure& failure);
// The line of a batch read that wrote no file at path because of the failure.
// fileHoldsMode: the file at path is the parameter file, which holds the stage-memory mode.
std::string ReadFailureText(const ReadFailure& failure, const std::string& path, bool fileHoldsMode);
// That line on standard error, as one of the batch run's "kelvane:" lines: for the first
// failure the innermost scope holds, or, should the read have noted none, for what its last
// question got.
void ReportReadFailure(const std::string& path, bool fileHoldsMode = false);
