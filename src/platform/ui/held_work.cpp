#include "platform/ui/held_work.h"

#include <QApplication>
#include <QCursor>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/clock.h"
#include "platform/ui/hot_keys.h"
#include "platform/ui/keys.h"
#include "platform/ui/ui_thread.h"

namespace ui {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long a stretch leaves the user's input queued before it serves the windows: short
// exchanges change nothing for the user.
constexpr auto kQuiet = 30ms;
// How often a waiting stretch serves the windows, and tells its watcher.
constexpr auto kPumpEvery = 5ms;
constexpr auto kWatchEvery = 100ms;

// Everything here lives on the user-interface thread.
struct HeldState {
    int depth = 0;
    int heldCalls = 0;  // runHeld waiting
    int calls = 0;
    bool stretch = false;
    bool aborted = false;
    int cleanups = 0;  // HeldCleanup scopes alive: they run after an abort too
    bool busyCursor = false;
    Clock::time_point begun;
    Clock::time_point lastPump;
    Clock::time_point lastWatch;
    QPointer<QWidget> modalAtStart;
    // Releases of keys and buttons held off, delivered when the stretch ends.
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> releases;
    HeldWorkInput input;
    std::function<void(int)> waiting;
    std::function<void()> ended;
};

HeldState& held() {
    static HeldState state;
    return state;
}

// The thread the held calls run on, one call at a time.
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

    void loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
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
    State state_ = State::Idle;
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

// ---- The input that gets through ---------------------------------------------------------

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

bool isMouse(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}

QWidget* topLevelOf(const QWindow* window) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == window) return top;
    }
    return nullptr;
}

// The widget an event for a window goes to: the one under the mouse, or the focus.
QWidget* windowTarget(const QWindow* window, QEvent* event) {
    QWidget* top = topLevelOf(window);
    if (top == nullptr) return nullptr;
    if (isMouse(event->type())) {
        QWidget* child = top->childAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        return child != nullptr ? child : top;
    }
    return top->focusWidget() != nullptr ? top->focusWidget() : top;
}

bool within(const QWidget* outer, const QWidget* widget) {
    return outer != nullptr && widget != nullptr && (outer == widget || outer->isAncestorOf(widget));
}

// A question asked, or a menu opened, during the work takes its input as usual.
bool inWindowOfTheWork(const QWidget* target) {
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != held().modalAtStart.data() && within(modal, target)) return true;
    return within(QApplication::activePopupWidget(), target);
}

bool isWayOut(const QWidget* target) {
    for (const QPointer<QWidget>& button : held().input.buttons) {
        if (within(button.data(), target)) return true;
    }
    return false;
}

// True when the stop button takes the event itself; a disabled one stops on the release.
bool stopButtonClick(const QWidget* target, const QEvent* event) {
    const QWidget* stop = held().input.stopButton.data();
    if (!within(stop, target)) return false;
    if (stop->isEnabled()) return true;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton && held().input.stop)
        held().input.stop();
    return false;
}

void onEscape(Qt::KeyboardModifiers modifiers) {
    if (deliverHotKey(VK_ESCAPE, modifiers)) return;
    if (held().input.escape) held().input.escape();
}

class HeldInputFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (held().depth == 0) return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::Close) {
            if (!holdClose(watched)) return false;
            event->ignore();
            return true;
        }
        if (!isInput(type)) return false;
        QWidget* target = watched->isWindowType() ? windowTarget(static_cast<QWindow*>(watched), event)
                                                  : qobject_cast<QWidget*>(watched);
        if (target == nullptr && !watched->isWindowType()) return false;
        if (inWindowOfTheWork(target)) return false;
        if (type == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && !key->isAutoRepeat()) onEscape(key->modifiers());
        } else if (isMouse(type) && (isWayOut(target) || stopButtonClick(target, event))) {
            return false;
        }
        // A release ends what its press began before the work (a jog by key or mouse): it
        // comes when the work is over, never lost.
        if (type == QEvent::KeyRelease || type == QEvent::MouseButtonRelease)
            held().releases.emplace_back(watched, event->clone());
        if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop)
            static_cast<QDropEvent*>(event)->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return true;
    }

  private:
    // The main window decides itself how it closes; other windows stay as they are.
    static bool holdClose(QObject* watched) {
        QWidget* window = watched->isWindowType() ? topLevelOf(static_cast<QWindow*>(watched))
                                                  : qobject_cast<QWidget*>(watched);
        if (window == nullptr || !window->isWindow()) return false;
        if (window == held().input.mainWindow.data() || inWindowOfTheWork(window)) return false;
        return true;
    }
};

void installFilter() {
    static QPointer<HeldInputFilter> filter;
    if (!filter.isNull() || qApp == nullptr) return;
    filter = new HeldInputFilter(qApp);
    qApp->installEventFilter(filter);
}

// ---- The stretch ---------------------------------------------------------------------------

void endStretch() {
    HeldState& s = held();
    if (!s.stretch) return;
    s.stretch = false;
    s.aborted = false;
    if (s.busyCursor) QApplication::restoreOverrideCursor();
    s.busyCursor = false;
    auto releases = std::move(s.releases);
    s.releases.clear();
    for (auto& [receiver, release] : releases) {
        if (!receiver.isNull()) QCoreApplication::postEvent(receiver.data(), release.release());
    }
    if (s.ended) s.ended();
}

void beginStretch() {
    HeldState& s = held();
    if (s.stretch) return;
    s.stretch = true;
    s.begun = s.lastPump = s.lastWatch = Clock::now();
    s.modalAtStart = QApplication::activeModalWidget();
    // Runs once the user-interface thread handles events outside held work again.
    detail::postDelivery(endStretch);
}

// Serves the windows: paint, the calls of other threads, the way out.
void pump() {
    HeldState& s = held();
    const auto now = Clock::now();
    if (now - s.begun < kQuiet || now - s.lastPump < kPumpEvery) return;
    s.lastPump = now;
    if (!s.busyCursor) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        s.busyCursor = true;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (Clock::now() - s.lastWatch >= kWatchEvery && s.waiting) {
        s.lastWatch = Clock::now();
        s.waiting(heldStretchMs());
    }
}

// How long to wait before the next look at the windows is due: a wait that ends
// earlier only costs a wake-up.
std::chrono::microseconds untilPump() {
    const HeldState& s = held();
    const auto due = std::max(s.begun + kQuiet, s.lastPump + kPumpEvery);
    return std::max(0us, std::chrono::duration_cast<std::chrono::microseconds>(due - Clock::now()));
}

// One level of held work on the user-interface thread.
class Section {
  public:
    Section() {
        installFilter();
        if (held().depth++ == 0) beginStretch();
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

}  // namespace

namespace detail {

int runHeld(int abortedResult, int (*call)(void*), void* context) {
    if (!heldHere() || held().depth > 0) return call(context);
    ++held().calls;
    if (held().aborted && held().stretch && held().cleanups == 0) return abortedResult;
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

void abortHeldWork() {
    if (insideHeldWork()) held().aborted = true;
}

bool heldWorkAborted() {
    return isUiThread() && held().stretch && held().aborted;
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
    return isUiThread() && held().stretch;
}

int heldStretchMs() {
    if (!heldStretchRunning()) return 0;
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - held().begun).count());
}

void setHeldWorkInput(HeldWorkInput input) {
    held().input = std::move(input);
}

void setHeldWorkWatcher(std::function<void(int)> waiting, std::function<void()> ended) {
    held().waiting = std::move(waiting);
    held().ended = std::move(ended);
}

}  // namespace ui
