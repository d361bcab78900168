// Position list runs over TCP through the real page and worker against the simulated
// controller: automatic passes, step-through with "<" and ">", a jump by double click,
// steps released by an input-device key or an AUX input, the stop key, Abort and STOP,
// and a refused move.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "common/event_pump.h"
#include "common/mouse_click.h"
#include "core/settings.h"
#include "link/morva_thread.h"
#include "link/worker_messages.h"
#include "move_end_steps.h"
#include "pages/position_list_input.h"
#include "pages/tools/position_list_page.h"
#include "platform/ui/prompter.h"
#include "program_on_sim.h"

namespace {

class PositionListRun : public ProgramOnSim {
  protected:
    void SetUp() override {
        ProgramOnSim::SetUp();
        Reset();
    }
    void TearDown() override {
        ProgramOnSim::TearDown();
        Reset();
    }
    static void Reset() {
        static_cast<PositionListOptions&>(g_PositionListSettings) = PositionListOptions{};
        g_Settings.TimeStamp = 0;
    }

    // The workbay controller connected, the page shown with rows of X targets 1, 2, 3, ...
    // (Y 0) and the options set; the journal starts empty.
    void Open(int rows, const PositionListOptions& options, SimSetup setup = SimSetup::Tcp("workbay")) {
        StartSim(std::move(setup));
        Start();
        Connect("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
        dlg_->SelectNode(kNodePositionList);
        ASSERT_EQ(g_CurrentPage, &g_PositionListPage);
        QApplication::setActiveWindow(dlg_.get());
        for (int i = 0; i < rows; ++i) g_PositionListPage.SetPositionRow(0, -1, 2, 0.2 * (i + 1), 0, 0, 0);
        static_cast<PositionListOptions&>(g_PositionListSettings) = options;
        g_PositionListPage.ShowSettings();
        ASSERT_TRUE(StopPollingUntilWorkerDone());
        Sim().clearJournal();
        g_PollingSuspended = 0;
    }

    static ui::Page& Page() { return *g_PositionListPage.Window(); }
    static void Click(int id) { Page().itemAs<QAbstractButton>(id)->click(); }
    static bool Running() { return Page().isChecked(IDC_POSLIST_START); }

    // The rows (1-based) the absolute moves went to, from their X targets.
    std::vector<int> Visited() {
        std::vector<int> rows;
        for (const std::string& line : Journal()) {
            if (line.rfind("!moa ", 0) != 0) continue;
            const std::size_t x = line.rfind("!moa ") + 5;
            rows.push_back(static_cast<int>(std::strtod(line.c_str() + x, nullptr) / 0.2 + 0.5));
        }
        return rows;
    }
    std::size_t Count(const std::string& line) {
        std::size_t n = 0;
        for (const std::string& l : Journal()) n += l == line ? 1 : 0;
        return n;
    }
    void WaitVisits(std::size_t n) {
        ASSERT_TRUE(pumpUntil([&] { return Visited().size() >= n; }, waits::Motion())) << Visited().size();
    }
    // Start released and the worker out of the run: it releases the button on its way out,
    // and until it is out the page takes a double click as one during the run.
    void WaitEnd() {
        ASSERT_TRUE(
            pumpUntil([] { return !Running() && g_WorkerThread->m_nCurrentMsg != WM_TASK_RUN_POSLIST; },
                      waits::Motion()));
    }
    // Presses "<" or ">" and waits for the move it releases.
    void Step(int id) {
        const std::size_t before = Visited().size();
        Click(id);
        WaitVisits(before + 1);
    }
};

PositionListOptions Automatic(int loops) {
    PositionListOptions o;
    o.Loops = loops;
    return o;
}

PositionListOptions Stepping(int loops) {
    PositionListOptions o;
    o.Loops = loops;
    o.WaitForKey = 1;
    return o;
}

PositionListOptions Attached(int input) {
    PositionListOptions o;
    o.Loops = 0;
    o.AttachIO = 1;
    o.Io.OptionInput = input;
    return o;
}

TEST_F(PositionListRun, AnAutomaticRunMakesItsPassesAndCountsThem) {
    Open(3, Automatic(2));
    Click(IDC_POSLIST_START);
    WaitEnd();
    EXPECT_EQ(Visited(), (std::vector<int>{1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(Page().itemText(IDC_POSLIST_COUNTER), "2");
    EXPECT_FALSE(Page().isItemEnabled(IDC_POSLIST_ABORT));
}

// A list file's row with a value blanked, shorter than the list's other row, would hand the
// values after the gap to the axes before theirs (X 30, Z 1.5, A 2.75 moved as X 30, Y 1.5,
// Z 2.75): the file is refused by its line, and Start runs the list loaded before.
TEST_F(PositionListRun, AFileRowWithAValueBlankedIsRefusedAndStartRunsTheListBefore) {
    Open(3, Automatic(1));
    const std::string path = SettingsPath("blanked.qpl");
    WriteFile(path, "   30.0000" + std::string(11, ' ') +
                        "     1.5000     2.7500\r\n"
                        "    1.0000     2.0000     3.0000     4.0000\r\n");
    ui::prompter().scriptFile(path);
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_POSLIST_LOAD);
    std::vector<std::string> texts;
    for (const ui::MessageRequest& m : ui::prompter().messages()) texts.push_back(m.text);
    EXPECT_EQ(texts, std::vector<std::string>{
                         "The list was not loaded: line 1 of the file is no row of positions."});
    Click(IDC_POSLIST_START);
    WaitEnd();
    EXPECT_EQ(Visited(), (std::vector<int>{1, 2, 3}));
}

TEST_F(PositionListRun, StepThroughStopsAtTheEndsOfTheList) {
    Open(3, Stepping(0));
    Click(IDC_POSLIST_START);
    for (int i = 0; i < 3; ++i) Step(IDC_POSLIST_NEXT);
    // ">" past the last row and "<" before the first row do nothing.
    Click(IDC_POSLIST_NEXT);
    Step(IDC_POSLIST_PREVIOUS);
    Step(IDC_POSLIST_PREVIOUS);
    Click(IDC_POSLIST_PREVIOUS);
    Step(IDC_POSLIST_NEXT);
    EXPECT_EQ(Visited(), (std::vector<int>{1, 2, 3, 2, 1, 2}));
    Click(IDC_POSLIST_START);
    WaitEnd();
}

TEST_F(PositionListRun, WithLoopsMinusOnePreviousOnTheFirstRowGoesToTheLast) {
    Open(3, Stepping(-1));
    Click(IDC_POSLIST_START);
    Step(IDC_POSLIST_NEXT);
    Step(IDC_POSLIST_PREVIOUS);
    EXPECT_EQ(Visited(), (std::vector<int>{1, 3}));
    Click(IDC_POSLIST_ABORT);
    WaitEnd();
}

TEST_F(PositionListRun, ADoubleClickJumpsToItsRowAndNextGoesOnFromThere) {
    Open(9, Stepping(0));
    Click(IDC_POSLIST_START);
    Step(IDC_POSLIST_NEXT);
    g_PositionListPage.List().SelectRow(6);
    g_PositionListPage.MoveToSelectedRow();
    WaitVisits(2);
    Step(IDC_POSLIST_NEXT);
    EXPECT_EQ(Visited(), (std::vector<int>{1, 7, 8}));
    Click(IDC_POSLIST_START);
    WaitEnd();
}

// A step released by an input: the input device's key F1 with edge detection, or AUX
// input 3 (adigin 3) active high without it.
struct InputCase {
    const char* name;
    int option;
    int line;
    int edge;
};

class PositionListRunInputs : public PositionListRun, public ::testing::WithParamInterface<InputCase> {
  protected:
    void SetInput(bool on) {
        const InputCase& c = GetParam();
        if (c.option == 2) {
            Sim().setHdiKey(c.line, on);
        } else {
            Sim().setAuxInput(c.line, on);
        }
    }
    std::size_t Polls() { return Count(GetParam().option == 2 ? "key" : "adigin 3"); }
    void WaitPolls(std::size_t more) {
        const std::size_t n = Polls() + more;
        ASSERT_TRUE(pumpUntil([&] { return Polls() >= n; }, waits::Exchange()));
    }
};

TEST_P(PositionListRunInputs, TheInputReleasesTheStep) {
    const InputCase& c = GetParam();
    PositionListOptions o = Attached(c.option);
    o.Io.HdiKey = 1;
    o.Io.HdiKey2 = 2;
    o.Io.AuxIoIn = 2;
    o.Io.IoInPol = 1;
    o.Io.Edge = c.edge;
    Open(3, o);
    // An input already active at the start releases a step only without edge detection.
    SetInput(true);
    Click(IDC_POSLIST_START);
    if (c.edge != 0) {
        WaitPolls(3);
        EXPECT_TRUE(Visited().empty());
        SetInput(false);
        WaitPolls(3);
        SetInput(true);
    }
    WaitVisits(1);
    SetInput(false);
    WaitPolls(3);
    SetInput(true);
    WaitVisits(2);
    SetInput(false);
    Click(IDC_POSLIST_ABORT);
    WaitEnd();
    // A level keeps releasing steps while it is held, so a slow test may see one more.
    std::vector<int> visited = Visited();
    if (c.edge == 0 && visited.size() > 2) visited.resize(2);
    EXPECT_EQ(visited, (std::vector<int>{1, 2}));
}

INSTANTIATE_TEST_SUITE_P(Inputs, PositionListRunInputs,
                         ::testing::Values(InputCase{"HdiKeyWithEdge", 2, 1, 1},
                                           InputCase{"AuxInputLevel", 3, 3, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PositionListRun, TheBackKeyStepsBackAndNotBeforeTheFirstRow) {
    PositionListOptions o = Attached(2);
    o.Io.HdiKey = 1;
    o.Io.HdiKey2 = 2;
    o.Io.Edge = 1;
    Open(3, o);
    Click(IDC_POSLIST_START);
    // With edge detection a key counts once it has been seen released.
    const auto press = [this](int key, std::size_t visits) {
        const std::size_t polls = Count("key");
        ASSERT_TRUE(pumpUntil([&] { return Count("key") >= polls + 2; }, waits::Exchange()));
        Sim().setHdiKey(key, true);
        WaitVisits(visits);
        Sim().setHdiKey(key, false);
    };
    press(1, 1);
    press(1, 2);
    press(2, 3);
    // Back on the first row stays there.
    const std::size_t polls = Count("key");
    Sim().setHdiKey(2, true);
    ASSERT_TRUE(pumpUntil([&] { return Count("key") >= polls + 10; }, waits::Exchange()));
    Sim().setHdiKey(2, false);
    Click(IDC_POSLIST_ABORT);
    WaitEnd();
    EXPECT_EQ(Visited(), (std::vector<int>{1, 2, 1}));
}

TEST_F(PositionListRun, TheStopKeyStopsAMoveOnceAndNextApproachesTheSameRowAgain) {
    PositionListOptions o = Attached(2);
    o.Io.HdiKey = 1;
    o.Io.HdiStopKey = 3;
    o.Io.Edge = 1;
    Open(0, o);
    g_PositionListPage.SetPositionRow(0, -1, 1, 5, 0, 0, 0);
    g_PositionListPage.SetPositionRow(0, -1, 1, 0.2, 0, 0, 0);
    Click(IDC_POSLIST_START);
    ASSERT_TRUE(pumpUntil([&] { return Count("key") >= 2; }, waits::Exchange()));
    Sim().setHdiKey(1, true);
    ASSERT_TRUE(pumpUntil([&] { return Count("key3") >= 1; }, waits::Exchange()));
    Sim().setHdiKey(1, false);
    Sim().setHdiKey(3, true);
    ASSERT_TRUE(
        pumpUntil([] { return g_PositionListPage.StatePicture() == kPicListStopped; }, waits::Motion()));
    // The journal is written a little after the line arrives.
    ASSERT_TRUE(pumpUntil([&] { return Count("!a") == 1; }, waits::Exchange()));
    // The stop key still held when the next move starts does not stop it.
    const std::size_t polls = Count("key");
    ASSERT_TRUE(pumpUntil([&] { return Count("key") >= polls + 3; }, waits::Motion()));
    Sim().setHdiKey(1, true);
    ASSERT_TRUE(
        pumpUntil([] { return g_PositionListPage.StatePicture() == kPicListArrived; }, waits::Motion()));
    Sim().setHdiKey(1, false);
    EXPECT_EQ(Count("!a"), 1u);
    Click(IDC_POSLIST_ABORT);
    WaitEnd();
    std::vector<std::string> moves;
    for (const std::string& line : Journal())
        if (line.rfind("!moa", 0) == 0) moves.push_back(line);
    EXPECT_EQ(moves, (std::vector<std::string>{"!moa 5 0 0 0", "!moa 5 0 0 0"}));
    EXPECT_EQ(Count("!autostatus 1"), 2u);
}

// The stop-key move has arrived only on the line in which its axes have stopped: the end of
// another axis's move that comes while X still runs starts no next step of the run.
TEST_F(PositionListRun, TheStopKeyMoveArrivesOnlyOnceItsAxesHaveStopped) {
    PositionListOptions o = Attached(2);
    o.Io.HdiKey = 1;
    o.Io.HdiStopKey = 3;
    Open(0, o);
    g_PositionListPage.SetPositionRow(0, -1, 1, 5, 0, 0, 0);
    ASSERT_TRUE(Sim().addFault("!moa:status:once"));
    Click(IDC_POSLIST_START);
    ASSERT_TRUE(pumpUntil([&] { return Count("key") >= 2; }, waits::Exchange()));
    Sim().setHdiKey(1, true);
    ASSERT_TRUE(pumpUntil([&] { return Count("key3") >= 1; }, waits::Exchange()));
    Sim().setHdiKey(1, false);
    ASSERT_TRUE(
        pumpUntil([] { return g_PositionListPage.StatePicture() == kPicListArrived; }, waits::Motion()));
    // What the run does after the move (the state and positions read), past the key's polls.
    std::vector<move_end::Step> steps;
    ASSERT_TRUE(pumpUntil(
        [&] {
            steps = move_end::StepsAfter(Sim().journal(), "!moa 5 0 0 0",
                                         [](const std::string& line) { return line != "key3"; });
            return !steps.empty();
        },
        waits::Exchange()));
    Click(IDC_POSLIST_ABORT);
    WaitEnd();
    EXPECT_TRUE(move_end::AxesStopped(steps[0], 0xF)) << steps[0].line << " at " << steps[0].axes;
}

// A row without a value is no target: the run passes it and a double click on it moves
// nothing, where the rows around it move the stage.
TEST_F(PositionListRun, ARowWithoutValuesMovesNothing) {
    PositionListOptions o = Automatic(1);
    o.MoveOnDoubleClick = 1;
    Open(0, o);
    g_PositionListPage.SetPositionRow(0, -1, 1, 0.2, 0, 0, 0);
    g_PositionListPage.SetPositionRow(0, -1, 0, 0, 0, 0, 0);
    g_PositionListPage.SetPositionRow(0, -1, 1, 0.4, 0, 0, 0);
    Click(IDC_POSLIST_START);
    WaitEnd();
    EXPECT_EQ(Visited(), (std::vector<int>{1, 2}));
    poslist_input::DoubleClickRow(1);
    poslist_input::DoubleClickRow(2);
    WaitVisits(3);
    EXPECT_EQ(Visited(), (std::vector<int>{1, 2, 2}));
}

// While a run reads the list, neither keys nor clicks edit it; once it ended they do again.
TEST_F(PositionListRun, TheListIsReadOnlyWhileItRuns) {
    Open(3, Stepping(0));
    Click(IDC_POSLIST_START);
    Step(IDC_POSLIST_NEXT);
    QWidget* list = &poslist_input::List();
    poslist_input::Key(list, Qt::Key_Insert);
    poslist_input::Key(list, Qt::Key_Delete);
    poslist_input::ClickCell(1, 1);
    EXPECT_EQ(poslist_input::Ctrl().GetItemCount(), 3);
    EXPECT_EQ(poslist_input::Ctrl().Editor(), nullptr);
    EXPECT_FALSE(Page().isItemEnabled(IDC_POSLIST_INSERT_ROW));
    Click(IDC_POSLIST_START);
    WaitEnd();
    poslist_input::Key(list, Qt::Key_Delete);
    EXPECT_EQ(poslist_input::Ctrl().GetItemCount(), 2);
    poslist_input::ClickCell(0, 1);
    EXPECT_NE(poslist_input::Ctrl().Editor(), nullptr);
}

enum class RunEnd { Abort, Stop, LeavePage };
std::string RunEndName(RunEnd end) {
    if (end == RunEnd::Abort) return "Abort";
    return end == RunEnd::Stop ? "Stop" : "LeavePage";
}
class PositionListRunEnds : public PositionListRun, public ::testing::WithParamInterface<RunEnd> {};

// The page's Abort, the main window's STOP, or leaving the page, during a long pause.
TEST_P(PositionListRunEnds, AbortStopOrLeavingEndTheRunAndResetThePage) {
    PositionListOptions o = Automatic(1);
    o.Pause = 30;
    Open(2, o);
    Click(IDC_POSLIST_START);
    WaitVisits(1);
    ASSERT_TRUE(
        pumpUntil([] { return Page().itemText(IDC_POSLIST_PAUSE_TEXT) == "| Pause..."; }, waits::Ui()));
    const RunEnd end = GetParam();
    if (end == RunEnd::Stop) {
        QApplication::setActiveWindow(dlg_.get());
        ClickAsUser(dlg_->item(IDC_STOP));
    }
    if (end == RunEnd::Abort) Click(IDC_POSLIST_ABORT);
    if (end == RunEnd::LeavePage) dlg_->SelectNode(kNodeConnect);
    // STOP ends the pause; after Abort the run sits out its pause, but the page is reset
    // at once.
    const bool stop = end == RunEnd::Stop;
    ASSERT_TRUE(stop ? pumpUntilWorkerDone(waits::Motion(), [] { return !Running(); })
                     : pumpUntil([] { return !Running(); }, waits::Motion()));
    EXPECT_FALSE(Page().isChecked(IDC_POSLIST_START));
    EXPECT_FALSE(Page().isChecked(IDC_POSLIST_ABORT));
    EXPECT_TRUE(Page().isItemEnabled(IDC_POSLIST_MODE_AUTO));
    EXPECT_TRUE(Page().isItemEnabled(IDC_POSLIST_START));
    EXPECT_TRUE(Page().isItemEnabled(IDC_POSLIST_INSERT_ROW));
    EXPECT_EQ(Visited(), (std::vector<int>{1}));
}

INSTANTIATE_TEST_SUITE_P(Ends, PositionListRunEnds,
                         ::testing::Values(RunEnd::Abort, RunEnd::Stop, RunEnd::LeavePage),
                         [](const auto& info) { return RunEndName(info.param); });

TEST_F(PositionListRun, AnUnansweredKeyReadShowsItsBoxAndEndsTheRun) {
    PositionListOptions o = Attached(2);
    o.Io.HdiKey = 1;
    Open(2, o, SimSetup::Tcp("workbay").Fault("key:none"));
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_POSLIST_START);
    WaitEnd();
    ASSERT_EQ(ui::prompter().messages().size(), 1u);
    const ui::MessageRequest& box = ui::prompter().messages()[0];
    EXPECT_EQ(box.text.rfind("Error reading HDI key.\n\nDLL Error ", 0), 0u) << box.text;
    EXPECT_EQ(box.caption, "Position List");
    EXPECT_TRUE(Visited().empty());
}

TEST_F(PositionListRun, AStatusReplyLostDuringAMoveCostsTheRunOneRead) {
    Open(2, Automatic(1));
    ASSERT_TRUE(Sim().addFault("?statusaxis:none:once"));
    Click(IDC_POSLIST_START);
    ASSERT_TRUE(pumpUntil([] { return !Running(); }, waits::Exchange()));
    EXPECT_EQ(Visited(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(ui::prompter().messages().empty());
    // The stage reached the last row, and the main window shows it there.
    EXPECT_TRUE(pumpUntil([this] { return dlg_->itemText(kPositionIds[0]) == "0.4000"; }, waits::Ui()));
}

// A run's error box may open while the stage still moves: STOP stops it with the box open,
// and the box stays until it is answered.
TEST_F(PositionListRun, StopReachesTheControllerWhileTheRunsErrorBoxIsOpen) {
    PositionListOptions o = Attached(2);
    o.Io.HdiKey = 1;
    o.Io.HdiStopKey = 3;
    Open(0, o);
    g_PositionListPage.SetPositionRow(0, -1, 1, 100, 0, 0, 0);
    Click(IDC_POSLIST_START);
    ASSERT_TRUE(pumpUntil([&] { return Count("key") >= 2; }, waits::Exchange()));
    Sim().setHdiKey(1, true);
    ASSERT_TRUE(pumpUntil([&] { return Count("key3") >= 1; }, waits::Exchange()));
    Sim().setHdiKey(1, false);
    // The stop key's poll goes unanswered during the move: the run ends with its box.
    ASSERT_TRUE(Sim().addFault("key:none"));
    bool stopSent = false;
    ui::prompter().scriptAnswer(ui::Answer::Ok, [&] {
        ClickAsUser(dlg_->item(IDC_STOP));
        stopSent = pumpUntil([&] { return Count("!a") >= 1; }, waits::Exchange());
    });
    WaitEnd();
    EXPECT_TRUE(stopSent);
    ASSERT_EQ(ui::prompter().messages().size(), 1u);
    EXPECT_EQ(ui::prompter().messages()[0].caption, "Position List aborted on Error!");
}

TEST_F(PositionListRun, ARefusedMoveEndsTheRunWithItsErrorBox) {
    Open(2, Automatic(1));
    Send("!lim x -1 0.3\r");
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_POSLIST_START);
    WaitEnd();
    ASSERT_TRUE(pumpUntil([] { return !ui::prompter().messages().empty(); }, waits::Exchange()));
    const ui::MessageRequest& box = ui::prompter().messages().back();
    EXPECT_EQ(box.caption, "Position List aborted on Error!");
    EXPECT_EQ(box.text.rfind("Error ", 0), 0u) << box.text;
    EXPECT_EQ(Visited(), (std::vector<int>{1, 2}));
}

}  // namespace
