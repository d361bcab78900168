// The Meander page offscreen: its options shown and stored, the Z fields by axis count and
// their coupling to "Endless Loop" and "Return to start position", "Swap X / Y" only for
// equal units, the look of a run, the progress texts, the "Return to startpos now" popup,
// and screenshots idle and running in three languages.
#include "pages/tools/meander_page.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include "app/page_tree_plan.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "main_window_fixture.h"
#include "pages/position_list_input.h"
#include "platform/ui/prompter.h"
#include "texts/text_tables.h"

namespace {

// Works on the global g_MeanderPage and its settings, which outlive each test. No scan is started:
// the look of a run is produced by calling the page's own methods.
class MeanderPage : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ResetSettings();
        Start();
        FullyEquipped();
        EnableTreeAndRebuild();
        dlg_->SelectNode(kNodeMeander);
        ASSERT_EQ(g_CurrentPage, &g_MeanderPage);
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        ResetSettings();
        g_Language = 0;
    }
    static void ResetSettings() {
        // The assignment through the base reference resets the MeanderOptions part and leaves
        // whatever else g_MeanderSettings holds untouched.
        static_cast<MeanderOptions&>(g_MeanderSettings) = MeanderOptions{};
        ResetParameterImage(-1);
    }

    static ui::Page& Page() { return *g_MeanderPage.Window(); }
    static std::string Text(int id) { return Page().itemText(id); }
    // Goes through the button itself, so the page reacts as it does to a user, including the boxes
    // it changes in turn.
    static void Click(int id) { Page().itemAs<QAbstractButton>(id)->click(); }
    static bool ZFieldsEnabled() {
        return Page().isItemEnabled(IDC_MEANDER_COUNT_Z) && Page().isItemEnabled(IDC_MEANDER_LEN_Z);
    }
    // The look of a running step-through scan on line 1, step 2, without a worker run.
    static void ShowRunning() {
        g_MeanderSettings.CountX = 5;
        g_MeanderSettings.CountY = 3;
        // The lock comes first and the buttons a run needs are enabled after it. Previous is left
        // out on purpose, as the test of a run expects it disabled.
        g_MeanderPage.EnableMeanderControls(0);
        g_MeanderPage.CheckRunButton(IDC_MEANDER_START, true);
        Page().enableItem(IDC_MEANDER_HALT, true);
        Page().enableItem(IDC_MEANDER_ABORT, true);
        Page().enableItem(IDC_MEANDER_NEXT, true);
        // The line is in the upper 16 bits and the step in the lower ones. With the counts above
        // this reads "2 / 5" for X and "1 / 3" for Y.
        g_MeanderPage.OnMeanderProgress((1u << 16) | 2u);
    }
    static void Save(const std::string& name) {
        const QImage shot = Page().grab().toImage();
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(
            shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromStdString(name))));
    }
};

TEST_F(MeanderPage, ShowsAndStoresItsOptions) {
    MeanderSettings& s = g_MeanderSettings;
    s.Unidir = 1;
    s.CountX = 12;
    s.CountY = 4;
    s.LenX = 0.125;
    s.PosB = 0.5;
    s.Pause = 1.5;
    // Waiting for a key selects the step mode, in which the I/O options are locked. Attaching I/O,
    // clicked further down, replaces that mode, so the two flags swap when the page is stored.
    s.WaitForKey = 1;
    s.SwapXY = 1;
    s.EndlessLoop = 1;
    // Contradicts EndlessLoop on purpose. The page shows the return box ticked, and StorePage then
    // writes the implied 1 back.
    s.MoveBackToStartPos = 0;
    g_MeanderPage.RefreshPage();
    EXPECT_TRUE(Page().isChecked(IDC_MEANDER_UNIDIR));
    EXPECT_TRUE(Page().isItemEnabled(IDC_MEANDER_POS_B));
    EXPECT_EQ(Text(IDC_MEANDER_COUNT_X), "12");
    EXPECT_EQ(Text(IDC_MEANDER_PAUSE), "1.500");
    EXPECT_EQ(Text(IDC_MEANDER_UNIT_X), "mm");
    EXPECT_TRUE(Page().isChecked(IDC_MEANDER_MODE_STEP));
    EXPECT_FALSE(Page().isItemEnabled(IDC_MEANDER_IO_OPTIONS));
    // Endless implies the return to the start.
    EXPECT_TRUE(Page().isChecked(IDC_MEANDER_RETURN));
    // These edits reach the settings through StorePage, and the comma in the length is read as a
    // decimal point.
    Page().setItemText(IDC_MEANDER_COUNT_Y, "7");
    Page().setItemText(IDC_MEANDER_LEN_Y, "0,25");
    Click(IDC_MEANDER_STANDARD);
    EXPECT_FALSE(Page().isItemEnabled(IDC_MEANDER_POS_B));
    Click(IDC_MEANDER_MODE_ATTACH);
    EXPECT_TRUE(Page().isItemEnabled(IDC_MEANDER_IO_OPTIONS));
    g_MeanderPage.StorePage();
    EXPECT_EQ(s.Unidir, 0);
    EXPECT_EQ(s.CountY, 7);
    EXPECT_DOUBLE_EQ(s.LenY, 0.25);
    EXPECT_DOUBLE_EQ(s.LenX, 0.125);
    EXPECT_EQ(s.WaitForKey, 0);
    EXPECT_EQ(s.AttachIO, 1);
    EXPECT_EQ(s.MoveBackToStartPos, 1);
}

TEST_F(MeanderPage, ZFieldsFollowTheAxisCountAndTheReturnAndEndlessBoxes) {
    g_AxisCount = 2;
    g_MeanderPage.RefreshPage();
    EXPECT_FALSE(ZFieldsEnabled());
    g_AxisCount = 4;
    g_MeanderPage.RefreshPage();
    EXPECT_TRUE(ZFieldsEnabled());
    Click(IDC_MEANDER_ENDLESS);
    EXPECT_TRUE(Page().isChecked(IDC_MEANDER_RETURN));
    EXPECT_TRUE(ZFieldsEnabled());
    // Endless needs the return, so clearing the return box clears Endless too. That reaches the
    // settings at once, without StorePage. The Z fields stay usable throughout, since four axes
    // are present.
    Click(IDC_MEANDER_RETURN);
    EXPECT_FALSE(Page().isChecked(IDC_MEANDER_ENDLESS));
    EXPECT_EQ(g_MeanderSettings.EndlessLoop, 0);
    EXPECT_TRUE(ZFieldsEnabled());
}

TEST_F(MeanderPage, SwapNeedsTheSameUnitOnXAndY) {
    // Swapping would exchange lengths between axes, so µm on Y against mm on X locks the box, and
    // equal units release it.
    g_AxisParams[1].Dimension = 1;
    g_MeanderPage.RefreshPage();
    EXPECT_FALSE(Page().isItemEnabled(IDC_MEANDER_SWAP));
    EXPECT_EQ(Text(IDC_MEANDER_UNIT_Y), "µm");
    g_AxisParams[1].Dimension = g_AxisParams[0].Dimension;
    g_MeanderPage.RefreshPage();
    EXPECT_TRUE(Page().isItemEnabled(IDC_MEANDER_SWAP));
}

TEST_F(MeanderPage, ARunLocksTheRasterAndShowsItsProgress) {
    ShowRunning();
    EXPECT_FALSE(Page().isItemEnabled(IDC_MEANDER_COUNT_X));
    EXPECT_FALSE(Page().isItemEnabled(IDC_MEANDER_STANDARD));
    EXPECT_FALSE(ZFieldsEnabled());
    EXPECT_FALSE(Page().isItemEnabled(IDC_MEANDER_PREVIOUS));
    EXPECT_EQ(Text(IDC_MEANDER_PROGRESS_X), "2 / 5");
    EXPECT_EQ(Text(IDC_MEANDER_PROGRESS_Y), "1 / 3");
    // Ends the run look in one call: the progress texts are emptied, the start button is released
    // and the raster fields open again.
    g_MeanderPage.OnMeanderFinished();
    EXPECT_EQ(Text(IDC_MEANDER_PROGRESS_X), "");
    EXPECT_FALSE(Page().isChecked(IDC_MEANDER_START));
    EXPECT_TRUE(Page().isItemEnabled(IDC_MEANDER_COUNT_X));
    EXPECT_FALSE(Page().isItemEnabled(IDC_MEANDER_ABORT));
}

TEST_F(MeanderPage, ReturnToStartIsOfferedOnlyAfterARunAndOnlyOverItsBox) {
    auto* box = Page().itemAs<QAbstractButton>(IDC_MEANDER_RETURN);
    const auto rightClick = [box] {
        poslist_input::Mouse(box, QEvent::MouseButtonPress, QPoint(3, 3), Qt::RightButton);
    };
    // Connected from the start, so the first missing popup is due to the missing start position
    // and the second to the pressed start button.
    g_Connected = 1;
    rightClick();
    EXPECT_TRUE(ui::prompter().popups().empty());
    const double start[4] = {1, 2, 3, 4};
    g_MeanderPage.SetStartPosition(start);
    g_MeanderPage.CheckRunButton(IDC_MEANDER_START, true);
    rightClick();
    EXPECT_TRUE(ui::prompter().popups().empty());
    g_MeanderPage.CheckRunButton(IDC_MEANDER_START, false);
    // Scripted before the click, and answered with cancel so that the offer is seen without a move
    // being started.
    ui::prompter().scriptPopup(ID_MEANDER_CANCEL);
    rightClick();
    // An ASSERT, because the next lines index into the list.
    ASSERT_EQ(ui::prompter().popups().size(), 1u);
    EXPECT_EQ(ui::prompter().popups()[0].items[0].text, "Return to startpos now");
    EXPECT_EQ(ui::prompter().popups()[0].items[0].id, ID_MEANDER_RETURN_TO_START);
    // A visit of another page forgets the start position.
    g_Connected = 0;
    dlg_->SelectNode(kNodeManualMove);
    dlg_->SelectNode(kNodeMeander);
    g_Connected = 1;
    rightClick();
    EXPECT_EQ(ui::prompter().popups().size(), 1u);
    // The fixture does not reset the connection, so the test does.
    g_Connected = 0;
}

TEST_F(MeanderPage, ScreenshotsIdleAndRunningInThreeLanguages) {
    const char* languages[] = {"en", "de", "fr"};
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        g_MeanderPage.RefreshPage();
        // Compares with the text table instead of a literal, so one check covers all three
        // languages.
        EXPECT_EQ(Text(IDC_MEANDER_START), g_TextMeander[3]);
        Save(std::string("meander_idle_") + languages[language] + ".png");
        ShowRunning();
        Save(std::string("meander_running_") + languages[language] + ".png");
        // Without this the next language would start with locked fields and its idle picture would
        // show a run.
        g_MeanderPage.OnMeanderFinished();
    }
}

}  // namespace
