/*
 * Builds and runs a modal dialog that edits the CAL and RM step matrices and the speeds used with
 * them. The constructor creates the controls, DoModal fills them from g_ManualMoveSettings and
 * then blocks, and OnOK writes them back. Each matrix has a row per axis and a column per step,
 * while the settings hold one bit mask per step, so filling and storing convert between the two.
 * The check boxes stay the only record of the user's choices until OK, and Cancel leaves the
 * settings untouched.
 */
#include "pages/tools/cal_rm_dialog.h"

#include <array>
#include <string>
#include <vector>

#include "app/page_helpers.h"
#include "core/language.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "pages/axis/value_formats.h"
#include "texts/text_tables.h"

namespace {

using ui::ControlKind;

// Control ids of the RM matrix, one row per axis and one column per step. They follow no single
// formula as the CAL ids do, so they are looked up: axis Y in the third step is kRmCells[1][2],
// 1180.
constexpr int kRmCells[4][4] = {
    {1160, 1176, 1177, 1178},
    {1164, 1179, 1180, 1181},
    {1168, 1182, 1183, 1184},
    {1172, 1185, 1186, 1187},
};

constexpr const char* kAxisLetters[4] = {"X", "Y", "Z", "A"};
constexpr const char* kStepNumbers[4] = {"1", "2", "3", "4"};

// Indices into g_TextManualMove, not control ids; they must follow the order of that text table.
constexpr int kTextCalSequence = 19;
constexpr int kTextRmSequence = 20;
constexpr int kTextOk = 21;
constexpr int kTextCancel = 22;
constexpr int kTextExtMode = 32;
constexpr int kTextUseSpecial = 33;

// Matrix geometry in dialog units: the first cell's corner and the distance of cells.
constexpr int kCalLeft = 7;
// The CAL group starts at 7 and is 118 wide, so the RM group at 131 leaves a gap of 6 and ends at
// 249, 7 units short of the dialog's width of 256.
constexpr int kRmLeft = 131;
constexpr int kMatrixTop = 5;
constexpr int kCellX = 22;
constexpr int kCellY = 13;

std::vector<ui::Control> BuildControls() {
    std::vector<ui::Control> controls = {
        {IDC_CALRM_CAL_GROUP, ControlKind::GroupBox, "Cal Sequence -->", {kCalLeft, kMatrixTop, 118, 80}, 0},
        {IDC_CALRM_RM_GROUP, ControlKind::GroupBox, "RM Sequence -->", {kRmLeft, kMatrixTop, 118, 80}, 0},
        {IDC_CALRM_SPEED_GROUP, ControlKind::GroupBox, "", {7, 90, 242, 52}, 0},
        {IDC_CALRM_USE_VEL, ControlKind::CheckBox, "Velocity:", {14, 114, 50, 10}, 0},
        {IDC_CALRM_VEL_UNIT, ControlKind::Static, "mm/s", {218, 115, 28, 9}, 0},
        {IDC_CALRM_USE_ACCEL, ControlKind::CheckBox, "Accel:", {14, 128, 50, 10}, 0},
        {IDC_CALRM_ACCEL_UNIT, ControlKind::Static, "m/s\xC2\xB2", {218, 129, 28, 9}, 0},
        {IDC_CALRM_OK, ControlKind::Button, "OK", {143, 148, 50, 14}, 0},
        {IDC_CALRM_CANCEL, ControlKind::Button, "Cancel", {199, 148, 50, 14}, 0},
    };
    // Both matrices come from one loop, and the left edge also tells them apart when a cell's id
    // is chosen. The row and column labels get id -1 because no code addresses them later.
    for (int left : {kCalLeft, kRmLeft}) {
        for (int step = 0; step < 4; ++step)
            controls.push_back({-1,
                                ControlKind::Static,
                                kStepNumbers[step],
                                {left + 28 + kCellX * step, kMatrixTop + 12, 10, 9},
                                ui::style::AlignCenter});
        for (int row = 0; row < 4; ++row) {
            // Row 3, axis A, lands at 5 + 24 + 13 x 3 = 68, which keeps its 10-unit box inside the
            // group that ends at 85.
            const int top = kMatrixTop + 24 + kCellY * row;
            controls.push_back({-1, ControlKind::Static, kAxisLetters[row], {left + 8, top + 1, 10, 9}, 0});
            for (int step = 0; step < 4; ++step) {
                const int id = left == kCalLeft ? IDC_CALRM_CAL_CELL + 4 * row + step : RmCellId(row, step);
                controls.push_back(
                    {id, ControlKind::CheckBox, "", {left + 29 + kCellX * step, top, 10, 10}, 0});
            }
        }
    }
    // One column per axis, 37 units apart, with the velocity edit above the acceleration edit. The
    // ids are base plus axis, and the loops that fill, enable and store the fields count on that.
    for (int axis = 0; axis < 4; ++axis) {
        const int left = 68 + 37 * axis;
        controls.push_back(
            {-1, ControlKind::Static, kAxisLetters[axis], {left, 102, 33, 9}, ui::style::AlignCenter});
        controls.push_back(
            {IDC_CALRM_VCAL_X + axis, ControlKind::Edit, "", {left, 112, 33, 13}, ui::style::AlignRight});
        controls.push_back(
            {IDC_CALRM_ACAL_X + axis, ControlKind::Edit, "", {left, 126, 33, 13}, ui::style::AlignRight});
    }
    return controls;
}

// Gives each row four consecutive ids: row 2, step 3 is 1144 + 8 + 3 = 1155. BuildControls uses
// the same formula, so the two must change together.
int CalCellId(int row, int step) {
    return IDC_CALRM_CAL_CELL + 4 * row + step;
}

}  // namespace

// Both arguments index the table unchecked and must lie in 0 to 3.
int RmCellId(int row, int step) {
    return kRmCells[row][step];
}

CDialogCalRm::CDialogCalRm(QWidget* parent) : ui::Dialog(parent, Qt::Dialog) {
    setObjectName("dialog208");
    setSizeDlu(256, 168);
    createControls(BuildControls());
    onNotify(IDC_CALRM_OK, ui::Notify::Clicked, [this] { OnOK(); });
    onNotify(IDC_CALRM_CANCEL, ui::Notify::Clicked, [this] { OnCancel(); });
    onNotify(IDC_CALRM_USE_VEL, ui::Notify::Clicked, [this] { UpdateVelAccelEnable(); });
    onNotify(IDC_CALRM_USE_ACCEL, ui::Notify::Clicked, [this] { UpdateVelAccelEnable(); });
}

// Enter confirms and Esc cancels, as in every dialog.
bool CDialogCalRm::preTranslateKey(const ui::KeyMessage& message) {
    // Key releases are left alone, so one press of Enter or Esc closes the dialog once.
    if (!message.keyDown()) return false;
    if (message.key == ui::VK_RETURN) OnOK();
    if (message.key == ui::VK_ESCAPE) OnCancel();
    return message.key == ui::VK_RETURN || message.key == ui::VK_ESCAPE;
}

int CDialogCalRm::DoModal() {
    // The controls exist since the constructor, so they can be filled before the modal loop starts
    // and the user sees the stored values at once.
    OnInitDialog();
    return runModal();
}

void CDialogCalRm::OnInitDialog() {
    const ManualMoveSettings& s = g_ManualMoveSettings;
    setItemText(IDC_CALRM_CAL_GROUP, g_TextManualMove[kTextCalSequence]);
    setItemText(IDC_CALRM_RM_GROUP, g_TextManualMove[kTextRmSequence]);
    setItemText(IDC_CALRM_OK, g_TextManualMove[kTextOk]);
    setItemText(IDC_CALRM_CANCEL, g_TextManualMove[kTextCancel]);
    for (int row = 0; row < 4; ++row) {
        for (int step = 0; step < 4; ++step) {
            // Bit 0 of a step's mask is X and bit 3 is A. A mask of 5 in step 0 therefore ticks
            // the first box of rows X and Z.
            check(CalCellId(row, step), (s.CalibStep[step] & (1 << row)) != 0);
            check(RmCellId(row, step), (s.RmStep[step] & (1 << row)) != 0);
        }
    }
    setItemText(IDC_CALRM_VEL_UNIT, "mm/s");
    for (int axis = 0; axis < 4; ++axis) {
        const double v = s.VCal[axis];
        const double a = s.ACal[axis];
        // Small values ask for more decimals, so that they are not rounded away: a velocity below
        // 1.0 uses 3 instead of 2, an acceleration below 0.1 uses 6 instead of 4.
        FormatDoubleMinDecimals(*this, IDC_CALRM_VCAL_X + axis, v, v < 1.0 ? 3 : 2, 1);
        FormatDoubleMinDecimals(*this, IDC_CALRM_ACAL_X + axis, a, a < 0.1 ? 6 : 4, 2);
    }
    check(IDC_CALRM_USE_VEL, s.UseCalRmVel != 0);
    check(IDC_CALRM_USE_ACCEL, s.UseCalRmAccel != 0);
    // Must follow the two checks above, because it reads the boxes to decide which edits are
    // enabled.
    UpdateVelAccelEnable();
    setWindowTitle(QString::fromUtf8(g_Language == 1
                                         ? " Einstellungen f\xC3\xBCr die CAL, RM und Pitch Tasten"
                                         : " Settings for pressing CAL, RM or Pitch Buttons"));
}

// With an extended mode the controller takes its own CAL and RM speeds: the boxes only
// keep their states.
void CDialogCalRm::UpdateVelAccelEnable() {
    bool vel = isChecked(IDC_CALRM_USE_VEL);
    bool accel = isChecked(IDC_CALRM_USE_ACCEL);
    bool enabled = true;
    int caption = kTextUseSpecial;
    // Axis 0 alone decides about the extended mode, for all four axes. The local flags are cleared
    // but the boxes keep their ticks, so OnOK still stores the user's choice.
    if (g_AxisParams[0].ExtMode != 0) {
        vel = accel = enabled = false;
        caption = kTextExtMode;
    }
    enableItem(IDC_CALRM_USE_VEL, enabled);
    enableItem(IDC_CALRM_USE_ACCEL, enabled);
    setItemText(IDC_CALRM_SPEED_GROUP, g_TextManualMove[static_cast<std::size_t>(caption)]);
    for (int axis = 0; axis < 4; ++axis) {
        enableItem(IDC_CALRM_VCAL_X + axis, vel);
        enableItem(IDC_CALRM_ACAL_X + axis, accel);
    }
}

void CDialogCalRm::OnOK() {
    std::vector<int> ids;
    for (int axis = 0; axis < 4; ++axis) ids.insert(ids.end(), {IDC_CALRM_VCAL_X + axis, IDC_CALRM_ACAL_X + axis});
    // Checked before the first write: if a field is refused, the dialog stays open and the
    // settings are not half changed.
    if (!ReachableFieldsHoldNumbers(*this, ids)) return;
    ManualMoveSettings& s = g_ManualMoveSettings;
    for (int step = 0; step < 4; ++step) {
        // The masks are rebuilt from zero, since the loop below only sets bits and an unticked
        // axis would otherwise keep its old one. Ticking Y and A in a step gives 2 + 8 = 10.
        s.CalibStep[step] = 0;
        s.RmStep[step] = 0;
        for (int row = 0; row < 4; ++row) {
            if (isChecked(CalCellId(row, step))) s.CalibStep[step] |= 1 << row;
            if (isChecked(RmCellId(row, step))) s.RmStep[step] |= 1 << row;
        }
    }
    s.UseCalRmVel = isChecked(IDC_CALRM_USE_VEL) ? 1 : 0;
    s.UseCalRmAccel = isChecked(IDC_CALRM_USE_ACCEL) ? 1 : 0;
    for (int axis = 0; axis < 4; ++axis) {
        StoreWindowNumber(*this, IDC_CALRM_VCAL_X + axis, s.VCal[axis]);
        StoreWindowNumber(*this, IDC_CALRM_ACAL_X + axis, s.ACal[axis]);
    }
    // The result 1 is what DoModal returns after OK, and it comes only once all settings are
    // stored.
    endDialog(1);
}

void CDialogCalRm::OnCancel() {
    endDialog(0);
}

