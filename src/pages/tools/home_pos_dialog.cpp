/*
 * Lets the user edit the home positions of four axes in a modal dialog and stores them in
 * g_ManualMoveSettings.HomePos. The constructor builds the controls and connects the buttons;
 * DoModal then fills the fields from the settings and runs the dialog. OK checks the fields of the
 * axes that are present before it stores anything, and Cancel closes without storing. Control ids
 * are computed as a base plus the axis index, so the ids of each group must stay consecutive.
 */
#include "pages/tools/home_pos_dialog.h"

#include <QLineEdit>
#include <vector>

#include "app/page_helpers.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "pages/axis/axis_units.h"
#include "pages/axis/value_formats.h"
#include "platform/ui/keys.h"
#include "texts/text_tables.h"

namespace {

using ui::ControlKind;

// Template 224.
constexpr ui::Control kControls[] = {
    {IDC_HOME_GROUP, ControlKind::GroupBox, "Home Position", {7, 5, 136, 80}, 0},
    {-1, ControlKind::Static, "X", {16, 20, 10, 9}, 0},
    {-1, ControlKind::Static, "Y", {16, 36, 10, 9}, 0},
    {-1, ControlKind::Static, "Z", {16, 52, 10, 9}, 0},
    {-1, ControlKind::Static, "A", {16, 68, 10, 9}, 0},
    {IDC_HOME_X, ControlKind::Edit, "", {28, 18, 70, 13}, ui::style::AlignRight},
    {IDC_HOME_X + 1, ControlKind::Edit, "", {28, 34, 70, 13}, ui::style::AlignRight},
    {IDC_HOME_X + 2, ControlKind::Edit, "", {28, 50, 70, 13}, ui::style::AlignRight},
    {IDC_HOME_X + 3, ControlKind::Edit, "", {28, 66, 70, 13}, ui::style::AlignRight},
    {IDC_HOME_UNIT_X, ControlKind::Static, "", {102, 20, 36, 9}, 0},
    {IDC_HOME_UNIT_X + 1, ControlKind::Static, "", {102, 36, 36, 9}, 0},
    {IDC_HOME_UNIT_X + 2, ControlKind::Static, "", {102, 52, 36, 9}, 0},
    {IDC_HOME_UNIT_X + 3, ControlKind::Static, "", {102, 68, 36, 9}, 0},
    {IDC_HOME_OK, ControlKind::Button, "OK", {150, 9, 50, 14}, 0},
    {IDC_HOME_CANCEL, ControlKind::Button, "Cancel", {150, 27, 50, 14}, 0},
};

// Indices into g_TextManualMove, the table that supplies the texts replacing the English ones of
// the template.
constexpr int kTextHomePosition = 25;
constexpr int kTextOk = 21;
constexpr int kTextCancel = 22;

}  // namespace

CDialogHomePos::CDialogHomePos(QWidget* parent) : ui::Dialog(parent, Qt::Dialog) {
    setObjectName("dialog224");
    // In dialog units: the buttons end at 150 + 50 = 200 and the group box at 5 + 80 = 85, which
    // leaves a margin of 7 on both sides.
    setSizeDlu(207, 92);
    createControls(kControls);
    for (int axis = 0; axis < 4; ++axis) SetPositionRange(*this, IDC_HOME_X + axis);
    onNotify(IDC_HOME_OK, ui::Notify::Clicked, [this] { OnOK(); });
    onNotify(IDC_HOME_CANCEL, ui::Notify::Clicked, [this] { OnCancel(); });
}

// Enter confirms and Esc cancels, as in every dialog.
bool CDialogHomePos::preTranslateKey(const ui::KeyMessage& message) {
    if (!message.keyDown()) return false;
    if (message.key == ui::VK_RETURN) OnOK();
    if (message.key == ui::VK_ESCAPE) OnCancel();
    // Both keys are reported as handled even when OnOK refuses the input, so Enter goes no further
    // and the dialog stays open.
    return message.key == ui::VK_RETURN || message.key == ui::VK_ESCAPE;
}

int CDialogHomePos::DoModal() {
    // The fields are filled before the modal loop starts; the result is the number given to
    // endDialog.
    OnInitDialog();
    return runModal();
}

void CDialogHomePos::OnInitDialog() {
    ShowValues();
    setItemFocus(IDC_HOME_X);
    // With the whole value selected, typing replaces it.
    if (auto* edit = itemAs<QLineEdit>(IDC_HOME_X)) edit->selectAll();
}

void CDialogHomePos::ShowValues() {
    setWindowTitle(QString::fromUtf8(g_TextManualMove[kTextHomePosition]));
    setItemText(IDC_HOME_GROUP, g_TextManualMove[kTextHomePosition]);
    setItemText(IDC_HOME_OK, g_TextManualMove[kTextOk]);
    setItemText(IDC_HOME_CANCEL, g_TextManualMove[kTextCancel]);
    for (int axis = 0; axis < 4; ++axis) {
        const int unit = g_AxisParams[axis].Dimension;
        // X counts as present even with an axis count of 0. With a count of 2, Z and A get no unit
        // text, but their stored values are still shown.
        const bool present = axis == 0 || g_AxisCount > axis;
        setItemText(IDC_HOME_UNIT_X + axis, present ? UnitName(unit) : "");
        setItemText(IDC_HOME_X + axis, FixedDecimals(g_ManualMoveSettings.HomePos[axis], UnitDecimals(unit)));
    }
}

void CDialogHomePos::OnOK() {
    // The axes the controller has need numbers; the others keep what they had.
    std::vector<int> present;
    for (int axis = 0; axis < 4; ++axis) {
        if (axis == 0 || g_AxisCount > axis) present.push_back(IDC_HOME_X + axis);
    }
    // A refused field leaves the dialog open with the settings untouched.
    if (!ReachableFieldsHoldNumbers(*this, present)) return;
    for (int axis = 0; axis < 4; ++axis) StoreWindowNumber(*this, IDC_HOME_X + axis, g_ManualMoveSettings.HomePos[axis]);
    endDialog(1);
}

void CDialogHomePos::OnCancel() {
    endDialog(0);
}
