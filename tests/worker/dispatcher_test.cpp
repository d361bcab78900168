// The dispatcher without a controller: what happens to requests while nothing is
// connected, and how the thread ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "common/event_pump.h"
#include "common/worker_wait.h"
#include "common/worker_windows.h"
#include "link/controller_identity.h"
#include "link/morva_thread.h"
#include "link/worker_task.h"
#include "platform/clock.h"

namespace {

// Starts a worker for each test and ends it afterwards. Windows are served only while the test
// pumps, so the test decides when a posted message is handled.
class DispatcherTest : public testing::Test {
  protected:
    void SetUp() override {
        g_Connected = 0;
        StartWorkerThread(&windows);
        ASSERT_TRUE(pumpUntilWorkerDone());
    }
    void TearDown() override {
        // Some tests have already ended the worker themselves; the call must then still return
        // true.
        EXPECT_TRUE(EndWorkerThread());
        // Messages still queued reach these windows, not the next test's.
        pumpFor(50);
    }

    // The worker holds the address of this member. It outlives the thread because TearDown ends
    // the worker before the fixture is destroyed.
    TestWindows windows;
};

TEST_F(DispatcherTest, RequestsWhileNotConnectedAreConsumedWithoutEffect) {
    CMorvaThread* worker = g_WorkerThread;
    for (unsigned id : {WM_TASK_READ_SWITCHES, WM_TASK_READ_STATUS, WM_TASK_CHECK_SERIAL,
                        WM_TASK_MOVE_TO_CENTER, WM_TASK_EXIT})
        worker->PostThreadMessage(id, 1, 0);
    // That nothing happens cannot be polled for, so the test pumps for a fixed time before it
    // looks.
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
    // The first three ids lie outside the task range, two below and one above. The exit request
    // lies inside it and must still have no effect while no driver is bound.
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
    EXPECT_TRUE(pumpUntil([worker] { return !worker->IsRunning(); }));
}

TEST_F(DispatcherTest, PauseWithAnIdleWorkerNeitherAbortsNorWaits) {
    const steady::Deadline bound(50);
    PauseWorker();
    EXPECT_FALSE(bound.expired());
    EXPECT_EQ(g_WorkerThread->m_bAbort.load(), 0);
}

TEST_F(DispatcherTest, NotificationsReachTheirWindowsInTheOrderTheyWerePosted) {
    CMorvaThread* worker = g_WorkerThread;
    std::vector<Received> posted;
    for (int i = 0; i < 40; ++i) {
        // Target and id repeat only after six messages, and wParam and lParam carry the index, so
        // each message is unique and any swap shows in the comparison.
        const auto target = static_cast<WorkerTarget>(i % 3);
        const unsigned id = i % 2 == 0 ? WM_SWITCH_STATE : WM_AXIS_STATE;
        posted.push_back({target, id, static_cast<ui::WParam>(i), -i});
    }
    std::thread poster([worker, &posted] {
        for (const Received& r : posted) worker->PostToWindow(r.target, r.id, r.wParam, r.lParam);
    });
    // Joined before anything is pumped: PostToWindow has to return without waiting for the window,
    // or this line would hang.
    poster.join();
    ASSERT_TRUE(pumpUntil([this, &posted] { return windows.log.size() == posted.size(); }));
    EXPECT_EQ(windows.log, posted);
}

TEST_F(DispatcherTest, ControlWritesKeepTheirOrderAndTouchTheWidgetOnlyOnTheUiThread) {
    CMorvaThread* worker = g_WorkerThread;
    std::thread writer([worker] {
        worker->SetWindowTextIfChanged(WorkerTarget::MainWindow, 1061, "first");
        worker->PostToWindow(WorkerTarget::MainWindow, WM_CTRL_CHANGED);
        worker->SetWindowTextIfChanged(WorkerTarget::MainWindow, 1061, "second");
    });
    writer.join();
    ui::Dialog* main = windows.window(WorkerTarget::MainWindow);
    std::string seenAtMessage;
    // The handler is set after the writer has finished but still in time, since nothing is
    // delivered before the pump below. It sees "first" only if text writes and messages share one
    // order; a write made directly from the writer thread would already show "second".
    main->onMessage(WM_CTRL_CHANGED, [&](ui::WParam, ui::LParam) {
        seenAtMessage = main->itemText(1061);
        return ui::MsgResult{0};
    });
    ASSERT_TRUE(pumpUntil([main] { return main->itemText(1061) == "second"; }));
    EXPECT_EQ(seenAtMessage, "first");
}

TEST_F(DispatcherTest, ASentNotificationWaitsForTheWindowAndGivesUpWhenTheWorkerMustExit) {
    CMorvaThread* worker = g_WorkerThread;
    std::atomic<int> handled{-1};
    std::thread sender(
        [&] { handled = worker->SendToWindow(WorkerTarget::InfoPage, WM_SWITCH_STATE, 5, 0); });
    // This thread must pump before it joins, because SendToWindow returns only once the window has
    // handled the message.
    EXPECT_TRUE(pumpUntil([&] { return handled.load() != -1; }));
    sender.join();
    EXPECT_EQ(handled.load(), 1);
    EXPECT_EQ(windows.log, (std::vector<Received>{{WorkerTarget::InfoPage, WM_SWITCH_STATE, 5, 0}}));

    // The user-interface thread is busy elsewhere: the exit request releases the sender.
    std::atomic<int> abandoned{-1};
    std::thread waiting(
        [&] { abandoned = worker->SendToWindow(WorkerTarget::InfoPage, WM_SWITCH_STATE, 6, 0); });
    // No pumping here, so the message stays unhandled and the sender is still waiting, which the
    // -1 confirms.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(abandoned.load(), -1);
    worker->m_bExit = 1;
    waiting.join();
    EXPECT_EQ(abandoned.load(), 0);
    pumpFor(50);
    // The abandoned message is not delivered late either: the log still holds just the first one.
    EXPECT_EQ(windows.log.size(), 1u);
}

TEST(WorkerTaskList, HoldsEveryRequestOnceAndNothingElse) {
    std::vector<WorkerMsgId> requests;
    // The range has 33 ids; without the two gaps and with 0x808B added, 32 remain. The vectors are
    // compared in order, so the task list must also be sorted by id.
    for (WorkerMsgId id = 0x8002; id <= 0x8022; ++id) {
        if (id != 0x800B && id != 0x8014) requests.push_back(id);
    }
    requests.push_back(0x808B);
    std::vector<WorkerMsgId> listed;
    for (const WorkerTaskEntry& entry : WorkerTaskList()) listed.push_back(entry.id);
    EXPECT_EQ(listed, requests);
    // Probes below the range, in both gaps, one past its end and one before the single id 0x808B.
    for (WorkerMsgId id : {0x8000u, 0x800Bu, 0x8014u, 0x8023u, 0x808Au})
        EXPECT_EQ(FindWorkerTask(id), nullptr);
    EXPECT_NE(FindWorkerTask(WM_TASK_EXIT), nullptr);
}

TEST_F(DispatcherTest, ShutDownOfAnIdleWorkerIsQuick) {
    const steady::Deadline bound(500);
    EXPECT_TRUE(EndWorkerThread());
    EXPECT_FALSE(bound.expired());
    EXPECT_EQ(g_WorkerThread, nullptr);
}

}  // namespace
