// The module pages without a controller: the status word's pictures, what the module
// setup pages show and store, the snapshot mode's gate, the result picture without a
// module, and screenshots of the three pages in three languages.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <string>

#include "app/page_tree_plan.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_thread.h"
#include "main_window_fixture.h"
#include "pages/tools/ovra_io_setup_page.h"
#include "pages/tools/ovra_page.h"
#include "pages/tools/ovra_pictures.h"
#include "pages/tools/ovra_readout.h"
#include "pages/tools/ovra_setup_page.h"
#include "platform/ui/prompter.h"
#include "res/pictures.h"

namespace {

// Starts the main window with full equipment and module version 1.004. Both are set before the
// tree is rebuilt, so the rebuild already works with them.
class OvraPages : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
        FullyEquipped();
        g_OvraVersion = 1.004;
        EnableTreeAndRebuild();
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        // The module's globals outlive the window, so they go back to their defaults for the next
        // test. This follows the base teardown, so that nothing the closing window stores can
        // overwrite them.
        g_Language = 0;
        g_OvraSpeedSettings = OvraSpeedSettings{};
        for (OvraAxisParams& p : g_OvraAxisParams) p = OvraAxisParams{};
        g_OvraIoParams = OvraIoParams{};
    }

    static ui::Page& Axes() { return *g_DialogOvraSetup.Window(); }
    static ui::Page& Io() { return *g_DialogOvraIoSetup.Window(); }
    static ui::Page& Module() { return *g_DialogOvra.Window(); }

    // The image the result picture showed while it was up, looked at every few milliseconds
    // for as long as the action runs.
    static QImage ResultDuring(ui::Page& page, const std::function<void()>& action) {
        QImage seen;
        QTimer look;
        // The action blocks, and the picture is hidden again by the time it returns, so the timer
        // has to look while the action runs the event loop. The last picture seen is kept; a null
        // image means that none was shown.
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* label = page.itemAs<QLabel>(IDC_OVRA_RESULT_PICTURE);
            if (label != nullptr && !label->isHidden() && !label->pixmap().isNull())
                seen = label->pixmap().toImage();
        });
        look.start(10);
        action();
        return seen;
    }

    static void Save(QWidget& widget, const std::string& name) {
        // A widget that could not be drawn gives a null image, which is reported apart from a
        // failure to write the file.
        const QImage shot = widget.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(
            shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromStdString(name))));
    }
};

TEST(OvraStatus, TheLineGivesTheWordMostSignificantBitFirst) {
    // The first group is the lowest byte, and bits run from high to low only within a group:
    // 00000010 is 0x02, 00000111 is 0x07 shifted by 8 and 00000001 is 0x01 shifted by 16, together
    // 0x10702.
    EXPECT_EQ(ParseOvraStatusLine("00000010 00000111 00000001 00000000"), 0x10702u);
    // The opposite ends of the line: the first digit is bit 7 of the lowest byte, the last digit
    // is bit 0 of the highest.
    EXPECT_EQ(ParseOvraStatusLine("10000000 00000000 00000000 00000001"), 0x01000080u);
    // One digit short of 32, so there is no value at all rather than a partial word.
    EXPECT_EQ(ParseOvraStatusLine("11111111 11111111 11111111 1111111"), std::nullopt);
    // A character other than 1 counts as 0, and text after the 32 digits is ignored.
    EXPECT_EQ(ParseOvraStatusLine("1x000000 00000000 00000000 00000000 trailing"), 0x80u);
}

TEST(OvraStatus, PicturesOfTheWord) {
    // Amplifier fault, three axes present, lower switch A of axis 1.
    const OvraStatusPictures fault = StatusPictures(0x10702u);
    EXPECT_EQ(fault.lamps[2], kPicLedRed);  // AMPLIFIER
    EXPECT_EQ(fault.lamps[3], kPicLedOn);   // COMMAND
    EXPECT_EQ(fault.lamps[0], kPicLedOff);  // SNAPSH/STOP INPUT
    // The amplifier fault marks every axis bar, although all three axes are present.
    for (int bar : fault.bars) EXPECT_EQ(bar, kPicOvraStateFault);
    EXPECT_EQ(fault.lower[0], kPicOvraMarkA);
    EXPECT_EQ(fault.lower[1], kPicOvraMarkNone);
    EXPECT_EQ(fault.upper[0], kPicOvraMarkNone);

    // Axis 2 busy, axis 3 absent, upper switch B (before A) of axis 2, snapshot input,
    // stop state and temperature.
    const OvraStatusPictures busy =
        StatusPictures(0x80u | 0x40u | 0x20u | 0x300u | 0x2000u | 0x220000u | 0x20000000u);
    EXPECT_EQ(busy.lamps[0], kPicLedOn);
    EXPECT_EQ(busy.lamps[1], kPicLedRed);
    EXPECT_EQ(busy.lamps[2], kPicLedOn);  // AMPLIFIER green: axes are present
    EXPECT_EQ(busy.lamps[7], kPicLedRed);
    EXPECT_EQ(busy.bars[0], kPicOvraStateReady);
    EXPECT_EQ(busy.bars[1], kPicOvraStateBusy);
    EXPECT_EQ(busy.bars[2], kPicOvraStateAbsent);
    EXPECT_EQ(busy.upper[1], kPicOvraMarkB);
    EXPECT_EQ(busy.lower[1], kPicOvraMarkA);
    // Without any axis present the amplifier lamp is off, not green, even though there is no
    // fault.
    EXPECT_EQ(StatusPictures(0).lamps[2], kPicLedOff);
}

TEST_F(OvraPages, TheStatusIsIgnoredWhileThePollingIsSuspended) {
    dlg_->SelectNode(kNodeOvra);
    ASSERT_EQ(g_CurrentPage, &g_DialogOvra);
    EXPECT_EQ(g_PollState, 4);
    EXPECT_TRUE(dlg_->isItemEnabled(IDC_STOP));
    // The check mark is a probe: a status that is taken in clears it, so it stays only while the
    // status is ignored.
    Module().check(kOvraRows[0].abs, true);
    g_PollingSuspended = 1;
    g_DialogOvra.OnModuleStatus(0x702u);
    EXPECT_TRUE(Module().isChecked(kOvraRows[0].abs));
    g_PollingSuspended = 0;
    g_DialogOvra.OnModuleStatus(0x2702u);  // axis 2 busy
    EXPECT_FALSE(Module().isChecked(kOvraRows[0].abs));
    // 0x2702 also holds the fault bit 0x2, which wins over busy.
    EXPECT_EQ(g_DialogOvra.ShownPicture(kOvraRows[1].state), kPicOvraStateFault);
}

TEST_F(OvraPages, SpeedsAndVersionAreShownAndAnEmptySpeedKeepsItsValue) {
    // Set before the page is selected, because showing the page is what fills its fields.
    g_OvraSpeedSettings.Speed2 = 2.5;
    g_OvraVersion = 1.004;
    dlg_->SelectNode(kNodeOvra);
    EXPECT_EQ(Module().itemText(kOvraRows[1].speed), "2.5000");
    EXPECT_EQ(Module().itemText(IDC_OVRA_VERSION), "Ovra Version 1.004");
    EXPECT_EQ(Module().itemText(kOvraRows[0].target), "0.0000");
    Module().setItemText(kOvraRows[1].speed, "");
    Module().setItemText(kOvraRows[2].speed, "1,25");
    // Leaving the page stores it. The empty field leaves 2.5 alone, while "1,25" is read with its
    // decimal comma.
    dlg_->SelectNode(kNodeConnect);
    EXPECT_DOUBLE_EQ(g_OvraSpeedSettings.Speed2, 2.5);
    EXPECT_DOUBLE_EQ(g_OvraSpeedSettings.Speed3, 1.25);
}

TEST_F(OvraPages, AxisPageShowsAndStoresItsFields) {
    g_OvraAxisParams[1].Vel = 12.5;
    g_OvraAxisParams[1].Active = -1;
    g_OvraAxisParams[1].JoyDir = 0;
    g_OvraAxisParams[1].SwType_EE = 3;
    g_OvraAxisParams[0].MotorCurrent = 0.7;
    g_OvraAxisParams[0].CalVel2 = 0.5;
    // Showing the page fills its fields from the parameters set above, each with its own number of
    // decimals: 12.5 is shown as "12.500", 0.5 as "0.50".
    dlg_->SelectNode(kNodeOvraSetup);
    ASSERT_EQ(g_CurrentPage, &g_DialogOvraSetup);
    const OvraAxisColumnIds& a1 = kOvraAxisColumns[0];
    const OvraAxisColumnIds& a2 = kOvraAxisColumns[1];
    EXPECT_EQ(Axes().itemText(a2.vel), "12.500");
    EXPECT_EQ(Axes().itemText(a1.motorCurrent), "0.7");
    EXPECT_EQ(Axes().itemText(a1.calVel2), "0.50");
    EXPECT_EQ(Axes().itemText(a1.gear), "1.0000");
    EXPECT_EQ(Axes().textAt(a2.active, Axes().curSel(a2.active)), "Switched Off");
    EXPECT_EQ(Axes().textAt(a2.joyDir, Axes().curSel(a2.joyDir)), "Disabled (0)");
    EXPECT_EQ(Axes().textAt(a2.swTypeEE, Axes().curSel(a2.swTypeEE)), "PD,NC active low");
    Axes().setItemText(a2.vel, "1,5");
    Axes().setItemText(a1.gear, "");
    Axes().setItemText(a1.motorSteps, "abc");
    // Entry 1 of this list stores 0, so the stored value is not the position.
    Axes().setCurSel(a1.active, 1);
    dlg_->SelectNode(kNodeConnect);
    EXPECT_DOUBLE_EQ(g_OvraAxisParams[1].Vel, 1.5);
    // Fields that hold no number keep the module's values.
    EXPECT_DOUBLE_EQ(g_OvraAxisParams[0].Gear, 1.0);
    EXPECT_EQ(g_OvraAxisParams[0].MotorSteps, 200);
    EXPECT_EQ(g_OvraAxisParams[0].Active, 0);
    // Axis 2's list was not touched, so its -1 must survive the trip through the page.
    EXPECT_EQ(g_OvraAxisParams[1].Active, -1);
    // Selecting the page again shows what was stored, not the text typed: "1,5" has become
    // "1.500".
    dlg_->SelectNode(kNodeOvraSetup);
    EXPECT_EQ(Axes().itemText(a2.vel), "1.500");
}

TEST_F(OvraPages, OlderModuleFirmwareDisablesTheNewerFieldsButShowsThem) {
    g_OvraAxisParams[2].MotCPA = 7;
    // The two versions stand on either side of the limit: 1.003 disables the four newer fields and
    // 1.004 enables them. The text stays 7 in both rounds, and the soft limit field is never
    // disabled.
    for (const double version : {1.003, 1.004}) {
        g_OvraVersion = version;
        g_DialogOvraSetup.RefreshPage();
        const OvraAxisColumnIds& a3 = kOvraAxisColumns[2];
        EXPECT_EQ(Axes().itemText(a3.cpa), "7");
        for (int id : {a3.cpa, a3.cpb, a3.swDir, a3.joyDir})
            EXPECT_EQ(Axes().isItemEnabled(id), version >= 1.004) << id;
        EXPECT_TRUE(Axes().isItemEnabled(a3.softLimit));
    }
}

TEST_F(OvraPages, TheSnapshotModeGatesTheStopInputMode) {
    g_OvraIoParams.SnapshotMode = -1;
    g_OvraIoParams.StopPol = 4;
    g_OvraIoParams.SnapshotLevel = 1;
    dlg_->SelectNode(kNodeOvraIo);
    ASSERT_EQ(g_CurrentPage, &g_DialogOvraIoSetup);
    EXPECT_EQ(dlg_->itemText(IDC_STORE), "Store in Controller");
    EXPECT_TRUE(Io().isChecked(IDC_OVRA_IO_HIGH));
    EXPECT_FALSE(Io().isChecked(IDC_OVRA_IO_LOW));
    EXPECT_TRUE(Io().isItemEnabled(IDC_OVRA_IO_STOP_POL));
    // The list position is the mode plus one: 3 stands for mode 2 and 0 for mode -1. A choice made
    // by the program does not run the page's handler, so it is called by hand.
    Io().setCurSel(IDC_OVRA_IO_MODE, 3);
    g_DialogOvraIoSetup.OnModeChosen();
    EXPECT_FALSE(Io().isItemEnabled(IDC_OVRA_IO_STOP_POL));
    // The low and high boxes are set one by one, so that exactly one is checked when the page is
    // stored; low stores level 0 and high level 1.
    Io().check(IDC_OVRA_IO_LOW, true);
    Io().check(IDC_OVRA_IO_HIGH, false);
    g_DialogOvraIoSetup.StorePage();
    EXPECT_EQ(g_OvraIoParams.SnapshotMode, 2);
    // The stop input mode keeps its 4 while its list is disabled, so returning to mode -1 finds
    // the old choice.
    EXPECT_EQ(g_OvraIoParams.StopPol, 4);
    EXPECT_EQ(g_OvraIoParams.SnapshotLevel, 0);
    Io().setCurSel(IDC_OVRA_IO_MODE, 0);
    g_DialogOvraIoSetup.OnModeChosen();
    EXPECT_TRUE(Io().isItemEnabled(IDC_OVRA_IO_STOP_POL));
    g_DialogOvraIoSetup.StorePage();
    EXPECT_EQ(g_OvraIoParams.SnapshotMode, -1);
}

TEST_F(OvraPages, WithoutAModuleReadSucceedsAndStoreFails) {
    g_CapOvraModule = 0;
    dlg_->SelectNode(kNodeOvraSetup);
    // The menu opens inside OnRightButtonDown, so its answer must be scripted before that call.
    ui::prompter().scriptPopup(32809);
    const QImage read = ResultDuring(Axes(), [] { g_DialogOvraSetup.OnRightButtonDown(); });
    // The images are compared by content, so a picture that never appeared, a null image, fails as
    // well.
    EXPECT_EQ(read, Picture(kPicOvraResultOk).toImage());
    ui::prompter().scriptPopup(32811);
    const QImage store = ResultDuring(Axes(), [] { g_DialogOvraSetup.OnRightButtonDown(); });
    EXPECT_EQ(store, Picture(kPicOvraResultFailed).toImage());
    // The result picture is only shown for a while and must be hidden again once the action is
    // over.
    EXPECT_FALSE(Axes().isItemShown(IDC_OVRA_RESULT_PICTURE));
}

TEST_F(OvraPages, Screenshots) {
    const char* const suffix[] = {"en", "de", "fr"};
    const std::pair<int, const char*> pages[] = {
        {kNodeOvra, "ovra"}, {kNodeOvraSetup, "ovra_setup"}, {kNodeOvraIo, "ovra_io_setup"}};
    g_DialogOvra.OnModuleStatus(0x10702u);
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        dlg_->RefreshAll(0, 0);
        for (const auto& [node, name] : pages) {
            dlg_->SelectNode(node);
            ASSERT_NE(g_CurrentPage, nullptr);
            // Sent after the page is selected, so that the picture shows the lamps and bars of
            // this word: a fault with three axes present.
            if (node == kNodeOvra) g_DialogOvra.OnModuleStatus(0x1110702u);
            // The name joins the page and the language, as in page_ovra_setup_de.png, which gives
            // nine files.
            Save(*dlg_, std::string("page_") + name + "_" + suffix[language] + ".png");
        }
    }
}

}  // namespace
