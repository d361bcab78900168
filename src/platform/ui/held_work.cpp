#include "platform/ui/held_work.h"

#include <QApplication>
#include <QCursor>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "platform/clock.h"
#include "platform/ui/hot_keys.h"
#include "platform/ui/input_target.h"
#include "platform/ui/keys.h"
#include "platform/ui/ui_thread.h"

namespace ui {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long a stretch leaves the user's input where it is before it serves the windows:
// short exchanges change nothing for the user.
constexpr auto kQuiet = 30ms;
// How often a waiting stretch serves the windows, and tells its watcher.
constexpr auto kPumpEvery = 5ms;
constexpr auto kWatchEvery = 100ms;
// How often a stretch whose handler runs an event loop of its own (a message box) looks
// whether the handler has returned.
constexpr auto kEndWatchEvery = 10ms;

// Where a mouse or wheel event held off happened. Qt's copy of a pointer event shares its
// point with the pointer events made after it, which move it to where they happened: a
// click would go out where the pointer went next. The event is made anew from this when
// it is delivered.
struct PointerPlace {
    QPointF position;
    QPointF scenePosition;
    QPointF globalPosition;
    // A press that began a double click: its window gives the widget the double click
    // that comes after it instead.
    bool doubleClick = false;
};

// An input event held off, for the object it reached.
struct QueuedInput {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;  // a copy; of a pointer event, for its kind, buttons and keys
    std::optional<PointerPlace> place;
};
using InputQueue = std::deque<QueuedInput>;

// One stretch of held work.
struct Stretch {
    int loopLevel = 0;  // of the event loop that called the handler that began it
    bool aborted = false;
    Clock::time_point begun;
    Clock::time_point lastPump;
    Clock::time_point lastWatch;
    QPointer<QWidget> questionAtStart;
    InputQueue input;  // held off during the stretch
};

// A message box of the program that is open.
struct OpenBox {
    QPointer<QWidget> box;  // nullptr for one without a window
    int loopLevel = 0;      // of the event loop that called the handler that opened it
    bool asks = false;      // the handler acts on its answer
};

// Everything here lives on the user-interface thread.
struct HeldState {
    int depth = 0;
    int heldCalls = 0;  // runHeld waiting
    int calls = 0;
    // Outermost first. Only the last can run: the others wait for an event loop of its
    // own (a dialog's) to end.
    std::deque<Stretch> stretches;
    // The levels of the event loops of their own that run, outermost first.
    std::vector<int> ownLoops;
    int cleanups = 0;  // HeldCleanup scopes alive: their calls run after an abort too
    bool busyCursor = false;
    // The input of stretches that have ended, delivered in order.
    InputQueue ended;
    bool deliveryPosted = false;
    int deliveringAt = -1;  // the loop level a queued event is delivered at; -1 when none
    std::optional<Qt::KeyboardModifiers> deliveredModifiers;
    QPointer<QWidget> wayOutPressed;  // the way-out button a mouse button went down on
    // The message boxes of the program that are open, outermost first.
    std::vector<OpenBox> questions;
    QPointer<QTimer> endWatch;
    HeldWorkInput input;
    std::function<void(int)> waiting;
    std::function<void()> endedWatcher;
};

HeldState& held() {
    static HeldState state;
    return state;
}

int loopLevel() {
    return QThread::currentThread()->loopLevel();
}

// The stretch that runs: the last one, unless an event loop of its own began after it.
Stretch* running() {
    HeldState& s = held();
    if (s.stretches.empty()) return nullptr;
    Stretch& last = s.stretches.back();
    if (!s.ownLoops.empty() && last.loopLevel < s.ownLoops.back()) return nullptr;
    return &last;
}

// The question open now that a handler asks before it acts, when this thread serves its
// box (or what the box opened): that handler is an action under way, held work begun or
// not. An event loop of its own (a dialog's) begun since is a place of its own.
const OpenBox* askingQuestion() {
    const HeldState& s = held();
    if (s.questions.empty()) return nullptr;
    const OpenBox& open = s.questions.back();
    if (!open.asks || loopLevel() <= open.loopLevel) return nullptr;
    if (!s.ownLoops.empty() && open.loopLevel < s.ownLoops.back()) return nullptr;
    return &open;
}

// The thread the held calls run on, one call at a time. A read or a send is hundreds of
// short exchanges in a row: each side looks for the other's next step for a moment before
// it sleeps, so that a call handed over, and its result handed back, cost no wake-up of a
// sleeping thread, which takes longer than a short exchange on a loaded machine.
class Helper {
  public:
    ~Helper() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        posted_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void start(int (*call)(void*), void* context) {
        {
            std::lock_guard lock(mutex_);
            call_ = call;
            context_ = context;
            state_ = State::Posted;
            if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
        }
        posted_.notify_one();
    }

    // True once the call has returned; waits up to wait for it.
    bool finished(std::chrono::microseconds wait) {
        if (spinUntil(State::Done, std::min<std::chrono::microseconds>(wait, kResultSpin))) return true;
        std::unique_lock lock(mutex_);
        return done_.wait_for(lock, wait, [this] { return state_ == State::Done; });
    }

    int result() {
        std::lock_guard lock(mutex_);
        state_ = State::Idle;
        return result_;
    }

  private:
    enum class State { Idle, Posted, Running, Done };

    // How long the waiting thread looks for the result before it sleeps, and the helper for
    // the next call: about the time of a short exchange on a local connection.
    static constexpr std::chrono::microseconds kResultSpin{150};
    static constexpr std::chrono::microseconds kNextCallSpin{300};

    bool spinUntil(State wanted, std::chrono::microseconds spin) {
        const auto until = Clock::now() + spin;
        do {
            if (state_.load(std::memory_order_acquire) == wanted) return true;
            std::this_thread::yield();
        } while (Clock::now() < until);
        return false;
    }

    void loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (state_ != State::Posted) {
                lock.unlock();
                spinUntil(State::Posted, kNextCallSpin);
                lock.lock();
            }
            posted_.wait(lock, [this] { return stop_ || state_ == State::Posted; });
            if (stop_) return;
            state_ = State::Running;
            const auto call = call_;
            void* const context = context_;
            lock.unlock();
            const int result = call(context);
            lock.lock();
            result_ = result;
            state_ = State::Done;
            // Woken with the lock still held, the waiting thread would only block on it.
            lock.unlock();
            done_.notify_all();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable posted_;
    std::condition_variable done_;
    std::atomic<State> state_{State::Idle};
    bool stop_ = false;
    int (*call_)(void*) = nullptr;
    void* context_ = nullptr;
    int result_ = 0;
    std::thread thread_;
};

Helper& helper() {
    static Helper instance;
    return instance;
}

// ---- The input held off ------------------------------------------------------------------

bool isInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::NativeGesture:
        case QEvent::InputMethod:
            return true;
        default:
            return false;
    }
}

// The input that is queued and delivered later; the rest of the input held off is lost
// (a shortcut, a context menu, a drop, touch and tablet input), as it was before.
bool isQueued(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
            return true;
        default:
            return false;
    }
}

bool isMouse(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}

// A mouse event as it came, with the place it came at and, for the press of a double click,
// the mark its window reads.
class HeldMouseEvent : public QMouseEvent {
  public:
    HeldMouseEvent(const QMouseEvent& held, const PointerPlace& place)
        : QMouseEvent(held.type(), place.position, place.scenePosition, place.globalPosition, held.button(),
                      held.buttons(), held.modifiers(), held.source(), held.pointingDevice()) {
        setTimestamp(held.timestamp());
        m_doubleClick = place.doubleClick;
    }
};

// The input held off, to be queued: a pointer event keeps its place apart.
QueuedInput queuedCopy(QObject* receiver, const QEvent* event) {
    QueuedInput queued{receiver, std::unique_ptr<QEvent>(event->clone()), std::nullopt};
    if (isMouse(event->type()) || event->type() == QEvent::Wheel) {
        const auto* pointer = static_cast<const QSinglePointEvent*>(event);
        queued.place = PointerPlace{pointer->position(), pointer->scenePosition(), pointer->globalPosition()};
    }
    return queued;
}

// The event to deliver: a pointer event made anew at the place it came at.
std::unique_ptr<QEvent> deliverable(QueuedInput& queued) {
    if (!queued.place) return std::move(queued.event);
    const PointerPlace& place = *queued.place;
    if (queued.event->type() == QEvent::Wheel) {
        const auto* held = static_cast<const QWheelEvent*>(queued.event.get());
        auto wheel = std::make_unique<QWheelEvent>(place.position, place.globalPosition, held->pixelDelta(),
                                                   held->angleDelta(), held->buttons(), held->modifiers(),
                                                   held->phase(), held->inverted(), held->source(),
                                                   held->pointingDevice());
        wheel->setTimestamp(held->timestamp());
        return wheel;
    }
    return std::make_unique<HeldMouseEvent>(*static_cast<const QMouseEvent*>(queued.event.get()), place);
}

// Events an event loop hands out, never the program's own code: the moments the
// user-interface thread handles events.
bool fromEventLoop(const QEvent* event) {
    switch (event->type()) {
        case QEvent::Timer:
        case QEvent::SockAct:
        case QEvent::MetaCall:
            return true;
        default:
            return event->spontaneous() && isInput(event->type());
    }
}

// The input of a queue that outlives a way out: the releases of keys and buttons whose
// presses came before it, so that what they began (a jog) still ends.
InputQueue releasesOfEarlierPresses(InputQueue& queue) {
    InputQueue kept;
    std::multiset<int> keysDown;
    Qt::MouseButtons buttonsDown;
    for (QueuedInput& queued : queue) {
        QEvent* event = queued.event.get();
        switch (event->type()) {
            case QEvent::KeyPress:
                keysDown.insert(static_cast<QKeyEvent*>(event)->key());
                break;
            case QEvent::KeyRelease: {
                const auto* key = static_cast<QKeyEvent*>(event);
                if (key->isAutoRepeat()) break;
                const auto down = keysDown.find(key->key());
                if (down != keysDown.end()) {
                    keysDown.erase(down);
                } else {
                    kept.push_back(std::move(queued));
                }
                break;
            }
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                buttonsDown |= static_cast<QMouseEvent*>(event)->button();
                break;
            case QEvent::MouseButtonRelease: {
                const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
                if (buttonsDown & button) {
                    buttonsDown &= ~Qt::MouseButtons(button);
                } else {
                    kept.push_back(std::move(queued));
                }
                break;
            }
            default:
                break;
        }
    }
    return kept;
}

void deliverEndedInput();

void postInputDelivery() {
    HeldState& s = held();
    if (s.deliveryPosted) return;
    s.deliveryPosted = true;
    detail::postDelivery(deliverEndedInput);
}

// The input of ended stretches goes where it went, one event after the other, until an
// event begins held work: the end of that work goes on with the rest.
void deliverEndedInput() {
    HeldState& s = held();
    s.deliveryPosted = false;
    // A delivery further up the stack goes on once the event loop of this one has ended.
    if (s.deliveringAt >= 0) return;
    while (!s.ended.empty() && s.depth == 0 && running() == nullptr) {
        QueuedInput next = std::move(s.ended.front());
        s.ended.pop_front();
        if (next.receiver.isNull()) continue;
        const std::unique_ptr<QEvent> event = deliverable(next);
        s.deliveringAt = loopLevel();
        if (event->isInputEvent()) s.deliveredModifiers = static_cast<QInputEvent*>(event.get())->modifiers();
        QCoreApplication::sendEvent(next.receiver.data(), event.get());
        s.deliveredModifiers.reset();
        s.deliveringAt = -1;
    }
}

// True while the event handled is the input being delivered, or what it gives rise to.
bool deliveringHere() {
    const HeldState& s = held();
    return s.deliveringAt >= 0 && s.depth == 0 && loopLevel() == s.deliveringAt;
}

// Whether input to the windows waits: inside held work, while a stretch runs, and while
// the input of an ended one is still to come.
bool inputWaits() {
    const HeldState& s = held();
    return s.depth > 0 || running() != nullptr || !s.ended.empty();
}

// ---- The stretch ---------------------------------------------------------------------------

void endStretch() {
    HeldState& s = held();
    Stretch stretch = std::move(s.stretches.back());
    s.stretches.pop_back();
    showUsualPointer();
    if (s.endWatch != nullptr && running() == nullptr) s.endWatch->stop();
    for (QueuedInput& queued : stretch.input) s.ended.push_back(std::move(queued));
    if (!s.ended.empty()) postInputDelivery();
    // What the stretch held back is looked at again.
    detail::resumeDeliveries();
    if (s.endedWatcher) s.endedWatcher();
}

// A stretch ends once the user-interface thread handles events outside held work in the
// event loop that called the handler that began it, or in an outer one.
void endStretchesOver() {
    const HeldState& s = held();
    if (s.depth > 0) return;
    const int level = loopLevel();
    while (!s.stretches.empty() && s.stretches.back().loopLevel >= level) {
        if (!s.ownLoops.empty() && s.stretches.back().loopLevel < s.ownLoops.back()) return;
        endStretch();
    }
}

// Held back in an event loop of the handler (a message box), the stretch looks now and
// then whether the handler has returned: no other event may come to tell it.
void watchForEnd();

void beginStretch() {
    HeldState& s = held();
    Stretch stretch;
    stretch.loopLevel = loopLevel();
    stretch.begun = stretch.lastPump = stretch.lastWatch = Clock::now();
    stretch.questionAtStart = activeQuestion();
    s.stretches.push_back(std::move(stretch));
    // Its end comes with the first events handled after the work: this one wakes the
    // event loop for them.
    detail::postDelivery(endStretchesOver);
}

// ---- The input that gets through -----------------------------------------------------------

bool within(const QWidget* outer, const QWidget* widget) {
    return outer != nullptr && widget != nullptr && (outer == widget || outer->isAncestorOf(widget));
}

// A question asked or a menu opened during the work takes its input as usual, and so
// does an open message box outside held work.
bool inWindowOfTheWork(const QWidget* target) {
    const QWidget* question = activeQuestion();
    if (within(question, target)) {
        const Stretch* stretch = running();
        if (stretch == nullptr || question != stretch->questionAtStart.data()) return true;
    }
    return within(QApplication::activePopupWidget(), target);
}

void onEscape(Qt::KeyboardModifiers modifiers) {
    discardHeldInput();
    if (deliverHotKey(VK_ESCAPE, modifiers)) return;
    if (held().input.escape) held().input.escape();
}

// True when the mouse event goes to the way out, which takes it itself: the stop button,
// and where the others act (waits) the other buttons of the way out. A disabled stop
// button stops the work on its release where the others act.
bool toWayOut(const QWidget* target, QEvent* event, bool waits) {
    HeldState& s = held();
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    // The rest of a click that began on the way out, wherever the pointer has gone.
    if (!s.wayOutPressed.isNull()) {
        const bool release = event->type() == QEvent::MouseButtonRelease;
        if (release || (event->type() == QEvent::MouseMove && mouse->buttons() != Qt::NoButton)) {
            if (release && mouse->buttons() == Qt::NoButton) s.wayOutPressed = nullptr;
            return true;
        }
        s.wayOutPressed = nullptr;
    }
    QWidget* stop = s.input.stopButton.data();
    QWidget* button = nullptr;
    if (within(stop, target)) {
        if (!stop->isEnabled()) {
            if (waits && event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton &&
                s.input.stop) {
                discardHeldInput();
                s.input.stop();
            }
            return false;
        }
        button = stop;
    } else if (waits) {
        for (const QPointer<QWidget>& other : s.input.buttons) {
            if (within(other.data(), target)) button = other.data();
        }
    }
    if (button == nullptr) return false;
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        discardHeldInput();
        s.wayOutPressed = button;
    }
    return true;
}

// Keeps the event for later, or loses it where it cannot wait.
bool holdOff(QObject* receiver, QEvent* event) {
    const QEvent::Type type = event->type();
    Stretch* stretch = running();
    if (!isQueued(type) || (stretch == nullptr && held().ended.empty())) {
        if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop)
            static_cast<QDropEvent*>(event)->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return true;
    }
    InputQueue& queue = stretch != nullptr ? stretch->input : held().ended;
    const bool sameReceiver = !queue.empty() && queue.back().receiver == receiver;
    // The pointer's way counts only where it ends.
    if (type == QEvent::MouseMove && sameReceiver && queue.back().event->type() == QEvent::MouseMove) {
        queue.back() = queuedCopy(receiver, event);
    } else {
        // The window follows a press with the double click it began.
        if (type == QEvent::MouseButtonDblClick && sameReceiver &&
            queue.back().event->type() == QEvent::MouseButtonPress && queue.back().place)
            queue.back().place->doubleClick = true;
        queue.push_back(queuedCopy(receiver, event));
    }
    // Taken: the widgets around the receiver do not get it either.
    event->accept();
    return true;
}

class HeldInputFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        HeldState& s = held();
        if (s.depth == 0 && !s.stretches.empty() && fromEventLoop(event)) endStretchesOver();
        if (s.depth == 0 && s.stretches.empty() && s.ended.empty() && s.questions.empty()) return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::Close) return holdClose(watched, event);
        // The user's input comes from the window system (typed text also from the input
        // method); what the program sends itself (a copy of an event it handles) goes where
        // it is sent.
        if (!isInput(type) || deliveringHere()) return false;
        if (!event->spontaneous() && type != QEvent::InputMethod) return false;
        QWidget* target = watched->isWindowType() ? inputTarget(static_cast<QWindow*>(watched), event)
                                                  : qobject_cast<QWidget*>(watched);
        if (target == nullptr && !watched->isWindowType()) return false;
        if (inWindowOfTheWork(target)) return false;
        const bool waits = inputWaits();
        const bool boxOpen = !s.questions.empty();
        if (!waits && !boxOpen) return false;
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape) {
                if (type == QEvent::KeyPress && !key->isAutoRepeat()) onEscape(key->modifiers());
                event->accept();
                return true;
            }
        } else if (isMouse(type) && toWayOut(target, event, boxOpen ? actionUnderWay() : waits)) {
            // With a box open, the ways out other than STOP and Esc act on an action only.
            return false;
        }
        // An open message box keeps the rest from the other windows, as a modal one would.
        if (boxOpen) {
            event->ignore();
            return true;
        }
        return holdOff(watched, event);
    }

  private:
    // While an action is under way the main window decides itself how it closes (and
    // discards the input queued before); inside held work other windows stay as they are.
    // An open message box keeps the window manager from closing the other windows, as a
    // modal one would, the main window too when no action is under way.
    static bool holdClose(QObject* watched, QEvent* event) {
        const HeldState& s = held();
        const bool inside = s.depth > 0;
        const bool boxOpen = !s.questions.empty() && event->spontaneous();
        if (!inside && !boxOpen) return false;
        QWidget* window = watched->isWindowType() ? windowWidget(static_cast<QWindow*>(watched))
                                                  : qobject_cast<QWidget*>(watched);
        if (window == nullptr || !window->isWindow() || inWindowOfTheWork(window)) return false;
        if (window == s.input.mainWindow.data() && actionUnderWay()) {
            discardHeldInput();
            return false;
        }
        event->ignore();
        return true;
    }
};

QPointer<HeldInputFilter>& filter() {
    static QPointer<HeldInputFilter> instance;
    return instance;
}

void installFilter() {
    if (!filter().isNull() || qApp == nullptr) return;
    filter() = new HeldInputFilter(qApp);
    qApp->installEventFilter(filter());
}

void watchForEnd() {
    HeldState& s = held();
    if (s.endWatch.isNull()) {
        installFilter();
        s.endWatch = new QTimer(filter());
        s.endWatch->setInterval(kEndWatchEvery);
        // Its ticks are events of an event loop: the filter ends what is over first.
        QObject::connect(s.endWatch, &QTimer::timeout, [] {
            if (running() == nullptr) held().endWatch->stop();
        });
    }
    if (!s.endWatch->isActive()) s.endWatch->start();
}

// Serves the windows: paint, the calls of other threads, the way out.
void pump() {
    HeldState& s = held();
    Stretch* stretch = running();
    const auto now = Clock::now();
    if (stretch == nullptr || now - stretch->begun < kQuiet || now - stretch->lastPump < kPumpEvery) return;
    stretch->lastPump = now;
    if (!s.busyCursor) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        s.busyCursor = true;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // What ran meanwhile ended no stretch (this thread is still inside one) and began none.
    stretch = running();
    if (stretch != nullptr && Clock::now() - stretch->lastWatch >= kWatchEvery && s.waiting) {
        stretch->lastWatch = Clock::now();
        s.waiting(heldStretchMs());
    }
}

// How long to wait before the next look at the windows is due: a wait that ends
// earlier only costs a wake-up.
std::chrono::microseconds untilPump() {
    const Stretch* stretch = running();
    if (stretch == nullptr) return kPumpEvery;
    const auto due = std::max(stretch->begun + kQuiet, stretch->lastPump + kPumpEvery);
    return std::max(0us, std::chrono::duration_cast<std::chrono::microseconds>(due - Clock::now()));
}

// One level of held work on the user-interface thread: the first begins a stretch, or
// goes on with the one that runs.
class Section {
  public:
    Section() {
        installFilter();
        HeldState& s = held();
        if (s.depth++ > 0) return;
        // A stretch begun in an event loop that has ended since is over.
        while (!s.stretches.empty() && s.stretches.back().loopLevel > loopLevel()) endStretch();
        if (running() == nullptr) beginStretch();
    }
    ~Section() {
        if (--held().depth == 0) detail::resumeDeliveries();
    }
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;
};

bool heldHere() {
    return qApp != nullptr && isUiThread();
}

// Whether a held call made now gives its aborted result without running: after STOP
// in the stretch that runs, unless the call comes from an event loop the stretch's
// handler runs (STOP's own while a message box of the work is open).
bool callAborted() {
    const Stretch* stretch = running();
    return stretch != nullptr && stretch->aborted && held().cleanups == 0 && loopLevel() <= stretch->loopLevel;
}

}  // namespace

namespace detail {

int runHeld(int abortedResult, int (*call)(void*), void* context) {
    if (!heldHere() || held().depth > 0) return call(context);
    ++held().calls;
    if (callAborted()) return abortedResult;
    Section section;
    ++held().heldCalls;
    Helper& h = helper();
    h.start(call, context);
    // The windows are looked at only while the call lasts: once it has returned, the work
    // goes on at once.
    while (!h.finished(untilPump())) pump();
    --held().heldCalls;
    return h.result();
}

bool heldServesCalls() {
    return held().heldCalls == 0;
}

bool heldDeliveriesWait() {
    if (held().depth > 0) return true;
    if (running() == nullptr) return false;
    // Outside held work a stretch runs on only in an event loop of its handler.
    watchForEnd();
    return true;
}

void holdInputFirst() {
    if (qApp == nullptr) return;
    installFilter();
    // Installed again, it comes first.
    qApp->installEventFilter(filter());
}

std::optional<Qt::KeyboardModifiers> heldInputModifiers() {
    return isUiThread() ? held().deliveredModifiers : std::nullopt;
}

OwnEventLoop::OwnEventLoop() {
    HeldState& s = held();
    s.ownLoops.push_back(loopLevel() + 1);
    showUsualPointer();
}

OwnEventLoop::~OwnEventLoop() {
    HeldState& s = held();
    s.ownLoops.pop_back();
    // The stretches it held back end with the next events handled at their level.
    if (!s.stretches.empty()) detail::postDelivery(endStretchesOver);
}

}  // namespace detail

bool waitHeld(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const steady::Deadline deadline(timeout.count());
    if (!heldHere()) {
        while (!done()) {
            if (deadline.expired()) return false;
            std::this_thread::sleep_for(
                std::min<std::chrono::milliseconds>(2ms, std::chrono::milliseconds(deadline.remainingMs())));
        }
        return true;
    }
    Section section;
    for (;;) {
        detail::serveQueuedCalls();
        if (done()) return true;
        if (deadline.expired()) return false;
        pump();
        detail::awaitQueuedCall(
            std::min<std::chrono::milliseconds>(2ms, std::chrono::milliseconds(deadline.remainingMs())));
    }
}

void pauseHeld(std::chrono::milliseconds pause) {
    waitHeld([] { return heldWorkAborted() && held().cleanups == 0; }, pause);
}

bool insideHeldWork() {
    return isUiThread() && held().depth > 0;
}

bool actionUnderWay() {
    if (!isUiThread()) return false;
    if (held().depth > 0) return true;
    // Outside held work: at the running stretch's own level the event loop that called its
    // handler runs (its next event there ends the stretch), at a deeper one an event loop
    // the handler runs.
    const Stretch* stretch = running();
    if (stretch != nullptr && loopLevel() > stretch->loopLevel) return true;
    return askingQuestion() != nullptr;
}

void abortHeldWork() {
    if (!actionUnderWay()) return;
    if (Stretch* stretch = running()) {
        stretch->aborted = true;
        return;
    }
    // The handler asks before its held work has begun: the stretch of that work begins
    // here, aborted, and ends as any other once the handler has returned.
    const OpenBox* question = askingQuestion();
    if (question == nullptr) return;
    HeldState& s = held();
    Stretch stretch;
    stretch.loopLevel = question->loopLevel;
    stretch.aborted = true;
    stretch.begun = stretch.lastPump = stretch.lastWatch = Clock::now();
    // The box itself still takes its input; what was open when the handler began does not.
    for (auto it = s.questions.rbegin() + 1; it != s.questions.rend(); ++it) {
        if (stretch.questionAtStart.isNull()) stretch.questionAtStart = it->box;
    }
    if (stretch.questionAtStart.isNull()) stretch.questionAtStart = QApplication::activeModalWidget();
    s.stretches.push_back(std::move(stretch));
    watchForEnd();
}

void startUpWorkReturned() {
    HeldState& s = held();
    if (!isUiThread() || s.depth > 0) return;
    while (!s.stretches.empty() && s.stretches.back().loopLevel >= loopLevel()) endStretch();
}

void showUsualPointer() {
    HeldState& s = held();
    if (s.busyCursor) QApplication::restoreOverrideCursor();
    s.busyCursor = false;
}

bool heldWorkAborted() {
    if (!isUiThread()) return false;
    const Stretch* stretch = running();
    return stretch != nullptr && stretch->aborted;
}

HeldCleanup::HeldCleanup() : counted_(heldHere()) {
    if (counted_) ++held().cleanups;
}

HeldCleanup::~HeldCleanup() {
    if (counted_) --held().cleanups;
}

bool heldCleanupRunning() {
    return heldHere() && held().cleanups > 0;
}

int heldCallCount() {
    return isUiThread() ? held().calls : 0;
}

bool heldStretchRunning() {
    return isUiThread() && running() != nullptr;
}

int heldStretchMs() {
    if (!heldStretchRunning()) return 0;
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - running()->begun).count());
}

void setHeldWorkInput(HeldWorkInput input) {
    held().input = std::move(input);
}

void setHeldWorkWatcher(std::function<void(int)> waiting, std::function<void()> ended) {
    held().waiting = std::move(waiting);
    held().endedWatcher = std::move(ended);
}

void discardHeldInput() {
    if (!isUiThread()) return;
    HeldState& s = held();
    s.ended = releasesOfEarlierPresses(s.ended);
    for (Stretch& stretch : s.stretches) stretch.input = releasesOfEarlierPresses(stretch.input);
}

OpenQuestion::OpenQuestion(QWidget* box, bool asks) {
    installFilter();
    held().questions.push_back({box, loopLevel(), asks});
    // The box waits for the user: the pointer over it is the usual one.
    showUsualPointer();
}

OpenQuestion::~OpenQuestion() {
    held().questions.pop_back();
}

QWidget* activeQuestion() {
    const HeldState& s = held();
    for (auto it = s.questions.rbegin(); it != s.questions.rend(); ++it) {
        if (!it->box.isNull()) return it->box.data();
    }
    return QApplication::activeModalWidget();
}

}  // namespace ui
