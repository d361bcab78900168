// The Command Terminal against the simulated controller through the real driver
// library: commands typed and their replies, lines the controller sends on its own,
// macros between files and the controller, and the service print.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "common/event_pump.h"
#include "common/key_press.h"
#include "common/mouse_click.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "pages/tools/terminal_page.h"
#include "platform/ui/prompter.h"
#include "program_on_sim.h"
#include "sim/server.h"

namespace {

class TerminalE2e : public ProgramOnSim {
  protected:
    void TearDown() override {
        ProgramOnSim::TearDown();
        g_BatchMacroNumber = -1;
        g_ServiceRestricted = 1;
        g_Settings.AbortOnDlgChange = 0;
        g_QuiraSwitched = g_QuiraUserChanged = 0;
    }

    // The program connected through its Connect page and showing the terminal.
    void Start(const std::string& profile = "workbay", const std::string& com = "") {
        StartSim(com.empty() ? SimSetup::Tcp(profile) : SimSetup::Pty(com, 0, profile));
        ProgramTest::Start();
        ConnectThroughPage(sim_->Port(), "115200");
        ASSERT_TRUE(pumpUntil([] { return g_Connected == 1; }, waits::Exchange()));
        dlg_->SelectNode(kNodeTerminal);
        ASSERT_EQ(g_CurrentPage, &g_Dialog3);
        page_ = g_Dialog3.Window();
        ASSERT_TRUE(page_->timerRunning(1));
        // Commands without a reply wait this long for one.
        page_->setItemText(IDC_TERMINAL_TIMEOUT, "300");
        WaitForQuietWorker();
        g_Dialog3.OnClearAll();
        Sim().clearJournal();
    }

    // The read-outs of showing the page are done and no line is on its way (generous: a
    // loaded machine under the sanitizers is slow to get there).
    void WaitForQuietWorker() {
        EXPECT_TRUE(pumpUntilWorkerDone(waits::Scaled(10000), [] { return g_Dialog3.IdleCountdown == 0; }));
    }

    // Typed into the command line and sent with Enter; returns once the timer sent it.
    void Type(const std::string& command) {
        page_->setItemText(IDC_TERMINAL_COMMAND, command);
        PressKey(page_->item(IDC_TERMINAL_COMMAND), Qt::Key_Return);
        ASSERT_TRUE(pumpUntil([] { return g_Dialog3.EnterPending == 0; }));
        ASSERT_TRUE(pumpUntil([] { return g_Dialog3.CommandPending == 0; }, waits::Exchange()));
    }

    std::vector<std::string> Protocol() const {
        std::vector<std::string> lines;
        for (int i = 0; i < page_->count(IDC_TERMINAL_PROTOCOL); ++i)
            lines.push_back(page_->textAt(IDC_TERMINAL_PROTOCOL, i));
        return lines;
    }

    bool Listed(const std::string& line) const {
        const std::vector<std::string> lines = Protocol();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    bool Received(const std::string& line) {
        const std::vector<std::string> lines = Journal();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    std::string Path(const char* name) const { return settingsDir_.filePath(name).toStdString(); }

    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    ui::Page* page_ = nullptr;
};

constexpr const char* kMacroFile =
    "mstart 1 ; the demonstration macro\r\n"
    "// moves X and says where it is\r\n"
    "!vel x 5   // slow\r\n"
    "\r\n"
    " \t \r\n"
    "?pos x\r\n"
    "mend\r\n";

TEST_F(TerminalE2e, ATypedQueryIsListedWithItsReply) {
    Start();
    Type("!pos x 12,3456");
    Type("?pos x");
    EXPECT_EQ(Protocol(), (std::vector<std::string>{"!pos x 12.3456 --> ", "?pos x --> 12.3456"}));
    EXPECT_TRUE(Received("!pos x 12.3456"));
    // Without "Log commands" an empty reply lists nothing and a reply only itself.
    page_->clickItem(IDC_TERMINAL_LOG);
    Type("!vel x 5");
    Type("?vel x");
    EXPECT_EQ(Protocol().size(), 3u);
    EXPECT_EQ(Protocol().back(), "5");
}

// What is typed while a reply is late comes once the reply is in: the command line gets
// the new command, and Enter (pressed meanwhile or after) sends it once, never the old one.
TEST_F(TerminalE2e, ACommandTypedWhileAReplyIsLateIsSentAfterIt) {
    Start();
    page_->setItemText(IDC_TERMINAL_TIMEOUT, "3000");
    QWidget* line = page_->item(IDC_TERMINAL_COMMAND);
    for (const bool enterWhileWaiting : {false, true}) {
        SCOPED_TRACE(enterWhileWaiting ? "Enter while the reply is awaited" : "Enter after the reply");
        Sim().clearJournal();
        ASSERT_TRUE(Sim().addFault("?ver:late=800:once"));
        page_->setItemText(IDC_TERMINAL_COMMAND, "?ver");
        // Ready before Enter: the key's own event processing may already send the command
        // (the page's timer ticks every 20 ms) and wait for the reply.
        const WhileHeldWork user([] { return ui::heldStretchMs() >= 60; },
                                 [&] {
                                     TypeInWindow(line, "?vel x");
                                     if (enterWhileWaiting) PressKey(line, Qt::Key_Return);
                                 });
        PressKey(line, Qt::Key_Return);
        ASSERT_TRUE(pumpUntil([&] { return user.done() && !ui::heldStretchRunning(); }, waits::Exchange()));
        if (!enterWhileWaiting) PressKey(line, Qt::Key_Return);
        ASSERT_TRUE(pumpUntil([this] { return Received("?vel x"); }, waits::Exchange()));
        ASSERT_TRUE(pumpUntil([] { return g_Dialog3.CommandPending == 0 && g_Dialog3.EnterPending == 0; }));
        std::vector<std::string> commands;
        for (const std::string& sent : Journal()) {
            if (sent.rfind("?ve", 0) == 0) commands.push_back(sent);
        }
        EXPECT_EQ(commands, (std::vector<std::string>{"?ver", "?vel x"}));
    }
}

// A command whose reply STOP cut short stays in the command line selected, as a completed
// one does: what the user types next replaces it, and Enter sends only that.
TEST_F(TerminalE2e, TypingAfterAStoppedCommandReplacesIt) {
    Start();
    QApplication::setActiveWindow(dlg_.get());
    page_->setItemText(IDC_TERMINAL_TIMEOUT, "3000");
    QWidget* line = page_->item(IDC_TERMINAL_COMMAND);
    struct Case {
        const char* stopped;
        const char* typed;
    };
    for (const Case& c : {Case{"?ver", "?vel x"}, Case{"!mor x 1", "0"}}) {
        SCOPED_TRACE(c.stopped);
        Sim().clearJournal();
        const std::string keyword = std::string(c.stopped).substr(0, 4);
        ASSERT_TRUE(Sim().addFault(keyword + ":late=800:once"));
        const WhileHeldWork user([&] { return Received(c.stopped); },
                                 [this] { ClickAsUser(dlg_->item(IDC_STOP)); });
        page_->setItemText(IDC_TERMINAL_COMMAND, c.stopped);
        PressKey(line, Qt::Key_Return);
        ASSERT_TRUE(pumpUntil([&] { return user.done() && !ui::heldStretchRunning(); }, waits::Exchange()));
        ASSERT_TRUE(pumpUntil([] { return g_Dialog3.CommandPending == 0; }, waits::Exchange()));
        // The keys go where the user's keys go: to whatever has the focus now.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        TypeInWindow(focus, c.typed);
        PressKey(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(pumpUntil([&] { return Received(c.typed); }, waits::Exchange()))
            << testing::PrintToString(Journal());
        EXPECT_FALSE(Received(std::string(c.stopped) + c.typed));
    }
}

TEST_F(TerminalE2e, LinesTheControllerSendsOnItsOwnArriveThroughTheIdleReads) {
    Start();
    Sim().pushLine("macro 2: step 1");
    Sim().pushLine("macro 2: step 2");
    ASSERT_TRUE(pumpUntil([this] { return Protocol().size() == 2; }, waits::Exchange()));
    EXPECT_EQ(Protocol(), (std::vector<std::string>{"macro 2: step 1", "macro 2: step 2"}));
    // The reply of several lines: the timer lists the first, the idle reads the others.
    Type("mstart 4");
    Type("?vel");
    Type("?ver");
    Type("mend");
    g_Dialog3.OnClearAll();
    Type("?mac 4");
    ASSERT_TRUE(pumpUntil([this] { return Protocol().size() == 3; }, waits::Exchange()));
    EXPECT_EQ(Protocol(), (std::vector<std::string>{"?mac 4 --> ?vel", "?ver", "#"}));
}

TEST_F(TerminalE2e, AReplyWithEveryAxisAtRestClearsTheMotionMarkAndLeavingStopsOnlyWhenAsked) {
    Start();
    Type("!vel x 5");
    EXPECT_EQ(g_Dialog3.MotionSent, 1);
    Type("?statusaxis");
    EXPECT_EQ(g_Dialog3.MotionSent, 0);
    Type("!vel x 5");
    dlg_->SelectNode(kNodeManualMove);
    pumpFor(50);
    EXPECT_FALSE(Received("!a"));
    dlg_->SelectNode(kNodeTerminal);
    Type("!vel x 5");
    g_Settings.AbortOnDlgChange = 1;
    dlg_->SelectNode(kNodeManualMove);
    EXPECT_TRUE(pumpUntil([this] { return Received("!a"); }));
}

TEST_F(TerminalE2e, BaudCommandFollowsInTheProgramWhileTheLinkStays) {
    Start();
    ASSERT_EQ(g_BaudRate, 115200);
    Type("!baud 57600 2");
    EXPECT_EQ(g_BaudRate, 115200);
    Type("!baud 57600");
    EXPECT_EQ(g_BaudRate, 57600);
    EXPECT_EQ(dlg_->itemText(IDC_CONNECTION_LINE), "127.0.0.1");
    EXPECT_TRUE(Received("!baud 57600"));
    Type("?baud");
    EXPECT_EQ(Protocol().back(), "?baud --> 57600");
}

TEST_F(TerminalE2e, AStoreCommandIsRepeatedInTheQuiraSet) {
    ui::prompter().scriptAnswer(ui::Answer::Yes);
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Start("workbay-quira");
    ASSERT_EQ(g_QuiraSwitched, 1);
    Type("save 1");
    EXPECT_FALSE(Received("!ipreter 2"));
    Type("! save");
    EXPECT_TRUE(Received("!ipreter 2"));
    const std::vector<std::string> journal = Journal();
    EXPECT_EQ(journal.front(), "save 1");
    EXPECT_EQ(journal[1], "! save");
    // Back in the native set afterwards: the terminal goes on as before.
    Type("?pos x");
    EXPECT_EQ(Protocol().back(), "?pos x --> 0.0000");
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    ui::prompter().scriptAnswer(ui::Answer::Ok);
}

// The terminal shows every line the controller sends as it came: the end-of-move line of a
// move typed there too, after which a motion is no longer under way.
TEST_F(TerminalE2e, TheEndOfAMoveTypedThereIsShown) {
    Start();
    Type("!moa x 0.5");
    // As the reply to the move's line, or read later: either way it ends the motion.
    ASSERT_TRUE(pumpUntil(
        [this] {
            const std::vector<std::string> lines = Protocol();
            return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
                return line.size() >= 5 && line.compare(line.size() - 5, 5, "@@@@.") == 0;
            });
        },
        waits::Motion()));
    EXPECT_EQ(g_Dialog3.MotionSent, 0);
    Type("?pos x");
    EXPECT_EQ(Protocol().back(), "?pos x --> 0.5000");
}

TEST_F(TerminalE2e, MacroFileSentAndReadBackOverTcp) {
    Start();
    const std::string source = Path("demo.mac");
    const std::string target = Path("readback.mac");
    WriteFile(source, kMacroFile);
    ASSERT_TRUE(g_Dialog3.SendMacroFile(source));
    EXPECT_EQ(g_MacroStatus, 0x60000u);
    // The lines go out without a reply read between them; then the controller is asked
    // once whether it holds the macro and took every line (the error read before them). A
    // listing runs to lines nobody counts before: the driver proves itself in step behind it.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"?readsn", "?err", "mstart 1", "!vel x 5", "?pos x",
                                                   "mend", "?mac 1", "?statusaxis", "?err"}));
    ASSERT_TRUE(g_Dialog3.ReadMacroToFile(target, 1));
    EXPECT_EQ(g_MacroStatus, 0x60000u);
    EXPECT_EQ(ReadFile(target), "!vel x 5\r\n?pos x\r\n#\r\n");
    EXPECT_EQ(Protocol(),
              (std::vector<std::string>{"--> Macro send complete.", "--> Macro 1 read, 3 lines."}));
}

TEST_F(TerminalE2e, MacroFileSentAndReadBackOverThePseudoTerminal) {
    Start("workbay", "COM41");
    const std::string source = Path("demo.mac");
    const std::string target = Path("readback.mac");
    WriteFile(source, kMacroFile);
    ASSERT_TRUE(g_Dialog3.SendMacroFile(source));
    ASSERT_TRUE(g_Dialog3.ReadMacroToFile(target, 1));
    EXPECT_EQ(ReadFile(target), "!vel x 5\r\n?pos x\r\n#\r\n");
    EXPECT_EQ(g_MacroStatus, 0x60000u);
}

TEST_F(TerminalE2e, TheBatchNumberNamesTheMacroTheFileDefines) {
    Start();
    WriteFile(Path("demo.mac"), kMacroFile);
    g_BatchMacroNumber = 6;
    ASSERT_TRUE(g_Dialog3.SendMacroFile(Path("demo.mac")));
    EXPECT_TRUE(Received("mstart 6"));
    ASSERT_TRUE(g_Dialog3.ReadMacroToFile(Path("six.mac"), 6));
    EXPECT_EQ(ReadFile(Path("six.mac")), "!vel x 5\r\n?pos x\r\n#\r\n");
}

TEST_F(TerminalE2e, AFailedReadLeavesAnExistingFileAsItWas) {
    Start();
    const std::string target = Path("keep.mac");
    WriteFile(target, "old content\r\n");
    Sim().addFault("?mac:none");
    EXPECT_FALSE(g_Dialog3.ReadMacroToFile(target, 1));
    EXPECT_EQ(g_MacroStatus, 0x20000u);
    EXPECT_EQ(Protocol(), (std::vector<std::string>{"--> Macro read error!"}));
    EXPECT_EQ(ReadFile(target), "old content\r\n");
}

// One row per macro operation and outcome: what it does, the result word it leaves,
// the protocol line it ends with and the command it must (or must not) have sent.
struct MacroCase {
    const char* name;
    const char* profile;
    const char* fault;
    std::function<bool(const std::string& folder)> run;
    bool result;
    std::uint32_t status;
    const char* lastLine;
    const char* sent;  // a line the controller received; empty: nothing but the wake-up
};

class TerminalMacroStatus : public TerminalE2e, public testing::WithParamInterface<MacroCase> {};

TEST_P(TerminalMacroStatus, StatusWordPerCase) {
    const MacroCase& c = GetParam();
    Start(c.profile);
    WriteFile(Path("demo.mac"), kMacroFile);
    if (*c.fault != '\0') Sim().addFault(c.fault);
    EXPECT_EQ(c.run(settingsDir_.path().toStdString() + "/"), c.result);
    EXPECT_EQ(g_MacroStatus, c.status);
    ASSERT_FALSE(Protocol().empty());
    EXPECT_EQ(Protocol().back(), c.lastLine);
    if (*c.sent != '\0') {
        EXPECT_TRUE(Received(c.sent)) << c.sent;
    } else {
        EXPECT_TRUE(Journal().empty());
    }
}

bool Send(const std::string& folder) {
    return g_Dialog3.SendMacroFile(folder + "demo.mac");
}
// A file long enough that the lost link shows before its end.
bool SendLong(const std::string& folder) {
    std::string file = "mstart 1\r\n";
    for (int i = 0; i < 200; ++i) file += "?vel x\r\n";
    std::ofstream(folder + "long.mac", std::ios::binary) << file << "mend\r\n";
    return g_Dialog3.SendMacroFile(folder + "long.mac");
}
bool SendMissing(const std::string& folder) {
    return g_Dialog3.SendMacroFile(folder + "missing.mac");
}
std::function<bool(const std::string&)> Read(int n) {
    return [n](const std::string& folder) { return g_Dialog3.ReadMacroToFile(folder + "out.mac", n); };
}
bool ReadIntoMissingFolder(const std::string& folder) {
    return g_Dialog3.ReadMacroToFile(folder + "no/such/folder/out.mac", 1);
}
std::function<bool(const std::string&)> Delete(int n) {
    return [n](const std::string&) { return g_Dialog3.DeleteMacro(n); };
}

const MacroCase kMacroCases[] = {
    {"SendComplete", "workbay", "", Send, true, 0x60000, "--> Macro send complete.", "mend"},
    {"SendWithoutMacroSupport", "qrny-rev3", "", Send, false, 0x20000, "--> Macro send error!", "mend"},
    {"SendMissingFile", "workbay", "", SendMissing, false, 0x10008, "--> Macro send error!", ""},
    {"SendSerialUnanswered", "workbay", "?readsn:none", Send, false, 0x1, "[communication error]", "?readsn"},
    {"SendLinkLost", "workbay", "mstart:lost", SendLong, false, 0x20000, "--> Macro send error!", "mstart 1"},
    {"ReadMacroZero", "workbay", "", Read(0), true, 0x60000, "--> Macro 0 read, 1 lines.", "?mac 0"},
    {"ReadMacroNine", "workbay", "", Read(9), false, 0x20000, "[invalid macro number]", ""},
    {"ReadMacroMinusOne", "workbay", "", Read(-1), false, 0x20000, "[invalid macro number]", ""},
    {"ReadUnanswered", "workbay", "?mac:none", Read(1), false, 0x20000, "--> Macro read error!", "?mac 1"},
    {"ReadIntoMissingFolder", "workbay", "", ReadIntoMissingFolder, false, 0x8,
     "[could not create the .mac file]", ""},
    {"DeleteOne", "workbay", "", Delete(2), true, 0x60000, "--> Macro 2 deleted.", "!mac 2 -1"},
    {"DeleteAllWithZero", "workbay", "", Delete(0), true, 0x60000, "--> All macros deleted.", "!mac -1"},
    {"DeleteAllWithMinusOne", "workbay", "", Delete(-1), true, 0x60000, "--> All macros deleted.", "!mac -1"},
    {"DeleteNine", "workbay", "", Delete(9), false, 0x20000, "[invalid macro number]", ""},
    {"DeleteRefused", "workbay", "!mac:error=5", Delete(3), false, 0x20000, "--> Macro delete error!",
     "?err"},
};

INSTANTIATE_TEST_SUITE_P(Macros, TerminalMacroStatus, testing::ValuesIn(kMacroCases),
                         [](const testing::TestParamInfo<MacroCase>& info) {
                             return std::string(info.param.name);
                         });

// Dropped on the terminal: every line still goes out, but the page says that the controller
// holds no macro, and the drop confirms no loaded file.
TEST_F(TerminalE2e, SendWithoutMacroSupportWarnsSendsEveryLineAndFails) {
    Start("qrny-rev3");
    WriteFile(Path("demo.mac"), kMacroFile);
    const QString title = dlg_->windowTitle();
    dlg_->OnDropFiles({Path("demo.mac")});
    EXPECT_EQ(dlg_->windowTitle(), title);
    EXPECT_EQ(Protocol(),
              (std::vector<std::string>{"[This MORVA does not support macros]", "--> Macro send error!"}));
    // The lines go out without a reply read: the last may still be on its way.
    EXPECT_TRUE(pumpUntil([this] { return Received("mend"); }, waits::Exchange()));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"?readsn", "mstart 1", "!vel x 5", "?pos x", "mend"}));
}

// A macro file dropped on the terminal that cannot be read says why, as every reader does, and
// nothing goes to the controller; a good one beside it is sent.
TEST_F(TerminalE2e, ADroppedMacroFileThatCannotBeReadSaysWhyAndSendsNothing) {
    Start();
    ASSERT_EQ(::mkdir(Path("folder.mac").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(Path("loop2.mac").c_str(), Path("loop.mac").c_str()), 0);
    ASSERT_EQ(::symlink(Path("loop.mac").c_str(), Path("loop2.mac").c_str()), 0);
    const std::pair<const char*, const char*> cases[] = {
        {"folder.mac", "[It is a folder, not a file.]"},
        {"missing.mac", "[It does not exist.]"},
        {"loop.mac", "[It cannot be read.]"},
    };
    for (const auto& [name, reason] : cases) {
        g_Dialog3.OnClearAll();
        dlg_->OnDropFiles({Path(name)});
        EXPECT_EQ(Protocol(), (std::vector<std::string>{reason, "--> Macro send error!"})) << name;
        EXPECT_EQ(g_MacroStatus, kMacroFileNotOpened) << name;
    }
    pumpFor(200);
    EXPECT_TRUE(Journal().empty()) << testing::PrintToString(Journal());
    WriteFile(Path("demo.mac"), kMacroFile);
    g_Dialog3.OnClearAll();
    dlg_->OnDropFiles({Path("demo.mac")});
    EXPECT_EQ(Protocol().back(), "--> Macro send complete.");
}

TEST_F(TerminalE2e, ServicePrintListsTheHeaderAndTheReportWithRestrictedLinesBlanked) {
    Start();
    page_->clickItem(IDC_TERMINAL_SERVICE_PRINT);
    EXPECT_FALSE(page_->isItemEnabled(IDC_TERMINAL_SERVICE_PRINT));
    ASSERT_TRUE(
        pumpUntil([this] { return page_->isItemEnabled(IDC_TERMINAL_SERVICE_PRINT); }, waits::Exchange()));
    const std::vector<std::string> lines = Protocol();
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0].rfind("Kelvane Version 2.24 Service Print: ", 0), 0u);
    const std::vector<std::string> report(lines.end() - 5, lines.end());
    EXPECT_EQ(report, (std::vector<std::string>{"MORVA-WORKBAY, Version 1.850, Mar 12 2024, 10:11:12",
                                                "SN 2412C0457", "Axes 4", "", "END_SERVICE_PRINT."}));
    EXPECT_EQ(page_->topIndex(IDC_TERMINAL_PROTOCOL), 0);
    EXPECT_EQ(g_PollingSuspended, 0);
    EXPECT_TRUE(Received("?service"));
}

TEST_F(TerminalE2e, FullServiceModeShowsTheStageMemoryLines) {
    Start();
    g_ServiceRestricted = 0;
    page_->clickItem(IDC_TERMINAL_SERVICE_PRINT);
    ASSERT_TRUE(
        pumpUntil([this] { return page_->isItemEnabled(IDC_TERMINAL_SERVICE_PRINT); }, waits::Exchange()));
    EXPECT_TRUE(Listed("ets0 corr table: 0 points, inactive"));
}

TEST_F(TerminalE2e, ReadPosShowsTheLiveReadOutForAMoment) {
    Start();
    page_->clickItem(IDC_TERMINAL_READ_POS);
    EXPECT_EQ(g_SidePanelType, kDisplayLive);
    ASSERT_TRUE(pumpUntil([] { return g_SidePanelType == kDisplayGreyed; }));
    EXPECT_FALSE(Journal().empty());  // the worker read the status and the positions
}

}  // namespace
