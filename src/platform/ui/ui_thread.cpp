#include "platform/ui/ui_thread.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/clock.h"
#include "platform/ui/held_work.h"

namespace ui {
namespace {

using namespace std::chrono_literals;

// What an entry is: a posted message's delivery waits for the event loop, a call is
// also carried out by the waits (and the waits of held work), an urgent call also while
// held work waits on the controller.
enum class Rank { Delivery, Call, Urgent };

// Everything other threads hand to the user-interface thread, in one queue so
// that control writes, calls and posted messages keep the order they were made
// in. Its own mutex (rather than Qt's event queue) keeps the hand-over visible
// to the thread sanitizer; an eventfd wakes the Qt event loop.
class Inbox {
  public:
    Inbox() : wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

    void push(std::function<void()> fn, Rank rank) {
        {
            std::lock_guard lock(mutex_);
            entries_.push_back({std::move(fn), rank});
        }
        arrived_.notify_all();
        signal();
    }

    // On the user-interface thread, once the application exists.
    void attach() {
        if (!notifier_.isNull()) return;
        notifier_ = new QSocketNotifier(wake_, QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier_, &QSocketNotifier::activated, [this] { drain(); });
    }

    // While held work runs the deliveries wait for its end, and the calls too while it
    // waits on the controller. An entry may begin held work: the next one is looked at anew.
    void drain() {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto got = read(wake_, &count, sizeof count);
        while (auto fn = take(least())) (*fn)();
        std::lock_guard lock(mutex_);
        if (!entries_.empty()) heldBack_ = true;
    }

    // What a drain inside held work left behind is looked at again; what nobody drained
    // yet still has its wake-up.
    void resume() {
        std::lock_guard lock(mutex_);
        if (!heldBack_) return;
        heldBack_ = false;
        if (!entries_.empty()) signal();
    }

    void serveCalls() {
        while (auto fn = take(Rank::Call)) (*fn)();
    }

    // Waits up to slice for a call to arrive.
    void awaitCall(std::chrono::milliseconds slice) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, slice, [this] { return find(Rank::Call) != entries_.end(); });
    }

  private:
    static Rank least() {
        if (!detail::heldDeliveriesWait()) return Rank::Delivery;
        return detail::heldServesCalls() ? Rank::Call : Rank::Urgent;
    }

    struct Entry {
        std::function<void()> fn;
        Rank rank;
    };

    std::deque<Entry>::iterator find(Rank least) {
        auto it = entries_.begin();
        while (it != entries_.end() && it->rank < least) ++it;
        return it;
    }

    // Takes the oldest entry of at least the rank. While more remain the loop is
    // woken again, so that a handler that runs a local event loop (a message box, a
    // result word) does not hold up the rest.
    std::optional<std::function<void()>> take(Rank least) {
        std::lock_guard lock(mutex_);
        const auto it = find(least);
        if (it == entries_.end()) return std::nullopt;
        auto fn = std::move(it->fn);
        entries_.erase(it);
        if (!entries_.empty()) signal();
        return fn;
    }

    void signal() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto put = write(wake_, &one, sizeof one);
    }

    const int wake_;
    QPointer<QSocketNotifier> notifier_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Entry> entries_;
    bool heldBack_ = false;
};

Inbox& inbox() {
    static Inbox instance;
    return instance;
}

std::atomic<std::thread::id> uiThreadId;

void attachToApplication() {
    uiThreadId = std::this_thread::get_id();
    inbox().attach();
}

struct CallState {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool cancelled = false;
};

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(attachToApplication)

bool isUiThread() {
    return std::this_thread::get_id() == uiThreadId.load();
}

void postCall(std::function<void()> fn) {
    inbox().push(std::move(fn), Rank::Call);
}

namespace detail {

void postDelivery(std::function<void()> deliver) {
    inbox().push(std::move(deliver), Rank::Delivery);
}

void postUrgentCall(std::function<void()> fn) {
    inbox().push(std::move(fn), Rank::Urgent);
}

bool runWaiting(std::function<void()> fn, const std::atomic<int>& exitFlag) {
    if (isUiThread()) {
        fn();
        return true;
    }
    if (exitFlag.load() != 0) return false;
    auto state = std::make_shared<CallState>();
    postCall([state, fn = std::move(fn)] {
        {
            std::lock_guard lock(state->mutex);
            if (state->cancelled) return;
        }
        fn();
        {
            std::lock_guard lock(state->mutex);
            state->done = true;
        }
        state->finished.notify_all();
    });
    std::unique_lock lock(state->mutex);
    while (!state->done) {
        if (exitFlag.load() != 0) {
            state->cancelled = true;
            return false;
        }
        state->finished.wait_for(lock, 20ms);
    }
    return true;
}

void serveQueuedCalls() {
    inbox().serveCalls();
}

void awaitQueuedCall(std::chrono::milliseconds slice) {
    inbox().awaitCall(slice);
}

void resumeDeliveries() {
    inbox().resume();
}

}  // namespace detail

bool waitWhileServing(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return waitHeld(done, timeout);
}

}  // namespace ui
