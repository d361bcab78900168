// The Position Correction page against the simulated controller through the real driver
// library: a new correction of X acquired point by point (the page's own steps move the
// axis, the encoder reads the spindle's error) and written into the controller's table,
// the old table's backup loaded back with the .cor reader, and a re-correction of the
// active table by interpolated deltas.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/main_window_ids.h"
#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "core/program_folders.h"
#include "link/controller_exchange.h"
#include "link/corr_points.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "move_end_steps.h"
#include "pages/ets/correction_page.h"
#include "platform/ui/prompter.h"
#include "program_on_sim.h"
#include "sim/server.h"
#include "sync/corr_transfer.h"

namespace {

// The table X holds before the acquisition, stored in slot 0 and switched on.
const char* const kOldTable[] = {
    "!corrcount x 3",  "!corrscal x 0.0001", "!corrdist x 2",   "!corrname x Old", "!corrdata x 0 4",
    "!corrdata x 1 5", "!corrdata x 2 -7",   "!corrdata x 3 9", "!corrsave x 2 0", "!corr x 1",
};

constexpr double kStart = 3.2;        // mm, the first scale marker
constexpr double kSpindleLin = 50.0;  // µm per 100 mm: the encoder reads 0.5 µm per mm more
constexpr double kScal = 0.0001;      // mm per correction unit

class CorrectionAcquisitionE2e : public ProgramOnSim {
  protected:
    void SetUp() override {
        ProgramOnSim::SetUp();
        // The simulator's time runs ten times as fast for the CAL run to the switch.
        StartSim(SimSetup::Tcp("workbay").Faster(10));
        Start();
        Connect("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
        QuietWorker();
        Send("!secvel x 200\r!accel x 20\r!calvel x 200 50\r!rmvel x 200 50\r");
        Send("!simspindle x " + std::to_string(kSpindleLin) + " 0 0\r");
        for (const char* line : kOldTable) Send(std::string(line) + "\r");
        ASSERT_EQ(Ask("?err\r"), "0");
        CorrAcquisition = CorrAcquisitionRecord{};
        g_ShowCorrectionPage = 1;
        dlg_->EnableTree(true);
        dlg_->RefreshAll(1, 0);
        dlg_->SelectNode(kNodeCorrection);
        ASSERT_EQ(g_CurrentPage, &g_DialogCorrection);
        ASSERT_EQ(CorrAcquisition.PageState, 0);
    }

    void TearDown() override {
        ProgramOnSim::TearDown();
        CorrAcquisition = CorrAcquisitionRecord{};
        g_ShowCorrectionPage = 0;
    }

    static ui::Page& Page() { return *g_DialogCorrection.Window(); }
    static void Click(int id) {
        ASSERT_TRUE(Page().isItemEnabled(id)) << id;
        Page().itemAs<QAbstractButton>(id)->click();
    }
    static std::string Ask(const std::string& command) {
        std::string reply;
        EXPECT_EQ(SendQuery(command.c_str(), reply, 95, 1000), 0) << command;
        return reply;
    }
    std::vector<std::string> JournalLines(const std::string& keyword) {
        std::vector<std::string> out;
        for (const std::string& line : Journal())
            if (line.rfind(keyword, 0) == 0) out.push_back(line);
        return out;
    }

    // X chosen, the kind of correction, step 1 mm, CAL of X alone; then the start at
    // kStart and the points 1 to 5 reached with the page's forward steps.
    void Acquire(int kind) {
        BeginAcquisition(kind, kStart);
        for (int point = 1; point <= 5; ++point) {
            Step(IDC_CORR_FORWARD);
            SetPoint(point);
        }
        EXPECT_EQ(Page().itemText(IDC_CORR_POINT_LIST), "Already Set: 0, 1, 2, 3, 4, 5");
    }

    // Acquire up to the start set, at the position given.
    void BeginAcquisition(int kind, double start) {
        Click(IDC_CORR_AXIS_X);
        ASSERT_EQ(CorrAcquisition.PageState, 1);
        ui::prompter().scriptAnswer(ui::Answer::Ok);  // the hint on the kind
        Click(kind);
        ASSERT_EQ(CorrAcquisition.PageState, 2);
        Page().setItemText(IDC_CORR_STEP, "1");
        Click(IDC_CORR_CAL_AND_RM);
        Click(IDC_CORR_STAGE_MODE);
        ui::prompter().scriptAnswer(ui::Answer::Ok);  // "CAL will be executed on the X axis."
        ui::prompter().scriptAnswer(ui::Answer::Ok);  // "Calibrated."
        Click(IDC_CORR_CALIBRATE);
        ASSERT_TRUE(pumpUntil([] { return CorrAcquisition.PageState == 3; }, waits::Motion()));
        EXPECT_EQ(ui::prompter().messages().back().caption, "Calibrated.");

        // The technician brings the first marker under the microscope with the joystick.
        ASSERT_EQ(g_Driver->TVQ_MoveAbsSingleAxis(1, start, 1), 0);
        SetPoint(0);
        EXPECT_NEAR(CorrAcquisition.Measured[0], start, 1e-6);
    }

    // "<" or ">", and the step's end.
    static void Step(int button) {
        Click(button);
        ASSERT_TRUE(pumpUntil([] { return Page().isItemEnabled(IDC_CORR_SET_POINT); }, waits::Motion()));
    }

    static void SetPoint(int point) {
        ASSERT_EQ(CorrAcquisition.PointIndex, point);
        Click(IDC_CORR_SET_POINT);
        ASSERT_TRUE(pumpUntil(
            [point] {
                return CorrAcquisition.LastSetIndex == point && !Page().isChecked(IDC_CORR_SET_POINT);
            },
            waits::Exchange()));
    }

    // The value of marker i in correction units: the encoder's lead there (the start is
    // read without the encoder and is the reference, 0).
    static long Value(int i, double start = kStart) {
        return i == 0 ? 0 : -std::lround(kSpindleLin * 1e-5 * (start + i) / kScal);
    }

    void Write() {
        ui::prompter().scriptAnswer(ui::Answer::Ok);  // "Write the Correction Data to the MORVA?"
        Click(IDC_CORR_WRITE);
        EXPECT_EQ(ui::prompter().messages().back().caption, "Write");
        EXPECT_EQ(CorrAcquisition.PageState, 0);
        Sim().clearJournal();
    }
};

TEST_F(CorrectionAcquisitionE2e, ANewCorrectionWritesLeadingZerosAndTheMeasuredValuesAndBacksUpTheOldTable) {
    Acquire(IDC_CORR_NEW);
    // The correction was switched off for the new acquisition.
    EXPECT_EQ(Ask("?corr x\r"), "0");
    ASSERT_GT(CorrAcquisition.Measured[5], kStart + 5);  // the encoder's lead
    Write();

    // Three points of 0 lie before the start marker (3.2 > 2.5 mm), then the start and the
    // five markers.
    EXPECT_EQ(Ask("?corrcount x\r"), "8");
    for (int point = 0; point <= 3; ++point)
        EXPECT_EQ(Ask("?corrdata x " + std::to_string(point) + "\r"), "0");
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(Ask("?corrdata x " + std::to_string(3 + i) + "\r"), std::to_string(Value(i))) << i;
    EXPECT_EQ(Ask("?corrdist x\r"), "1");
    EXPECT_EQ(Ask("?corrname x\r"), "Kelvane_kz");
    EXPECT_EQ(Ask("?corr x\r"), "1");
    EXPECT_EQ(Ask("?corrst x\r"), "4");

    // The old table's backup lies in the settings folder and the .cor reader loads it back.
    const std::string backup = CorrBackupPath();
    ASSERT_FALSE(backup.empty());
    EXPECT_EQ(backup.rfind(g_SettingsDir + "corrdata_x_", 0), 0u) << backup;
    g_PollingSuspended = 1;
    PauseWorker();
    int result[4] = {-1, -1, -1, -1};
    bool failed = true;
    EXPECT_EQ(CorrImportPass(backup, 0, result, 1, &failed), 1);
    EXPECT_FALSE(failed);
    EXPECT_EQ(result[0], 3);
    EXPECT_EQ(Ask("?corrcount x\r"), "3");
    EXPECT_EQ(Ask("?corrname x\r"), "Old");
    EXPECT_EQ(Ask("?corrdist x\r"), "2");
    const char* const old[] = {"4", "5", "-7", "9"};
    for (int point = 0; point <= 3; ++point)
        EXPECT_EQ(Ask("?corrdata x " + std::to_string(point) + "\r"), old[point]) << point;
}

// A Set Point refused (the marker far from its place) leaves its point not measured, and ">"
// goes on to the next. Write then sends nothing: a box names the point not set, the old table
// stays as it was and off, and the points set are kept. Once the technician has stepped back
// and set it, Write writes the whole table and switches it on. The point not measured used to
// be written as the largest correction (32767) and switched on. Whether a point was measured
// is no value of its own: a start that reads exactly -2.000000 mm is a point set as any other.
class CorrectionStartE2e : public CorrectionAcquisitionE2e, public testing::WithParamInterface<double> {};

TEST_P(CorrectionStartE2e, WriteSendsNoPointThatWasNotSet) {
    const double start = GetParam();
    // The calibration switch 5 mm below the origin: a start may lie below 0.
    Send("!calos x -5\r");
    BeginAcquisition(IDC_CORR_NEW, start);
    char text[32];
    std::snprintf(text, sizeof text, "Pos: %.4lf mm", start);
    EXPECT_EQ(Page().itemText(IDC_CORR_POSITION), text);
    Step(IDC_CORR_FORWARD);
    SetPoint(1);
    Step(IDC_CORR_FORWARD);
    // The technician moved the marker away from point 2.
    ASSERT_EQ(g_Driver->TVQ_MoveAbsSingleAxis(1, start + 2.6, 1), 0);
    ui::prompter().scriptAnswer(ui::Answer::Ok);  // "The Set Point position is too far away ..."
    Click(IDC_CORR_SET_POINT);
    ASSERT_TRUE(pumpUntil([] { return !Page().isChecked(IDC_CORR_SET_POINT); }, waits::Exchange()));
    EXPECT_EQ(ui::prompter().messages().back().caption, "Set Point error");
    EXPECT_EQ(CorrAcquisition.LastSetIndex, 1);
    Step(IDC_CORR_FORWARD);
    SetPoint(3);
    EXPECT_EQ(Page().itemText(IDC_CORR_POINT_LIST), "Already Set: 0, 1, 3");

    Sim().clearJournal();
    ui::prompter().scriptAnswer(ui::Answer::Ok);  // "Write the Correction Data to the MORVA?"
    ui::prompter().scriptAnswer(ui::Answer::Ok);  // the points not set
    Click(IDC_CORR_WRITE);
    EXPECT_EQ(ui::prompter().messages().back().text,
              "These points have not been set: 2.\n\nNothing was written. Step to each of them, press [Set "
              "Point] there, and write again.");
    EXPECT_EQ(JournalLines("!corr"), std::vector<std::string>{});
    EXPECT_EQ(Ask("?corrcount x\r"), "3");
    EXPECT_EQ(Ask("?corrdata x 2\r"), "-7");
    EXPECT_EQ(Ask("?corr x\r"), "0");
    EXPECT_EQ(CorrAcquisition.LastSetIndex, 3);
    EXPECT_FALSE(Page().isChecked(IDC_CORR_WRITE));
    EXPECT_TRUE(Page().isItemEnabled(IDC_CORR_WRITE));

    Step(IDC_CORR_BACK);
    ASSERT_EQ(CorrAcquisition.PointIndex, 2);
    Click(IDC_CORR_SET_POINT);
    ASSERT_TRUE(pumpUntil([] { return !Page().isChecked(IDC_CORR_SET_POINT); }, waits::Exchange()));
    ASSERT_TRUE(CorrAcquisition.PointSet[2]);
    Write();
    // The points of 0 before the start marker (three before 3.2 mm, none before -2 mm), then
    // the start and the markers 1 to 3.
    const int leading = CorrLeadingPoints(start, 1.0);
    EXPECT_EQ(Ask("?corrcount x\r"), std::to_string(leading + 3));
    for (int point = 0; point < leading; ++point)
        EXPECT_EQ(Ask("?corrdata x " + std::to_string(point) + "\r"), "0") << point;
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(Ask("?corrdata x " + std::to_string(leading + i) + "\r"), std::to_string(Value(i, start)))
            << i;
    EXPECT_EQ(Ask("?corr x\r"), "1");
}

INSTANTIATE_TEST_SUITE_P(Starts, CorrectionStartE2e, testing::Values(kStart, -2.0),
                         [](const testing::TestParamInfo<double>& info) {
                             return info.param < 0 ? std::string("AtMinusTwo")
                                                   : std::string("AtThreePointTwo");
                         });

// A New Correction switches the active correction off; one that ends without its table,
// however it ends, switches it on again.
TEST_F(CorrectionAcquisitionE2e, ANewCorrectionEndedWithoutItsTableGivesTheCorrectionBack) {
    // X chosen for a New Correction, CAL of X alone pressed; the preparation then runs.
    const auto calibrate = [this] {
        Click(IDC_CORR_AXIS_X);
        ui::prompter().scriptAnswer(ui::Answer::Ok);  // the hint on the kind
        Click(IDC_CORR_NEW);
        Page().setItemText(IDC_CORR_STEP, "1");
        Page().check(IDC_CORR_CAL_AND_RM, false);
        Page().check(IDC_CORR_STAGE_MODE, false);
        ui::prompter().scriptAnswer(ui::Answer::Ok);  // "CAL will be executed on the X axis."
        Click(IDC_CORR_CALIBRATE);
    };
    const auto ended = [] { return CorrAcquisition.PageState == 0; };

    // Cancelled once calibrated.
    ui::prompter().scriptAnswer(ui::Answer::Ok);  // "Calibrated."
    calibrate();
    ASSERT_TRUE(pumpUntil([] { return CorrAcquisition.PageState == 3; }, waits::Motion()));
    EXPECT_EQ(Ask("?corr x\r"), "0");
    Click(IDC_CORR_CANCEL);
    EXPECT_EQ(Ask("?corr x\r"), "1") << "cancelled";

    // Stopped while the preparation runs: a slow CAL from far off.
    ASSERT_EQ(g_Driver->TVQ_MoveAbsSingleAxis(1, 60.0, 1), 0);
    Send("!secvel x 0.5\r!calvel x 0.5 0.5\r");
    Sim().clearJournal();
    calibrate();
    ASSERT_TRUE(pumpUntil([this] { return !JournalLines("!cal x").empty(); }, waits::Exchange()));
    dlg_->itemAs<QAbstractButton>(IDC_STOP)->click();
    ASSERT_TRUE(pumpUntilWorkerDone(waits::Motion(), ended));
    EXPECT_EQ(Ask("?corr x\r"), "1") << "stopped";
    Send("!secvel x 200\r!calvel x 200 50\r");

    // A preparation that fails.
    ASSERT_TRUE(Sim().addFault("?lim:none"));
    ui::prompter().scriptAnswer(ui::Answer::Ok);  // "Error while Calibrating!"
    calibrate();
    ASSERT_TRUE(pumpUntilWorkerDone(waits::Motion(), ended));
    Sim().clearFaults();
    EXPECT_EQ(ui::prompter().messages().back().text, "Error while Calibrating!");
    EXPECT_EQ(Ask("?corr x\r"), "1") << "failed preparation";

    // A write the controller refuses, not kept for another try.
    Acquire(IDC_CORR_NEW);
    EXPECT_EQ(Ask("?corr x\r"), "0");
    ASSERT_TRUE(Sim().addFault("!corrdata:error=4"));
    ui::prompter().scriptAnswer(ui::Answer::Ok);      // "Write the Correction Data to the MORVA?"
    ui::prompter().scriptAnswer(ui::Answer::Cancel);  // "Error while sending data. Retry?"
    Click(IDC_CORR_WRITE);
    Sim().clearFaults();
    EXPECT_EQ(CorrAcquisition.PageState, 0);
    EXPECT_EQ(Ask("?corr x\r"), "1") << "failed write";
}

// The preparation's moves (CAL, RM, the move to 0) each end with the line in which X has
// stopped: the end of another axis's move that comes while X still runs starts no next
// step, and X is calibrated and measured when the page says so.
TEST_F(CorrectionAcquisitionE2e, EachMoveOfThePreparationEndsOnlyOnceXHasStopped) {
    for (const char* fault : {"!cal:status:once", "!rm:status:once", "!moa:status:once"})
        ASSERT_TRUE(Sim().addFault(fault));
    Sim().clearJournal();
    Click(IDC_CORR_AXIS_X);
    ui::prompter().scriptAnswer(ui::Answer::Ok);  // the hint on the kind
    Click(IDC_CORR_NEW);
    Page().setItemText(IDC_CORR_STEP, "1");
    Page().check(IDC_CORR_CAL_AND_RM, true);
    Page().check(IDC_CORR_STAGE_MODE, false);
    ui::prompter().scriptAnswer(ui::Answer::Ok);  // "CAL and RM will be executed on the X axis."
    ui::prompter().scriptAnswer(ui::Answer::Ok);  // "Calibrated."
    Click(IDC_CORR_CALIBRATE);
    ASSERT_TRUE(pumpUntilWorkerDone(waits::Motion(), [] { return !Page().isChecked(IDC_CORR_CALIBRATE); }));
    const std::vector<sim::JournalEntry> journal = Sim().journal();
    for (const char* move : {"!cal x", "!rm x", "!moa x 0"}) {
        const std::vector<move_end::Step> steps = move_end::StepsAfter(journal, move);
        ASSERT_EQ(steps.size(), 1u) << move;
        EXPECT_TRUE(move_end::AxesStopped(steps[0], 1))
            << move << ", then " << steps[0].line << " at " << steps[0].axes;
    }
    EXPECT_EQ(CorrAcquisition.PageState, 3);
    EXPECT_EQ(ui::prompter().messages().back().caption, "Calibrated.");
    const std::string limits = Ask("?statuslimit\r");
    ASSERT_GE(limits.size(), 5u);
    EXPECT_EQ(limits[0], 'A');
    EXPECT_EQ(limits[4], 'D');
}

TEST_F(CorrectionAcquisitionE2e, AReCorrectionAddsInterpolatedDeltasToTheActiveTable) {
    Acquire(IDC_CORR_NEW);
    Write();

    // The same markers measured again: the deltas are the values interpolated at the
    // table's points 0 to 8 (1 mm apart), 0 before the start.
    Acquire(IDC_CORR_RECORRECT);
    EXPECT_EQ(Ask("?corr x\r"), "1");
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_CORR_WRITE);
    std::vector<std::string> expected;
    std::vector<long> deltas;
    for (int point = 0; point <= 8; ++point) {
        const double x = point - kStart;
        const int k = static_cast<int>(std::floor(x));
        const long delta = x < 0 ? 0 : std::lround(Value(k) + (Value(k + 1) - Value(k)) * (x - k));
        deltas.push_back(delta);
        expected.push_back("!corrdelta x " + std::to_string(point) + " " + std::to_string(delta));
    }
    (void)Ask("?err\r");
    EXPECT_EQ(JournalLines("!corrdelta"), expected);
    for (int point = 0; point <= 8; ++point) {
        const long before = point < 4 ? 0 : Value(point - 3);
        EXPECT_EQ(Ask("?corrdata x " + std::to_string(point) + "\r"), std::to_string(before + deltas[point]))
            << point;
    }
    EXPECT_EQ(Ask("?corrcount x\r"), "8");
    EXPECT_EQ(Ask("?corr x\r"), "1");
}

}  // namespace
