#pragma once
// Work the program runs on the user-interface thread that waits on something outside
// it: a driver call, the worker, a pause. While it waits the windows keep painting and
// the calls other threads hand over are served, but nothing else the user does acts
// inside it: no page action can start inside another.
//
// A stretch of held work begins with its first wait and lasts until the handler that
// began it has returned to the event loop it was called from: it ends when the
// user-interface thread handles events of that loop (or an outer one) outside held work.
// Event loops that run inside the handler (a message box, a flashed result word, a popup
// menu) do not end it. During its first moments nothing changes for the user, so that
// short exchanges leave the user's input where it was; after that the windows are served
// and the mouse pointer shows that the program is busy. The input held off meanwhile is
// queued and delivered in order when the stretch ends, as a blocked window's input
// would be.
//
// The ways out are the stop button, Esc, Close, the main window's close box and the
// termination requests. What they do hangs on one question: is an action under way
// (actionUnderWay)? One is while held work waits, while the handler of the running
// stretch runs an event loop of its own (a message box of the action is open, a result
// word flashes), and while a question is open that a handler asks before it acts (a box
// with more than one answer), held work begun or not. While one is, the stop button (also
// where a page keeps it disabled) and Esc abort it at its next exchange, and Close, the
// close box and the termination requests abort it and close the window once it has
// returned; otherwise they do what they do at any time. A way out discards the input
// queued before it. While a message box of the program is open (OpenQuestion) the box
// takes its input; of the input to the other windows the stop button and Esc act, Close
// and the close box only while an action is under way, and the rest is lost, as a modal
// box would have it.
#include <QPointer>
#include <chrono>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

class QWidget;

namespace ui {

namespace detail {
int runHeld(int abortedResult, int (*call)(void*), void* context);
// False while a held call waits on the controller: the calls other threads queue
// wait for its end then, as before.
bool heldServesCalls();
// True while the posted window messages wait: inside held work, and while a stretch
// runs on in an event loop nested in the handler that began it.
bool heldDeliveriesWait();
// Puts the input filter of held work before the application's other event filters (the
// key routing), so that they see only the input it lets through.
void holdInputFirst();
// While input held off is delivered: the keyboard modifiers it was made with.
std::optional<Qt::KeyboardModifiers> heldInputModifiers();

// While it lives, the event loop started next (a dialog's own, Dialog::runModal) is a
// place of its own: a stretch begun outside it waits, its abort kept, until the loop has
// ended and the handler that began it has returned; inside it, windows and timers are
// served as usual and held work begins stretches of its own.
class OwnEventLoop {
  public:
    OwnEventLoop();
    ~OwnEventLoop();
    OwnEventLoop(const OwnEventLoop&) = delete;
    OwnEventLoop& operator=(const OwnEventLoop&) = delete;
};
}  // namespace detail

// Runs call and gives its result. On the user-interface thread, outside other held work,
// call runs on a helper thread while this thread waits held (the calls other threads queue
// wait for its end, urgent ones excepted); once the work is aborted it gives
// abortedResult without calling, until the stretch has ended (inside a HeldCleanup it
// still calls). Elsewhere, inside held work (STOP's own calls) and from an event loop
// nested in the stretch's handler (STOP while a message box of the work is open), call
// runs (the latter held, but not aborted).
template <class Fn>
int runHeld(int abortedResult, Fn&& call) {
    using F = std::remove_reference_t<Fn>;
    return detail::runHeld(
        abortedResult, [](void* context) { return static_cast<int>((*static_cast<F*>(context))()); }, &call);
}

// On the user-interface thread: waits held until done() holds or timeout has passed,
// serving the calls other threads queue meanwhile; done() is asked every few
// milliseconds. Returns done()'s last value. On another thread it only waits.
bool waitHeld(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// A pause of held work; it ends early once the work is aborted, unless a HeldCleanup lives.
void pauseHeld(std::chrono::milliseconds pause);

// True while the user-interface thread waits inside held work; what runs then (the
// way out, the calls of other threads) runs in the middle of that work.
bool insideHeldWork();

// True while an action is under way: inside held work, in an event loop nested in the
// handler of the running stretch (a message box of the action), or while a question its
// handler asks before it acts is open (OpenQuestion that asks). What the ways out do
// then, they do to that action; a handler that stops the axes between its own exchanges
// is no action under way for itself.
bool actionUnderWay();

// While an action is under way: aborts its stretch, so that every later runHeld of it
// gives its aborted result at once (except inside a HeldCleanup), until its handler has
// returned. An action whose question is open before its held work has begun is aborted
// all the same: its held work then begins aborted. Elsewhere it does nothing.
void abortHeldWork();
bool heldWorkAborted();

// The program's start-up has run, and its event loop is about to: held work the start-up
// did before any event loop ran (the connect at start) has returned, with no event loop
// to return to, and its stretch ends here.
void startUpWorkReturned();

// The clean-up of work that changed a controller setting for a while (a unit, an input,
// the joystick): while one lives on the user-interface thread, runHeld calls and
// pauseHeld run as usual even after the stretch was aborted, each with its normal
// time-out, so that what the work put in place is put back. STOP ends the forward work,
// never its clean-up. Elsewhere it does nothing.
class HeldCleanup {
  public:
    HeldCleanup();
    ~HeldCleanup();
    HeldCleanup(const HeldCleanup&) = delete;
    HeldCleanup& operator=(const HeldCleanup&) = delete;

  private:
    bool counted_;
};

// True while a HeldCleanup lives on the user-interface thread: STOP leaves the call in
// progress alone then.
bool heldCleanupRunning();

// How many calls runHeld has made on the user-interface thread so far: the exchanges
// of held work, counted where the work does not count them itself.
int heldCallCount();

// True from the beginning of a stretch of held work to its end. Meanwhile the program's
// timers do not tick and the messages posted to its windows wait.
bool heldStretchRunning();
// Milliseconds since the running stretch began; 0 when none runs.
int heldStretchMs();

// The ways out (see the top of this file): a click on the stop button (while a page keeps
// it disabled, its release calls stop), a click on one of the other buttons, Esc (a hot
// key on Esc first, else the escape handler) and the main window's close box (its own
// close handling decides). Windows opened during the work (a question asked meanwhile)
// take their input as usual.
struct HeldWorkInput {
    QPointer<QWidget> stopButton;
    std::function<void()> stop;
    std::vector<QPointer<QWidget>> buttons;
    std::function<void()> escape;
    QPointer<QWidget> mainWindow;
};
void setHeldWorkInput(HeldWorkInput input);

// Told about every 100 ms while a stretch waits, with the milliseconds since it began,
// and once when it ends. Empty functions: no one is told.
void setHeldWorkWatcher(std::function<void(int elapsedMs)> waiting, std::function<void()> ended);

// The input queued during held work is dropped, but for the releases of keys and mouse
// buttons pressed before it (what those presses began still ends). The way out does it
// itself; a termination request too.
void discardHeldInput();

// A message box of the program, open while the object lives on the user-interface
// thread. Qt's modality would block the stop button with the window, so the box is shown
// without it: instead, while it is open, the box (and what it opens) takes input as
// usual, and of the input to other windows only the ways out act (see the top of this
// file). The pointer over it is the usual one. A box without a window (a scripted answer)
// counts as open all the same. A box that asks (it offers more than one answer) is asked
// by the handler that shows it before it acts on the answer: while it is open, that
// handler is an action under way.
class OpenQuestion {
  public:
    explicit OpenQuestion(QWidget* box, bool asks = false);
    ~OpenQuestion();
    OpenQuestion(const OpenQuestion&) = delete;
    OpenQuestion& operator=(const OpenQuestion&) = delete;
};

// The innermost message box of the program that is open, else Qt's active modal window;
// nullptr when there is none (or the open box has no window).
QWidget* activeQuestion();

// A window that waits for the user opens (a file dialog, a popup menu): the pointer over
// it is the usual one, as over a message box, until held work waits again.
void showUsualPointer();

}  // namespace ui
