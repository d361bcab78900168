/*
 * Shows and edits the encoder settings of four axes, one group of controls per axis. RefreshPage
 * copies the axis records into the controls and StorePage copies them back; between the two, a
 * changed type is the one edit written to its record at once. Which controls can be used follows
 * from the Active box, the stored type, the axis locks, the firmware and the hardware found, and
 * is worked out by UpdateActiveEnables and UpdateTypeEnables. These two share the fields between
 * them, so a change that affects Active must run both.
 */
#include "pages/axis/encoder_setup_page.h"

#include <QColor>
#include <QComboBox>
#include <QPalette>
#include <algorithm>
#include <array>

#include "app/page_helpers.h"
#include "core/language.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "pages/axis/value_formats.h"
#include "platform/ui/dialog.h"
#include "sync/position_units.h"
#include "texts/text_tables.h"

CEncoderSetup g_EncoderSetup;

namespace {

using ui::ControlKind;
namespace style = ui::style;

// Bits of g_AxisLockState. A set bit bars its field from editing, though a service file overrides
// the type and period locks through Free.
constexpr int kLockType = 0x80;
constexpr int kLockPeriod = 0x100;
constexpr int kLockShift = 0x40000;
// The highest type number the list grows to for a stored type beyond its items.
constexpr int kHighestType = 63;
constexpr int kGroupWidth = 178;
constexpr int kGroupHeight = 154;

}  // namespace

// clang-format off
const EncoderColumnIds kEncoderColumns[4] = {
    {1129, 1175, 1819, 1130, 1955, 2400, 1159, 1162, 1136, 2404, 2408, 1186, 1172, 1815, 1134, 1349, 1667, 1131, 1967, 2056, 2034},
    {1137, 1176, 1820, 1138, 1956, 2401, 1160, 1163, 1144, 2405, 2409, 1187, 1173, 1816, 1141, 1350, 1668, 1139, 1968, 2055, 2035},
    {1145, 1177, 1821, 1146, 1957, 2402, 1161, 1164, 1158, 2406, 2410, 1188, 1174, 1817, 1149, 1351, 1669, 1171, 1969, 2054, 2036},
    {1147, 1179, 1822, 1150, 1958, 2403, 1165, 1166, 1167, 2407, 2411, 1189, 1178, 1818, 1152, 1352, 1670, 1180, 1970, 2053, 2037},
};
// clang-format on

namespace {

const char* const kGroupCaptions[4] = {"Encoder 1 (X)", "Encoder 2 (Y)", "Encoder 3 (Z)", "Encoder 4 (A)"};

// One group per encoder, two by two; in a group the two lists span its width, so that
// their long entries read whole, and the other settings stand in two columns.
std::vector<ui::Control> ColumnControls(int axis) {
    const EncoderColumnIds& c = kEncoderColumns[axis];
    // Columns follow the low bit of the axis and rows the next one: axis 3 has its group at x = 4
    // + 180 = 184 and y = 2 + 158 = 160.
    const int gx = 4 + (axis % 2) * (kGroupWidth + 2);
    const int gy = 2 + (axis / 2) * (kGroupHeight + 4);
    const int l = gx + 5;   // left column
    const int r = gx + 90;  // right column
    return {
        {c.group, ControlKind::GroupBox, kGroupCaptions[axis], {gx, gy, kGroupWidth, kGroupHeight}, 0},
        {c.active, ControlKind::CheckBox, "ACTIVE", {l, gy + 12, 74, 14}, style::PushLike},
        {c.typeLabel, ControlKind::Static, "Type", {l, gy + 30, 84, 9}, 0},
        {c.type, ControlKind::ComboBox, "", {l, gy + 40, kGroupWidth - 10, 120}, 0},
        {c.periodLabel, ControlKind::Static, "Signal Period", {l, gy + 57, 84, 9}, 0},
        {c.period, ControlKind::Edit, "", {l, gy + 67, 52, 12}, style::AlignRight},
        {c.periodUnit, ControlKind::Static, "mm", {l + 55, gy + 69, 24, 9}, 0},
        {c.velLabel, ControlKind::Static, "EncVel", {r, gy + 57, 84, 9}, 0},
        {c.vel, ControlKind::Edit, "", {r, gy + 67, 44, 12}, style::AlignRight},
        {c.velUnit, ControlKind::Static, "mm/s", {r + 47, gy + 69, 27, 9}, 0},
        {c.dir, ControlKind::CheckBox, "Counting Direction", {l, gy + 83, 84, 10}, 0},
        {c.nas, ControlKind::CheckBox, "NAS Error Signal", {r, gy + 83, 84, 10}, 0},
        {c.refLabel, ControlKind::Static, "Referencing", {l, gy + 99, 84, 9}, 0},
        {c.searchDir, ControlKind::CheckBox, "Search Reversed", {r, gy + 97, 84, 10}, 0},
        {c.ref, ControlKind::ComboBox, "", {l, gy + 109, kGroupWidth - 10, 120}, 0},
        {c.refSpeedLabel, ControlKind::Static, "Search Velocity", {l, gy + 126, 84, 9}, 0},
        {c.refSpeed, ControlKind::Edit, "", {l, gy + 136, 44, 12}, style::AlignRight},
        {c.refSpeedUnit, ControlKind::Static, "rev/s", {l + 47, gy + 138, 32, 9}, 0},
        {c.shiftLabel, ControlKind::Static, "Position Shift", {r, gy + 126, 84, 9}, 0},
        {c.shift, ControlKind::Edit, "", {r, gy + 136, 52, 12}, style::AlignRight},
        {c.shiftUnit, ControlKind::Static, "", {r + 55, gy + 138, 24, 9}, 0},
    };
}

// The result indexes the unit texts, so a Dimension outside the known units is pulled to the
// nearest valid one.
int UnitOf(int axis) {
    return std::clamp(g_AxisParams[axis].Dimension, 0, kUnitCount - 1);
}

bool Locked(int axis, int bit) {
    return (g_AxisLockState[axis] & bit) != 0;
}

// A loaded service file lifts the lock. Code that must respect a lock even then calls Locked
// directly, as the position shift does.
bool Free(int axis, int bit) {
    return !Locked(axis, bit) || g_ServiceFile != 0;
}

// The controller keeps one search velocity, the X axis's.
bool SingleVelocityFirmware() {
    return g_ControllerType == 1 || g_FirmwareVersion < 1.504;
}

// The column of an axis the controller does not have is greyed whole.
bool AxisPresent(int axis) {
    return axis < g_AxisCount;
}

bool SearchDirectionFirmware() {
    // Firmware 1.8 is enough for any controller type; types with bit 0x4 set have the setting from
    // 1.79 on.
    return g_FirmwareVersion >= 1.8 || ((g_ControllerType & 0x4) != 0 && g_FirmwareVersion >= 1.79);
}

}  // namespace

// Builds the type names in the order of their numbers. The position in the list is the stored
// type, since FillTypeList selects by index and StorePage writes the index back, so entries that
// are not available get a bracketed text instead of being dropped. Without the absolute capability
// the list has 3 entries, with it 7.
std::vector<std::string> EncoderTypeList() {
    const bool configured = g_EncoderConfig != 0;
    const bool universal = g_CapUniversalEncoder != 0 && g_FirmwareVersion >= 1.587;
    std::vector<std::string> items;
    if (universal) {
        items.push_back(configured ? "0: MR analog" : "0: [MR interpolation not configured]");
        items.push_back("1: TTL/RS422");
        items.push_back(configured ? "2: 1Vpp analog" : "2: [1Vpp interpolation not configured]");
    } else {
        items.push_back(configured ? "0: Analog SIN/COS" : "0: [Analog interpolation not configured]");
        items.push_back("1: TTL/RS422");
        items.push_back("2: [Universal Interface not available (1Vpp option)]");
    }
    if (g_CapAbsoluteEncoder == 0) return items;
    if (configured) {
        items.insert(items.end(), {"3: BiSS Absolute", "4: BiSS Absolute + 1Vpp Incremental",
                                   "5: SSI Absolute", "6: SSI Absolute + 1Vpp Incremental"});
    } else {
        items.insert(
            items.end(),
            {"3: [BiSS Absolute not configured]", "4: [BiSS Absolute + 1Vpp Incremental not configured]",
             "5: [SSI Absolute not configured]", "6: [SSI Absolute + 1Vpp Incremental not configured]"});
    }
    return items;
}

CEncoderSetup::CEncoderSetup() : EncoderSetupBase(202) {}

// Creates the controls of all four columns before the first refresh, because RefreshPage fills
// them and reads the Active boxes back. The handlers take the axis by value, as the loop variable
// is gone when they run.
void CEncoderSetup::OnInitDialog() {
    ui::Page* wnd = Window();
    wnd->setSizeDlu(356, 244);
    for (int axis = 0; axis < 4; ++axis) {
        const std::vector<ui::Control> controls = ColumnControls(axis);
        wnd->createControls(controls);
        const EncoderColumnIds& c = kEncoderColumns[axis];
        // Both updates depend on Active, which reads this box.
        wnd->onNotify(c.active, ui::Notify::Clicked, [this] {
            UpdateActiveEnables();
            UpdateTypeEnables();
        });
        wnd->onNotify(c.type, ui::Notify::SelEndOk, [this, axis] { OnTypeSelected(axis); });
    }
    MapRightButton();
    RefreshPage();
}

// Tells whether the axis can use its encoder now, judged by the box on the page and not by the
// stored record. Axis 0 is not checked against the input count, axis 1 needs two inputs, and axes
// 2 and 3 need three and four. A piezo stage rules out axes 0 and 1 only.
bool CEncoderSetup::Active(int axis) const {
    if (!AxisPresent(axis) || !Window()->isChecked(kEncoderColumns[axis].active)) return false;
    const bool piezoFree = g_PiezoStage == 0;
    switch (axis) {
        case 0:
            return piezoFree;
        case 1:
            return g_EncoderInputCount >= 2 && piezoFree;
        default:
            return g_EncoderInputCount >= axis + 1;
    }
}

// Fills the page from the records in two passes, first the Active boxes and types, then the
// remaining fields. Unsaved edits in the controls are overwritten, so callers that want to keep
// them must call StorePage before.
void CEncoderSetup::RefreshPage() {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    if (IsCurrentPage()) {
        SetSidePanelCaptions();
        for (int axis = 0; axis < 4; ++axis)
            wnd->enableItem(kEncoderColumns[axis].group, g_EncoderInputCount > axis && AxisPresent(axis));
    }
    const std::vector<std::string> types = EncoderTypeList();
    for (int axis = 0; axis < 4; ++axis) {
        const EncoderColumnIds& c = kEncoderColumns[axis];
        const AxisParams& p = g_AxisParams[axis];
        wnd->setItemText(c.active, g_TextClosedLoopEncoder[37]);
        // Set before the enable updates below, which read the box through Active.
        wnd->check(c.active, p.Encoder != 0);
        wnd->setItemText(c.typeLabel, g_TextClosedLoopEncoder[Locked(axis, kLockType) ? 39 : 38]);
        FillTypeList(axis, types);
    }
    ShowTypeListColour();
    UpdateTypeEnables();
    for (int axis = 0; axis < 4; ++axis) {
        const EncoderColumnIds& c = kEncoderColumns[axis];
        const AxisParams& p = g_AxisParams[axis];
        wnd->setItemText(c.dir, g_TextClosedLoopEncoder[41]);
        wnd->check(c.dir, p.EncDir != 0);
        wnd->setItemText(c.nas, g_TextClosedLoopEncoder[42]);
        wnd->check(c.nas, p.EncNas != 0);
        wnd->setItemText(c.periodLabel, g_TextClosedLoopEncoder[40]);
        FormatDoubleMinDecimals(*wnd, c.period, p.EncoderPeriod, 16, 3);
        FormatDoubleMinDecimals(*wnd, c.vel, p.EncVel, 6, 1);
        wnd->check(c.searchDir, p.EncSearchDir != 0);
        wnd->setItemText(c.refLabel, g_TextClosedLoopEncoder[25]);
        wnd->setItemText(c.refSpeedLabel, g_TextClosedLoopEncoder[26]);
        FillReferencingList(axis);
        wnd->setItemText(c.refSpeed, FixedDecimals(p.EncoderRefSpeed, 2));
        // Units from index 9 on are treated as linear and show the search velocity in mm/s; the
        // lower ones show revolutions per second in the page's language.
        const bool linear = UnitOf(axis) >= 9;
        static const char* const kRevPerSecond[] = {"rev/s", "U/s", "rév/s"};
        wnd->setItemText(c.refSpeedUnit, linear ? "mm/s" : kRevPerSecond[TextRow(g_Language)]);
        wnd->setItemText(c.shift, FormatAxisValue(AxisValue::PositionShift, p.PosShift, UnitOf(axis)));
        wnd->setItemText(c.shiftLabel, g_TextClosedLoopEncoder[46]);
        // A locked shift shows ETS in place of its unit.
        wnd->setItemText(c.shiftUnit, Locked(axis, kLockShift) ? "ETS" : g_TextUnits[UnitOf(axis)]);
    }
    UpdateActiveEnables();
    UpdateTypeEnables();
}

// Rebuilds one type list and selects the stored type. With 3 names and a stored 9, items 3 to 9
// are added as plain numbers and index 9 is selected. A stored 100 grows the list only to 64
// items, 0 to 63.
void CEncoderSetup::FillTypeList(int axis, const std::vector<std::string>& types) {
    ui::Page* wnd = Window();
    const int id = kEncoderColumns[axis].type;
    wnd->resetContent(id);
    for (const std::string& type : types) wnd->addString(id, type);
    const int stored = g_AxisParams[axis].EncType;
    // A stored type beyond the list gets numbered items up to it, so that it stays
    // selected and is stored back unchanged; types beyond the highest stay unselected.
    while (wnd->count(id) <= std::min(stored, kHighestType))
        wnd->addString(id, std::to_string(wnd->count(id)));
    FitComboDropWidth(*wnd, id);
    // A negative type or one past the end selects nothing, and StorePage then leaves the record as
    // it is.
    wnd->setCurSel(id, stored >= 0 && stored < wnd->count(id) ? stored : -1);
}

void CEncoderSetup::FillReferencingList(int axis) {
    ui::Page* wnd = Window();
    const int id = kEncoderColumns[axis].ref;
    wnd->resetContent(id);
    for (int text : {27, 28, 29}) wnd->addString(id, g_TextClosedLoopEncoder[text]);
    // The placeholder keeps position 3 occupied, so that the last two entries stay at 4 and 5, the
    // values stored for them.
    wnd->addString(id, g_CapCalPosMot != 0 ? g_TextClosedLoopEncoder[30] : std::string("3. -"));
    for (int text : {31, 32}) wnd->addString(id, g_TextClosedLoopEncoder[text]);
    FitComboDropWidth(*wnd, id);
    const int stored = g_AxisParams[axis].EncoderRefSignal;
    // The six entries are numbered 0 to 5; other stored values leave the list without a selection.
    wnd->setCurSel(id, stored >= 0 && stored <= 5 ? stored : -1);
}

// While the encoders are not configured, the chosen types are shown in dark blue.
void CEncoderSetup::ShowTypeListColour() {
    const QColor colour = g_EncoderConfig == 0 ? QColor(16, 16, 128) : QColor(Qt::black);
    for (const EncoderColumnIds& c : kEncoderColumns) {
        auto* combo = Window()->itemAs<QComboBox>(c.type);
        if (combo == nullptr) continue;
        QPalette palette = combo->palette();
        // The disabled colour group is left alone, so a greyed list still looks greyed.
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::ButtonText, colour);
            palette.setColor(group, QPalette::Text, colour);
        }
        combo->setPalette(palette);
    }
}

// Writes the type to the record straight away, because UpdateTypeEnables takes the type from there
// and not from the list. An empty selection changes nothing but still refreshes the enables.
void CEncoderSetup::OnTypeSelected(int axis) {
    const int selected = Window()->curSel(kEncoderColumns[axis].type);
    if (selected >= 0) g_AxisParams[axis].EncType = selected;
    UpdateActiveEnables();
    UpdateTypeEnables();
}

// Handles the fields that depend on Active, a lock or the firmware, but not on the type. The
// Active box itself depends only on the axis being present; if it followed Active, an unchecked
// box could never be checked again.
void CEncoderSetup::UpdateActiveEnables() {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    for (int axis = 0; axis < 4; ++axis) {
        const EncoderColumnIds& c = kEncoderColumns[axis];
        const bool active = Active(axis);
        wnd->enableItem(c.active, AxisPresent(axis));
        wnd->enableItem(c.type, active && Free(axis, kLockType));
        for (int id : {c.dir, c.nas, c.vel, c.shiftLabel}) wnd->enableItem(id, active);
        wnd->enableItem(c.searchDir, active && SearchDirectionFirmware());
    }
}

// Handles the fields that depend on the encoder type. An active axis of type 4 has its period
// (unless locked) and its shift (unless locked) open and its search velocity closed; type 1 opens
// the search velocity and closes the shift.
void CEncoderSetup::UpdateTypeEnables() {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    for (int axis = 0; axis < 4; ++axis) {
        const EncoderColumnIds& c = kEncoderColumns[axis];
        const bool active = Active(axis);
        const int t = g_AxisParams[axis].EncType;
        // Types 3 to 6 are the absolute encoders of EncoderTypeList.
        const bool absolute = t >= 3;
        // Where the controller keeps one velocity, the field is open in the first column only.
        const bool ownVelocity = axis == 0 || !SingleVelocityFirmware();
        // Types 3 and 5 have no incremental signal beside the absolute one, so they have no period
        // to set; 4 and 6 do.
        wnd->enableItem(c.period, active && t != 3 && t != 5 && Free(axis, kLockPeriod));
        const bool present = AxisPresent(axis);
        // The referencing choice does not need the Active box. A piezo stage closes it for axes 0
        // and 1, unless their encoder is absolute.
        wnd->enableItem(c.ref, present && (absolute || axis >= 2 || g_PiezoStage == 0));
        wnd->enableItem(c.refSpeed, active && !absolute && ownVelocity);
        wnd->enableItem(c.refSpeedUnit, active && !absolute && ownVelocity);
        wnd->enableItem(c.refSpeedLabel, present && ownVelocity);
        // Locked is used here instead of Free, so a service file does not open a locked shift.
        wnd->enableItem(c.shift, absolute && active && !Locked(axis, kLockShift));
        wnd->enableItem(c.shiftUnit, absolute && active);
    }
}

// Copies all four columns into the records, greyed controls included, so a disabled field must
// still show its stored value. Nothing is sent from here; the transfers in EncoderSetupBase call
// this first.
void CEncoderSetup::StorePage() {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    for (int axis = 0; axis < 4; ++axis) {
        const EncoderColumnIds& c = kEncoderColumns[axis];
        AxisParams& p = g_AxisParams[axis];
        p.Encoder = wnd->isChecked(c.active) ? 1 : 0;
        // A list left without a selection keeps the value it could not show.
        if (const int type = wnd->curSel(c.type); type >= 0) p.EncType = type;
        if (const int ref = wnd->curSel(c.ref); ref >= 0) p.EncoderRefSignal = ref;
        StoreWindowNumber(*wnd, c.period, p.EncoderPeriod);
        p.EncDir = wnd->isChecked(c.dir) ? 1 : 0;
        p.EncNas = wnd->isChecked(c.nas) ? 1 : 0;
        StoreWindowNumber(*wnd, c.vel, p.EncVel);
        p.EncSearchDir = wnd->isChecked(c.searchDir) ? 1 : 0;
        StoreWindowNumber(*wnd, c.refSpeed, p.EncoderRefSpeed);
        StoreWindowNumber(*wnd, c.shift, p.PosShift);
    }
}

// Lists the same four fields per column that StorePage reads as numbers, 16 in all. A number field
// added there belongs here too.
std::vector<int> CEncoderSetup::NumberFields() const {
    std::vector<int> ids;
    for (const EncoderColumnIds& c : kEncoderColumns) ids.insert(ids.end(), {c.period, c.vel, c.refSpeed, c.shift});
    return ids;
}
