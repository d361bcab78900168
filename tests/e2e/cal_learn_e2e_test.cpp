// The Cal Learn window against the simulated controller through the real driver library:
// a learn run of X in both directions stored into ETS 0, the abort, a failed calibration
// run, the store into the controller, the delete, an unusable encoder signal and the
// refusal of a pitch compensation without an ETS.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/key_press.h"
#include "core/ets_image.h"
#include "core/language.h"
#include "core/parameter_image.h"
#include "link/cal_learn_job.h"
#include "link/pitch_comp.h"
#include "link/worker_messages.h"
#include "move_end_steps.h"
#include "pages/ets/cal_learn_dialog.h"
#include "pages/tools/manual_move_page.h"
#include "platform/ui/prompter.h"
#include "platform/ui/result_word.h"
#include "program_on_sim.h"
#include "sim/server.h"

namespace {

class CalLearnE2e : public ProgramOnSim {
  protected:
    void SetUp() override {
        ProgramOnSim::SetUp();
        StartSim(SimSetup::Tcp("workbay"));
        ProgramTest::Start();
        Connect("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
        QuietWorker();
        for (int axis = 0; axis < g_AxisCount; ++axis) {
            const char letter = "xyza"[axis];
            Send(std::string("!secvel ") + letter + " 200\r!accel " + letter + " 20\r!calvel " + letter +
                 " 200 50\r");
        }
        Send("!simcallrnpos x 30000\r!simcallrnposmot x 4000\r!simcallrnscatter 40\r");
        ui::setResultWordObserver([this](int id, const std::string& word) { words_.push_back({id, word}); });
    }

    void TearDown() override {
        ui::setResultWordObserver({});
        ProgramOnSim::TearDown();
        ResetParameterImage(-1);
    }

    static CDialogCalLrn& Window() { return *static_cast<CDialogCalLrn*>(g_CalLrnWindow.load()); }
    static void Click(int id) { Window().itemAs<QAbstractButton>(id)->click(); }

    // Opens the window with Alt+C on Manual Move and runs the steps while it is open
    // (outside the waits before it opens); EXIT closes it afterwards.
    void WithWindow(const std::function<void()>& steps) {
        bool ran = false;
        AfterHeldWork(0, [&] {
            ASSERT_TRUE(pumpUntil([] { return g_CalLrnWindow.load() != nullptr && Window().isVisible(); }));
            steps();
            ran = true;
            Click(IDC_CL_EXIT);
        });
        g_Dialog1.OnOpenCalLearn();
        EXPECT_TRUE(ran);
    }

    static bool JobEnded() {
        return pumpUntilWorkerDone(waits::Motion() * 4, [] { return !Window().isChecked(IDC_CL_START); });
    }

    std::string SimValue(const std::string& query) {
        char reply[128] = {};
        EXPECT_EQ(g_Driver->TVQ_SendString(query.c_str(), reply, 127, 1, 500), 0);
        return reply;
    }

    // The window in the three languages (only the result words differ).
    static void Screenshots(const std::string& stem) {
        const char* languages[] = {"en", "de", "fr"};
        for (int language = 0; language < 3; ++language) {
            g_Language = language;
            const QImage shot = Window().grab().toImage();
            EXPECT_TRUE(
                shot.save(QDir(QCoreApplication::applicationDirPath())
                              .filePath(QString::fromStdString(stem + "_" + languages[language] + ".png"))));
        }
        g_Language = 0;
    }

    // Lines of the journal that start with the text.
    std::vector<std::string> JournalLines(const std::string& start) {
        std::vector<std::string> lines;
        for (const std::string& line : Journal())
            if (line.rfind(start, 0) == 0) lines.push_back(line);
        return lines;
    }

    bool JournalHas(const std::string& start) { return !JournalLines(start).empty(); }

    static void Tick(std::initializer_list<int> ids) {
        for (int id : ids) Click(id);
    }

    static std::size_t AbortBoxes() {
        return static_cast<std::size_t>(
            std::count_if(ui::prompter().messages().begin(), ui::prompter().messages().end(),
                          [](const ui::MessageRequest& box) {
                              return box.caption == "Aborted" && box.text == "Task aborted";
                          }));
    }

    std::vector<std::pair<int, std::string>> words_;
};

TEST_F(CalLearnE2e, XInBothDirectionsIsLearnedAndStoredInEts0) {
    ASSERT_NE(g_EtsPresentMask & 1, 0);
    g_AxisParams[0].Encoder = 1;
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    std::string report;
    std::string title;
    std::string lrn[4];
    WithWindow([&] {
        Click(IDC_CL_DEFAULT_X + 1);
        Click(IDC_CL_DEFAULT_X + 2);
        Window().check(IDC_CL_ENCODER, true);
        Window().check(IDC_CL_MOTOR, true);
        Click(IDC_CL_STORE_ETS0);
        EXPECT_EQ(Window().itemText(IDC_CL_DELETE), "Delete in\nMORVA and ETS[0]");
        Screenshots("cal_learn_before");
        Click(IDC_CL_START);
        ASSERT_TRUE(JobEnded());
        Screenshots("cal_learn_after");
        report = g_CalLearnJob.JobLog;
        title = Window().itemText(IDC_CL_STATUS);
        for (int k = 0; k < 4; ++k) lrn[k] = Window().itemText(2156 + k);
    });
    EXPECT_NE(report.find("Cal Learn X, dir 0 Enc Mot=OK  "), std::string::npos) << report;
    EXPECT_NE(report.find("Cal Learn X, dir 1 Enc Mot=OK  "), std::string::npos) << report;
    EXPECT_EQ(title, "Result: OK");
    // 30000 counts of a 65536-count encoder period, 4000 of a 16384-count motor period.
    const double encUm = g_AxisParams[0].EncoderPeriod * 30000 / 65.536;
    const double motUm = g_AxisParams[0].Pitch / g_AxisParams[0].MotorSteps * (4000.0 * 4000 / 16384);
    EXPECT_NEAR(std::atof(lrn[0].c_str()), encUm, encUm * 0.01);
    EXPECT_NEAR(std::atof(lrn[1].c_str()), encUm, encUm * 0.01);
    EXPECT_NEAR(std::atof(lrn[2].c_str()), motUm, motUm * 0.02 + 0.1);
    EXPECT_EQ(SimValue("?etscallrnpos x 0\r"), std::to_string(g_CalLearnResults.LrnEnc[0][0]) + " " +
                                                   std::to_string(g_CalLearnResults.LrnEnc[0][1]));
    EXPECT_NEAR(g_CalLearnResults.LrnEnc[0][0], 30000, 40);
    const std::string assign = SimValue("?etsassignext x 0\r");
    ASSERT_GE(assign.size(), 16u);
    EXPECT_EQ(assign[2], '1');
    EXPECT_EQ(assign[12], '1');
    EXPECT_EQ(g_EtsImage.Axis[0][0].CalLrnPos0, g_CalLearnResults.LrnEnc[0][0]);
}

// Each calibration run of the job ends with its end-of-move line, never with the reply to a
// question: a status line in front of the replies to the job's questions (the signal
// amplitudes before each run, the learned positions after it) changes nothing, and a
// run waits for its own end.
TEST_F(CalLearnE2e, AnEndOfMoveLineInFrontOfTheJobsRepliesChangesNothing) {
    g_AxisParams[0].Encoder = 1;
    for (const char* fault : {"?encamp:status", "?calpos:status", "?callrnpos:status"})
        ASSERT_TRUE(Sim().addFault(fault));
    ui::prompter().setMode(ui::Prompter::Mode::Batch);
    std::string report;
    std::string title;
    WithWindow([&] {
        Tick({IDC_CL_DEFAULT_X + 1, IDC_CL_ENCODER, IDC_CL_MOTOR});
        Click(IDC_CL_START);
        ASSERT_TRUE(JobEnded());
        report = g_CalLearnJob.JobLog;
        title = Window().itemText(IDC_CL_STATUS);
    });
    EXPECT_NE(report.find("Cal Learn X, dir 0 Enc Mot=OK  "), std::string::npos) << report;
    EXPECT_EQ(title, "Result: OK");
    EXPECT_EQ(AbortBoxes(), 0u);
    EXPECT_EQ(JournalLines("!callrn x").size(), 5u);
    EXPECT_NEAR(g_CalLearnResults.LrnEnc[0][0], 30000, 40);
}

// Each run, and each move off the switch before it, ends with the line in which X has
// stopped: the end of another axis's move that comes while X still runs (here with every
// such command) starts neither the reading of the run nor the next run.
TEST_F(CalLearnE2e, EachRunEndsOnlyOnceXHasStopped) {
    g_AxisParams[0].Encoder = 1;
    for (const char* fault : {"!callrn:status", "!mor:status"}) ASSERT_TRUE(Sim().addFault(fault));
    ui::prompter().setMode(ui::Prompter::Mode::Batch);
    Sim().clearJournal();
    std::string report;
    WithWindow([&] {
        Tick({IDC_CL_DEFAULT_X + 1, IDC_CL_ENCODER, IDC_CL_MOTOR});
        Click(IDC_CL_START);
        ASSERT_TRUE(JobEnded());
        report = g_CalLearnJob.JobLog;
    });
    EXPECT_NE(report.find("Cal Learn X, dir 0 Enc Mot=OK  "), std::string::npos) << report;
    EXPECT_EQ(AbortBoxes(), 0u);
    const std::vector<sim::JournalEntry> journal = Sim().journal();
    for (const char* move : {"!callrn x", "!mor x"}) {
        const std::vector<move_end::Step> steps = move_end::StepsAfter(journal, move);
        EXPECT_EQ(steps.size(), move == std::string("!mor x") ? 4u : 5u) << move;
        for (const move_end::Step& step : steps)
            EXPECT_TRUE(move_end::AxesStopped(step, 1))
                << step.move << ", then " << step.line << " at " << step.axes;
    }
}

// Once the job is stopped, by START or by a failed calibration run, no further run,
// store or test starts; the encoder mode and the directions are put back, and the window
// shows the abort.
TEST_F(CalLearnE2e, AStoppedJobStartsNothingMoreAndRestoresTheDirections) {
    struct AbortCase {
        const char* name;
        bool testOnly;
        const char* fault;  // a failed run instead of START pressed again
        const char* run;
    };
    const AbortCase cases[] = {
        {"START during a learn run", false, nullptr, "!callrn x"},
        {"START during a test run", true, nullptr, "!cal x"},
        {"'E' in the calibration reply", false, "!callrn:reply=E@@@.:once", "!callrn x"},
    };
    g_AxisParams[0].Encoder = 1;
    std::vector<int> calProgress;
    g_Dialog1.Window()->onMessage(WM_CAL_PROGRESS, [&calProgress](ui::WParam w, ui::LParam) -> ui::MsgResult {
        calProgress.push_back(static_cast<int>(w));
        return 0;
    });
    // Every box the job puts up is recorded; how many the abort shows depends on whether a
    // run was cut short.
    ui::prompter().setMode(ui::Prompter::Mode::Batch);
    for (const AbortCase& c : cases) {
        SCOPED_TRACE(c.name);
        ui::prompter().reset();
        calProgress.clear();
        // A slow calibration: the first run is still going when START is pressed again.
        Send(c.fault != nullptr ? "!calvel x 200 50\r" : "!calvel x 1 1\r!secvel x 1\r");
        Send("!axisdir x 0\r");
        if (c.fault != nullptr) Sim().addFault(c.fault);
        Sim().clearJournal();
        std::string aborting;
        std::string status;
        WithWindow([&] {
            // A test only tests the whole selection when no kind is ticked.
            if (c.testOnly) {
                Tick({IDC_CL_DEFAULT_X + 2, IDC_CL_TEST_ONLY});
            } else {
                Tick({IDC_CL_DEFAULT_X + 2, IDC_CL_ENCODER, IDC_CL_MOTOR, IDC_CL_STORE_ETS0,
                      IDC_CL_STORE_MORVA});
            }
            Click(IDC_CL_START);
            if (c.fault == nullptr) {
                ASSERT_TRUE(pumpUntil([&] { return JournalHas(c.run); }, waits::Exchange()));
                ui::postCall([&aborting] { aborting = Window().itemText(IDC_CL_START); });
                Click(IDC_CL_START);
            }
            ASSERT_TRUE(JobEnded());
            // A failed run shows its own box before the job's end shows the second.
            const std::size_t boxes = c.fault != nullptr ? 2 : 1;
            ASSERT_TRUE(pumpUntil([boxes] { return AbortBoxes() >= boxes; }, waits::Ui()));
            status = Window().itemText(IDC_CL_STATUS);
            EXPECT_EQ(Window().itemText(IDC_CL_START), "< START >");
            EXPECT_FALSE(Window().isChecked(IDC_CL_START));
        });
        if (c.fault == nullptr) {
            EXPECT_EQ(aborting, "ABORTING...");
        } else {
            // The failed run and the end of the job each show the abort.
            EXPECT_EQ(calProgress, std::vector<int>{999});
            EXPECT_EQ(AbortBoxes(), 2u);
        }
        EXPECT_EQ(status, "Task aborted");
        EXPECT_EQ(JournalLines(c.run).size(), 1u);
        for (const char* never :
             {"!callrnpos", "!callrnposmot", "!etscallrnpos", "!etssave", "!save", "!mor x"})
            EXPECT_FALSE(JournalHas(never)) << never;
        if (!c.testOnly) {
            EXPECT_FALSE(JournalHas("!cal x"));
        }
        EXPECT_TRUE(JournalHas("!enc 0 0 0 0"));
        EXPECT_EQ(std::atoi(SimValue("?axisdir x\r").c_str()), g_AxisParams[0].AxisDirection);
        Sim().clearFaults();
    }
}

// START pressed again during the test of X ends the test pass: Y, not yet begun, is not
// set up for its test any more.
TEST_F(CalLearnE2e, AStoppedTestPassSetsUpNoAxisNotYetBegun) {
    g_AxisParams[0].Encoder = 1;
    g_AxisParams[1].Encoder = 1;
    ui::prompter().setMode(ui::Prompter::Mode::Batch);
    // A slow calibration of X: it is still going when START is pressed again.
    Send("!calvel x 1 1\r!secvel x 1\r");
    Sim().clearJournal();
    WithWindow([&] {
        Tick({IDC_CL_DEFAULT_X + 2, IDC_CL_DEFAULT_X + 3, IDC_CL_TEST_ONLY});
        Click(IDC_CL_START);
        ASSERT_TRUE(pumpUntil([&] { return JournalHas("!cal x"); }, waits::Exchange()));
        Click(IDC_CL_START);
        ASSERT_TRUE(JobEnded());
    });
    EXPECT_TRUE(JournalHas("!enc x 0"));
    for (const char* never : {"!enc y", "!axisdir y", "?encref y", "!cal y"})
        EXPECT_FALSE(JournalHas(never)) << never;
}

// Two axes into the controller, the first one refused: the store reports the error even
// though the last axis went in. The passes run direction 0 of every axis first.
TEST_F(CalLearnE2e, ARefusedAxisInTheControllerMakesTheStoreFail) {
    g_AxisParams[0].Encoder = 1;
    g_AxisParams[1].Encoder = 1;
    Send("!simcallrnpos y 20000\r");
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    std::string title;
    WithWindow([&] {
        Tick({IDC_CL_DEFAULT_X + 1, IDC_CL_DEFAULT_X + 2, IDC_CL_DEFAULT_X + 3, IDC_CL_ENCODER, IDC_CL_MOTOR,
              IDC_CL_STORE_MORVA});
        Sim().addFault("!callrnpos:error=4:once");
        Click(IDC_CL_START);
        ASSERT_TRUE(JobEnded());
        title = Window().itemText(IDC_CL_STATUS);
    });
    const std::string& report = g_CalLearnJob.JobLog;
    EXPECT_EQ(report.rfind("Cal Learn X, dir 0 Enc Mot=OK  Cal Learn Y, dir 0 Enc Mot=OK  "
                           "Cal Learn X, dir 1 Enc Mot=OK  ",
                           0),
              0u)
        << report;
    EXPECT_NE(report.find("Storing Cal Learn in MORVA=Error  "), std::string::npos) << report;
    EXPECT_EQ(title, "Result: Errors occured, see below");
    std::vector<std::string> setUps;
    for (const std::string& line : JournalLines("!axisdir "))
        if (line.size() == 12) setUps.push_back(line);
    EXPECT_EQ(setUps, (std::vector<std::string>{"!axisdir x 0", "!axisdir y 0", "!axisdir x 1"}));
    EXPECT_TRUE(JournalHas("!callrnpos y " + std::to_string(g_CalLearnResults.LrnEnc[1][0])));
    EXPECT_NEAR(g_CalLearnResults.LrnEnc[1][0], 20000, 40);
    EXPECT_EQ(SimValue("?callrnpos y\r"), std::to_string(g_CalLearnResults.LrnEnc[1][0]));
    EXPECT_FALSE(JournalHas("!save"));
}

// Delete clears the learned positions in the controller and in ETS 0, and the image
// only once the slot was saved; a failed save shows the error.
TEST_F(CalLearnE2e, DeleteClearsControllerAndSlotAndReportsAFailedSave) {
    struct DeleteCase {
        const char* fault;
        const char* word;
    };
    for (const DeleteCase& c : {DeleteCase{nullptr, "OK."}, DeleteCase{"etssave:error=71", ">ERROR!<"}}) {
        SCOPED_TRACE(c.word);
        Send(
            "!lock 13 0\r!callrnpos x 1234\r!callrnposmot x 567\r!etscallrnpos x 0 0 1111\r"
            "!etsassignext x 0 0010000000001100\r");
        EtsAxisData& data = g_EtsImage.Axis[0][0];
        data.CalLrnPos0 = 1111;
        data.CalLrnPosMot0 = 33;
        data.SetAssignWord(data.AssignWord() | 1u << 18 | 1u << 28 | 1u << 29);
        if (c.fault != nullptr) Sim().addFault(c.fault);
        words_.clear();
        WithWindow([&] {
            Click(IDC_CL_STORE_ETS0);
            Click(IDC_CL_DELETE);
            EXPECT_FALSE(Window().isChecked(IDC_CL_DELETE));
            EXPECT_EQ(Window().itemText(IDC_CL_DELETE), "Delete in\nMORVA and ETS[0]");
        });
        EXPECT_EQ(words_, (std::vector<std::pair<int, std::string>>{{IDC_CL_DELETE, c.word}}));
        EXPECT_EQ(SimValue("?callrnpos x\r"), "0");
        EXPECT_EQ(SimValue("?callrnposmot x\r"), "0");
        const std::string assign = SimValue("?etsassignext x 0\r");
        ASSERT_GE(assign.size(), 16u);
        EXPECT_EQ(std::string() + assign[2] + assign[12] + assign[13], "000");
        const bool saved = c.fault == nullptr;
        EXPECT_EQ(data.CalLrnPos0, saved ? 0 : 1111);
        EXPECT_EQ(data.CalLrnPosMot0, saved ? 0 : 33);
        EXPECT_EQ((data.AssignWord() & (1u << 18 | 1u << 28 | 1u << 29)) == 0, saved);
        Sim().clearFaults();
    }
}

// The delete's save of the slot's stage data, of which no content flag tells, is sent once more
// and read back from the stage memory: a save lost on its way once still clears the learned
// data in the memory and shows OK; one lost every time shows the error, and the memory keeps
// them. The lost save used to show OK with the memory unchanged.
TEST_F(CalLearnE2e, TheDeletesSaveIsReadBackFromTheStageMemory) {
    const struct {
        const char* fault;
        const char* word;
        const char* assignment;  // what the memory keeps of X
    } cases[] = {
        {"etssave:none:once", "OK.", "\netsassignext 0 0 0000000000000000\n"},
        {"etssave:none", ">ERROR!<", "\netsassignext 0 0 0010000000001100\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        Send(
            "!lock 13 0\r!callrnpos x 1234\r!etscallrnpos x 0 0 1111\r!etsassignext x 0 0010000000001100\r"
            "!etssave 0 2\r");
        ASSERT_EQ(SimValue("?err\r"), "0");  // answered once the save is done
        ASSERT_NE(Sim().control("ets stored 0").find("\netsassignext 0 0 0010000000001100\n"),
                  std::string::npos);
        EtsAxisData& data = g_EtsImage.Axis[0][0];
        data.CalLrnPos0 = 1111;
        data.SetAssignWord(data.AssignWord() | 1u << 18 | 1u << 28 | 1u << 29);
        Sim().addFault(c.fault);
        words_.clear();
        WithWindow([&] {
            Click(IDC_CL_STORE_ETS0);
            Click(IDC_CL_DELETE);
        });
        EXPECT_EQ(words_, (std::vector<std::pair<int, std::string>>{{IDC_CL_DELETE, c.word}}));
        EXPECT_NE(Sim().control("ets stored 0").find(c.assignment), std::string::npos);
        EXPECT_EQ(data.CalLrnPos0, c.word[0] == 'O' ? 0 : 1111);
        Sim().clearFaults();
    }
}

// An encoder signal outside 20-120 makes a pure encoder task fail without a run; the
// report names it once.
TEST_F(CalLearnE2e, AnUnusableEncoderSignalFailsThePureEncoderTask) {
    g_AxisParams[0].Encoder = 1;
    struct AmplitudeCase {
        int percent;
        const char* report;
    };
    for (const AmplitudeCase& c : {AmplitudeCase{10, "Cal Learn X, dir 0 Enc=No Signal!=Error  "},
                                   AmplitudeCase{130, "Cal Learn X, dir 0 Enc=High Amplitude!=Error  "}}) {
        SCOPED_TRACE(c.percent);
        ASSERT_EQ(Sim().control("encoder x amp " + std::to_string(c.percent)), "ok\n");
        Sim().clearJournal();
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        std::string title;
        WithWindow([&] {
            Tick({IDC_CL_DEFAULT_X, IDC_CL_ENCODER, IDC_CL_STORE_ETS0});
            Click(IDC_CL_START);
            ASSERT_TRUE(JobEnded());
            title = Window().itemText(IDC_CL_STATUS);
        });
        EXPECT_EQ(g_CalLearnJob.JobLog, c.report);
        EXPECT_EQ(title, "Result: Errors occured, see below");
        EXPECT_FALSE(JournalHas("!callrn"));
        EXPECT_FALSE(JournalHas("!etscallrnpos"));
    }
}

TEST_F(CalLearnE2e, PitchCompensationIntoTheControllerOnlyIsRefused) {
    std::string caption;
    WithWindow([&] {
        Tick({IDC_CL_DEFAULT_X, IDC_CL_MOTOR, IDC_CL_PITCH, IDC_CL_STORE_MORVA});
        Sim().clearJournal();
        ui::postCall([&caption] { caption = Window().itemText(IDC_CL_START); });
        Click(IDC_CL_START);
        EXPECT_EQ(Window().itemText(IDC_CL_REPORT), "Pitch Compensation must be stored in an ETS!");
        EXPECT_EQ(Window().itemText(IDC_CL_START), "< START >");
        EXPECT_FALSE(Window().isChecked(IDC_CL_START));
        EXPECT_TRUE(Window().isItemEnabled(IDC_CL_ENCODER));
    });
    EXPECT_EQ(caption, "PitchComp no ETS!");
    EXPECT_NE(g_WorkerThread->m_nCurrentMsg, static_cast<int>(WM_TASK_CAL_LEARN));
    EXPECT_FALSE(JournalHas("!axisdir x"));
    EXPECT_FALSE(JournalHas("!callrn"));
}

// The pitch step is the pitch compensation's own measurement, run inside the job after the
// learn passes and reported to the job's log.
class CalLearnPitchE2e : public CalLearnE2e {
  protected:
    void SetUp() override {
        CalLearnE2e::SetUp();
        Send("!rmvel x 200 50\r!enc x 1\r");
        g_AxisParams[0].Encoder = 1;
    }
    void TearDown() override {
        CalLearnE2e::TearDown();
        // The pitch step turns the compromise on for the session.
        g_PitchCompCompromise = 0;
        ClearPitchCompResults();
    }
};

TEST_F(CalLearnPitchE2e, ThePitchStepRunsThePitchMeasurementOfX) {
    ASSERT_NE(g_EtsPresentMask & 1, 0);
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    std::string report;
    WithWindow([&] {
        Tick({IDC_CL_DEFAULT_X, IDC_CL_MOTOR, IDC_CL_PITCH, IDC_CL_STORE_ETS0});
        Sim().clearJournal();
        Click(IDC_CL_START);
        ASSERT_TRUE(JobEnded());
        report = g_CalLearnJob.JobLog;
    });
    const std::size_t learned = report.find("Cal Learn X, dir 0 Mot=OK  ");
    const std::size_t pitch = report.find("PitchComp X=");
    ASSERT_NE(learned, std::string::npos) << report;
    ASSERT_NE(pitch, std::string::npos) << report;
    EXPECT_LT(learned, pitch);
    // The measurement's own settings reached the controller, after the learn passes' restore.
    const std::vector<std::string> journal = Journal();
    const auto at = [&journal](const std::string& line) {
        return std::find(journal.begin(), journal.end(), line) - journal.begin();
    };
    ASSERT_LT(at("!pitchcomp x 0"), static_cast<long>(journal.size()));
    EXPECT_LT(at("!enc 0 0 0 0"), at("!pitchcomp x 0"));
    EXPECT_LT(at("!pitchcomp x 0"), at("!dim x 9"));
}

}  // namespace
