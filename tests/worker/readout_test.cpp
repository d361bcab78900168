// The position and status read-outs against the simulated controller.
#include <gtest/gtest.h>

#include "app/page_state.h"
#include "common/event_pump.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "sim_worker_fixture.h"

namespace {

// The program's reset leaves the report cells as after a page switch: the first
// read-out reports.
class ReadoutTest : public SimWorkerTest {
  protected:
    // Runs a request that is to report: waits for the report.
    void runUntilReports(unsigned request, std::size_t reports) {
        g_WorkerThread->PostThreadMessage(request);
        ASSERT_TRUE(pumpUntil([&] { return received(WM_AXIS_STATE).size() == reports; }, waits::Exchange()));
        ASSERT_TRUE(pumpUntilWorkerDone());
    }

    // Runs a request that is to change nothing: gives it ample time.
    void runQuietly(unsigned request) {
        g_WorkerThread->PostThreadMessage(request);
        ASSERT_TRUE(pumpUntilWorkerDone());
    }

    std::vector<Received> received(unsigned id) const {
        std::vector<Received> out;
        for (const Received& r : windows.log)
            if (r.id == id) out.push_back(r);
        return out;
    }

    ui::Dialog* main() { return windows.window(WorkerTarget::MainWindow); }
};

TEST_F(ReadoutTest, IdenticalStatusReadOutsReportOnceUntilAPageSwitchSpoilsTheCells) {
    runUntilReports(WM_TASK_READ_STATUS, 1);
    EXPECT_EQ(main()->itemText(1061), "OK");
    runQuietly(WM_TASK_READ_STATUS);
    EXPECT_EQ(received(WM_AXIS_STATE).size(), 1u);
    g_LastStatusWord = kReportSentinel;
    runUntilReports(WM_TASK_READ_STATUS, 2);
    const auto reports = received(WM_AXIS_STATE);
    EXPECT_EQ(reports[0], reports[1]);
}

TEST_F(ReadoutTest, CalibrationAndRangeShowInTheLimitWord) {
    runUntilReports(WM_TASK_READ_STATUS, 1);
    EXPECT_EQ(received(WM_AXIS_STATE)[0].lParam & 0x3, 0);
    giveXACentre();
    runUntilReports(WM_TASK_READ_STATUS, 2);
    // X calibrated (0x1) and its range measured (0x2).
    EXPECT_EQ(received(WM_AXIS_STATE)[1].lParam & 0x3, 0x3);
}

TEST_F(ReadoutTest, PositionsOfATwoAxisControllerLeaveZAndAEmpty) {
    g_AxisCount = 2;
    main()->setItemText(1059, "stale");
    main()->setItemText(1060, "stale");
    g_WorkerThread->PostThreadMessage(WM_TASK_READ_POSITIONS);
    ASSERT_TRUE(pumpUntil([this] { return main()->itemText(1060).empty(); }, waits::Exchange()));
    // Millimetres are shown with 4 decimals.
    EXPECT_EQ(main()->itemText(1057), "0.0000");
    EXPECT_EQ(main()->itemText(1058), "0.0000");
    EXPECT_EQ(main()->itemText(1059), "");
}

TEST_F(ReadoutTest, TheControllersEncoderModeFollowsTheEncoderBoxAndTheMarksFollowTheController) {
    g_EncoderKind = 1;
    g_Settings.ShowEncPos = 1;
    g_DisplayType = 1;
    main()->showItem(1078, false);
    // X gets an encoder; the controller starts with motor positions.
    ASSERT_EQ(g_Driver->TVQ_SendString("!enc x 1\r", nullptr, 0, 0, 150), 0);
    g_WorkerThread->PostThreadMessage(WM_TASK_READ_POSITIONS);
    ASSERT_TRUE(pumpUntil([this] { return received(WM_POS_MARKS).size() == 1; }, waits::Exchange()));
    // X shows motor positions; the read-out then switches the controller to encoder positions.
    EXPECT_EQ(received(WM_POS_MARKS)[0].wParam, 0x1u);
    g_WorkerThread->PostThreadMessage(WM_TASK_READ_POSITIONS);
    ASSERT_TRUE(pumpUntil([this] { return received(WM_POS_MARKS).size() == 2; }, waits::Exchange()));
    EXPECT_EQ(received(WM_POS_MARKS)[1].wParam, 0x10u);
    EXPECT_TRUE(main()->isItemShown(1078));
}

TEST_F(ReadoutTest, TheInfoRequestEndsWithAStatusReadOut) {
    runUntilReports(WM_TASK_READ_INFO, 1);
}

}  // namespace

class SilentStatusTest : public SimWorkerTest {
  protected:
    void configure(SimSetup& setup) override { setup.Fault("status:error=4"); }
};

TEST_F(SilentStatusTest, AStatusTimeOutShowsTimeoutAndReportsNothing) {
    g_WorkerThread->PostThreadMessage(WM_TASK_READ_STATUS);
    ASSERT_TRUE(
        pumpUntil([this] { return windows.window(WorkerTarget::MainWindow)->itemText(1061) == "[TIMEOUT]"; },
                  waits::Exchange()));
    ASSERT_TRUE(pumpUntilWorkerDone());
    EXPECT_TRUE(windows.log.empty());
}
