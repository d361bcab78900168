#pragma once
// Runs the Qt event loop of the test's thread until a condition holds.
#include <QCoreApplication>
#include <QEventLoop>
#include <functional>

#include "common/wait_bounds.h"
#include "platform/clock.h"

inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = waits::Ui()) {
    const steady::Deadline deadline(timeoutMs);
    while (!done()) {
        if (deadline.expired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Runs the event loop for about ms milliseconds.
inline void pumpFor(int ms) {
    pumpUntil([] { return false; }, ms);
}
