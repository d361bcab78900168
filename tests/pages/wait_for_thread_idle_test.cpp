#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "app/kelvane_dlg.h"
#include "common/wait_bounds.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/worker_messages.h"
#include "platform/ui/ui_thread.h"

namespace {

using Clock = std::chrono::steady_clock;

long long ElapsedMs(Clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

// A wait that returns at once, told from one that runs out: its time-out is long, and the
// wait returns within half of it however busy the machine is.
const int kLongWaitMs = 10 * waits::Ui();

TEST(WaitForThreadIdle, WithoutWorkerReturnsAtOnce) {
    ASSERT_EQ(g_WorkerThread, nullptr);
    const auto start = Clock::now();
    EXPECT_EQ(WaitForThreadIdle(kLongWaitMs), 1);
    EXPECT_LT(ElapsedMs(start), kLongWaitMs / 2);
}

class NoWindows : public WorkerUi {
  public:
    ui::Dialog* window(WorkerTarget) override { return nullptr; }
    void SetJoystickButton(int) override {}
    void OnCalRmFinished(int) override {}
};

TEST(WaitForThreadIdle, IdleWorkerReturnsAtOnce) {
    NoWindows ui;
    StartWorkerThread(&ui);
    ui::waitWhileServing([] { return g_WorkerThread->m_bIdle.load() != 0; }, std::chrono::milliseconds(2000));
    const auto start = Clock::now();
    EXPECT_EQ(WaitForThreadIdle(kLongWaitMs), 1);
    EXPECT_LT(ElapsedMs(start), kLongWaitMs / 2);
    EndWorkerThread();
}

// The worker's task in the test below: a terminal read whose driver call waits until the
// test lets it go, and then reports that no line came.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
};

Gate& TheGate() {
    static Gate gate;
    return gate;
}

int ReadUntilReleased(int, int, char* reply, int, int) {
    Gate& gate = TheGate();
    std::unique_lock lock(gate.mutex);
    gate.entered = true;
    gate.changed.notify_all();
    gate.changed.wait(lock, [&gate] { return gate.released; });
    if (reply != nullptr) reply[0] = '\0';
    return MORVA_ERR_TIMEOUT;
}

// A worker that becomes idle while the wait runs is waited for until then, not for a step
// of fixed length (50 ms before): its task ends once the wait has begun, and the wait
// returns at its next look. A wait in steps returns a step after the release every time;
// of a few rounds, the quickest tells the rule on a busy machine too, where a round may
// lose the processor for a while.
TEST(WaitForThreadIdle, ReturnsAsSoonAsTheWorkerIsIdle) {
    Gate& gate = TheGate();
    CMorvaDriver driver;
    driver.TVQ_ReceiveLine.entry = &ReadUntilReleased;
    g_Driver = &driver;
    g_Connected = 1;
    NoWindows ui;
    StartWorkerThread(&ui);
    ui::waitWhileServing([] { return g_WorkerThread->m_bIdle.load() != 0; }, std::chrono::milliseconds(2000));
    long long quickest = -1;
    for (int round = 0; round < 5; ++round) {
        {
            const std::lock_guard lock(gate.mutex);
            gate.entered = gate.released = false;
        }
        g_WorkerThread->PostThreadMessage(WM_TASK_READ_TERMINAL, 0, 0);
        {
            std::unique_lock lock(gate.mutex);
            ASSERT_TRUE(gate.changed.wait_for(lock, std::chrono::milliseconds(waits::Ui()),
                                              [&gate] { return gate.entered; }));
        }
        ASSERT_EQ(g_WorkerThread->m_bIdle.load(), 0);
        // Carried out by the wait below once it has begun.
        Clock::time_point released;
        ui::postCall([&] {
            released = Clock::now();
            const std::lock_guard lock(gate.mutex);
            gate.released = true;
            gate.changed.notify_all();
        });
        EXPECT_EQ(WaitForThreadIdle(waits::Ui()), 1);
        const long long took = ElapsedMs(released);
        if (quickest < 0 || took < quickest) quickest = took;
    }
    EXPECT_LT(quickest, 40);
    EndWorkerThread();
    g_Connected = 0;
    g_Driver = nullptr;
}

}  // namespace
