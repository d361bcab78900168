// CAL and RM of the Manual Move page against the simulated controller through the real
// driver library: the steps of the sequence in order, the special speeds and their
// restore, the questions before the start, the stop by releasing the button, and the
// error checks before each step.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/page_state.h"
#include "common/key_press.h"
#include "common/mouse_click.h"
#include "core/controller_units.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/cal_rm_run.h"
#include "pages/tools/manual_move_page.h"
#include "platform/ui/held_work.h"
#include "platform/ui/prompter.h"
#include "program_on_sim.h"
#include "sim/server.h"
#include "sync/error_texts.h"

namespace {

class CalRmE2e : public ProgramOnSim {
  protected:
    void Start(const std::string& profile = "workbay") { StartOn(SimSetup::Tcp(profile), "127.0.0.1"); }
    void StartOn(SimSetup setup, const std::string& port) {
        StartSim(std::move(setup));
        ProgramTest::Start();
        Connect(port);
        ASSERT_EQ(g_Connected, 1);
        ASSERT_EQ(g_CurrentPage, &g_Dialog1);
        QuietWorker();
        // Quick seeks, so that a run takes a fraction of a second.
        for (int axis = 0; axis < g_AxisCount; ++axis) {
            const char letter = "xyza"[axis];
            Send(std::string("!secvel ") + letter + " 200\r!accel " + letter + " 20\r!calvel " + letter +
                 " 200 50\r!rmvel " + letter + " 200 50\r");
        }
        char reply[32] = {};
        ASSERT_EQ(g_Driver->TVQ_SendString("?err\r", reply, 31, 1, 500), 0);
        g_PollingSuspended = 0;
        Sim().clearJournal();
    }

    void TearDown() override {
        ProgramOnSim::TearDown();
        g_ManualMoveSettings = ManualMoveSettings{};
        ResetParameterImage(-1);
    }

    static ui::Page& Page() { return *g_Dialog1.Window(); }
    static void Click(int id) { Page().itemAs<QAbstractButton>(id)->click(); }

    static void CheckAxes(std::initializer_list<int> axes) {
        for (int axis = 0; axis < 4; ++axis) Page().check(IDC_MM_CHECK_X + axis, false);
        for (int axis : axes) Page().check(IDC_MM_CHECK_X + axis, true);
        g_Dialog1.OnAxisCheck();
    }

    // The run has ended and the page has taken its end.
    static bool RunEnded() {
        return pumpUntilWorkerDone(waits::Motion(), [] {
            return !Page().isChecked(IDC_CAL) && !Page().isChecked(IDC_RM) && Page().isItemEnabled(IDC_CAL) &&
                   Page().isItemEnabled(IDC_RM) && g_PollingSuspended == 0;
        });
    }

    // The lines the controller received whose first word is one of the words, after an
    // exchange of the test's own that makes sure the journal holds them all.
    std::vector<std::string> Lines(std::initializer_list<const char*> words) {
        Send("nn\r");
        return Received(words);
    }
    // The same while a run holds the driver: what the journal holds so far.
    std::vector<std::string> Received(std::initializer_list<const char*> words) {
        std::vector<std::string> lines;
        for (const std::string& line : Journal()) {
            const std::string first = line.substr(0, line.find(' '));
            for (const char* word : words) {
                if (first == word) lines.push_back(line);
            }
        }
        return lines;
    }

    static const std::vector<ui::MessageRequest>& Boxes() { return ui::prompter().messages(); }

    static std::string ErrorText(int code) {
        char text[128] = {};
        GetErrorText(text, 127, code);
        return text;
    }
};

TEST_F(CalRmE2e, TheDefaultSequenceCalibratesXThenYAndGivesThemTheirVelocitiesBack) {
    Start();
    g_ManualMoveSettings.VCal[0] = 5.0;
    g_ManualMoveSettings.VCal[1] = 4.0;
    CheckAxes({0, 1, 2});
    Click(IDC_CAL);
    EXPECT_FALSE(Page().isItemEnabled(IDC_RM));
    ASSERT_TRUE(RunEnded());
    EXPECT_EQ(
        Lines({"!vel", "!cal", "!accel"}),
        (std::vector<std::string>{"!vel x 5", "!vel y 4", "!cal x", "!cal y", "!vel x 10", "!vel y 10"}));
    EXPECT_EQ(Lines({"!encpos"}), std::vector<std::string>{"!encpos 0"});
    EXPECT_EQ(g_CalRmDoneAxes, 3);
    EXPECT_EQ(g_CalDoneAxes, 3);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(CalRmE2e, TheSpeedWarningComesBeforeTheZQuestionAndNoKeepsXAndY) {
    Start();
    g_ManualMoveSettings.CalibStep[2] = 4;
    g_ManualMoveSettings.VCal[1] = 30.0;
    CheckAxes({0, 1, 2});
    ui::prompter().scriptAnswer(ui::Answer::Yes);
    ui::prompter().scriptAnswer(ui::Answer::No);
    Click(IDC_CAL);
    ASSERT_TRUE(RunEnded());
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].text,
              "Velocity seems too high:\n\n Y: 30.0 mm/s\n\n Limit: 20.0 mm/s\n\nShould it be reduced to "
              "this limit value?");
    EXPECT_EQ(Boxes()[0].caption, "Warning: CAL / RM Velocity");
    EXPECT_EQ(Boxes()[1].text, "Are you sure to Calibrate Z axis?");
    EXPECT_EQ(Boxes()[1].caption, "Warning");
    EXPECT_EQ(g_ManualMoveSettings.VCal[1], 20.0);
    // Z is in the sequence: it runs at its CAL speed too, and gets its velocity back.
    EXPECT_EQ(Lines({"!vel", "!cal"}),
              (std::vector<std::string>{"!vel x 10", "!vel y 20", "!vel z 10", "!cal x", "!cal y",
                                        "!vel x 10", "!vel y 10", "!vel z 10"}));
}

TEST_F(CalRmE2e, ReleasingCalInTheSecondStepStartsNoThirdAndMarksNothingDone) {
    Start();
    g_ManualMoveSettings.CalibStep[2] = 4;
    g_ManualMoveSettings.UseCalRmVel = 0;
    Send("!secvel y 1\r");
    CheckAxes({0, 1, 2});
    ui::prompter().scriptAnswer(ui::Answer::Yes);
    Click(IDC_CAL);
    ASSERT_TRUE(pumpUntil([this] { return Received({"!cal"}).size() == 2; }, waits::Motion()));
    Click(IDC_CAL);
    ASSERT_TRUE(RunEnded());
    EXPECT_EQ(Lines({"!cal"}), (std::vector<std::string>{"!cal x", "!cal y"}));
    EXPECT_EQ(g_CalRmDoneAxes, 0);
    EXPECT_EQ(g_CalDoneAxes, 0);
}

TEST_F(CalRmE2e, PendingError91StopsARangeMeasureButNotACalibration) {
    Start();
    g_ManualMoveSettings.UseCalRmVel = 0;
    CheckAxes({0});
    // The joystick switch-off reads the error once, the check before the step again.
    Sim().addFault("?err:reply=91:2");
    Click(IDC_CAL);
    ASSERT_TRUE(RunEnded());
    EXPECT_EQ(Lines({"!cal", "!rm"}), std::vector<std::string>{"!cal x"});
    Sim().addFault("?err:reply=91:2");
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_RM);
    ASSERT_TRUE(RunEnded());
    EXPECT_EQ(Lines({"!cal", "!rm"}), std::vector<std::string>{"!cal x"});
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, ErrorText(91));
    EXPECT_EQ(Boxes()[0].caption, "Error!");
    EXPECT_EQ(Boxes()[0].icon, ui::Icon::Error);
    EXPECT_EQ(g_CalRmDoneAxes, 0);
}

TEST_F(CalRmE2e, OldFirmwareAsksForTheAmplifiers) {
    Start("qrn-150");
    g_ManualMoveSettings.UseCalRmVel = 0;
    CheckAxes({0, 1});
    // Amplifiers off with no error pending: only the amplifier query tells.
    Send("!pa 0\r");
    Sim().addFault("?err:reply=0:2");
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_CAL);
    ASSERT_TRUE(RunEnded());
    Send("!pa 1\r");
    Sim().addFault("?err:reply=29:2");
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_CAL);
    ASSERT_TRUE(RunEnded());
    EXPECT_TRUE(Lines({"!cal"}).empty());
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].text, ErrorText(129));
    EXPECT_EQ(Boxes()[1].text, "Amplifiers off. No move possible!");
}

// A serial controller that falls silent for good as a calibration starts (its cable pulled,
// its power gone): with automatic status lines on, as the run keeps them, it would answer
// the status reads while it moves, so the link shows lost within seconds and the run ends.
// The calibration before it, answered, keeps the lamp green. Such a run used to show the
// link lost only when the move's 120 s had passed, the lamp green meanwhile.
TEST_F(CalRmE2e, ACalibrationWhoseControllerFallsSilentShowsTheLinkLostWithinSeconds) {
    StartOn(SimSetup::Pty("COM7", 57600), "COM7");
    CheckAxes({0});
    Click(IDC_CAL);
    ASSERT_TRUE(RunEnded());
    EXPECT_EQ(g_CalDoneAxes, 1);
    EXPECT_EQ(dlg_->ItemPicture(IDC_LAMP), kPicLampConnected);
    EXPECT_TRUE(Boxes().empty());

    ASSERT_TRUE(Sim().addFault("!cal:lost"));
    Click(IDC_CAL);
    // About 4 s; the move's ceiling is 120 s.
    ASSERT_TRUE(
        pumpUntil([this] { return dlg_->ItemPicture(IDC_LAMP) != kPicLampConnected; }, waits::Scaled(15000)));
    EXPECT_EQ(dlg_->ItemPicture(IDC_LAMP), kPicLampOff);
    EXPECT_EQ(dlg_->itemText(IDC_MESSAGE_LINE),
              "The link to COM7 was lost. Disconnect and connect again (or Alt+R).");
    // The run has ended, without a box: the buttons that move wait for a controller.
    EXPECT_TRUE(pumpUntilWorkerDone(waits::Exchange(), [] {
        return !Page().isChecked(IDC_CAL) && !Page().isItemEnabled(IDC_CAL) && g_PollingSuspended == 0;
    }));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Received({"!cal"}), (std::vector<std::string>{"!cal x", "!cal x"}));
}

// An end-of-move status line in front of the replies to a run's own questions (whether
// automatic status lines are on before an RM, the encoders whose positions the display
// shows again after a CAL) is no answer: the runs go as at rest, their questions answered.
TEST_F(CalRmE2e, AnEndOfMoveLineInFrontOfTheRunsQuestionsChangesNothing) {
    Start();
    g_Settings.ShowEncPos = 1;
    Send("!enc x 1\r!autostatus 1\r");
    ASSERT_TRUE(Sim().addFault("?autostatus:status"));
    ASSERT_TRUE(Sim().addFault("?enc:status"));
    CheckAxes({0});
    Click(IDC_CAL);
    ASSERT_TRUE(RunEnded());
    EXPECT_EQ(g_CalDoneAxes, 1);
    Click(IDC_RM);
    ASSERT_TRUE(RunEnded());
    EXPECT_EQ(g_CalRmDoneAxes, 1);
    EXPECT_EQ(Lines({"!cal", "!rm", "!encpos", "!autostatus", "?autostatus"}),
              (std::vector<std::string>{"!autostatus 1", "?autostatus", "!cal x", "!encpos 1", "?autostatus",
                                        "!rm x"}));
    // The encoders the calibration asked for right before it switched the display back; the
    // position polling, which goes on around the runs, asks "?enc" at times of its own.
    const std::vector<std::string> journal = Journal();
    const auto encpos = std::find(journal.begin(), journal.end(), "!encpos 1");
    ASSERT_NE(encpos, journal.begin());
    ASSERT_NE(encpos, journal.end());
    EXPECT_EQ(*(encpos - 1), "?enc");
    // The display shows the encoder positions again.
    EXPECT_TRUE(pumpUntil([this] { return dlg_->isChecked(IDC_ENCODER); }));
    EXPECT_TRUE(Boxes().empty());
    g_Settings.ShowEncPos = 0;
}

// A parameter of an axis in the controller's working set (or, with "stored", in its
// memory), as its parameter list shows it.
std::string SimParam(sim::Server& server, const char* keyword, char axis, const char* list = "params") {
    const std::string out = "\n" + server.control(list);
    const std::string key = std::string(keyword) + " " + axis + " ";
    const auto at = out.find("\n" + key);
    if (at == std::string::npos) return "";
    const auto start = at + 1 + key.size();
    return out.substr(start, out.find('\n', start) - start);
}

std::string SimPitch(sim::Server& server, char axis) {
    return SimParam(server, "pitch", axis);
}

class MeasurePitchE2e : public CalRmE2e {
  protected:
    // Measure Pitch with X checked, the true pitch of X 1.25 where 1 is in use.
    void StartMeasure() {
        Start();
        g_ManualMoveSettings.UseCalRmVel = 0;
        Send("!simpitch x 1.25\r");
        CheckAxes({0});
        Sim().clearJournal();
    }
    static bool MeasureEnded() {
        return pumpUntil(
                   [] {
                       return !Page().isChecked(IDC_MEASURE_PITCH) && Page().isItemEnabled(IDC_MEASURE_PITCH);
                   },
                   waits::Motion()) &&
               RunEnded();
    }
    static std::string Result(const char* x, bool newX) {
        return std::string("Measuring result:\r\n\r\npitch[x] = ") + x + " mm" + (newX ? " << NEW" : "") +
               "\r\n\r\npitch[y] =  1.0000 mm\r\n\r\npitch[z] =  1.0000 mm\r\n\r\npitch[a] =  1.0000 "
               "mm\r\n\r\n"
               "Save the new pitch values?";
    }
};

TEST_F(MeasurePitchE2e, YesKeepsTheMeasuredPitchInTheController) {
    StartMeasure();
    ui::prompter().scriptAnswer(ui::Answer::Yes);
    Click(IDC_MEASURE_PITCH);
    ASSERT_TRUE(MeasureEnded());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, Result(" 1.2500", true));
    EXPECT_EQ(Boxes()[0].caption, "AutoPitch");
    EXPECT_EQ(Lines({"?autopitch", "!autopitch", "!cal", "!save"}),
              (std::vector<std::string>{"?autopitch", "!autopitch x 1", "!autopitch y 1", "!autopitch z 1",
                                        "!autopitch a 1", "!cal x", "!autopitch x 0", "!autopitch y 0",
                                        "!autopitch z 0", "!autopitch a 0", "!save"}));
    EXPECT_TRUE(Lines({"!pitch"}).empty());
    EXPECT_DOUBLE_EQ(g_AxisParams[0].Pitch, 1.25);
    EXPECT_EQ(std::stod(SimPitch(Sim(), 'x')), 1.25);
}

// An end-of-move status line in front of the replies to the measurement's questions (the
// error before it, the pitches before and after, the axes that measure theirs) is no
// answer: the measurement runs and ends as at rest.
TEST_F(MeasurePitchE2e, AnEndOfMoveLineInFrontOfItsQuestionsChangesNothing) {
    StartMeasure();
    for (const char* fault : {"?err:status", "?pitch:status", "?autopitch:status"})
        ASSERT_TRUE(Sim().addFault(fault));
    ui::prompter().scriptAnswer(ui::Answer::Yes);
    Click(IDC_MEASURE_PITCH);
    ASSERT_TRUE(MeasureEnded());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, Result(" 1.2500", true));
    EXPECT_EQ(Lines({"?autopitch", "!autopitch", "!cal", "!save"}),
              (std::vector<std::string>{"?autopitch", "!autopitch x 1", "!autopitch y 1", "!autopitch z 1",
                                        "!autopitch a 1", "!cal x", "!autopitch x 0", "!autopitch y 0",
                                        "!autopitch z 0", "!autopitch a 0", "!save"}));
    EXPECT_DOUBLE_EQ(g_AxisParams[0].Pitch, 1.25);
    EXPECT_EQ(std::stod(SimPitch(Sim(), 'x')), 1.25);
}

TEST_F(MeasurePitchE2e, NoWritesTheOldPitchOfTheMeasuredAxisBackThroughTheOpenedLock) {
    StartMeasure();
    Send("!lock 0 1\r");
    ui::prompter().scriptAnswer(ui::Answer::No);
    Click(IDC_MEASURE_PITCH);
    ASSERT_TRUE(MeasureEnded());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, Result(" 1.2500", true));
    // The old pitch is written back after the answer: wait until the simulator has it all.
    pumpUntil([this] { return Lines({"?lock", "!lock", "!pitch", "!save"}).size() >= 5; }, waits::Motion());
    EXPECT_EQ(Lines({"?lock", "!lock", "!pitch", "!save"}),
              (std::vector<std::string>{"!lock 0 1", "?lock 0", "!lock 0 0", "!pitch x 1", "!lock 0 1"}));
    EXPECT_EQ(std::stod(SimPitch(Sim(), 'x')), 1.0);
}

TEST_F(MeasurePitchE2e, ReleasingItAbortsTheCalAndWritesEveryOldPitchBack) {
    StartMeasure();
    Send("!secvel x 1\r");
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_MEASURE_PITCH);
    ASSERT_TRUE(pumpUntil([this] { return !Received({"!cal"}).empty(); }, waits::Motion()));
    Click(IDC_MEASURE_PITCH);
    ASSERT_TRUE(MeasureEnded());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(
        Boxes()[0].text,
        "Aborted! Currently used pitch:\r\n\r\npitch[x] =  1.0000 mm\r\n\r\npitch[y] =  1.0000 mm\r\n\r\n"
        "pitch[z] =  1.0000 mm\r\n\r\npitch[a] =  1.0000 mm\r\n\r\n");
    EXPECT_EQ(Boxes()[0].icon, ui::Icon::Error);
    EXPECT_EQ(Lines({"!pitch"}),
              (std::vector<std::string>{"!pitch x 1", "!pitch y 1", "!pitch z 1", "!pitch a 1"}));
}

TEST_F(MeasurePitchE2e, UnavailableOrBusyItPopsUpAtOnce) {
    StartMeasure();
    const double firmware = g_FirmwareVersion;
    g_FirmwareVersion = 1.30;
    Click(IDC_MEASURE_PITCH);
    EXPECT_FALSE(Page().isChecked(IDC_MEASURE_PITCH));
    g_FirmwareVersion = firmware;
    Page().check(IDC_RM, true);
    Click(IDC_MEASURE_PITCH);
    EXPECT_FALSE(Page().isChecked(IDC_MEASURE_PITCH));
    Page().check(IDC_RM, false);
    EXPECT_TRUE(Lines({"?autopitch", "!autopitch", "!cal"}).empty());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MeasurePitchE2e, APiezoStageMeasuresNeitherXNorY) {
    StartMeasure();
    g_PiezoStage = 1;
    CheckAxes({0, 1});
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_MEASURE_PITCH);
    g_PiezoStage = 0;
    ASSERT_EQ(Boxes().size(), 1u);
    // The selection left without X and Y is empty: no hint to the sequence.
    EXPECT_EQ(Boxes()[0].text, "No axis selected to measure.");
    EXPECT_EQ(Boxes()[0].caption, "Info");
    EXPECT_FALSE(Page().isChecked(IDC_MEASURE_PITCH));
    EXPECT_TRUE(Page().isItemEnabled(IDC_MEASURE_PITCH));
    EXPECT_EQ(g_PollingSuspended, 0);
    EXPECT_TRUE(Lines({"?autopitch", "!cal"}).empty());
}

// The boxes of Measure Pitch whose No or Cancel gives back what the measurement changed:
// the result's question (the old pitch of X goes back through the opened lock, and the
// axes of the CAL sequence their normal speeds), and,
// before the CAL, the question before Z and the CAL/RM speed warning (the measurement is
// switched off on every axis, the pitches in use are read for the "Aborted" box and
// written back). STOP, Esc and Close put each box away as that answer, and what it gives
// back reaches the controller all the same; the answer itself is the control.
TEST_F(MeasurePitchE2e, StopEscAndCloseOnItsBoxesGiveBackWhatNoAndCancelGiveBack) {
    struct Box {
        const char* name;
        std::function<void()> prepare;
        ui::Answer control;
        bool result;
    };
    const Box boxes[] = {
        {"the result",
         [] {
             g_ManualMoveSettings.UseCalRmVel = 1;
             g_ManualMoveSettings.VCal[0] = 5.0;
         },
         ui::Answer::No, true},
        {"the Z question",
         [] {
             g_ManualMoveSettings.CalibStep[2] = 4;
             CheckAxes({0, 2});
         },
         ui::Answer::Cancel, false},
        {"the speed warning",
         [] {
             g_ManualMoveSettings.UseCalRmVel = 1;
             g_ManualMoveSettings.VCal[0] = 30.0;
         },
         ui::Answer::Cancel, false},
    };
    enum class Way { Answer, Stop, Esc, Close };
    const char* const wayNames[] = {"its answer", "STOP", "Esc", "Close"};
    const std::string aborted =
        "Aborted! Currently used pitch:\r\n\r\npitch[x] =  1.0000 mm\r\n\r\npitch[y] =  1.0000 mm\r\n\r\n"
        "pitch[z] =  1.0000 mm\r\n\r\npitch[a] =  1.0000 mm\r\n\r\n";
    for (const Box& box : boxes) {
        for (const Way way : {Way::Answer, Way::Stop, Way::Esc, Way::Close}) {
            SCOPED_TRACE(std::string(box.name) + ", " + wayNames[static_cast<int>(way)]);
            ASSERT_NO_FATAL_FAILURE(StartMeasure());
            QApplication::setActiveWindow(dlg_.get());
            box.prepare();
            // Answered Yes unless the way out puts it away.
            ui::prompter().scriptAnswer(way == Way::Answer ? box.control : ui::Answer::Yes, [this, way] {
                if (way == Way::Stop) ClickAsUser(dlg_->item(IDC_STOP));
                if (way == Way::Esc) PressKey(dlg_->item(IDC_TREE), Qt::Key_Escape);
                if (way == Way::Close) ClickAsUser(dlg_->item(IDC_CLOSE));
            });
            // The "Aborted" box after the question; after Close no one is asked any more.
            if (!box.result && way != Way::Close) ui::prompter().scriptAnswer(ui::Answer::Ok);
            if (way == Way::Close) {
                QTimer::singleShot(0, dlg_.get(), [] { ClickAsUser(Page().item(IDC_MEASURE_PITCH)); });
                QTimer::singleShot(4 * waits::Motion(), dlg_.get(), [this] { dlg_->endDialog(-1); });
                EXPECT_EQ(dlg_->runModal(), 2);
            } else {
                ClickAsUser(Page().item(IDC_MEASURE_PITCH));
                ASSERT_TRUE(MeasureEnded());
            }
            std::vector<std::string> expected = {
                "!autopitch x 1", "!autopitch y 1", "!autopitch z 1", "!autopitch a 1", "!autopitch x 0",
                "!autopitch y 0", "!autopitch z 0", "!autopitch a 0", "?lock 0",        "!pitch x 1"};
            if (!box.result) expected.insert(expected.end(), {"!pitch y 1", "!pitch z 1", "!pitch a 1"});
            const auto journal = [this] { return Received({"!autopitch", "?lock", "!pitch"}); };
            // The controller has taken the lines of a program that closed once they are in its journal.
            EXPECT_TRUE(pumpUntil([&] { return journal().size() >= expected.size(); }, waits::Exchange()));
            EXPECT_EQ(journal(), expected);
            ASSERT_EQ(Boxes().size(), box.result ? 1u : 2u);
            EXPECT_EQ(Boxes().back().text, box.result ? Result(" 1.2500", true) : aborted);
            EXPECT_EQ(Received({"!cal"}).empty(), !box.result);
            const std::vector<std::string> speeds =
                box.result ? std::vector<std::string>{"!vel x 5", "!vel y 10", "!vel x 10", "!vel y 10"}
                           : std::vector<std::string>{};
            EXPECT_EQ(Received({"!vel"}), speeds);
            for (const char axis : {'x', 'y', 'z', 'a'})
                EXPECT_EQ(SimParam(Sim(), "autopitch", axis), "0") << axis;
            EXPECT_EQ(std::stod(SimPitch(Sim(), 'x')), 1.0);
            Close();
            sim_.reset();
            // The next program starts once the work STOP aborted is over.
            ASSERT_TRUE(pumpUntil([] { return !ui::heldStretchRunning(); }));
            ui::prompter().reset();
            ui::prompter().setMode(ui::Prompter::Mode::Scripted);
            g_ManualMoveSettings = ManualMoveSettings{};
        }
    }
}

// The new pitch is stored in the controller only with the velocities that follow it: while
// the controller does not give X's measuring unit, X's velocities cannot be given in it,
// and nothing is stored, so that the pitch and the velocities in the controller's memory
// still belong together. A box says why.
TEST_F(MeasurePitchE2e, ANewPitchIsNotStoredWithoutTheVelocitiesThatFollowIt) {
    StartMeasure();
    ForgetControllerUnits();
    Sim().addFault("?dim:none:once");
    ui::prompter().scriptAnswer(ui::Answer::Yes);
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_MEASURE_PITCH);
    ASSERT_TRUE(MeasureEnded());
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].text, Result(" 1.2500", true));
    EXPECT_EQ(
        Boxes()[1].text,
        "The new pitch values were not stored in the controller: the measuring unit of the X axis could "
        "not be read, so its velocities could not follow the new pitch.\n\nPlease check the velocities "
        "before you store the settings.");
    EXPECT_EQ(Boxes()[1].caption, "AutoPitch");
    EXPECT_TRUE(Lines({"!save"}).empty());
    EXPECT_EQ(std::stod(SimParam(Sim(), "pitch", 'x', "stored")), 1.0);
}

}  // namespace
