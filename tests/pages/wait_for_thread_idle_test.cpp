#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/kelvane_dlg.h"
#include "link/morva_thread.h"
#include "platform/ui/ui_thread.h"

namespace {

using Clock = std::chrono::steady_clock;

long long ElapsedMs(Clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

TEST(WaitForThreadIdle, WithoutWorkerReturnsAtOnce) {
    ASSERT_EQ(g_WorkerThread, nullptr);
    const auto start = Clock::now();
    EXPECT_EQ(WaitForThreadIdle(1000), 1);
    EXPECT_LT(ElapsedMs(start), 20);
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
    EXPECT_EQ(WaitForThreadIdle(1000), 1);
    EXPECT_LT(ElapsedMs(start), 20);
    EndWorkerThread();
}

// A worker that becomes idle a moment later is waited for until then, not for a step of
// fixed length (50 ms before).
TEST(WaitForThreadIdle, ReturnsAsSoonAsTheWorkerIsIdle) {
    NoWindows ui;
    StartWorkerThread(&ui);
    ui::waitWhileServing([] { return g_WorkerThread->m_bIdle.load() != 0; }, std::chrono::milliseconds(2000));
    // The worker counts as busy, as during a task, until the other thread lets it go.
    g_WorkerThread->m_bIdle = 0;
    std::thread task([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        g_WorkerThread->m_bIdle = 1;
    });
    const auto start = Clock::now();
    EXPECT_EQ(WaitForThreadIdle(1000), 1);
    EXPECT_LT(ElapsedMs(start), 40);
    task.join();
    EndWorkerThread();
}

}  // namespace
