// Files dropped on the main window: which are loaded by their extension, what a drop
// confirms, and the help command with its manual and viewer.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <string>
#include <vector>

#include "app/help_pages.h"
#include "app/kelvane_app.h"
#include "app/page_tree_plan.h"
#include "app/tool_page_hooks.h"
#include "common/event_pump.h"
#include "common/key_press.h"
#include "common/parameter_file.h"
#include "core/parameter_image.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "main_window_fixture.h"
#include "pages/tools/manual_move_page.h"
#include "pages/tools/position_list_page.h"
#include "platform/launcher.h"
#include "platform/ui/prompter.h"
#include "sync/load_save_page.h"

namespace {

// A whole parameter file, as the writer writes it: the lines of X, and those of the other
// axes, last in their sections.
std::string ParameterFile(const std::string& x, const std::string& others) {
    return parameter_file::With(x, others);
}

// X gets 12.5 and the other axes 100, so the VMax of axis 0 tells whether the file was loaded.
const std::string kStage = ParameterFile("VMax=12.5\r\n", "VMax=100\r\n");

// Calls OnDropFiles directly with paths of files it has just written. The outcome is read from the
// axis parameters, the window title and the flash count, and programs to be launched are recorded
// instead of started.
class FileDropTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        launcher().setMode(Launcher::Mode::Recorded);
    }
    void TearDown() override {
        // A test may have set a hook that holds a reference to one of its local variables. It has
        // to go before anything can call it after the test has ended.
        g_ToolPageHooks = ToolPageHooks{};
        launcher().reset();
        launcher().setMode(Launcher::Mode::Real);
        MainWindowTest::TearDown();
    }

    // The node matters, because the page shown decides whether some kinds of file are taken at
    // all. The tree is rebuilt after the equipment is set, so that the node is there to select.
    CKelvaneDlg& StartOn(int node) {
        CKelvaneDlg& dlg = Start();
        FullyEquipped();
        EnableTreeAndRebuild();
        dlg.SelectNode(node);
        return dlg;
    }

    // Writes the file and returns its full path, as a drop would deliver it. A name used twice in
    // a test replaces the earlier file.
    std::string Dropped(const char* name, const std::string& content) const {
        const std::string path = SettingsPath(name);
        WriteFile(path, content);
        return path;
    }

    std::string Title() const { return dlg_->windowTitle().toStdString(); }
};

TEST_F(FileDropTest, ASettingsFileIsLoadedByItsNameAsGivenAndConfirmedOnce) {
    CKelvaneDlg& dlg = StartOn(kNodeManualMove);
    const std::string title = Title();
    const int flashes = ui::Dialog::flashCount();
    dlg.OnDropFiles({Dropped("stage.ini", kStage)});
    EXPECT_EQ(g_AxisParams[0].VMax, 12.5);
    EXPECT_EQ(Title(), "File loaded.");
    // One flash for the file, one for the confirmation.
    EXPECT_EQ(ui::Dialog::flashCount(), flashes + 2);
    // The confirmation replaces the window title for a while. The events have to be pumped for the
    // old title to return, here within three seconds.
    ASSERT_TRUE(pumpUntil([&] { return Title() == title; }, 3000));
}

TEST_F(FileDropTest, TheExtensionAfterTheLastDotDecidesInAnyCase) {
    CKelvaneDlg& dlg = StartOn(kNodeManualMove);
    struct Case {
        const char* name;
        bool loaded;
    };
    // The names ending in infos and inix begin like known extensions, so a comparison of the first
    // letters alone would load them by mistake.
    const Case cases[] = {
        {"upper.INI", true},      {"several.dots.in.name.Ini", true},
        {"skipped.infos", false}, {"unmatched.inix", false},
        {"nodot", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file loaded in the pass before leaves 12.5 here, which would make a skipped file
        // look loaded.
        g_AxisParams[0].VMax = 1.0;
        const int flashes = ui::Dialog::flashCount();
        dlg.OnDropFiles({Dropped(c.name, kStage)});
        EXPECT_EQ(g_AxisParams[0].VMax, c.loaded ? 12.5 : 1.0);
        EXPECT_EQ(ui::Dialog::flashCount(), flashes + (c.loaded ? 2 : 0));
    }
}

TEST_F(FileDropTest, TwoSettingsFilesLoadInTurnAndTheSecondWins) {
    CKelvaneDlg& dlg = StartOn(kNodeManualMove);
    // The first file also sets Vel to 4, which the second does not mention. That makes the reset
    // between them visible: Vel has to be back at its default, not at 4.
    const std::string first =
        Dropped("first.ini", ParameterFile("VMax=3\r\nVel=4\r\n", "VMax=4\r\nVel=4\r\n"));
    const std::string second = Dropped("second.ini", ParameterFile("VMax=5\r\n", "VMax=6\r\n"));
    const int flashes = ui::Dialog::flashCount();
    dlg.OnDropFiles({first, second});
    EXPECT_EQ(g_AxisParams[0].VMax, 5.0);
    // Each own-format file resets the image first.
    EXPECT_EQ(g_AxisParams[1].Vel, AxisParams{}.Vel);
    // One flash for each file and a single confirmation for the whole drop: 2 + 1 = 3.
    EXPECT_EQ(ui::Dialog::flashCount(), flashes + 3);
}

// A dropped parameter file cut short would give the axes it lacks the defaults, which a store
// would send: it is not loaded, and a box names what it lacks.
TEST_F(FileDropTest, AParameterFileCutShortIsNotLoaded) {
    CKelvaneDlg& dlg = StartOn(kNodeManualMove);
    g_AxisParams[0].VMax = 1.0;
    g_AxisParams[3].VMax = 7.0;
    // Cuts the text just before the section of axis A, so the sections in front of it are whole, X
    // included.
    const std::string cut = Dropped("cut.ini", kStage.substr(0, kStage.find("[Morva\\A]")));
    // The answer is scripted before the drop, since the message box opens while OnDropFiles is
    // running.
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    dlg.OnDropFiles({cut});
    ASSERT_FALSE(ui::prompter().messages().empty());
    EXPECT_EQ(ui::prompter().messages().back().text,
              cut + " was refused; nothing of it was loaded or sent.\n\nThe section [Morva\\A] is missing.");
    // X stood complete in the file and still keeps its 1.0: the check comes before any value is
    // taken over.
    EXPECT_EQ(g_AxisParams[0].VMax, 1.0);
    EXPECT_EQ(g_AxisParams[3].VMax, 7.0);
    EXPECT_NE(Title(), "File loaded.");
}

// A snippet goes on top of the image. Its lines the program does not take are named in the error
// protocol, as the Load INI button names them; a snippet without them shows none.
TEST_F(FileDropTest, AnInsFileIsAppliedOnTopOfTheImage) {
    CKelvaneDlg& dlg = StartOn(kNodeManualMove);
    // Y is not named in the snippet. A reset of the image, as a whole parameter file causes, would
    // lose this 7.0.
    g_AxisParams[1].VMax = 7.0;
    dlg.OnDropFiles({Dropped("extra.ins", "[Morva\\X]\r\nVMax=2\r\n")});
    EXPECT_EQ(g_AxisParams[0].VMax, 2.0);
    EXPECT_EQ(g_AxisParams[1].VMax, 7.0);
    EXPECT_TRUE(g_DialogLoadSave.CurrentErrorProtocol() == nullptr ||
                !g_DialogLoadSave.CurrentErrorProtocol()->isVisible());

    // The misspelt key is skipped and reported with its line number, 2, but the rest still counts:
    // Y becomes 5, and X keeps the 2.0 from the first snippet.
    dlg.OnDropFiles({Dropped("typo.ins", "[Morva\\X]\r\nVMaxx=3\r\n[Morva\\Y]\r\nVMax=5\r\n")});
    EXPECT_EQ(g_AxisParams[0].VMax, 2.0);
    EXPECT_EQ(g_AxisParams[1].VMax, 5.0);
    ErrorProtocolWindow* protocol = g_DialogLoadSave.CurrentErrorProtocol();
    ASSERT_NE(protocol, nullptr);
    EXPECT_TRUE(protocol->isVisible());
    EXPECT_EQ(protocol->Lines(),
              std::vector<std::string>{"[Morva\\X] VMaxx:  line 2 holds no key of its section: not taken"});
}

TEST_F(FileDropTest, ADroppedSettingsFileNamedLikeTheProgramsOwnFollowsTheIgnoreSetting) {
    CKelvaneDlg& dlg = StartOn(kNodeManualMove);
    // The dropped file tries to set both values to 0, including the ignore setting itself. Neither
    // may change, while the axis values from the same file are loaded.
    g_Settings.IgnoreIniKelvaneSettings = 1;
    g_Settings.CsvFormat = 1;
    dlg.OnDropFiles(
        {Dropped("Kelvane.ini", "[Common]\r\nCsvFormat=0\r\nIgnoreIniKelvaneSettings=0\r\n" + kStage)});
    EXPECT_EQ(g_AxisParams[0].VMax, 12.5);
    EXPECT_EQ(g_Settings.CsvFormat, 1);
    EXPECT_EQ(g_Settings.IgnoreIniKelvaneSettings, 1);
}

TEST_F(FileDropTest, FilesOfPagesNotShownAreNotLoadedAndAListLoadsAnywhere) {
    CKelvaneDlg& dlg = StartOn(kNodeManualMove);
    // Cleared so that the name checked below can come from this drop alone.
    g_QplFile.clear();
    const int flashes = ui::Dialog::flashCount();
    // None of these four kinds belongs to the manual page, so there is no flash and no
    // confirmation, not even a message.
    dlg.OnDropFiles(
        {Dropped("slot.ets", ""), Dropped("m.mac", ""), Dropped("c.cor", ""), Dropped("f.hex", "")});
    EXPECT_EQ(ui::Dialog::flashCount(), flashes);
    EXPECT_NE(Title(), "File loaded.");
    // A list file loads from any page and is remembered.
    const std::string list = Dropped("run.qpl", "1;2;3\r\n");
    dlg.OnDropFiles({list});
    EXPECT_EQ(g_QplFile, list);
    EXPECT_EQ(g_PositionListPage.List().GetItemCount(), 1);
    // The list's own flash, then the confirmation's.
    EXPECT_EQ(ui::Dialog::flashCount(), flashes + 2);
    EXPECT_EQ(Title(), "File loaded.");
    // A macro file on the terminal goes to the terminal page.
    std::vector<std::string> sent;
    g_ToolPageHooks.sendMacroFile = [&sent](const std::string& path) {
        sent.push_back(path);
        return true;
    };
    // The first drop happens on the manual page and must not reach the hook. After the change to
    // the terminal the second one does, with its name spelt as dropped, so sent holds a single
    // path.
    dlg.OnDropFiles({Dropped("m.mac", "")});
    dlg.SelectNode(kNodeTerminal);
    dlg.OnDropFiles({Dropped("m.MAC", "")});
    EXPECT_EQ(sent, std::vector<std::string>{SettingsPath("m.MAC")});
    EXPECT_EQ(Title(), "File loaded.");
}

TEST_F(FileDropTest, AnEmptyDropIsAFailedDropAndTheConfirmationSpeaksGermanOnlyInGerman) {
    CKelvaneDlg& dlg = StartOn(kNodeManualMove);
    g_BatchStatus = 0;
    dlg.OnDropFiles({});
    EXPECT_EQ(g_BatchStatus, 0x4u);
    g_BatchStatus = 0;
    // Language 1 is German. Language 2 has no text of its own here and gets the English one.
    for (const auto& [language, text] : {std::pair{1, "Datei geladen."}, std::pair{2, "File loaded."}}) {
        g_Language = language;
        dlg.OnDropFiles({Dropped("stage.ini", kStage)});
        EXPECT_EQ(Title(), text);
        pumpFor(300);
    }
}

// ---- Help ------------------------------------------------------------------------------

TEST(HelpPages, EachNodeOpensItsChapterAndOtherNodesThefirstPage) {
    // Each row holds a node, its page in the English manual and its page in the German one.
    // Language 2 uses the English numbers, and nodes without a chapter, -1 among them, give page
    // 1.
    const struct {
        int node;
        int english;
        int german;
    } cases[] = {{0, 1, 1},    {1, 9, 9},    {6, 20, 19},  {10, 22, 21}, {17, 27, 26},
                 {31, 57, 56}, {44, 46, 45}, {54, 48, 47}, {66, 51, 50}, {75, 5, 5},
                 {77, 43, 41}, {78, 1, 1},   {-1, 1, 1},   {72, 1, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(HelpPageOf(c.node, 0), c.english) << c.node;
        EXPECT_EQ(HelpPageOf(c.node, 2), c.english) << c.node;
        EXPECT_EQ(HelpPageOf(c.node, 1), c.german) << c.node;
    }
}

class HelpTest : public FileDropTest {
  protected:
    // One header line is enough, as no viewer is really started: the file just has to exist in the
    // program folder.
    std::string Manual(const char* name) const {
        const std::string path = programDir_.filePath(name).toStdString();
        WriteFile(path, "%PDF-1.4\n");
        return path;
    }
};

TEST_F(HelpTest, F1OpensTheManualOfTheLanguageAtThePagesChapter) {
    const std::string english = Manual("Kelvane_Operating_Manual_EN.pdf");
    const std::string german = Manual("Kelvane_Bedienungsanleitung_DE.pdf");
    // With all three installed, evince is chosen, as the launches below show.
    launcher().setInstalled({"evince", "okular", "xdg-open"});
    CKelvaneDlg& dlg = StartOn(kNodeTrigger);
    PressKey(dlg.item(IDC_TREE), Qt::Key_F1);
    g_Language = 1;
    CKelvaneApp::OnHelp();
    EXPECT_EQ(g_HelpPage, 21);
    // F1 on a page, too.
    g_Language = 0;
    dlg.SelectNode(kNodeManualMove);
    // The key is sent to the page window this time, not to the tree, and has to reach the same
    // command.
    PressKey(g_Dialog1.Window(), Qt::Key_F1);
    ASSERT_EQ(launcher().launches().size(), 3u);
    EXPECT_EQ(launcher().launches()[0], (LaunchRequest{"evince", {"--page-index=22", english}}));
    EXPECT_EQ(launcher().launches()[1], (LaunchRequest{"evince", {"--page-index=21", german}}));
    EXPECT_EQ(launcher().launches()[2], (LaunchRequest{"evince", {"--page-index=9", english}}));
    EXPECT_TRUE(ui::prompter().messages().empty());
}

TEST_F(HelpTest, WithoutAViewerThatTakesAPageTheDesktopOpensTheManual) {
    const std::string english = Manual("Kelvane_Operating_Manual_EN.pdf");
    launcher().setInstalled({"okular", "xdg-open"});
    StartOn(kNodeTrigger);
    g_Language = 2;
    CKelvaneApp::OnHelp();
    launcher().setInstalled({"xdg-open"});
    // There is no chapter for 120, so the help page falls back to 1.
    g_Settings.LastDialog = 120;
    CKelvaneApp::OnHelp();
    ASSERT_EQ(launcher().launches().size(), 2u);
    EXPECT_EQ(launcher().launches()[0], (LaunchRequest{"okular", {"-p", "22", english}}));
    // xdg-open gets the file without a page argument. The page is still worked out, which the
    // check of g_HelpPage below shows.
    EXPECT_EQ(launcher().launches()[1], (LaunchRequest{"xdg-open", {english}}));
    EXPECT_EQ(g_HelpPage, 1);
}

TEST_F(HelpTest, AMissingManualOrViewerIsSaid) {
    CKelvaneDlg& dlg = StartOn(kNodeTrigger);
    // A viewer is there but no manual has been written yet, so the first message is about the
    // file.
    launcher().setInstalled({"evince"});
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    dlg.itemAs<QAbstractButton>(IDC_HELP)->click();
    // Now it is the other way round: the manual exists and the list of viewers is emptied, which
    // leads to the second message.
    Manual("Kelvane_Operating_Manual_EN.pdf");
    launcher().setInstalled({});
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    CKelvaneApp::OnHelp();
    ASSERT_EQ(ui::prompter().messages().size(), 2u);
    EXPECT_EQ(ui::prompter().messages()[0].text, "PDF Help File not found.");
    EXPECT_EQ(ui::prompter().messages()[0].icon, ui::Icon::Warning);
    EXPECT_EQ(ui::prompter().messages()[1].text, "No PDF Reader available.");
    EXPECT_TRUE(launcher().launches().empty());
}

}  // namespace
