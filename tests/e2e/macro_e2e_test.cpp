// Macros between files and the controller when things go wrong: the program run as a script
// against the simulator with a fault on the line, and macro files dropped on the Command
// Terminal, whole and cut; the controller read back afterwards.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_window_ids.h"
#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "batch_fixture.h"
#include "common/event_pump.h"
#include "common/kelvane_lines.h"
#include "common/key_press.h"
#include "common/mouse_click.h"
#include "files/macro_file.h"
#include "link/connect_page.h"
#include "pages/tools/terminal_page.h"
#include "platform/ui/held_work.h"
#include "platform/ui/prompter.h"
#include "program_on_sim.h"
#include "texts/text_tables.h"

namespace {

using batch_test::BatchE2e;
using batch_test::RunResult;

// Macro 3's lines as the controller lists them (its end line included), through a driver.
std::vector<std::string> ListMacro(CMorvaDriver& driver, int macro) {
    std::vector<std::string> lines;
    char reply[256] = {};
    const std::string query = "?mac " + std::to_string(macro) + "\r";
    int result = driver.TVQ_SendString(query.c_str(), reply, sizeof reply - 1, 1, waits::Exchange());
    while (result == 0 && lines.size() < 50) {
        lines.push_back(reply);
        if (lines.back() == "#") break;
        result = driver.TVQ_SendString(nullptr, reply, sizeof reply - 1, 1, waits::Exchange());
    }
    return lines;
}

std::string Ask(CMorvaDriver& driver, const char* query) {
    char reply[256] = {};
    EXPECT_EQ(driver.TVQ_SendString(query, reply, sizeof reply - 1, 1, waits::Exchange()), 0) << query;
    return reply;
}

constexpr const char* kAtRest = "0.0000 0.0000 0.0000 0.0000";
constexpr const char* kMoved = "1.0000 2.0000 0.0000 0.0000";

// ---- The program as a script ----------------------------------------------------------------

class MacroBatchE2e : public BatchE2e {
  protected:
    // The controller read back through a connection of the test's own: what macro 3 lists
    // and where the stage stands, once it stands still.
    struct ReadBack {
        std::vector<std::string> macro;
        std::string position;
    };
    static ReadBack ReadController(const TestSim& sim) {
        ReadBack back;
        CMorvaDriver driver;
        EXPECT_EQ(sim.ConnectDriver(driver), 0);
        back.macro = ListMacro(driver, 3);
        const steady::Deadline deadline(waits::Motion());
        back.position = Ask(driver, "?pos\r");
        while (back.position != kAtRest && back.position != kMoved && !deadline.expired())
            back.position = Ask(driver, "?pos\r");
        // The end of a move says so on its own line: it goes to this connection, not to the
        // next one's first question.
        while (Ask(driver, "?statusaxis\r").find('M') != std::string::npos && !deadline.expired()) {
        }
        driver.TVQ_Disconnect();
        return back;
    }

    // The number of the line of this run's connection that is the first one beginning with
    // start (the journal cleared before the run): what a fault "*@n" names.
    static int LineOf(sim::Server& sim, const std::string& start) {
        const std::vector<sim::JournalEntry> journal = sim.journal();
        for (std::size_t i = 0; i < journal.size(); ++i)
            if (journal[i].line.rfind(start, 0) == 0) return static_cast<int>(i) + 1;
        ADD_FAILURE() << start << " was not sent";
        return 0;
    }

    static std::string Fault(const char* spec, int line) {
        char text[64];
        std::snprintf(text, sizeof text, spec, line);
        return text;
    }
};

constexpr const char* kMacro3 = "mstart 3\r\n?pos\r\n!moa 1 2\r\n?vel x\r\nmend\r\n";
const std::vector<std::string> kMacro3Listed = {"?pos", "!moa 1 2", "?vel x", "#"};
constexpr const char* kSendFailed =
    "1, Store MAC file in MORVA = ERROR: Not all tasks completed (should:0x00050000:, is:0x00030000).\n\n";
constexpr const char* kReadFailed =
    "1, Read macro 3 from MORVA = ERROR: Not all tasks completed (should:0x00050000:, is:0x00030000).\n\n";

// The lines of a macro go out without a reply read between them; the controller is asked
// once after the last whether it holds the macro. A definition it did not take (its start
// refused or lost: the lines ran as commands), one it did not end (its end word lost) and a
// link lost before the end word all fail the send, and an open definition is ended. Standard
// error says why a send, a read or a delete failed, in one line. A
// listing that does not end with the controller's end line writes no file.
TEST_F(MacroBatchE2e, ASendOrReadTheControllerDidNotTakeWholeFails) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    const std::string file = workDir_ + "m.mac";
    WriteFile(file, kMacro3);

    // Whole: the controller holds the macro, and the stage stood still.
    sim->Control().clearJournal();
    RunResult run = Run({"MAC3", "127.0.0.1", file}, sim->TcpPort());
    EXPECT_EQ(run.out, "0, Store MAC file in MORVA = Successful\n");
    EXPECT_EQ(run.exit, 0);
    const int start = LineOf(sim->Control(), "mstart 3");
    ReadBack back = ReadController(*sim);
    EXPECT_EQ(back.macro, kMacro3Listed);
    EXPECT_EQ(back.position, kAtRest);

    // A read asks its listing where the send asked its first question, the serial number
    // (the last one asked before the start).
    int listing = 0;
    const std::vector<sim::JournalEntry> journal = sim->Control().journal();
    for (int line = 1; line < start; ++line)
        if (journal[line - 1].line == "?readsn") listing = line;

    const struct {
        const char* fault;  // "%d": the line of the listing's question
        const char* reason;
    } reads[] = {{"?mac:cut", "the reply to \"?mac 3\" broke off after \"?pos\""},
                 {"*@%d:reply=abc", "the reply to \"?mac 3\" broke off after \"abc\""},
                 {"*@%d:garbage", "the reply to \"?mac 3\" does not fit it: \"#%&~garbage~&%#\""}};
    for (const auto& c : reads) {
        sim->Control().clearFaults();
        ASSERT_TRUE(sim->Control().addFault(Fault(c.fault, listing)));
        ::remove((workDir_ + "cut.mac").c_str());
        sim->Control().clearJournal();
        run = Run({"READ", "MAC3", "127.0.0.1", "cut"}, sim->TcpPort());
        EXPECT_EQ(LineOf(sim->Control(), "?mac 3"), listing);
        EXPECT_EQ(run.out, kReadFailed) << c.fault;
        EXPECT_EQ(run.exit, 1) << c.fault;
        EXPECT_EQ(KelvaneLines(run.err), std::vector<std::string>{"kelvane: --> Macro read error! " +
                                                                  workDir_ + "cut.mac: " + c.reason})
            << c.fault;
        EXPECT_FALSE(Exists(workDir_ + "cut.mac")) << c.fault << ": " << Slurp(workDir_ + "cut.mac");
    }

    const std::string notSent = "macro 3 in the MORVA is not the macro sent";
    const std::string notListed = "macro 3 is not listed: the MORVA may still be defining it";
    // A delete the controller refuses.
    sim->Control().clearFaults();
    ASSERT_TRUE(sim->Control().addFault("!mac:error=5"));
    run = Run({"MACCLR3", "127.0.0.1"}, sim->TcpPort());
    EXPECT_EQ(run.exit, 1);
    EXPECT_EQ(KelvaneLines(run.err),
              std::vector<std::string>{"kelvane: --> Macro delete error! the MORVA refused it: error 5"});

    const struct {
        const char* fault;  // "%d": the line of the start plus lineAfterStart
        int lineAfterStart;
        bool restart;  // the controller is still defining: only a restart ends it
        std::vector<std::string> macro;
        const char* position;
        std::string reasons;  // what standard error says after the file's name
    } sends[] = {
        // The start refused or lost: the lines ran as commands and the stage moved.
        {"mstart:error=4", 0, false, {"#"}, kMoved, notSent},
        {"*@%d:none", 0, false, {"#"}, kMoved, notSent},
        // The end word lost: the definition is ended and the cut macro emptied.
        {"mend:none:once", 0, false, {"#"}, kAtRest, notListed + "; macro 3 was cut short: it is emptied"},
        // The link lost after the last line of the macro: the lines were stored, not run.
        {"*@%d:lost", 3, true, kMacro3Listed, kAtRest,
         notListed + "; the MORVA may still be defining macro 3: it could not be told to end it"},
    };
    for (const auto& c : sends) {
        sim->Control().clearFaults();
        Prepare(*sim, {"!err 0", "!mac 3 -1", "!pos x 0", "!pos y 0"});
        const std::string fault = Fault(c.fault, start + c.lineAfterStart);
        ASSERT_TRUE(sim->Control().addFault(fault));
        run = Run({"MAC3", "127.0.0.1", file}, sim->TcpPort());
        EXPECT_EQ(run.out, kSendFailed) << fault;
        EXPECT_EQ(run.exit, 1) << fault;
        EXPECT_EQ(KelvaneLines(run.err),
                  std::vector<std::string>{"kelvane: --> Macro send error! " + file + ": " + c.reasons})
            << fault;
        sim->Control().clearFaults();
        if (c.restart) sim->Control().powerCycle();
        back = ReadController(*sim);
        EXPECT_EQ(back.macro, c.macro) << fault;
        if (!c.restart) {
            EXPECT_EQ(back.position, c.position) << fault;
        }
    }
}

// Noise in front of a line of its listing: a line that begins as no command does is refused
// as it comes (noise that shows no such shape is caught by asking the listing twice: a read
// writes its file only when both agree), and the read fails with one line; a send whose listing does not
// hold the macro asks once more. Noise in front of each line of the listing in turn (the
// second listing's too), once and on every listing: the read used to write the noise into the
// macro's first line ("~~~~~~~~~~?pos"), and the send failed although the controller held the
// macro as sent.
// The connect before a macro store asks the controller its questions from the worker; a
// reply that comes late leaves some of them to be asked while the macro is defined. None of
// them goes out before the definition has ended: whichever line of the connect is answered
// late, macro 3 holds the lines of the file and nothing else.
TEST_F(MacroBatchE2e, NoQuestionOfTheConnectEntersTheMacroWhicheverReplyIsLate) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    const std::string file = workDir_ + "m.mac";
    WriteFile(file, kMacro3);
    sim->Control().clearJournal();
    ASSERT_EQ(Run({"MAC3", "127.0.0.1", file}, sim->TcpPort()).out, "0, Store MAC file in MORVA = Successful\n");
    const int start = LineOf(sim->Control(), "mstart 3");
    for (int line = 1; line < start; ++line) {
        SCOPED_TRACE(line);
        sim->Control().clearFaults();
        ASSERT_TRUE(sim->Control().addFault(Fault("*@%d:late=800:once", line)));
        const RunResult run = Run({"MAC3", "127.0.0.1", file}, sim->TcpPort());
        sim->Control().clearFaults();
        EXPECT_EQ(ReadController(*sim).macro, kMacro3Listed) << run.out << run.err;
    }
}

TEST_F(MacroBatchE2e, NoiseInFrontOfAListingLineFailsTheReadAndLeavesTheSendAlone) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    const std::string file = workDir_ + "m.mac";
    WriteFile(file, kMacro3);
    ASSERT_EQ(Run({"MAC3", "127.0.0.1", file}, sim->TcpPort()).out,
              "0, Store MAC file in MORVA = Successful\n");
    const std::string noise(10, '~');
    const auto notCommand = [](const std::string& line) {
        return "the reply to \"?mac 3\" does not fit it: \"" + line + "\"";
    };
    const struct {
        const char* fault;
        std::string reason;
    } reads[] = {
        {"?mac:noise=10/1:once", notCommand(noise + "?pos")},
        {"?mac:noise=10/2:once", notCommand(noise + "!moa 1 2")},
        {"?mac:noise=10/3:once", notCommand(noise + "?vel x")},
        {"?mac:noise=10/4:once", notCommand(noise + "#")},
        // The second listing spoilt.
        {"?mac@2:noise=10:once", notCommand(noise + "?pos")},
        // Every listing spoilt alike: asked twice, the two agree.
        {"?mac:noise=10", notCommand(noise + "?pos")},
        {"?mac:noise=10/2", notCommand(noise + "!moa 1 2")},
        {"?mac:noise=10/3", notCommand(noise + "?vel x")},
    };
    for (const auto& c : reads) {
        sim->Control().clearFaults();
        ASSERT_TRUE(sim->Control().addFault(c.fault));
        const RunResult run = Run({"READ", "MAC3", "127.0.0.1", "read"}, sim->TcpPort());
        EXPECT_EQ(run.out, kReadFailed) << c.fault;
        EXPECT_EQ(run.exit, 1) << c.fault;
        EXPECT_EQ(KelvaneLines(run.err), std::vector<std::string>{"kelvane: --> Macro read error! " +
                                                                  workDir_ + "read.mac: " + c.reason})
            << c.fault;
        EXPECT_FALSE(Exists(workDir_ + "read.mac")) << c.fault << ": " << Slurp(workDir_ + "read.mac");
    }
    sim->Control().clearFaults();
    EXPECT_EQ(Run({"READ", "MAC3", "127.0.0.1", "read"}, sim->TcpPort()).out,
              "0, Read macro 3 from MORVA = Successful\n");
    EXPECT_EQ(Slurp(workDir_ + "read.mac"), "?pos\r\n!moa 1 2\r\n?vel x\r\n#\r\n");

    for (int line = 1; line <= 4; ++line) {
        const std::string fault = "?mac:noise=10/" + std::to_string(line) + ":once";
        sim->Control().clearFaults();
        Prepare(*sim, {"!mac 3 -1"});
        ASSERT_TRUE(sim->Control().addFault(fault));
        const RunResult run = Run({"MAC3", "127.0.0.1", file}, sim->TcpPort());
        EXPECT_EQ(run.out, "0, Store MAC file in MORVA = Successful\n") << fault;
        EXPECT_EQ(run.err, "") << fault;
        sim->Control().clearFaults();
        EXPECT_EQ(ReadController(*sim).macro, kMacro3Listed) << fault;
    }
}

// A delete whose line the controller lost leaves the macro listed: the listing after it says
// so, as it says whether a send went. A delete lost once goes out again; one lost every time
// fails with one line, and the macro stays. Noise in front of the listing that follows a
// delete says nothing against it. The delete was judged by the error query alone, which a
// lost line leaves at 0: "Successful", and the macro still listed.
TEST_F(MacroBatchE2e, ADeleteIsJudgedByTheListingAfterIt) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    const std::vector<std::string> macro5 = {"?vel x", "#"};
    const std::vector<std::string> empty = {"#"};
    const std::string stillListed =
        "kelvane: --> Macro delete error! macro 3 is still listed: the MORVA did not delete it";
    const struct {
        const char* word;
        const char* fault;
        std::string out;
        std::vector<std::string> errors;
        std::vector<std::string> third;
        std::vector<std::string> fifth;
    } cases[] = {
        {"MACCLR3", "!mac:none:once", "0, Delete MORVA macro 3 = Successful\n", {}, empty, macro5},
        {"MACCLR3",
         "!mac:none",
         "1, Delete MORVA macro 3 = ERROR: Not all tasks completed (should:0x00050000:, is:0x00030000).\n\n",
         {stillListed},
         kMacro3Listed,
         macro5},
        {"MACCLR3", "?mac:noise=10:once", "0, Delete MORVA macro 3 = Successful\n", {}, empty, macro5},
        {"MACCLR", "!mac:none:once", "0, Delete all MORVA macros = Successful\n", {}, empty, empty},
        {"MACCLR",
         "!mac:none",
         "1, Delete all MORVA macros = ERROR: Not all tasks completed (should:0x00050000:, "
         "is:0x00030000).\n\n",
         {stillListed},
         kMacro3Listed,
         macro5},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.word) + " " + c.fault;
        sim->Control().clearFaults();
        Prepare(*sim,
                {"!mac -1", "mstart 3", "?pos", "!moa 1 2", "?vel x", "mend", "mstart 5", "?vel x", "mend"});
        ASSERT_TRUE(sim->Control().addFault(c.fault));
        const RunResult run = Run({c.word, "127.0.0.1"}, sim->TcpPort());
        EXPECT_EQ(run.out, c.out) << name;
        EXPECT_EQ(KelvaneLines(run.err), c.errors) << name;
        sim->Control().clearFaults();
        CMorvaDriver driver;
        ASSERT_EQ(sim->ConnectDriver(driver), 0);
        EXPECT_EQ(ListMacro(driver, 3), c.third) << name;
        EXPECT_EQ(ListMacro(driver, 5), c.fifth) << name;
        driver.TVQ_Disconnect();
    }
}

constexpr const char* kDefinitionEnded =
    "127.0.0.1: the controller was still defining macro 3, left open by a macro send that was cut short: "
    "it stored every line it received in the macro instead of answering. The definition is now ended, "
    "and the program connects again.%sMacro 3 holds only a part of its file and the lines of the "
    "connects since: send its macro file again before the macro is run.";

std::string DefinitionEnded(const char* paragraphs) {
    char text[1024];
    std::snprintf(text, sizeof text, kDefinitionEnded, paragraphs);
    return text;
}

// The lines a macro lists before its end line "#" begin with the lines sent and end with the
// note of the connect that ended its definition; between them come the connect's questions.
void ExpectEndedAtConnect(const std::vector<std::string>& listed, const std::vector<std::string>& sent) {
    ASSERT_GE(listed.size(), sent.size() + 2) << testing::PrintToString(listed);
    EXPECT_EQ(
        std::vector<std::string>(listed.begin(), listed.begin() + static_cast<std::ptrdiff_t>(sent.size())),
        sent);
    EXPECT_EQ(listed[listed.size() - 2].rfind("; definition ended at connect ", 0), 0u)
        << listed[listed.size() - 2];
    EXPECT_EQ(listed.back(), "#");
}

// A link lost inside a definition leaves the controller storing every line it receives in the
// macro, so that it answers nothing. The next run tells that from a controller that does not
// answer: it ends the definition, says so and what to do on standard error, and goes on; the
// macro sent again is whole.
TEST_F(MacroBatchE2e, ADefinitionALostLinkLeftOpenIsEndedByTheNextRun) {
    const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Tcp());
    ASSERT_TRUE(sim);
    const std::string file = workDir_ + "m.mac";
    WriteFile(file, kMacro3);
    ASSERT_TRUE(sim->Control().addFault("!moa:lost:once"));
    RunResult run = Run({"MAC3", "127.0.0.1", file}, sim->TcpPort());
    EXPECT_EQ(run.out, kSendFailed);

    // The stage has not moved: what came after the start was stored, and the connect's
    // questions with it.
    run = Run({"READ", "MAC3", "127.0.0.1", "back"}, sim->TcpPort());
    EXPECT_EQ(run.out, "0, Read macro 3 from MORVA = Successful\n");
    EXPECT_EQ(run.exit, 0);
    EXPECT_EQ(KelvaneLines(run.err), std::vector<std::string>{"kelvane: " + DefinitionEnded(" ")});
    std::vector<std::string> listed;
    std::istringstream back(Slurp(workDir_ + "back.mac"));
    for (std::string line; std::getline(back, line);) listed.push_back(line.substr(0, line.find('\r')));
    ExpectEndedAtConnect(listed, {"?pos", "!moa 1 2"});

    run = Run({"MAC3", "127.0.0.1", file}, sim->TcpPort());
    EXPECT_EQ(run.out, "0, Store MAC file in MORVA = Successful\n");
    EXPECT_EQ(run.err, "");
    const ReadBack controller = ReadController(*sim);
    EXPECT_EQ(controller.macro, kMacro3Listed);
    EXPECT_EQ(controller.position, kAtRest);
}

// ---- Dropped on the Command Terminal --------------------------------------------------------

class MacroDropE2e : public ProgramOnSim {
  protected:
    void SetUp() override {
        ProgramOnSim::SetUp();
        StartSim(SimSetup::Tcp());
        Start();
        Connect("127.0.0.1");
        ASSERT_EQ(g_Connected, 1);
        QuietWorker();
        dlg_->SelectNode(kNodeTerminal);
        ASSERT_EQ(g_CurrentPage, &g_Dialog3);
        page_ = g_Dialog3.Window();
    }

    // Dropped on the main window as the user drops it, with the terminal shown; the
    // protocol lines it added.
    std::vector<std::string> Drop(const std::string& name, const std::string& bytes) {
        const std::string path = settingsDir_.filePath(QString::fromStdString(name)).toStdString();
        WriteFile(path, bytes);
        EXPECT_TRUE(pumpUntil([] { return !ui::heldStretchRunning(); }));
        g_Dialog3.OnClearAll();
        Sim().clearJournal();
        dlg_->OnDropFiles({path});
        return Protocol();
    }

    // The lines the terminal's protocol shows.
    std::vector<std::string> Protocol() const {
        std::vector<std::string> lines;
        for (int i = 0; i < page_->count(IDC_TERMINAL_PROTOCOL); ++i)
            lines.push_back(page_->textAt(IDC_TERMINAL_PROTOCOL, i));
        return lines;
    }

    std::string Path(const char* name) const { return settingsDir_.filePath(name).toStdString(); }

    std::vector<std::string> Listed(int macro) {
        EXPECT_TRUE(pumpUntil([] { return !ui::heldStretchRunning(); }));
        return ListMacro(*g_Driver, macro);
    }

    std::string Position() {
        EXPECT_TRUE(pumpUntil([] { return !ui::heldStretchRunning(); }));
        return Ask(*g_Driver, "?pos\r");
    }

    ui::Page* page_ = nullptr;
};

// A file cut at every line boundary and inside its last line: where the cut leaves no
// whole macro, nothing of it reaches the controller (its lines would run as commands, or
// the controller would go on storing every later command in the macro); where it leaves
// whole macros, they are sent and the controller holds them.
TEST_F(MacroDropE2e, AFileCutAnywhereIsSentOnlyWithWholeMacros) {
    const std::vector<std::string> fileLines = {"; two macros\r\n", "mstart 1\r\n", "!vel x 5\r\n",
                                                "?pos x\r\n",       "mend\r\n",     "mstart 2 // second\r\n",
                                                "!moa x 10\r\n",    "mend\r\n"};
    const char* noMacro = "It holds no macro (no \"mstart\" ... \"mend\").";
    const char* open1 = "The macro that line 2 starts has no \"mend\".";
    const char* open2 = "The macro that line 6 starts has no \"mend\".";
    const std::vector<std::string> macro1 = {"!vel x 5", "?pos x", "#"};
    const std::vector<std::string> macro2 = {"!moa x 10", "#"};
    const std::vector<std::string> empty = {"#"};
    struct Cut {
        std::string bytes;
        const char* refused;              // nullptr: sent
        std::vector<std::string> second;  // what macro 2 lists once it is sent
    };
    std::vector<Cut> cuts;
    // The file up to each line boundary, and up to each place inside its last word.
    const char* afterLines[] = {noMacro, noMacro, open1, open1, open1, nullptr, open2, open2, nullptr};
    std::string bytes;
    for (std::size_t kept = 0; kept <= fileLines.size(); ++kept) {
        cuts.push_back({bytes, afterLines[kept], kept == fileLines.size() ? macro2 : empty});
        if (kept < fileLines.size()) bytes += fileLines[kept];
    }
    const std::string head = bytes.substr(0, bytes.size() - fileLines.back().size());
    // Inside its last line the file lacks the line end every writer ends a line with.
    std::vector<std::string> cutReasons;
    for (std::size_t chars = 1; chars < fileLines.back().size() - 2; ++chars) {
        cutReasons.push_back(
            "Line 8, \"" + fileLines.back().substr(0, chars) +
            "\", has no line end: the file may have been cut off there. If the line is whole, a "
            "line end after it is enough.");
    }
    for (std::size_t chars = 1; chars < fileLines.back().size() - 2; ++chars)
        cuts.push_back({head + fileLines.back().substr(0, chars), cutReasons[chars - 1].c_str(), empty});

    for (const Cut& cut : cuts) {
        const std::string shown = testing::PrintToString(cut.bytes);
        const std::vector<std::string> protocol = Drop("cut.mac", cut.bytes);
        if (cut.refused != nullptr) {
            EXPECT_EQ(protocol, (std::vector<std::string>{std::string("[") + cut.refused + "]",
                                                          "--> Macro send error!"}))
                << shown;
            EXPECT_EQ(g_MacroStatus, kMacroFileNotOpened) << shown;
            EXPECT_TRUE(Journal().empty()) << shown;
            continue;
        }
        EXPECT_EQ(protocol, std::vector<std::string>{"--> Macro send complete."}) << shown;
        EXPECT_EQ(Listed(1), macro1) << shown;
        EXPECT_EQ(Listed(2), cut.second) << shown;
        Send("!mac -1\r");
    }
    EXPECT_EQ(Position(), kAtRest);
}

// A start that names no macro refuses the file: the controller would refuse that line and
// carry out every line meant for the macro. A byte-order mark is passed over, as the other
// readers pass it over. The file a read writes (the controller's listing) is refused with
// how to make a macro file of it.
TEST_F(MacroDropE2e, WhatAFileOfMacrosHoldsDecidesWhetherItIsSent) {
    const std::string bad = "Line 1 begins with \"mstart\" but names no macro 0 to 8.";
    for (const char* start : {"mstart 9", "mstart", "mstart 3 4"}) {
        const std::vector<std::string> protocol =
            Drop("bad.mac", std::string(start) + "\r\n!moa 10 10 0 0\r\nmend\r\n");
        EXPECT_EQ(protocol, (std::vector<std::string>{"[" + bad + "]", "--> Macro send error!"})) << start;
        EXPECT_TRUE(Journal().empty()) << start;
    }
    EXPECT_EQ(Position(), kAtRest);

    EXPECT_EQ(Drop("mark.mac", "\xEF\xBB\xBFmstart 4\r\n?pos\r\nmend\r\n"),
              std::vector<std::string>{"--> Macro send complete."});
    EXPECT_EQ(Journal().at(2), "mstart 4");
    EXPECT_EQ(Listed(4), (std::vector<std::string>{"?pos", "#"}));

    ASSERT_TRUE(g_Dialog3.ReadMacroToFile(Path("read.mac"), 4));
    std::ifstream in(Path("read.mac"), std::ios::binary);
    const std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(
        Drop("read.mac", read),
        (std::vector<std::string>{
            "[It is a macro as read from the controller, without \"mstart\" and \"mend\". To send it as "
            "macro "
            "n, add a first line \"mstart n\" (n from 0 to 8) and replace its last line \"#\" by \"mend\".]",
            "--> Macro send error!"}));
    EXPECT_TRUE(Journal().empty());
    // The reason reads in the program's language.
    const char* files[] = {"macro_listing_refused_en.png", "macro_listing_refused_de.png",
                           "macro_listing_refused_fr.png"};
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        const std::vector<std::string> protocol = Drop("read.mac", read);
        ASSERT_FALSE(protocol.empty());
        EXPECT_EQ(protocol.front(), std::string("[") + g_TextMacroFileRefusal.at(language, 1) + "]");
        dlg_->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(files[language]));
    }
    g_Language = 0;
}

// The same on the Connect page: the connect after the lost link ends the definition, says so
// in a box and connects; the file dropped again is sent whole.
TEST_F(MacroDropE2e, ADefinitionALostLinkLeftOpenIsEndedAtTheNextConnect) {
    const std::string file = "mstart 3\r\n?pos\r\n!moa 1 2\r\n?vel x\r\nmend\r\n";
    Sim().addFault("!moa:lost:once");
    EXPECT_EQ(Drop("m.mac", file).back(), "--> Macro send error!");
    ASSERT_TRUE(pumpUntil([] { return g_LinkLost != 0; }, waits::Exchange()));
    g_DialogConnect.Window()->itemAs<QAbstractButton>(IDC_CONNECT_DISCONNECT)->click();
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Connect("127.0.0.1");
    ASSERT_EQ(g_Connected, 1);
    ASSERT_FALSE(ui::prompter().messages().empty());
    EXPECT_EQ(ui::prompter().messages().back().text, DefinitionEnded("\n\n"));
    EXPECT_EQ(ui::prompter().messages().back().icon, ui::Icon::Warning);
    QuietWorker();
    ExpectEndedAtConnect(Listed(3), {"?pos", "!moa 1 2"});
    EXPECT_EQ(Position(), kAtRest);

    dlg_->SelectNode(kNodeTerminal);
    EXPECT_EQ(Drop("m.mac", file), std::vector<std::string>{"--> Macro send complete."});
    EXPECT_EQ(Listed(3), (std::vector<std::string>{"?pos", "!moa 1 2", "?vel x", "#"}));
}

// A controller busy with other work lists a macro late. Its listing is awaited, and one later
// still is no sign of an open definition: the macro the controller took whole stays, and the
// send succeeded; only a definition the controller proves open (it stored the listing's
// question) is emptied. A listing later than the wait used to fail the send while the terminal
// said the controller held the macro as sent.
TEST_F(MacroDropE2e, AMacroListedLateIsKept) {
    const std::string file = "mstart 3\r\n?pos\r\n!moa 1 2\r\nmend\r\n";
    const std::vector<std::string> macro = {"?pos", "!moa 1 2", "#"};
    const struct {
        const char* fault;
        std::vector<std::string> protocol;
    } cases[] = {
        {"?mac:late=2500:once", {"--> Macro send complete."}},
        // Listed after the end word went out again: the listing proves the macro whole.
        {"?mac:late=5000:once",
         {"[macro 3 is not listed: the MORVA may still be defining it]",
          "[macro 3 was listed late: the MORVA holds it as sent]", "--> Macro send complete."}},
    };
    for (const auto& c : cases) {
        Send("!mac -1\r");
        Sim().addFault(c.fault);
        EXPECT_EQ(Drop("m.mac", file), c.protocol) << c.fault;
        Sim().clearFaults();
        EXPECT_EQ(Listed(3), macro) << c.fault;
        const std::vector<std::string> sent = Journal();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "mstart 3"), 1) << c.fault;
    }
    EXPECT_EQ(Position(), kAtRest);
}

// A read writes only a file whose lines its own rules take back: noise that came in front of
// the listing, which makes its first line longer than the controller's line, fails the read,
// which writes no file. The file such a read used to write was refused by the send ("Line 1
// is longer than 255 characters").
TEST_F(MacroDropE2e, AListingLineTheFileRefusesWritesNoFile) {
    Send("mstart 3\r?pos\r!moa 1 2\rmend\r");
    const std::string path = Path("read.mac");
    Sim().addFault("?mac:noise=300:once");
    EXPECT_FALSE(g_Dialog3.ReadMacroToFile(path, 3));
    EXPECT_FALSE(std::ifstream(path).good());
    // The listing without the noise is written.
    Sim().clearFaults();
    EXPECT_TRUE(g_Dialog3.ReadMacroToFile(path, 3));
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "?pos\r\n!moa 1 2\r\n#\r\n");
}

// STOP while the controller is slow to list the macro stops the axes, and the macro it took
// whole stays: only the end word went out ahead of the stop, which outside a definition
// changes nothing.
TEST_F(MacroDropE2e, StopWhileAMacroIsListedLateKeepsIt) {
    Sim().addFault("?mac:late=3000:once");
    std::vector<std::string> protocol;
    {
        const WhileHeldWork user(
            [this] {
                const std::vector<std::string> sent = Journal();
                return std::find(sent.begin(), sent.end(), "?mac 3") != sent.end();
            },
            [this] { ClickAsUser(dlg_->item(IDC_STOP)); });
        protocol = Drop("m.mac", "mstart 3\r\n?pos\r\n!moa 1 2\r\nmend\r\n");
        EXPECT_TRUE(user.done());
    }
    Sim().clearFaults();
    ASSERT_EQ(protocol.size(), 3u);
    EXPECT_EQ(protocol.front(), "[macro 3 is not listed: the MORVA may still be defining it]");
    EXPECT_EQ(protocol.back(), "--> Macro send error!");
    const std::vector<std::string> sent = Journal();
    const auto asked = std::find(sent.begin(), sent.end(), "?mac 3");
    const auto stop = std::find(sent.begin(), sent.end(), "!a");
    ASSERT_NE(stop, sent.end());
    EXPECT_NE(std::find(asked, stop, "mend"), stop) << testing::PrintToString(sent);
    EXPECT_EQ(std::find(asked, sent.end(), "mstart 3"), sent.end()) << testing::PrintToString(sent);
    // The send ends at the stop; the late listing, and the replies of the position read after
    // the stop held up behind it, come on their own time: the macro is listed once they have.
    const std::vector<std::string> macro = {"?pos", "!moa 1 2", "#"};
    std::vector<std::string> listed;
    EXPECT_TRUE(pumpUntil(
        [&] {
            listed = Listed(3);
            return listed == macro;
        },
        waits::Motion()));
    EXPECT_EQ(listed, macro);
}

// The send's end as the terminal shows it: a definition the controller did not take, and a
// link lost before the end word, each say so and end with the send's error line; the main
// window names no loaded file.
TEST_F(MacroDropE2e, ASendTheControllerDidNotTakeSaysSoOnTheTerminal) {
    const QString title = dlg_->windowTitle();
    Sim().addFault("mstart:error=4");
    std::vector<std::string> protocol = Drop("m.mac", "mstart 1\r\n?vel x\r\n!moa 1 2\r\nmend\r\n");
    // The lines ran as commands (their replies may be listed before): macro 1 stayed empty.
    ASSERT_GE(protocol.size(), 2u);
    EXPECT_EQ(
        std::vector<std::string>(protocol.end() - 2, protocol.end()),
        (std::vector<std::string>{"[macro 1 in the MORVA is not the macro sent]", "--> Macro send error!"}));
    EXPECT_EQ(g_MacroStatus, kMacroFailed);
    EXPECT_EQ(dlg_->windowTitle(), title);
    Sim().clearFaults();
    EXPECT_EQ(Listed(1), std::vector<std::string>{"#"});
    // The move that ran as a command ends with a status line on its own time, which the
    // terminal shows: it has come before the next send, whose protocol holds its own lines.
    ASSERT_TRUE(pumpUntil(
        [this] {
            const std::vector<std::string> shown = Protocol();
            return std::find(shown.begin(), shown.end(), "@@@@.") != shown.end();
        },
        waits::Motion()));

    Sim().addFault("?vel:lost");
    protocol = Drop("m.mac", "mstart 1\r\n!moa 1 2\r\n?vel x\r\nmend\r\n");
    EXPECT_EQ(protocol, (std::vector<std::string>{
                            "[macro 1 is not listed: the MORVA may still be defining it]",
                            "[the MORVA may still be defining macro 1: it could not be told to end it]",
                            "--> Macro send error!"}));
    EXPECT_EQ(g_MacroStatus, kMacroFailed);
    EXPECT_EQ(dlg_->windowTitle(), title);
}

// STOP or Esc while the controller does not list the macro at all: the end word goes out
// ahead of the stop, and the send ends without asking for the listing again, so that the
// user does not wait a second listing's time after the stop; the macro is left as the
// controller holds it.
TEST_F(MacroDropE2e, StopOrEscWhileAMacroIsNotListedEndsTheWaitForItsListing) {
    enum class Way { Stop, Esc };
    for (const Way way : {Way::Stop, Way::Esc}) {
        const char* const what = way == Way::Stop ? "STOP" : "Esc";
        Sim().addFault("?mac:none");
        std::vector<std::string> protocol;
        {
            const WhileHeldWork user(
                [this] {
                    const std::vector<std::string> sent = Journal();
                    return std::find(sent.begin(), sent.end(), "?mac 3") != sent.end();
                },
                [this, way] {
                    if (way == Way::Stop) ClickAsUser(dlg_->item(IDC_STOP));
                    if (way == Way::Esc) PressKey(dlg_->item(IDC_TREE), Qt::Key_Escape);
                });
            protocol = Drop("m.mac", "mstart 3\r\n?pos\r\n!moa 1 2\r\nmend\r\n");
            EXPECT_TRUE(user.done()) << what;
        }
        Sim().clearFaults();
        EXPECT_EQ(protocol, (std::vector<std::string>{
                                "[macro 3 is not listed: the MORVA may still be defining it]",
                                "[macro 3 is still not listed: the wait for its listing was stopped]",
                                "--> Macro send error!"}))
            << what;
        const std::vector<std::string> sent = Journal();
        const auto stop = std::find(sent.begin(), sent.end(), "!a");
        ASSERT_NE(stop, sent.end()) << what;
        EXPECT_NE(std::find(sent.begin(), stop, "mend"), stop) << what << testing::PrintToString(sent);
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "?mac 3"), 1) << what << testing::PrintToString(sent);
        EXPECT_EQ(Listed(3), (std::vector<std::string>{"?pos", "!moa 1 2", "#"})) << what;
    }
}

}  // namespace
