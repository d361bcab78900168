// The worker against the simulated controller, through the real driver library.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/settings.h"
#include "sim_worker_fixture.h"

namespace {

TEST_F(SimWorkerTest, ARequestRunsToItsEndAndLeavesTheWorkerIdle) {
    g_SerialNumber = "123456789";
    g_WorkerThread->PostThreadMessage(WM_TASK_CHECK_SERIAL);
    ASSERT_TRUE(pumpUntil([this] { return !windows.log.empty(); }, waits::Exchange()));
    ASSERT_TRUE(pumpUntil([] { return g_WorkerThread->m_bIdle.load() == 1; }, waits::Exchange()));
    EXPECT_EQ(g_WorkerThread->m_nCurrentMsg.load(), 0);
    EXPECT_EQ(g_WorkerBusy.load(), 0);
    EXPECT_EQ(windows.log, (std::vector<Received>{{WorkerTarget::MainWindow, WM_CTRL_CHANGED, 0, 0}}));
}

TEST_F(SimWorkerTest, ControllerCheckStoresTheFirstSerialSilentlyAndReportsAChange) {
    g_WorkerThread->PostThreadMessage(WM_TASK_CHECK_SERIAL);
    ASSERT_TRUE(pumpUntilWorkerDone());
    EXPECT_TRUE(windows.log.empty());
    const std::string serial = g_SerialNumber;
    EXPECT_EQ(serial.size(), 9u);

    // Same controller: nothing happens.
    g_WorkerThread->PostThreadMessage(WM_TASK_CHECK_SERIAL);
    ASSERT_TRUE(pumpUntilWorkerDone());
    EXPECT_TRUE(windows.log.empty());

    // Another controller answers: the old number is kept and the main window told.
    ASSERT_EQ(g_WorkerThread->m_bIdle.load(), 1);
    g_SerialNumber = "OTHER0001";
    g_WorkerThread->PostThreadMessage(WM_TASK_CHECK_SERIAL);
    ASSERT_TRUE(pumpUntil([this] { return windows.log.size() == 1; }, waits::Exchange()));
    ASSERT_TRUE(pumpUntil([] { return g_WorkerThread->m_bIdle.load() == 1; }, waits::Exchange()));
    EXPECT_EQ(g_PreviousSerialNumber, "OTHER0001");
    EXPECT_EQ(g_SerialNumber, serial);
}

TEST_F(SimWorkerTest, TheSerialNumberIsReadWhileTheWorkerWritesIt) {
    // The main window and the settings file read the number while controller checks
    // write it.
    for (int i = 0; i < 20; ++i) {
        g_SerialNumber = i % 2 == 0 ? "-" : "OTHER0001";
        g_WorkerThread->PostThreadMessage(WM_TASK_CHECK_SERIAL);
        std::size_t seen = 0;
        while (g_WorkerThread->m_bIdle.load() == 1 && seen++ < 1000) std::this_thread::yield();
        while (g_WorkerThread->m_bIdle.load() == 0) {
            const std::string shown = g_SerialNumber;
            EXPECT_TRUE(shown == "-" || shown == "OTHER0001" || shown.size() == 9u) << shown;
            EXPECT_FALSE(LastControllerSerialNumber().empty());
            pumpFor(1);
        }
    }
    // A check the loop above did not see start may still be queued: the last one
    // (posted with "OTHER0001") ends with the controller's own number.
    ASSERT_TRUE(pumpUntil([] { return g_WorkerThread->m_bIdle.load() == 1 && g_SerialNumber == "2412C0457"; },
                          waits::Exchange()));
    EXPECT_EQ(g_PreviousSerialNumber, "OTHER0001");
    EXPECT_EQ(g_SerialNumber, "2412C0457");
}

TEST_F(SimWorkerTest, MoveToCentreOfAnAxisWithoutACentreShowsDashesOnTheButton) {
    ui::Dialog* page = windows.window(WorkerTarget::ManualMovePage);
    g_WorkerThread->PostThreadMessage(WM_TASK_MOVE_TO_CENTER, 3, 0);
    EXPECT_TRUE(pumpUntil([page] { return page->itemText(1045) == "---"; }, waits::Exchange()));
    EXPECT_TRUE(pumpUntil([page] { return page->itemText(1045) == "> Center <"; }, waits::Exchange()));
    EXPECT_TRUE(pumpUntil([] { return g_WorkerThread->m_bIdle.load() == 1; }, waits::Exchange()));
}

TEST_F(SimWorkerTest, PauseReturnsWithinItsBoundAndTheTaskEndsThroughTheAbort) {
    startLongWait();
    const auto start = std::chrono::steady_clock::now();
    PauseWorker();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1100ms);
    // The 120 s wait ended early: the worker is idle again.
    EXPECT_EQ(g_WorkerThread->m_bIdle.load(), 1);
}

TEST_F(SimWorkerTest, NoTaskPostedBeforeAPauseTalksToTheControllerAfterIt) {
    // The polling timer posts just before a page pauses the worker: the worker may be
    // taking the request from its queue at that very moment.
    g_SerialNumber = "2412C0457";
    for (int i = 0; i < 20; ++i) {
        g_WorkerThread->PostThreadMessage(WM_TASK_CHECK_SERIAL);
        PauseWorker();
        // A line the task sent before the pause ended may still be on its way to the
        // simulator's journal: one exchange of the test's own lets it arrive first.
        EXPECT_EQ(query("?readsn\r"), "2412C0457");
        sim->Control().clearJournal();
        EXPECT_EQ(query("?readsn\r"), "2412C0457");
        // The driver's own question to get back in step, when the pause aborted the task's call.
        std::vector<std::string> heard;
        for (const sim::JournalEntry& entry : sim->Control().journal())
            if (entry.line != "?statusaxis") heard.push_back(entry.line);
        ASSERT_EQ(heard, std::vector<std::string>{"?readsn"}) << "round " << i;
        ASSERT_TRUE(pumpUntil([] { return g_WorkerThread->m_bIdle.load() == 1; }, waits::Exchange()));
    }
}

TEST_F(SimWorkerTest, TasksQueuedBehindAStoppedOneStartStopped) {
    startLongWait();
    g_SerialNumber = "OTHER0001";
    g_WorkerThread->PostThreadMessage(WM_TASK_POLL_AUTO_STATUS);
    g_WorkerThread->PostThreadMessage(WM_TASK_CHECK_SERIAL);
    sim->Control().clearJournal();
    PauseWorker();
    EXPECT_EQ(g_WorkerThread->m_bIdle.load(), 1);
    pumpFor(200);
    for (const sim::JournalEntry& entry : sim->Control().journal()) EXPECT_NE(entry.line, "?readsn");
    EXPECT_EQ(g_SerialNumber, "OTHER0001");
    // A request posted after the pause runs as usual, once the controller is free again.
    for (int i = 0; i < 400; ++i) time.advance(500ms);
    g_WorkerThread->PostThreadMessage(WM_TASK_CHECK_SERIAL);
    ASSERT_TRUE(pumpUntil([] { return g_SerialNumber != "OTHER0001"; }, waits::Exchange()));
    EXPECT_EQ(g_SerialNumber, "2412C0457");
}

TEST_F(SimWorkerTest, ShutDownEndsAWorkerThatWaitsInALongDriverCall) {
    startLongWait();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(EndWorkerThread());
    // Long before the driver call's own two minutes, however busy the machine is.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
    EXPECT_EQ(g_WorkerThread, nullptr);
}

TEST_F(SimWorkerTest, JoystickSwitchAndReadOutReachTheMainWindowsButton) {
    for (int on : {0, 1}) {
        g_WorkerThread->PostThreadMessage(WM_TASK_JOYSTICK, static_cast<ui::WParam>(on), 0);
        g_WorkerThread->PostThreadMessage(WM_TASK_READ_JOYSTICK);
        ASSERT_TRUE(
            pumpUntil([this, on] { return windows.joystick.size() == static_cast<std::size_t>(on) + 1; },
                      waits::Exchange()));
        EXPECT_EQ(windows.joystick.back(), on);
    }
}

TEST_F(SimWorkerTest, MoveToCentreMovesOnlyTheQualifiedAxisAndWaitsForTheMoveToEnd) {
    giveXACentre();
    const std::string before = query("?pos\r");
    g_CtrlParams.MoveDelay = 3000;
    // Y has no centre: only X moves, and the worker waits for the end of its move.
    g_WorkerThread->PostThreadMessage(WM_TASK_MOVE_TO_CENTER, 3, 0);
    ASSERT_TRUE(pumpUntil([] { return g_WorkerThread->m_bIdle.load() == 0; }, waits::Exchange()));
    pumpFor(200);
    EXPECT_EQ(g_WorkerThread->m_bIdle.load(), 0);
    EXPECT_EQ(g_WorkerBusy.load(), 1);
    for (int i = 0; i < 400 && g_WorkerThread->m_bIdle.load() == 0; ++i) {
        time.advance(100ms);
        pumpFor(2);
    }
    ASSERT_EQ(g_WorkerThread->m_bIdle.load(), 1);
    g_Driver->TVQ_FlushBuffer(0);
    const std::string after = query("?pos\r");
    EXPECT_NE(after.substr(0, after.find(' ')), before.substr(0, before.find(' ')));
    EXPECT_EQ(after.substr(after.find(' ')), before.substr(before.find(' ')));
}

TEST_F(SimWorkerTest, TasksOfOtherPagesReportTheirEndToThePages) {
    // Sequences without steps: the runs move nothing on the simulator's stopped clock.
    for (int step = 0; step < 4; ++step)
        g_ManualMoveSettings.CalibStep[step] = g_ManualMoveSettings.RmStep[step] = 0;
    g_WorkerThread->PostThreadMessage(WM_TASK_CALIBRATE, 1, 0);
    g_WorkerThread->PostThreadMessage(WM_TASK_RANGE_MEASURE, 1, 0);
    g_WorkerThread->PostThreadMessage(WM_TASK_SCOPE, 3, 10);
    std::vector<Received> toScope;
    ASSERT_TRUE(pumpUntil(
        [&] {
            toScope.clear();
            for (const Received& r : windows.log)
                if (r.target == WorkerTarget::ScopePage && r.id == WM_SCOPE_DATA) toScope.push_back(r);
            return !toScope.empty() && toScope.back().wParam == kScopeFinished;
        },
        waits::Exchange()));
    EXPECT_EQ(windows.calRmFinished, (std::vector<int>{1, 1}));
    // The run's own end (a one-second time run by the default settings), then the frame's.
    ASSERT_EQ(toScope.size(), 2u);
    EXPECT_EQ(toScope[0].wParam, 1);
    EXPECT_EQ(toScope[1], (Received{WorkerTarget::ScopePage, WM_SCOPE_DATA, kScopeFinished, 0}));
}

}  // namespace
