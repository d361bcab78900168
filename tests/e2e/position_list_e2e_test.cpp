// The Position List page connected over TCP to the simulated controller: rows inserted as
// zeros and at the current position, edited in place and deleted; the controller's
// snapshot array read into the list and written from it, with each of its messages.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <string>
#include <vector>

#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "common/event_pump.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "pages/position_list_input.h"
#include "pages/tools/manual_move_page.h"
#include "pages/tools/position_list_page.h"
#include "platform/ui/messages.h"
#include "platform/ui/prompter.h"
#include "program_on_sim.h"

namespace {

using namespace poslist_input;
using Rows = std::vector<std::vector<std::string>>;

// Each test calls Open() first, works the page through its own controls, and then checks two
// sides: the cells of the list and the lines or snapshots the simulator holds. The options and
// globals it sets outlive a test, so they are put back around each one.
class PositionListE2e : public ProgramOnSim {
  protected:
    void SetUp() override {
        ProgramOnSim::SetUp();
        // The cast limits the assignment to the PositionListOptions part of the global; whatever
        // else g_PositionListSettings holds stays as it is.
        static_cast<PositionListOptions&>(g_PositionListSettings) = PositionListOptions{};
        g_Settings.TimeStamp = 0;
    }

    void TearDown() override {
        // The base teardown runs first, so nothing it still does with the options can carry over
        // into the next test.
        ProgramOnSim::TearDown();
        static_cast<PositionListOptions&>(g_PositionListSettings) = PositionListOptions{};
    }

    // The workbay controller connected, the Position List page shown.
    void Open() {
        StartSim(SimSetup::Tcp("workbay"));
        Start();
        Connect("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
        // The expected rows below have four values each, one per axis, and rest on this count.
        ASSERT_EQ(g_AxisCount, 4);
        dlg_->SelectNode(kNodePositionList);
        ASSERT_EQ(g_CurrentPage, &g_PositionListPage);
        QApplication::setActiveWindow(dlg_.get());
    }

    // The window pointer is dereferenced unchecked, so this is for use after Open().
    static ui::Page& Page() { return *g_PositionListPage.Window(); }
    // A disabled button ignores click(), so a click without effect can also mean that the page had
    // locked the button.
    static void Click(int id) { Page().itemAs<QAbstractButton>(id)->click(); }

    // The page's popup, its item chosen, and the answers to the messages that follow.
    static void PopupItem(int id, std::vector<ui::Answer> answers = {}) {
        // The choice and the answers have to be scripted before the mouse press, because the press
        // is what opens the popup and sets off the messages.
        ui::prompter().scriptPopup(id);
        for (ui::Answer answer : answers) ui::prompter().scriptAnswer(answer);
        Mouse(&Page(), QEvent::MouseButtonPress, QPoint(2, Page().height() - 3), Qt::RightButton);
    }

    // This overload hides the base class's Journal(), hence the qualified call in the loop.
    std::vector<std::string> Journal(const std::string& prefix) {
        std::vector<std::string> lines;
        for (const std::string& line : ProgramOnSim::Journal()) {
            // Matches only at the start of the line: "moa" does not find "!moa 1.5", so a caller
            // that accepts both forms asks twice.
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        }
        return lines;
    }

    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const ui::MessageRequest& m : ui::prompter().messages()) texts.push_back(m.text);
        return texts;
    }
};

TEST_F(PositionListE2e, RowsAreInsertedEditedAndDeleted) {
    Open();
    Click(IDC_POSLIST_INSERT_ROW);
    // Goes to the controller past the page, so the page has to fetch the position itself to insert
    // these values.
    Send("!pos 1.5 -2 0.25 3\r");
    Click(IDC_POSLIST_INSERT_POS);
    EXPECT_EQ(Values(), (Rows{{"0", "0", "0", "0"}, {"1.5", "-2", "0.25", "3"}}));
    // The function key's message inserts the current position as the button does.
    Ctrl().SelectRow(0);
    // With row 0 selected the new row lands at index 1, and the row 1.5 -2 0.25 3 moves down to
    // index 2.
    Send("!pos 7 8 9 10\r");
    ui::sendMessage(g_PositionListPage.Window(), WM_POSLIST_INSERT_POS);
    EXPECT_EQ(Values(), (Rows{{"0", "0", "0", "0"}, {"7", "8", "9", "10"}, {"1.5", "-2", "0.25", "3"}}));
    // Axis values start at column 1, so column 2 is Y, index 1 in Values(). The decimal comma
    // typed is stored as a point.
    EditCell(0, 2, "1,25");
    EXPECT_EQ(Ctrl().Rows().Cell(0, 2), "1.25");
    Ctrl().SelectRow(1);
    Click(IDC_POSLIST_DELETE_ROW);
    EXPECT_EQ(Values(), (Rows{{"0", "1.25", "0", "0"}, {"1.5", "-2", "0.25", "3"}}));
    // The row that was number 3 moved up when the second was deleted and must be renumbered.
    EXPECT_EQ(Ctrl().GetItemText(1, kListNrColumn), "2");
    // "<-- Write actual Position" overwrites the selected row's values.
    Send("!pos -1 -2 -3 -4\r");
    Ctrl().SelectRow(0);
    PopupItem(ID_POSLIST_WRITE_POSITION);
    EXPECT_EQ(Values(), (Rows{{"-1", "-2", "-3", "-4"}, {"1.5", "-2", "0.25", "3"}}));
}

TEST_F(PositionListE2e, ADoubleClickMovesTheStageToTheRowAndKeepsTheManualMoveTargets) {
    Open();
    g_PositionListSettings.MoveOnDoubleClick = 1;
    Send("!pos 1.5 -2 0.25 3\r");
    Click(IDC_POSLIST_INSERT_POS);
    // Takes the position away from the row's values, so that the row is a target the stage has yet
    // to reach.
    Send("!pos 0 0 0 0\r");
    ui::Page& manualMove = *g_Dialog1.Window();
    const std::string before = manualMove.itemText(IDC_MM_TARGET_X);
    Ctrl().SelectRow(0);
    g_PositionListPage.MoveToSelectedRow();
    // The checked axes of the Manual Move page move to the row's values.
    EXPECT_TRUE(
        pumpUntil([this] { return !Journal("moa").empty() || !Journal("!moa").empty(); }, waits::Exchange()));
    std::vector<std::string> moves = Journal("moa");
    for (const std::string& line : Journal("!moa")) moves.push_back(line);
    ASSERT_FALSE(moves.empty());
    EXPECT_NE(moves.front().find("1.5"), std::string::npos) << moves.front();
    EXPECT_EQ(manualMove.itemText(IDC_MM_TARGET_X), before);
}

TEST_F(PositionListE2e, SnapshotArrayIsReadIntoTheList) {
    Open();
    Click(IDC_POSLIST_INSERT_ROW);
    // The simulator's array is still empty here: the read reports an error and must leave the
    // existing row alone.
    PopupItem(ID_POSLIST_READ_SNAPSHOTS, {ui::Answer::Ok});
    ASSERT_EQ(Messages(), std::vector<std::string>{"No Snapshot entries read!"});
    EXPECT_EQ(ui::prompter().messages().back().icon, ui::Icon::Error);
    EXPECT_EQ(Values(), (Rows{{"0", "0", "0", "0"}}));

    Sim().addSnapshot("1.5 2.5 -3 0.25");
    Sim().addSnapshot("10 20 30 40");
    // The jump row and the file name get values other than their idle ones, so that the checks for
    // -1 and "" below prove that the read reset them.
    g_WorkerThread->m_nListJumpRow = 1;
    g_QplFile = "named.qpl";
    // The rows read reach the list in one step, not one by one, each selected and shown.
    int inserts = 0;
    // Declared after the counter and so destroyed before it, which cuts the connection while the
    // counter the lambda refers to still exists.
    QObject receiver;
    QObject::connect(List().model(), &QAbstractItemModel::rowsInserted, &receiver, [&inserts] { ++inserts; });
    PopupItem(ID_POSLIST_READ_SNAPSHOTS);
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(Values(), (Rows{{"1.5", "2.5", "-3", "0.25"}, {"10", "20", "30", "40"}}));
    EXPECT_EQ(Ctrl().GetItemText(1, kListNrColumn), "2");
    EXPECT_EQ(Ctrl().GetSelectedRow(), 0);
    EXPECT_EQ(g_WorkerThread->m_nListJumpRow, -1);
    EXPECT_EQ(g_QplFile, "");
    EXPECT_EQ(Page().itemText(IDC_POSLIST_INSERT_ROW), "Insert new row");
    // The one message is that of the failed read above; the successful read adds none.
    EXPECT_EQ(ui::prompter().messages().size(), 1u);
    EXPECT_EQ(g_PollingSuspended, 0);
}

TEST_F(PositionListE2e, SnapshotArrayIsWrittenFromTheList) {
    Open();
    for (int i = 0; i < 3; ++i) Click(IDC_POSLIST_INSERT_ROW);
    Ctrl().SetItemText(0, 1, "1.5");
    Ctrl().SetItemText(0, 2, "-2");
    Ctrl().SetItemText(1, 1, "5");
    // Y empty ends row 2 after its X: "!snsa 2 5" goes out although Z and A still hold 0.
    Ctrl().SetItemText(1, 2, "");
    // An empty X does not end the row. It goes as 0, as does the lone "-" in Z, which makes "!snsa
    // 3 0 0 0 0".
    Ctrl().SetItemText(2, 1, "");
    Ctrl().SetItemText(2, 3, "-");
    // An old entry that must be gone afterwards, which shows that "!snsa 0" cleared the array
    // before the rows were written.
    Sim().addSnapshot("99");
    Sim().clearJournal();
    PopupItem(ID_POSLIST_WRITE_SNAPSHOTS);
    // The text is streamed only if the check fails, and then there is at least one message for
    // front() to return.
    EXPECT_TRUE(ui::prompter().messages().empty()) << Messages().front();
    // Above firmware 1.6499 an empty cell from Y on ends its row; a cell that is no
    // number goes as 0.
    EXPECT_EQ(Journal("!snsa"),
              (std::vector<std::string>{"!snsa 0", "!snsa 1 1.5 -2 0 0", "!snsa 2 5", "!snsa 3 0 0 0 0"}));
    EXPECT_EQ(Sim().snapshots(), (std::vector<std::string>{"1.5 -2 0 0", "5", "0 0 0 0"}));
    EXPECT_EQ(g_PollingSuspended, 0);
}

// One transfer: the state of list and array before it, and the message and number of row lines
// expected from it.
struct TransmitCase {
    const char* name;
    const char* fault;    // switched on before the transfer; empty: none
    bool unconfigured;    // the array refuses writes with 10
    bool filled;          // the array holds a row beforehand
    int rows;             // rows of the list
    const char* message;  // empty: success
    int rowsSent;         // "!snsa n" lines after "!snsa 0"
};

class PositionListTransmit : public PositionListE2e, public testing::WithParamInterface<TransmitCase> {};

TEST_P(PositionListTransmit, ReportsTheOutcome) {
    const TransmitCase& c = GetParam();
    Open();
    for (int i = 0; i < c.rows; ++i) {
        Click(IDC_POSLIST_INSERT_ROW);
        // X counts up from 1, so the rows differ from one another.
        Ctrl().SetItemText(i, 1, std::to_string(i + 1));
    }
    if (c.filled) Sim().addSnapshot("1 2 3 4");
    if (c.unconfigured) Sim().setSnapshotsConfigured(false);
    if (*c.fault != '\0') {
        ASSERT_TRUE(Sim().addFault(c.fault));
    }
    // Drops the lines of the connect and the setup, so that the count at the end covers the
    // transfer alone.
    Sim().clearJournal();
    PopupItem(ID_POSLIST_WRITE_SNAPSHOTS,
              *c.message != '\0' ? std::vector{ui::Answer::Ok} : std::vector<ui::Answer>{});
    if (*c.message == '\0') {
        EXPECT_TRUE(ui::prompter().messages().empty());
    } else {
        ASSERT_EQ(Messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(ui::prompter().messages().back().icon, ui::Icon::Error);
    }
    EXPECT_EQ(static_cast<int>(Journal("!snsa ").size()) - 1, c.rowsSent);
}

// The number after "@" counts "!snsa" lines, the clearing one included: "@1" hits the clearing,
// "@2" row 1, "@3" row 2 and "@4" row 3. An error reply stops the transfer at its row, so row 3 is
// not sent in RefusedRowStopsTheTransfer, while in LostRow the unanswered line is the last and all
// 3 count as sent.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, PositionListTransmit,
    testing::Values(TransmitCase{"AllRowsArrive", "", false, false, 3, "", 3},
                    TransmitCase{"NotConfigured", "", true, false, 3, "Error: Snapshot is not configured!",
                                 1},
                    TransmitCase{"RefusedRowStopsTheTransfer", "!snsa@3:error=5", false, false, 3,
                                 "Error code 5 while transmitting snapshot positions!", 2},
                    TransmitCase{"LostRow", "!snsa@4:none", false, false, 3,
                                 "Error: Not all Snapshot positions transmitted!", 3},
                    TransmitCase{"NothingArrives", "!snsa@2:none", false, false, 1,
                                 "Error: No Snapshot position transmitted!", 1},
                    TransmitCase{"ArrayNotCleared", "!snsa@1:none", false, true, 2,
                                 "Error: Snapshot Array couldn't be resetted!", 0}),
    [](const testing::TestParamInfo<TransmitCase>& info) { return std::string(info.param.name); });

}  // namespace
