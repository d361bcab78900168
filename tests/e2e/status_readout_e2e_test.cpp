// The worker's position and status read-outs against the simulated controller, seen
// from windows that record every text write and report.
#include <gtest/gtest.h>

#include <QLabel>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "common/event_pump.h"
#include "common/program_test.h"
#include "common/test_sim.h"
#include "common/worker_wait.h"
#include "common/worker_windows.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/identification.h"
#include "link/morva_thread.h"
#include "link/worker_messages.h"
#include "link/worker_ui.h"

namespace {

class StatusReadoutE2e : public ProgramTest {
  protected:
    void Start(SimSetup setup) {
        sim_ = TestSim::Start(std::move(setup));
        ASSERT_TRUE(sim_);
        ASSERT_EQ(sim_->ConnectDriver(BindDriver()), 0);
        ASSERT_EQ(QueryControllerVersion(), 0);
        g_Connected = 1;
        g_DisplayType = 2;
        g_SidePanelType = 2;
        g_StatusWordCtrl = &statusLabel_;
        Spoil();
        StartWorkerThread(&windows_);
        ASSERT_TRUE(pumpUntilWorkerDone(waits::Ui()));
    }
    void TearDown() override {
        if (g_WorkerThread != nullptr) {
            EXPECT_TRUE(EndWorkerThread());
        }
        g_StatusWordCtrl = nullptr;
        ProgramTest::TearDown();
    }

    // What a page switch does to the last-report cells.
    static void Spoil() {
        g_LastStatusWord = g_LastLimitWord = g_LastExtraWord = kReportSentinel;
        g_LastPosMarks = g_LastEncoderBoxShow = kReportSentinel;
    }

    // Runs one request on the worker and waits for the calls it handed over.
    void Run(unsigned task) {
        g_WorkerThread->PostThreadMessage(task);
        ASSERT_TRUE(pumpUntilWorkerDone());
    }

    static std::string Query(const char* command) {
        char reply[64] = {};
        EXPECT_EQ(g_Driver->TVQ_SendString(command, reply, 63, 1, 300), 0) << command;
        return reply;
    }

    struct Report {
        unsigned wParam = 0;
        unsigned lParam = 0;
    };
    // The last report of the axis state or the position marks.
    Report LastReport() const {
        for (auto it = windows_.log.rbegin(); it != windows_.log.rend(); ++it) {
            if (it->id == WM_AXIS_STATE || it->id == WM_POS_MARKS)
                return {static_cast<unsigned>(it->wParam), static_cast<unsigned>(it->lParam)};
        }
        ADD_FAILURE() << "no report";
        return {};
    }

    QLabel statusLabel_;
    TestWindows windows_;
    std::unique_ptr<TestSim> sim_;
};

TEST_F(StatusReadoutE2e, IdenticalReadOutsWriteAndReportOnce) {
    Start(SimSetup::Tcp());
    for (int i = 0; i < 3; ++i) {
        Run(WM_TASK_READ_POSITIONS);
        Run(WM_TASK_READ_STATUS);
    }
    EXPECT_EQ(windows_.Text(1057), "0.0000");
    EXPECT_EQ(windows_.Text(1061), "OK");
    for (int id : {1057, 1058, 1059, 1060, 1061}) EXPECT_EQ(windows_.Writes(id), 1) << id;
    ASSERT_EQ(windows_.Reports(WM_AXIS_STATE).size(), 1u);
    // Four active axes, amplifiers on, no encoder switched on, nothing calibrated.
    EXPECT_EQ(LastReport().wParam, 0x40u | 0xFu | 0xF0000000u);
    EXPECT_EQ(LastReport().lParam, 0u);

    // A page switch in between makes the next read-out report again.
    Spoil();
    Run(WM_TASK_READ_STATUS);
    EXPECT_EQ(windows_.Reports(WM_AXIS_STATE).size(), 2u);
    EXPECT_EQ(windows_.Writes(1061), 1);
}

TEST_F(StatusReadoutE2e, ChangedStateIsReportedAtTheNextReadOut) {
    Start(SimSetup::Tcp());
    Run(WM_TASK_READ_STATUS);
    Query("!axis 1 0 -1 1\r?err\r");
    Run(WM_TASK_READ_STATUS);
    ASSERT_EQ(windows_.Reports(WM_AXIS_STATE).size(), 2u);
    EXPECT_EQ(LastReport().wParam & 0xFFFFFFu, 0x40u | 0x1u | 0x8u | 0x20000u | 0x400000u);
}

TEST_F(StatusReadoutE2e, TwoAxisControllerEmptiesTheOtherReadOuts) {
    Start(SimSetup::Tcp("3ruba"));
    windows_.SetText(1059, "9.9");
    windows_.SetText(1060, "9.9");
    Run(WM_TASK_READ_POSITIONS);
    Run(WM_TASK_READ_POSITIONS);
    EXPECT_FALSE(windows_.Text(1057).empty());
    EXPECT_FALSE(windows_.Text(1058).empty());
    EXPECT_EQ(windows_.Text(1059), "");
    EXPECT_EQ(windows_.Text(1060), "");
}

TEST_F(StatusReadoutE2e, EncoderModeFollowsTheSetting) {
    Start(SimSetup::Tcp());
    g_Settings.ShowEncPos = 1;
    Run(WM_TASK_READ_POSITIONS);
    EXPECT_EQ(Query("?encpos -1\r"), "1 1 1 1");
    g_Settings.ShowEncPos = 0;
    Run(WM_TASK_READ_POSITIONS);
    EXPECT_EQ(Query("?encpos -1\r"), "0 0 0 0");
}

TEST_F(StatusReadoutE2e, PositionMarksForAxesWithEncoders) {
    Start(SimSetup::Tcp());
    g_Settings.ShowEncPos = 1;
    Query("!enc 1 1 0 0\r?err\r");
    Query("!encpos y 1\r?err\r");
    Run(WM_TASK_READ_POSITIONS);
    ASSERT_EQ(windows_.Reports(WM_POS_MARKS).size(), 1u);
    // X shows motor positions, Y encoder positions; Z and A have no encoder.
    EXPECT_EQ(LastReport().wParam, 0x1u | 0x20u);
    Run(WM_TASK_READ_POSITIONS);
    EXPECT_EQ(windows_.Reports(WM_POS_MARKS).size(), 1u);
}

TEST_F(StatusReadoutE2e, StatusTimeOutShowsTimeoutWithoutReport) {
    Start(SimSetup::Tcp().Fault("status:error=4"));
    Run(WM_TASK_READ_STATUS);
    EXPECT_EQ(windows_.Text(1061), "[TIMEOUT]");
    EXPECT_EQ(windows_.Reports(WM_AXIS_STATE).size(), 0u);
}

// A reply of another shape (a garbled line, an empty one, the answer to another question)
// is never shown as the state: the State says the status is not known, nothing is
// reported, and the next read-out shows the controller's own status.
TEST_F(StatusReadoutE2e, AReplyThatIsNoStatusIsNeverShownAsOne) {
    Start(SimSetup::Tcp());
    for (const char* fault : {"?status:garbage:once", "?status:reply=:once", "?status:reply=1.5000 2:once"}) {
        SCOPED_TRACE(fault);
        Spoil();
        const std::size_t reports = windows_.Reports(WM_AXIS_STATE).size();
        ASSERT_TRUE(sim_->Control().addFault(fault));
        Run(WM_TASK_READ_STATUS);
        EXPECT_EQ(windows_.Text(1061), "-");
        EXPECT_EQ(windows_.Reports(WM_AXIS_STATE).size(), reports);
        Run(WM_TASK_READ_STATUS);
        EXPECT_EQ(windows_.Text(1061), "OK");
        EXPECT_EQ(windows_.Reports(WM_AXIS_STATE).size(), reports + 1);
    }
    // An error the controller holds is a status.
    ASSERT_EQ(g_Driver->TVQ_SendString("!nosuchkeyword 1\r", nullptr, 0, 0, 100), 0);
    Run(WM_TASK_READ_STATUS);
    EXPECT_EQ(windows_.Text(1061), "ERR 4");
}

TEST_F(StatusReadoutE2e, LimitLettersOnControllersWithoutSta) {
    // Older firmware: "?statuslimit" and "?calrequired".
    Start(SimSetup::Tcp("qrn-160"));
    ASSERT_EQ(g_Driver->TVQ_SendString("!cal x\r", nullptr, 0, 0, 100), 0);
    const steady::Deadline deadline(waits::Motion());
    char limits[32] = {};
    while (limits[0] != 'A' && !deadline.expired()) {
        // The end-of-move line may come in between: only the limit text counts.
        g_Driver->TVQ_FlushBuffer(0);
        g_Driver->TVQ_SendString("?statuslimit\r", limits, 31, 1, 20000);
        steady::sleepMs(50);
    }
    ASSERT_EQ(limits[0], 'A');
    g_Driver->TVQ_FlushBuffer(0);
    Run(WM_TASK_READ_STATUS);
    ASSERT_EQ(windows_.Reports(WM_AXIS_STATE).size(), 1u);
    EXPECT_EQ(LastReport().lParam & 0xFFu, 0x1u);
}

TEST_F(StatusReadoutE2e, LoaderTypesAskForStatusLimitEvenOnNewFirmware) {
    Start(SimSetup::Tcp().Fault("sta:error=4"));
    Run(WM_TASK_READ_STATUS);
    // "sta" gets no answer: no report.
    EXPECT_EQ(windows_.Reports(WM_AXIS_STATE).size(), 0u);
    g_ControllerType = 0x3000004;
    Run(WM_TASK_READ_STATUS);
    EXPECT_EQ(windows_.Reports(WM_AXIS_STATE).size(), 1u);
}

}  // namespace
