// The slide loader page without a controller behind it: the labels, captions and enable
// states of each loader and firmware, what the edits store and show, the ETS text, the
// parameter-set files through the page, and screenshots in three languages.
#include "pages/tools/pallora_page.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <string>
#include <vector>

#include "app/page_tree_plan.h"
#include "core/ets_image.h"
#include "core/language.h"
#include "core/loader_params.h"
#include "core/settings.h"
#include "main_window_fixture.h"
#include "platform/ui/prompter.h"
#include "platform/ui/result_word.h"

namespace {

// Drives the loader page inside the main window. A test calls ShowLoader first, which sets the
// controller globals and opens the page, then reads and operates the controls through the small
// static helpers. The prompter is scripted in place of file dialogs and message boxes, and the
// result words arrive in words_.
class PalloraPage : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
        // The observer captures this fixture, so TearDown has to take it out before the object
        // goes away.
        ui::setResultWordObserver([this](int, const std::string& word) { words_.push_back(word); });
    }
    void TearDown() override {
        ui::setResultWordObserver(nullptr);
        MainWindowTest::TearDown();
        // These globals outlive the fixture; left set, they would carry service mode or another
        // language into the next test.
        g_ServiceFile = 0;
        g_Language = 0;
    }

    // The loader page of a connected controller of that type and firmware.
    void ShowLoader(unsigned type, double fw, double reported, int service) {
        g_ControllerType = type;
        g_FirmwareVersion = fw;
        g_ReportedFirmwareVersion = reported;
        g_AxisCount = 3;
        g_Connected = 1;
        g_ServiceFile = service;
        // The globals have to be in place before this call, since the tree and the loader page are
        // built from them. The node can be selected only once the rebuilt tree contains it.
        EnableTreeAndRebuild();
        dlg_->SelectNode(kNodeLoader);
        // A failed ASSERT leaves only this helper; the calling test goes on and fails at its own
        // checks.
        ASSERT_EQ(g_CurrentPage, &g_DialogPallora);
    }

    // Dereferences the page window, so it is meant for use after ShowLoader.
    static ui::Page& Page() { return *g_DialogPallora.Window(); }
    static std::string Text(int id) { return Page().itemText(id); }
    static bool Enabled(int id) { return Page().isItemEnabled(id); }
    static bool Shown(int id) { return Page().isItemShown(id); }
    // Goes through the button itself, so a disabled button ignores the click just as it would for
    // a user.
    static void Click(int id) { Page().itemAs<QAbstractButton>(id)->click(); }
    std::string Path(const std::string& name) const {
        return (programDir_.path() + "/").toStdString() + name;
    }

    static void Save(QWidget& widget, const std::string& name) {
        // The picture is only written next to the test program for viewing; nothing compares it
        // with an earlier one. The checks cover that the rendering is not empty and that the file
        // could be written.
        const QImage shot = widget.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(
            shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromStdString(name))));
    }

    // One word for each finished command, in the order of the clicks, so a test can check a whole
    // sequence at its end.
    std::vector<std::string> words_;
};

TEST_F(PalloraPage, AQuenbyShowsItsLabelsCaptionsAndTwentyOneParameters) {
    ShowLoader(0x3000004, 1.69, 1.75, 1);
    EXPECT_EQ(Text(IDC_PQ_GROUP), "Quenby");
    EXPECT_EQ(Text(IDC_PQ_FUNCTIONS_GROUP), "Quenby Functions");
    // A single-digit number is preceded by two blanks, a two-digit one by none; compare "20 -
    // Maga2 Z0:" in the next test.
    EXPECT_EQ(Text(kLoaderRows[0].label), "  0 - X center:");
    EXPECT_EQ(Text(kLoaderRows[0].unit), "mm");
    EXPECT_EQ(Text(kLoaderRows[11].unit), "mm/s");
    // Rows beyond the last parameter, 20, keep their number but lose name and unit.
    for (int n = 21; n <= 28; ++n) {
        EXPECT_EQ(Text(kLoaderRows[n].label), std::to_string(n) + " -");
        EXPECT_EQ(Text(kLoaderRows[n].unit), "");
    }
    EXPECT_EQ(LoaderLastParameter(), 20);
    // Neither the sensors nor the adjust mode belong to this loader.
    EXPECT_FALSE(Shown(IDC_PQ_SENSORZ));
    EXPECT_FALSE(Shown(IDC_PQ_ADJUST));
    // Both buttons belong to the main window, hence dlg_ and not Page(). Their captions are broken
    // into two lines the way TwoLineCaption does it.
    EXPECT_EQ(dlg_->itemText(IDC_READ), "Read from\nController");
    EXPECT_EQ(dlg_->itemText(IDC_DEFAULTS), "Clear to\nDefaults");
}

TEST_F(PalloraPage, APalloraAbove165RelabelsAndEnablesBySetAndFirmware) {
    ShowLoader(0x1000100, 1.70, 1.70, 1);
    EXPECT_EQ(Text(IDC_PQ_GROUP), "Pallora");
    EXPECT_EQ(Text(IDC_PQ_FUNCTIONS_GROUP), "Pallora Functions");
    EXPECT_EQ(Text(kLoaderRows[6].label), "  6 - Maga1 Z0:");
    EXPECT_EQ(Text(kLoaderRows[20].label), "20 - Maga2 Z0:");
    EXPECT_EQ(Text(kLoaderRows[6].unit), "mm");
    // The last index, not the count: 24 means 25 parameters, and the two loops below place the
    // border between enabled and disabled edits right after it. From firmware 1.85 the same loader
    // type goes up to 28.
    EXPECT_EQ(LoaderLastParameter(), 24);
    for (int n = 0; n <= 24; ++n) EXPECT_TRUE(Enabled(kLoaderRows[n].edit)) << n;
    for (int n = 25; n <= 28; ++n) EXPECT_FALSE(Enabled(kLoaderRows[n].edit)) << n;
    EXPECT_TRUE(Shown(IDC_PQ_SENSORZ));
    EXPECT_TRUE(Shown(IDC_PQ_ADJUST));
    EXPECT_TRUE(Enabled(IDC_PQ_LOAD_FILE));
    // Parameter 20's capture comes above 1.652, 27 and 28 only from 1.758.
    EXPECT_TRUE(Shown(kLoaderRows[20].capture));
    EXPECT_FALSE(Shown(kLoaderRows[27].capture));
    EXPECT_FALSE(Shown(kLoaderRows[12].capture));
}

TEST_F(PalloraPage, WithoutTheServiceMarkerEverythingIsReadOnly) {
    ShowLoader(0x1000100, 1.85, 1.85, 0);
    // The number of parameters depends on loader and firmware, not on the service marker, so all
    // 29 rows are in use here and still locked.
    EXPECT_EQ(LoaderLastParameter(), 28);
    for (const LoaderRow& row : kLoaderRows) EXPECT_FALSE(Enabled(row.edit)) << row.edit;
    EXPECT_FALSE(Enabled(IDC_PQ_LOAD_FILE));
    EXPECT_FALSE(Enabled(IDC_PQ_SAVE_FILE));
    EXPECT_FALSE(Shown(IDC_PQ_SENSORZ));
    EXPECT_FALSE(Enabled(kLoaderRows[0].capture));
}

TEST_F(PalloraPage, Reported1803EnablesTheUpperEditsForEveryLoader) {
    // The two versions differ on purpose. The edits 21 to 28 open because of the reported 1.803,
    // while the parameter count follows the other rules and stays at 21, so enabled edits and
    // parameter count do not have to agree.
    ShowLoader(0x1000010, 1.69, 1.803, 1);
    EXPECT_EQ(Text(IDC_PQ_GROUP), "LindowLoader");
    EXPECT_EQ(Text(kLoaderRows[2].label), "  2 - Z center:");
    EXPECT_EQ(Text(kLoaderRows[15].unit), "slots");
    for (int n = 21; n <= 28; ++n) EXPECT_TRUE(Enabled(kLoaderRows[n].edit)) << n;
    // The count rule still gives this loader 21 parameters.
    EXPECT_EQ(LoaderLastParameter(), 20);
    EXPECT_FALSE(Enabled(kLoaderRows[3].capture));
}

TEST_F(PalloraPage, TheBraskLoaderCapturesItsOwnSet) {
    ShowLoader(0x9000100, 1.85, 1.85, 1);
    // The group title is spelled with a hyphen, unlike the "Brask Loader" that LoaderNameFor
    // returns for the same type, and the functions group keeps the Pallora title. The captions
    // therefore cannot be put together from that name.
    EXPECT_EQ(Text(IDC_PQ_GROUP), "Brask-Loader");
    EXPECT_EQ(Text(IDC_PQ_FUNCTIONS_GROUP), "Pallora Functions");
    EXPECT_EQ(Text(kLoaderRows[0].label), "  0 - Stage Put P1:");
    EXPECT_FALSE(Enabled(kLoaderRows[1].capture));
    // Row 12 offers a capture button here but not for the Pallora type, so the set of capture rows
    // depends on the loader as well as on the firmware.
    EXPECT_TRUE(Shown(kLoaderRows[12].capture));
    EXPECT_TRUE(Shown(kLoaderRows[24].capture));
}

TEST_F(PalloraPage, EditsStoreDecimalsAndTruncatedIntegersAndShowFourDecimals) {
    ShowLoader(0x1000100, 1.85, 1.85, 1);
    // The comma is accepted as the decimal sign, giving 12.5. Row 15 holds an integer, and 2.9
    // becomes 2 because the fraction is cut off, not rounded.
    Page().setItemText(kLoaderRows[0].edit, "12,5");
    Page().setItemText(kLoaderRows[15].edit, "2.9");
    Page().setItemText(kLoaderRows[1].edit, "");
    // Planted after the edit was emptied: the value survives StorePage only if an empty field is
    // skipped instead of being stored as zero.
    g_LoaderParams.Par1_Ycenter = 7.0;
    g_DialogPallora.StorePage();
    EXPECT_EQ(g_LoaderParams.Par0_Xcenter, 12.5);
    EXPECT_EQ(g_LoaderParams.Par15_Maga_Size, 2);
    EXPECT_EQ(g_LoaderParams.Par1_Ycenter, 7.0);  // no number: the value stays

    g_LoaderParams.Par0_Xcenter = 1.5;
    g_LoaderParams.Par16_Maga_Count = 3;
    // The opposite direction: RefreshPage writes the parameters into the edits, decimals with four
    // places and integers without any.
    g_DialogPallora.RefreshPage();
    EXPECT_EQ(Text(kLoaderRows[0].edit), "1.5000");
    EXPECT_EQ(Text(kLoaderRows[16].edit), "3");
}

TEST_F(PalloraPage, TheEtsTextFollowsTheLowestPresentSlot) {
    g_EtsPresentMask = 0;
    ShowLoader(0x1000100, 1.85, 1.85, 1);
    EXPECT_EQ(Text(IDC_PQ_ETS_TEXT), "No PQ-Data in ETS");
    // 0x6 has bits 1 and 2 set, so the lowest present slot is 1. Only the header of that slot gets
    // the flag, so looking at another slot would leave the text at "No PQ-Data".
    g_EtsPresentMask = 0x6;
    g_EtsImage.Header[1].ParStructFlags[0] = 1;
    g_DialogPallora.RefreshPage();
    EXPECT_EQ(Text(IDC_PQ_ETS_TEXT), "ETS PQ-Data Present");
    // Another loader type shows no ETS text at all, although the slot data is unchanged.
    g_ControllerType = 0x1000010;
    g_DialogPallora.RefreshPage();
    EXPECT_EQ(Text(IDC_PQ_ETS_TEXT), "");
}

TEST_F(PalloraPage, FilesRoundTripAndAWrongFileChangesNothing) {
    ShowLoader(0x1000100, 1.85, 1.85, 1);
    Page().setItemText(kLoaderRows[5].edit, "33.125");
    Page().setItemText(kLoaderRows[18].edit, "150");
    // The name is given without an extension; the file is read back as set.pq, so saving adds it.
    ui::prompter().scriptFile(Path("set"));
    Click(IDC_PQ_SAVE_FILE);
    const std::string saved = ReadFile(Path("set.pq"));
    // The line end in front ties the match to the start of a line. The file holds 33.125, while
    // the edit shows the padded 33.1250.
    EXPECT_NE(saved.find("\r\nPar5_Maga_Y0=33.125\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\nPar18_MagnetDelay=150\r\n"), std::string::npos);

    // Clears what the save left in memory, so the values checked after the load can only have come
    // from the file.
    ResetLoaderParameters();
    ui::prompter().scriptFile(Path("set.pq"));
    Click(IDC_PQ_LOAD_FILE);
    EXPECT_EQ(g_LoaderParams.Par5_Maga_Y0, 33.125);
    EXPECT_EQ(g_LoaderParams.Par18_MagnetDelay, 150);
    EXPECT_EQ(Text(kLoaderRows[5].edit), "33.1250");

    // The key is a valid one and only the section is wrong. If the section were ignored,
    // Par5_Maga_Y0 would become 1.
    WriteFile(Path("other.txt"), "[OTHER]\r\nPar5_Maga_Y0=1\r\n");
    ui::prompter().scriptFile(Path("other.txt"));
    // File and answer have to be scripted before the click, because the whole load, including its
    // message, runs inside it.
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_PQ_LOAD_FILE);
    EXPECT_EQ(g_LoaderParams.Par5_Maga_Y0, 33.125);
    ASSERT_EQ(ui::prompter().messages().size(), 1u);
    EXPECT_EQ(ui::prompter().messages()[0].text,
              Path("other.txt") +
                  " was refused; nothing of it was loaded or sent.\n\nThe section [PALLORA] is "
                  "missing.");

    // No file name stands for a canceled dialog. It brings up no message but still reports a word,
    // and the button has to return to its normal caption and unchecked state.
    ui::prompter().scriptFile(std::nullopt);
    Click(IDC_PQ_LOAD_FILE);
    EXPECT_EQ(words_, (std::vector<std::string>{"OK.", "OK.", ">ERROR!<", "> CANCELED <"}));
    EXPECT_EQ(Text(IDC_PQ_LOAD_FILE), "Load File");
    EXPECT_FALSE(Page().isChecked(IDC_PQ_LOAD_FILE));
    const auto& dialogs = ui::prompter().fileDialogs();
    // Save, load, refused load and canceled load: the canceled dialog is counted too.
    ASSERT_EQ(dialogs.size(), 4u);
    EXPECT_EQ(dialogs[0].title, "Save Pallora Parameter Set: ");
    EXPECT_TRUE(dialogs[0].promptOverwrite);
    EXPECT_EQ(dialogs[1].title, "Load Pallora Parameter Set: ");
    EXPECT_EQ(dialogs[1].filter, "Pallora files (*.pq) |*.pq|All files (*.*) |*.*||");
}

TEST_F(PalloraPage, AFileWithAValueThatIsNoNumberIsRefusedByName) {
    // Values that differ from those in the file, set before the page opens so that the edits show
    // them as well.
    g_LoaderParams.Par3_Xmax = 44.5;
    g_LoaderParams.Par15_Maga_Size = 25;
    ShowLoader(0x1000100, 1.85, 1.85, 1);
    WriteFile(Path("bad.pq"),
              "FileVersion=2.24\r\n\r\n[PALLORA]\r\n\r\nPar0_Xcenter=12.5\r\nPar3_Xmax=4x5\r\n"
              "Par15_Maga_Size=lots\r\n");
    ui::prompter().scriptFile(Path("bad.pq"));
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(IDC_PQ_LOAD_FILE);
    ASSERT_EQ(ui::prompter().messages().size(), 1u);
    // Two values are bad, Par3_Xmax and Par15_Maga_Size; the message names the first in file
    // order.
    EXPECT_EQ(ui::prompter().messages()[0].text,
              Path("bad.pq") +
                  " was refused; nothing of it was loaded or sent.\n\nThe value of [PALLORA] "
                  "Par3_Xmax, \"4x5\", is not a number.");
    EXPECT_EQ(words_, (std::vector<std::string>{">ERROR!<"}));
    // Par0_Xcenter is valid and stands before the bad line, yet it is not taken over: the file is
    // checked as a whole before any parameter changes.
    EXPECT_EQ(g_LoaderParams.Par0_Xcenter, 0.0);
    EXPECT_EQ(g_LoaderParams.Par3_Xmax, 44.5);
    EXPECT_EQ(g_LoaderParams.Par15_Maga_Size, 25);
    EXPECT_EQ(Text(kLoaderRows[3].edit), "44.5000");
}

// A value is read whole, however long (a 1 and 5000 zeros is no 1e62 cut to 63 characters but
// a number beyond what the controller's command carries), a parameter every writer writes
// must be there (a file cut short), and so must its value: otherwise the load would keep or
// zero what the file lacks and say "OK.". Each is refused by its reason and the parameters stay.
TEST_F(PalloraPage, AFileCutShortWithAnEmptyOrAnEndlessValueIsRefused) {
    ShowLoader(0x1000100, 1.85, 1.85, 1);
    // 7.5 goes into the file while memory is later set to 44.5, so a partial load of a shortened
    // file would be noticed.
    Page().setItemText(kLoaderRows[3].edit, "7.5");
    ui::prompter().scriptFile(Path("whole"));
    Click(IDC_PQ_SAVE_FILE);
    const std::string whole = ReadFile(Path("whole.pq"));
    // Swaps one line of the saved file. The search includes the preceding line feed so that the
    // key matches only at the start of a line, and + 1 steps over it; the rest is taken from the
    // carriage return on, which keeps the line end. The key has to exist in the file, since a
    // failed search plus one wraps to 0 and would replace the first line.
    const auto replaced = [&whole](const std::string& key, const std::string& line) {
        const std::size_t at = whole.find("\n" + key + "=") + 1;
        return whole.substr(0, at) + line + whole.substr(whole.find('\r', at));
    };
    const struct {
        const char* name;
        // cut.pq ends exactly before Par20_Prio_dY, after a complete line, so the missing
        // parameter is the reason and not a missing line end. inside.pq keeps five characters of
        // the last line, "Par28", and loses the equals sign and all that follows.
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"endless.pq", replaced("Par3_Xmax", "Par3_Xmax=1" + std::string(5000, '0')),
         "The value of [PALLORA] Par3_Xmax, \"1" + std::string(5000, '0') + "\", is too large."},
        {"empty.pq", replaced("Par3_Xmax", "Par3_Xmax="),
         "The value of [PALLORA] Par3_Xmax, \"\", is not a number."},
        {"cut.pq", whole.substr(0, whole.find("Par20_Prio_dY")),
         "The section [PALLORA] lacks Par20_Prio_dY."},
        {"inside.pq", whole.substr(0, whole.find("Par28=") + 5),
         "Line 33, \"Par28\", has no line end: the file may have been cut off there. If the line is whole, a "
         "line "
         "end after it is enough."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_LoaderParams.Par3_Xmax = 44.5;
        WriteFile(Path(c.name), c.bytes);
        // Clears the messages of the previous case, so that each one finds exactly one. This has
        // to come before the scripting below, or it would discard the new script as well.
        ui::prompter().reset();
        words_.clear();
        ui::prompter().scriptFile(Path(c.name));
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        Click(IDC_PQ_LOAD_FILE);
        ASSERT_EQ(ui::prompter().messages().size(), 1u);
        EXPECT_EQ(ui::prompter().messages()[0].text,
                  Path(c.name) + " was refused; nothing of it was loaded or sent.\n\n" + c.reason);
        EXPECT_EQ(words_, (std::vector<std::string>{">ERROR!<"}));
        EXPECT_EQ(g_LoaderParams.Par3_Xmax, 44.5);
    }
}

TEST_F(PalloraPage, ScreenshotsInServiceModeInThreeLanguages) {
    const char* languages[] = {"en", "de", "fr"};
    g_LoaderParams.Par10_Maga_X3 = 101.25;
    g_LoaderParams.Par15_Maga_Size = 25;
    for (int language = 0; language < 3; ++language) {
        // Set ahead of ShowLoader, so that the page is built and filled in this language.
        g_Language = language;
        ShowLoader(0x1000100, 1.85, 1.85, 1);
        Save(*dlg_, std::string("pallora_") + languages[language] + ".png");
    }
    // The loader with the longest labels.
    g_Language = 0;
    ShowLoader(0x9000100, 1.85, 1.85, 1);
    Save(*dlg_, "pallora_brask_en.png");
}

}  // namespace
