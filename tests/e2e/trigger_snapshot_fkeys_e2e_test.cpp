// The trigger, snapshot and function-key pages against the simulated controller through the
// real driver library: a composed trigger mode sent, the output switched on and refused, a
// forced trigger counted; the snapshot modes of the controller, key snapshots with the input
// on, the store word and a mode without a row; a function key set up on its page and pressed
// on the Manual Move page.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "common/event_pump.h"
#include "common/key_press.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/morva_driver.h"
#include "pages/io/fkeys_setup_page.h"
#include "pages/io/snapshot_setup_page.h"
#include "pages/io/trigger_setup_page.h"
#include "platform/ui/messages.h"
#include "platform/ui/prompter.h"
#include "platform/ui/result_word.h"
#include "program_on_sim.h"
#include "sim/server.h"
#include "sync/load_save_page.h"

namespace {

// Each test calls Open first: it leaves the program connected, the worker quiet, and the journal
// and the heard result words empty, so what a test finds later comes from its own steps. Pages are
// then driven through their real controls, and the outcome is checked at three places: the page,
// the program's parameter image and the simulated controller.
class TriggerSnapshotFKeysE2e : public ProgramOnSim {
  protected:
    void SetUp() override {
        ProgramOnSim::SetUp();
        // The observer captures this fixture, so it has to be taken out again before the fixture
        // goes; TearDown does that ahead of the base teardown.
        ui::setResultWordObserver([this](int id, const std::string& word) { words_.emplace_back(id, word); });
    }

    void TearDown() override {
        ui::setResultWordObserver(nullptr);
        ProgramOnSim::TearDown();
    }

    // A failed ASSERT in here returns from Open only, not from the test that called it.
    void Open(int node) {
        StartSim(SimSetup::Tcp());
        ProgramTest::Start();
        Connect("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
        QuietWorker();
        dlg_->SelectNode(node);
        // Cleared last, so that lines from connecting and showing the page cannot satisfy a later
        // check.
        Sim().clearJournal();
        words_.clear();
    }

    static void Click(ui::Dialog& wnd, int id) { wnd.itemAs<QAbstractButton>(id)->click(); }
    static ui::Page& Trigger() { return *g_DialogTriggerSetup.Window(); }
    static ui::Page& Snapshot() { return *g_DialogSnapshotSetup.Window(); }

    // One exchange: the controller has taken every line sent before it once it answers.
    static void Exchange() {
        char reply[32] = {};
        ASSERT_EQ(g_Driver->TVQ_SendString("?resolution\r", reply, sizeof reply, 1, 1000), 0);
    }

    // A stored value of the simulated controller, as its parameter listing gives it.
    std::string SimValue(const std::string& keyword) {
        // Without this exchange a line just sent could still be on its way, and the listing would
        // show the old value.
        Exchange();
        std::istringstream lines(Sim().control("params"));
        std::string line;
        while (std::getline(lines, line)) {
            // The blank after the keyword belongs to the match: "trig " does not match the line
            // "trigm 11", while "trigm " does and gives "11".
            if (line.rfind(keyword + " ", 0) == 0) return line.substr(keyword.size() + 1);
        }
        return "";
    }

    // Looks through every word since Open and removes none, so an expectation that a word was not
    // heard has to stand before the step that brings it.
    bool Heard(int id, const std::string& word) const {
        return std::find(words_.begin(), words_.end(), std::make_pair(id, word)) != words_.end();
    }

    std::vector<std::pair<int, std::string>> words_;
};

TEST_F(TriggerSnapshotFKeysE2e, AComposedModeIsSentAndTheOutputSwitchesOnOrIsRefused) {
    Open(kNodeTrigger);
    ASSERT_EQ(Trigger().itemText(IDC_TRIG_MODE), "0");
    // The four clicks start from mode 0, asserted above, and together compose 11.
    for (int id : {IDC_TRIG_HALF_DISTANCE, IDC_TRIG_ACTIVE_LOW, IDC_TRIG_NEGATIVE, IDC_TRIG_POSITIVE})
        Click(Trigger(), id);
    EXPECT_EQ(Trigger().itemText(IDC_TRIG_MODE), "11");
    dlg_->check(IDC_SEND, true);
    ui::sendMessage(&Trigger(), WM_PAGE_SEND);
    EXPECT_TRUE(Heard(IDC_SEND, "OK."));
    EXPECT_EQ(SimValue("trigm"), "11");

    Click(Trigger(), IDC_TRIG_ON);
    EXPECT_EQ(SimValue("trig"), "1");
    EXPECT_FALSE(Heard(IDC_TRIG_ON, ">ERROR!<"));
    // Switches the output off again, so that the click after the fault is once more an attempt to
    // switch on.
    Click(Trigger(), IDC_TRIG_ON);
    EXPECT_EQ(SimValue("trig"), "0");

    Sim().addFault("!trig:error=5");
    Click(Trigger(), IDC_TRIG_ON);
    EXPECT_TRUE(Heard(IDC_TRIG_ON, ">ERROR!<"));
    // After the refusal the button, its caption, the parameter image and the controller must all
    // agree that the output is off.
    EXPECT_FALSE(Trigger().isChecked(IDC_TRIG_ON));
    EXPECT_EQ(g_CtrlParams.Trigger, 0);
    EXPECT_EQ(Trigger().itemText(IDC_TRIG_ON), "TRIGGER ON");
    EXPECT_EQ(SimValue("trig"), "0");
}

TEST_F(TriggerSnapshotFKeysE2e, AForcedTriggerRaisesTheCounter) {
    Open(kNodeTrigger);
    // Preset behind the page, so that 41 can only appear there by reading the controller; the
    // forced trigger then makes it 42.
    Send("!trigc 41\r");
    Click(Trigger(), IDC_TRIG_COUNTER_READ);
    EXPECT_EQ(Trigger().itemText(IDC_TRIG_COUNTER), "41");
    Trigger().setItemText(IDC_TRIG_MODE, "102");
    ASSERT_TRUE(Trigger().isItemEnabled(IDC_TRIG_FORCE));
    dlg_->check(IDC_SEND, true);
    ui::sendMessage(&Trigger(), WM_PAGE_SEND);
    ASSERT_EQ(SimValue("trigm"), "102");
    Click(Trigger(), IDC_TRIG_FORCE);
    EXPECT_EQ(Trigger().itemText(IDC_TRIG_COUNTER), "42");
    EXPECT_TRUE(Trigger().isItemEnabled(IDC_TRIG_FORCE));

    Trigger().setItemText(IDC_TRIG_COUNTER, "7");
    Click(Trigger(), IDC_TRIG_COUNTER_SET);
    EXPECT_EQ(SimValue("trigc"), "7");
}

TEST_F(TriggerSnapshotFKeysE2e, KeySnapshotsCountWhileTheInputIsOnAndStoreConfirms) {
    Open(kNodeSnapshot);
    EXPECT_EQ(Snapshot().count(IDC_SNS_MODE), 15);
    EXPECT_EQ(Snapshot().textAt(IDC_SNS_MODE, 14),
              std::string("14: ") + "A Focus Map - A follows Y depending on snsa Positions");
    // Pressed with the input still off: the counter stays at 0. The same key after the enable
    // counts to 1.
    Click(Snapshot(), kSnsHdiKeys[1]);
    EXPECT_EQ(Snapshot().itemText(IDC_SNS_COUNTER), "0");
    Click(Snapshot(), IDC_SNS_ENABLE);
    EXPECT_EQ(SimValue("sns"), "1");
    Click(Snapshot(), kSnsHdiKeys[1]);
    EXPECT_EQ(Snapshot().itemText(IDC_SNS_COUNTER), "1");
    EXPECT_EQ(g_CtrlParams.SnapshotCounter, 1);

    // The refused key snapshot left its error in the controller's register.
    Send("!err 0\r");
    Snapshot().setCurSel(IDC_SNS_MODE, 13);
    // The answer is queued before the store is sent, because the question is asked while the
    // message is being handled.
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    dlg_->check(IDC_STORE, true);
    ui::sendMessage(&Snapshot(), WM_PAGE_STORE);
    EXPECT_TRUE(Heard(IDC_STORE, "OK."));
    EXPECT_EQ(SimValue("snsm"), "13");
    EXPECT_FALSE(dlg_->isChecked(IDC_STORE));
}

TEST_F(TriggerSnapshotFKeysE2e, AModeWithoutARowSurvivesAVisitAndASend) {
    Open(kNodeTrigger);
    // The list has 15 rows, 0 to 14, so 25 selects none and the selection is -1. Leaving the page
    // and sending must both keep 25 and not take that -1 for the mode.
    g_CtrlParams.SnapshotMode = 25;
    dlg_->SelectNode(kNodeSnapshot);
    EXPECT_EQ(Snapshot().curSel(IDC_SNS_MODE), -1);
    dlg_->SelectNode(kNodeTrigger);
    dlg_->SelectNode(kNodeSnapshot);
    dlg_->check(IDC_SEND, true);
    ui::sendMessage(&Snapshot(), WM_PAGE_SEND);
    EXPECT_EQ(g_CtrlParams.SnapshotMode, 25);
    Exchange();
    const std::vector<std::string> lines = Journal();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "!snsm 25"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "!snsm -1"), lines.end());
}

// A key set up on its page, then pressed on the Manual Move page: the controller receives
// its commands.
TEST_F(TriggerSnapshotFKeysE2e, AFunctionKeySetUpOnItsPageSendsItsCommands) {
    // Offset 3 leads to the record g_FKeys[5] and the key F5: the record's index is two above the
    // node's offset.
    Open(kNodeFirstFKey + 3);
    ui::Page& page = *g_DialogFKeysSetup.Window();
    Click(page, kFKeyTypeRadios[4]);
    page.setItemText(IDC_FKEY_COMMANDS, "!accel 0,3 0.3\r\n!vel 7 7");
    // The decimal comma typed as "0,3" is kept as "0.3"; the line break between the commands
    // stays.
    EXPECT_EQ(g_FKeys[5].FKeyCommands.str(), "!accel 0.3 0.3\r\n!vel 7 7");

    // Keeps the journal's order and repeats but drops lines not in the wanted list, so unrelated
    // traffic does not disturb the comparison.
    const auto received = [this](const std::vector<std::string>& wanted) {
        std::vector<std::string> lines;
        for (const std::string& line : Journal()) {
            if (std::find(wanted.begin(), wanted.end(), line) != wanted.end()) lines.push_back(line);
        }
        return lines;
    };
    const auto press = [&](const std::vector<std::string>& wanted) {
        dlg_->SelectNode(kNodeManualMove);
        // Cleared on each press, after the page change, so that the second press is not judged by
        // lines of the first.
        Sim().clearJournal();
        PressKey(dlg_->item(IDC_TREE), Qt::Key_F5);
        EXPECT_TRUE(pumpUntil([&] { return received(wanted) == wanted; }, waits::Exchange()));
    };
    press({"!accel 0.3 0.3", "!vel 7 7"});

    const std::string file = settingsDir_.path().toStdString() + "/focus.qcl";
    // Other values than the command list's, so the lines received show which source the key used.
    WriteFile(file, "!vel 4 4\r\n!accel 0.5 0.5\r\n");
    dlg_->SelectNode(kNodeFirstFKey + 3);
    Click(page, kFKeyTypeRadios[5]);
    ui::prompter().scriptFile(file);
    Click(page, IDC_FKEY_OPEN);
    EXPECT_EQ(g_FKeys[5].FKeyFileName.str(), file);
    // From a file each command is followed by its own "?err", so the wanted list names it twice.
    // The first press did not look for "?err" and says nothing about it.
    press({"!vel 4 4", "?err", "!accel 0.5 0.5", "?err"});
}

}  // namespace
