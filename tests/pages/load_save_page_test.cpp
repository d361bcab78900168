// The file buttons of the Synchronize Settings page without a controller: loading an
// overlay or a whole file, the extension a bare name gets, a file without parameters,
// saving, and a target that cannot be written.
#include "sync/load_save_page.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>

#include "app/page_tree_plan.h"
#include "common/parameter_file.h"
#include "core/parameter_image.h"
#include "files/vrx_writer.h"
#include "texts/text_tables.h"
#include "main_window_fixture.h"
#include "platform/ui/prompter.h"

namespace {

class LoadSavePage : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
        FullyEquipped();
        EnableTreeAndRebuild();
        dlg_->SelectNode(kNodeSync);
        ASSERT_EQ(g_CurrentPage, &g_DialogLoadSave);
    }

    ui::Page& Page() { return *g_DialogLoadSave.Window(); }
    void Click(int id) { Page().itemAs<QAbstractButton>(id)->click(); }
    std::string Path(const std::string& name) const {
        return (programDir_.path() + "/").toStdString() + name;
    }
    void Load(const std::string& path) {
        ui::prompter().scriptFile(path);
        Click(IDC_LOADSAVE_LOAD_INI);
    }
};

TEST_F(LoadSavePage, AnOverlayKeepsWhatItDoesNotNameAWholeFileResets) {
    g_AxisParams[1].Accel = 0.25;
    WriteFile(Path("vel.ins"), "[Morva\\X]\r\nVel=12.5\r\n");
    Load(Path("vel.ins"));
    EXPECT_EQ(g_AxisParams[0].Vel, 12.5);
    EXPECT_EQ(g_AxisParams[1].Accel, 0.25);
    EXPECT_EQ(Page().itemText(IDC_LOADSAVE_STATUS), "INI file loaded successfully.");

    // A bare name is taken as an INI file, which starts from the defaults; it holds every
    // axis section, as a file that is not cut short does.
    WriteFile(Path("vel.ini"), parameter_file::With("Vel=7\r\n", ""));
    Load(Path("vel"));
    EXPECT_EQ(g_AxisParams[0].Vel, 7.0);
    EXPECT_EQ(g_AxisParams[1].Accel, AxisParams{}.Accel);
    ASSERT_EQ(ui::prompter().fileDialogs().size(), 2u);
    EXPECT_FALSE(ui::prompter().fileDialogs()[0].save);
}

// The lines of a snippet the program does not take are named in the error protocol, which comes
// up captioned with the load, and the rest is loaded. A good snippet beside it (a comment holding
// "]", a line of a tab, a key the reader takes that the writer no longer writes) loads with
// nothing named.
TEST_F(LoadSavePage, TheLinesOfASnippetNotTakenAreNamedInTheErrorProtocol) {
    g_AxisParams[0].Vel = 3.25;
    g_AxisParams[1].Vel = 4.25;
    WriteFile(Path("good.ins"),
              "[Morva\\X]\r\n; speeds below are in mm/s]\r\n\t\r\nVel=7.5\r\nJoySpeed1=10\r\n");
    Load(Path("good.ins"));
    EXPECT_EQ(g_AxisParams[0].Vel, 7.5);
    EXPECT_EQ(Page().itemText(IDC_LOADSAVE_STATUS), "INI file loaded successfully.");
    EXPECT_TRUE(g_DialogLoadSave.CurrentErrorProtocol() == nullptr ||
                !g_DialogLoadSave.CurrentErrorProtocol()->isVisible());
    EXPECT_TRUE(ui::prompter().messages().empty());

    WriteFile(Path("typo.ins"),
              "[Morva\\X]\r\n; speeds below are in mm/s]\r\nVell=3\r\nVel 3\r\n[Notes]\r\nVel=1\r\n"
              "[Morva\\Y]\r\nVel=6.5\r\n");
    Load(Path("typo.ins"));
    EXPECT_EQ(g_AxisParams[0].Vel, 7.5);
    EXPECT_EQ(g_AxisParams[1].Vel, 6.5);
    ErrorProtocolWindow* protocol = g_DialogLoadSave.CurrentErrorProtocol();
    ASSERT_NE(protocol, nullptr);
    EXPECT_TRUE(protocol->isVisible());
    EXPECT_EQ(protocol->windowTitle().toStdString(), "Load INI File: 3 errors");
    EXPECT_EQ(protocol->Lines(),
              (std::vector<std::string>{
                  "[Morva\\X] Vell:  line 3 holds no key of its section: not taken",
                  "[Morva\\X] Vel 3:  line 4 is no key, no comment and no section header: not taken",
                  "[Notes] Vel:  line 6 stands in no section the program reads: not taken"}));
}

// A file without parameters, in either format, or one that cannot be read keeps the image,
// and a box says why.
TEST_F(LoadSavePage, AFileWithoutParametersKeepsTheImage) {
    g_AxisParams[0].Vel = 12.5;
    WriteFile(Path("empty.ini"), "[Nothing]\r\nKey=1\r\n");
    ASSERT_EQ(::mkdir(Path("folder.ini").c_str(), 0700), 0);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {Path("empty.ini"), "It holds no parameters."},
        {Path("missing.ini"), "It does not exist."},
        {Path("folder.ini"), "It is a folder, not a file."},
    };
    for (const auto& c : cases) {
        ui::prompter().reset();
        ui::prompter().scriptFile(c.path);
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        Click(IDC_LOADSAVE_LOAD_INI);
        EXPECT_EQ(g_AxisParams[0].Vel, 12.5) << c.reason;
        EXPECT_EQ(Page().itemText(IDC_LOADSAVE_STATUS), "Error while loading INI file.") << c.reason;
        ASSERT_EQ(ui::prompter().messages().size(), 1u) << c.reason;
        EXPECT_EQ(ui::prompter().messages()[0].text,
                  c.path + " was refused; nothing of it was loaded or sent.\n\n" + c.reason);
    }
}

TEST_F(LoadSavePage, SaveWritesTheWritersBytes) {
    g_AxisParams[2].SecVel = 3.5;
    ui::prompter().scriptFile(Path("saved"));
    Click(IDC_LOADSAVE_SAVE_INI);
    ASSERT_NE(dlg_->WriteIniFile(Path("reference.ini"), 1), 0);
    EXPECT_EQ(ReadFile(Path("saved.ini")), ReadFile(Path("reference.ini")));
    ASSERT_EQ(ui::prompter().fileDialogs().size(), 1u);
    EXPECT_TRUE(ui::prompter().fileDialogs()[0].save);
    EXPECT_EQ(ui::prompter().fileDialogs()[0].filter, "INI files (*.ini) |*.ini|All files (*.*) |*.*||");
}

TEST_F(LoadSavePage, AnUnwritableTargetIsReportedAndKeptAsItWas) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
    const std::string path = Path("locked.ini");
    WriteFile(path, "old bytes");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    ui::prompter().scriptFile(path);
    Click(IDC_LOADSAVE_SAVE_INI);
    ASSERT_EQ(ui::prompter().messages().size(), 1u);
    EXPECT_EQ(ui::prompter().messages()[0].text, "Error: the file could not be saved!\n\nAccess denied.");
    EXPECT_EQ(ReadFile(path), "old bytes");
}

// A name that is a pipe, itself or through a link, is kept and the box says why: the check
// before the save no longer waits for a reader of the pipe, nor does the save replace it.
TEST_F(LoadSavePage, ANameThatIsNoRegularFileIsReportedAndKeptAsItWas) {
    const std::string pipe = Path("pipe.ini");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string link = Path("link.ini");
    ASSERT_EQ(::symlink(pipe.c_str(), link.c_str()), 0);
    for (const std::string& path : {pipe, link}) {
        SCOPED_TRACE(path);
        ui::prompter().reset();
        ui::prompter().scriptFile(path);
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        Click(IDC_LOADSAVE_SAVE_INI);
        ASSERT_EQ(ui::prompter().messages().size(), 1u);
        EXPECT_EQ(ui::prompter().messages()[0].text,
                  "Error: the file could not be saved!\n\nIt is no regular file but a device, a pipe or a "
                  "socket, which the program does not replace.");
        struct stat st {};
        ASSERT_EQ(::stat(pipe.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
}

TEST_F(LoadSavePage, AnExistingWritableFileIsNotEmptiedByTheCheck) {
    const std::string path = Path("kept.ini");
    WriteFile(path, "old bytes");
    ui::prompter().scriptFile(path);
    Click(IDC_LOADSAVE_SAVE_INI);
    EXPECT_TRUE(ui::prompter().messages().empty());
    EXPECT_NE(ReadFile(path).find("[Morva\\X]"), std::string::npos);
}

// A file of the older format is checked whole as well, also one without its [Vorix] head,
// which only the second look takes for one: a value outside its range keeps the image, and
// the box names that value rather than "no parameters".
TEST_F(LoadSavePage, AFileOfTheOlderFormatWithoutItsHeadIsCheckedWhole) {
    g_AxisParams[0].Dimension = 2;
    ASSERT_EQ(ExportVorixIni(Path("export.vrx")), 1);
    std::string headless = ReadFile(Path("export.vrx"));
    const std::size_t head = headless.find("[Vorix]\r\n");
    ASSERT_NE(head, std::string::npos);
    headless.erase(head, std::string("[Vorix]\r\n").size());
    const std::size_t dimension = headless.find("Dimension=", headless.find("[Vorix\\X]"));
    ASSERT_NE(dimension, std::string::npos);
    std::string damaged = headless;
    damaged.replace(dimension, damaged.find('\r', dimension) - dimension, "Dimension=99");

    WriteFile(Path("older.ini"), damaged);
    ui::prompter().scriptFile(Path("older.ini"));
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_LOADSAVE_LOAD_INI);
    EXPECT_EQ(g_AxisParams[0].Dimension, 2);
    EXPECT_EQ(Page().itemText(IDC_LOADSAVE_STATUS), "Error while loading INI file.");
    ASSERT_EQ(ui::prompter().messages().size(), 1u);
    EXPECT_NE(ui::prompter().messages()[0].text.find("Dimension, \"99\", lies outside 0 to 10."),
              std::string::npos)
        << ui::prompter().messages()[0].text;
}

}  // namespace
