// A value in an axis's unit reaches the controller only in the unit the controller uses,
// known from its own answer: against the simulated controller through the real window, a
// read at connect cut short, a unit changed behind the program by the user's own lines, the
// CAL/RM speeds and the trigger distance while a unit waits for its write, positions taken
// into the list or the Snapshot page, a loader capture that cannot put the units back, the
// adjust mode's wide limits behind the loader's fetch, a list run whose unit changes on its
// way, and one table of every action that forms such a value.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "common/event_pump.h"
#include "common/key_press.h"
#include "core/controller_units.h"
#include "core/loader_params.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/unit_gate.h"
#include "link/worker_exchange.h"
#include "pages/axis/axis_setup2_page.h"
#include "pages/axis/axis_setup_page.h"
#include "pages/axis/encoder_info_page.h"
#include "pages/axis/scope_page.h"
#include "pages/axis/soft_limits_dialog.h"
#include "pages/io/snapshot_setup_page.h"
#include "pages/io/trigger_setup_page.h"
#include "pages/position_list_input.h"
#include "pages/tools/manual_move_page.h"
#include "pages/tools/meander_page.h"
#include "pages/tools/pallora_page.h"
#include "pages/tools/position_list_page.h"
#include "pages/tools/terminal_page.h"
#include "platform/ui/held_work.h"
#include "platform/ui/input.h"
#include "platform/ui/messages.h"
#include "platform/ui/prompter.h"
#include "program_on_sim.h"
#include "sim/server.h"
#include "sync/error_protocol.h"
#include "sync/load_save_page.h"

namespace {

using GateLines = std::vector<std::string>;

// The refusals, with X shown in "shown" on its page while the controller uses "uses".
std::string NotWrittenText(const char* shown, const char* uses) {
    return std::string("X axis: the measuring unit \"") + shown +
           "\" chosen on its axis page has not been written to the controller, which still uses \"" + uses +
           "\".\n\nNothing was done. Please write the unit to the controller first (\"Write to "
           "Controller\").";
}

std::string ChangedBehindText(const char* uses, const char* shown) {
    return std::string("X axis: the controller now uses the measuring unit \"") + uses + "\", not \"" +
           shown +
           "\" as on its axis page.\n\nNothing was done. Please write the unit to the controller again "
           "(\"Write to Controller\").";
}

// The numbers of a command line after its keyword (and its axis letter, when it has one).
std::vector<double> GateNumbers(const std::string& line) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    std::vector<double> numbers;
    while (words >> word) {
        char* end = nullptr;
        const double value = std::strtod(word.c_str(), &end);
        if (end != word.c_str() && *end == '\0') numbers.push_back(value);
    }
    return numbers;
}

class UnitGateE2e : public ProgramOnSim {
  protected:
    void SetUp() override {
        ProgramOnSim::SetUp();
        ResetOptions();
    }
    void TearDown() override {
        ProgramOnSim::TearDown();
        ResetOptions();
        ResetParameterImage(-1);
    }
    static void ResetOptions() {
        g_ManualMoveSettings = ManualMoveSettings{};
        static_cast<PositionListOptions&>(g_PositionListSettings) = PositionListOptions{};
        static_cast<MeanderOptions&>(g_MeanderSettings) = MeanderOptions{};
        for (FKeyRecord& key : g_FKeys) key = FKeyRecord{};
        g_ScopeSettings = ScopeSettings{};
        g_Settings.TimeStamp = 0;
        g_ServiceFile = 0;
    }

    // The controller connected with its setup read, the Manual Move page shown and the
    // worker quiet; the journal starts empty.
    void Open(SimSetup setup = SimSetup::Tcp()) {
        StartSim(std::move(setup));
        ProgramTest::Start();
        Connect("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
        QApplication::setActiveWindow(dlg_.get());
        QuietWorker();
        g_PollingSuspended = 0;
        Sim().clearJournal();
    }

    // The user chooses a unit in the unit list of the axis's page.
    void ChooseUnit(int axis, int unit) {
        dlg_->SelectNode(kNodeFirstAxis + axis);
        auto* combo = g_DialogAxisSetup.Window()->itemAs<QComboBox>(IDC_AXIS_UNIT);
        combo->setCurrentIndex(unit);
        Q_EMIT combo->activated(unit);
        ASSERT_EQ(g_AxisParams[axis].Dimension, unit);
    }

    // "Write to Controller" on the axis page shown.
    void WriteAxisPage() {
        dlg_->itemAs<QAbstractButton>(IDC_SEND)->click();
        ASSERT_TRUE(pumpUntilWorkerDone(waits::Exchange(), [] { return !ui::heldStretchRunning(); }));
    }

    // A line typed into the Command Terminal and sent with Enter.
    void TypeInTerminal(const std::string& line) {
        dlg_->SelectNode(kNodeTerminal);
        ui::Page& page = *g_Dialog3.Window();
        g_PollingSuspended = 0;
        ASSERT_TRUE(pumpUntilWorkerDone());
        page.setItemText(IDC_TERMINAL_COMMAND, line);
        PressKey(page.item(IDC_TERMINAL_COMMAND), Qt::Key_Return);
        ASSERT_TRUE(pumpUntil([] { return g_Dialog3.EnterPending == 0; }));
        ASSERT_TRUE(pumpUntil([] { return g_Dialog3.CommandPending == 0; }, waits::Exchange()));
    }

    // One exchange: the controller has taken every line sent before it once it answers.
    static void Exchange() {
        char reply[32] = {};
        ASSERT_EQ(g_Driver->TVQ_SendString("?resolution\r", reply, sizeof reply, 1, 1000), 0);
    }

    // The lines the controller received whose first word is one of the words.
    GateLines Lines(std::initializer_list<const char*> words) {
        EXPECT_TRUE(pumpUntil([] { return !ui::heldStretchRunning(); }));
        Exchange();
        GateLines lines;
        for (const std::string& line : Journal()) {
            const std::string first = line.substr(0, line.find(' '));
            for (const char* word : words) {
                if (first == word) lines.push_back(line);
            }
        }
        return lines;
    }
    // A parameter of an axis in the controller's working set, as its parameter list shows it.
    std::string SimParam(const char* keyword, char axis) {
        const std::string out = "\n" + Sim().control("params");
        const std::string key = std::string("\n") + keyword + " " + axis + " ";
        const auto at = out.find(key);
        if (at == std::string::npos) return "";
        const auto start = at + key.size();
        return out.substr(start, out.find('\n', start) - start);
    }
    bool Received(const std::string& wanted) {
        const GateLines lines = Journal();
        return std::find(lines.begin(), lines.end(), wanted) != lines.end();
    }

    static ui::Page& Move() { return *g_Dialog1.Window(); }
    static void Click(ui::Dialog& page, int id) { page.itemAs<QAbstractButton>(id)->click(); }
    static void CheckAxes(std::initializer_list<int> axes) {
        for (int axis = 0; axis < 4; ++axis) Move().check(IDC_MM_CHECK_X + axis, false);
        for (int axis : axes) Move().check(IDC_MM_CHECK_X + axis, true);
        g_Dialog1.OnAxisCheck();
    }
    // Manual Move's X moved to the target by "> Absolute".
    void MoveXTo(const std::string& target) {
        dlg_->SelectNode(kNodeManualMove);
        CheckAxes({0});
        Move().setItemText(IDC_MM_TARGET_X, target);
        Click(Move(), IDC_MOVE_ABSOLUTE);
    }

    // The Position List runs its rows once, each when Next is pressed.
    static void StepThroughOneLoop() {
        PositionListOptions stepping;
        stepping.Loops = 1;
        stepping.WaitForKey = 1;
        static_cast<PositionListOptions&>(g_PositionListSettings) = stepping;
        g_PositionListPage.ShowSettings();
    }

    static const std::vector<ui::MessageRequest>& Boxes() { return ui::prompter().messages(); }
    static std::string LastBox() { return Boxes().empty() ? std::string() : Boxes().back().text; }
};

// The read at connect cut short before the units (Esc while the controller is asked
// whether X is on) leaves the program connected without knowing the controller's units. A
// target typed in the unit chosen on the axis page goes out only once the controller said
// it uses that unit: it uses millimetres, and nothing moves.
TEST_F(UnitGateE2e, AReadAtConnectCutShortBeforeTheUnitsLetsNoTargetOutInAnotherUnit) {
    StartSim(SimSetup::Tcp().Fault("?axis@1:none"));
    ProgramTest::Start();
    QApplication::setActiveWindow(dlg_.get());
    ui::Page& connect = *g_DialogConnect.Window();
    connect.setItemText(IDC_CONNECT_PORT, "127.0.0.1");
    connect.check(IDC_CONNECT_READ_SETUP, true);
    connect.check(IDC_CONNECT_SEND_SETUP, false);
    const WhileHeldWork user([this] { return Received("?axis x"); },
                             [&connect] { PressKey(&connect, Qt::Key_Escape); });
    Click(connect, IDC_CONNECT_BUTTON);
    ASSERT_TRUE(user.done());
    ASSERT_EQ(g_Connected, 1);
    EXPECT_EQ(dlg_->itemText(IDC_MESSAGE_LINE), "Error while reading!");
    EXPECT_FALSE(Received("?dim x"));
    // The user goes on once the connect has returned to the event loop.
    ASSERT_TRUE(pumpUntil([] { return !ui::heldStretchRunning(); }));

    ChooseUnit(0, 1);  // µm, not written
    dlg_->SelectNode(kNodeManualMove);
    CheckAxes({0, 1});
    Move().setItemText(IDC_MM_TARGET_X, "1000");
    Move().setItemText(IDC_MM_TARGET_X + 1, "0");
    Sim().clearJournal();
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(Move(), IDC_MOVE_ABSOLUTE);
    EXPECT_EQ(LastBox(), NotWrittenText("µm", "mm"));
    EXPECT_EQ(Lines({"?dim"}), GateLines{"?dim x"});
    EXPECT_TRUE(Lines({"!moa", "!mor"}).empty());
}

// The user's own lines go out as they are, and whatever they change of an axis's unit is
// asked before the next value in it: X was written as µm, and each road sets millimetres
// behind the program. The Manual Move page still shows µm; X 300 is refused with the unit
// the controller now uses, and goes out once the unit is written again.
TEST_F(UnitGateE2e, TheUsersOwnLinesMakeTheUnitsBeAskedBeforeTheNextMove) {
    Open();
    ChooseUnit(0, 1);
    WriteAxisPage();
    ASSERT_EQ(ControllerUnit(0), 1);
    const std::string commandFile = settingsDir_.filePath("units.qcl").toStdString();
    WriteFile(commandFile, "!dim x 2\r\n");
    const std::string macroFile = settingsDir_.filePath("units.mac").toStdString();
    WriteFile(macroFile, "!dim x 2\r\nmstart 1\r\n?pos\r\nmend\r\n");
    struct Road {
        const char* name;
        std::function<void()> send;
    };
    const Road roads[] = {
        {"a line typed in the Command Terminal", [this] { TypeInTerminal("!dim x 2"); }},
        {"a function-key command list",
         [this] {
             g_FKeys[5].FKeyType = 4;
             g_FKeys[5].FKeyCommands = "!dim x 2";
             dlg_->SelectNode(kNodeManualMove);
             PressKey(dlg_->item(IDC_TREE), Qt::Key_F5);
         }},
        {"a function-key command file",
         [&] {
             g_FKeys[5].FKeyType = 5;
             g_FKeys[5].FKeyFileName = commandFile;
             dlg_->SelectNode(kNodeManualMove);
             PressKey(dlg_->item(IDC_TREE), Qt::Key_F5);
         }},
        {"a macro file",
         [&] {
             dlg_->SelectNode(kNodeTerminal);
             ASSERT_TRUE(pumpUntil([] { return !ui::heldStretchRunning(); }));
             dlg_->OnDropFiles({macroFile});
         }},
    };
    for (const Road& road : roads) {
        Send("!dim x 1\r");
        NoteControllerUnit(0, 1, ControllerUnitMarks());
        road.send();
        ASSERT_TRUE(pumpUntil([] { return !ui::heldStretchRunning(); }));
        Exchange();
        ASSERT_TRUE(Received("!dim x 2")) << road.name;
        dlg_->SelectNode(kNodeManualMove);
        EXPECT_EQ(Move().itemText(IDC_MM_UNIT_X), "µm") << road.name;
        Sim().clearJournal();
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        MoveXTo("300");
        EXPECT_EQ(LastBox(), ChangedBehindText("mm", "µm")) << road.name;
        EXPECT_EQ(Lines({"?dim"}), GateLines{"?dim x"}) << road.name;
        EXPECT_TRUE(Lines({"!moa", "!mor"}).empty()) << road.name;
    }
    ChooseUnit(0, 1);
    WriteAxisPage();
    Sim().clearJournal();
    const std::size_t boxes = Boxes().size();
    MoveXTo("300");
    EXPECT_EQ(Lines({"!moa"}), GateLines{"!moa x 300"});
    EXPECT_EQ(Boxes().size(), boxes);
}

// The CAL/RM sequence while a unit change waits for its write: the controller uses
// revolutions (or degrees), the X page was switched to millimetres. The speeds the run
// sets and gives back are the controller's: 0.1 rev/s² is given back as 0.1, not 100, and
// 10 rev/s as 10, not 3600.
TEST_F(UnitGateE2e, CalRmSpeedsAreGivenInTheUnitTheControllerUses) {
    Open();
    // Quick seeks, so that a run takes a fraction of a second.
    Send("!secvel x 200\r!secvel y 200\r!calvel x 200 50\r!calvel y 200 50\r");
    struct Case {
        int unit;
        bool velocity;
        GateLines expected;
    };
    const Case cases[] = {
        {4, false, {"!accel x 0.5", "!accel x 0.1"}},
        {3, true, {"!vel x 0.013888888889", "!vel x 10"}},
    };
    for (const Case& c : cases) {
        const std::string letters = c.unit == 4 ? "rev" : "deg";
        Send("!dim x " + std::to_string(c.unit) + "\r!vel x 10\r!accel x 0.1\r");
        dlg_->SelectNode(kNodeFirstAxis);
        dlg_->itemAs<QAbstractButton>(IDC_READ)->click();
        ASSERT_TRUE(pumpUntil([] { return !ui::heldStretchRunning(); }, waits::Exchange()));
        ASSERT_EQ(g_AxisParams[0].Dimension, c.unit);
        ChooseUnit(0, 2);
        ManualMoveSettings& s = g_ManualMoveSettings;
        s.UseCalRmVel = c.velocity ? 1 : 0;
        s.UseCalRmAccel = c.velocity ? 0 : 1;
        s.VCal[0] = 5.0;
        s.ACal[0] = 0.5;
        dlg_->SelectNode(kNodeManualMove);
        CheckAxes({0});
        Sim().clearJournal();
        Click(Move(), IDC_CAL);
        ASSERT_TRUE(pumpUntilWorkerDone(waits::Motion(),
                                        [] {
                                            return !Move().isChecked(IDC_CAL) && Move().isItemEnabled(IDC_RM) &&
                                                   g_PollingSuspended == 0;
                                        }))
            << letters;
        GateLines lines;
        for (const std::string& line : Lines({"!vel", "!accel"})) {
            if (line.rfind(c.velocity ? "!vel x" : "!accel x", 0) == 0) lines.push_back(line);
        }
        EXPECT_EQ(lines, c.expected) << letters;
        EXPECT_TRUE(Boxes().empty()) << letters;
    }
}

// The trigger distance is in the reference axis's unit: with X switched to µm and not
// written, 5 does not go out to a controller in millimetres (a pulse every 5 mm); once the
// unit is written it does.
TEST_F(UnitGateE2e, TheTriggerDistanceGoesOutOnlyInTheUnitItIsShownIn) {
    Open();
    ChooseUnit(0, 1);
    dlg_->SelectNode(kNodeTrigger);
    ui::Page& trigger = *g_DialogTriggerSetup.Window();
    trigger.setCurSel(IDC_TRIG_AXIS, 0);
    g_DialogTriggerSetup.OnAxisSelected();
    trigger.setItemText(IDC_TRIG_DISTANCE, "5");
    Sim().clearJournal();
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    dlg_->check(IDC_SEND, true);
    ui::sendMessage(&trigger, WM_PAGE_SEND);
    EXPECT_EQ(LastBox(), NotWrittenText("µm", "mm"));
    EXPECT_TRUE(Lines({"!trigd", "!triga"}).empty());
    // Switching the output on sends the distance too.
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(trigger, IDC_TRIG_ON);
    EXPECT_FALSE(trigger.isChecked(IDC_TRIG_ON));
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_TRUE(Lines({"!trigd", "!trig"}).empty());

    dlg_->SelectNode(kNodeFirstAxis);
    WriteAxisPage();
    dlg_->SelectNode(kNodeTrigger);
    trigger.setItemText(IDC_TRIG_DISTANCE, "5");
    Sim().clearJournal();
    dlg_->check(IDC_SEND, true);
    ui::sendMessage(&trigger, WM_PAGE_SEND);
    EXPECT_EQ(Lines({"!trigd"}), GateLines{"!trigd 5"});
    EXPECT_EQ(Boxes().size(), 2u);
}

// The Snapshot page shows its home positions and jumps in the units the axis pages show,
// and writes those units before them: while X's change to µm waits for its write, its
// Read does not take the controller's 5 mm as 5 µm (the next write would give X a home of
// 5 µm). Once the unit is written (with the image's positions) the Read takes the
// controller's.
TEST_F(UnitGateE2e, TheSnapshotPageReadsItsPositionsOnlyInTheUnitsItShows) {
    Open();
    Send("!home 5 0 0 0\r!prehome 4 0 0 0\r");
    ChooseUnit(0, 1);
    dlg_->SelectNode(kNodeSnapshot);
    Sim().clearJournal();
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    dlg_->itemAs<QAbstractButton>(IDC_READ)->click();
    ASSERT_TRUE(pumpUntil([] { return !ui::heldStretchRunning(); }, waits::Exchange()));
    EXPECT_EQ(LastBox(), NotWrittenText("µm", "mm"));
    EXPECT_TRUE(Lines({"?home", "?prehome", "?snsj"}).empty());
    EXPECT_EQ(g_CtrlParams.Home[0], 0.0);
    EXPECT_EQ(g_CtrlParams.Prehome[0], 0.0);

    dlg_->SelectNode(kNodeFirstAxis);
    WriteAxisPage();
    Send("!home 5000 0 0 0\r!prehome 4000 0 0 0\r");
    dlg_->SelectNode(kNodeSnapshot);
    dlg_->itemAs<QAbstractButton>(IDC_READ)->click();
    ASSERT_TRUE(pumpUntil([] { return !ui::heldStretchRunning(); }, waits::Exchange()));
    EXPECT_EQ(g_CtrlParams.Home[0], 5000.0);
    EXPECT_EQ(g_CtrlParams.Prehome[0], 4000.0);
    EXPECT_EQ(Boxes().size(), 1u);
}

// The list keeps its positions in the units the page shows: while X's change to µm waits
// for its write, the controller's 5.25 mm is not taken as 5.25 µm ("Pos -> Home" refuses
// the same capture). Once the unit is written the position comes as 5250 µm, and a double
// click on its row moves X there.
TEST_F(UnitGateE2e, APositionIsTakenIntoTheListOnlyInTheUnitTheListShows) {
    Open();
    Send("!pos x 5.25\r");
    ChooseUnit(0, 1);
    dlg_->SelectNode(kNodePositionList);
    ui::Page& list = *g_PositionListPage.Window();
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(list, IDC_POSLIST_INSERT_POS);
    EXPECT_EQ(LastBox(), NotWrittenText("µm", "mm"));
    EXPECT_EQ(poslist_input::Ctrl().GetItemCount(), 0);
    // The function key that adds the position takes the same road.
    g_FKeys[7].FKeyType = 7;
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    PressKey(dlg_->item(IDC_TREE), Qt::Key_F7);
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(poslist_input::Ctrl().GetItemCount(), 0);

    dlg_->SelectNode(kNodeFirstAxis);
    WriteAxisPage();
    dlg_->SelectNode(kNodePositionList);
    Click(list, IDC_POSLIST_INSERT_POS);
    ASSERT_EQ(poslist_input::Ctrl().GetItemCount(), 1);
    EXPECT_EQ(poslist_input::Ctrl().GetItemText(0, 1), "5250");
    Send("!pos x 0\r");
    g_PositionListSettings.MoveOnDoubleClick = 1;
    CheckAxes({0});
    Sim().clearJournal();
    poslist_input::Ctrl().SelectRow(0);
    g_PositionListPage.MoveToSelectedRow();
    EXPECT_EQ(Lines({"!moa"}), GateLines{"!moa x 5250"});
    EXPECT_EQ(Boxes().size(), 2u);
}

// A loader capture whose put-back of the units the controller refuses: the position was
// read, and the box says which units the controller now uses instead of that the position
// could not be read. The next move of X names the unit the controller uses, not one chosen
// on the axis page.
TEST_F(UnitGateE2e, ALoaderCaptureThatCannotPutTheUnitsBackSaysWhatTheControllerNowUses) {
    Open(SimSetup::Tcp("workbay-pallora"));
    ChooseUnit(0, 1);
    WriteAxisPage();
    g_ServiceFile = 1;
    dlg_->SelectNode(kNodeLoader);
    ASSERT_EQ(g_CurrentPage, &g_DialogPallora);
    ASSERT_TRUE(StopPollingUntilWorkerDone(waits::Exchange(), [] { return !ui::heldStretchRunning(); }));
    Send("!pos x 12345\r");
    Sim().clearJournal();
    // The unit 9 is taken, its put-back refused.
    Sim().addFault("?pos:late=120:once");
    const WhileHeldWork refuse([this] { return Received("!dim 9 9 9 9"); },
                               [this] { Sim().addFault("!dim:error=5:once"); });
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(*g_DialogPallora.Window(), kLoaderRows[0].capture);
    ASSERT_TRUE(refuse.done());
    EXPECT_EQ(
        LastBox(),
        "The measuring units of the axes could not be put back: the controller now uses X \"mm + mm "
        "vel\", Y \"mm + mm vel\", Z \"mm + mm vel\", A \"mm + mm vel\".\nThe parameter keeps its value.");
    EXPECT_EQ(g_LoaderParams.Par0_Xcenter, 0.0);

    Sim().clearJournal();
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    MoveXTo("1000");
    EXPECT_EQ(LastBox(), ChangedBehindText("mm + mm vel", "µm"));
    EXPECT_TRUE(Lines({"!moa"}).empty());
}

// The loader's own fetch that begins its adjust mode may leave the axes in other units:
// the wide limits given right after it are in the unit the controller then uses for Z,
// asked behind the fetch. Here the controller uses µm for Z where the program last learnt
// millimetres, as the fetch may leave it; the limits go out in µm.
TEST_F(UnitGateE2e, TheAdjustModesWideLimitsAreInTheUnitTheLoadersFetchLeft) {
    Open(SimSetup::Tcp("workbay-pallora"));
    ASSERT_EQ(ControllerUnit(2), 2);
    g_ServiceFile = 1;
    dlg_->SelectNode(kNodeLoader);
    ASSERT_EQ(g_CurrentPage, &g_DialogPallora);
    ui::Page& loader = *g_DialogPallora.Window();
    Send("!simpqtime 100\r");
    Sim().addFault("?statuslimit:reply=AAAA------------");
    for (const auto& [row, value] : {std::pair{10, "2"}, std::pair{5, "1"}, std::pair{6, "0,5"}})
        loader.setItemText(kLoaderRows[row].edit, value);
    Send("!dim z 1\r");
    Sim().clearJournal();
    ui::prompter().scriptAnswer(ui::Answer::Ok);   // set to adjustment mode
    ui::prompter().scriptAnswer(ui::Answer::Yes);  // travel to the magazine
    ui::prompter().scriptAnswer(ui::Answer::Ok);   // ready
    Click(loader, IDC_PQ_ADJUST);
    ASSERT_TRUE(loader.isChecked(IDC_PQ_ADJUST));
    const GateLines journal = Journal();
    const auto at = [&journal](const std::string& line) {
        return std::find(journal.begin(), journal.end(), line) - journal.begin();
    };
    EXPECT_LT(at("!getslide 0 0"), at("?dim z"));
    EXPECT_EQ(Lines({"!lim"}),
              (GateLines{"!lim x -2600000 2600000", "!lim y -2600000 2600000", "!lim z -2600000 2600000"}));
    // Leaving puts back what entering saved.
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(loader, IDC_PQ_ADJUST);
    EXPECT_FALSE(g_LoaderAdjustBackup.Active());
}

// A list run asks before every row: a command list the user sends while the run waits for
// its next step changes X's unit behind it, and the run ends at the next step with the
// box instead of moving there in another unit.
TEST_F(UnitGateE2e, AListRunAsksAgainBeforeEachRow) {
    Open();
    dlg_->SelectNode(kNodePositionList);
    ui::Page& list = *g_PositionListPage.Window();
    for (int row = 0; row < 3; ++row) g_PositionListPage.SetPositionRow(0, -1, 1, 0.2 * (row + 1), 0, 0, 0);
    StepThroughOneLoop();
    Sim().clearJournal();
    Click(list, IDC_POSLIST_START);
    ASSERT_TRUE(list.isChecked(IDC_POSLIST_START));
    Click(list, IDC_POSLIST_NEXT);
    ASSERT_TRUE(pumpUntil([this] { return Received("!moa 0.2"); }, waits::Motion()));
    g_FKeys[5].FKeyType = 4;
    g_FKeys[5].FKeyCommands = "!dim x 1";
    PressKey(dlg_->item(IDC_TREE), Qt::Key_F5);
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(list, IDC_POSLIST_NEXT);
    ASSERT_TRUE(pumpUntil(
        [] { return !Boxes().empty() && !g_PositionListPage.Window()->isChecked(IDC_POSLIST_START); },
        waits::Motion()));
    EXPECT_EQ(LastBox(), ChangedBehindText("µm", "mm"));
    const GateLines moves = Lines({"!moa"});
    EXPECT_EQ(moves, GateLines{"!moa 0.2"});
    EXPECT_TRUE(Received("?dim x"));
}

// A function key's command list or command file whose replies nobody reads, pressed while
// a list run of X in µm waits for its next row: the run's question about X's unit gets its
// own answer, never the list's. X changed to mm behind it ends the run with the box, and a list that
// changed nothing lets the row go out as it stands; no target goes out in mm.
TEST_F(UnitGateE2e, AFunctionKeysUnreadRepliesAreNeverTheListRunsAnswers) {
    Open();
    ChooseUnit(0, 1);
    WriteAxisPage();
    ChooseUnit(1, 1);
    WriteAxisPage();
    const struct {
        const char* keys;
        bool changesX;
        bool file;
    } lists[] = {
        {"!dim x 2\r?dim y", true, false},
        {"?ver", false, false},
        {"?pos x", false, false},
        {"!dim x 2\r?pos x\r?dim y", true, false},
        // A command file's lines go out one by one, each judged by the error question.
        {"!dim x 2\r?dim y", true, true},
        {"?pos x\r?ver", false, true},
    };
    const std::string commandFile = settingsDir_.filePath("keys.qcl").toStdString();
    for (const auto& list : lists) {
        SCOPED_TRACE(std::string(list.keys) + (list.file ? " (file)" : ""));
        Send("!dim x 1\r");
        NoteControllerUnit(0, 1, ControllerUnitMarks());
        dlg_->SelectNode(kNodePositionList);
        ui::Page& page = *g_PositionListPage.Window();
        g_PositionListPage.ReplaceRows({ListFileRow{1, {200, 0, 0, 0}}, ListFileRow{1, {400, 0, 0, 0}}});
        StepThroughOneLoop();
        Sim().clearJournal();
        const std::size_t boxes = Boxes().size();
        Click(page, IDC_POSLIST_START);
        ASSERT_TRUE(page.isChecked(IDC_POSLIST_START)) ;
        Click(page, IDC_POSLIST_NEXT);
        ASSERT_TRUE(pumpUntil([this] { return Received("!moa 200"); }, waits::Motion()));
        if (list.file) {
            std::string lines = list.keys;
            for (std::size_t at = 0; (at = lines.find('\r', at)) != std::string::npos; at += 2)
                lines.insert(at + 1, "\n");
            WriteFile(commandFile, lines + "\r\n");
            g_FKeys[5].FKeyType = 5;
            g_FKeys[5].FKeyFileName = commandFile;
        } else {
            g_FKeys[5].FKeyType = 4;
            g_FKeys[5].FKeyCommands = list.keys;
        }
        PressKey(dlg_->item(IDC_TREE), Qt::Key_F5);
        if (list.changesX) ui::prompter().scriptAnswer(ui::Answer::Ok);
        Click(page, IDC_POSLIST_NEXT);
        if (list.changesX) {
            ASSERT_TRUE(pumpUntil([&] { return Boxes().size() > boxes && !page.isChecked(IDC_POSLIST_START); },
                                  waits::Motion()));
            EXPECT_EQ(LastBox(), ChangedBehindText("mm", "µm"));
            EXPECT_EQ(Lines({"!moa"}), GateLines{"!moa 200"});
        } else {
            ASSERT_TRUE(pumpUntil([this] { return Received("!moa 400"); }, waits::Motion()));
            EXPECT_EQ(Boxes().size(), boxes) << LastBox();
            // The list's end ends the run.
            ASSERT_TRUE(pumpUntil(
                [&] {
                    if (page.isChecked(IDC_POSLIST_START) && page.isItemEnabled(IDC_POSLIST_NEXT))
                        Click(page, IDC_POSLIST_NEXT);
                    return !page.isChecked(IDC_POSLIST_START);
                },
                waits::Motion()));
        }
    }
}

// A list run asks the gate at its move: a command list the user sends with a function key
// while the run's question about X's unit is on its way waits until the row's move has
// gone out, in the unit the answer gave, and changes the unit only behind it.
TEST_F(UnitGateE2e, ACommandListWaitsUntilTheMoveTheGateLetThroughHasGoneOut) {
    Open();
    dlg_->SelectNode(kNodePositionList);
    ui::Page& list = *g_PositionListPage.Window();
    g_PositionListPage.SetPositionRow(0, -1, 1, 0.2, 0, 0, 0);
    StepThroughOneLoop();
    g_FKeys[5].FKeyType = 4;
    g_FKeys[5].FKeyCommands = "!dim x 1";
    Click(list, IDC_POSLIST_START);
    ASSERT_TRUE(list.isChecked(IDC_POSLIST_START));
    // The row's move asks for X's unit first, and its answer is late.
    ControllerUnitsMayHaveChanged();
    Sim().addFault("?dim:late=100:once");
    Sim().clearJournal();
    Click(list, IDC_POSLIST_NEXT);
    ASSERT_TRUE(pumpUntil([this] { return Received("?dim x"); }, waits::Exchange()));
    PressKey(dlg_->item(IDC_TREE), Qt::Key_F5);
    ASSERT_TRUE(pumpUntil([this] { return Received("!dim x 1"); }, waits::Motion()));
    const GateLines journal = Journal();
    const auto at = [&journal](const std::string& line) {
        return std::find(journal.begin(), journal.end(), line) - journal.begin();
    };
    EXPECT_LT(at("?dim x"), at("!moa 0.2"));
    EXPECT_LT(at("!moa 0.2"), at("!dim x 1"));
    EXPECT_FALSE(ControllerUnitCurrent(0));
    EXPECT_TRUE(Boxes().empty());
}

// An answer to "?dim" asked before the units were marked as possibly changed (a line of
// the user's that went out while the question was on its way) does not undo the mark: the
// unit is asked again before the next value in it.
TEST_F(UnitGateE2e, AnAnswerAskedBeforeAMarkLeavesTheUnitToBeAskedAgain) {
    Open();
    g_PollingSuspended = 1;
    ControllerUnitsMayHaveChanged();
    Sim().addFault("?dim:late=100:once");
    std::optional<int> unit;
    std::thread asker([&unit] {
        UnitSend send;
        unit = send.ControllerUnitForSend(0);
    });
    EXPECT_TRUE(pumpUntil([this] { return Received("?dim x"); }, waits::Exchange()));
    ControllerUnitsMayHaveChanged();
    asker.join();
    EXPECT_EQ(unit, 2);
    EXPECT_EQ(ControllerUnit(0), 2);
    EXPECT_FALSE(ControllerUnitCurrent(0));
}

// The gate waits for the controller's unit as long as for any other reply: answered 300 ms
// late after a Command Terminal line, the move goes out as typed.
TEST_F(UnitGateE2e, TheGateWaitsForALateUnitAsForAnyReply) {
    Open();
    TypeInTerminal("?pos");
    ASSERT_FALSE(ControllerUnitCurrent(0));
    Sim().addFault("?dim:late=300:once");
    Sim().clearJournal();
    MoveXTo("0.5");
    EXPECT_EQ(Lines({"!moa"}), GateLines{"!moa x 0.5"});
    EXPECT_TRUE(Boxes().empty());
}

// A controller that refuses to change its units: the X page was set back to millimetres
// while the controller uses micrometres, and Write to Controller finds "!dim" refused. No
// offset, shift or distance of X goes out in millimetres (2 mm would be taken as 2 µm):
// the error protocol names each such row and both units; what a send converts (the
// velocities) goes out in the unit the controller kept.
TEST_F(UnitGateE2e, AWriteOfRefusedUnitsSendsNoPositionInTheUnitNotTaken) {
    Open();
    ChooseUnit(0, 1);
    WriteAxisPage();
    ASSERT_EQ(ControllerUnit(0), 1);
    ChooseUnit(0, 2);
    AxisParams& x = g_AxisParams[0];
    x.CalibOffset = 2.0;
    x.RmOffset = 1.0;
    x.PosShift = 0.5;
    x.PrecDist = 0.25;
    x.Vel = 10.0;
    g_CtrlParams.TriggerAxis = 1;
    g_CtrlParams.TriggerDistance = 0.5;
    g_CtrlParams.Home[0] = 3.0;
    g_Settings.ShowErrorProtocol = 1;
    Sim().addFault("!dim:error=5");
    Sim().clearJournal();
    WriteAxisPage();
    Sim().clearFaults();
    for (const char* start : {"!calos", "!rmos", "!posshift x", "!precdist x", "!twi", "!ctrs ", "!trigd",
                              "!snsj", "!prehome", "!home"}) {
        for (const std::string& line : Journal()) EXPECT_NE(line.rfind(start, 0), 0u) << line;
    }
    EXPECT_EQ(Lines({"!vel"}).front(), "!vel x 10");
    EXPECT_EQ(ControllerUnit(0), 1);
    const ErrorProtocolWindow* protocol = g_DialogLoadSave.CurrentErrorProtocol();
    ASSERT_NE(protocol, nullptr);
    const std::vector<std::string> lines = protocol->Lines();
    const std::string why = ":  not sent: X axis in \"µm\" on the controller, not \"mm\"";
    for (const char* row : {"SetCalibOffset", "SetRMOffset", "PosShift X", "SetTargetWindow", "CtrS",
                            "PrecDist X", "TriggerDistance", "SnapShotJump", "PreHome", "Home"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), row + why), lines.end()) << row;
    EXPECT_EQ(SimParam("calos", 'x'), "0");
}

// ---- Every action that forms a value in an axis's unit ------------------------------------

// What the program knows of X's unit when the action runs. X is shown in millimetres with
// mm/s velocities (9); the controller uses that unit, or degrees (3). WriteRefused: as
// PageDiffers, and the controller refuses every "!dim", so that a write of the units
// leaves it in degrees.
enum class GateKnowledge { Agreeing, Unknown, ChangedBehind, PageDiffers, WriteRefused };

class UnitGateTable;

struct GateCase {
    const char* name;
    // What the user does on the action's page.
    std::function<void(UnitGateTable&)> act;
    // The commands that carry the value, by how they begin.
    std::vector<const char*> starts;
    // The lines expected of them in the unit the controller uses: none for a value that
    // may go out only in the unit the page shows, when the controller uses another. For
    // an action that writes the units, the lines after the controller refused them.
    std::function<GateLines(int unit)> expected = nullptr;
    // An action that takes the controller's positions: whether it took one.
    std::function<bool()> took = nullptr;
    // The action writes the units before any value in them.
    bool writesUnits = false;
    // The answers to the questions the action asks on its way.
    std::vector<ui::Answer> answers = {};
};

class UnitGateTable : public UnitGateE2e {
  protected:
    void Know(GateKnowledge knowledge) {
        // Y, Z and A as the read at connect gave them.
        for (int axis = 1; axis < 4; ++axis)
            NoteControllerUnit(axis, g_AxisParams[axis].Dimension, ControllerUnitMarks());
        AxisParams& x = g_AxisParams[0];
        x.Dimension = 9;
        switch (knowledge) {
            case GateKnowledge::Agreeing:
                Send("!dim x 9\r");
                NoteControllerUnit(0, 9, ControllerUnitMarks());
                break;
            case GateKnowledge::Unknown:
                Send("!dim x 3\r");
                ForgetControllerUnits();
                break;
            case GateKnowledge::ChangedBehind:
                Send("!dim x 9\r");
                NoteControllerUnit(0, 9, ControllerUnitMarks());
                Send("!dim x 3\r");
                ControllerUnitsMayHaveChanged();
                break;
            case GateKnowledge::PageDiffers:
            case GateKnowledge::WriteRefused:
                x.Dimension = 3;
                Send("!dim x 3\r");
                NoteControllerUnit(0, 3, ControllerUnitMarks());
                x.Dimension = 9;
                break;
        }
        if (knowledge == GateKnowledge::WriteRefused) {
            // The unit is taken before the controller refuses the next.
            Exchange();
            Sim().addFault("!dim:error=5");
        }
        dlg_->RefreshAll(0, 0);
    }

    GateLines Starting(const std::vector<const char*>& starts) {
        GateLines lines;
        for (const std::string& line : Journal()) {
            for (const char* start : starts) {
                if (line.rfind(start, 0) == 0) lines.push_back(line);
            }
        }
        return lines;
    }

    void ShowMove() {
        dlg_->SelectNode(kNodeManualMove);
        CheckAxes({0});
        for (int axis = 0; axis < 4; ++axis) Move().setItemText(IDC_MM_TARGET_X + axis, "0");
        Move().setItemText(IDC_MM_TARGET_X, "0.5");
    }
    void OneListRow() {
        dlg_->SelectNode(kNodePositionList);
        g_PositionListPage.OnDeleteAll();
        g_PositionListPage.SetPositionRow(0, -1, 4, 0.5, 0, 0, 0);
    }
    // A press on the right arrow of the cursor joystick (a press within 50 ms of the last
    // start is ignored, so it is repeated until the page takes it or refuses it), then its
    // release.
    static void PressRightArrow() {
        ui::Page& page = Move();
        QWidget* arrow = page.item(IDC_ARROW_RIGHT);
        ui::setCursorPos(page.itemScreenRect(IDC_ARROW_RIGHT).center());
        const QPointF at(arrow->width() / 2.0, arrow->height() / 2.0);
        const std::size_t boxes = Boxes().size();
        EXPECT_TRUE(pumpUntil([&] {
            QMouseEvent press(QEvent::MouseButtonPress, at, arrow->mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(arrow, &press);
            return g_Dialog1.PressedArrow() == IDC_ARROW_RIGHT || Boxes().size() > boxes;
        }));
        QMouseEvent release(QEvent::MouseButtonRelease, at, arrow->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(arrow, &release);
    }
    static bool Idle() {
        return pumpUntilWorkerDone(waits::Motion(), [] { return !ui::heldStretchRunning(); });
    }
    // No axis moves any more, and the lines that said so are read: the next action's
    // exchanges begin on a quiet line.
    static bool AtRest() {
        const bool rest = pumpUntil(
            [] {
                char reply[32] = {};
                return WorkerExchange("?statusaxis\r", reply, sizeof reply, 500) == 0 &&
                       std::strchr(reply, 'M') == nullptr;
            },
            waits::Motion());
        g_Driver->TVQ_GetAutoStatus(nullptr);
        return rest;
    }

    std::vector<GateCase> Cases();
};

std::vector<GateCase> UnitGateTable::Cases() {
    // A value the page shows: it goes out as it stands, or not at all.
    const auto asShown = [](GateLines lines) {
        return [lines](int unit) { return unit == 9 ? lines : GateLines{}; };
    };
    // A button of the Manual Move page, with X's target and home position at 0.5.
    const auto moveButton = [&asShown](const char* name, int button, const char* start, const char* line) {
        return GateCase{name,
                        [button](UnitGateTable& t) {
                            t.ShowMove();
                            g_ManualMoveSettings.HomePos[0] = 0.5;
                            Click(Move(), button);
                        },
                        {start},
                        asShown({line})};
    };
    return {
        moveButton("Manual Move > Absolute", IDC_MOVE_ABSOLUTE, "!moa", "!moa x 0.5"),
        moveButton("Manual Move > Relative", IDC_MOVE_RELATIVE, "!mor", "!mor x 0.5"),
        moveButton("Manual Move > Home", IDC_MOVE_HOME, "!moa", "!moa x 0.5"),
        moveButton("Manual Move Set Pos", IDC_SET_POS, "!pos ", "!pos 0.5 0 0 0"),
        {"Manual Move cursor joystick step",
         [](UnitGateTable& t) {
             t.ShowMove();
             Click(Move(), IDC_JOY_STEPS);
             Move().setItemText(IDC_JOY_SPEED_X, "0.5");
             PressRightArrow();
         },
         {"!mor"},
         asShown({"!mor 0.5 0 0 0"})},
        {"Position List double click",
         [](UnitGateTable& t) {
             t.ShowMove();
             t.OneListRow();
             g_PositionListSettings.MoveOnDoubleClick = 1;
             poslist_input::Ctrl().SelectRow(0);
             g_PositionListPage.MoveToSelectedRow();
         },
         {"!moa"},
         asShown({"!moa x 0.5"})},
        {"Position List run",
         [](UnitGateTable& t) {
             t.OneListRow();
             Click(*g_PositionListPage.Window(), IDC_POSLIST_START);
             EXPECT_TRUE(pumpUntil([] { return !g_PositionListPage.Window()->isChecked(IDC_POSLIST_START); },
                                   waits::Motion()));
             EXPECT_TRUE(Idle());
         },
         {"!moa"},
         asShown({"!moa 0.5 0 0 0"})},
        {"Position List: write the snapshot array",
         [](UnitGateTable& t) {
             t.OneListRow();
             g_PositionListPage.OnTransmitSnapshotArray();
         },
         {"!snsa"},
         asShown({"!snsa 0", "!snsa 1 0.5 0 0 0"})},
        {"Position List: insert the current position",
         [](UnitGateTable& t) {
             t.dlg_->SelectNode(kNodePositionList);
             g_PositionListPage.OnDeleteAll();
             Click(*g_PositionListPage.Window(), IDC_POSLIST_INSERT_POS);
         },
         {},
         nullptr,
         [] { return poslist_input::Ctrl().GetItemCount() == 1; }},
        {"Meander run",
         [](UnitGateTable& t) {
             t.dlg_->SelectNode(kNodeMeander);
             MeanderOptions o;
             o.CountX = 1;
             o.CountY = 1;
             o.LenX = 0.5;
             o.LenY = 0.5;
             o.UpdateStatusPos = 0;
             static_cast<MeanderOptions&>(g_MeanderSettings) = o;
             g_MeanderPage.RefreshPage();
             Click(*g_MeanderPage.Window(), IDC_MEANDER_START);
             EXPECT_TRUE(pumpUntil([] { return !g_MeanderPage.Window()->isChecked(IDC_MEANDER_START); },
                                   waits::Motion()));
             EXPECT_TRUE(Idle());
         },
         {"!mor", "!moa"},
         asShown({"!mor x 0.5", "!mor y 0.5", "!mor x -0.5"})},
        {"Meander back to the start",
         [](UnitGateTable& t) {
             t.dlg_->SelectNode(kNodeMeander);
             const double start[4] = {0.5, 0, 0, 0};
             g_MeanderPage.SetStartPosition(start);
             g_MeanderPage.ReturnToStartNow();
         },
         {"!moa"},
         asShown({"!moa 0.5 0 0 0"})},
        {"Trigger: TRIGGER ON",
         [](UnitGateTable& t) {
             t.dlg_->SelectNode(kNodeTrigger);
             ui::Page& page = *g_DialogTriggerSetup.Window();
             page.setCurSel(IDC_TRIG_AXIS, 0);
             g_DialogTriggerSetup.OnAxisSelected();
             page.setItemText(IDC_TRIG_DISTANCE, "0.5");
             page.check(IDC_TRIG_ON, false);
             g_CtrlParams.Trigger = 0;
             Click(page, IDC_TRIG_ON);
         },
         {"!trigd"},
         asShown({"!trigd 0.5"})},
        {"Soft limits: Send!",
         [](UnitGateTable& t) {
             t.dlg_->SelectNode(kNodeFirstLimits);
             CDialogSwLimits dialog(g_DialogAxisSetup2.Window());
             dialog.ShowLimits();
             dialog.setItemText(IDC_SWLIM_MIN_X, "-50");
             dialog.setItemText(IDC_SWLIM_MAX_X, "50");
             Click(dialog, IDC_SWLIM_SEND);
         },
         {"!lim x"},
         asShown({"!lim x -50 50"})},
        // Pitch 2: motor revolutions per second in degrees, mm/s as they stand in 9; Y, Z and
        // A in millimetres of pitch 1.
        {"Function key: velocities",
         [](UnitGateTable& t) {
             t.dlg_->SelectNode(kNodeManualMove);
             g_FKeys[5].FKeyType = 1;
             for (double& v : g_FKeys[5].Vel) v = 5.0;
             PressKey(t.dlg_->item(IDC_TREE), Qt::Key_F5);
         },
         {"!vel "},
         [](int unit) { return GateLines{unit == 9 ? "!vel 5 5 5 5" : "!vel 2.5 5 5 5"}; }},
        // A tenth of the encoder period of 0.02 per second: mm/s in 9, revolutions of pitch
        // 2 in degrees.
        {"Encoder monitor: jog",
         [](UnitGateTable& t) {
             t.dlg_->SelectNode(kNodeEncoderInfo);
             g_AxisParams[0].EncoderPeriod = 0.02;
             g_EncoderInfo.Jog(0, 1);
             g_EncoderInfo.Jog(0, 0);
         },
         {"!speed x"},
         [](int unit) {
             return GateLines{unit == 9 ? "!speed x 0.002" : "!speed x 0.001", "!speed x 0"};
         }},
        // The sequence's speeds, then the normal ones back: mm/s and m/s² in 9; in degrees
        // of pitch 2, 7.2 / 720, 36 / 720 and 72 * 0.002 / 360 (the acceleration of the
        // sequence goes as it stands).
        {"CAL: the sequence's speeds and the normal ones back",
         [](UnitGateTable& t) {
             t.dlg_->SelectNode(kNodeManualMove);
             CheckAxes({0});
             ManualMoveSettings& s = g_ManualMoveSettings;
             s.CalibStep[0] = 1;
             s.CalibStep[1] = 0;
             s.UseCalRmVel = 1;
             s.UseCalRmAccel = 1;
             s.VCal[0] = 7.2;
             s.ACal[0] = 0.5;
             g_AxisParams[0].Vel = 36.0;
             g_AxisParams[0].Accel = 72.0;
             Click(Move(), IDC_CAL);
             EXPECT_TRUE(pumpUntil(
                 [] {
                     return !Move().isChecked(IDC_CAL) && Move().isItemEnabled(IDC_RM) &&
                            g_PollingSuspended == 0;
                 },
                 waits::Motion()));
             EXPECT_TRUE(Idle());
         },
         {"!vel x", "!accel x"},
         [](int unit) {
             return unit == 9 ? GateLines{"!accel x 0.5", "!vel x 7.2", "!vel x 36", "!accel x 72"}
                              : GateLines{"!accel x 0.5", "!vel x 0.01", "!vel x 0.05", "!accel x 0.0004"};
         }},
        {"Scope: a run by distance",
         [](UnitGateTable& t) {
             t.dlg_->SelectNode(kNodeScope);
             ui::Page& page = *g_DialogScope.Window();
             page.setCurSel(IDC_SCOPE_SIGNAL, 5);
             page.setCurSel(IDC_SCOPE_AXIS, 0);
             page.check(IDC_SCOPE_DISTANCE, true);
             page.check(IDC_SCOPE_TIME, false);
             page.setItemText(IDC_SCOPE_VALUE, "0.5");
             page.check(IDC_SCOPE_AUTO, true);
             g_DialogScope.StorePage();
             Click(page, IDC_SCOPE_START);
             EXPECT_TRUE(pumpUntil([&page] { return !page.isChecked(IDC_SCOPE_START); }, waits::Motion()));
             EXPECT_TRUE(Idle());
         },
         {"mor x"},
         asShown({"mor x0.5", "mor x-0.5"})},
        // The speeds follow the measured pitch (2, as before): as in the CAL's restore.
        {"Measure Pitch: the speeds of the new pitch",
         [](UnitGateTable& t) {
             t.dlg_->SelectNode(kNodeManualMove);
             CheckAxes({0});
             ManualMoveSettings& s = g_ManualMoveSettings;
             s.CalibStep[0] = 1;
             s.CalibStep[1] = 0;
             s.UseCalRmVel = 0;
             s.UseCalRmAccel = 0;
             g_AxisParams[0].Vel = 36.0;
             g_AxisParams[0].Accel = 72.0;
             Click(Move(), IDC_MEASURE_PITCH);
             EXPECT_TRUE(pumpUntil(
                 [] {
                     return !Move().isChecked(IDC_MEASURE_PITCH) && Move().isItemEnabled(IDC_MEASURE_PITCH);
                 },
                 waits::Motion()));
             EXPECT_TRUE(Idle());
         },
         {"!vel x", "!accel x"},
         [](int unit) {
             return unit == 9 ? GateLines{"!vel x 36", "!accel x 72"}
                              : GateLines{"!vel x 0.05", "!accel x 0.0004"};
         },
         nullptr,
         false,
         {ui::Answer::Yes}},
        // Refused its units, the controller keeps degrees: the velocities go out in them
        // (3.6 / 360, and of pitch 2 36 / 720 and 72 * 0.002 / 360), and no position or
        // distance in X's unit goes out, of the trigger and the snapshot group neither: the
        // error protocol names them.
        {"Axis page: Write to Controller",
         [](UnitGateTable& t) {
             AxisParams& x = g_AxisParams[0];
             x.SecVel = 3.6;
             x.Vel = 36.0;
             x.Accel = 72.0;
             x.StopAccel = 100.0;
             x.CalibOffset = 0.5;
             x.RmOffset = 0.5;
             x.PosShift = 0.5;
             x.PrecDist = 0.5;
             g_CtrlParams.TriggerAxis = 1;
             t.dlg_->SelectNode(kNodeFirstAxis);
             t.WriteAxisPage();
         },
         {"!secvel x", "!vel x", "!accel x", "!calos", "!rmos", "!posshift x", "!twi", "!ctrs ",
          "!precdist x", "!trigd", "!snsj", "!prehome", "!home"},
         [](int) {
             return GateLines{"!secvel x 0.01", "!vel x 0.05", "!accel x 0.0004"};
         },
         nullptr,
         true},
        // The group writes the units itself; refused them, it sends none of its positions,
        // and the box says why.
        {"Snapshot page: Write to Controller",
         [](UnitGateTable& t) {
             t.dlg_->SelectNode(kNodeSnapshot);
             g_CtrlParams.Home[0] = 0.5;
             t.dlg_->check(IDC_SEND, true);
             ui::sendMessage(g_DialogSnapshotSetup.Window(), WM_PAGE_SEND);
         },
         {"!snsj", "!prehome", "!home"},
         [](int) { return GateLines{}; },
         nullptr,
         true},
    };
}

// Each action with X's unit agreeing, unknown to the program, changed behind it, and
// changed on the page and not written: a value the page shows goes out only in the unit
// the controller uses (after "?dim" where the program does not know it), with the box
// otherwise; a value the program works out goes out in the controller's unit; the
// whole-image write writes the units before any value in them.
TEST_F(UnitGateTable, NoValueGoesOutInAUnitTheControllerDoesNotUse) {
    Open(SimSetup::Tcp().Faster(20));
    // The scope is a page of the service mode.
    g_ServiceFile = 1;
    dlg_->EnableTree(true);
    dlg_->RefreshAll(1, 0);
    Send("!pitch x 2\r!simpitch x 2\r!secvel x 200\r!calvel x 200 50\r");
    g_AxisParams[0].Pitch = 2.0;
    struct Knowing {
        GateKnowledge knowledge;
        const char* name;
    };
    const Knowing knowings[] = {{GateKnowledge::Agreeing, "agreeing"},
                                {GateKnowledge::Unknown, "unknown"},
                                {GateKnowledge::ChangedBehind, "changed behind"},
                                {GateKnowledge::PageDiffers, "changed on the page"},
                                {GateKnowledge::WriteRefused, "its write refused"}};
    for (const GateCase& c : Cases()) {
        for (const Knowing& k : knowings) {
            const std::string what = std::string(c.name) + ", " + k.name;
            ASSERT_TRUE(Idle()) << what;
            Know(k.knowledge);
            const int unit = k.knowledge == GateKnowledge::Agreeing ? 9 : 3;
            // A write of the units the controller refused is judged by the lines it sent.
            const bool unitsWritten = c.writesUnits && k.knowledge != GateKnowledge::WriteRefused;
            const bool refused = unit != 9 && !unitsWritten && (!c.expected || c.expected(3).empty());
            Sim().clearJournal();
            const std::size_t boxes = Boxes().size();
            for (ui::Answer answer : c.answers) ui::prompter().scriptAnswer(answer);
            if (refused) ui::prompter().scriptAnswer(ui::Answer::Ok);
            c.act(*this);
            ASSERT_TRUE(Idle()) << what;
            Sim().clearFaults();
            ASSERT_TRUE(AtRest()) << what;
            // Where the program does not know the unit, it is asked before the value goes
            // out (or is refused); where it knows it, it is not asked.
            const GateLines journal = Journal();
            const auto firstOf = [&journal](const std::vector<const char*>& starts) {
                return std::find_if(journal.begin(), journal.end(),
                                    [&starts](const std::string& line) {
                                        return std::any_of(
                                            starts.begin(), starts.end(),
                                            [&line](const char* start) { return line.rfind(start, 0) == 0; });
                                    }) -
                       journal.begin();
            };
            const bool asked =
                k.knowledge == GateKnowledge::Unknown || k.knowledge == GateKnowledge::ChangedBehind;
            if (!c.writesUnits) {
                const auto question = firstOf({"?dim x"});
                const auto value = c.starts.empty() ? journal.end() - journal.begin() : firstOf(c.starts);
                if (asked) {
                    EXPECT_LT(question, static_cast<std::ptrdiff_t>(journal.size())) << what;
                    EXPECT_LE(question, value) << what;
                } else {
                    EXPECT_GE(question, value) << what;
                }
            }
            if (c.took) {
                EXPECT_EQ(c.took(), !refused) << what;
            } else if (unitsWritten) {
                const GateLines lines = Journal();
                const auto first = [&lines](const char* start) {
                    return std::find_if(
                               lines.begin(), lines.end(),
                               [start](const std::string& line) { return line.rfind(start, 0) == 0; }) -
                           lines.begin();
                };
                EXPECT_EQ(lines.at(static_cast<std::size_t>(first("!dim"))), "!dim 9 2 2 2") << what;
                for (const char* start :
                     {"!vel", "!accel", "!secvel", "!calbspeed", "!posshift", "!trigd", "!prehome"})
                    EXPECT_LT(first("!dim"), first(start)) << what << ": " << start;
                EXPECT_EQ(ControllerUnit(0), 9) << what;
            } else {
                const GateLines lines = Starting(c.starts);
                const GateLines expected = c.expected(unit);
                ASSERT_EQ(lines.size(), expected.size()) << what << ": " << testing::PrintToString(lines);
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    const std::vector<double> got = GateNumbers(lines[i]);
                    const std::vector<double> want = GateNumbers(expected[i]);
                    if (want.empty()) {
                        EXPECT_EQ(lines[i], expected[i]) << what;
                    }
                    EXPECT_EQ(lines[i].substr(0, lines[i].find(' ')),
                              expected[i].substr(0, expected[i].find(' ')))
                        << what;
                    ASSERT_EQ(got.size(), want.size()) << what << ": " << lines[i];
                    for (std::size_t n = 0; n < got.size(); ++n)
                        EXPECT_NEAR(got[n], want[n], 1e-9 * (1.0 + std::fabs(want[n])))
                            << what << ": " << lines[i];
                }
            }
            ASSERT_EQ(Boxes().size(), boxes + c.answers.size() + (refused ? 1u : 0u)) << what;
            if (refused) {
                EXPECT_EQ(LastBox(), k.knowledge == GateKnowledge::ChangedBehind
                                         ? ChangedBehindText("deg", "mm + mm vel")
                                         : NotWrittenText("mm + mm vel", "deg"))
                    << what;
            }
        }
    }
}

}  // namespace
