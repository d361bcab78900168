#pragma once
// The main window's polling timer: every tick, while the worker has nothing to do, it
// posts the next read-out requests of the shown page's polling state, and now and then
// a check that the controller is still the same one. It never talks to the controller.
#include <atomic>
#include <cstdint>
#include <functional>

// Ticks counted towards the next controller check; not reset by a page switch.
extern std::atomic<int> g_SerialCheckTicks;

// Hands one request to the worker thread.
using PollPost = std::function<void(unsigned id, std::int32_t wParam, std::int32_t lParam)>;

// True when requests may be posted: connected, polling not suspended, the worker
// running, idle and not busy, and a driver bound.
bool PollingGateOpen();

// One tick of a timer of the main window other than the batch runner's: the gate, the
// controller check (timer 1 only) and the requests of g_PollState and the phase.
void PollingTick(unsigned timerId, const PollPost& post);

// The same, posting to g_WorkerThread.
void PollingTick(unsigned timerId);
