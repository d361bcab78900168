// The CAL/RM sequence dialog and the speed conversions of the CAL and RM runs: the
// matrices and values it shows, what OK stores and Cancel leaves, the extended mode that
// disables the speeds, and screenshots in three languages.
#include "pages/tools/cal_rm_dialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <string>

#include "app/page_tree_plan.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/cal_rm_run.h"
#include "main_window_fixture.h"
#include "platform/ui/prompter.h"
#include "pages/tools/manual_move_page.h"

namespace {

// Checks a dialog that copies g_ManualMoveSettings into its controls in OnInitDialog and writes
// them back in OnOK, so the tests change the settings before the first call or the controls before
// the second. Each sequence is a grid of check boxes, a row per axis and a column per step, stored
// as one bit mask per step with the row as bit number. The speed conversions and the pitch helpers
// are plain functions and are called without the dialog. As the settings, the parameter image and
// the language are globals, the fixture puts them back after a test.
class CalRmDialog : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        g_ManualMoveSettings = ManualMoveSettings{};
        ResetParameterImage(-1);
        Start();
        FullyEquipped();
        EnableTreeAndRebuild();
        dlg_->SelectNode(kNodeManualMove);
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        g_ManualMoveSettings = ManualMoveSettings{};
        ResetParameterImage(-1);
        // The screenshot test ends in French, while the other tests compare English texts.
        g_Language = 0;
    }

    // The ids run row by row, four to a row: the cell of row 2, step 0 is the base id plus 8.
    static int CalCell(int row, int step) { return IDC_CALRM_CAL_CELL + 4 * row + step; }
};

TEST_F(CalRmDialog, DefaultsShowXInTheFirstAndYInTheSecondCalStep) {
    CDialogCalRm dialog(g_Dialog1.Window());
    dialog.OnInitDialog();
    for (int row = 0; row < 4; ++row) {
        for (int step = 0; step < 4; ++step) {
            // Only these two cells are ticked, which as masks is 1 for the first step and 2 for
            // the second.
            const bool expected = (row == 0 && step == 0) || (row == 1 && step == 1);
            EXPECT_EQ(dialog.isChecked(CalCell(row, step)), expected) << row << " " << step;
            EXPECT_EQ(dialog.isChecked(RmCellId(row, step)), expected) << row << " " << step;
        }
    }
    EXPECT_EQ(dialog.itemText(IDC_CALRM_CAL_GROUP), "Cal Sequence -->");
    EXPECT_EQ(dialog.itemText(IDC_CALRM_RM_GROUP), "RM Sequence -->");
    EXPECT_EQ(dialog.itemText(IDC_CALRM_SPEED_GROUP), "Use special Vel Accel settings:");
    EXPECT_EQ(dialog.windowTitle().toStdString(), " Settings for pressing CAL, RM or Pitch Buttons");
    // Each check box governs its own row of fields: velocities are in use by default and can be
    // edited, accelerations are not.
    EXPECT_TRUE(dialog.isChecked(IDC_CALRM_USE_VEL));
    EXPECT_TRUE(dialog.isItemEnabled(IDC_CALRM_VCAL_X));
    EXPECT_FALSE(dialog.isItemEnabled(IDC_CALRM_ACAL_X));
}

// A velocity shows at least one decimal and an acceleration at least two. More appear where the
// value needs them, but not without limit: 0.125 keeps three, 12.345 is rounded to 12.35.
TEST_F(CalRmDialog, ValuesShowWithTheirMinimumDecimals) {
    g_ManualMoveSettings.VCal[1] = 0.125;
    g_ManualMoveSettings.VCal[2] = 12.345;
    g_ManualMoveSettings.ACal[1] = 0.05;
    g_ManualMoveSettings.ACal[2] = 2.0;
    CDialogCalRm dialog(g_Dialog1.Window());
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.itemText(IDC_CALRM_VCAL_X), "10.0");
    EXPECT_EQ(dialog.itemText(IDC_CALRM_VCAL_X + 1), "0.125");
    EXPECT_EQ(dialog.itemText(IDC_CALRM_VCAL_X + 2), "12.35");
    EXPECT_EQ(dialog.itemText(IDC_CALRM_ACAL_X), "0.50");
    EXPECT_EQ(dialog.itemText(IDC_CALRM_ACAL_X + 1), "0.05");
    EXPECT_EQ(dialog.itemText(IDC_CALRM_ACAL_X + 2), "2.00");
}

// One dialog goes through Cancel, a refused OK and an accepted OK. The edits stay in its controls
// throughout, so the last OK stores what was ticked and typed at the start.
TEST_F(CalRmDialog, OkStoresCellsChecksAndValuesAndCancelNothing) {
    CDialogCalRm dialog(g_Dialog1.Window());
    dialog.OnInitDialog();
    dialog.check(CalCell(2, 0), true);
    dialog.check(CalCell(1, 1), false);
    dialog.check(RmCellId(3, 3), true);
    dialog.check(IDC_CALRM_USE_ACCEL, true);
    // A decimal comma is accepted; the last OK stores this as 12.5.
    dialog.setItemText(IDC_CALRM_VCAL_X, "12,5");
    dialog.setItemText(IDC_CALRM_VCAL_X + 1, "");
    // Also no number, but the message names only the Y velocity, the first bad field.
    dialog.setItemText(IDC_CALRM_ACAL_X + 3, "fast");
    dialog.OnCancel();
    EXPECT_EQ(g_ManualMoveSettings.CalibStep[0], 1);
    EXPECT_EQ(g_ManualMoveSettings.VCal[0], 10.0);
    EXPECT_EQ(g_ManualMoveSettings.UseCalRmAccel, 0);
    // A velocity or acceleration that is no number: OK takes nothing and names the field.
    ui::prompter().scriptAnswer(ui::Answer::Ok);
    dialog.OnOK();
    ASSERT_EQ(ui::prompter().messages().size(), 1u);
    EXPECT_EQ(ui::prompter().messages()[0].text,
              "Use special Vel Accel settings, Velocity, Y: \"\" is not a number.\n\nNothing was done. Please "
              "enter a number.");
    // The cells and the X velocity were valid, yet nothing of them is stored: the fields are
    // checked before the first setting is written.
    EXPECT_EQ(g_ManualMoveSettings.CalibStep[0], 1);
    EXPECT_EQ(g_ManualMoveSettings.VCal[0], 10.0);
    // Zero is a valid entry, unlike an empty field.
    dialog.setItemText(IDC_CALRM_VCAL_X + 1, "0");
    dialog.setItemText(IDC_CALRM_ACAL_X + 3, "0");
    dialog.OnOK();
    const ManualMoveSettings& s = g_ManualMoveSettings;
    // Rows 0 and 2 are ticked in step 0: 1 + 4 = 5. Step 1 lost its only row and becomes 0.
    EXPECT_EQ(s.CalibStep[0], 5);
    EXPECT_EQ(s.CalibStep[1], 0);
    EXPECT_EQ(s.RmStep[3], 8);
    EXPECT_EQ(s.RmStep[1], 2);
    EXPECT_EQ(s.UseCalRmAccel, 1);
    EXPECT_DOUBLE_EQ(s.VCal[0], 12.5);
    EXPECT_EQ(s.VCal[1], 0.0);
    EXPECT_EQ(s.ACal[3], 0.0);
}

TEST_F(CalRmDialog, ExtendedModeDisablesTheSpeedsButOkStillStoresThem) {
    // Extended mode on the first axis alone is enough to disable the speed fields of all four.
    g_AxisParams[0].ExtMode = 1;
    g_ManualMoveSettings.UseCalRmAccel = 1;
    CDialogCalRm dialog(g_Dialog1.Window());
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.itemText(IDC_CALRM_SPEED_GROUP), "[Unavailable: ExtMode uses calvel,rmvel settings]");
    for (int id : {IDC_CALRM_USE_VEL, IDC_CALRM_USE_ACCEL}) EXPECT_FALSE(dialog.isItemEnabled(id));
    for (int axis = 0; axis < 4; ++axis) {
        EXPECT_FALSE(dialog.isItemEnabled(IDC_CALRM_VCAL_X + axis));
        EXPECT_FALSE(dialog.isItemEnabled(IDC_CALRM_ACAL_X + axis));
    }
    EXPECT_TRUE(dialog.isChecked(IDC_CALRM_USE_VEL));
    dialog.setItemText(IDC_CALRM_VCAL_X + 3, "7.5");
    dialog.OnOK();
    EXPECT_EQ(g_ManualMoveSettings.UseCalRmVel, 1);
    EXPECT_EQ(g_ManualMoveSettings.UseCalRmAccel, 1);
    EXPECT_DOUBLE_EQ(g_ManualMoveSettings.VCal[3], 7.5);
}

// The speeds a run sends and the page restores, by the unit the controller uses:
// velocities in motor revolutions per second (by degrees for unit 3), unchanged for units
// 9 and 10; accelerations converted for units 3 and 4 only.
TEST_F(CalRmDialog, SpeedsBecomeControllerUnits) {
    // The second table reuses the velocity field for the acceleration to convert.
    struct Case {
        int unit;
        double gear, pitch, velocity, expected;
    };
    // The result is velocity × gear / pitch: unit 1 gives 5 × 4 / 2 = 10, and unit 3 divides by
    // 360 as well. Gear 3 in the row for unit 10 shows that the gear is left out there.
    const Case velocities[] = {
        {2, 1.0, 2.0, 5.0, 2.5},  {3, 1.0, 2.0, 5.0, 5.0 / 720.0}, {9, 1.0, 2.0, 5.0, 5.0},
        {10, 3.0, 2.0, 5.0, 5.0}, {1, 4.0, 2.0, 5.0, 10.0},        {4, 2.0, 0.5, 1.0, 4.0},
    };
    for (const Case& c : velocities) {
        AxisParams axis;
        axis.Gear = c.gear;
        axis.Pitch = c.pitch;
        EXPECT_DOUBLE_EQ(*ControllerVelocity(c.unit, axis, c.velocity), c.expected) << c.unit;
    }
    // The other way round from the velocities, pitch multiplies and gear divides: unit 4 gives 0.5
    // × 4 × 0.001 / 2 = 0.001, and unit 3 divides that by 360.
    const Case accelerations[] = {
        {3, 2.0, 4.0, 0.5, 0.5 * 4.0 * 0.001 / 720.0},
        {4, 2.0, 4.0, 0.5, 0.5 * 4.0 * 0.001 / 2.0},
        {2, 2.0, 4.0, 0.5, 0.5},
        {9, 2.0, 4.0, 0.5, 0.5},
    };
    for (const Case& c : accelerations) {
        AxisParams axis;
        axis.Gear = c.gear;
        axis.Pitch = c.pitch;
        EXPECT_DOUBLE_EQ(*ControllerAcceleration(c.unit, axis, c.velocity), c.expected) << c.unit;
    }
    // A pitch of zero would be a division by zero, so the result is empty and callers must test it
    // before they use it.
    AxisParams noPitch;
    noPitch.Pitch = 0.0;
    EXPECT_FALSE(ControllerVelocity(2, noPitch, 5.0).has_value());
}

TEST_F(CalRmDialog, ScreenshotsInThreeLanguages) {
    const char* languages[] = {"en", "de", "fr"};
    for (int language = 0; language < 3; ++language) {
        g_Language = language;
        // The German picture shows the extended mode with its speeds disabled.
        g_AxisParams[0].ExtMode = language == 1 ? 1 : 0;
        CDialogCalRm dialog(g_Dialog1.Window());
        dialog.OnInitDialog();
        const QImage shot = dialog.grab().toImage();
        ASSERT_FALSE(shot.isNull());
        // The pictures are written beside the test program and compared with nothing; the test
        // fails only if one is empty or cannot be saved.
        EXPECT_TRUE(shot.save(QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QString("cal_rm_sequence_%1.png").arg(languages[language]))));
    }
}

}  // namespace

namespace {

// A pitch reply given with 6 decimals is asked again with as many decimals as the
// pitch's size asks for.
TEST(MeasurePitch, RepliesAreAskedAgainWithDecimalsByTheirSize) {
    // The counts keep seven significant digits: 1234.5678 has four digits before the point and
    // gets 3 decimals, while 0.000012 has four zeros after it and gets 11. A reply that does not
    // begin with a digit keeps 6.
    const std::pair<const char*, int> cases[] = {
        {"1234.567800", 3}, {"100.000000", 4}, {"12.500000", 5}, {"1.000000", 6}, {"0.000012", 11},
        {"0.000009", 12},   {"0.000500", 10},  {"0.005000", 9},  {"0.050000", 8}, {"0.500000", 7},
        {"-", 6},           {".5", 6},         {"", 6},
    };
    for (const auto& [reply, decimals] : cases) EXPECT_EQ(PitchDecimals(reply), decimals) << reply;
}

TEST(MeasurePitch, PitchesGoBackWithoutTrailingZeros) {
    EXPECT_EQ(PitchCommand(0, 2.0), "!pitch x 2\r");
    EXPECT_EQ(PitchCommand(1, 1.25), "!pitch y 1.25\r");
    // A small pitch must be written out in full, not with an exponent.
    EXPECT_EQ(PitchCommand(3, 0.000012345), "!pitch a 0.000012345\r");
    // Only zeros after the point are dropped; the zero of 10 stays.
    EXPECT_EQ(PitchCommand(2, 10.0), "!pitch z 10\r");
}

}  // namespace
