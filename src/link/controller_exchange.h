#pragma once
// Exchanges of the connect page and the identification with the controller, through
// the driver's command channel.
#include <string>

// True when the driver library is loaded with every export it needs.
bool DriverReady();

// Sends the command and waits up to timeoutMs for one reply line of at most maxChars
// characters. Returns the driver's result, -1 without a driver; the reply is empty
// unless a line came.
int SendQuery(const char* command, std::string& reply, int maxChars, int timeoutMs);

// Sends the command without waiting for a reply.
int SendCommand(const char* command, int timeoutMs);

// The road of a move's end. No question ever takes an end-of-move status line ("@@@@.": one
// character per axis X, Y, Z, A, then "."): the driver keeps such lines, in the order they
// came, for the wait of a MoveRun.
//
// The axes a motion command moves, bit 0 X to bit 3 A, read from its text: "!moa x 5",
// "!mor y 1" and "mor x1.5" the axis named, "!moa 1 2" the axes of its values from X on,
// "!cal x", "!callrn x", "!rm" and "!moc x\r!moc y\r" the axes named or, named none, every
// axis. The text's other lines ("!autostatus 1", "?pos x", "!gripper 0 0 0 0") move
// nothing; a text without a motion counts as moving every axis.
int MoveAxes(const std::string& command);

// A move whose end a caller waits for: its command and the axes that command moves. Its
// end is the first end-of-move status line in which every one of its axes has stopped
// (none of them 'M'); the end of another move that comes meanwhile (the joystick, the
// terminal, another program), in which one of its axes still moves, is passed over. An
// 'E' or 'T' at one of its axes has stopped it too: the caller judges the line it is given.
class MoveRun {
  public:
    MoveRun() = default;
    explicit MoveRun(std::string command);

    // Sends the command after dropping the status lines of earlier moves, so that the
    // wait takes this move's. The driver's result.
    int Start(int timeoutMs);
    // Waits up to timeoutMs (0: only the lines that have come) for the line that ends the
    // move. The driver's result: 0 with the line, 4007 when it did not come (line empty),
    // 4009 after STOP, the link's failures.
    int AwaitEnd(std::string& line, int timeoutMs);

  private:
    std::string command_;
    int axes_ = 0xF;
};

// A MoveRun's Start, then its AwaitEnd, each with the time-out: the line that ends the move.
int RunMove(const char* command, std::string& statusLine, int timeoutMs);

// The result of the last exchange through these helpers that found the link lost
// (4004, 4008), and how many did so far; a caller compares the count before and after
// a sequence of exchanges.
int LinkLossCount();
int LastLinkLoss();

// True when the driver found the link of the connection lost (driver/README.md, "A lost
// link"): the controller closed it, sending failed, or a serial controller stopped
// answering. False without a driver, a connection, or a driver that cannot tell.
bool DriverLinkLost();

// A reply the caller took that is no answer to its question (a line the controller sent
// unasked came first, or an answer of another shape): the driver is told, so that the
// answer still on its way reaches no one (driver/README.md, "Late replies"), and the
// transfer under way learns of it through its ExchangeWatch.
void ReplyNotAnAnswer();
// The same for a reply to a question that is then asked again: the driver is told, but the
// transfer is judged by what the question asked again gets.
void ReplyToAskAgain();

// A step of the transfer under way that did not do what it was to do although every
// exchange of it went (a setting put back that the controller does not report back): the
// transfer's ExchangeWatch sees it, as it sees a reply that is no answer.
void TransferNotWhole();

// True for a driver result that says an exchange did not go whole: the link lost, the
// call aborted, the driver failing or missing. 0, a controller's error number, a
// time-out (whose meaning the callers judge) and a command refused before it went out
// (4002) are not.
bool ExchangeBroken(int result);
// Counts a driver result for the ExchangeWatch of the transfer under way. SendQuery,
// SendCommand and LogTransferError count theirs themselves.
int NoteExchangeResult(int result);

// Whether every exchange of a transfer went whole since the watch began: no reply was no
// answer to its question, no result broke an exchange, no line came that nobody asked for
// (a reply taken before it may have been such a line, its answer dropped behind it), the
// link is up. End-of-move status lines are no such lines.
class ExchangeWatch {
  public:
    ExchangeWatch();
    bool Whole() const;

  private:
    int breaks_;
    int unasked_;
};
