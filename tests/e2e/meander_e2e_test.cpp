// Meander runs over TCP through the real page and worker against the simulated
// controller: the standard and unidirectional rasters, swapped axes, an empty raster,
// endless runs, Z layers, the move back to the start position, the joystick, and the ends
// by Abort, STOP, leaving the page and a refused move.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "common/event_pump.h"
#include "core/settings.h"
#include "link/morva_thread.h"
#include "pages/axis/axis_setup_page.h"
#include "pages/position_list_input.h"
#include "pages/tools/meander_page.h"
#include "platform/ui/prompter.h"
#include "program_on_sim.h"

namespace {

using Lines = std::vector<std::string>;

// Fixture that drives the real page: a test opens it with a set of options, clicks its buttons and
// then reads what the simulated controller received. The settings are global, so they are put back
// to their defaults before and after each test and no option reaches the next one.
class MeanderRun : public ProgramOnSim {
  protected:
    void SetUp() override {
        ProgramOnSim::SetUp();
        Reset();
    }
    void TearDown() override {
        ProgramOnSim::TearDown();
        Reset();
    }
    // The cast assigns through a MeanderOptions reference, so only that part of the global
    // settings returns to its defaults.
    static void Reset() { static_cast<MeanderOptions&>(g_MeanderSettings) = MeanderOptions{}; }

    // The workbay controller (four axes) connected and the page shown with the options; the
    // journal starts empty.
    void Open(const MeanderOptions& options, SimSetup setup = SimSetup::Tcp("workbay")) {
        // The ASSERTs below return from Open alone. After a failed one the test body still goes
        // on, so later failures may only follow from the first.
        StartSim(std::move(setup));
        Start();
        Connect("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
        dlg_->SelectNode(kNodeMeander);
        ASSERT_EQ(g_CurrentPage, &g_MeanderPage);
        // Qt gives the keyboard focus only to widgets of the active window, and some tests check
        // which field has it.
        QApplication::setActiveWindow(dlg_.get());
        // The options are set while the page is already shown, so RefreshPage has to bring them
        // into its fields before Start is clicked.
        static_cast<MeanderOptions&>(g_MeanderSettings) = options;
        g_MeanderPage.RefreshPage();
        // The journal is cleared only once polling has stopped and the worker is done; otherwise
        // lines from connecting or polling could still arrive and be counted as part of the run.
        ASSERT_TRUE(StopPollingUntilWorkerDone());
        Sim().clearJournal();
        g_PollingSuspended = 0;
    }

    static ui::Page& Page() { return *g_MeanderPage.Window(); }
    static void Click(int id) { Page().itemAs<QAbstractButton>(id)->click(); }
    // The start button stays checked while a run goes on. Its state is therefore the sign of a
    // run, and a second click on it releases it.
    static bool Running() { return Page().isChecked(IDC_MEANDER_START); }
    void WaitEnd() {
        // Waits for both the worker and the start button, as the page is only ready for checks
        // when both have finished.
        ASSERT_TRUE(
            pumpUntilWorkerDone(waits::Motion(), [] { return !Running(); }));
    }
    // The motion commands the controller received.
    Lines Moves() {
        Lines moves;
        // rfind with position 0 can match only at the beginning of the line. The prefix takes in
        // relative (!mor) and absolute (!moa) moves and leaves out queries, joystick and trigger
        // lines.
        for (const std::string& line : Journal())
            if (line.rfind("!mo", 0) == 0) moves.push_back(line);
        return moves;
    }
    // Compares whole lines, so "!trig 1" does not count "!trigger", nor "!encpos 0" the line
    // "!encpos a 0".
    std::size_t Count(const std::string& line) {
        std::size_t n = 0;
        for (const std::string& l : Journal()) n += l == line ? 1 : 0;
        return n;
    }
};

// countX is the number of steps in a line, countY the number of line changes: 2 gives three lines,
// 0 gives one and -1 gives none. Options not set here keep their defaults.
MeanderOptions Raster(int countX, int countY, double lenX, double lenY) {
    MeanderOptions o;
    o.CountX = countX;
    o.CountY = countY;
    o.LenX = lenX;
    o.LenY = lenY;
    o.UpdateStatusPos = 0;
    return o;
}

TEST_F(MeanderRun, AStandardRasterRunsItsLinesBackAndForthAndShowsItsProgress) {
    Open(Raster(3, 2, 1, 0.5));
    Click(IDC_MEANDER_START);
    // The last line's steps take long enough to see the progress of its last step.
    ASSERT_TRUE(pumpUntil(
        [] {
            // The Y total is the number of line changes, so it reads 2 although three lines are
            // run.
            return Page().itemText(IDC_MEANDER_PROGRESS_X) == "3 / 3" &&
                   Page().itemText(IDC_MEANDER_PROGRESS_Y) == "2 / 2";
        },
        waits::Motion()));
    WaitEnd();
    // Three lines of three steps with two line changes give 11 moves. The middle line runs with
    // -1, so the third starts again at x 0 and the run ends at x 3, y 1.
    const Lines forward(3, "!mor x 1");
    Lines expected = forward;
    expected.push_back("!mor y 0.5");
    expected.insert(expected.end(), 3, "!mor x -1");
    expected.push_back("!mor y 0.5");
    expected.insert(expected.end(), forward.begin(), forward.end());
    EXPECT_EQ(Moves(), expected);
    EXPECT_EQ(Page().itemText(IDC_MEANDER_PROGRESS_X), "");
    EXPECT_TRUE(Page().isItemEnabled(IDC_MEANDER_MODE_AUTO));
    EXPECT_FALSE(Page().isItemEnabled(IDC_MEANDER_ABORT));
    // The joystick was on: off during the run, on again afterwards; the encoder display
    // flags are read, cleared and restored before the first move.
    EXPECT_EQ(Count("!joy 0"), 1u);
    EXPECT_EQ(Count("!joy 2"), 1u);
    const Lines journal = Journal();
    // Gives the index of the first such line, or the journal's size if there is none. A missing
    // line on the left of EXPECT_LT thus fails the check instead of passing it.
    const auto at = [&journal](const std::string& line) {
        return std::find(journal.begin(), journal.end(), line) - journal.begin();
    };
    EXPECT_EQ(Count("!encpos 0"), 1u);
    EXPECT_EQ(Count("!encpos a 0"), 1u);
    EXPECT_LT(at("?encpos -1"), at("!encpos 0"));
    EXPECT_LT(at("!encpos a 0"), at("!mor x 1"));
}

TEST_F(MeanderRun, AUnidirectionalRasterRunsUpToEachLineFromPositionB) {
    MeanderOptions o = Raster(2, 1, 0.25, 0.5);
    o.Unidir = 1;
    o.PosB = 0.5;
    Open(o);
    Click(IDC_MEANDER_START);
    WaitEnd();
    // Steps are absolute here: 0.25 and 0.5 on the first line. The line change goes to x -0.5,
    // which is the line's start 0 less PosB 0.5, and to y 0.5. The relative move of 0.5 then comes
    // up to x 0, so both lines are stepped in the same direction.
    EXPECT_EQ(Moves(), (Lines{"!moa x 0.25", "!moa x 0.5", "!moa -0.5 0.5", "!mor x 0.5", "!moa x 0.25",
                              "!moa x 0.5"}));
}

TEST_F(MeanderRun, SwappedAxesStepAlongYAndChangeLinesAlongX) {
    MeanderOptions o = Raster(2, 1, 0.25, 0.5);
    o.SwapXY = 1;
    Open(o);
    Click(IDC_MEANDER_START);
    WaitEnd();
    // The lengths keep their roles and only the axes change: LenX 0.25 is now the step along Y,
    // LenY 0.5 the line change along X. The second line still runs backwards.
    EXPECT_EQ(Moves(), (Lines{"!mor y 0.25", "!mor y 0.25", "!mor x 0.5", "!mor y -0.25", "!mor y -0.25"}));
}

TEST_F(MeanderRun, WithoutLinesOnlyTheReturnToTheStartIsMade) {
    // A countY of 0 would still run one line, so it takes -1 to have none. The run starts at 0 0,
    // which makes the return "!moa 0 0".
    MeanderOptions o = Raster(3, -1, 0.25, 0.5);
    o.MoveBackToStartPos = 1;
    Open(o);
    Click(IDC_MEANDER_START);
    WaitEnd();
    EXPECT_EQ(Moves(), (Lines{"!moa 0 0"}));
}

TEST_F(MeanderRun, ZLayersAreOneZStepApartAndZReturnsAfterTheLast) {
    MeanderOptions o = Raster(1, 0, 0.25, 0.5);
    o.MoveBackToStartPos = 1;
    o.CountZ = 2;
    o.LenZ = 0.5;
    Open(o);
    Click(IDC_MEANDER_START);
    WaitEnd();
    const Lines layer = {"!mor x 0.25", "!moa 0 0"};
    Lines expected;
    // CountZ counts the steps between layers, so 2 gives three layers at z 0, 0.5 and 1. X and Y
    // return after each layer; after the last one Z goes back to 0 instead of taking another step.
    for (int i = 0; i < 3; ++i) {
        expected.insert(expected.end(), layer.begin(), layer.end());
        expected.push_back(i < 2 ? "!mor z 0.5" : "!moa z 0");
    }
    EXPECT_EQ(Moves(), expected);
}

TEST_F(MeanderRun, AnEndlessRunRepeatsUntilStartIsReleased) {
    MeanderOptions o = Raster(1, 0, 0.25, 0.5);
    o.EndlessLoop = 1;
    Open(o);
    // MoveBackToStartPos was not set: the endless option alone checks the return box, since each
    // pass has to begin where the last one did.
    EXPECT_TRUE(Page().isChecked(IDC_MEANDER_RETURN));
    Click(IDC_MEANDER_START);
    ASSERT_TRUE(pumpUntil([this] { return Count("!moa 0 0") >= 3; }, waits::Motion()));
    // The second click releases the start button, which ends the endless run.
    Click(IDC_MEANDER_START);
    WaitEnd();
    const Lines moves = Moves();
    ASSERT_GE(moves.size(), 6u);
    // One pass is two moves, a step and the return, so three passes give at least 6. The moves are
    // checked in pairs.
    for (std::size_t i = 0; i + 1 < moves.size(); i += 2) {
        EXPECT_EQ(moves[i], "!mor x 0.25");
        EXPECT_EQ(moves[i + 1], "!moa 0 0");
    }
}

TEST_F(MeanderRun, StepThroughWaitsForNextAndReturnToStartNowMovesBack) {
    MeanderOptions o = Raster(2, 0, 0.25, 0.5);
    o.WaitForKey = 1;
    Open(o);
    Click(IDC_MEANDER_START);
    EXPECT_TRUE(Page().isItemEnabled(IDC_MEANDER_NEXT));
    // No step has been made yet, so there is none to go back to.
    EXPECT_FALSE(Page().isItemEnabled(IDC_MEANDER_PREVIOUS));
    for (std::size_t n = 1; n <= 2; ++n) {
        Click(IDC_MEANDER_NEXT);
        // Each click on Next lets one step go. Its move must be in the journal before the next
        // click, or two clicks could fall into the same wait.
        ASSERT_TRUE(pumpUntil([&] { return Moves().size() >= n; }, waits::Motion()));
    }
    WaitEnd();
    EXPECT_EQ(Moves(), (Lines{"!mor x 0.25", "!mor x 0.25"}));
    // The menu choice is scripted before the right click, because the press is what opens the
    // menu.
    ui::prompter().scriptPopup(ID_MEANDER_RETURN_TO_START);
    auto* box = Page().itemAs<QAbstractButton>(IDC_MEANDER_RETURN);
    poslist_input::Mouse(box, QEvent::MouseButtonPress, QPoint(3, 3), Qt::RightButton);
    ASSERT_EQ(ui::prompter().popups().size(), 1u);
    // This return names all four axes of the controller, unlike the "!moa 0 0" a run sends for X
    // and Y.
    ASSERT_TRUE(pumpUntil([this] { return Count("!moa 0 0 0 0") == 1; }, waits::Motion()));
}

TEST_F(MeanderRun, ARefusedMoveShowsItsErrorAndEndsTheRun) {
    Open(Raster(3, 0, 0.25, 0.5));
    // The steps would end at 0.25, 0.5 and 0.75, so the third goes past the limit of 0.6 and is
    // refused. The journal holds it all the same, as it was sent.
    Send("!lim x -1 0.6\r");
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_MEANDER_START);
    WaitEnd();
    ASSERT_EQ(ui::prompter().messages().size(), 1u);
    EXPECT_EQ(ui::prompter().messages()[0].text, "Error executing move.");
    EXPECT_EQ(ui::prompter().messages()[0].caption, "Error");
    EXPECT_EQ(Moves(), (Lines{"!mor x 0.25", "!mor x 0.25", "!mor x 0.25"}));
}

TEST_F(MeanderRun, WithoutTriggerModeTheRunWarnsOnceAndStillPulsesAfterEachStep) {
    MeanderOptions o = Raster(2, 0, 0.25, 0.5);
    o.AttachIO = 1;
    o.Io.OptionOutput = 1;
    // The controller answers the trigger question with 0, so the run warns and leaves out "!trigm
    // 102".
    Open(o, SimSetup::Tcp("workbay").Fault("?configtrigger:reply=0"));
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_MEANDER_START);
    WaitEnd();
    ASSERT_EQ(ui::prompter().messages().size(), 1u);
    EXPECT_EQ(ui::prompter().messages()[0].text, "Warning: Morva Trigger function not enabled!");
    EXPECT_EQ(ui::prompter().messages()[0].caption, "Meander Warning");
    EXPECT_EQ(Count("!trigm 102"), 0u);
    // One pulse as the layer begins, one after each step.
    EXPECT_EQ(Count("!trigger"), 3u);
    EXPECT_EQ(Moves(), (Lines{"!mor x 0.25", "!mor x 0.25"}));
}

TEST_F(MeanderRun, WithTriggerModeTheOutputIsSetUp) {
    MeanderOptions o = Raster(1, 0, 0.25, 0.5);
    o.AttachIO = 1;
    o.Io.OptionOutput = 1;
    Open(o);
    Click(IDC_MEANDER_START);
    WaitEnd();
    EXPECT_TRUE(ui::prompter().messages().empty());
    EXPECT_EQ(Count("!trigm 102"), 1u);
    EXPECT_EQ(Count("!trig 1"), 1u);
    // One pulse as the layer begins and one after the single step.
    EXPECT_EQ(Count("!trigger"), 2u);
}

// An end-of-move status line in front of the replies to the run's own questions (the
// encoder display flags, the trigger output's configuration) is no answer: the run goes as
// at rest.
TEST_F(MeanderRun, AnEndOfMoveLineInFrontOfTheRunsQuestionsChangesNothing) {
    MeanderOptions o = Raster(1, 0, 0.25, 0.5);
    o.AttachIO = 1;
    o.Io.OptionOutput = 1;
    // The options are those of the test with trigger mode, so the same trigger lines have to
    // appear in the same numbers.
    Open(o, SimSetup::Tcp("workbay").Fault("?encpos:status").Fault("?configtrigger:status"));
    Click(IDC_MEANDER_START);
    WaitEnd();
    EXPECT_TRUE(ui::prompter().messages().empty());
    EXPECT_EQ(Moves(), (Lines{"!mor x 0.25"}));
    EXPECT_EQ(Count("!encpos 0"), 1u);
    EXPECT_EQ(Count("!trigm 102"), 1u);
    EXPECT_EQ(Count("!trig 1"), 1u);
    EXPECT_EQ(Count("!trigger"), 2u);
}

// Steps and lengths that are no numbers start no run; the field is named and gets the focus,
// and the settings keep their values.
TEST_F(MeanderRun, StepsOrLengthsThatAreNoNumbersStartNoRun) {
    Open(Raster(2, 0, 0.25, 0.5));
    const std::pair<int, const char*> typed[] = {{IDC_MEANDER_COUNT_X, "ab"}, {IDC_MEANDER_LEN_X, "xyz"}};
    for (const auto& [field, text] : typed) {
        // The valid text is put back after each case; otherwise the bad count would still stop the
        // next case and the length would never be reached.
        const std::string shown = Page().itemText(field);
        Page().setItemText(field, text);
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        Click(IDC_MEANDER_START);
        EXPECT_FALSE(Running());
        ASSERT_FALSE(ui::prompter().messages().empty());
        EXPECT_NE(ui::prompter().messages().back().text.find(std::string(": \"") + text + "\" is not a number."),
                  std::string::npos)
            << ui::prompter().messages().back().text;
        EXPECT_EQ(Page().focusedItem(), field);
        EXPECT_EQ(g_MeanderSettings.CountX, 2);
        EXPECT_EQ(g_MeanderSettings.LenX, 0.25);
        Page().setItemText(field, shown);
    }
    // The first message, from the step count, is checked in full; the loop compares only the part
    // that both cases share.
    EXPECT_EQ(ui::prompter().messages()[0].text,
              "Meander, Amount of steps in X: \"ab\" is not a number.\n\nNothing was done. Please enter a "
              "number.");
    // With the fields restored the same page runs normally, so a refused start leaves nothing
    // behind that blocks the next one.
    Click(IDC_MEANDER_START);
    WaitEnd();
    EXPECT_EQ(Moves(), (Lines{"!mor x 0.25", "!mor x 0.25"}));
}

// A unit chosen on an axis page and not yet written keeps a run that moves that axis from
// starting, in every language, with the axis named; a run that leaves the axis alone goes.
TEST_F(MeanderRun, AUnitNotYetWrittenStartsNoRunThatMovesItsAxis) {
    Open(Raster(2, 0, 0.5, 0.5));
    struct Case {
        // Counted from 0 for X, 1 for Y and 2 for Z.
        int axis;
        // Typed into the Z count. Z is moved only when this is not 0, which decides between the
        // last two cases.
        int layers;
        // 0 is English, 1 German and 2 French, as the expected texts show.
        int language;
        const char* box;  // nullptr: the run goes
    };
    // Y blocks the run even though the raster has no line change. A pending Z unit blocks it with
    // one layer step and lets it go with none.
    const Case cases[] = {
        {1, 0, 0,
         "Y axis: the measuring unit \"µm\" chosen on its axis page has not been written to the controller, "
         "which still uses \"mm\".\n\nNothing was done. Please write the unit to the controller first "
         "(\"Write to Controller\")."},
        {0, 0, 2,
         "Axe X : l'unité de mesure « µm » choisie sur sa page d'axe n'a pas encore été écrite dans le "
         "contrôleur, qui utilise toujours « mm ».\n\nRien n'a été exécuté. Veuillez d'abord écrire l'unité "
         "dans le contrôleur (« Envoyer paramètres »)."},
        {2, 1, 1,
         "Z-Achse: Die auf ihrer Achsenseite gewählte Maßeinheit „µm“ wurde noch nicht an die Steuerung "
         "gesendet, die Steuerung verwendet noch „mm“.\n\nEs wurde nichts ausgeführt. Bitte senden Sie die "
         "Einheit zuerst an die Steuerung („An Steuerung senden“)."},
        {2, 0, 0, nullptr},
    };
    const auto chooseUnit = [this](int axis, int unit) {
        dlg_->SelectNode(kNodeFirstAxis + axis);
        auto* combo = g_DialogAxisSetup.Window()->itemAs<QComboBox>(IDC_AXIS_UNIT);
        combo->setCurrentIndex(unit);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
        // signal is sent by hand.
        Q_EMIT combo->activated(unit);
        ASSERT_EQ(g_AxisParams[axis].Dimension, unit);
        dlg_->SelectNode(kNodeMeander);
    };
    for (const Case& c : cases) {
        // Unit 1 is µm while the controller still has mm, so the axis now has a choice that is not
        // written.
        chooseUnit(c.axis, 1);
        g_Language = c.language;
        Page().setItemText(IDC_MEANDER_COUNT_Z, std::to_string(c.layers));
        // Messages add up over the cases, so a new box shows only as a difference from this
        // number.
        const std::size_t boxes = ui::prompter().messages().size();
        Sim().clearJournal();
        if (c.box != nullptr) ui::prompter().scriptAnswer(ui::Answer::Ok);
        Click(IDC_MEANDER_START);
        if (c.box != nullptr) {
            EXPECT_FALSE(Running());
            ASSERT_EQ(ui::prompter().messages().size(), boxes + 1) << c.axis;
            EXPECT_EQ(ui::prompter().messages().back().text, c.box);
            EXPECT_TRUE(Moves().empty()) << c.axis;
        } else {
            WaitEnd();
            EXPECT_EQ(Moves(), (Lines{"!mor x 0.5", "!mor x 0.5"}));
            EXPECT_EQ(ui::prompter().messages().size(), boxes);
        }
        g_Language = 0;
        // Unit 2 is mm, which the controller uses, so this axis no longer blocks and the next case
        // depends on its own axis alone. The language is back at 0 before the pages change.
        chooseUnit(c.axis, 2);
    }
}

// A count, length or pause out of its range starts no run: the field is named with its
// range, and no line the controller could not take goes out.
TEST_F(MeanderRun, ValuesOutOfTheirRangeStartNoRun) {
    Open(Raster(2, 0, 0.25, 0.5));
    struct Case {
        int field;
        const char* text;
        const char* box;
    };
    // The bad values lie beyond the limits in different ways: 40000 is above 32767, 1e999 is too
    // large even for a double yet is reported as out of range and not as no number, and a pause
    // may not be negative.
    const Case cases[] = {
        {IDC_MEANDER_COUNT_X, "40000",
         "Meander, Amount of steps in X: \"40000\" is outside the range -32768 to 32767."},
        {IDC_MEANDER_LEN_X, "1e999",
         "Meander, Step length X: \"1e999\" is outside the range -1000000000 to 1000000000."},
        {IDC_MEANDER_LEN_Y, "-99999999999999999999",
         "Meander, Step length Y: \"-99999999999999999999\" is outside the range -1000000000 to 1000000000."},
        {IDC_MEANDER_PAUSE, "-1", "Meander: \"-1\" is outside the range 0 to 100000."},
    };
    for (const Case& c : cases) {
        const std::string shown = Page().itemText(c.field);
        Page().setItemText(c.field, c.text);
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        Click(IDC_MEANDER_START);
        EXPECT_FALSE(Running());
        ASSERT_FALSE(ui::prompter().messages().empty());
        EXPECT_EQ(ui::prompter().messages().back().text,
                  std::string(c.box) + "\n\nNothing was done. Please enter a number in this range.");
        EXPECT_EQ(Page().focusedItem(), c.field);
        Page().setItemText(c.field, shown);
    }
    EXPECT_EQ(g_MeanderSettings.CountX, 2);
    EXPECT_EQ(g_MeanderSettings.LenX, 0.25);
    EXPECT_TRUE(Moves().empty());
    // A tiny length is within the range, so the run goes. It is sent as a plain 0, without an
    // exponent.
    Page().setItemText(IDC_MEANDER_LEN_X, "1e-300");
    Click(IDC_MEANDER_START);
    WaitEnd();
    EXPECT_EQ(Moves(), (Lines{"!mor x 0", "!mor x 0"}));
}

// The page shows the positions again after a run that showed them, as when it was shown.
TEST_F(MeanderRun, ARunThatShowedThePositionsLeavesThemShown) {
    MeanderOptions o = Raster(1, 0, 0.25, 0.5);
    // Raster switches this option off, so it has to be set again here.
    o.UpdateStatusPos = 1;
    Open(o);
    EXPECT_EQ(g_SidePanelType, kDisplayLive);
    Click(IDC_MEANDER_START);
    WaitEnd();
    EXPECT_EQ(g_SidePanelType, kDisplayLive);
}

// How a waiting run is ended: the page's Abort, the main window's STOP, leaving the page.
enum class Ending { Abort, Stop, Leave };

// Joins the fixture with a parameter, so that one test body runs once for each way of ending.
class MeanderRunEnds : public MeanderRun, public ::testing::WithParamInterface<Ending> {};

TEST_P(MeanderRunEnds, TheRunEndsAndThePageIsReset) {
    MeanderOptions o = Raster(3, 0, 0.25, 0.5);
    o.WaitForKey = 1;
    Open(o);
    Click(IDC_MEANDER_START);
    Click(IDC_MEANDER_NEXT);
    // The run must have made its first step and be waiting for Next when it is ended. Two of the
    // three steps are then still open, and the count of 1 below shows that neither was made.
    ASSERT_TRUE(pumpUntil([this] { return Moves().size() == 1; }, waits::Motion()));
    if (GetParam() == Ending::Abort) Click(IDC_MEANDER_ABORT);
    if (GetParam() == Ending::Stop) dlg_->StopAll();
    if (GetParam() == Ending::Leave) dlg_->SelectNode(kNodeManualMove);
    WaitEnd();
    EXPECT_FALSE(Page().isChecked(IDC_MEANDER_ABORT));
    EXPECT_FALSE(Page().isItemEnabled(IDC_MEANDER_NEXT));
    EXPECT_TRUE(Page().isItemEnabled(IDC_MEANDER_COUNT_X));
    EXPECT_EQ(Moves().size(), 1u);
    // The joystick the run found on and switched off is on again, however the run ended.
    EXPECT_EQ(Count("!joy 0"), 1u);
    // The joystick command may reach the controller after the start button is released, so it is
    // waited for and not checked at once.
    EXPECT_TRUE(pumpUntil([this] { return Count("!joy 2") == 1; }, waits::Exchange()));
}

// Gives the readable end of each test's name. GoogleTest needs these to be unique and made of
// letters, digits or underscores.
std::string EndingName(const ::testing::TestParamInfo<Ending>& info) {
    if (info.param == Ending::Abort) return "Abort";
    return info.param == Ending::Stop ? "Stop" : "Leave";
}

INSTANTIATE_TEST_SUITE_P(Ends, MeanderRunEnds, ::testing::Values(Ending::Abort, Ending::Stop, Ending::Leave),
                         EndingName);

}  // namespace
