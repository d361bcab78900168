// The Command Terminal page offscreen, without a controller: the command line and its
// history, the rules applied to a queued command, the protocol tools and the Find box,
// the service print's header, and the macro operations' answers without a connection.
#include "pages/tools/terminal_page.h"

#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <regex>
#include <string>
#include <vector>

#include "app/page_tree_plan.h"
#include "app/tool_page_hooks.h"
#include "common/event_pump.h"
#include "common/key_press.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"
#include "link/morva_thread.h"
#include "main_window_fixture.h"
#include "pages/tools/terminal_find_box.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/prompter.h"
#include "texts/text_tables.h"

namespace {

// Drives the Command Terminal page of a started main window through its real controls and keys,
// then reads back what the page did. A test types or queues a command, presses a key or picks a
// scripted popup entry, and checks the list boxes, the settings and the public state of g_Dialog3.
// That state lives in globals, so SetUp clears it before each test and TearDown puts back the
// globals that tests here change. Work started by a key finishes in the event loop, so those tests
// pump events before they check.
class TerminalPageTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
        FullyEquipped();
        EnableTreeAndRebuild();
        dlg_->SelectNode(kNodeTerminal);
        ASSERT_EQ(g_CurrentPage, &g_Dialog3);
        // The assert above ends SetUp early when another page is current, and gtest then skips the
        // test body, so tests can use page_ without a check.
        page_ = g_Dialog3.Window();
        // g_Dialog3 is a global that outlives a single test. Protocol lines, a search text or a
        // waiting command left by an earlier test would change the counts and the send rules
        // checked here.
        g_Dialog3.OnClearAll();
        g_Dialog3.SearchText.clear();
        g_Dialog3.WholeWord = 0;
        g_Dialog3.CommandPending = 0;
        g_Dialog3.MotionSent = 0;
        g_ProtocolFileName = "CommandLine.txt";
    }
    // Tests set these globals directly, some of them through Queue. They go back before the base
    // class takes the window down, so that the next test starts unconnected and with default
    // terminal settings.
    void TearDown() override {
        g_Connected = 0;
        g_TerminalSettings = TerminalSettings{};
        g_QuiraUserChanged = 0;
        g_SendSetupOnConnect = 0;
        g_ReportedFirmwareVersion = 0.0;
        MainWindowTest::TearDown();
    }

    // A command typed and sent with "Send >"; the page counts as connected, but with no
    // timer running nothing reaches a controller.
    void Queue(const std::string& command) {
        g_Connected = 1;
        page_->setItemText(IDC_TERMINAL_COMMAND, command);
        page_->clickItem(IDC_TERMINAL_SEND);
        // A waiting command blocks the next send, and no timer runs here to take it away. Clearing
        // the flag lets a test queue several commands in a row, while PendingCommand and
        // IdleCountdown keep their values for the checks.
        g_Dialog3.CommandPending = 0;
    }

    // Reads the drop-down list of the command line from the top, so entry 0 is the command sent
    // last. The text being edited is not part of the result.
    std::vector<std::string> History() const {
        std::vector<std::string> entries;
        for (int i = 0; i < page_->count(IDC_TERMINAL_COMMAND); ++i)
            entries.push_back(page_->textAt(IDC_TERMINAL_COMMAND, i));
        return entries;
    }

    // Copies the protocol rows in list order. The positions in the result are the row numbers that
    // setSel and caretIndex use.
    std::vector<std::string> Protocol() const {
        std::vector<std::string> lines;
        for (int i = 0; i < page_->count(IDC_TERMINAL_PROTOCOL); ++i)
            lines.push_back(page_->textAt(IDC_TERMINAL_PROTOCOL, i));
        return lines;
    }

    // Appends the lines straight to the protocol, as if replies had come in. On a cleared page the
    // first line becomes row 0, which the tests rely on when they select rows by number.
    void Fill(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) g_Dialog3.AddProtocolLine(line, 0);
    }

    // Saves a picture of the widget beside the test program and checks only that the file could be
    // written, not what it shows. A failed save is reported, yet the test runs on and the path is
    // still returned.
    std::string Shot(QWidget& widget, const std::string& name) const {
        const std::string path =
            QDir(QCoreApplication::applicationDirPath()).filePath(name.c_str()).toStdString();
        EXPECT_TRUE(widget.grab().save(QString::fromStdString(path)));
        return path;
    }

    ui::Page* page_ = nullptr;
};

TEST_F(TerminalPageTest, AQueryIsHandedToTheTimerAndEntersTheHistory) {
    Queue("?pos x");
    // The carriage return that ends a command on the line is added for the send only. The history
    // entry below is the plain text.
    EXPECT_EQ(g_Dialog3.PendingCommand, "?pos x\r");
    EXPECT_EQ(g_Dialog3.IdleCountdown, 2);
    EXPECT_EQ(g_Dialog3.MotionSent, 0);
    EXPECT_EQ(g_PollingSuspended, 0);
    EXPECT_EQ(History(), (std::vector<std::string>{"?pos x"}));
    // The command stays in the command line, selected.
    auto* edit = page_->itemAs<QComboBox>(IDC_TERMINAL_COMMAND)->lineEdit();
    EXPECT_EQ(edit->text().toStdString(), "?pos x");
    EXPECT_EQ(edit->selectedText().toStdString(), "?pos x");
}

TEST_F(TerminalPageTest, CommandsWithoutAQuestionMarkCountAsMotion) {
    // Starts from a live side panel, so that the greyed state checked at the end can only come
    // from the queued motion command.
    dlg_->SetSidePanel(kPanelUncheckAll, kDisplayLive);
    Queue("!moa x 1,5");
    EXPECT_EQ(g_Dialog3.PendingCommand, "!moa x 1.5\r");  // the decimal comma is sent as a point
    EXPECT_EQ(History(), (std::vector<std::string>{"!moa x 1.5"}));
    EXPECT_EQ(g_Dialog3.MotionSent, 1);
    EXPECT_EQ(g_SidePanelType, kDisplayGreyed);
}

TEST_F(TerminalPageTest, HistoryHoldsEightCommandsLatestFirstEachOnce) {
    // Fills the history to its limit of eight, which leaves "?vel 8" on top and "?vel 1" at the
    // bottom.
    for (int i = 1; i <= 8; ++i) Queue("?vel " + std::to_string(i));
    Queue("?VEL 3");  // the same command (in capitals, which the line lowers) moves to the top, once
    EXPECT_EQ(History(), (std::vector<std::string>{"?vel 3", "?vel 8", "?vel 7", "?vel 6", "?vel 5", "?vel 4",
                                                   "?vel 2", "?vel 1"}));
    Queue("?accel");  // a ninth different command drops the oldest
    // "?vel 3" had moved to the top, so the bottom entry is still "?vel 1" and that is the one to
    // go. Moving a repeated command must not use up a place.
    EXPECT_EQ(History(), (std::vector<std::string>{"?accel", "?vel 3", "?vel 8", "?vel 7", "?vel 6", "?vel 5",
                                                   "?vel 4", "?vel 2"}));
}

TEST_F(TerminalPageTest, TypedLettersBecomeLowerCaseAndTheLineHoldsAtMost127) {
    auto* edit = page_->itemAs<QComboBox>(IDC_TERMINAL_COMMAND)->lineEdit();
    edit->clear();
    // Inserts at the cursor, as typing does. The 6 characters of "?POS X" and 200 letters make
    // 206; the line keeps the first 127, that is 6 plus 121 letters, so the first eight read "?pos
    // xaa".
    edit->insert(QString("?POS X") + QString(200, 'A'));
    const std::string text = page_->itemText(IDC_TERMINAL_COMMAND);
    EXPECT_EQ(text.size(), 127u);
    EXPECT_EQ(text.substr(0, 8), "?pos xaa");
}

TEST_F(TerminalPageTest, WithoutKeepSentDataTheCommandLineIsEmptied) {
    // With the setting off the edit is emptied after the send, but the command must have been
    // taken into the history before that, as the last check shows.
    g_TerminalSettings.KeepSentData = 0;
    Queue("?pos");
    EXPECT_EQ(page_->itemText(IDC_TERMINAL_COMMAND), "");
    EXPECT_EQ(History(), (std::vector<std::string>{"?pos"}));
}

TEST_F(TerminalPageTest, NothingIsQueuedWithoutAConnectionOrWhileACommandWaits) {
    // Queue is not used here because it marks the page as connected, and the first half needs the
    // unconnected state.
    page_->setItemText(IDC_TERMINAL_COMMAND, "?pos");
    page_->clickItem(IDC_TERMINAL_SEND);
    EXPECT_EQ(g_Dialog3.CommandPending, 0);
    EXPECT_TRUE(History().empty());
    g_Connected = 1;
    g_Dialog3.CommandPending = 1;
    // Puts a different command in the waiting place by hand. If the click were not refused,
    // "?pos\r" would replace it.
    g_Dialog3.PendingCommand = "?vel\r";
    page_->clickItem(IDC_TERMINAL_SEND);
    EXPECT_EQ(g_Dialog3.PendingCommand, "?vel\r");
    EXPECT_EQ(page_->itemText(IDC_TERMINAL_COMMAND), "?pos");  // the command line keeps its text
}

TEST_F(TerminalPageTest, BaudCommandsMoveTheProgramsRateBeforeTheySend) {
    g_BaudRate = 115200;
    // Three forms are tried from a known rate of 115200. One with a further value behind the rate
    // and one with 4800 leave the program's rate alone; the plain "!baud 57600" changes it and the
    // Connect page shows the new value.
    Queue("!baud 57600 1");
    EXPECT_EQ(g_BaudRate, 115200);
    Queue("!baud 4800");
    EXPECT_EQ(g_BaudRate, 115200);
    Queue("!baud 57600");
    EXPECT_EQ(g_BaudRate, 57600);
    EXPECT_EQ(g_DialogConnect.Window()->itemText(IDC_CONNECT_BAUD), "57600");
    EXPECT_EQ(g_Dialog3.PendingCommand, "!baud 57600\r");  // sent unchanged
    // Sets the rate even if a check above has failed, since the TearDown of this class does not
    // reset it.
    g_BaudRate = 57600;
}

TEST_F(TerminalPageTest, StoreCommandsAndInterpreterSwitchesAreNoted) {
    struct Case {
        const char* command;
        int save;
    };
    // The order matters: "?save" follows a command that set SaveRecheck to 1 and expects 0. The
    // flag therefore has to be written for each queued command, not merely raised by a store
    // command. A question mark or a further value, as in "save 2", keeps a command from counting
    // as a store.
    const Case cases[] = {{"! save", 1}, {"saveconfig", 1}, {"SAVE", 1}, {"?save", 0}, {"save 2", 0}};
    for (const Case& c : cases) {
        Queue(c.command);
        EXPECT_EQ(g_Dialog3.SaveRecheck, c.save) << c.command;
    }
    EXPECT_EQ(g_QuiraUserChanged, 0);
    // Containing the word is not enough: this command leaves the flag at 0, while "!ipreter 2"
    // below raises it.
    Queue("getipreter");
    EXPECT_EQ(g_QuiraUserChanged, 0);
    Queue("!ipreter 2");
    EXPECT_EQ(g_QuiraUserChanged, 1);
}

TEST_F(TerminalPageTest, EnterSendsFromAnywhereButNotAnEmptyLine) {
    g_Connected = 1;
    page_->setItemText(IDC_TERMINAL_COMMAND, "");
    PressKey(page_->item(IDC_TERMINAL_COMMAND), Qt::Key_Return, Qt::NoModifier);
    // The key leads to a send in the event loop, so the test pumps until the page has dealt with
    // it before it checks that nothing was queued.
    ASSERT_TRUE(pumpUntil([] { return g_Dialog3.EnterPending == 0; }));
    EXPECT_EQ(g_Dialog3.CommandPending, 0);
    // Enter is ignored while the send of an earlier one is on its way.
    page_->setItemText(IDC_TERMINAL_COMMAND, "?pos y");
    g_Dialog3.EnterPending = 1;
    PressKey(page_->item(IDC_TERMINAL_COMMAND), Qt::Key_Return, Qt::NoModifier);
    // There is no event to wait for when nothing should happen, so the test gives a wrongly
    // accepted Enter 50 ms to show itself.
    pumpFor(50);
    EXPECT_EQ(g_Dialog3.CommandPending, 0);
    // The flag was raised by hand with no send behind it, so nothing would clear it, and the next
    // Enter would be ignored too.
    g_Dialog3.EnterPending = 0;
    // Uses the other Enter key, with Alt held and the focus target in the protocol list, to show
    // that neither the key variant nor the control matters.
    PressKey(page_->item(IDC_TERMINAL_PROTOCOL), Qt::Key_Enter, Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([] { return g_Dialog3.CommandPending == 1; }));
    EXPECT_EQ(g_Dialog3.EnterPending, 0);
    EXPECT_EQ(g_Dialog3.PendingCommand, "?pos y\r");
    EXPECT_EQ(History(), (std::vector<std::string>{"?pos y"}));
}

TEST_F(TerminalPageTest, KeysThePageLeavesGoOnToTheMainWindow) {
    std::vector<ui::WParam> posted;
    // Stands in for the main window's own key handling and records each key code that the page
    // passes on.
    dlg_->onMessage(ui::WM_KEYDOWN, [&posted](ui::WParam key, ui::LParam) {
        posted.push_back(key);
        return ui::MsgResult{0};
    });
    PressKey(page_->item(IDC_TERMINAL_COMMAND), Qt::Key_F5, Qt::NoModifier);
    PressKey(page_->item(IDC_TERMINAL_COMMAND), Qt::Key_Delete, Qt::NoModifier);  // the command line's own
    PressKey(page_->item(IDC_TERMINAL_PROTOCOL), Qt::Key_F12, Qt::NoModifier);
    ASSERT_TRUE(pumpUntil([&posted] { return posted.size() == 2; }));
    // Two keys have arrived by now. The extra wait would let a third one, the Delete key that
    // belongs to the command line, turn up and break the comparison below.
    pumpFor(50);
    // Function key codes follow each other, so F5 is the code of F1 plus 4. The list also checks
    // that the keys arrive in the order pressed.
    EXPECT_EQ(posted, (std::vector<ui::WParam>{ui::VK_F1 + 4, ui::VK_F12}));
}

TEST_F(TerminalPageTest, StopHoldsTheReplyReadAndADroppedMacroFileGoesToThePage) {
    g_Dialog3.IdleCountdown = 0;
    g_ToolPageHooks.holdTerminalReplyRead();
    // The hook raises the countdown to at least 1 and does not shorten a longer one: 0 becomes 1
    // here, and 3 stays 3 below.
    EXPECT_EQ(g_Dialog3.IdleCountdown, 1);
    g_Dialog3.IdleCountdown = 3;
    g_ToolPageHooks.holdTerminalReplyRead();
    EXPECT_EQ(g_Dialog3.IdleCountdown, 3);
    // Without a connection the dropped file is not sent, and the macro status says why.
    const std::string path = SettingsPath("dropped.mac");
    WriteFile(path, "mstart 1\r\n");
    // Cleared first, so that the status checked below must come from this drop.
    g_MacroStatus = 0;
    dlg_->OnDropFiles({path});
    EXPECT_EQ(g_MacroStatus, kMacroNotConnected);
    EXPECT_EQ(Protocol().back(), "[not connected]");
}

TEST_F(TerminalPageTest, LogCommandsAndTimeoutEditTheSettings) {
    // The first click is expected to give 0, so this relies on the default settings having the log
    // switched on.
    page_->clickItem(IDC_TERMINAL_LOG);
    EXPECT_EQ(g_TerminalSettings.ProtCommands, 0);
    page_->clickItem(IDC_TERMINAL_LOG);
    EXPECT_EQ(g_TerminalSettings.ProtCommands, 1);
    auto* timeout = page_->itemAs<QLineEdit>(IDC_TERMINAL_TIMEOUT);
    // Selecting everything makes the insert replace the shown timeout instead of adding digits to
    // it.
    timeout->selectAll();
    timeout->insert("250");
    EXPECT_EQ(g_TerminalSettings.Timeout, 250);
    timeout->insert("x");  // digits only
    EXPECT_EQ(page_->itemText(IDC_TERMINAL_TIMEOUT), "250");
}

TEST_F(TerminalPageTest, SettingsReadLaterAreShownAtTheNextRefresh) {
    g_TerminalSettings.ProtCommands = 0;
    g_TerminalSettings.Timeout = 750;
    // Filling the controls from the settings sets off their change handling as well. The last
    // check makes sure that this does not alter the stored timeout.
    g_Dialog3.RefreshPage();
    EXPECT_FALSE(page_->isChecked(IDC_TERMINAL_LOG));
    EXPECT_EQ(page_->itemText(IDC_TERMINAL_TIMEOUT), "750");
    EXPECT_EQ(g_TerminalSettings.Timeout, 750);
}

TEST_F(TerminalPageTest, ExtentFollowsTheLineWithTheMostCharacters) {
    const QFontMetrics metrics(page_->item(IDC_TERMINAL_PROTOCOL)->font());
    // The scroll width is the text's width in the list's own font plus one widest character as a
    // margin.
    auto width = [&](const char* text) { return metrics.horizontalAdvance(text) + metrics.maxWidth(); };
    Fill({"?pos x --> 1"});
    // LongestLine counts characters: "?pos x --> 1" has 12, and the status line below has 33. The
    // short line added before it must not lower the value.
    EXPECT_EQ(g_Dialog3.LongestLine, 12);
    EXPECT_EQ(page_->horizontalExtent(IDC_TERMINAL_PROTOCOL), width("?pos x --> 1"));
    Fill({"short", "?statuslimit --> AAAADDDD--------"});
    EXPECT_EQ(g_Dialog3.LongestLine, 33);
    EXPECT_EQ(g_Dialog3.ExtentLineCount, 3);
    EXPECT_EQ(page_->horizontalExtent(IDC_TERMINAL_PROTOCOL), width("?statuslimit --> AAAADDDD--------"));
    // Deleting the longest line measures the rest again.
    page_->setSel(IDC_TERMINAL_PROTOCOL, 2, true);
    // Row 2 is the 33-character line. Once it is gone the maximum has to fall back to 12, which
    // needs a new pass over the remaining lines because the old maximum cannot be reduced on its
    // own.
    page_->clickItem(IDC_TERMINAL_CLEAR_SEL);
    EXPECT_EQ(Protocol(), (std::vector<std::string>{"?pos x --> 1", "short"}));
    EXPECT_EQ(g_Dialog3.LongestLine, 12);
    EXPECT_EQ(page_->horizontalExtent(IDC_TERMINAL_PROTOCOL), width("?pos x --> 1"));
    page_->clickItem(IDC_TERMINAL_CLEAR_ALL);
    EXPECT_TRUE(Protocol().empty());
    EXPECT_EQ(g_Dialog3.LongestLine, 0);
    EXPECT_EQ(page_->horizontalExtent(IDC_TERMINAL_PROTOCOL), 0);
}

TEST_F(TerminalPageTest, ClearSelDeletesTheSelectedLinesOnly) {
    Fill({"a", "b", "c", "d"});
    page_->clickItem(IDC_TERMINAL_CLEAR_SEL);  // nothing selected: nothing changes
    EXPECT_EQ(Protocol().size(), 4u);
    page_->setSel(IDC_TERMINAL_PROTOCOL, 0, true);
    page_->setSel(IDC_TERMINAL_PROTOCOL, 2, true);
    // Rows 0 and 2 go in one step. Deleting row 0 first would move "c" up to row 1, so the result
    // "b", "d" shows that the page copes with shifting row numbers.
    PressKey(page_->item(IDC_TERMINAL_PROTOCOL), Qt::Key_Delete, Qt::NoModifier);
    ASSERT_TRUE(pumpUntil([this] { return Protocol().size() == 2; }));
    EXPECT_EQ(Protocol(), (std::vector<std::string>{"b", "d"}));
    EXPECT_TRUE(page_->isItemEnabled(IDC_TERMINAL_CLEAR_SEL));
}

TEST_F(TerminalPageTest, CopyJoinsTheSelectedLinesWithLineFeeds) {
    Fill({"one", "two", "three", "four"});
    for (int i : {0, 1, 3}) page_->setSel(IDC_TERMINAL_PROTOCOL, i, true);
    // The marker text lets the wait below see when the copy has reached the clipboard.
    ui::setClipboardText("before");
    PressKey(page_->item(IDC_TERMINAL_PROTOCOL), Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([] { return ui::clipboardText() != "before"; }));
    // The line feeds stand between the lines, with none after the last one, and the unselected
    // "three" is left out.
    EXPECT_EQ(ui::clipboardText(), "one\ntwo\nfour");
    // Nothing selected: the clipboard keeps what it had.
    page_->setSel(IDC_TERMINAL_PROTOCOL, -1, false);
    g_Dialog3.CopySelection();
    EXPECT_EQ(ui::clipboardText(), "one\ntwo\nfour");
}

TEST_F(TerminalPageTest, SelectAllSelectsEveryLineAndKeepsTheTopLine) {
    page_->show();
    for (int i = 0; i < 100; ++i) g_Dialog3.AddProtocolLine("line " + std::to_string(i), 0);
    page_->setTopIndex(IDC_TERMINAL_PROTOCOL, 30);
    // Reads the row back instead of taking 30 for granted, because the list decides which row can
    // be at the top.
    const int top = page_->topIndex(IDC_TERMINAL_PROTOCOL);
    PressKey(page_->item(IDC_TERMINAL_PROTOCOL), Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([this] { return page_->selCount(IDC_TERMINAL_PROTOCOL) == 100; }));
    EXPECT_EQ(page_->topIndex(IDC_TERMINAL_PROTOCOL), top);
}

TEST_F(TerminalPageTest, FindGoesOnAfterTheCaretWrapsAndMatchesWholeWords) {
    page_->show();
    Fill({"?encpos x --> 0", "?pos x --> 1.5", "?vel x --> 10", "?pos y --> 2", "?encpos y --> 0"});
    g_Dialog3.SearchText = "pos";
    g_Dialog3.WholeWord = 1;
    page_->setCaretIndex(IDC_TERMINAL_PROTOCOL, 3);
    // Row 4 and then row 0 hold "encpos", which is no whole word "pos", so the search goes on to
    // row 1. The question mark before "pos" counts as a word boundary.
    ASSERT_TRUE(g_Dialog3.FindNextInProtocol());  // from line 4 on, wrapping to line 1
    EXPECT_EQ(page_->caretIndex(IDC_TERMINAL_PROTOCOL), 1);
    EXPECT_EQ(page_->selItems(IDC_TERMINAL_PROTOCOL), (std::vector<int>{1}));
    ASSERT_TRUE(g_Dialog3.FindNextInProtocol());
    EXPECT_EQ(page_->caretIndex(IDC_TERMINAL_PROTOCOL), 3);
    g_Dialog3.WholeWord = 0;
    // Without the whole-word rule the "pos" inside "?encpos y" counts, so the next hit after row 3
    // is row 4.
    ASSERT_TRUE(g_Dialog3.FindNextInProtocol());
    EXPECT_EQ(page_->caretIndex(IDC_TERMINAL_PROTOCOL), 4);
    // The only matching line is found again after a full pass.
    g_Dialog3.SearchText = "VEL";
    ASSERT_TRUE(g_Dialog3.FindNextInProtocol());
    // The caret already stands on the match. The search begins after it, so the caret's own row
    // has to be tried last for this call to succeed. The capitals also show that case is ignored.
    ASSERT_TRUE(g_Dialog3.FindNextInProtocol());
    EXPECT_EQ(page_->caretIndex(IDC_TERMINAL_PROTOCOL), 2);
    g_Dialog3.SearchText = "absent";
    EXPECT_FALSE(g_Dialog3.FindNextInProtocol());
    EXPECT_EQ(page_->caretIndex(IDC_TERMINAL_PROTOCOL), 2);
}

TEST_F(TerminalPageTest, FindScrollsTheFoundLineThreeBelowTheTop) {
    page_->show();
    for (int i = 0; i < 100; ++i) g_Dialog3.AddProtocolLine(i == 60 ? "target" : "line", 0);
    g_Dialog3.SearchText = "target";
    ASSERT_TRUE(g_Dialog3.FindNextInProtocol());
    // Row 60 is found, and 60 - 3 = 57 becomes the top row, which leaves three lines of context
    // above the match.
    EXPECT_EQ(page_->topIndex(IDC_TERMINAL_PROTOCOL), 57);
}

TEST_F(TerminalPageTest, TheFindBoxSearchesWithItsTextAndSaysWhenNothingIsFound) {
    Fill({"?pos x --> 1", "?encpos x --> 2"});
    g_Dialog3.SearchText = "old";
    // Ctrl+F works from the command line as well as from the list, and the box opens with the last
    // search text.
    PressKey(page_->item(IDC_TERMINAL_COMMAND), Qt::Key_F, Qt::ControlModifier);
    CDlg3Find* box = g_Dialog3.FindBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->itemText(IDC_FIND_TEXT), "old");
    box->setItemText(IDC_FIND_TEXT, "ENCPOS");
    box->clickItem(IDC_FIND_NEXT);
    EXPECT_EQ(g_Dialog3.SearchText, "ENCPOS");
    EXPECT_EQ(page_->caretIndex(IDC_TERMINAL_PROTOCOL), 1);
    EXPECT_EQ(box->itemText(IDC_FIND_RESULT), "");
    box->setItemText(IDC_FIND_TEXT, "missing");
    // Return in the text field acts as the Find Next button. The search takes over the field's
    // text first, which is why the reopened box shows "missing" below.
    PressKey(box->item(IDC_FIND_TEXT), Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(box->itemText(IDC_FIND_RESULT), "not found");
    box->clickItem(IDC_FIND_CANCEL);
    EXPECT_FALSE(box->isVisible());
    // Opened again, the same box comes back refilled, its result cleared.
    g_Dialog3.OpenFindBox();
    EXPECT_EQ(g_Dialog3.FindBox(), box);
    EXPECT_EQ(box->itemText(IDC_FIND_TEXT), "missing");
    EXPECT_EQ(box->itemText(IDC_FIND_RESULT), "");
}

TEST_F(TerminalPageTest, PopupGreysCopyAndDeleteWithoutASelection) {
    Fill({"?pos x --> 1", "?pos y --> 2"});
    // The prompter answers the popup with 0, meaning no choice, and records the menu so its
    // entries can be checked.
    ui::prompter().scriptPopup(0);
    g_Dialog3.OnProtocolRightClick();
    ASSERT_EQ(ui::prompter().popups().size(), 1u);
    const std::vector<ui::MenuItem>& items = ui::prompter().popups()[0].items;
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0].text, "Find...\tCtrl+F");
    EXPECT_EQ(items[1].text, "Find next");
    EXPECT_TRUE(items[2].separator);
    EXPECT_EQ(items[3].text, "Copy to Clipboard");
    EXPECT_FALSE(items[3].enabled);
    EXPECT_EQ(items[4].text, "Delete selected");
    EXPECT_FALSE(items[4].enabled);
    EXPECT_EQ(items[5].text, "Cancel");

    page_->setSel(IDC_TERMINAL_PROTOCOL, 0, true);
    // The second popup answers with the delete command, so the test sees both the entries enabled
    // by the selection and the effect of the choice.
    ui::prompter().scriptPopup(ID_TERMINAL_DELETE);
    g_Dialog3.OnProtocolRightClick();
    EXPECT_TRUE(ui::prompter().popups()[1].items[3].enabled);
    EXPECT_EQ(Protocol(), (std::vector<std::string>{"?pos y --> 2"}));
}

TEST_F(TerminalPageTest, PopupFindNextOpensTheBoxWithoutATextAndBeepsWhenNothingIsFound) {
    Fill({"?pos x --> 1"});
    // SetUp left the search text empty, so there is nothing to look for and the box opens instead.
    // This must not beep, since one beep in total is expected below.
    ui::prompter().scriptPopup(ID_TERMINAL_FIND_NEXT);
    g_Dialog3.OnProtocolRightClick();
    ASSERT_NE(g_Dialog3.FindBox(), nullptr);
    EXPECT_TRUE(g_Dialog3.FindBox()->isVisible());
    g_Dialog3.SearchText = "nowhere";
    ui::prompter().scriptPopup(ID_TERMINAL_FIND_NEXT);
    g_Dialog3.OnProtocolRightClick();
    EXPECT_EQ(ui::prompter().beeps(), 1);
    EXPECT_EQ(g_Dialog3.FindBox()->itemText(IDC_FIND_RESULT), "not found");
}

TEST_F(TerminalPageTest, SavedProtocolIsByteExactAndGetsTxtAppended) {
    Fill({"?pos x --> 1.5", "", "Fenêtre"});
    const std::string path = SettingsPath("session");
    ui::prompter().scriptFile(path);
    page_->clickItem(IDC_TERMINAL_SAVE);
    ASSERT_EQ(ui::prompter().fileDialogs().size(), 1u);
    const ui::FileRequest& request = ui::prompter().fileDialogs()[0];
    EXPECT_TRUE(request.save);
    EXPECT_TRUE(request.promptOverwrite);
    EXPECT_EQ(request.title, "Save Protocol:");
    EXPECT_EQ(request.filter, "Text Files (*.txt) |*.txt|All Files (*.*) |*.*||");
    EXPECT_EQ(request.initialName, "CommandLine.txt");
    // Each row ends in CR LF, the empty one included, and the accented letter is written as the
    // single byte EA, not as UTF-8.
    EXPECT_EQ(ReadFile(path + ".txt"), "?pos x --> 1.5\r\n\r\nFen\xEAtre\r\n");
    EXPECT_EQ(g_ProtocolFileName, path + ".txt");
    // The next save offers the last path; a name with an extension keeps it.
    ui::prompter().scriptFile(path + ".log");
    page_->clickItem(IDC_TERMINAL_SAVE);
    EXPECT_EQ(ui::prompter().fileDialogs()[1].initialName, path + ".txt");
    EXPECT_EQ(ReadFile(path + ".log"), "?pos x --> 1.5\r\n\r\nFen\xEAtre\r\n");
}

TEST_F(TerminalPageTest, AnEmptyProtocolOffersNoSaveAndAFailedSaveSaysWhy) {
    page_->clickItem(IDC_TERMINAL_SAVE);
    EXPECT_TRUE(ui::prompter().fileDialogs().empty());
    Fill({"line"});
    const std::string path = SettingsPath("locked.txt");
    WriteFile(path, "old");
    // Makes the file read-only so that opening it for writing fails. This needs an ordinary user,
    // since root may write regardless of the file mode.
    chmod(path.c_str(), 0444);
    ui::prompter().scriptFile(path);
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    page_->clickItem(IDC_TERMINAL_SAVE);
    ASSERT_EQ(ui::prompter().messages().size(), 1u);
    const ui::MessageRequest& box = ui::prompter().messages()[0];
    EXPECT_EQ(box.caption, "ERROR");
    EXPECT_EQ(box.text, "Error: the file could not be saved!\n\nAccess denied.");
    EXPECT_EQ(box.icon, ui::Icon::Error);
    EXPECT_EQ(ReadFile(path), "old");
    // A failed save must not become the name offered next time.
    EXPECT_EQ(g_ProtocolFileName, "CommandLine.txt");
}

TEST_F(TerminalPageTest, ServicePrintWithoutAConnectionListsTheHeaderOnly) {
    // Equal values for the firmware in use and the reported one keep the note about a differing
    // version out of the print.
    g_FirmwareVersion = g_ReportedFirmwareVersion = 1.85;
    page_->clickItem(IDC_TERMINAL_SERVICE_PRINT);
    const std::vector<std::string> lines = Protocol();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(std::regex_match(
        lines[0], std::regex(R"(Kelvane Version 2\.24 Service Print: \d\d\.\d\d\.\d{4}, \d\d:\d\d)")))
        << lines[0];
    // The rule under the title is as long as the title, and the same rule closes the header after
    // the system line.
    EXPECT_EQ(lines[1], std::string(lines[0].size(), '-'));
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(Linux \S+ \(.+\) 64 Bit)"))) << lines[2];
    EXPECT_EQ(lines[3], lines[1]);
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines.size(), 5u);  // no firmware line, no connect note
    EXPECT_TRUE(page_->isItemEnabled(IDC_TERMINAL_SERVICE_PRINT));
    EXPECT_EQ(g_PollingSuspended, 0);
}

TEST_F(TerminalPageTest, ServicePrintNotesTheFirmwareInUseAndTheSendSetupOption) {
    g_FirmwareVersion = 1.69;
    g_ReportedFirmwareVersion = 1.82;
    g_SendSetupOnConnect = 1;
    g_Dialog3.ServicePrintStart();
    const std::vector<std::string> lines = Protocol();
    // Takes the last seven lines only, because the header before them depends on the date and the
    // system.
    const std::vector<std::string> tail(lines.end() - 7, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "Kelvane set the internally used MORVA Firmware Version to 1.69",
                        "",
                        "Info: The Kelvane option \"Send setup to controller\" is selected.",
                        "-> When pressing [Connect], the INI parameters are SENT TO the MORVA",
                        "   and not read from the MORVA, which is the recommended default.",
                        "   If required, change the setting in the Connect dialog.",
                        "",
                    }));
}

TEST_F(TerminalPageTest, MacroOperationsWithoutAConnectionSayNotConnected) {
    const std::string path = SettingsPath("m.mac");
    WriteFile(path, "mstart 1\r\n");
    EXPECT_FALSE(g_Dialog3.SendMacroFile(path));
    EXPECT_EQ(g_MacroStatus, 0x1u);
    EXPECT_FALSE(g_Dialog3.ReadMacroToFile(path, 1));
    EXPECT_EQ(g_MacroStatus, 0x1u);
    EXPECT_FALSE(g_Dialog3.DeleteMacro(1));
    EXPECT_EQ(g_MacroStatus, 0x1u);
    EXPECT_EQ(Protocol(), (std::vector<std::string>(3, "[not connected]")));
    // ReadMacroToFile was given this path too. The unchanged content shows that it gives up before
    // it touches the file.
    EXPECT_EQ(ReadFile(path), "mstart 1\r\n");
}

TEST_F(TerminalPageTest, ScreenshotsOfThePageAndTheFindBoxInThreeLanguages) {
    const char* languages[] = {"en", "de", "fr"};
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        // The tree and page texts are built in the language set at that moment, so a change of
        // g_Language needs a rebuild and a new selection.
        EnableTreeAndRebuild();
        dlg_->SelectNode(kNodeTerminal);
        g_Dialog3.OnClearAll();
        Fill({"?pos x --> 12.3456", "?vel x --> 10", "!moa x 5 --> ", "@@@@.",
              "?statuslimit --> AAAADDDD--------"});
        page_->setItemText(IDC_TERMINAL_COMMAND, "?pos x");
        dlg_->show();
        g_Dialog3.SearchText = "encpos";
        g_Dialog3.OpenFindBox();
        // Puts the result text in by hand in the current language, so the picture shows the field
        // filled without running a search.
        g_Dialog3.FindBox()->setItemText(IDC_FIND_RESULT, g_TextTerminal[18]);
        Shot(*dlg_, std::string("terminal_page_") + languages[language] + ".png");
        Shot(*g_Dialog3.FindBox(), std::string("terminal_find_") + languages[language] + ".png");
        g_Dialog3.FindBox()->hide();
    }
    // The language is a global, so it goes back to English for the tests that follow.
    g_Language = 0;
}

}  // namespace
