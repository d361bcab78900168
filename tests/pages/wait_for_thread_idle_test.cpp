#include <gtest/gtest.h>

#include <chrono>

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

}  // namespace
