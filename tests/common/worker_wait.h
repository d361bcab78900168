#pragma once
// A test's wait for the worker thread to be done. Its idle flag alone is not enough: it
// still holds while a request waits in the queue that the worker has not taken yet (on a
// busy machine the thread may not get the processor for a while), and what the worker
// handed to the windows on its way (a report that shows a box, a read-out) may still wait
// in the user-interface thread's queue when the flag goes up.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

#include "common/event_pump.h"
#include "common/wait_bounds.h"
#include "link/morva_thread.h"
#include "platform/clock.h"
#include "platform/ui/ui_thread.h"

// True while there is no worker, or it has carried out every request posted to it so far
// and waits for the next.
inline bool WorkerDone() {
    const CMorvaThread* worker = g_WorkerThread;
    if (worker == nullptr || !worker->IsRunning()) return true;
    return worker->HandledThrough(worker->PostedCount()) && worker->m_bIdle.load() != 0;
}

// Runs the event loop until also() holds (asked at every turn) and the worker is done
// (WorkerDone) at one moment, then until what the worker handed to the windows before has been handled, in
// the order it came: the messages posted to them and the calls. False when that did not
// happen within timeoutMs each.
inline bool pumpUntilWorkerDone(int timeoutMs = waits::Exchange(), const std::function<bool()>& also = {}) {
    if (!pumpUntil([&also] { return (!also || also()) && WorkerDone(); }, timeoutMs)) return false;
    // A delivery keeps its place behind everything queued before it and runs only where
    // posted window messages run: once it has, those before it have been handled.
    auto delivered = std::make_shared<bool>(false);
    ui::detail::postDelivery([delivered] { *delivered = true; });
    return pumpUntil([delivered] { return *delivered; }, timeoutMs);
}

// What a page does before it talks to the controller itself: the polling stops, and the
// worker ends what it was asked before (with also() holding at the same moment). A page
// shown meanwhile may resume the polling: it is stopped again, and the wait goes on until
// the worker is done with the polling stopped.
inline bool StopPollingUntilWorkerDone(int timeoutMs = waits::Exchange(), const std::function<bool()>& also = {}) {
    const steady::Deadline deadline(timeoutMs);
    for (;;) {
        g_PollingSuspended = 1;
        const int left = static_cast<int>(std::max<std::int64_t>(deadline.remainingMs(), 1));
        if (!pumpUntilWorkerDone(left, also)) return false;
        if (g_PollingSuspended.load() != 0 && WorkerDone()) return true;
        if (deadline.expired()) return false;
    }
}
