#pragma once
// Runs the Qt event loop of the test's thread until a condition holds.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <functional>

#include "common/wait_bounds.h"
#include "platform/clock.h"
#include "platform/ui/held_work.h"

// The events are handled at least once more after the time has run out, so that a thread
// that did not get the processor for the whole wait on a busy machine still handles what
// came meanwhile before the condition is judged.
// Between events the thread sleeps: a timer wakes it every millisecond to look at what
// other threads change without an event (the worker, the simulated controller). A loop
// that only looked would take a whole core from the program and the controller it waits for.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = waits::Ui()) {
    const steady::Deadline deadline(timeoutMs);
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(1);
    while (!done()) {
        const bool last = deadline.expired();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (last) return done();
    }
    return true;
}

// Runs the event loop for about ms milliseconds, and handles the events at least once.
inline void pumpFor(int ms) {
    pumpUntil([] { return false; }, ms);
}

// Runs fn once ms have passed and the user-interface thread waits outside held work
// (the wait of a result word, the event loop): a test's look at what an action shows
// after its exchanges, which held work would otherwise let it take in between.
inline void AfterHeldWork(int ms, std::function<void()> fn) {
    QTimer::singleShot(ms, [fn = std::move(fn)]() mutable {
        if (ui::insideHeldWork()) {
            AfterHeldWork(5, std::move(fn));
            return;
        }
        fn();
    });
}

// What the user does while the program is busy: act runs once, as soon as held work
// waits and when() holds (Qt's own timers tick during held work, the program's do not).
class WhileHeldWork {
  public:
    WhileHeldWork(std::function<bool()> when, std::function<void()> act)
        : when_(std::move(when)), act_(std::move(act)) {
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (done_ || !ui::insideHeldWork() || !when_()) return;
            done_ = true;
            timer_.stop();
            act_();
        });
        timer_.start();
    }
    WhileHeldWork(const WhileHeldWork&) = delete;
    WhileHeldWork& operator=(const WhileHeldWork&) = delete;

    bool done() const { return done_; }

  private:
    std::function<bool()> when_;
    std::function<void()> act_;
    QTimer timer_;
    bool done_ = false;
};
