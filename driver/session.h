#pragma once
// One driver id: its connection, the queue of reply lines and the rules of who may talk
// to the controller when.
//
// One exchange runs at a time: a call takes the session's gate for its whole exchange.
// TVQ_SetAbortFlag ends every call in progress at that moment with 4009 (a call waiting
// for the gate as well); later calls are unaffected. TVQ_StopAxes only writes, under the
// write lock, so a waiting call never holds it up.
//
// No reply is ever taken for the reply of another command. The controller answers in
// the order it was asked, so every command that asks for a reply owes one (one table says
// what each command of the command language owes), and a question is asked only when no
// reply is owed: the replies owed to commands nobody read (a command list sent without
// reading, the terminal's lines) are taken and dropped first, within the question's time
// and no longer than the time their own commands were given (a question the controller
// refuses costs no more than its own wait). Lines owed to another thread's commands are
// that thread's to read (the further lines of a reply, read in calls of their own): a
// question of another thread first lets it take them, waiting without the gate up to the
// question's time, and drops only what is left then; a read without a command takes a
// line only while the oldest reply owed is its own thread's. A reply that did not come in
// time (a time-out or an abort after a command was sent, a reply owed that did not come)
// may still come later, in front of the replies to whatever is asked next. The session
// then counts as out of step, and the next call that sends a command first
// resynchronises: it asks "?statusaxis", whose reply (four axis status characters and
// ".-") no other line resembles, and drops every line up to the reply of the newest one.
// Every "?statusaxis" that went out is counted, the driver's own always, and the session is
// in step only once all of them are answered: until then the call ends with 4007 without
// asking its question. A resynchronisation asks anew only while no "?statusaxis" reply has
// come since the newest one went out (the newest may be lost); once one has, the newest is
// the last of them to come, and when nothing more comes within the longest wait for a reply
// (kLongestSilenceMs after the newest went out) the ones still counted were lost (a restart
// loses them). (While the controller runs the foreign QUIRA set, which knows no such
// question, the lines that have arrived are dropped instead.) A command whose reply runs to
// lines nobody can count ("?mac", "?service") leaves the session to be proved in step by
// the next command. Lines read without a command (the further lines of a multi-line reply)
// neither put the session out of step when none comes nor cause a resynchronisation.
//
// A macro definition ("mstart n", n 0 to 8, up to "mend") is stored by the controller, not
// answered; whether the controller took its start (a controller without macros refuses
// it) the driver cannot tell, so its lines owe nothing, and when they would have answered
// outside a definition the session is out of step at its end. A "?statusaxis" answered
// while one is thought open shows that the controller is not defining. While one is open
// no line of another thread goes out: such a call waits for its end, up to its time.
//
// An end-of-move status line (four axis status characters and '.', "@@@@.") is never the
// reply of a question while a move the session started may be under way; a reply of that
// length of other characters ("Ab12.") is an answer like any other, and so is a reply of
// that shape ("DATE.") that came alone after a question while no move is under way: a
// read for a reply passes over the status lines it meets and leaves them queued, in the
// order they came, for the calls that wait for a move's end (TVQ_ReceiveLine); a terminal
// takes every line as it came.
//
// A controller also sends lines nobody asked for. Before a question (a command whose reply
// its call waits for) the lines that came while no reply was owed are dropped, end-of-move
// status lines kept, and counted (TVQ_GetUnaskedCount), so that a transfer learns that a
// reply it took may have been such a line. One that comes after the question went out is
// taken for its reply: a caller that finds it no answer to its question (a typed export
// here, the program through TVQ_SetOutOfStep) puts the session out of step, so that the
// answer behind it reaches no one.
//
// A link is lost when the peer closes it or sending fails. A controller that is switched
// off or loses its cable gives no such sign (a serial line never does, a TCP connection
// not when nothing closes it): on either, no byte for at least kLongestSilenceMs over at
// least three questions in a row whose wait for the reply ran out means the link is lost
// (not while the boot loader or the foreign QUIRA set is spoken, nor after a bare "reset"
// until the controller is heard again, nor before the end of a longer wait a step was given:
// the time a stage-memory or correction store may take, the deadline of a waited move on a
// controller that may hold its input while it moves (automatic status lines off, or not
// known to be on), until the controller answers again). Each wait is judged on its own, so
// a call that asks more than once counts every question. A lost link stays lost until the
// next connect: every call ends at once.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "command_table.h"
#include "link.h"
#include "morva_exports.h"
#include "platform/clock.h"

namespace morva {

class Session;

// Which of the lines that came a read takes.
enum class Take {
    Reply,       // the oldest line that is no end-of-move status line
    StatusLine,  // the oldest end-of-move status line
    AnyLine,     // the oldest line, whatever it is
};

// The exclusive use of a session's connection for one call.
class Exchange {
  public:
    Exchange(Session& session, std::shared_ptr<Link> link, std::uint64_t generation, bool& holding)
        : s_(session), link_(std::move(link)), generation_(generation), holding_(holding) {}

    // Writes the text as given, after a resynchronisation when the session is out of
    // step: 0, 4004, 4008, 4009. Replies it asks for are expected: when one does not come
    // in time, the session is out of step. A question (a text whose reply the caller waits
    // for in the same call) first drops the lines that came unasked.
    //
    // A question is asked only when no reply is owed: the replies owed to earlier commands
    // that nobody read are taken and dropped first, waiting up to waitMs; when they do not
    // all come, the session proves itself in step before the question goes out. A session
    // that cannot (the resynchronisation's reply did not come) stays out of step, and the
    // call ends with 4007 without asking.
    //
    // While another thread's macro definition is open nothing goes out: the call waits for
    // its end up to waitMs, and ends with 4007 when it is still open then.
    int send(std::string_view text, bool question = false, long long waitMs = MORVA_QUERY_TIMEOUT_MS);
    // Writes the text as given (the probes of a connect); the replies it asks for are
    // owed, due within waitMs (at least the query time-out).
    int write(std::string_view text, long long waitMs = MORVA_QUERY_TIMEOUT_MS);
    // Takes the oldest line of the kind, waiting up to timeoutMs: 0, 4004, 4007, 4009. The
    // lines it passes over stay queued in their order. A read for a reply without a command
    // of its own takes one only while the oldest reply owed is its own thread's.
    int readLine(std::string* line, long long timeoutMs, Take take = Take::Reply);
    // send, then the reply.
    int query(std::string_view text, std::string& reply, long long timeoutMs);
    // Sends the text followed by "?err\r" and returns the controller's error number, or a
    // driver code when the exchange failed.
    int judge(std::string_view text);
    // Waits, ending early with 4009 on an abort; 0 otherwise.
    int pause(long long ms);
    // Takes in whatever input has arrived without waiting.
    void takeInAvailable();
    // Drops queued and partial lines and input that has arrived.
    void flush();
    // Drops the queued automatic status lines and keeps the rest.
    void dropStatusLines();
    // While no reply is owed, every line that has arrived came unasked: it goes, but for
    // end-of-move status lines, which stay for the callers that wait for them.
    void dropUnasked();
    // The reply the caller took is no answer to its question (a line the controller sent
    // unasked came first, or a reply of another shape): the answer may still be on its
    // way, so the session is out of step. Returns 4004.
    int notAnAnswer();
    bool aborted() const;
    Session& session() { return s_; }
    // Before a move whose end the call waits for: while the session does not know whether
    // the controller's automatic status lines are on, asks it ("?autostatus"), once until
    // something may have changed them. 0, or the code of a link lost or an abort; a question
    // left without its answer leaves them unknown.
    int learnStatusLines();
    // A wait of this call for the end of a move, up to the deadline the call gives it. Only a
    // controller that may hold its input while it moves (automatic status lines off, or not
    // known to be on) may answer nothing until then: its silence does not lose the link
    // before the deadline, or before it speaks again. One whose lines are on answers the
    // status reads while it moves, and its silence counts as any. Ended by endMoveWait (the
    // call's wait is over).
    void beginMoveWait(std::int64_t untilMs);
    void endMoveWait();

  private:
    // Splits the bytes that came into lines; none: the link is gone.
    void takeBytes(const char* buffer, std::size_t n);
    // At most a few end-of-move status lines wait for a caller; the oldest goes first.
    void keepFewStatusLines();
    // Whether a read of the kind takes the line.
    bool takes(Take take, const std::string& line) const;
    // After a question's wait ran out with no other line: the line of an end-of-move
    // status line's shape that came alone after the question, while no move is under way,
    // is its reply ("DATE."). False when there is none or it cannot be told.
    bool takeStatusShapedReply(std::string& line);
    // Waits without the gate while a macro definition of another thread is open, up to the
    // deadline, unless the text ends it: 0, 4007 (still open), 4009.
    int awaitOthersDefinition(std::string_view text, const steady::Deadline& deadline);
    // The oldest line of the kind, waiting up to the deadline: 0, 4004, 4007, 4009.
    int nextLine(std::string& line, const steady::Deadline& deadline, Take take);
    std::string popLine(std::size_t at = 0);
    // Drops the replies owed to commands nobody reads, waiting up to waitMs; when they do
    // not all come the session is out of step.
    int takeOwedReplies(long long waitMs);
    int resync();
    // Writes the text as given, under the write lock: 0, 4008.
    int transmit(std::string_view text);
    // Writes the resynchronisation's "?statusaxis", counted whatever else is going on.
    int writeSyncQuery();
    // A wait for a reply the controller owed ran out: true when this question, left without
    // a byte, makes at least three in a row over at least kLongestSilenceMs without a byte,
    // and the link is now lost.
    bool silenceLosesLink();

    Session& s_;
    std::shared_ptr<Link> link_;
    std::uint64_t generation_;
    // The call holds the session's gate (an abort may end a wait to take it back).
    bool& holding_;
    // A command that expects replies went out in this exchange.
    bool sent_ = false;
    // A byte arrived since the last command that expects replies went out.
    bool heard_ = false;
    // Something went out in this exchange.
    bool wrote_ = false;
    // The number of the first line that came after this exchange's last question went out,
    // and whether a move the session started may have been under way then.
    std::uint64_t questionLine_ = 0;
    bool movingAtQuestion_ = false;
    // This exchange's last question was "?autostatus" alone: its reply tells the automatic
    // status lines.
    bool askedStatusLines_ = false;
};

class Session {
  public:
    static constexpr long long kQueryTimeoutMs = MORVA_QUERY_TIMEOUT_MS;
    // How long a resynchronisation waits for its reply.
    static constexpr long long kResyncWaitMs = 1000;
    // Questions in a row that a controller leaves without a byte of reply before its link
    // counts as lost, and the time without a byte they must span at least.
    static constexpr int kSilentQuestionsLost = 3;
    // The longest the driver waits for any reply: a controller that says nothing for this
    // long over kSilentQuestionsLost questions has lost its link, and a "?statusaxis" reply
    // not come this long after the newest "?statusaxis" went out is lost.
    static constexpr long long kLongestSilenceMs = 3500;

    explicit Session(int id);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    int id() const { return id_; }
    int connect(int type, const char* port, int baud, int protocolLevel);
    int disconnect();
    int sendString(const char* command, char* reply, int size, int read, int timeoutMs);
    int flush();
    // TVQ_ReceiveLine: a line of the kind that came, without a command.
    int receiveLine(Take take, char* line, int size, int timeoutMs);
    // TVQ_SetOutOfStep: the caller found the reply it took no answer to its question.
    int setOutOfStep();
    // TVQ_GetUnaskedCount: the unasked lines that have arrived dropped, how many were
    // dropped since the connect.
    int unaskedCount(int* count);
    // TVQ_GetLastUnasked: the newest line dropped as unasked and the question before it.
    int lastUnasked(char* question, int questionSize, char* line, int lineSize);
    int abort();
    int stopAxes();

    // Runs f(Exchange&) with the session's connection to itself; 4006 when not connected,
    // 4009 when aborted while waiting for another call to end.
    template <class F>
    int exchange(F&& f) {
        const std::uint64_t generation = abortGeneration_.load();
        if (!acquire(generation)) return logged("aborted", 4009);
        Release release(*this);
        auto link = currentLink();
        if (!link) return 4006;
        Exchange x(*this, std::move(link), generation, release.holding);
        return f(x);
    }

    // The protocol: the level of TVQ_SetShowProt (0 off; 1 lines with the time of day,
    // 2 with the time since the line before, 3 without time; plus 10 in dark colours).
    void setProtocolLevel(int level);
    int protocolLevel() const { return protocolLevel_.load(); }
    void setProtocolSink(MorvaProtocolSink sink, void* context);
    void clearProtocolWindow();
    void setLanguage(const std::string& language);
    // One protocol line, unless the protocol is off.
    void log(std::string_view text);
    // Whether log() writes anything: the lines of every exchange are put together only then.
    bool logging() const { return protocolLevel_.load() != 0; }
    int logged(std::string_view text, int result);

    // MORVA_LINK_CLOSED, MORVA_LINK_UP or MORVA_LINK_LOST.
    int linkState();

    int axisCount() const { return axisCount_.load(); }
    void setAxisCount(int count);

    // Values the driver keeps for the controller (distances of TVQ_MoveRelShort, the
    // arguments of TVQ_SetJoystickOn); used only inside an exchange.
    double distance[4] = {0, 0, 0, 0};
    int joystickArgs[2] = {0, 0};

  private:
    friend class Exchange;
    // Gives the gate back at the end of a call, unless an abort ended a wait to take it again.
    struct Release {
        explicit Release(Session& s) : s_(s) {}
        ~Release() {
            if (holding) s_.release();
        }
        Session& s_;
        bool holding = true;
    };

    bool acquire(std::uint64_t generation);
    void release();
    // Lets the calls that wait for the gate go first, until another call has had it or the
    // deadline passed, and takes it again: 0, or 4009 when aborted meanwhile (the gate is
    // then not taken again: holding tells the call's exchange so).
    int yieldGate(std::uint64_t generation, const steady::Deadline& deadline, bool& holding);
    // Reply lines the calling thread's command asks for, due within waitMs (at least the
    // query time-out); one that came; none still owed.
    void noteOwed(int lines, long long waitMs);
    void takeOwed();
    void clearOwed();
    // The reply lines owed to other threads' commands.
    int othersOwed() const;
    // The oldest reply owed is another thread's.
    bool othersFirst() const;
    // How long the replies still owed may take yet: until the latest is due (0 when all are
    // overdue), or -1 when only "?statusaxis" replies are owed.
    long long owedDueInMs() const;
    // A "?statusaxis" went out; one's reply came.
    void noteSyncQuery();
    void takeSyncReply(const std::string& line);
    // Forgets the "?statusaxis" replies still counted once one came after the newest went
    // out and nothing more came within kLongestSilenceMs of it: they were lost.
    void settleLostSyncReplies();
    // Some command's reply, or a "?statusaxis" reply, has not been taken yet.
    bool owesReplies() const { return !owedTo_.empty() || syncRepliesOwed_ > 0; }
    std::shared_ptr<Link> currentLink();
    void dropLink();
    int probeController(Exchange& x);
    void readAxisCount(Exchange& x);
    void wakeWaiters();
    void consumeWake();
    // The link is gone for good (the peer closed it, writing failed, the controller fell
    // silent): said once.
    void loseLink(std::string_view why);
    // The controller may answer nothing until then (steady ms).
    void allowQuietUntil(std::int64_t untilMs);
    // The reply to a "?autostatus" alone: 0 or 1, anything else leaves the lines unknown.
    void noteStatusLinesReply(const std::string& reply);
    // Counts the "?statusaxis" and the replies a command text asks for (due within waitMs),
    // and follows macro definitions, moves, restarts and switches of the instruction set.
    void noteCommand(std::string_view text, long long waitMs);
    // Keeps the last line of a question's text: the question a line dropped as unasked
    // came after.
    void noteQuestion(std::string_view text);
    void emitProtocol(std::string_view text);
    void handToSink(int kind, int value, const char* text);

    const int id_;
    int wakeFd_ = -1;
    std::atomic<std::uint64_t> abortGeneration_{0};
    std::atomic<int> protocolLevel_{0};
    std::atomic<int> axisCount_{4};
    std::atomic<bool> broken_{false};

    std::mutex gateMutex_;
    std::condition_variable gateFree_;
    bool busy_ = false;

    std::mutex linkMutex_;
    std::shared_ptr<Link> link_;
    std::mutex writeMutex_;

    std::mutex sinkMutex_;
    MorvaProtocolSink sink_ = nullptr;
    void* sinkContext_ = nullptr;
    std::int64_t lastLineMs_ = -1;

    // Touched only by the holder of the gate.
    // The lines that came and wait for a reader, each with its number in the order lines came.
    struct Line {
        std::string text;
        std::uint64_t number;
    };
    std::deque<Line> lines_;
    // The number the next line that comes gets.
    std::uint64_t nextLineNumber_ = 0;
    // Lines dropped as unasked since the connect (end-of-move status lines are kept).
    int unaskedDropped_ = 0;
    // The last line of the newest question, the newest line dropped as unasked, and the
    // question whose reply was taken last before that line came.
    std::string lastQuestion_;
    std::string lastUnasked_;
    std::string unaskedAfter_;
    std::string partial_;
    bool outOfStep_ = false;
    // Questions in a row the controller left without a byte of reply, and when the first of
    // them went out.
    int silentQuestions_ = 0;
    std::int64_t silentSinceMs_ = 0;
    // A bare "reset" went out: the controller restarts and is silent until it is heard.
    bool restarting_ = false;
    // Until when the controller may rightly answer nothing (steady ms, 0 for no such time):
    // a command sent gave it work of a known length (a stage memory written, a correction
    // table stored), or a call waits for the end of a move that may keep it from answering.
    // Its silence until then is no sign of a lost link; a line it sends (a reply, no
    // end-of-move status line) ends the time.
    std::int64_t quietUntilMs_ = 0;
    // A type-5 link: the boot loader (or the firmware just after it) speaks no command
    // language to resynchronise with, so replies are neither counted nor resynchronised.
    bool bootLoaderLink_ = false;
    // "?statusaxis" sent whose reply has not been taken yet; when the newest went out, and
    // whether a reply of one came since.
    int syncRepliesOwed_ = 0;
    std::int64_t newestSyncMs_ = 0;
    bool syncAnsweredSinceNewest_ = false;
    // Reply lines other commands asked for that have not been taken yet (lines beyond them
    // take nothing), by the threads whose calls sent those commands, in order: the
    // controller answers in the order it was asked.
    struct Owed {
        std::thread::id caller;
        int lines;
        // When the lines are due: their command's wait after it went out.
        std::int64_t dueMs;
    };
    std::deque<Owed> owedTo_;
    // Calls that have taken the gate.
    std::uint64_t turns_ = 0;
    // A macro definition was begun ("mstart n", n 0 to 8) and not ended, by the thread
    // named: the controller stores the lines it gets and answers none, unless it refused the
    // start. Whether one of its lines would have answered outside a definition.
    bool defining_ = false;
    std::thread::id definer_;
    bool definitionMayAnswer_ = false;
    // A line of a definition may have been carried out and answered (its start refused):
    // the next call that takes an answer first proves the session in step, but for the
    // macro transfer (TVQ_ConnectSimple 101 up to 100) that sent the definition.
    bool definitionDoubt_ = false;
    bool macroTransfer_ = false;
    // A move the session started may be under way: an end-of-move status line may come.
    bool moving_ = false;
    // The controller's automatic status lines, as the commands sent and the replies to
    // "?autostatus" tell them since the connect: unknown until either does.
    StatusLines statusLines_ = StatusLines::Unknown;
    // A waited move asked for them since they became unknown.
    bool statusLinesAsked_ = false;
    // The controller runs the foreign QUIRA instruction set, which has no "?statusaxis".
    bool quira_ = false;
};

// Sessions by driver id.
int createSession();
void freeSession(int id);
std::shared_ptr<Session> findSession(int id);

}  // namespace morva
