/*
 * Four like groups of controls, one per axis, are built from a table of control ids, filled from
 * the axis records and read back into them. Opening the page creates the controls first and then
 * refreshes them; a refresh fills lists and texts and sets which controls are usable from the
 * encoder, piezo, firmware and controller state. Storing goes the other way and leaves a record's
 * value alone where a list has no selection or a field no number. The time-out and call interval
 * are shown from the X record but stored into all four.
 */
#include "pages/axis/closed_loop_page.h"

#include <algorithm>
#include <vector>

#include "app/page_helpers.h"
#include "core/language.h"
#include "core/number_input.h"
#include "core/parameter_image.h"
#include "link/controller_identity.h"
#include "pages/axis/value_formats.h"
#include "platform/ui/dialog.h"
#include "sync/position_units.h"
#include "texts/text_tables.h"

CDialogClosedLoopSetup g_DialogClosedLoopSetup;

// clang-format off
const ClosedLoopColumnIds kClosedLoopColumns[4] = {
    {1133, 2045, 1153, 2028, 1962, 1167, 1967, 1135, 1663, 1327, 2029, 2030, 2600, 1139, 2604, 1152, 1657, 1328, 2024},
    {1143, 2046, 1155, 1960, 1963, 1168, 1968, 1142, 1664, 1331, 1178, 2031, 2601, 1147, 2605, 1154, 1658, 1329, 2025},
    {1151, 2047, 1157, 1961, 1964, 1170, 1969, 1150, 1665, 1332, 1179, 2032, 2602, 1171, 2606, 1156, 1659, 1330, 2026},
    {1158, 2048, 1161, 1965, 1966, 1172, 1970, 1159, 1666, 1333, 1180, 2033, 2603, 1173, 2607, 1160, 1660, 1334, 2027},
};
// clang-format on

namespace {

using ui::ControlKind;
namespace style = ui::style;

constexpr int kGroupWidth = 178;
// The second row of groups ends at 2 + 128 + 124 = 254, just above the general group at 260, so a
// taller group would run into it.
constexpr int kGroupHeight = 124;
constexpr int IDC_CL_GENERAL = 2610;
constexpr int IDC_CL_TIMEOUT_LABEL = 2611;
constexpr int IDC_CL_TIMEOUT_UNIT = 2612;
constexpr int IDC_CL_CALL_LABEL = 2613;
constexpr int IDC_CL_CALL_UNIT = 2614;
// Factors show up to this many decimals, so that a small factor survives being shown
// and stored back.
constexpr int kFactorDecimals = 6;

const char* const kGroupCaptions[4] = {"Closed Loop 1 (X)", "Closed Loop 2 (Y)", "Closed Loop 3 (Z)",
                                       "Closed Loop 4 (A)"};

// One group per axis, two by two; in a group the lock-in list spans its width, so that its
// entries read whole, and the other settings stand in two columns.
std::vector<ui::Control> ColumnControls(int axis) {
    const ClosedLoopColumnIds& c = kClosedLoopColumns[axis];
    // Axes fill the grid from left to right, then down: axis 3 gets gx = 4 + 180 = 184 and gy = 2
    // + 128 = 130.
    const int gx = 4 + (axis % 2) * (kGroupWidth + 2);
    const int gy = 2 + (axis / 2) * (kGroupHeight + 4);
    const int l = gx + 5;   // left column
    const int r = gx + 90;  // right column
    return {
        {c.group, ControlKind::GroupBox, kGroupCaptions[axis], {gx, gy, kGroupWidth, kGroupHeight}, 0},
        {c.modeLine, ControlKind::Static, "Mode", {l, gy + 12, 84, 9}, 0},
        {c.mode, ControlKind::ComboBox, "", {l, gy + 22, 84, 100}, 0},
        {c.factorLabel, ControlKind::Static, "Factor", {r, gy + 14, 26, 9}, 0},
        {c.moveLabel, ControlKind::Static, "@ move", {r + 28, gy + 14, 31, 9}, 0},
        {c.factor, ControlKind::Edit, "", {r + 60, gy + 12, 24, 12}, style::AlignRight},
        {c.idleLabel, ControlKind::Static, "@ idle", {r + 28, gy + 30, 31, 9}, 0},
        {c.factor2, ControlKind::Edit, "", {r + 60, gy + 28, 24, 12}, style::AlignRight},
        {c.windowLabel, ControlKind::Static, "Target Window", {l, gy + 42, 84, 9}, 0},
        {c.window, ControlKind::Edit, "", {l, gy + 52, 52, 12}, style::AlignRight},
        {c.windowUnit, ControlKind::Static, "", {l + 55, gy + 54, 28, 9}, 0},
        {c.delayLabel, ControlKind::Static, "Target Win. Delay", {r, gy + 42, 84, 9}, 0},
        {c.delay, ControlKind::Edit, "", {r, gy + 52, 52, 12}, style::AlignRight | style::Number},
        {c.delayUnit, ControlKind::Static, "ms", {r + 55, gy + 54, 28, 9}, 0},
        {c.lockInLabel, ControlKind::Static, "Lock-In Behavior", {l, gy + 70, 84, 9}, 0},
        {c.lockIn, ControlKind::ComboBox, "", {l, gy + 80, kGroupWidth - 10, 100}, 0},
        {c.stepsLabel, ControlKind::Static, "Lock-In Range", {l, gy + 97, 84, 9}, 0},
        {c.steps, ControlKind::Edit, "", {l, gy + 107, 52, 12}, style::AlignRight},
        {c.stepsUnit, ControlKind::Static, "", {l + 55, gy + 109, 28, 9}, 0},
    };
}

constexpr ui::Control kGeneralControls[] = {
    {IDC_CL_GENERAL, ControlKind::GroupBox, "General Settings", {4, 260, 358, 46}, 0},
    {IDC_CL_TIMEOUT_LABEL,
     ControlKind::Static,
     "Target Window Timeout (max. total delay time)",
     {12, 274, 180, 9},
     0},
    {IDC_CL_TIMEOUT, ControlKind::Edit, "", {196, 272, 48, 12}, style::AlignRight | style::Number},
    {IDC_CL_TIMEOUT_UNIT, ControlKind::Static, "ms", {248, 274, 20, 9}, 0},
    {IDC_CL_CALL_LABEL, ControlKind::Static, "Closed Loop Call Interval", {12, 290, 180, 9}, 0},
    {IDC_CL_CALL, ControlKind::Edit, "", {196, 288, 48, 12}, style::AlignRight | style::Number},
    {IDC_CL_CALL_UNIT, ControlKind::Static, "ms", {248, 290, 20, 9}, 0},
};

// The clamp keeps the index inside the name and decimals tables: a stored code past the last unit
// reads as the last one, a negative one as microsteps.
int UnitOf(int axis) {
    return std::clamp(g_AxisParams[axis].Dimension, 0, kUnitCount - 1);
}

// The axis's encoder counts: its flag is set and the controller has its input.
bool EncoderOn(int axis) {
    if (g_AxisParams[axis].Encoder == 0) return false;
    // X and Y need only their flag. Z also needs at least 3 encoder inputs, and A needs 4.
    return axis < 2 || g_EncoderInputCount >= axis + 1;
}

// Small windows get the decimals they need; trailing zeros go down to the unit's
// decimals or 4, whichever is fewer.
std::string TargetWindowText(double window, int unit) {
    const int unitDecimals = g_UnitDecimals[unit];
    int decimals = unitDecimals;
    if (decimals > 0 && window > 0) {
        // The first threshold above the window sets the decimals, 11 for the smallest down to 5
        // for a window below 1. A window of 0.005 stops at 0.01, index 4, and gets 11 - 4 = 7
        // decimals unless the unit already has more; one of 1 or above keeps the unit's decimals.
        constexpr double kThresholds[] = {1e-6, 1e-5, 1e-4, 0.001, 0.01, 0.1, 1};
        for (int i = 0; i < 7; ++i) {
            if (window < kThresholds[i]) {
                decimals = std::max(decimals, 11 - i);
                break;
            }
        }
    }
    return DoubleMinDecimals(window, decimals, std::min(unitDecimals, 4));
}

// From this firmware on each axis has a delay field of its own; before it, X's field serves all
// four axes. UpdateEnables and StorePage both ask here, so that the field left usable is the one
// that gets stored.
bool DelayPerAxis() {
    return g_FirmwareVersion >= 1.53;
}


}  // namespace

// The first condition that holds gives the line, so the order of the checks is the priority of the
// messages. The plain "Mode" or "Modus" appears only when the encoder counts and no message
// applies.
std::string ClosedLoopModeLine(int axis) {
    const std::string mode = TextRow(g_Language) == 1 ? "Modus" : "Mode";
    const bool on = EncoderOn(axis);
    const bool calMode3 = g_AxisParams[axis].CalMode == 3;
    if (axis < 2) {
        // A piezo stage takes over X and Y whatever their encoder flags say, so it is asked first;
        // Z and A are not affected by it.
        if (g_PiezoStage != 0) return "Piezo uses Mode 1";
        if (axis == 1 && g_AxisCount < 2) return "Axis not available.";
        if (!on) return "Encoder not active.";
        return calMode3 ? "CalMode 3 is active!" : mode;
    }
    // On Z and A the CalMode message comes ahead of the axis count, unlike on Y, where a missing
    // axis is reported first.
    if (on && calMode3) return "CalMode 3 is active!";
    if (g_AxisCount < axis + 1) return "Axis not available.";
    return on ? mode : "Encoder not active.";
}

CDialogClosedLoopSetup::CDialogClosedLoopSetup() : EncoderSetupBase(399) {}

// The controls have to exist before RefreshPage writes to them, so it is called last.
void CDialogClosedLoopSetup::OnInitDialog() {
    ui::Page* wnd = Window();
    wnd->setSizeDlu(356, 250);
    for (int axis = 0; axis < 4; ++axis) {
        const std::vector<ui::Control> controls = ColumnControls(axis);
        wnd->createControls(controls);
        // "@ move" stands between the caption and its field.
        wnd->captionFollows(kClosedLoopColumns[axis].factorLabel, kClosedLoopColumns[axis].factor);
    }
    wnd->createControls(kGeneralControls);
    MapRightButton();
    RefreshPage();
}

// Every text, list and enable state is set anew from the records, so anything typed but not yet
// stored is replaced.
void CDialogClosedLoopSetup::RefreshPage() {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    SetSidePanelCaptions();
    for (int axis = 0; axis < 4; ++axis) {
        const ClosedLoopColumnIds& c = kClosedLoopColumns[axis];
        const AxisParams& p = g_AxisParams[axis];
        wnd->setItemText(c.windowUnit, g_TextUnits[UnitOf(axis)]);
        wnd->setItemText(c.window, TargetWindowText(p.TargetWindow, UnitOf(axis)));
        FillModeList(axis);
        wnd->setItemText(c.windowLabel, g_TextClosedLoopEncoder[7]);
        wnd->setItemText(c.delayLabel, g_TextClosedLoopEncoder[8]);
        FillLockInList(axis);
    }
    UpdateEnables();
    for (int axis = 0; axis < 4; ++axis) {
        const ClosedLoopColumnIds& c = kClosedLoopColumns[axis];
        const AxisParams& p = g_AxisParams[axis];
        const int unitDecimals = g_UnitDecimals[UnitOf(axis)];
        wnd->setItemText(c.stepsLabel, g_TextClosedLoopEncoder[15]);
        wnd->setItemText(c.stepsUnit, g_TextUnits[UnitOf(axis)]);
        FormatDoubleMinDecimals(*wnd, c.steps, p.ControllerSteps, unitDecimals, std::min(unitDecimals, 4));
        wnd->setItemText(c.factorLabel, g_TextClosedLoopEncoder[43]);
        wnd->setItemText(c.moveLabel, g_TextClosedLoopEncoder[44]);
        wnd->setItemText(c.idleLabel, g_TextClosedLoopEncoder[45]);
        FormatTrimmedDouble(*wnd, c.factor, p.ControllerFactor, kFactorDecimals, true);
        FormatTrimmedDouble(*wnd, c.factor2, p.ControllerFactor2, kFactorDecimals, true);
        wnd->setItemText(c.delay, std::to_string(p.ControllerTWDelay));
    }
    // The X record stands for all axes here, as StorePage writes these two values to each record
    // alike.
    wnd->setItemText(IDC_CL_TIMEOUT, std::to_string(g_AxisParams[0].ControllerTimeout));
    wnd->setItemText(IDC_CL_CALL, std::to_string(g_AxisParams[0].ControllerCall));
}

// An entry's position is the ControllerMode value. The first three texts are common; modes 3 and 4
// take texts 5 and 6 on controller type 1 and texts 3 and 4 on others, so mode 3 stays entry 3
// with either wording.
void CDialogClosedLoopSetup::FillModeList(int axis) {
    ui::Page* wnd = Window();
    const int id = kClosedLoopColumns[axis].mode;
    const bool olderFamily = g_ControllerType == 1;
    wnd->resetContent(id);
    for (int text : {0, 1, 2}) wnd->addString(id, g_TextClosedLoopEncoder[text]);
    wnd->addString(id, g_TextClosedLoopEncoder[olderFamily ? 5 : 3]);
    wnd->addString(id, g_TextClosedLoopEncoder[olderFamily ? 6 : 4]);
    const int mode = g_AxisParams[axis].ControllerMode;
    // A mode without an entry leaves the list unselected, which StorePage takes as a sign to keep
    // the stored value.
    wnd->setCurSel(id, mode >= 0 && mode <= 4 ? mode : -1);
    FitComboDropWidth(*wnd, id);
}

void CDialogClosedLoopSetup::FillLockInList(int axis) {
    ui::Page* wnd = Window();
    const int id = kClosedLoopColumns[axis].lockIn;
    wnd->resetContent(id);
    // Texts 9 to 14 become entries 0 to 5, the CtrSM values: text 12 is behaviour 3. Their order
    // must not change.
    for (int text = 9; text <= 14; ++text) wnd->addString(id, g_TextClosedLoopEncoder[text]);
    const int behaviour = g_AxisParams[axis].CtrSM;
    wnd->setCurSel(id, behaviour >= 0 && behaviour <= 5 ? behaviour : -1);
    FitComboDropWidth(*wnd, id);
}

// Usable controls depend on two levels: an encoder that counts opens the group and its target
// window, while the control settings also need X and Y to be free of a piezo stage.
void CDialogClosedLoopSetup::UpdateEnables() {
    ui::Page* wnd = Window();
    const bool lockInFirmware = g_FirmwareVersion > 1.566;
    // Controller type 1 has the lock-in range without the newer firmware, but the lock-in list
    // still needs a version above 1.566.
    const bool lockInRange = lockInFirmware || g_ControllerType == 1;
    const bool idleFactor = g_FirmwareVersion >= 1.327;
    bool anyOn = false;
    bool sharedDelay = false;
    for (int axis = 0; axis < 4; ++axis) {
        const ClosedLoopColumnIds& c = kClosedLoopColumns[axis];
        const bool on = EncoderOn(axis);
        const bool used = on && (axis >= 2 || g_PiezoStage == 0);
        anyOn |= on;
        // A is left out of the shared delay. With only A's encoder on, the time-out and call
        // interval are usable, but X's delay field is not.
        if (axis < 3) sharedDelay |= on;
        wnd->setItemText(c.modeLine, ClosedLoopModeLine(axis));
        wnd->enableItem(c.group, on);
        wnd->enableItem(c.window, on);
        wnd->enableItem(c.mode, used);
        wnd->enableItem(c.factor, used);
        wnd->enableItem(c.factor2, idleFactor && used);
        wnd->enableItem(c.lockIn, lockInFirmware && used);
        for (int id : {c.steps, c.stepsLabel, c.stepsUnit}) wnd->enableItem(id, lockInRange && used);
        if (DelayPerAxis()) wnd->enableItem(c.delay, used);
        // With one shared delay, the fields of Y, Z and A are locked here, and X's is set after
        // the loop, once the encoders of X, Y and Z are known.
        if (!DelayPerAxis() && axis > 0) wnd->enableItem(c.delay, false);
    }
    if (!DelayPerAxis()) wnd->enableItem(kClosedLoopColumns[0].delay, sharedDelay);
    wnd->enableItem(IDC_CL_TIMEOUT, anyOn);
    wnd->enableItem(IDC_CL_CALL, anyOn);
}

// Values are read back from the text shown, so the decimals RefreshPage prints decide how much of
// a value survives a store. Disabled controls are read as well and give back what they show.
void CDialogClosedLoopSetup::StorePage() {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    // A field that holds no number keeps each record's value.
    const std::optional<double> sharedDelay = WindowNumber(*wnd, kClosedLoopColumns[0].delay);
    for (int axis = 0; axis < 4; ++axis) {
        const ClosedLoopColumnIds& c = kClosedLoopColumns[axis];
        AxisParams& p = g_AxisParams[axis];
        // A list left without a selection keeps the value it could not show.
        if (const int mode = wnd->curSel(c.mode); mode >= 0) p.ControllerMode = mode;
        // As with the mode, no selection means a value the list has no entry for, so CtrSM stays.
        if (const int behaviour = wnd->curSel(c.lockIn); behaviour >= 0) p.CtrSM = behaviour;
        StoreWindowNumber(*wnd, c.factor, p.ControllerFactor);
        StoreWindowNumber(*wnd, c.factor2, p.ControllerFactor2);
        StoreWindowNumber(*wnd, c.window, p.TargetWindow);
        StoreWindowNumber(*wnd, c.steps, p.ControllerSteps);
        // On older firmware the number in X's field goes into all four records, whatever the
        // locked fields of the other axes show.
        if (DelayPerAxis())
            StoreWindowNumber(*wnd, c.delay, p.ControllerTWDelay);
        else if (sharedDelay)
            p.ControllerTWDelay = RoundToInt(*sharedDelay);
        // Both fields are read once per axis, so the four records end up with the same time-out
        // and call interval.
        StoreWindowNumber(*wnd, IDC_CL_TIMEOUT, p.ControllerTimeout);
        StoreWindowNumber(*wnd, IDC_CL_CALL, p.ControllerCall);
    }
}

// The two common fields and five for each axis make 22 ids. An edit field added to the columns has
// to be added here too; the lists hold no typed numbers and stay out.
std::vector<int> CDialogClosedLoopSetup::NumberFields() const {
    std::vector<int> ids = {IDC_CL_TIMEOUT, IDC_CL_CALL};
    for (const ClosedLoopColumnIds& c : kClosedLoopColumns)
        ids.insert(ids.end(), {c.factor, c.factor2, c.window, c.steps, c.delay});
    return ids;
}
