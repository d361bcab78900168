/*
 * Edits the descriptor values of the three axes in one slot of g_EtsImage, showing one position
 * mode at a time. The table kEts2Rows drives the whole page: controls are created, shown, enabled
 * and stored by walking its rows, and member pointers lead from a row to the record's field.
 * RefreshPage takes over the current slot and copies the image to the controls, while
 * StoreControls copies them back. Both pick fields through g_DescriptorMode, so typed values have
 * to be stored before that mode changes.
 */
#include "pages/ets/ets2_page.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "core/number_input.h"
#include "pages/ets/ets_slot_actions.h"
#include "sync/ets_transfer.h"

CDialogEts2 g_DialogEts2;
int g_DescriptorMode = 0;

namespace {

using ui::ControlKind;
namespace style = ui::style;
using D = EtsDescriptorAxis;

constexpr int kValueChars = 31;
constexpr int kLabelX = 12;
constexpr int kColumnX[3] = {112, 170, 228};
constexpr int kColumnWidth = 50;
constexpr int kUnitX = 284;
constexpr int kRowPitch = 14;
constexpr int kModeRowsY = 50;
constexpr int kOtherRowsY = 132;
constexpr int kModeRowCount = 5;

constexpr int kUseIds[3] = {IDC_ETS2_USE_X, IDC_ETS2_USE_Y, IDC_ETS2_USE_Z};
constexpr int kModeIds[3] = {IDC_ETS2_VARIABLE, IDC_ETS2_SMOOTH, IDC_ETS2_FAST};

// Places the first five rows inside the "Position Mode" frame and the others below it. Row 4 lands
// at 50 + 4 * 14 = 106, row 5 starts the lower block at 132, and row 12 ends up at 132 + 7 * 14 =
// 230.
int RowY(int row) {
    return row < kModeRowCount ? kModeRowsY + row * kRowPitch
                               : kOtherRowsY + (row - kModeRowCount) * kRowPitch;
}

// Keeps trailing zeros, so 12.5 with 3 decimals becomes "12.500". Integer fields come through here
// as well, with 0 decimals and therefore no point.
std::string ValueText(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Returns a pointer into the caller's record, so the same helper serves reading and writing. The
// axis is not checked and must be 0, 1 or 2.
std::int32_t* UseFlag(EtsOptionUse& use, int axis) {
    std::int32_t* flags[3] = {&use.UseX, &use.UseY, &use.UseZ};
    return flags[axis];
}

// The field of the rows outside the position modes, the same in all three.
constexpr std::array<double D::*, 3> Same(double D::*field) {
    // Repeating the pointer lets the loops index by mode without a special case for rows that do
    // not depend on it.
    return {field, field, field};
}

}  // namespace

// clang-format off
const Ets2Row kEts2Rows[13] = {
    {{1582, 1476, 1477}, "Velocity:", "mm/s", 3, {&D::Vel0, &D::Vel1, &D::Vel2}, {}, false},
    {{1583, 1584, 1591}, "Acceleration:", "m/s²", 3, {&D::Accel0, &D::Accel1, &D::Accel2}, {}, false},
    {{1585, 1586, 1592}, "Stop Deceleration:", "m/s²", 3, {&D::StopAccel0, &D::StopAccel1, &D::StopAccel2}, {}, false},
    {{1587, 1485, 1486}, "Target Window:", "mm", 4, {&D::Twi0, &D::Twi1, &D::Twi2}, {}, false},
    {{1487, 1588, 1593}, "CTR Delay:", "ms", 0, {}, {&D::CtrD0, &D::CtrD1, &D::CtrD2}, false},
    {{1525, 1526, 1537}, "Velocity Acceleration:", "m/s²", 3, Same(&D::VelAccel), {}, false},
    {{1581, 1589, 1594}, "On from Start:", "", 0, {}, {&D::HwStartup, &D::HwStartup, &D::HwStartup}, true},
    {{1539, 1540, 1541}, "HDI max Speed:", "mm/s", 3, Same(&D::JoyVel), {}, false},
    {{1527, 1528, 1538}, "Handwheel FAST:", "mm/rev", 3, Same(&D::HwFactor), {}, false},
    {{1529, 1530, 1542}, "Handwheel SLOW:", "mm/rev", 3, Same(&D::HwFactorB), {}, false},
    {{1531, 1532, 1543}, "Trackball Factor:", "TB/HW", 3, Same(&D::TbFactor), {}, false},
    {{1533, 1534, 1544}, "Joystick FAST:", "mm/s", 3, Same(&D::KeySpeed0), {}, false},
    {{1535, 1536, 1545}, "Joystick SLOW:", "mm/s", 3, Same(&D::KeySpeed1), {}, false},
};
// clang-format on

CDialogEts2::CDialogEts2() : EtsSlotPageBase(271, kPanelRead | kPanelStore | kPanelDefaults) {}

// The controls have to exist before handlers are attached and before the first refresh fills them.
void CDialogEts2::OnInitDialog() {
    CreateControls();
    ui::Page* wnd = Window();
    for (int axis = 0; axis < 3; ++axis)
        wnd->onNotify(kUseIds[axis], ui::Notify::Clicked, [this] { OnAxisUseClicked(); });
    // The mode is captured by value, so each radio button's handler keeps its own index after the
    // loop has moved on.
    for (int mode = 0; mode < 3; ++mode)
        wnd->onNotify(kModeIds[mode], ui::Notify::Clicked, [this, mode] { OnModeClicked(mode); });
    wnd->onNotify(IDC_ETS2_RESET, ui::Notify::Clicked, [this] { OnResetDefaults(); });
    RefreshPage(0);
}

void CDialogEts2::CreateControls() {
    std::vector<ui::Control> table;
    for (int axis = 0; axis < 3; ++axis) {
        static constexpr const char* kHeads[3] = {"---- X ----", "---- Y ----", "---- Z ----"};
        table.push_back(
            {kUseIds[axis], ControlKind::CheckBox, kHeads[axis], {kColumnX[axis], 8, kColumnWidth, 10}, 0});
    }
    table.push_back({-1, ControlKind::GroupBox, "Position Mode", {6, 22, 330, 104}, 0});
    table.push_back({IDC_ETS2_VARIABLE,
                     ControlKind::Radio,
                     "Variable",
                     {kColumnX[0], 34, kColumnWidth, 10},
                     style::Group});
    table.push_back({IDC_ETS2_SMOOTH, ControlKind::Radio, "Smooth", {kColumnX[1], 34, kColumnWidth, 10}, 0});
    table.push_back({IDC_ETS2_FAST, ControlKind::Radio, "Fast", {kColumnX[2], 34, kColumnWidth, 10}, 0});
    for (int n = 0; n < 13; ++n) {
        const Ets2Row& row = kEts2Rows[n];
        const int y = RowY(n);
        table.push_back({-1, ControlKind::Static, row.label, {kLabelX, y + 2, 98, 9}, 0});
        for (int axis = 0; axis < 3; ++axis) {
            if (row.checkBox) {
                // A box 12 units wide, set 20 units into the 50-unit column, sits about in the
                // middle under the column head.
                table.push_back(
                    {row.ids[axis], ControlKind::CheckBox, "", {kColumnX[axis] + 20, y + 1, 12, 10}, 0});
            } else {
                table.push_back({row.ids[axis],
                                 ControlKind::Edit,
                                 "",
                                 {kColumnX[axis], y, kColumnWidth, 12},
                                 style::AlignRight});
            }
        }
        table.push_back({-1, ControlKind::Static, row.unit, {kUnitX, y + 2, 40, 9}, 0});
    }
    table.push_back(
        {IDC_ETS2_RESET, ControlKind::Button, "Reset to Defaults", {kColumnX[0], 252, 108, 16}, 0});
    ui::Page* wnd = Window();
    wnd->setSizeDlu(354, 332);
    wnd->createControls(table);
    // Text limits address controls by id, so they follow createControls. The check box row has no
    // text to limit.
    for (const Ets2Row& row : kEts2Rows) {
        if (row.checkBox) continue;
        for (int id : row.ids) wnd->limitText(id, kValueChars);
    }
}

// Leaves the page untouched when no slot can be taken. Otherwise the slot and the mode are settled
// first, because the steps below use both as array indexes.
void CDialogEts2::RefreshPage(int) {
    if (!TakeCurrentSlot()) return;
    // An out-of-range mode falls back to 0, since ShowValues would index past the three field
    // pointers of a row with it.
    if (g_DescriptorMode < 0 || g_DescriptorMode > 2) g_DescriptorMode = 0;
    ui::Page* wnd = Window();
    for (int mode = 0; mode < 3; ++mode) wnd->check(kModeIds[mode], mode == g_DescriptorMode);
    if (g_CurrentPage == this && m_pMainDlg != nullptr) SetEtsSidePanelCaptions(*m_pMainDlg);
    EtsOptionUse& use = g_EtsImage.OptionUse[m_nSlot];
    for (int axis = 0; axis < 3; ++axis) wnd->check(kUseIds[axis], *UseFlag(use, axis) != 0);
    ShowValues();
    EnableControls();
}

// Relies on RefreshPage for a valid m_nSlot and a mode from 0 to 2, and checks neither itself.
void CDialogEts2::ShowValues() {
    ui::Page* wnd = Window();
    const int mode = g_DescriptorMode;
    for (int axis = 0; axis < 3; ++axis) {
        const EtsDescriptorAxis& record = g_EtsImage.Descriptor[m_nSlot][axis];
        for (const Ets2Row& row : kEts2Rows) {
            if (row.checkBox) {
                wnd->check(row.ids[axis], record.*row.integer[mode] != 0);
            } else if (row.integer[mode] != nullptr) {
                // A row fills only one of its two pointer arrays and the other holds null
                // pointers, so a non-null entry marks an integer row. A CTR Delay of 5 is shown as
                // "5".
                wnd->setItemText(row.ids[axis], ValueText(record.*row.integer[mode], row.decimals));
            } else {
                wnd->setItemText(row.ids[axis], ValueText(record.*row.real[mode], row.decimals));
            }
        }
    }
}

// Reads the use flags from the image and not from the check boxes, so a caller reacting to a click
// must write the flags first. A disabled field keeps its text.
void CDialogEts2::EnableControls() {
    if (m_nSlot < 0 || !WindowExists()) return;
    ui::Page* wnd = Window();
    EtsOptionUse& use = g_EtsImage.OptionUse[m_nSlot];
    for (int axis = 0; axis < 3; ++axis) {
        const bool enabled = *UseFlag(use, axis) != 0;
        for (const Ets2Row& row : kEts2Rows) wnd->enableItem(row.ids[axis], enabled);
    }
}

void CDialogEts2::StoreControls() {
    if (m_nSlot < 0 || !m_bShown || !WindowExists()) return;
    ui::Page* wnd = Window();
    // Applies the same fallback as RefreshPage, but to a local copy, so storing does not change
    // the mode on display.
    const int mode = g_DescriptorMode < 0 || g_DescriptorMode > 2 ? 0 : g_DescriptorMode;
    EtsOptionUse& use = g_EtsImage.OptionUse[m_nSlot];
    // Values are stored for all three axes, including those whose use flag is off.
    for (int axis = 0; axis < 3; ++axis) {
        *UseFlag(use, axis) = wnd->isChecked(kUseIds[axis]) ? 1 : 0;
        EtsDescriptorAxis& record = g_EtsImage.Descriptor[m_nSlot][axis];
        for (const Ets2Row& row : kEts2Rows) {
            if (row.checkBox) {
                record.*row.integer[mode] = wnd->isChecked(row.ids[axis]) ? 1 : 0;
                continue;
            }
            // A field that holds no number keeps the stage memory's value.
            const std::optional<double> value = WindowNumber(*wnd, row.ids[axis]);
            if (!value) continue;
            if (row.integer[mode] != nullptr) {
                record.*row.integer[mode] = EtsIntegerPart(*value);
            } else {
                record.*row.real[mode] = *value;
            }
        }
    }
}

// Lists the edit fields only: 12 rows with three ids each give 36, as the check box row is
// skipped.
std::vector<int> CDialogEts2::NumberFields() const {
    std::vector<int> ids;
    for (const Ets2Row& row : kEts2Rows) {
        if (!row.checkBox) ids.insert(ids.end(), std::begin(row.ids), std::end(row.ids));
    }
    return ids;
}

// Writes the flags to the image before EnableControls reads them there. Typed numbers stay in
// their fields until StoreControls runs.
void CDialogEts2::OnAxisUseClicked() {
    if (m_nSlot < 0) return;
    EtsOptionUse& use = g_EtsImage.OptionUse[m_nSlot];
    for (int axis = 0; axis < 3; ++axis) *UseFlag(use, axis) = Window()->isChecked(kUseIds[axis]) ? 1 : 0;
    EnableControls();
}

// The order matters: StoreControls must still see the old mode. Going from mode 0 to 1, the typed
// velocity goes to Vel0, and only then does the refresh show Vel1. A click on the active mode does
// nothing.
void CDialogEts2::OnModeClicked(int mode) {
    if (mode == g_DescriptorMode) return;
    StoreControls();
    g_DescriptorMode = mode;
    RefreshPage(0);
}

void CDialogEts2::OnResetDefaults() {
    if (m_nSlot < 0) return;
    // Only the slot the page shows: the other slots' descriptors are none of its business.
    ResetEtsOptionData(m_nSlot);
    // Refreshes without storing first, because a store would put the old field contents back over
    // the reset values.
    RefreshPage(0);
}
