// The dispatcher without a controller: what happens to requests while nothing is
// connected, and how the thread ends.
#include <gtest/gtest.h>

#include "common/event_pump.h"
#include "link/controller_identity.h"
#include "link/morva_thread.h"
#include "platform/clock.h"
#include "worker_windows.h"

namespace {

class DispatcherTest : public testing::Test {
  protected:
    void SetUp() override {
        g_Connected = 0;
        StartWorkerThread(&windows);
        ASSERT_TRUE(pumpUntil([] { return g_WorkerThread->m_bIdle.load() == 1; }));
    }
    void TearDown() override { EXPECT_TRUE(EndWorkerThread()); }

    TestWindows windows;
};

TEST_F(DispatcherTest, RequestsWhileNotConnectedAreConsumedWithoutEffect) {
    CMorvaThread* worker = g_WorkerThread;
    for (unsigned id : {WM_TASK_READ_SWITCHES, WM_TASK_READ_STATUS, WM_TASK_CHECK_SERIAL,
                        WM_TASK_MOVE_TO_CENTER, WM_TASK_EXIT})
        worker->PostThreadMessage(id, 1, 0);
    pumpFor(200);
    EXPECT_TRUE(windows.log.empty());
    EXPECT_EQ(worker->m_nCurrentMsg.load(), 0);
    // Not even the exit request acts while nothing is connected.
    EXPECT_TRUE(worker->IsRunning());
    EXPECT_EQ(worker->m_bExit.load(), 0);
}

TEST_F(DispatcherTest, MessagesOutsideTheTaskRangeLeaveTheWorkerRunning) {
    CMorvaThread* worker = g_WorkerThread;
    g_Connected = 1;  // no driver is bound, so still nothing may run
    for (unsigned id : {0x0010u, 0x7FFFu, 0xC000u, WM_TASK_EXIT}) worker->PostThreadMessage(id);
    pumpFor(200);
    EXPECT_TRUE(worker->IsRunning());
    EXPECT_EQ(worker->m_bIdle.load(), 1);
    EXPECT_TRUE(EndWorkerThread());
    g_Connected = 0;
}

TEST_F(DispatcherTest, TheExitFlagEndsAnIdleThreadWithoutAMessage) {
    CMorvaThread* worker = g_WorkerThread;
    worker->m_bExit = 1;
    EXPECT_TRUE(pumpUntil([worker] { return !worker->IsRunning(); }, 500));
}

TEST_F(DispatcherTest, PauseWithAnIdleWorkerNeitherAbortsNorWaits) {
    const steady::Deadline bound(50);
    PauseWorker();
    EXPECT_FALSE(bound.expired());
    EXPECT_EQ(g_WorkerThread->m_bAbort.load(), 0);
}

TEST_F(DispatcherTest, ShutDownOfAnIdleWorkerIsQuick) {
    const steady::Deadline bound(500);
    EXPECT_TRUE(EndWorkerThread());
    EXPECT_FALSE(bound.expired());
    EXPECT_EQ(g_WorkerThread, nullptr);
}

}  // namespace
