// The Manual Move page in the offscreen main window, without a controller: captions, axis
// selection, the cursor joystick's arrows, values and keys, limit markers, the refusal
// while CAL or RM runs, the home position dialog, and screenshots in three languages.
#include "pages/tools/manual_move_page.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <string>
#include <vector>

#include "app/page_tree_plan.h"
#include "common/event_pump.h"
#include "common/key_press.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "main_window_fixture.h"
#include "pages/tools/home_pos_dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/prompter.h"
#include "platform/ui/ui_thread.h"
#include "sync/position_units.h"

namespace {

// The page under test is the global g_Dialog1 and its inputs are globals too, so the tests write
// the globals, call RefreshPage or a handler, and then read the controls back. Globals outlive a
// test, which is why the settings are reset at both ends.
class ManualMovePage : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The reset has to come before Start, because the window is built from the axis parameters
        // it finds then.
        ResetSettings();
        Start();
        FullyEquipped();
        EnableTreeAndRebuild();
        dlg_->SelectNode(kNodeManualMove);
        // Page() dereferences the window of g_Dialog1, so a test must not go on if the page did
        // not become the current one.
        ASSERT_EQ(g_CurrentPage, &g_Dialog1);
    }
    void TearDown() override {
        // The window goes first and the settings are reset afterwards, so nothing written to them
        // during the teardown can reach the next test.
        MainWindowTest::TearDown();
        ResetSettings();
        // ResetSettings leaves the language alone, so a test that switches it relies on this line.
        g_Language = 0;
    }

    // Two fields of g_Settings are put back one by one while the rest of that structure stays as
    // it is. A test that changes any other global has to restore it itself, as the function key
    // test does with g_FKeys.
    static void ResetSettings() {
        g_ManualMoveSettings = ManualMoveSettings{};
        g_Settings.LeftHandCursor = 0;
        g_Settings.AbortOnDlgChange = 0;
        ResetParameterImage(-1);
        g_FeatSpeedCommand = 0;
        g_ZAxisOnly = 0;
    }

    static ui::Page& Page() { return *g_Dialog1.Window(); }
    static std::string Text(int id) { return Page().itemText(id); }

    // Makes the boxes match the list exactly: {0, 2} leaves X and Z ticked and clears Y and A. It
    // relies on the four box ids being consecutive, and calls OnAxisCheck once at the end so that
    // the page takes over the finished set rather than the steps in between.
    static void CheckAxes(std::initializer_list<int> axes) {
        for (int axis = 0; axis < 4; ++axis) Page().check(IDC_MM_CHECK_X + axis, false);
        for (int axis : axes) Page().check(IDC_MM_CHECK_X + axis, true);
        g_Dialog1.OnAxisCheck();
    }

    // The picture lands beside the test executable. Both checks are EXPECTs, so one failed picture
    // does not stop the remaining ones.
    static void Save(QWidget& widget, const std::string& name) {
        const QImage shot = widget.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(
            shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromStdString(name))));
    }
};

TEST_F(ManualMovePage, CaptionsNameThePresentAxesAndTheirUnits) {
    // With two axes, index 2 lies beyond the count. Its Dimension is set all the same, to show
    // that an absent axis gets "--" and no unit whatever its parameters say.
    g_AxisCount = 2;
    g_AxisParams[1].Dimension = 1;
    g_AxisParams[2].Dimension = 3;
    g_Dialog1.RefreshPage();
    const char* checks[] = {"X", "Y", "--", "--"};
    const char* units[] = {"mm", "µm", "", ""};
    for (int axis = 0; axis < 4; ++axis) {
        EXPECT_EQ(Text(IDC_MM_CHECK_X + axis), checks[axis]);
        EXPECT_EQ(Text(IDC_MM_UNIT_X + axis), units[axis]);
    }
    // Y is still within the axis count here, but the caption also needs Active, so its box falls
    // back to "--". GetAxisSelection differs in this, as a later test shows.
    g_AxisParams[1].Active = 0;
    g_Dialog1.RefreshPage();
    EXPECT_EQ(Text(IDC_MM_CHECK_X + 1), "--");
    EXPECT_EQ(Text(IDC_MM_GROUP_POSITIONING), "Positioning");
    EXPECT_EQ(Text(IDC_MOVE_HOME), "> Home ...");
    EXPECT_EQ(Text(IDC_CAL_RM_SEQUENCE), "CAL / RM\nSequence");
    EXPECT_EQ(Text(IDC_EDIT_HOME), "Edit Home");
    EXPECT_EQ(Text(IDC_JOY_GROUP), "Cursor-Joystick Function");
    g_Language = 1;
    g_Dialog1.RefreshPage();
    EXPECT_EQ(Text(IDC_MM_GROUP_POSITIONING), "Positionieren");
    EXPECT_EQ(Text(IDC_SET_ZERO), "Nullpunkt");
    EXPECT_EQ(Text(IDC_JOY_GROUP), "Tasten-Joystick Funktion");
    EXPECT_EQ(Text(IDC_JOY_CONTINUOUS), "Konstant");
    g_Language = 2;
    g_Dialog1.RefreshPage();
    EXPECT_EQ(Text(IDC_POS_TO_HOME), "Lire Home");
    EXPECT_EQ(Text(IDC_JOY_CONTINUOUS), "Continu");
}

TEST_F(ManualMovePage, ShowingThePageSetsUpTheMainWindowAndHidingItPutsTheToggleAway) {
    EXPECT_EQ(g_PollState, 1);
    EXPECT_TRUE(dlg_->isItemShown(IDC_JOYSTICK));
    EXPECT_TRUE(dlg_->isItemEnabled(IDC_STOP));
    EXPECT_EQ(g_SidePanelType, kDisplayLive);
    // Two outcomes pass: the focus is on the up arrow, or the application has no focus widget at
    // all, which can happen when an offscreen window is not activated.
    EXPECT_EQ(Page().focusedItem() == IDC_ARROW_UP || QApplication::focusWidget() == nullptr, true);
    dlg_->SelectNode(kNodeConnect);
    EXPECT_FALSE(dlg_->isItemShown(IDC_JOYSTICK));
}

TEST_F(ManualMovePage, TheSelectionHoldsTheCheckedAxesThatArePresent) {
    // Z is ticked below although only two axes are present. The mask has one bit per axis starting
    // with X at bit 0, so X and Y give 0x3 and the tick of Z is left out.
    g_AxisCount = 2;
    g_Dialog1.RefreshPage();
    CheckAxes({0, 1, 2});
    Page().setItemText(IDC_MM_TARGET_X, "1,5");
    Page().setItemText(IDC_MM_TARGET_X + 1, "");
    Page().setItemText(IDC_MM_TARGET_X + 2, "-2.25");
    Page().setItemText(IDC_MM_TARGET_X + 3, "abc");
    // The nines show that all four entries are overwritten, also those of axes outside the mask.
    // An empty field and "abc" both give 0, and a comma is read as the decimal point.
    double targets[4] = {9, 9, 9, 9};
    EXPECT_EQ(g_Dialog1.GetAxisSelection(targets), 0x3);
    EXPECT_DOUBLE_EQ(targets[0], 1.5);
    EXPECT_DOUBLE_EQ(targets[1], 0.0);
    EXPECT_DOUBLE_EQ(targets[2], -2.25);
    EXPECT_DOUBLE_EQ(targets[3], 0.0);
    // The tick of Z was kept while the axis was absent, so raising the count brings it into the
    // mask, 0x7, without a refresh or a new click. Passing nullptr asks for the mask alone.
    g_AxisCount = 4;
    EXPECT_EQ(g_Dialog1.GetAxisSelection(nullptr), 0x7);
    // Active is not consulted.
    g_AxisParams[0].Active = 0;
    EXPECT_EQ(g_Dialog1.GetAxisSelection(nullptr), 0x7);
    EXPECT_EQ(g_ManualMoveSettings.Ena[2], 1);
}

TEST_F(ManualMovePage, TargetsStartAtZeroWithTheUnitsDecimals) {
    // The window was built with every axis in mm.
    for (int axis = 0; axis < 4; ++axis) EXPECT_EQ(Text(IDC_MM_TARGET_X + axis), "0.0000");
}

// One row holds the globals to set and what the page must then show. The arrays are indexed by
// axis in the order X, Y, Z, A.
struct ArrowCase {
    const char* name;
    int axisCount;
    int ena[4];
    int joystickDir[4];
    // Chosen through CurJoyType: true stands for steps, false for continuous jogging. Stepping
    // does not need a joystick direction, so the same axes can be blocked in one mode and usable
    // in the other.
    bool steps;
    int shortCommand;
    unsigned type;
    int zOnly;
    int leftHand;
    // Pictures of the right, up, Z-up, A-up and up-right arrows.
    int right, up, zUp, aUp, upRight;
    // What AxisUsable must return for each axis; an axis that is unchecked, absent or blocked
    // gives false alike.
    bool usable[4];
    // The info line names only checked and present axes that are blocked by their direction. In
    // the first row A has direction 0 too, but it is neither present nor checked, so the text
    // stays empty.
    const char* info;
};

// With the right-hand keys, right shows 143 if X is usable and 326 if not, up shows 142 or 327 by
// Y, and the diagonal shows 140 only when both are usable, otherwise 329. Z-up tells more apart:
// 142 usable, 327 present but unchecked, 163 absent or blocked. The left-hand setting changes the
// right, up and Z-up pictures, but not those of A-up and the diagonal.
TEST_F(ManualMovePage, ArrowsFollowTheAxesAndTheirJoystickDirection) {
    const char* yBlocked = "Cursor-Joystick Y is disabled because the HDI joydir is set to 0.";
    // clang-format off
    const ArrowCase cases[] = {
        {"two axes, X only", 2, {1, 0, 0, 0}, {2, 2, 2, 0}, false, 0, 0x1000100, 0, 0,
         143, 327, 163, 163, 329, {true, false, false, false}, ""},
        {"Y without joystick direction", 4, {1, 1, 1, 1}, {2, 0, 2, 2}, false, 0, 0x1000100, 0, 0,
         143, 327, 142, 142, 329, {true, false, true, true}, yBlocked},
        {"the same in steps", 4, {1, 1, 1, 1}, {2, 0, 2, 2}, true, 0, 0x1000100, 0, 0,
         143, 142, 142, 142, 140, {true, true, true, true}, ""},
        {"the same with the short command", 4, {1, 1, 1, 1}, {2, 0, 2, 2}, false, 1, 0x1000100, 0, 0,
         143, 142, 142, 142, 140, {true, true, true, true}, ""},
        {"a model that ignores the direction, but not for A", 4, {1, 1, 1, 1}, {0, 0, 0, 0}, false, 0, 0x40, 0, 0,
         143, 142, 142, 327, 140, {true, true, true, false},
         "Cursor-Joystick A is disabled because the HDI joydir is set to 0."},
        {"Z blocked shows no arrows", 4, {1, 1, 1, 1}, {2, 2, 0, 2}, false, 0, 0x1000100, 0, 0,
         143, 142, 163, 142, 140, {true, true, false, true},
         "Cursor-Joystick Z is disabled because the HDI joydir is set to 0."},
        {"X, Y and Z blocked", 4, {1, 1, 1, 1}, {0, 0, 0, 2}, false, 0, 0x1000100, 0, 0,
         326, 327, 163, 142, 329, {false, false, false, true},
         "Cursor-Joystick X Y Z is disabled because the HDI joydir is set to 0."},
        {"left hand", 4, {1, 1, 1, 1}, {2, 2, 2, 2}, false, 0, 0x1000100, 0, 1,
         443, 444, 445, 142, 140, {true, true, true, true}, ""},
        {"Z only", 4, {1, 1, 1, 1}, {2, 2, 2, 2}, false, 0, 0x1000100, 1, 0,
         326, 327, 142, 163, 329, {false, false, true, false}, ""},
        {"three axes", 3, {1, 1, 1, 1}, {2, 2, 2, 2}, false, 0, 0x1000100, 0, 0,
         143, 142, 142, 163, 140, {true, true, true, false}, ""},
        {"Z present but not checked", 4, {1, 1, 0, 1}, {2, 2, 2, 2}, false, 0, 0x1000100, 0, 0,
         143, 142, 327, 142, 140, {true, true, false, true}, ""},
    };
    // clang-format on
    for (const ArrowCase& c : cases) {
        // Names the row in a failure message, since the assertions below are shared by all rows.
        SCOPED_TRACE(c.name);
        g_AxisCount = c.axisCount;
        g_FeatSpeedCommand = c.shortCommand;
        g_ControllerType = c.type;
        g_ZAxisOnly = c.zOnly;
        g_Settings.LeftHandCursor = c.leftHand;
        g_ManualMoveSettings.CurJoyType = c.steps ? 1 : 0;
        // All the inputs listed in the struct are written for each row, so no row inherits one of
        // them from the row before.
        for (int axis = 0; axis < 4; ++axis) {
            g_ManualMoveSettings.Ena[axis] = c.ena[axis];
            g_AxisParams[axis].JoystickDir = c.joystickDir[axis];
        }
        // The refresh has to wait until the whole row is in place, because the pictures and the
        // info line depend on several of these globals together.
        g_Dialog1.RefreshPage();
        EXPECT_EQ(g_Dialog1.PictureShown(IDC_ARROW_RIGHT), c.right);
        EXPECT_EQ(g_Dialog1.PictureShown(IDC_ARROW_UP), c.up);
        EXPECT_EQ(g_Dialog1.PictureShown(IDC_ARROW_Z_UP), c.zUp);
        EXPECT_EQ(g_Dialog1.PictureShown(IDC_ARROW_A_UP), c.aUp);
        EXPECT_EQ(g_Dialog1.PictureShown(IDC_ARROW_UP_RIGHT), c.upRight);
        for (int axis = 0; axis < 4; ++axis) EXPECT_EQ(g_Dialog1.AxisUsable(axis), c.usable[axis]) << axis;
        EXPECT_EQ(Text(IDC_JOY_INFO), c.info);
    }
}

TEST_F(ManualMovePage, ABlockedAxisKeepsItsTargetButNotItsSpeed) {
    // Y is checked but blocked for cursor jogging: its target stays editable and its speed field
    // is locked. A is unchecked below, and that locks both of its fields.
    g_AxisParams[1].JoystickDir = 0;
    g_ManualMoveSettings.Ena[2] = 1;
    g_ManualMoveSettings.Ena[3] = 0;
    g_Dialog1.RefreshPage();
    EXPECT_TRUE(Page().isItemEnabled(IDC_MM_TARGET_X + 1));
    EXPECT_FALSE(Page().isItemEnabled(IDC_JOY_SPEED_X + 1));
    EXPECT_TRUE(Page().isItemEnabled(IDC_JOY_SPEED_X));
    EXPECT_FALSE(Page().isItemEnabled(IDC_MM_TARGET_X + 3));
    EXPECT_FALSE(Page().isItemEnabled(IDC_JOY_SPEED_X + 3));
    g_Language = 1;
    g_Dialog1.RefreshPage();
    EXPECT_EQ(Text(IDC_JOY_INFO),
              "Tasten-Joystick für Y ist nicht verfügbar, da die HDI joydir auf 0 gesetzt ist.");
    g_Language = 2;
    g_Dialog1.RefreshPage();
    // The French setting expects the English sentence here, unlike the captions that do change
    // with language 2.
    EXPECT_EQ(Text(IDC_JOY_INFO), "Cursor-Joystick Y is disabled because the HDI joydir is set to 0.");
}

TEST_F(ManualMovePage, AnyKeyLocksTheEditsTypingWouldJog) {
    g_ManualMoveSettings.Ena[2] = g_ManualMoveSettings.Ena[3] = 1;
    // AnyKey is set before the first refresh, yet the target stays editable, because CurJoyKeys is
    // still 0. Both must be set before typing counts as jogging.
    g_ManualMoveSettings.AnyKey = 2;
    g_Dialog1.RefreshPage();
    EXPECT_EQ(Text(IDC_JOY_GROUP), "Cursor-Joystick Function");
    EXPECT_TRUE(Page().isItemEnabled(IDC_MM_TARGET_X));
    Page().check(IDC_JOY_KEYS, true);
    g_Dialog1.OnKeyCheck();
    EXPECT_EQ(g_ManualMoveSettings.CurJoyKeys, 1);
    EXPECT_EQ(Text(IDC_JOY_GROUP), "Cursor-Joystick Function: AnyKey active!");
    // Text typed into a target would now move the axis, so the targets of X, Y and Z are locked.
    // Their speed fields stay open.
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_FALSE(Page().isItemEnabled(IDC_MM_TARGET_X + axis)) << axis;
        EXPECT_TRUE(Page().isItemEnabled(IDC_JOY_SPEED_X + axis)) << axis;
    }
    // A the other way round.
    EXPECT_TRUE(Page().isItemEnabled(IDC_MM_TARGET_X + 3));
    EXPECT_FALSE(Page().isItemEnabled(IDC_JOY_SPEED_X + 3));
}

TEST_F(ManualMovePage, SpeedsAndStepsAreShownAsTheyAreStored) {
    ManualMoveSettings& s = g_ManualMoveSettings;
    // Showing a value also rounds the stored one: 10.126 appears as "10.1" and CurJoySpeed[0] is
    // 10.1 afterwards. The small 0.05 keeps its second decimal, and zero is shown as a bare "0".
    s.CurJoySpeed[0] = 10.126;
    s.CurJoySpeed[1] = 0.05;
    s.CurJoySpeed[2] = 0.0;
    s.CurJoySpeed[3] = 2.0;
    s.CurJoyStep[0] = 1.23456;
    s.CurJoyStep[1] = 0.5;
    // With Dimension 1 speeds are given in mm/s while steps are given in µm, so the two unit
    // checks for X differ by design.
    g_AxisParams[0].Dimension = 1;
    g_AxisParams[3].Dimension = 3;
    g_Dialog1.RefreshPage();
    EXPECT_EQ(Text(IDC_JOY_SPEED_X), "10.1");
    EXPECT_DOUBLE_EQ(s.CurJoySpeed[0], 10.1);
    EXPECT_EQ(Text(IDC_JOY_SPEED_X + 1), "0.05");
    EXPECT_EQ(Text(IDC_JOY_SPEED_X + 2), "0");
    EXPECT_EQ(Text(IDC_JOY_SPEED_X + 3), "2.0");
    EXPECT_EQ(Text(IDC_JOY_UNIT_X), "mm/s");
    EXPECT_EQ(Text(IDC_JOY_UNIT_X + 3), "deg/s");
    EXPECT_EQ(s.CurJoyType, 0);

    Page().check(IDC_JOY_STEPS, true);
    // Switches the shared edit fields from the speeds to the steps. The decimals now follow the
    // axis unit: X in µm has one, so 1.23456 becomes "1.2" and is stored as 1.2, while Y in mm has
    // four and shows "0.5000".
    g_Dialog1.ShowCursorJoystickValues();
    EXPECT_EQ(s.CurJoyType, 1);
    EXPECT_EQ(Text(IDC_JOY_SPEED_X), "1.2");
    EXPECT_DOUBLE_EQ(s.CurJoyStep[0], 1.2);
    EXPECT_EQ(Text(IDC_JOY_SPEED_X + 1), "0.5000");
    EXPECT_EQ(Text(IDC_JOY_UNIT_X), "µm");
    EXPECT_EQ(Text(IDC_JOY_UNIT_X + 3), "deg");
    // Typing goes into the set shown.
    Page().setItemText(IDC_JOY_SPEED_X + 1, "0,75");
    EXPECT_DOUBLE_EQ(s.CurJoyStep[1], 0.75);
    EXPECT_DOUBLE_EQ(s.CurJoySpeed[1], 0.05);
}

TEST_F(ManualMovePage, TheOlderFamilyJogsInStepsOnly) {
    // For this controller type the refresh itself moves the selection to steps and updates
    // CurJoyType, even though the default was continuous.
    g_ControllerType = 1;
    g_Dialog1.RefreshPage();
    EXPECT_FALSE(Page().isItemEnabled(IDC_JOY_CONTINUOUS));
    EXPECT_TRUE(Page().isChecked(IDC_JOY_STEPS));
    EXPECT_EQ(g_ManualMoveSettings.CurJoyType, 1);
}

TEST_F(ManualMovePage, LimitMarkersShowTheSwitchesOfPresentAxes) {
    const int markers[] = {IDC_MARK_X_LEFT,  IDC_MARK_X_RIGHT, IDC_MARK_Y_LOWER, IDC_MARK_Y_UPPER,
                           IDC_MARK_Z_LOWER, IDC_MARK_Z_UPPER, IDC_MARK_A_LOWER, IDC_MARK_A_UPPER};
    // Collects the visible markers in the order of the array above, so the expected vectors must
    // be written in that order too.
    const auto shown = [&] {
        std::vector<int> ids;
        for (int id : markers) {
            if (Page().isItemShown(id)) ids.push_back(id);
        }
        return ids;
    };
    EXPECT_TRUE(shown().empty());
    // Bits 0 to 3 are the left or lower switches of X, Y, Z and A, and bits 8 to 11 the right or
    // upper ones. 0x201 has bits 0 and 9 set, which gives X left and Y upper.
    g_Dialog1.OnSwitchState(0x201);
    EXPECT_EQ(shown(), (std::vector<int>{IDC_MARK_X_LEFT, IDC_MARK_Y_UPPER}));
    // 0xC0C sets bits 2, 3, 10 and 11, both ends of Z and A. The added 0xF0 must have no effect.
    // The earlier X and Y markers disappear because each report replaces the one before.
    g_Dialog1.OnSwitchState(0xC0C | 0xF0);
    EXPECT_EQ(shown(),
              (std::vector<int>{IDC_MARK_Z_LOWER, IDC_MARK_Z_UPPER, IDC_MARK_A_LOWER, IDC_MARK_A_UPPER}));
    g_AxisCount = 2;
    // Bits 2 and 10 belong to Z, which is absent with two axes. With three axes the next report
    // loses both bits of A, and only X right, bit 8, remains.
    g_Dialog1.OnSwitchState(0x404);
    EXPECT_TRUE(shown().empty());
    g_AxisCount = 3;
    g_Dialog1.OnSwitchState(0x808 | 0x100);
    EXPECT_EQ(shown(), (std::vector<int>{IDC_MARK_X_RIGHT}));
    // Showing the page hides them until the next report.
    dlg_->SelectNode(kNodeConnect);
    dlg_->SelectNode(kNodeManualMove);
    EXPECT_TRUE(shown().empty());
}

TEST_F(ManualMovePage, TheMarkersFrameTheArrows) {
    const QRect upLeft = Page().itemRect(IDC_ARROW_UP_LEFT);
    const QRect upRight = Page().itemRect(IDC_ARROW_UP_RIGHT);
    const QRect downLeft = Page().itemRect(IDC_ARROW_DOWN_LEFT);
    const QRect yBar = Page().itemRect(IDC_MARK_Y_UPPER);
    // The bars lie one pixel inside the outer edges of the corner arrows, so a change to the arrow
    // layout has to move the bars with it.
    EXPECT_EQ(yBar.left(), upLeft.left() + 1);
    EXPECT_EQ(yBar.right(), upRight.right() - 1);
    const QRect xBar = Page().itemRect(IDC_MARK_X_RIGHT);
    EXPECT_EQ(xBar.top(), upLeft.top() + 1);
    EXPECT_EQ(xBar.bottom(), downLeft.bottom() - 1);
    // Z and A are compared by the offset between marker and arrow, which holds wherever the two
    // columns are placed.
    EXPECT_EQ(Page().itemRect(IDC_MARK_A_UPPER).left() - Page().itemRect(IDC_ARROW_A_UP).left(),
              Page().itemRect(IDC_MARK_Z_UPPER).left() - Page().itemRect(IDC_ARROW_Z_UP).left());
}

TEST_F(ManualMovePage, MoveButtonsRefuseWhileCalOrRmIsDown) {
    for (int runButton : {IDC_CAL, IDC_RM}) {
        Page().check(runButton, true);
        std::string during;
        // The "><" caption exists only while the click is being handled, so it is read by a call
        // queued beforehand. The handler must let queued calls run before it restores the caption;
        // otherwise the string stays empty and the check fails. The call refers to a local
        // variable and so has to run within this pass.
        ui::postCall([&] { during = Text(IDC_MOVE_RELATIVE); });
        Page().itemAs<QPushButton>(IDC_MOVE_RELATIVE)->click();
        EXPECT_EQ(during, "><");
        EXPECT_EQ(Text(IDC_MOVE_RELATIVE), "> Relative");
        // Released again so that the second pass tests RM alone.
        Page().check(runButton, false);
    }
}

TEST_F(ManualMovePage, WithoutAControllerArrowsAndKeysMoveNothing) {
    g_Connected = 0;
    g_ManualMoveSettings.CurJoyKeys = 1;
    g_Dialog1.RefreshPage();
    // The cursor is put on an arrow so that the refusal below comes from the missing connection
    // and not from pointing at nothing.
    ui::setCursorPos(Page().itemScreenRect(IDC_ARROW_RIGHT).center());
    g_Dialog1.StartCursorJoystickMove();
    EXPECT_EQ(g_Dialog1.PressedArrow(), 0);
    // A jog key is still taken by the page.
    EXPECT_TRUE(g_Dialog1.OnKeyDown(ui::VK_RIGHT, 0));
    EXPECT_EQ(g_Dialog1.PressedArrow(), 0);
    // No arrow was pressed by the key, so its release is not taken by the page either.
    EXPECT_FALSE(g_Dialog1.OnKeyUp(ui::VK_RIGHT));
}

TEST_F(ManualMovePage, KeysOfTheMainWindowPassThePage) {
    g_ManualMoveSettings.CurJoyKeys = 1;
    // AnyKey 1 turns otherwise unassigned keys into the right arrow, which makes this the hardest
    // setting for the main window's keys. F5, Escape and Alt+S still return false and travel on,
    // whereas F1 and Alt+Q are taken as jog keys.
    g_ManualMoveSettings.AnyKey = 1;
    g_Dialog1.RefreshPage();
    EXPECT_FALSE(g_Dialog1.OnKeyDown(ui::VK_F1 + 4, 0));
    EXPECT_FALSE(g_Dialog1.OnKeyDown(ui::VK_ESCAPE, 0));
    EXPECT_FALSE(g_Dialog1.OnKeyDown('S', ui::kKeyAlt));
    EXPECT_TRUE(g_Dialog1.OnKeyDown(ui::VK_F1, 0));
    EXPECT_TRUE(g_Dialog1.OnKeyDown('Q', ui::kKeyAlt));
}

TEST_F(ManualMovePage, AFunctionKeyPassesThePageAndSetsTheJoystickSpeedsShownOnIt) {
    g_ManualMoveSettings.CurJoyKeys = 1;
    g_ManualMoveSettings.AnyKey = 1;
    g_Dialog1.RefreshPage();
    // Record 4 belongs to F4, so the index is the number on the key. The copy is written back at
    // the end, and the checks in between are EXPECTs because an ASSERT would return before that.
    const FKeyRecord saved = g_FKeys[4];
    g_FKeys[4].FKeyType = 2;  // cursor-joystick speeds
    g_FKeys[4].KeyJSVel[0] = 7.5;
    // The key is sent to a control instead of calling OnKeyDown, so the test covers the whole way
    // from the page to the main window and back to the speed fields. Events are then pumped until
    // the field shows the new value.
    PressKey(Page().item(IDC_ARROW_UP), Qt::Key_F4);
    EXPECT_TRUE(pumpUntil([] { return Text(IDC_JOY_SPEED_X) == "7.5"; }));
    EXPECT_EQ(g_ManualMoveSettings.CurJoySpeed[0], 7.5);
    g_FKeys[4] = saved;
}

// JogArrowForKey gets all it needs as arguments, so this test needs neither the window nor the
// fixture.
TEST(JogArrowForKey, KeysSelectTheirArrows) {
    struct Case {
        ui::WParam key;
        bool leftHand;
        // The number selects the axis and the sign the direction: 1 is right, -1 left, 2 up and -2
        // down. Other values, such as 0 and 3 in the table, select no arrow.
        int anyKey;
        // Zero means that the key moves nothing.
        int arrow;
    };
    const Case cases[] = {
        {ui::VK_RIGHT, false, 0, IDC_ARROW_RIGHT},
        {ui::VK_NUMPAD0 + 6, false, 0, IDC_ARROW_RIGHT},
        {ui::VK_LEFT, false, 0, IDC_ARROW_LEFT},
        {ui::VK_NUMPAD0 + 4, false, 0, IDC_ARROW_LEFT},
        {ui::VK_UP, false, 0, IDC_ARROW_UP},
        {ui::VK_NUMPAD0 + 8, false, 0, IDC_ARROW_UP},
        {ui::VK_DOWN, false, 0, IDC_ARROW_DOWN},
        {ui::VK_NUMPAD0 + 2, false, 0, IDC_ARROW_DOWN},
        {ui::VK_NUMPAD0 + 9, false, 0, IDC_ARROW_UP_RIGHT},
        {ui::VK_NUMPAD0 + 3, false, 0, IDC_ARROW_DOWN_RIGHT},
        {ui::VK_NUMPAD0 + 1, false, 0, IDC_ARROW_DOWN_LEFT},
        {ui::VK_NUMPAD0 + 7, false, 0, IDC_ARROW_UP_LEFT},
        {ui::VK_PRIOR, false, 0, IDC_ARROW_Z_UP},
        {ui::VK_NEXT, false, 0, IDC_ARROW_Z_DOWN},
        {'D', true, 0, IDC_ARROW_RIGHT},
        {'A', true, 0, IDC_ARROW_LEFT},
        {'W', true, 0, IDC_ARROW_UP},
        {'S', true, 0, IDC_ARROW_DOWN},
        {'R', true, 0, IDC_ARROW_Z_UP},
        {'F', true, 0, IDC_ARROW_Z_DOWN},
        // Without the left-hand setting the letters are nobody's, not even AnyKey's.
        {'D', false, 1, 0},
        {'A', false, 2, 0},
        {'Q', false, 1, IDC_ARROW_RIGHT},
        {'Q', false, 2, IDC_ARROW_UP},
        {'Q', false, -1, IDC_ARROW_LEFT},
        {'Q', false, -2, IDC_ARROW_DOWN},
        {'Q', false, 3, 0},
        {'Q', false, 0, 0},
        {ui::VK_SPACE, false, 2, IDC_ARROW_UP},
        {ui::VK_RETURN, false, 1, IDC_ARROW_RIGHT},
        {ui::VK_SHIFT, false, -1, IDC_ARROW_LEFT},
        {ui::VK_CLEAR, false, -2, IDC_ARROW_DOWN},
        {ui::VK_F1, false, 1, IDC_ARROW_RIGHT},
        {ui::VK_NUMPAD0 + 5, false, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JogArrowForKey(c.key, c.leftHand, c.anyKey), c.arrow) << c.key << " " << c.anyKey;
}

// The command texts, with the globals as the cases set them.
class CursorCommands : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        ResetParameterImage(-1);
        g_ManualMoveSettings = ManualMoveSettings{};
        g_AxisCount = 2;
        // This is the type whose axes are blocked by a joystick direction of 0 in the arrow table,
        // so the speed command has to send 0 for them as well.
        g_ControllerType = 0x1000100;
        g_FeatSpeedCommand = 0;
    }
    void TearDown() override {
        ProgramTest::TearDown();
        ResetParameterImage(-1);
        g_ManualMoveSettings = ManualMoveSettings{};
        g_FeatSpeedCommand = 0;
    }
};

TEST_F(CursorCommands, TheSpeedCommandCarriesOneValuePerAxis) {
    const double values[4] = {1.25, -0.5, 3.0, 0.001};
    // The values are matched to axes by position, two for two axes. An unchecked axis therefore
    // sends 0 in its place instead of being left out, which would shift the values after it.
    EXPECT_EQ(CursorSpeedCommand(values), "!speed 1.25 -0.5\r");
    g_ManualMoveSettings.Ena[1] = 0;
    EXPECT_EQ(CursorSpeedCommand(values), "!speed 1.25 0\r");
    g_FeatSpeedCommand = 1;
    EXPECT_EQ(CursorSpeedCommand(values), "sp 1.25 0\r");
    // The stop text has four zeros although two axes are set. Only its prefix follows
    // g_FeatSpeedCommand.
    EXPECT_STREQ(CursorStopCommand(), "sp 0 0 0 0\r");
    g_FeatSpeedCommand = 0;
    EXPECT_STREQ(CursorStopCommand(), "!speed 0 0 0 0\r");
    g_AxisCount = 4;
    g_ManualMoveSettings.Ena[1] = g_ManualMoveSettings.Ena[2] = g_ManualMoveSettings.Ena[3] = 1;
    // A's joystick direction is 0 by default.
    g_AxisParams[2].JoystickDir = 0;
    EXPECT_EQ(CursorSpeedCommand(values), "!speed 1.25 -0.5 0 0\r");
    // With this type a direction of 0 does not block, so Z and A get their real values, A
    // included. That differs from type 0x40 in the arrow table, where A stays blocked.
    g_ControllerType = 0x80;
    EXPECT_EQ(CursorSpeedCommand(values), "!speed 1.25 -0.5 3 0.001\r");
    // Numbers are written with up to 12 decimals, without an exponent and without trailing zeros.
    // 1e-13 rounds to 0, 2.6e-12 rounds up to 3 in the last place, and 100 keeps its own zeros.
    const double fine[4] = {1.0 / 3.0, 1e-13, 100.0, 2.6e-12};
    EXPECT_EQ(CursorSpeedCommand(fine), "!speed 0.333333333333 0 100 0.000000000003\r");
    g_AxisCount = 0;
    EXPECT_EQ(CursorSpeedCommand(values), "");
}

TEST_F(CursorCommands, SpeedsBecomeMotorRevolutionsPerSecond) {
    struct Case {
        int unit;
        double pitch;
        double gear;
        double value;
        double expected;
    };
    // For units 0, 1, 2 and 4 the speed is value / pitch * gear, for example 2.5 / 2 * 1 = 1.25 or
    // 1 / 0.5 * 2 = 4. Unit 3 first divides the degrees by 360, so 720 gives 2, and the pitch of 2
    // makes that 1. Units 9 and 10 pass the value through. A pitch of 0 gives 0 instead of a
    // division by zero.
    const Case cases[] = {
        {2, 2.0, 1.0, 2.5, 1.25},  {1, 2.0, 1.0, 2.5, 1.25}, {4, 1.0, 4.0, 1.0, 4.0},
        {3, 2.0, 1.0, 720.0, 1.0}, {9, 2.0, 1.0, 2.5, 2.5},  {10, 2.0, 1.0, 2.5, 2.5},
        {2, 0.0, 1.0, 2.5, 0.0},   {0, 0.5, 2.0, 1.0, 4.0},
    };
    for (const Case& c : cases) {
        g_AxisParams[0].Dimension = c.unit;
        g_AxisParams[0].Pitch = c.pitch;
        g_AxisParams[0].Gear = c.gear;
        EXPECT_DOUBLE_EQ(CursorMotorSpeed(0, c.value), c.expected) << c.unit << " " << c.pitch;
    }
}

// The home position dialog on its own.
class HomePosition : public ManualMovePage {};

TEST_F(HomePosition, ShowsEveryAxisWithItsUnitsDecimals) {
    g_AxisCount = 2;
    g_AxisParams[0].Dimension = 1;
    g_ManualMoveSettings.HomePos[0] = 12.34;
    // Axes 2 and 3 lie beyond the count. Their values are still shown, with four decimals, but
    // their unit fields stay empty.
    g_ManualMoveSettings.HomePos[2] = 7.5;
    g_ManualMoveSettings.HomePos[3] = -1.0;
    // The dialog is never run here; ShowValues fills it directly, and a second call is enough to
    // change its language.
    CDialogHomePos dialog(&Page());
    dialog.ShowValues();
    EXPECT_EQ(dialog.itemText(IDC_HOME_X), "12.3");
    EXPECT_EQ(dialog.itemText(IDC_HOME_X + 1), "0.0000");
    EXPECT_EQ(dialog.itemText(IDC_HOME_X + 2), "7.5000");
    EXPECT_EQ(dialog.itemText(IDC_HOME_X + 3), "-1.0000");
    EXPECT_EQ(dialog.itemText(IDC_HOME_UNIT_X), "µm");
    EXPECT_EQ(dialog.itemText(IDC_HOME_UNIT_X + 1), "mm");
    EXPECT_EQ(dialog.itemText(IDC_HOME_UNIT_X + 2), "");
    EXPECT_EQ(dialog.itemText(IDC_HOME_UNIT_X + 3), "");
    EXPECT_EQ(dialog.itemText(IDC_HOME_GROUP), "Home Position");
    g_Language = 2;
    dialog.ShowValues();
    EXPECT_EQ(dialog.itemText(IDC_HOME_OK), "Confirmer");
    EXPECT_EQ(dialog.itemText(IDC_HOME_CANCEL), "Annuler");
}

TEST_F(HomePosition, OkStoresEveryEditAndCancelNothing) {
    g_AxisCount = 2;
    CDialogHomePos dialog(&Page());
    dialog.ShowValues();
    dialog.setItemText(IDC_HOME_X, "1.5");
    dialog.setItemText(IDC_HOME_X + 1, "-3,25");
    dialog.setItemText(IDC_HOME_X + 2, "");
    dialog.setItemText(IDC_HOME_X + 3, "x");
    // Cancel comes first on the same dialog, so the typed texts are still in the fields when OnOK
    // reads them below.
    dialog.OnCancel();
    for (double value : g_ManualMoveSettings.HomePos) EXPECT_EQ(value, 0.0);
    // A value other than the default shows that an unreadable field leaves the stored number
    // alone. A result of 0 would mean it had been taken as zero, as the page does with its
    // targets.
    g_ManualMoveSettings.HomePos[2] = 4.0;
    g_ManualMoveSettings.HomePos[3] = 4.0;
    dialog.OnOK();
    EXPECT_DOUBLE_EQ(g_ManualMoveSettings.HomePos[0], 1.5);
    EXPECT_DOUBLE_EQ(g_ManualMoveSettings.HomePos[1], -3.25);
    // The axes the controller lacks keep their value where the field holds no number.
    EXPECT_DOUBLE_EQ(g_ManualMoveSettings.HomePos[2], 4.0);
    EXPECT_DOUBLE_EQ(g_ManualMoveSettings.HomePos[3], 4.0);
}

// A present axis whose field holds no number, or one beyond any position: OK takes nothing
// and names the field.
TEST_F(HomePosition, OkRefusesAPresentAxisWithoutANumberInRange) {
    g_AxisCount = 2;
    CDialogHomePos dialog(&Page());
    dialog.ShowValues();
    // X holds a valid number and stands before the bad field. Finding HomePos[0] still 0 at the
    // end proves that the fields are checked before any of them is stored.
    dialog.setItemText(IDC_HOME_X, "1.5");
    // 1e999 is too large for a double, yet it must be reported as out of range and not as text
    // that is no number.
    const std::pair<const char*, const char*> cases[] = {
        {"abc", "Home Position, Y: \"abc\" is not a number.\n\nNothing was done. Please enter a number."},
        {"1e999",
         "Home Position, Y: \"1e999\" is outside the range -1000000000 to 1000000000.\n\nNothing was done. "
         "Please enter a number in this range."},
    };
    for (const auto& [text, box] : cases) {
        dialog.setItemText(IDC_HOME_X + 1, text);
        // The answer has to be scripted before OnOK, which opens the message box and waits for it.
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        dialog.OnOK();
        // Guards the call to back(), which needs a message to exist. The last one is read because
        // the message of the first pass may still be in the list.
        ASSERT_FALSE(ui::prompter().messages().empty());
        EXPECT_EQ(ui::prompter().messages().back().text, box);
        EXPECT_EQ(g_ManualMoveSettings.HomePos[0], 0.0);
    }
}

// The open dialog of a modal run, once it shows.
CDialogHomePos* OpenHomeDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // The static_cast rests on the object name alone, so no other top-level widget may use it.
        // Visibility is tested so that a closed dialog that still exists does not count as open.
        if (widget->objectName() == "dialog224" && widget->isVisible())
            return static_cast<CDialogHomePos*>(widget);
    }
    return nullptr;
}

TEST_F(HomePosition, EditHomeRunsTheDialogAndReleasesTheButton) {
    bool seenDown = false;
    // Queued before the click, because the click does not return until the dialog closes. The call
    // runs inside the dialog's own event loop and ends it by pressing OK.
    ui::postCall([&] {
        CDialogHomePos* dialog = OpenHomeDialog();
        ASSERT_NE(dialog, nullptr);
        seenDown = Page().isChecked(IDC_EDIT_HOME);
        dialog->setItemText(IDC_HOME_X + 1, "2,5");
        dialog->itemAs<QPushButton>(IDC_HOME_OK)->click();
    });
    Page().itemAs<QPushButton>(IDC_EDIT_HOME)->click();
    EXPECT_TRUE(seenDown);
    EXPECT_FALSE(Page().isChecked(IDC_EDIT_HOME));
    EXPECT_DOUBLE_EQ(g_ManualMoveSettings.HomePos[1], 2.5);
    EXPECT_EQ(OpenHomeDialog(), nullptr);
}

TEST_F(HomePosition, PosToHomeWithoutAControllerIsJustReleased) {
    g_Connected = 0;
    // A value other than 0 tells "left alone" apart from "overwritten with an empty position".
    g_ManualMoveSettings.HomePos[0] = 3.0;
    Page().itemAs<QPushButton>(IDC_POS_TO_HOME)->click();
    EXPECT_FALSE(Page().isChecked(IDC_POS_TO_HOME));
    EXPECT_EQ(g_ManualMoveSettings.HomePos[0], 3.0);
}

TEST_F(ManualMovePage, ScreenshotsInThreeLanguages) {
    const char* languages[] = {"en", "de", "fr"};
    // Blocks Y so that the pictures include the info line with its longest kind of text, next to
    // mixed units.
    g_AxisParams[1].JoystickDir = 0;
    g_AxisParams[2].Dimension = 3;
    g_ManualMoveSettings.Ena[2] = 1;
    g_ManualMoveSettings.CurJoySpeed[1] = 0.05;
    g_ManualMoveSettings.HomePos[0] = 12.5;
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        // The tree is rebuilt and the page selected again after each language change. The markers
        // have to be set after that, since showing the page hides them.
        EnableTreeAndRebuild();
        dlg_->SelectNode(kNodeManualMove);
        // Every marker, to show where they all go.
        g_Dialog1.OnSwitchState(0xF0F);
        Save(*dlg_, std::string("manual_move_") + languages[language] + ".png");
        CDialogHomePos dialog(&Page());
        dialog.ShowValues();
        Save(dialog, std::string("home_position_") + languages[language] + ".png");
    }
}

}  // namespace
