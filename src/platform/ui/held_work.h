#pragma once
// Work the program runs on the user-interface thread that waits on something outside
// it: a driver call, the worker, a pause. While it waits the windows keep painting and
// the calls other threads hand over are served, but nothing else the user does gets
// through: no page action can start inside another. Only the buttons named as the way
// out (STOP, Close), the Esc key, the window's close box and the termination requests
// act; STOP aborts the work at its next exchange.
//
// A stretch of held work begins with its first wait and ends when the user-interface
// thread next handles events outside held work (the work has returned to an event
// loop). During its first moments nothing changes for the user, so that short
// exchanges leave the user's input queued as before; after that the windows are served
// and the mouse pointer shows that the program is busy. Input held off then is dropped,
// except the releases of keys and mouse buttons: they arrive when the stretch ends, so
// that what a press began before the work (a jog) always ends.
#include <QPointer>
#include <chrono>
#include <functional>
#include <type_traits>
#include <vector>

class QWidget;

namespace ui {

namespace detail {
int runHeld(int abortedResult, int (*call)(void*), void* context);
// False while a held call waits on the controller: the calls other threads queue
// wait for its end then, as before.
bool heldServesCalls();
}  // namespace detail

// Runs call and gives its result. On the user-interface thread, outside other held work,
// call runs on a helper thread while this thread waits held (the calls other threads queue
// wait for its end, urgent ones excepted); once the work is aborted it
// gives abortedResult without calling, until the stretch has ended (a HeldCleanup
// excepted). Elsewhere, and inside
// held work (STOP's own calls), call runs at once on the calling thread.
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

// Inside held work: aborts the stretch, so that every later runHeld of it gives its
// aborted result at once (except inside a HeldCleanup). Outside held work it does nothing.
void abortHeldWork();
bool heldWorkAborted();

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

// True from the beginning of a stretch of held work to its end.
bool heldStretchRunning();
// Milliseconds since the running stretch began; 0 when none runs.
int heldStretchMs();

// The input that gets through held work: a click on the stop button (while a page keeps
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

}  // namespace ui
