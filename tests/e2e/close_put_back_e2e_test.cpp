// Close and a termination signal while a run of the worker has changed a controller
// setting for its time, or while a page holds one across the worker's runs: the axes
// stop, then the run or the page puts the setting back as after STOP, without a box,
// before the program lets the link go; the controller holds it again once the program
// has ended. One row per run, each ended by the Close button and by SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "common/event_pump.h"
#include "common/mouse_click.h"
#include "core/loader_params.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/corr_points.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "pages/axis/scope_page.h"
#include "pages/ets/correction_page.h"
#include "pages/tools/manual_move_page.h"
#include "pages/tools/meander_page.h"
#include "pages/tools/pallora_page.h"
#include "platform/ui/prompter.h"
#include "platform/ui/termination.h"
#include "program_on_sim.h"

namespace {

enum class Way { CloseButton, Signal };

class ClosePutBack;

struct RunCase {
    const char* name;
    // Prepares the controller and the page, and starts the run as the user does.
    std::function<void(ClosePutBack&)> start;
    // The line that shows the run has changed its setting and is under way.
    std::string underWay;
    // What goes back after the close's stop command, in order (the lines of their words).
    std::vector<std::string> putBack;
    // A question to the controller once the program has ended, and its answer.
    std::string question;
    std::string answer;
    // A fault of the controller from the start.
    const char* fault = "";
    const char* profile = "workbay";
    // How long the run goes on once under way before the close comes.
    int closeAfterMs = 0;
};

class ClosePutBack : public ProgramOnSim, public testing::WithParamInterface<std::tuple<RunCase, Way>> {
  protected:
    void TearDown() override {
        ProgramOnSim::TearDown();
        static_cast<MeanderOptions&>(g_MeanderSettings) = MeanderOptions{};
        g_ManualMoveSettings = ManualMoveSettings{};
        g_ScopeSettings = ScopeSettings{};
        CorrAcquisition = CorrAcquisitionRecord{};
        g_ShowCorrectionPage = 0;
        g_ServiceFile = 0;
        g_LoaderAdjustBackup = LoaderAdjustBackup{};
    }

  public:
    static void Click(ui::Page& page, int id) { page.itemAs<QAbstractButton>(id)->click(); }
    static void Line(const std::string& command) { Send(command); }
    CKelvaneDlg& Window() { return *dlg_; }

    // The lines after the first stop command that follows the run's line, of the words of
    // the put-back.
    std::vector<std::string> AfterStop(const RunCase& run) {
        const std::vector<std::string> lines = Journal();
        auto at = std::find(lines.begin(), lines.end(), run.underWay);
        at = std::find(at, lines.end(), std::string("!a"));
        std::vector<std::string> after;
        if (at == lines.end()) return after;
        for (auto it = at + 1; it != lines.end(); ++it) {
            const std::string word = it->substr(0, it->find(' '));
            for (const std::string& expected : run.putBack) {
                if (expected.substr(0, expected.find(' ')) == word) {
                    after.push_back(*it);
                    break;
                }
            }
        }
        return after;
    }

    std::string AskAfterwards(const std::string& question) {
        CMorvaDriver reader;
        char reply[64] = {};
        if (sim_->ConnectDriver(reader, 0) == 0) {
            reader.TVQ_SendString(question.c_str(), reply, sizeof reply - 1, 1, 500);
            reader.TVQ_Disconnect();
        }
        return reply;
    }
};

TEST_P(ClosePutBack, TheAxesStopAndTheSettingGoesBackBeforeTheProgramEnds) {
    const RunCase& run = std::get<0>(GetParam());
    const Way way = std::get<1>(GetParam());
    SimSetup setup = SimSetup::Tcp(run.profile);
    if (*run.fault != '\0') setup.Fault(run.fault);
    StartSim(setup);
    Start();
    Connect("127.0.0.1");
    ASSERT_EQ(g_Connected, 1);
    QuietWorker();
    Sim().clearJournal();
    g_PollingSuspended = 0;
    run.start(*this);
    ASSERT_TRUE(pumpUntil(
        [&] {
            const std::vector<std::string> lines = Journal();
            return std::find(lines.begin(), lines.end(), run.underWay) != lines.end();
        },
        waits::Motion()))
        << testing::PrintToString(Journal());
    pumpFor(run.closeAfterMs);
    // A controller slow to answer: the run sees its end late, well after the stop command.
    EXPECT_EQ(Sim().control("fault *:late=100"), "ok\n");
    // The boxes of the start are behind; the close asks nothing.
    const std::size_t asked = ui::prompter().messages().size();
    {
        const ui::TerminationRequests termination([this] { dlg_->CloseWhenFree(); });
        QTimer::singleShot(0, dlg_.get(), [this, way] {
            if (way == Way::Signal) {
                ::kill(::getpid(), SIGTERM);
            } else {
                ClickAsUser(dlg_->item(IDC_CLOSE));
            }
        });
        // A window that does not close ends the test instead of hanging it.
        QTimer::singleShot(4 * waits::Exchange(), dlg_.get(), [this] { dlg_->endDialog(-1); });
        EXPECT_EQ(dlg_->runModal(), 2);
        dlg_->OnDestroy();
    }
    EXPECT_EQ(g_Connected, 0);
    EXPECT_EQ(Sim().control("fault clear"), "ok\n");
    EXPECT_EQ(AfterStop(run), run.putBack) << testing::PrintToString(Journal());
    EXPECT_EQ(AskAfterwards(run.question), run.answer);
    EXPECT_EQ(ui::prompter().messages().size(), asked);
}

MeanderOptions SlowMeander(bool onKey) {
    MeanderOptions o;
    o.CountX = 2;
    o.CountY = 0;
    o.LenX = 20;
    o.LenY = 0.5;
    o.UpdateStatusPos = 0;
    if (onKey) {
        o.AttachIO = 1;
        o.Io.OptionInput = 2;
        o.Io.HdiKey = 1;
    }
    return o;
}

// A meander run with the joystick on, X slow.
void StartMeander(ClosePutBack& t, bool onKey) {
    t.Line("!joy 2\r!vel x 1\r");
    t.Window().SelectNode(kNodeMeander);
    static_cast<MeanderOptions&>(g_MeanderSettings) = SlowMeander(onKey);
    g_MeanderPage.RefreshPage();
    ClosePutBack::Click(*g_MeanderPage.Window(), IDC_MEANDER_START);
}

// CAL or RM of X and Y, with the controller's own seek on X slow.
void StartSequence(ClosePutBack& t, int button, const std::string& slowSeek) {
    t.Line(slowSeek);
    t.Window().SelectNode(kNodeManualMove);
    g_ManualMoveSettings.VCal[0] = 5.0;
    g_ManualMoveSettings.VCal[1] = 4.0;
    ui::Page& page = *g_Dialog1.Window();
    for (int axis = 0; axis < 4; ++axis) page.check(IDC_MM_CHECK_X + axis, axis < 2);
    g_Dialog1.OnAxisCheck();
    ClosePutBack::Click(page, button);
}

// The Position Correction page with an active correction of X in unit 1 and CAL mode 1:
// X chosen (its unit and CAL mode changed to 9 and 0 on the page's question), a New
// Correction (the preparation switches the correction off), step 5 mm, CAL of X alone
// (the seek's speeds sent first).
void StartCorrection(ClosePutBack& t, const std::string& seekSpeeds) {
    t.Line(
        "!corrcount x 3\r!corrscal x 0.0001\r!corrdist x 2\r!corrdata x 0 4\r!corrdata x 1 5\r"
        "!corrdata x 2 -7\r!corrdata x 3 9\r!corrsave x 2 0\r!corr x 1\r");
    t.Line(seekSpeeds + "!dim x 1\r!calmode x 1\r");
    g_AxisParams[0].Dimension = 1;
    g_AxisParams[0].CalMode = 1;
    CorrAcquisition = CorrAcquisitionRecord{};
    g_ShowCorrectionPage = 1;
    t.Window().EnableTree(true);
    t.Window().RefreshAll(1, 0);
    t.Window().SelectNode(kNodeCorrection);
    ui::Page& page = *g_DialogCorrection.Window();
    ui::prompter().scriptAnswer(ui::Answer::Yes);  // "Should the changes be made automatically?"
    ClosePutBack::Click(page, IDC_CORR_AXIS_X);
    ui::prompter().scriptAnswer(ui::Answer::Ok);  // the hint on the kind
    ClosePutBack::Click(page, IDC_CORR_NEW);
    page.setItemText(IDC_CORR_STEP, "5");
    page.check(IDC_CORR_CAL_AND_RM, false);
    page.check(IDC_CORR_STAGE_MODE, false);
    ui::prompter().scriptAnswer(ui::Answer::Ok);  // "CAL will be executed on the X axis."
    ClosePutBack::Click(page, IDC_CORR_CALIBRATE);
}

// The same acquisition calibrated at the usual speeds, its start point set, and the step
// to the next point under way, slowly.
void StartCorrectionStep(ClosePutBack& t) {
    StartCorrection(t, "");
    ui::prompter().scriptAnswer(ui::Answer::Ok);  // "Calibration completed."
    ASSERT_TRUE(pumpUntil([] { return CorrAcquisition.PageState == 3; }, waits::Motion()));
    ui::Page& page = *g_DialogCorrection.Window();
    ClosePutBack::Click(page, IDC_CORR_SET_POINT);
    ASSERT_TRUE(pumpUntil([] { return CorrAcquisition.PageState == 5; }, waits::Exchange()));
    t.Line("!vel x 0.5\r");
    ClosePutBack::Click(page, IDC_CORR_FORWARD);
}

// A distance run of X over 30 mm with the move back, on the scope page.
void StartScopeDistanceRun(ClosePutBack& t) {
    t.Window().SelectNode(kNodeScope);
    ui::Page& page = *g_DialogScope.Window();
    page.setCurSel(IDC_SCOPE_SIGNAL, 5);
    page.setCurSel(IDC_SCOPE_AXIS, 0);
    page.check(IDC_SCOPE_DISTANCE, true);
    page.check(IDC_SCOPE_TIME, false);
    page.setItemText(IDC_SCOPE_VALUE, "30");
    page.check(IDC_SCOPE_AUTO, true);
    g_DialogScope.StorePage();
    ClosePutBack::Click(page, IDC_SCOPE_START);
}

// The loader's adjust mode entered (the stage at the magazine, the joystick's directions,
// the loader's configuration and more changed for the adjustment); the close leaves it.
void StartLoaderAdjustMode(ClosePutBack& t) {
    t.Line("!simpqtime 100\r!configpq 1 1\r!configpq 3 1\r");
    g_ServiceFile = 1;
    t.Window().SelectNode(kNodeLoader);
    ui::Page& page = *g_DialogPallora.Window();
    page.setItemText(kLoaderRows[10].edit, "2");
    page.setItemText(kLoaderRows[5].edit, "1");
    page.setItemText(kLoaderRows[6].edit, "0,5");
    ui::prompter().scriptAnswer(ui::Answer::Ok);   // set to adjustment mode
    ui::prompter().scriptAnswer(ui::Answer::Yes);  // travel to the magazine
    ui::prompter().scriptAnswer(ui::Answer::Ok);   // ready
    ClosePutBack::Click(page, IDC_PQ_ADJUST);
}

const RunCase kRuns[] = {
    // The joystick the run found on is off while it runs.
    {"Meander", [](ClosePutBack& t) { StartMeander(t, false); }, "!mor x 20", {"!joy 2"}, "?joy\r", "2"},
    // The same while the run waits for its key, which the controller reports late.
    {"MeanderOnKey",
     [](ClosePutBack& t) { StartMeander(t, true); },
     "key 1",
     {"!joy 2"},
     "?joy\r",
     "2",
     "key:late=200"},
    // X and Y run at the sequence's speeds.
    {"Calibration",
     [](ClosePutBack& t) { StartSequence(t, IDC_CAL, "!calvel x 1 1\r"); },
     "!cal x",
     {"!vel x 10", "!vel y 10"},
     "?vel x\r",
     "10"},
    {"RangeMeasure",
     [](ClosePutBack& t) { StartSequence(t, IDC_RM, "!rmvel x 1 1\r"); },
     "!rm x",
     {"!vel x 10", "!vel y 10"},
     "?vel x\r",
     "10"},
    // The move back of a distance run goes without the automatic status lines. It takes a few
    // seconds, so that the close comes while it is under way however late the test sees it.
    {"ScopeDistanceRun",
     [](ClosePutBack& t) {
         t.Line("!vel x 1\r");
         StartScopeDistanceRun(t);
     },
     "mor x-30",
     {"!autostatus 1"},
     "?autostatus\r",
     "1"},
    // The same with a move back of 10 s that has been under way for 3 s: the close comes long
    // after the controller, holding its input while it moves, has stopped answering.
    {"ScopeDistanceRunLongMoveBack",
     [](ClosePutBack& t) {
         t.Line("!secvel x 3\r");
         g_AxisParams[0].SecVel = 3.0;
         StartScopeDistanceRun(t);
     },
     "mor x-30",
     {"!autostatus 1"},
     "?autostatus\r",
     "1",
     "",
     "workbay",
     3000},
    // Measure Pitch of X: the page switches the automatic measurement on for the CAL and
    // has read the pitches in use.
    {"MeasurePitch",
     [](ClosePutBack& t) {
         t.Line("!secvel x 1\r!calvel x 1 1\r");
         t.Window().SelectNode(kNodeManualMove);
         g_ManualMoveSettings.UseCalRmVel = 0;
         ui::Page& page = *g_Dialog1.Window();
         for (int axis = 0; axis < 4; ++axis) page.check(IDC_MM_CHECK_X + axis, axis == 0);
         g_Dialog1.OnAxisCheck();
         ClosePutBack::Click(page, IDC_MEASURE_PITCH);
     },
     "!cal x",
     {"!autopitch x 0", "!autopitch y 0", "!autopitch z 0", "!autopitch a 0", "!pitch x 1", "!pitch y 1",
      "!pitch z 1", "!pitch a 1"},
     "?autopitch x\r",
     "0"},
    // The correction's preparation: the unit, the CAL mode and the correction the page
    // holds changed.
    {"CorrectionPreparation",
     [](ClosePutBack& t) { StartCorrection(t, "!secvel x 1\r!calvel x 1 1\r"); },
     "!cal x",
     {"!dim x 1", "!calmode x 1", "!corr x 1"},
     "?dim x\r",
     "1"},
    // A step between two points: the resolution too.
    {"CorrectionStep",
     StartCorrectionStep,
     "!moa x 5",
     {"!resolution 4", "!dim x 1", "!calmode x 1", "!corr x 1"},
     "?corr x\r",
     "1"},
    // Held by the loader page between the user's steps: the close puts it back as the
    // question it asks at a disconnect would with its OK, and asks nothing.
    {"LoaderAdjustMode",
     StartLoaderAdjustMode,
     "!joydir -2 -2 2 0",
     {"!joydir x 2", "!joydir y 2", "!joydir z 2", "!joydir a 0", "!saveconfig"},
     "?joydir x\r",
     "2",
     "?statuslimit:reply=AAAA------------",
     "workbay-pallora"},
};

std::string CaseName(const testing::TestParamInfo<std::tuple<RunCase, Way>>& info) {
    return std::string(std::get<0>(info.param).name) +
           (std::get<1>(info.param) == Way::Signal ? "Signal" : "CloseButton");
}

INSTANTIATE_TEST_SUITE_P(Runs, ClosePutBack,
                         testing::Combine(testing::ValuesIn(kRuns),
                                          testing::Values(Way::CloseButton, Way::Signal)),
                         CaseName);

}  // namespace
