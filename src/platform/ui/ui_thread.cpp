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

// Everything other threads hand to the user-interface thread, in one queue so
// that control writes, calls and posted messages keep the order they were made
// in. Its own mutex (rather than Qt's event queue) keeps the hand-over visible
// to the thread sanitizer; an eventfd wakes the Qt event loop.
class Inbox {
  public:
    Inbox() : wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

    void push(std::function<void()> fn, bool servable) {
        {
            std::lock_guard lock(mutex_);
            entries_.push_back({std::move(fn), servable});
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

    // Inside held work only the calls are carried out; the deliveries wait for its end.
    void drain() {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto got = read(wake_, &count, sizeof count);
        while (auto fn = take(insideHeldWork())) (*fn)();
    }

    void resume() {
        std::lock_guard lock(mutex_);
        if (!entries_.empty()) signal();
    }

    void serveCalls() {
        while (auto fn = take(true)) (*fn)();
    }

    // Waits up to slice for a servable entry to arrive.
    void awaitCall(std::chrono::milliseconds slice) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, slice, [this] { return findServable() != entries_.end(); });
    }

  private:
    struct Entry {
        std::function<void()> fn;
        bool servable;
    };

    std::deque<Entry>::iterator findServable() {
        auto it = entries_.begin();
        while (it != entries_.end() && !it->servable) ++it;
        return it;
    }

    // Takes the oldest entry (the oldest servable one when onlyServable). While
    // more remain the loop is woken again, so that a handler that runs a local
    // event loop (a message box, a result word) does not hold up the rest.
    std::optional<std::function<void()>> take(bool onlyServable) {
        std::lock_guard lock(mutex_);
        const auto it = onlyServable ? findServable() : entries_.begin();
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
    inbox().push(std::move(fn), true);
}

namespace detail {

void postDelivery(std::function<void()> deliver) {
    inbox().push(std::move(deliver), false);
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
