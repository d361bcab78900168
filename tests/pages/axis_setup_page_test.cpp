// The two axis setup pages, Copy Axis and the soft-limit dialog offscreen: the enable tables,
// the lists, the switch mapping, the release velocity, the gear and pitch rule, the copy's
// questions, and screenshots of all three in three languages.
#include "pages/axis/axis_setup_page.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <string>
#include <vector>

#include "app/page_tree_plan.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "files/ini_writer.h"
#include "main_window_fixture.h"
#include "pages/axis/axis_setup2_page.h"
#include "pages/axis/soft_limits_dialog.h"
#include "platform/ui/prompter.h"
#include "platform/ui/ui_thread.h"

namespace {

// Each test runs on a started main window without timers. The pages work on global records such as
// g_AxisParams, and a page stores its controls there when it is left. A test therefore goes to
// another page before it changes a value that the shown page edits, or the leaving page would
// write its old control over the new value.
class AxisSetupPageTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
        dlg_->KillAllTimers();
        FullyEquipped();
        // These flags come after FullyEquipped and before the rebuild, so the tree and its pages
        // are built with them set.
        g_FeatJerk = g_FeatJerkControl = g_FeatBacklashSmooth = 1;
        EnableTreeAndRebuild();
    }

    void Show(int node) { dlg_->SelectNode(node); }
    static ui::Page& Page1() { return *g_DialogAxisSetup.Window(); }
    static ui::Page& Page2() { return *g_DialogAxisSetup2.Window(); }
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the signal
    // is raised by hand. Without it a handler connected to activated would not run and only the
    // displayed entry would change.
    static void Choose(ui::Page& page, int id, int index) {
        auto* combo = page.itemAs<QComboBox>(id);
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }
    // click() toggles a checkable button and does nothing on a disabled one, so a test that clicks
    // also relies on the button being enabled.
    static void Click(ui::Page& page, int id) { page.itemAs<QAbstractButton>(id)->click(); }
    static std::vector<std::string> Items(ui::Page& page, int id) {
        std::vector<std::string> items;
        for (int i = 0; i < page.count(id); ++i) items.push_back(page.textAt(id, i));
        return items;
    }
    // Shows an axis page after the globals changed, as the user selecting it does.
    void Reshow(int node) {
        // The detour leaves the page and enters it anew, even if the node is the one already
        // selected. Leaving stores the controls first; entering then fills them from the globals.
        Show(kNodeSync);
        Show(node);
    }
};

// One window serves all axis nodes, so the reference to the page stays valid while its title goes
// from X to Y. Values that exist once for the controller are edited at X, and the other axes show
// them disabled.
TEST_F(AxisSetupPageTest, XOnlyControlsGoIntoAllFourRecordsAndReadAtXElsewhere) {
    Show(kNodeFirstAxis);
    ui::Page& page = Page1();
    EXPECT_EQ(page.itemText(IDC_AXIS_TITLE), "Axis Setup X");
    EXPECT_EQ(page.itemText(IDC_AXIS_EXT_MODE), "Enabled");
    Choose(page, IDC_AXIS_SCAN_MODE, 2);
    // The comma is taken as a decimal separator: "3,5" is stored as 3.5.
    page.setItemText(IDC_AXIS_SCAN_VEL, "3,5");
    page.check(IDC_AXIS_EXT_MODE, true);
    page.setItemText(IDC_AXIS_DELAY, "12");
    page.setItemText(IDC_AXIS_RESOLUTION, "51200");
    // Going to Y leaves the X page, and this is what stores the edits checked below.
    Show(kNodeFirstAxis + 1);
    for (const AxisParams& p : g_AxisParams) {
        EXPECT_EQ(p.ScanMode, 2);
        EXPECT_DOUBLE_EQ(p.ScanVel, 3.5);
        EXPECT_EQ(p.ExtMode, 1);
    }
    // Delay and resolution have a single place in g_CtrlParams, while the scan values and the
    // external mode are repeated in each axis record and must agree there.
    EXPECT_EQ(g_CtrlParams.MoveDelay, 12);
    EXPECT_EQ(g_CtrlParams.uSteps, 51200);
    EXPECT_EQ(page.itemText(IDC_AXIS_TITLE), "Axis Setup Y");
    for (int id : {IDC_AXIS_EXT_MODE, IDC_AXIS_SCAN_VEL_UNIT, IDC_AXIS_SCAN_MODE_NOTE, IDC_AXIS_DELAY_UNIT})
        EXPECT_EQ(page.itemText(id), "(@ X)") << id;
    for (int id : {IDC_AXIS_EXT_MODE, IDC_AXIS_SCAN_MODE, IDC_AXIS_SCAN_VEL, IDC_AXIS_DELAY, IDC_AXIS_PAUSE,
                   IDC_AXIS_RESOLUTION})
        EXPECT_FALSE(page.isItemEnabled(id)) << id;
    EXPECT_EQ(dlg_->itemText(IDC_READ), "Read Axis");
    EXPECT_EQ(g_SidePanelMask, 0x10F);
}

TEST_F(AxisSetupPageTest, EnableTableOfPageOne) {
    struct Case {
        const char* name;
        int axis;
        int piezo;
        int service;
        // The value goes into every entry of g_AxisLockState. 0x20F and the 0x40F of the piezo
        // case share the low four bits and differ in bits 9 and 10: 0x20F disables Reversed and
        // leaves the motor table live, 0x40F does the opposite.
        int locks;
        // 9.99 is above the versions the last three cases probe, so in the cases that use it only
        // piezo, service mode and locks decide. 1.402, 1.526 and 1.768 then bring in first
        // backlash and modulo, later the precision move.
        double firmware;
        // Only the controls listed in a case are checked; one that appears in neither list may
        // have either state.
        std::vector<int> disabled;
        std::vector<int> enabled;
    };
    // The piezo restriction is tested on X with these fields disabled and on Z with the same
    // fields enabled, so it must depend on the axis and not on the controller alone.
    const std::vector<int> motor = {IDC_AXIS_PITCH, IDC_AXIS_GEAR, IDC_AXIS_MOTOR_CURRENT,
                                    IDC_AXIS_MOTOR_STEPS, IDC_AXIS_MOTOR_TABLE};
    const Case cases[] = {
        {"piezo X locks 0x40F even in service mode",
         0,
         1,
         1,
         0,
         9.99,
         {IDC_AXIS_PITCH, IDC_AXIS_GEAR, IDC_AXIS_MOTOR_CURRENT, IDC_AXIS_MOTOR_STEPS, IDC_AXIS_MOTOR_TABLE,
          IDC_AXIS_BACKLASH, IDC_AXIS_REDUCTION, IDC_AXIS_CAL_MODE, IDC_AXIS_ACCEL_FUNC, IDC_AXIS_PREC_MODE,
          IDC_AXIS_PITCH_UNIT},
         {IDC_AXIS_REVERSED, IDC_AXIS_VEL}},
        {"piezo controller leaves Z alone", 2, 1, 1, 0, 9.99, {}, motor},
        {"stage memory locks",
         1,
         0,
         0,
         0x20F,
         9.99,
         {IDC_AXIS_PITCH, IDC_AXIS_GEAR, IDC_AXIS_MOTOR_CURRENT, IDC_AXIS_MOTOR_STEPS, IDC_AXIS_REVERSED,
          IDC_AXIS_PITCH_UNIT, IDC_AXIS_GEAR_UNIT},
         {IDC_AXIS_MOTOR_TABLE, IDC_AXIS_BACKLASH}},
        {"service mode lifts the locks, and the units stay live with their fields",
         1,
         0,
         1,
         0xC0F,
         9.99,
         {},
         {IDC_AXIS_PITCH, IDC_AXIS_GEAR, IDC_AXIS_MOTOR_TABLE, IDC_AXIS_BACKLASH, IDC_AXIS_PITCH_UNIT,
          IDC_AXIS_GEAR_UNIT, IDC_AXIS_MOTOR_STEPS_UNIT}},
        {"firmware 1.402 has no backlash, modulo or eco",
         0,
         0,
         0,
         0,
         1.402,
         {IDC_AXIS_BACKLASH, IDC_AXIS_MODULO, IDC_AXIS_MODULO_LABEL, IDC_AXIS_ECO_MOVE, IDC_AXIS_PREC_MODE},
         {IDC_AXIS_CAL_MODE, IDC_AXIS_SECVEL}},
        {"firmware 1.526 has modulo but no eco move",
         0,
         0,
         0,
         0,
         1.526,
         {IDC_AXIS_ECO_MOVE, IDC_AXIS_ECO_MOVE_LABEL, IDC_AXIS_PREC_DIST},
         {IDC_AXIS_BACKLASH, IDC_AXIS_MODULO}},
        {"firmware 1.768 has the precision move",
         0,
         0,
         0,
         0,
         1.768,
         {},
         {IDC_AXIS_PREC_MODE, IDC_AXIS_PREC_DIST}},
    };
    for (const Case& c : cases) {
        g_PiezoStage = c.piezo;
        g_ServiceFile = c.service;
        for (int& lock : g_AxisLockState) lock = c.locks;
        g_FirmwareVersion = c.firmware;
        // The current axis is set together with the node, so that both name the same axis when the
        // page is filled.
        g_CurrentAxis = c.axis;
        Reshow(kNodeFirstAxis + c.axis);
        for (int id : c.disabled) EXPECT_FALSE(Page1().isItemEnabled(id)) << c.name << ": " << id;
        for (int id : c.enabled) EXPECT_TRUE(Page1().isItemEnabled(id)) << c.name << ": " << id;
    }
}

TEST_F(AxisSetupPageTest, CurrentRegulatorShowsOnlyWithTheCapability) {
    for (int feature : {0, 1}) {
        g_FeatCurrentLoop = feature;
        Reshow(kNodeFirstAxis);
        // The label is tested for being enabled, the four fields for being shown at all.
        EXPECT_EQ(Page1().isItemEnabled(IDC_AXIS_REGULATOR_LABEL), feature != 0);
        for (int id : {IDC_AXIS_CUR_KP, IDC_AXIS_CUR_KI, IDC_AXIS_CUR_KILIM, IDC_AXIS_CUR_KV})
            EXPECT_EQ(Page1().isItemShown(id), feature != 0) << id;
    }
}

TEST_F(AxisSetupPageTest, ListsFollowFirmwareAndStoredValues) {
    g_FirmwareVersion = 1.5;
    // With firmware 1.5 the list has five entries, 0 to 4, so the stored 4 is the last one that
    // can still be selected.
    g_AxisParams[0].CalMode = 4;
    Reshow(kNodeFirstAxis);
    ui::Page& page = Page1();
    EXPECT_EQ(page.count(IDC_AXIS_CAL_MODE), 5);
    EXPECT_EQ(page.textAt(IDC_AXIS_CAL_MODE, 3), "3");
    EXPECT_EQ(page.itemText(IDC_AXIS_CAL_MODE), "4");

    // A mode the list cannot show stays as it is when the page is stored.
    Show(kNodeSync);
    // 7 lies beyond the five entries, so nothing is selected. Storing the selection as it is would
    // write -1 over the 7.
    g_AxisParams[0].CalMode = 7;
    Reshow(kNodeFirstAxis);
    EXPECT_EQ(page.curSel(IDC_AXIS_CAL_MODE), -1);
    Show(kNodeSync);
    EXPECT_EQ(g_AxisParams[0].CalMode, 7);

    g_FirmwareVersion = 1.72;
    Show(kNodeSync);
    g_AxisParams[0].CalMode = 0;
    Reshow(kNodeFirstAxis);
    EXPECT_EQ(page.count(IDC_AXIS_CAL_MODE), 6);
    // The controller type overrides the firmware here: at the same 1.72 the list shrinks from six
    // entries to three.
    g_ControllerType = 0x5000004;
    Reshow(kNodeFirstAxis);
    EXPECT_EQ(page.count(IDC_AXIS_CAL_MODE), 3);

    g_FeatJerk = g_FeatJerkControl = 0;
    // The page is left before AccelFunc changes; otherwise its list would be stored over the 3 on
    // the way out.
    Show(kNodeSync);
    g_AxisParams[0].AccelFunc = 3;
    Reshow(kNodeFirstAxis);
    // Unsupported functions keep their place in the list under a substitute text, so the index
    // still equals the stored number and a stored 3 can be shown and kept.
    EXPECT_EQ(Items(page, IDC_AXIS_ACCEL_FUNC),
              (std::vector<std::string>{"Linear", "S-Curve", "(not supported)", "(not supported)"}));
    EXPECT_EQ(page.curSel(IDC_AXIS_ACCEL_FUNC), 3);
    EXPECT_EQ(page.itemText(IDC_AXIS_ACCEL_FUNC_NUMBER), "[3]");
}

TEST_F(AxisSetupPageTest, MaxCurrentLabel) {
    // A negative maximum current means there is no value to show, and the label stays empty
    // instead of reading -1.00 A.
    g_AxisParams[0].MaxCur = -1.0;
    Reshow(kNodeFirstAxis);
    EXPECT_EQ(Page1().itemText(IDC_AXIS_MAX_CUR), "");
    Show(kNodeSync);
    g_AxisParams[0].MaxCur = 0.5;
    Reshow(kNodeFirstAxis);
    EXPECT_EQ(Page1().itemText(IDC_AXIS_MAX_CUR), "Max. Cur: 0.50 A");
}

// CalBSpeed has to move with the ratio of gear to pitch so that the real release velocity,
// CalBSpeed * Pitch / (Gear * 100), stays the same. Here it is 50 * 1 / 200 = 0.25; gear 4 needs
// 100 for that, and pitch 2 then needs 50 again.
TEST_F(AxisSetupPageTest, GearAndPitchKeepTheReleaseVelocity) {
    AxisParams& x = g_AxisParams[0];
    x.Gear = 2.0;
    x.Pitch = 1.0;
    x.CalBSpeed = 50.0;
    Reshow(kNodeFirstAxis);
    ui::Page& page = Page1();
    page.setItemText(IDC_AXIS_GEAR, "4");
    EXPECT_DOUBLE_EQ(x.CalBSpeed, 100.0);
    page.setItemText(IDC_AXIS_PITCH, "2");
    EXPECT_DOUBLE_EQ(x.CalBSpeed, 50.0);
    // A zero gear or pitch would make the ratio useless, so neither is taken: the records keep 4
    // and 2, and CalBSpeed is not recalculated.
    page.setItemText(IDC_AXIS_GEAR, "0");
    page.setItemText(IDC_AXIS_PITCH, "0");
    EXPECT_DOUBLE_EQ(x.CalBSpeed, 50.0);
    EXPECT_DOUBLE_EQ(x.Gear, 4.0);
    EXPECT_DOUBLE_EQ(x.Pitch, 2.0);
}

// Entry 0 stands for an inactive switch. For an active one the entry is 1 + polarity with type 1
// and 3 + polarity with type 0, so type 0 with polarity 1 gives entry 4.
TEST_F(AxisSetupPageTest, SwitchTypesMapToActiveTypeAndPolarity) {
    Show(kNodeFirstLimits + 1);
    ui::Page& page = Page2();
    const AxisParams& y = g_AxisParams[1];
    Choose(page, IDC_LIMITS_RM_SWITCH, 3);  // "PD,NC active low"
    Show(kNodeSync);
    EXPECT_EQ(y.LimitSwEndActive, 1);
    EXPECT_EQ(y.LimitSwEndType, 0);
    EXPECT_EQ(y.LimitSwEndPolarity, 0);
    Show(kNodeFirstLimits + 1);
    Choose(page, IDC_LIMITS_RM_SWITCH, 0);
    Show(kNodeSync);
    EXPECT_EQ(y.LimitSwEndActive, 0);
    EXPECT_EQ(y.LimitSwEndType, 0);
    EXPECT_EQ(y.LimitSwEndPolarity, 0);

    struct Case {
        int active, type, polarity, entry;
    };
    // The first case keeps type 1 and polarity 1 although the switch is inactive: Active alone
    // decides for entry 0.
    for (const Case& c :
         {Case{0, 1, 1, 0}, Case{1, 1, 0, 1}, Case{1, 1, 1, 2}, Case{1, 0, 0, 3}, Case{1, 0, 1, 4}}) {
        // From the second round on the page still shows the previous case. It must be left before
        // the record is written, or its selection would be stored over the new case.
        Show(kNodeSync);
        g_AxisParams[2].LimitSw0Active = c.active;
        g_AxisParams[2].LimitSw0Type = c.type;
        g_AxisParams[2].LimitSw0Polarity = c.polarity;
        Reshow(kNodeFirstLimits + 2);
        EXPECT_EQ(page.curSel(IDC_LIMITS_CAL_SWITCH), c.entry);
    }
}

TEST_F(AxisSetupPageTest, ReleaseVelocityIsShownInTheAxisUnit) {
    AxisParams& x = g_AxisParams[0];
    x.Pitch = 2.0;
    x.Gear = 1.0;
    x.CalBSpeed = 50.0;
    Reshow(kNodeFirstLimits);
    // 50 * pitch 2 / (gear 1 * 100) gives 1 in mm/s. With Dimension 3 the same 1 is multiplied by
    // 360 and shown in deg/s.
    EXPECT_EQ(Page2().itemText(IDC_LIMITS_RELEASE_VEL), "1");
    x.Dimension = 3;
    Reshow(kNodeFirstLimits);
    EXPECT_EQ(Page2().itemText(IDC_LIMITS_RELEASE_VEL), "360");
    EXPECT_EQ(Page2().itemText(IDC_LIMITS_RELEASE_VEL_UNIT), "deg/s");
}

// With this firmware one release velocity, typed at X, holds for the other axes too. Each record
// still gets its own CalBSpeed, because that depends on the axis's pitch and gear.
TEST_F(AxisSetupPageTest, OldFirmwareTakesTheReleaseVelocityFromXOnly) {
    g_FirmwareVersion = 1.45;
    g_AxisParams[1].Pitch = 2.0;
    // The many decimals would be lost if the shown text were read back into the record, and the
    // exact comparison below would notice it.
    g_AxisParams[0].CalBSpeed = 50.123456789;
    g_AxisParams[1].CalBSpeed = 30.0;
    Reshow(kNodeFirstLimits);
    // Showing the values changes none of them.
    EXPECT_EQ(g_AxisParams[0].CalBSpeed, 50.123456789);
    EXPECT_EQ(g_AxisParams[1].CalBSpeed, 30.0);
    // 2 mm/s becomes 2 * 100 / 1 = 200 for X, and 2 * 100 / 2 = 100 for Y with its pitch of 2.
    Page2().setItemText(IDC_LIMITS_RELEASE_VEL, "2");
    EXPECT_DOUBLE_EQ(g_AxisParams[0].CalBSpeed, 200.0);
    EXPECT_DOUBLE_EQ(g_AxisParams[1].CalBSpeed, 100.0);
    g_CurrentAxis = 1;
    Reshow(kNodeFirstLimits + 1);
    EXPECT_FALSE(Page2().isItemEnabled(IDC_LIMITS_RELEASE_VEL));
    // Setting the text from code gets past the disabled state, so the page itself has to ignore
    // the edit. Taken, the 7 would give 7 * 100 / 2 = 350.
    Page2().setItemText(IDC_LIMITS_RELEASE_VEL, "7");
    EXPECT_DOUBLE_EQ(g_AxisParams[1].CalBSpeed, 100.0);
}

// The two groups exclude each other: extended mode enables the four calibration and range
// velocities, normal mode the single release velocity.
TEST_F(AxisSetupPageTest, ExtendedModeChoosesBetweenCalRmVelocitiesAndReleaseVelocity) {
    for (int ext : {0, 1}) {
        g_AxisParams[0].ExtMode = ext;
        Reshow(kNodeFirstLimits);
        for (int id : {IDC_LIMITS_CAL_VEL1, IDC_LIMITS_CAL_VEL2, IDC_LIMITS_RM_VEL1, IDC_LIMITS_RM_VEL2})
            EXPECT_EQ(Page2().isItemEnabled(id), ext == 1) << id;
        EXPECT_EQ(Page2().isItemEnabled(IDC_LIMITS_RELEASE_VEL), ext == 0);
    }
}

TEST_F(AxisSetupPageTest, PositionShiftOfAnAbsoluteEncoderOrTheStageMemory) {
    g_EncoderInputCount = 4;
    g_AxisParams[0].EncType = 4;
    Reshow(kNodeFirstLimits);
    EXPECT_EQ(Page2().itemText(IDC_LIMITS_POS_SHIFT_UNIT), "ENC");
    EXPECT_FALSE(Page2().isItemEnabled(IDC_LIMITS_POS_SHIFT));
    g_AxisParams[0].EncType = 0;
    // This lock holds although service mode is on, unlike the locks of the first page, which
    // service mode lifts.
    g_AxisLockState[0] = 0x40000;
    g_ServiceFile = 1;
    Reshow(kNodeFirstLimits);
    EXPECT_EQ(Page2().itemText(IDC_LIMITS_POS_SHIFT_UNIT), "ETS");
    EXPECT_FALSE(Page2().isItemEnabled(IDC_LIMITS_POS_SHIFT));
    // With neither an absolute encoder nor the lock, the unit label shows the axis unit again and
    // the field can be edited.
    g_AxisLockState[0] = 0;
    Reshow(kNodeFirstLimits);
    EXPECT_EQ(Page2().itemText(IDC_LIMITS_POS_SHIFT_UNIT), "mm");
    EXPECT_TRUE(Page2().isItemEnabled(IDC_LIMITS_POS_SHIFT));
}

TEST_F(AxisSetupPageTest, SwapAsksFirstAndCancelKeepsTheAssignment) {
    Show(kNodeFirstLimits);
    ui::Page& page = Page2();
    // The answer has to be scripted before the click, because the question is asked and answered
    // while click() is still running.
    ui::prompter().scriptAnswer(ui::Answer::Cancel);
    Click(page, IDC_LIMITS_SWAP);
    // The click itself has already checked the button, so Cancel must uncheck it again to match
    // the unchanged record.
    EXPECT_FALSE(page.isChecked(IDC_LIMITS_SWAP));
    EXPECT_EQ(g_AxisParams[0].LimitSwDirection, 0);
    const ui::MessageRequest& box = ui::prompter().messages().back();
    EXPECT_EQ(box.caption, "Swap Endswitch Assignment");
    EXPECT_EQ(box.text, "Reminder:\r\n\r\nWrong assignment of the end switches\r\n\r\ncan damage the axis!");
    EXPECT_EQ(box.buttons, ui::Buttons::OkCancel);
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    Click(page, IDC_LIMITS_SWAP);
    EXPECT_EQ(g_AxisParams[0].LimitSwDirection, 1);
}

TEST_F(AxisSetupPageTest, LimitModeIsEditedOnXAndStoredIntoAllRecords) {
    // Only X gets the 2. The Y page must show it from X's record, and leaving the Y page must
    // spread it to all four records.
    g_AxisParams[0].LimMode = 2;
    g_CurrentAxis = 1;
    Reshow(kNodeFirstLimits + 1);
    ui::Page& page = Page2();
    EXPECT_FALSE(page.isItemEnabled(IDC_LIMITS_LIM_MODE));
    EXPECT_TRUE(page.isItemShown(IDC_LIMITS_LIM_MODE_AT_X));
    EXPECT_EQ(page.curSel(IDC_LIMITS_LIM_MODE), 2);
    Show(kNodeSync);
    for (const AxisParams& p : g_AxisParams) EXPECT_EQ(p.LimMode, 2);
    g_CurrentAxis = 0;
    Reshow(kNodeFirstLimits);
    EXPECT_TRUE(page.isItemEnabled(IDC_LIMITS_LIM_MODE));
    EXPECT_FALSE(page.isItemShown(IDC_LIMITS_LIM_MODE_AT_X));
}

TEST_F(AxisSetupPageTest, CalRequiredAndInvertedCalRmLimits) {
    Show(kNodeFirstLimits);
    ui::Page& page = Page2();
    EXPECT_EQ(page.itemText(IDC_LIMITS_CAL_PICTURE_LABEL), "CAL");
    // One click does three things: it sets CalRequired, marks the picture label with "!" and
    // leaves the limit box checked.
    Click(page, IDC_LIMITS_CAL_REQUIRED);
    EXPECT_EQ(g_AxisParams[0].CalRequired, 1);
    EXPECT_EQ(page.itemText(IDC_LIMITS_CAL_PICTURE_LABEL), "CAL!");
    EXPECT_TRUE(page.isChecked(IDC_LIMITS_NO_SET_LIMIT));
    // The box is the inverse of the record: unchecked is stored as NoSetLimit 1, which the last
    // check of this test confirms.
    page.check(IDC_LIMITS_NO_SET_LIMIT, false);
    Show(kNodeSync);
    // No entry stands for 16, so nothing is selected, and leaving the page must keep the 16 and
    // not store the empty selection.
    g_AxisParams[0].CalDirection = 16;
    Reshow(kNodeFirstLimits);
    EXPECT_EQ(page.curSel(IDC_LIMITS_CAL_DIRECTION), -1);
    Show(kNodeSync);
    EXPECT_EQ(g_AxisParams[0].CalDirection, 16);
    EXPECT_EQ(g_AxisParams[0].NoSetLimit, 1);
}

// Copy Axis from the X page of axis setup page 1: the menu, the questions and the records.
TEST_F(AxisSetupPageTest, CopyAxisCases) {
    struct Case {
        const char* name;
        int axisCount;
        int service;
        int sourceDirection;
        std::vector<int> targetDirections;  // Y, Z, A
        int aJoystickDir;
        int command;
        std::vector<ui::Answer> answers;
        // Axes that must have received X's velocity of 42. With "all axes" the records of Z and A
        // are filled even when the controller has two axes.
        std::vector<int> copiedTo;
        // The switch direction is copied separately from the rest: it stays as it was on the
        // target unless the directions agree or Yes is answered in service mode. In the last case
        // Z and A differ from X, but only Y is compared, so no question comes and they keep 0.
        std::vector<int> directionAfter;  // X, Y, Z, A
        int aJoystickDirAfter;
        const char* boxText;
    };
    const Case cases[] = {
        {"equal directions, no question", 4, 0, 0, {0, 0, 0}, 2, 32805, {}, {1}, {0, 0, 0, 0}, 2, nullptr},
        {"different direction outside service mode",
         4,
         0,
         1,
         {0, 0, 0},
         2,
         32805,
         {ui::Answer::Ok},
         {1},
         {1, 0, 0, 0},
         2,
         "Different CAL<-->RM Limit Switch directions. This parameter can only be copied in Service Mode."},
        {"different direction in service mode, Yes",
         4,
         1,
         1,
         {0, 0, 0},
         2,
         32805,
         {ui::Answer::Yes},
         {1},
         {1, 1, 0, 0},
         2,
         "Different Limit Switch directions!\n\nShould the CAL<-->RM direction be copied to the target "
         "axes?"},
        {"joystick to A, No keeps A off the joystick",
         4,
         0,
         0,
         {0, 0, 0},
         0,
         32807,
         {ui::Answer::No},
         {3},
         {0, 0, 0, 0},
         0,
         nullptr},
        {"joystick to A, Yes",
         4,
         0,
         0,
         {0, 0, 0},
         0,
         32807,
         {ui::Answer::Yes},
         {3},
         {0, 0, 0, 0},
         2,
         nullptr},
        {"all axes with two axes compares X and Y only",
         2,
         0,
         1,
         {1, 0, 0},
         2,
         32803,
         {},
         {1, 2, 3},
         {1, 1, 0, 0},
         2,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The page of the previous case is left before the records are reset, so that it cannot
        // store its old values into them.
        Show(kNodeSync);
        for (int axis = 0; axis < 4; ++axis) {
            g_AxisParams[axis] = AxisParams{};
            // Each axis gets a number of its own here, which the copy must not overwrite with the
            // source's.
            g_AxisParams[axis].JoyToAxis = axis + 1;
            g_AxisParams[axis].LimitSwDirection =
                axis == 0 ? c.sourceDirection : c.targetDirections[axis - 1];
        }
        g_AxisParams[0].Vel = 42.0;
        g_AxisParams[3].JoystickDir = c.aJoystickDir;
        g_AxisCount = c.axisCount;
        g_ServiceFile = c.service;
        g_CurrentAxis = 0;
        Reshow(kNodeFirstAxis);
        // Resetting drops the boxes and menus recorded for the previous case; the counts below
        // would otherwise add up over the cases.
        ui::prompter().reset();
        ui::prompter().scriptPopup(c.command);
        for (ui::Answer answer : c.answers) ui::prompter().scriptAnswer(answer);
        Click(Page1(), IDC_AXIS_COPY);

        const ui::PopupRequest& menu = ui::prompter().popups().back();
        std::vector<int> ids;
        for (const ui::MenuItem& item : menu.items) {
            ids.push_back(item.id);
            // The source axis X is in the menu but disabled, since copying an axis onto itself
            // makes no sense.
            EXPECT_EQ(item.enabled, item.id != 32804) << item.id;
        }
        std::vector<int> offered = {32803, 32804, 32805, 32806, 32807};
        // "All axes" plus one entry for each axis present: two axes keep 32803 to 32805, and the
        // cancel entry is then added at the end.
        offered.resize(static_cast<std::size_t>(c.axisCount + 1));
        offered.push_back(32808);
        EXPECT_EQ(ids, offered);
        for (int axis : c.copiedTo) {
            EXPECT_EQ(g_AxisParams[axis].Vel, 42.0) << axis;
            EXPECT_EQ(g_AxisParams[axis].JoyToAxis, axis + 1) << axis;
        }
        EXPECT_EQ(g_AxisParams[0].JoyToAxis, 1);
        for (int axis = 0; axis < 4; ++axis)
            EXPECT_EQ(g_AxisParams[axis].LimitSwDirection, c.directionAfter[axis]) << axis;
        EXPECT_EQ(g_AxisParams[3].JoystickDir, c.aJoystickDirAfter);
        // One box for each scripted answer shows both that no expected question is missing and
        // that no other one came up.
        EXPECT_EQ(ui::prompter().messages().size(), c.answers.size());
        if (c.boxText != nullptr) {
            EXPECT_EQ(ui::prompter().messages().back().text, c.boxText);
        }
        for (const ui::MessageRequest& box : ui::prompter().messages()) EXPECT_EQ(box.caption, "Copy Setup");
    }
}

TEST_F(AxisSetupPageTest, CopyQuestionsInGerman) {
    g_Language = 1;
    g_AxisParams[3].JoystickDir = 0;
    g_AxisParams[0].LimitSwDirection = 1;
    Reshow(kNodeFirstAxis);
    ui::prompter().scriptPopup(32807);
    // The answers are used in the order of the questions: the switch direction is asked about
    // first, the joystick of A second.
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    ui::prompter().scriptAnswer(ui::Answer::No);
    Click(Page1(), IDC_AXIS_COPY);
    const auto& boxes = ui::prompter().messages();
    // The count is asserted because the lines below index both boxes.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text,
              "Die abweichende CAL<-->RM Endschalterzuordnung kann nur im Service Modus kopiert werden.");
    EXPECT_EQ(boxes[1].caption, "Setup Kopieren");
    EXPECT_EQ(boxes[1].defaultButton, 1);
    EXPECT_EQ(ui::prompter().popups().back().items.back().text, "Nicht kopieren / Abbruch");
}

TEST_F(AxisSetupPageTest, SoftLimitDialogShowsAndTakesTheEdits) {
    g_AxisParams[0].Dimension = 2;  // 4 decimals
    g_AxisParams[0].LimitMin = 12.5;
    g_AxisParams[1].Dimension = 1;
    g_AxisParams[1].LimitMax = 3.0;
    // The dialog numbers its controls by axis, so the id of the X field plus 2 is the field of Z.
    // The ids of each group must stay consecutive for this.
    CDialogSwLimits dialog(&Page2());
    dialog.ShowLimits();
    EXPECT_EQ(dialog.itemText(IDC_SWLIM_MIN_X), "12.5000");
    EXPECT_EQ(dialog.itemText(IDC_SWLIM_MAX_X + 1), "3.0");
    EXPECT_EQ(dialog.itemText(IDC_SWLIM_UNIT_MIN_X + 1), "µm");
    dialog.setItemText(IDC_SWLIM_MIN_X + 2, "1,5");
    dialog.setItemText(IDC_SWLIM_MAX_X + 3, "");
    // Cancel leaves the record at -1000 although "1,5" was typed; the text remains in the dialog
    // for the OK that follows.
    dialog.OnCancel();
    EXPECT_EQ(g_AxisParams[2].LimitMin, -1000.0);
    // An empty limit is no number: OK takes nothing until it holds one.
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    // The check covers all fields before any is stored: the empty maximum of A also holds back the
    // valid minimum of Z.
    dialog.OnOK();
    ASSERT_EQ(ui::prompter().messages().size(), 1u);
    EXPECT_NE(ui::prompter().messages()[0].text.find("\"\" is not a number."), std::string::npos);
    EXPECT_EQ(g_AxisParams[2].LimitMin, -1000.0);
    dialog.setItemText(IDC_SWLIM_MAX_X + 3, "0");
    dialog.OnOK();
    EXPECT_DOUBLE_EQ(g_AxisParams[2].LimitMin, 1.5);
    EXPECT_EQ(g_AxisParams[3].LimitMax, 0.0);
}

TEST_F(AxisSetupPageTest, SoftLimitButtonsDoNothingWithoutAController) {
    g_Connected = 0;
    CDialogSwLimits dialog(&Page2());
    dialog.ShowLimits();
    for (int id : {IDC_SWLIM_READ, IDC_SWLIM_SEND}) {
        // The button must come back unchecked and enabled even though nothing could be read or
        // sent, so that it can be used again.
        dialog.itemAs<QAbstractButton>(id)->click();
        EXPECT_FALSE(dialog.isChecked(id));
        EXPECT_TRUE(dialog.isItemEnabled(id));
    }
    EXPECT_STREQ(SoftLimitErrorText(72), "Parameter is write protected");
    // A code without a text of its own gets the general one.
    EXPECT_STREQ(SoftLimitErrorText(14), "Unspecified error");
}

TEST_F(AxisSetupPageTest, DefaultsResetTheAxisAndReleaseTheButton) {
    g_Connected = 1;
    g_AxisParams[1].Vel = 77.0;
    g_CurrentAxis = 1;
    Reshow(kNodeFirstAxis + 1);
    // The button is checked by hand first, as a click would leave it, so that its release by the
    // action can be seen.
    dlg_->check(IDC_DEFAULTS, true);
    dlg_->OnActionButton(IDC_DEFAULTS);
    EXPECT_EQ(g_AxisParams[1].Vel, 10.0);
    // The page is still shown, so the action has to refill its fields as well as reset the record.
    EXPECT_EQ(Page1().itemText(IDC_AXIS_VEL), "10.000");
    EXPECT_FALSE(dlg_->isChecked(IDC_DEFAULTS));
    EXPECT_TRUE(dlg_->isItemEnabled(IDC_DEFAULTS));
    g_Connected = 0;
}

// A pair of switch type and polarity that no entry shows, and a release velocity that a
// pitch of 0 leaves without a value, are the axis's own: viewing the page changes neither,
// nor does it show the previous axis's.
TEST_F(AxisSetupPageTest, ViewingAnAxisKeepsItsOwnSwitchesAndReleaseVelocity) {
    AxisParams& x = g_AxisParams[0];
    x.LimitSw0Active = x.LimitSwEndActive = 1;
    x.LimitSw0Type = x.LimitSwEndType = 0;
    x.LimitSw0Polarity = x.LimitSwEndPolarity = 1;  // "PD,NO active high"
    x.Pitch = 2.0;
    x.CalBSpeed = 50.0;
    AxisParams& y = g_AxisParams[1];
    y.LimitSw0Active = y.LimitSwEndActive = 1;
    // No entry shows type 2, so neither switch list can select anything for Y.
    y.LimitSw0Type = y.LimitSwEndType = 2;
    y.LimitSw0Polarity = 0;
    y.LimitSwEndPolarity = 1;
    y.Pitch = 0.0;
    y.CalBSpeed = 30.0;
    // X is shown first with entry 4 and velocity "1". Y has a value for neither, so anything left
    // over from X would be visible there.
    Reshow(kNodeFirstLimits);
    EXPECT_EQ(Page2().curSel(IDC_LIMITS_CAL_SWITCH), 4);
    EXPECT_EQ(Page2().itemText(IDC_LIMITS_RELEASE_VEL), "1");

    Show(kNodeFirstLimits + 1);
    EXPECT_EQ(Page2().curSel(IDC_LIMITS_CAL_SWITCH), -1);
    EXPECT_EQ(Page2().curSel(IDC_LIMITS_RM_SWITCH), -1);
    // With a pitch of 0 any CalBSpeed would come out as velocity 0, and it could not be calculated
    // back, so the field is empty and disabled.
    EXPECT_EQ(Page2().itemText(IDC_LIMITS_RELEASE_VEL), "");
    EXPECT_FALSE(Page2().isItemEnabled(IDC_LIMITS_RELEASE_VEL));
    Show(kNodeSync);
    EXPECT_EQ(y.LimitSw0Active, 1);
    EXPECT_EQ(y.LimitSw0Type, 2);
    EXPECT_EQ(y.LimitSw0Polarity, 0);
    EXPECT_EQ(y.LimitSwEndType, 2);
    EXPECT_EQ(y.LimitSwEndPolarity, 1);
    EXPECT_EQ(y.CalBSpeed, 30.0);
    EXPECT_EQ(x.CalBSpeed, 50.0);
    EXPECT_EQ(x.LimitSw0Type, 0);

    // A choice the user makes is stored as ever.
    Show(kNodeFirstLimits + 1);
    // Only the CAL switch is chosen. Entry 3 stores type 0 and polarity 0 there, while the RM
    // switch keeps its type 2.
    Choose(Page2(), IDC_LIMITS_CAL_SWITCH, 3);
    Show(kNodeSync);
    EXPECT_EQ(y.LimitSw0Type, 0);
    EXPECT_EQ(y.LimitSw0Polarity, 0);
    EXPECT_EQ(y.LimitSwEndType, 2);
}

// Positions held in the axis unit follow a unit change: the soft limits and the Manual Move
// page's home position, as the offsets do.
TEST_F(AxisSetupPageTest, AUnitChangeConvertsTheSoftLimitsAndTheHomePosition) {
    g_AxisParams[0].LimitMin = -5.0;
    g_AxisParams[0].LimitMax = 5.0;
    g_AxisParams[0].CalibOffset = 2.0;
    g_ManualMoveSettings.HomePos[0] = 12.34;
    g_ManualMoveSettings.HomePos[1] = 1.0;
    g_AxisParams[1].LimitMax = 7.0;
    Reshow(kNodeFirstAxis);
    // The conversion happens at the choice itself, before the page is left. From mm to µm the
    // factor is 1000, so -5 becomes -5000; the values of Y must not move.
    Choose(Page1(), IDC_AXIS_UNIT, 1);  // µm
    EXPECT_EQ(g_AxisParams[0].Dimension, 1);
    EXPECT_DOUBLE_EQ(g_AxisParams[0].CalibOffset, 2000.0);
    EXPECT_DOUBLE_EQ(g_AxisParams[0].LimitMin, -5000.0);
    EXPECT_DOUBLE_EQ(g_AxisParams[0].LimitMax, 5000.0);
    EXPECT_DOUBLE_EQ(g_ManualMoveSettings.HomePos[0], 12340.0);
    EXPECT_DOUBLE_EQ(g_ManualMoveSettings.HomePos[1], 1.0);
    EXPECT_DOUBLE_EQ(g_AxisParams[1].LimitMax, 7.0);
    Choose(Page1(), IDC_AXIS_UNIT, 2);  // mm again
    EXPECT_DOUBLE_EQ(g_AxisParams[0].LimitMin, -5.0);
    EXPECT_DOUBLE_EQ(g_ManualMoveSettings.HomePos[0], 12.34);
}

// ---- Closing without a controller -------------------------------------------------------

// Each page stores itself when it is left: the settings file written at a close without a
// controller holds the image as it was, whatever the pages left behind still show.
class OfflineCloseTest : public AxisSetupPageTest {
  protected:
    // The parameter image as a parameter file of its own.
    std::string ImageFile(const char* name) {
        // The whole image is written as text, so comparing two such files compares all the
        // parameters they hold at once.
        const std::string path = SettingsPath(name);
        EXPECT_EQ(WriteIniFile(path, 0), 1);
        return ReadFile(path);
    }
    // Closes the program and starts it again, which reads the image back from the settings
    // file the close wrote.
    std::string ImageAfterClose() {
        Close();
        // The image in memory is cleared between the close and the start, so that whatever is
        // found afterwards has been read from the settings file.
        ResetParameterImage(-1);
        Start();
        dlg_->KillAllTimers();
        FullyEquipped();
        return ImageFile("after.ini");
    }
};

TEST_F(OfflineCloseTest, AUnitChangeReadsBackConverted) {
    g_AxisParams[0].CalibOffset = 2.0;
    g_AxisParams[0].RmOffset = 3.0;
    // These pages are filled while the axis is still in mm and are then left. If the close stored
    // them again, their old numbers would replace the converted ones.
    Reshow(kNodeFirstLimits);
    Show(kNodeEncoder);
    Show(kNodeClosedLoop);
    Show(kNodeFirstAxis);
    Choose(Page1(), IDC_AXIS_UNIT, 1);  // mm to µm
    // Leaving the axis page completes the image, which must be written to before.ini ahead of the
    // close.
    Show(kNodeConnect);
    // Comparing the files would prove nothing if the image were already wrong before the close, so
    // this stops the test.
    ASSERT_DOUBLE_EQ(g_AxisParams[0].CalibOffset, 2000.0);
    const std::string before = ImageFile("before.ini");
    EXPECT_EQ(ImageAfterClose(), before);
    EXPECT_EQ(g_AxisParams[0].Dimension, 1);
    EXPECT_DOUBLE_EQ(g_AxisParams[0].CalibOffset, 2000.0);
    EXPECT_DOUBLE_EQ(g_AxisParams[0].RmOffset, 3000.0);
}

TEST_F(OfflineCloseTest, APositionShiftTypedOnTheLimitsPageReadsBack) {
    Show(kNodeEncoder);
    Reshow(kNodeFirstLimits);
    Page2().setItemText(IDC_LIMITS_POS_SHIFT, "1,25");
    Show(kNodeConnect);
    ASSERT_DOUBLE_EQ(g_AxisParams[0].PosShift, 1.25);
    const std::string before = ImageFile("before.ini");
    EXPECT_EQ(ImageAfterClose(), before);
    EXPECT_DOUBLE_EQ(g_AxisParams[0].PosShift, 1.25);
}

TEST_F(OfflineCloseTest, ACopiedAxisReadsBack) {
    g_AxisParams[1].Vel = 7.0;
    g_AxisParams[1].CalibOffset = 0.5;
    // The X page is filled before the copy and still shows X's old values afterwards; the close
    // must not bring them back.
    Reshow(kNodeFirstAxis);
    Show(kNodeFirstLimits + 1);
    ui::prompter().scriptPopup(32804);  // Y onto X
    Click(Page2(), IDC_LIMITS_COPY);
    ASSERT_EQ(g_AxisParams[0].Vel, 7.0);
    Show(kNodeConnect);
    const std::string before = ImageFile("before.ini");
    EXPECT_EQ(ImageAfterClose(), before);
    EXPECT_EQ(g_AxisParams[0].Vel, 7.0);
    EXPECT_EQ(g_AxisParams[0].CalibOffset, 0.5);
}

// What is typed on the page shown is kept by the close too.
TEST_F(OfflineCloseTest, ThePageShownIsStoredAtTheClose) {
    Reshow(kNodeFirstLimits + 2);
    Page2().setItemText(IDC_LIMITS_POS_SHIFT, "-0.75");
    // No other page is selected before the close, so the close itself has to store the typed
    // value. The returned image is not needed.
    ImageAfterClose();
    EXPECT_DOUBLE_EQ(g_AxisParams[2].PosShift, -0.75);
}

TEST_F(AxisSetupPageTest, ScreenshotsInThreeLanguages) {
    const char* languages[] = {"en", "de", "fr"};
    const QDir out(QCoreApplication::applicationDirPath());
    // The regulator fields and the current label are empty or hidden without these two values and
    // would be missing from the pictures.
    g_FeatCurrentLoop = 1;
    g_AxisParams[0].MaxCur = 1.8;
    // The index is both the value of g_Language and the place of the file suffix, so the order of
    // the two must agree.
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        const std::string suffix = std::string(languages[language]) + ".png";
        // The pages are entered again after the language change, so that they are filled in the
        // new language before the picture is taken.
        Reshow(kNodeFirstAxis);
        EXPECT_TRUE(
            dlg_->grab().toImage().save(out.filePath(QString::fromStdString("axis_setup_" + suffix))));
        Reshow(kNodeFirstLimits);
        EXPECT_TRUE(
            dlg_->grab().toImage().save(out.filePath(QString::fromStdString("axis_limits_" + suffix))));
        CDialogSwLimits dialog(&Page2());
        dialog.ShowLimits();
        // The texts differ in length between the languages, so the dialog is fitted to its
        // contents before it is grabbed. The pictures are saved beside the test program, and only
        // the saving is checked, not what they show.
        dialog.adjustSize();
        EXPECT_TRUE(
            dialog.grab().toImage().save(out.filePath(QString::fromStdString("soft_limits_" + suffix))));
    }
}

}  // namespace
