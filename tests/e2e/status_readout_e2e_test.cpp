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
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/identification.h"
#include "link/morva_thread.h"
#include "link/worker_messages.h"
#include "link/worker_ui.h"
#include "sim_session.h"

namespace {

struct Report {
    unsigned id;
    unsigned wParam;
    unsigned lParam;
};

// The main window's read-out controls as edits, whose every write by the program
// raises a text-changed notification that is counted here.
class RecordingMainWindow : public WorkerUi {
  public:
    RecordingMainWindow() {
        window_.createControls(kControls);
        for (const ui::Control& c : kControls) {
            const int id = c.id;
            window_.onNotify(id, ui::Notify::TextChanged, [this, id] { ++writes[id]; });
        }
        for (unsigned id : {WM_AXIS_STATE, WM_POS_MARKS}) {
            window_.onMessage(id, [this, id](ui::WParam w, ui::LParam l) {
                reports.push_back({id, static_cast<unsigned>(w), static_cast<unsigned>(l)});
                return ui::MsgResult{0};
            });
        }
    }
    ui::Dialog* window(WorkerTarget target) override {
        return target == WorkerTarget::MainWindow ? &window_ : nullptr;
    }
    void SetJoystickButton(int) override {}
    void OnCalRmFinished(int) override {}

    std::string Text(int id) const { return window_.itemText(id); }
    void SetText(int id, const std::string& text) { window_.setItemText(id, text); }
    std::size_t Count(unsigned id) const {
        std::size_t n = 0;
        for (const Report& r : reports) n += r.id == id ? 1 : 0;
        return n;
    }

    std::map<int, int> writes;
    std::vector<Report> reports;

  private:
    static constexpr ui::Control kControls[] = {
        {1057, ui::ControlKind::Edit, "", {0, 0, 40, 8}, 0},
        {1058, ui::ControlKind::Edit, "", {0, 10, 40, 8}, 0},
        {1059, ui::ControlKind::Edit, "", {0, 20, 40, 8}, 0},
        {1060, ui::ControlKind::Edit, "", {0, 30, 40, 8}, 0},
        {1061, ui::ControlKind::Edit, "", {0, 40, 40, 8}, 0},
    };
    ui::Dialog window_;
};

class StatusReadoutE2e : public testing::Test {
  protected:
    void Start(sim::ServerOptions options) {
        session_ = std::make_unique<SimSession>(std::move(options));
        ASSERT_EQ(session_->ConnectTcp(), 0);
        ASSERT_EQ(QueryControllerVersion(), 0);
        g_Connected = 1;
        g_DisplayType = 2;
        g_SidePanelType = 2;
        g_StatusWordCtrl = &statusLabel_;
        Spoil();
        StartWorkerThread(&windows_);
        ASSERT_TRUE(pumpUntil([] { return g_WorkerThread->m_bIdle.load() == 1; }));
    }
    void TearDown() override {
        if (g_WorkerThread != nullptr) {
            EXPECT_TRUE(EndWorkerThread());
        }
        g_StatusWordCtrl = nullptr;
        g_Settings.ShowEncPos = 0;
        session_.reset();
    }

    // What a page switch does to the last-report cells.
    static void Spoil() {
        g_LastStatusWord = g_LastLimitWord = g_LastExtraWord = kReportSentinel;
        g_LastPosMarks = g_LastEncoderBoxShow = kReportSentinel;
    }

    // Runs one request on the worker and waits for the calls it handed over.
    void Run(unsigned task) {
        g_WorkerThread->m_bIdle = 0;
        g_WorkerThread->PostThreadMessage(task);
        ASSERT_TRUE(pumpUntil([] { return g_WorkerThread->m_bIdle.load() == 1; }, 3000));
        pumpFor(30);
    }

    static std::string Query(const char* command) {
        char reply[64] = {};
        EXPECT_EQ(g_Driver->TVQ_SendString(command, reply, 63, 1, 300), 0) << command;
        return reply;
    }

    QLabel statusLabel_;
    RecordingMainWindow windows_;
    std::unique_ptr<SimSession> session_;
};

TEST_F(StatusReadoutE2e, IdenticalReadOutsWriteAndReportOnce) {
    Start(SimSession::Tcp("workbay"));
    for (int i = 0; i < 3; ++i) {
        Run(WM_TASK_READ_POSITIONS);
        Run(WM_TASK_READ_STATUS);
    }
    EXPECT_EQ(windows_.Text(1057), "0.0000");
    EXPECT_EQ(windows_.Text(1061), "OK");
    for (int id : {1057, 1058, 1059, 1060, 1061}) EXPECT_EQ(windows_.writes[id], 1) << id;
    ASSERT_EQ(windows_.Count(WM_AXIS_STATE), 1u);
    // Four active axes, amplifiers on, no encoder switched on, nothing calibrated.
    EXPECT_EQ(windows_.reports.back().wParam, 0x40u | 0xFu | 0xF0000000u);
    EXPECT_EQ(windows_.reports.back().lParam, 0u);

    // A page switch in between makes the next read-out report again.
    Spoil();
    Run(WM_TASK_READ_STATUS);
    EXPECT_EQ(windows_.Count(WM_AXIS_STATE), 2u);
    EXPECT_EQ(windows_.writes[1061], 1);
}

TEST_F(StatusReadoutE2e, ChangedStateIsReportedAtTheNextReadOut) {
    Start(SimSession::Tcp("workbay"));
    Run(WM_TASK_READ_STATUS);
    Query("!axis 1 0 -1 1\r?err\r");
    Run(WM_TASK_READ_STATUS);
    ASSERT_EQ(windows_.Count(WM_AXIS_STATE), 2u);
    EXPECT_EQ(windows_.reports.back().wParam & 0xFFFFFFu, 0x40u | 0x1u | 0x8u | 0x20000u | 0x400000u);
}

TEST_F(StatusReadoutE2e, TwoAxisControllerEmptiesTheOtherReadOuts) {
    Start(SimSession::Tcp("3ruba"));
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
    Start(SimSession::Tcp("workbay"));
    g_Settings.ShowEncPos = 1;
    Run(WM_TASK_READ_POSITIONS);
    EXPECT_EQ(Query("?encpos -1\r"), "1 1 1 1");
    g_Settings.ShowEncPos = 0;
    Run(WM_TASK_READ_POSITIONS);
    EXPECT_EQ(Query("?encpos -1\r"), "0 0 0 0");
}

TEST_F(StatusReadoutE2e, PositionMarksForAxesWithEncoders) {
    Start(SimSession::Tcp("workbay"));
    g_Settings.ShowEncPos = 1;
    Query("!enc 1 1 0 0\r?err\r");
    Query("!encpos y 1\r?err\r");
    Run(WM_TASK_READ_POSITIONS);
    ASSERT_EQ(windows_.Count(WM_POS_MARKS), 1u);
    // X shows motor positions, Y encoder positions; Z and A have no encoder.
    EXPECT_EQ(windows_.reports.back().wParam, 0x1u | 0x20u);
    Run(WM_TASK_READ_POSITIONS);
    EXPECT_EQ(windows_.Count(WM_POS_MARKS), 1u);
}

TEST_F(StatusReadoutE2e, StatusTimeOutShowsTimeoutWithoutReport) {
    sim::ServerOptions options = SimSession::Tcp("workbay");
    options.refuse["status"] = 4;
    Start(options);
    Run(WM_TASK_READ_STATUS);
    EXPECT_EQ(windows_.Text(1061), "[TIMEOUT]");
    EXPECT_EQ(windows_.Count(WM_AXIS_STATE), 0u);
}

TEST_F(StatusReadoutE2e, LimitLettersOnControllersWithoutSta) {
    // Older firmware: "?statuslimit" and "?calrequired".
    Start(SimSession::Tcp("qrn-160"));
    ASSERT_EQ(g_Driver->TVQ_SendString("!cal x\r", nullptr, 0, 0, 100), 0);
    const steady::Deadline deadline(20000);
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
    ASSERT_EQ(windows_.Count(WM_AXIS_STATE), 1u);
    EXPECT_EQ(windows_.reports.back().lParam & 0xFFu, 0x1u);
}

TEST_F(StatusReadoutE2e, LoaderTypesAskForStatusLimitEvenOnNewFirmware) {
    sim::ServerOptions options = SimSession::Tcp("workbay");
    options.refuse["sta"] = 4;
    Start(options);
    Run(WM_TASK_READ_STATUS);
    // "sta" gets no answer: no report.
    EXPECT_EQ(windows_.Count(WM_AXIS_STATE), 0u);
    g_ControllerType = 0x3000004;
    Run(WM_TASK_READ_STATUS);
    EXPECT_EQ(windows_.Count(WM_AXIS_STATE), 1u);
}

}  // namespace
