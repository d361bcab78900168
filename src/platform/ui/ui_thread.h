#pragma once
// Work handed from other threads to the user-interface thread (Qt's main
// thread). A widget is only ever touched on that thread, so a worker posts its
// control writes as calls, or waits for a call's result. The worker never waits
// for ever: a waiting call gives up as soon as the given exit flag is set. When
// the user-interface thread waits for the worker it keeps serving those calls,
// so the two threads never wait on each other.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace ui {

// True on the thread that runs the QApplication.
bool isUiThread();

// Queues fn to run on the user-interface thread, after everything queued before
// it (calls and posted messages alike). Fire and forget; any thread. Waits on
// the user-interface thread carry calls out meanwhile; held work that waits on
// the controller leaves them for after the call.
void postCall(std::function<void()> fn);

namespace detail {
// Runs fn on the user-interface thread and waits for it; false when the exit
// flag was set first (fn then does not run unless it had already started).
bool runWaiting(std::function<void()> fn, const std::atomic<int>& exitFlag);
}  // namespace detail

// Runs fn on the user-interface thread and returns its result; on that thread
// itself fn runs at once. Gives up (nullopt, or false for a void fn) when
// exitFlag becomes non-zero before the call has been carried out.
template <class Fn>
auto callOnUiThread(Fn fn, const std::atomic<int>& exitFlag) {
    using R = std::invoke_result_t<Fn>;
    if constexpr (std::is_void_v<R>) {
        return detail::runWaiting(std::move(fn), exitFlag);
    } else {
        auto result = std::make_shared<std::optional<R>>();
        const bool done =
            detail::runWaiting([fn = std::move(fn), result]() mutable { result->emplace(fn()); }, exitFlag);
        return done ? std::move(*result) : std::optional<R>{};
    }
}

// On the user-interface thread: waits until done() holds or timeout has passed,
// carrying out the calls other threads queue meanwhile; it is held work
// (held_work.h): the windows keep painting, messages posted to windows and the
// program's timers wait, and of the user's input only the way out acts at once.
// Returns done()'s last value. On another thread it only waits.
bool waitWhileServing(const std::function<bool()>& done, std::chrono::milliseconds timeout);

namespace detail {
// Queues a posted window message's delivery; it keeps its place among the
// calls but is not carried out by waitWhileServing nor inside held work.
void postDelivery(std::function<void()> deliver);
// A call that also runs while held work waits on the controller (a hot key that
// stops it); the user-interface thread's own, queued from any thread.
void postUrgentCall(std::function<void()> fn);
// For held work: carries out the queued calls, waits up to slice for one to
// arrive, and wakes the event loop for the deliveries held back.
void serveQueuedCalls();
void awaitQueuedCall(std::chrono::milliseconds slice);
void resumeDeliveries();
}  // namespace detail

}  // namespace ui
