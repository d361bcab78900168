/*
 * Builds and serves a form with one column for each of the module's three axes, driven by tables.
 * kRows gives the layout, kDoubleFields and kIntFields tie edits to members of OvraAxisParams, and
 * kOvraAxisColumns gives the control ids; pointers to members join them, so one loop body serves
 * each axis. OnInitDialog creates the controls, fills the lists and then calls RefreshPage, which
 * copies g_OvraAxisParams to the page, while StorePage copies the page back. A new number
 * parameter needs an id in each column, a place in kRows and an entry in one of the field tables.
 */
#include "pages/tools/ovra_setup_page.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "app/page_helpers.h"
#include "core/parameter_image.h"
#include "link/controller_identity.h"
#include "pages/axis/value_formats.h"
#include "platform/ui/dialog.h"

CDialogOvraSetup g_DialogOvraSetup;

// clang-format off
const OvraAxisColumnIds kOvraAxisColumns[3] = {
    {1104, 1102, 1108, 1109, 1110, 1101, 1100, 1894, 1103, 1105, 1106, 1123, 1127, 1113, 1114, 1121, 1118, 1116, 1117, 1119, 1126, 1120, 1128, 1122, 1115},
    {1142, 1143, 1340, 1348, 1148, 1144, 1145, 1152, 1149, 1150, 1151, 1168, 1185, 1153, 1154, 1167, 1155, 1156, 1157, 1158, 1159, 1160, 1161, 1162, 1188},
    {1163, 1164, 1341, 1349, 1169, 1165, 1166, 1173, 1170, 1171, 1172, 1186, 1187, 1174, 1175, 1184, 1176, 1177, 1178, 1179, 1180, 1181, 1182, 1183, 1189},
};
// clang-format on

namespace {

using ui::ControlKind;
namespace style = ui::style;
using C = OvraAxisColumnIds;

// The module's firmware from which the motor's CPA and CPB, the swapped switches and the
// joystick direction are known.
constexpr double kFirstFirmwareCpa = 1.004;

// The kind decides which controls PageControls makes in a cell. It says nothing about how the
// value is stored: that follows from the field table the control is in.
enum class Field { Combo, Check, Double, Int, Pair };

// One row of the page: its label and unit and the kind of its controls.
struct Row {
    const char* label;
    const char* unit;
    Field kind;
    int C::*first;
    // Set for Pair rows only. The other kinds leave it null, and PageControls must not follow it
    // for them.
    int C::*second = nullptr;
};

// A number shown with at most |most| and at least |least| decimals.
struct DoubleField {
    int C::*control;
    double OvraAxisParams::*field;
    int most;
    int least;
};

// RefreshPage, StorePage and NumberFields all run over this table, so an entry here is shown,
// stored and listed without further code. As an example of the decimals, most 6 and least 3 show
// 12.5 as 12.500.
const DoubleField kDoubleFields[] = {
    {&C::vel, &OvraAxisParams::Vel, 6, 3},
    {&C::accel, &OvraAxisParams::Accel, 4, 2},
    {&C::stopAccel, &OvraAxisParams::StopAccel, 4, 2},
    {&C::pitch, &OvraAxisParams::Pitch, 6, 4},
    {&C::gear, &OvraAxisParams::Gear, 6, 4},
    {&C::motorCurrent, &OvraAxisParams::MotorCurrent, 3, 1},
    {&C::calOffset, &OvraAxisParams::CalibOffset, 4, 4},
    {&C::rmOffset, &OvraAxisParams::RmOffset, 4, 4},
    {&C::calVel1, &OvraAxisParams::CalVel1, 6, 3},
    {&C::calVel2, &OvraAxisParams::CalVel2, 6, 2},
    {&C::rmVel1, &OvraAxisParams::RmVel1, 6, 3},
    {&C::rmVel2, &OvraAxisParams::RmVel2, 6, 2},
};

struct IntField {
    int C::*control;
    int OvraAxisParams::*field;
};

// cpa and cpb are here although their row is a Pair, because they are integers in OvraAxisParams;
// the velocity pairs are in kDoubleFields instead.
const IntField kIntFields[] = {
    {&C::motorSteps, &OvraAxisParams::MotorSteps},
    {&C::reduction, &OvraAxisParams::CurrentReduction},
    {&C::curDelay, &OvraAxisParams::CurDelay},
    {&C::cpa, &OvraAxisParams::MotCPA},
    {&C::cpb, &OvraAxisParams::MotCPB},
    {&C::calTimeout, &OvraAxisParams::CalTimeout},
};

// The position in this table sets both the height of a row on the page and the ids of its label
// and unit, so a row put in between moves all those after it.
const Row kRows[] = {
    {"Axis:", "", Field::Combo, &C::active},
    {"Axis Direction:", "", Field::Check, &C::direction},
    {"Velocity:", "[mm/s]", Field::Double, &C::vel},
    {"Acceleration:", "[m/s²]", Field::Double, &C::accel},
    {"Stop Acceleration:", "[m/s²]", Field::Double, &C::stopAccel},
    {"Spindle Pitch:", "[mm/rev]", Field::Double, &C::pitch},
    {"Gear Factor:", "[1/n]", Field::Double, &C::gear},
    {"Motor Steps:", "[/rev]", Field::Int, &C::motorSteps},
    {"Motor Current:", "[A]", Field::Double, &C::motorCurrent},
    {"Reduction to:", "[%]", Field::Int, &C::reduction},
    {"Reduction Delay:", "[ms]", Field::Int, &C::curDelay},
    {"Mot CPA, CPB:", "", Field::Pair, &C::cpa, &C::cpb},
    {"Switch Type CAL:", "", Field::Combo, &C::swTypeE0},
    {"Switch Type RM:", "", Field::Combo, &C::swTypeEE},
    {"Swap CAL<->RM:", "", Field::Check, &C::swDir},
    {"Soft Limits:", "", Field::Check, &C::softLimit},
    {"Pos. Offset CAL:", "[mm]", Field::Double, &C::calOffset},
    {"Pos. Offset RM:", "[mm]", Field::Double, &C::rmOffset},
    {"Cal Vel (to, out):", "[mm/s]", Field::Pair, &C::calVel1, &C::calVel2},
    {"Rm Vel (to, out):", "[mm/s]", Field::Pair, &C::rmVel1, &C::rmVel2},
    {"CAL/RM Timeout:", "[s]", Field::Int, &C::calTimeout},
    {"Joystick Direction:", "", Field::Combo, &C::joyDir},
};
constexpr int kRowCount = static_cast<int>(std::size(kRows));

constexpr int kRowDlu = 13;
constexpr int kTop = 20;
constexpr int kLabelX = 4;
constexpr int kColumnX = 76;
constexpr int kColumnDlu = 84;
// The columns start at 76, 160 and 244, which puts the units at 76 + 3 * 84 + 2 = 330.
constexpr int kUnitX = kColumnX + 3 * kColumnDlu + 2;

// The order is part of the data: Active runs from -1 to 1 and is shown as entry Active + 1, so -1
// is "Switched Off" and 1 is "On". kJoyDirItems works the same way.
const char* const kActiveItems[] = {"Switched Off", "Disabled", "On"};
// The entry's index is itself the switch type, stored without a shift; a changed order would
// change what is stored for each text.
const char* const kSwitchItems[] = {"Disabled", "PU,NO active low*", "PU,NC active high", "PD,NC active low",
                                    "PD,NO active high"};
const char* const kJoyDirItems[] = {"Reversed (-1)", "Disabled (0)", "Normal (1)"};

// Tells the check rows apart by comparing pointers to members; the soft limit row, like any check
// row added later, gets the last caption.
const char* CheckCaption(int C::*field) {
    if (field == &C::direction) return "Reversed";
    if (field == &C::swDir) return "Swapped";
    return "Enabled";
}

std::vector<ui::Control> PageControls() {
    static const char* const kHeads[] = {"Axis 1", "Axis 2", "Axis 3"};
    std::vector<ui::Control> controls;
    for (int n = 0; n < 3; ++n) {
        controls.push_back({2800 + n,
                            ControlKind::Static,
                            kHeads[n],
                            {kColumnX + n * kColumnDlu, 6, 60, 9},
                            style::AlignCenter});
    }
    for (int r = 0; r < kRowCount; ++r) {
        const Row& row = kRows[r];
        const int y = kTop + r * kRowDlu;
        // Row r takes the ids 2810 + 2r and 2811 + 2r, so the 22 rows use 2810 to 2853. They must
        // stay clear of the heads at 2800 to 2802 and of the ids in kOvraAxisColumns.
        controls.push_back({2810 + r * 2, ControlKind::Static, row.label, {kLabelX, y + 2, 70, 9}, 0});
        controls.push_back({2811 + r * 2, ControlKind::Static, row.unit, {kUnitX, y + 2, 33, 9}, 0});
        for (int n = 0; n < 3; ++n) {
            const C& c = kOvraAxisColumns[n];
            const int x = kColumnX + n * kColumnDlu;
            switch (row.kind) {
                case Field::Combo:
                    controls.push_back({c.*row.first, ControlKind::ComboBox, "", {x, y, 81, 100}, 0});
                    break;
                case Field::Check:
                    controls.push_back({c.*row.first,
                                        ControlKind::CheckBox,
                                        CheckCaption(row.first),
                                        {x, y + 1, 81, 10},
                                        0});
                    break;
                case Field::Int:
                    controls.push_back({c.*row.first,
                                        ControlKind::Edit,
                                        "",
                                        {x, y, 60, 12},
                                        style::AlignRight | style::Number});
                    break;
                case Field::Pair:
                    // Two edits of 29 with a gap of 2 take up the same 60 units as a single edit,
                    // so the right edges line up.
                    controls.push_back(
                        {c.*row.first, ControlKind::Edit, "", {x, y, 29, 12}, style::AlignRight});
                    controls.push_back(
                        {c.*row.second, ControlKind::Edit, "", {x + 31, y, 29, 12}, style::AlignRight});
                    break;
                case Field::Double:
                    controls.push_back(
                        {c.*row.first, ControlKind::Edit, "", {x, y, 60, 12}, style::AlignRight});
                    break;
            }
        }
    }
    // With 22 rows this is 20 + 22 * 13 + 4 = 310. OnInitDialog makes the page 332 high from the
    // same constants, which leaves room for the picture of 16.
    const int bottom = kTop + kRowCount * kRowDlu + 4;
    controls.push_back(
        {IDC_OVRA_RESULT_PICTURE, ControlKind::Bitmap, "", {kUnitX, bottom, 16, 16}, style::Hidden});
    controls.push_back({IDC_OVRA_RESULT_TEXT, ControlKind::Static, "", {kColumnX, bottom + 4, 150, 9}, 0});
    return controls;
}

// Text that is already right is not written again, so a refresh leaves such a field undisturbed.
void SetTextIfChanged(ui::Dialog& dialog, int id, const std::string& text) {
    if (dialog.itemText(id) != text) dialog.setItemText(id, text);
}

// A list left without a selection keeps the value it could not show.
void StoreSelection(const ui::Dialog& dialog, int id, int& field, int first) {
    const int selected = dialog.curSel(id);
    // Undoes the shift made by RefreshPage: with first = -1, entry 2 is stored as 1, while the
    // switch types pass 0 and store the index itself.
    if (selected >= 0) field = selected + first;
}

void FillCombo(ui::Dialog& dialog, int id, const char* const* items, int count) {
    // Emptied first, so that filling a list again does not double its entries.
    dialog.resetContent(id);
    for (int i = 0; i < count; ++i) dialog.addString(id, items[i]);
}

}  // namespace

CDialogOvraSetup::CDialogOvraSetup() : OvraSetupBase(348) {}

void CDialogOvraSetup::OnInitDialog() {
    ui::Page* wnd = Window();
    wnd->setSizeDlu(356, kTop + kRowCount * kRowDlu + 26);
    const std::vector<ui::Control> controls = PageControls();
    wnd->createControls(controls);
    // The lists need their entries before RefreshPage below selects one of them.
    for (const C& c : kOvraAxisColumns) {
        FillCombo(*wnd, c.active, kActiveItems, 3);
        FillCombo(*wnd, c.swTypeE0, kSwitchItems, 5);
        FillCombo(*wnd, c.swTypeEE, kSwitchItems, 5);
        FillCombo(*wnd, c.joyDir, kJoyDirItems, 3);
    }
    InitResultAndMenu();
    RefreshPage();
}

void CDialogOvraSetup::RefreshPage() {
    // Without a window there is nothing to fill, and nothing is lost: OnInitDialog calls this
    // again once the controls exist.
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    ClearResult();
    // g_OvraVersion is 0.0 when no module has answered, so that case counts as old firmware and
    // the fields that depend on it are disabled.
    const bool newModule = g_OvraVersion >= kFirstFirmwareCpa;
    for (int n = 0; n < 3; ++n) {
        const C& c = kOvraAxisColumns[n];
        const OvraAxisParams& p = g_OvraAxisParams[n];
        wnd->setCurSel(c.active, p.Active + 1);
        wnd->setCurSel(c.joyDir, p.JoyDir + 1);
        wnd->setCurSel(c.swTypeE0, p.SwType_E0);
        wnd->setCurSel(c.swTypeEE, p.SwType_EE);
        wnd->check(c.direction, p.AxisDirection != 0);
        wnd->check(c.swDir, p.SwDir != 0);
        wnd->check(c.softLimit, p.SoftLimit != 0);
        for (const DoubleField& f : kDoubleFields)
            FormatDoubleMinDecimalsIfChanged(*wnd, c.*f.control, p.*f.field, f.most, f.least);
        for (const IntField& f : kIntFields) SetTextIfChanged(*wnd, c.*f.control, std::to_string(p.*f.field));
        for (int id : {c.active, c.swTypeE0, c.swTypeEE}) FitComboDropWidth(*wnd, id);
        // StorePage does not look at whether a control is enabled; a disabled one hands back the
        // value it was given here.
        for (int id : {c.cpa, c.cpb, c.swDir, c.joyDir}) wnd->enableItem(id, newModule);
    }
}

void CDialogOvraSetup::StorePage() {
    // Without a window the parameters stay as they are, rather than being overwritten from
    // controls that do not exist.
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    for (int n = 0; n < 3; ++n) {
        const C& c = kOvraAxisColumns[n];
        OvraAxisParams& p = g_OvraAxisParams[n];
        StoreSelection(*wnd, c.active, p.Active, -1);
        StoreSelection(*wnd, c.joyDir, p.JoyDir, -1);
        StoreSelection(*wnd, c.swTypeE0, p.SwType_E0, 0);
        StoreSelection(*wnd, c.swTypeEE, p.SwType_EE, 0);
        // A check box knows two states, so any non-zero value shown as checked comes back as 1.
        p.AxisDirection = wnd->isChecked(c.direction) ? 1 : 0;
        p.SwDir = wnd->isChecked(c.swDir) ? 1 : 0;
        p.SoftLimit = wnd->isChecked(c.softLimit) ? 1 : 0;
        // A field that holds no number keeps the module's value.
        for (const DoubleField& f : kDoubleFields) StoreWindowNumber(*wnd, c.*f.control, p.*f.field);
        for (const IntField& f : kIntFields) StoreWindowTruncated(*wnd, c.*f.control, p.*f.field);
    }
}

// Lists the edits of both field tables, 12 + 6 for each axis and 54 in all, column by column.
// Lists and check boxes are left out, since they hold no typed number.
std::vector<int> CDialogOvraSetup::NumberFields() const {
    std::vector<int> ids;
    for (const auto& c : kOvraAxisColumns) {
        for (const DoubleField& f : kDoubleFields) ids.push_back(c.*f.control);
        for (const IntField& f : kIntFields) ids.push_back(c.*f.control);
    }
    return ids;
}
