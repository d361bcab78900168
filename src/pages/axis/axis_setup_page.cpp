/*
 * Shows and edits one axis's unit, mechanics, motor, motion and current-regulator settings, with a
 * single window serving the four axes. RefreshPage makes the axis's record current, rebuilds the
 * lists that depend on language or stored values, writes the values and then sets what is enabled.
 * StorePage reads the controls back, largely through field tables, two of which NumberFields uses
 * as well. Values that belong to the controller, or are held equal in the four records, are taken
 * only while the page shows X. Pitch and gear act earlier: their handlers rescale CalBSpeed as the
 * text changes.
 */
#include "pages/axis/axis_setup_page.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "core/number_input.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "pages/axis/axis_setup_rules.h"
#include "pages/axis/axis_units.h"
#include "pages/axis/value_formats.h"
#include "texts/text_tables.h"

CDialogAxisSetup g_DialogAxisSetup;

namespace {

using ui::ControlKind;
namespace st = ui::style;

constexpr unsigned kRight = st::AlignRight;

// Fixed English labels the page never rewrites.
constexpr int kFixedLabel = -1;

// Template 199. Left: axis, unit, mechanics and motor; right: motion and the current
// regulator; below both, full width, the lists whose entries are long sentences.
constexpr ui::Control kControls[] = {
    {IDC_AXIS_TITLE, ControlKind::Static, "", {8, 6, 180, 10}, 0},
    {IDC_AXIS_COPY, ControlKind::Button, "", {218, 4, 64, 14}, 0},
    {IDC_AXIS_LIMITS_PAGE, ControlKind::Button, "", {286, 4, 64, 14}, 0},
    // Left column.
    {IDC_AXIS_ACTIVE_LABEL, ControlKind::Static, "", {8, 26, 74, 8}, 0},
    {IDC_AXIS_ACTIVE, ControlKind::ComboBox, "", {84, 24, 56, 80}, 0},
    {IDC_AXIS_ACTIVE_NUMBER, ControlKind::Static, "", {143, 26, 22, 8}, 0},
    {IDC_AXIS_UNIT_LABEL, ControlKind::Static, "", {8, 41, 74, 8}, 0},
    {IDC_AXIS_UNIT, ControlKind::ComboBox, "", {84, 39, 56, 120}, 0},
    {IDC_AXIS_UNIT_NUMBER, ControlKind::Static, "", {143, 41, 22, 8}, 0},
    {IDC_AXIS_PITCH_LABEL, ControlKind::Static, "", {8, 56, 74, 8}, 0},
    {IDC_AXIS_PITCH, ControlKind::Edit, "", {84, 54, 56, 12}, kRight},
    {IDC_AXIS_PITCH_UNIT, ControlKind::Static, "", {143, 56, 22, 8}, 0},
    {IDC_AXIS_GEAR_LABEL, ControlKind::Static, "", {8, 71, 74, 8}, 0},
    {IDC_AXIS_GEAR, ControlKind::Edit, "", {84, 69, 56, 12}, kRight},
    {IDC_AXIS_GEAR_UNIT, ControlKind::Static, "", {143, 71, 22, 8}, 0},
    {IDC_AXIS_DIRECTION_LABEL, ControlKind::Static, "", {8, 86, 74, 8}, 0},
    {IDC_AXIS_REVERSED, ControlKind::CheckBox, "", {84, 85, 81, 10}, 0},
    {IDC_AXIS_MOTOR_CURRENT_LABEL + 3, ControlKind::Static, "", {8, 101, 74, 8}, 0},
    {IDC_AXIS_MOTOR_STEPS, ControlKind::Edit, "", {84, 99, 56, 12}, kRight},
    {IDC_AXIS_MOTOR_STEPS_UNIT, ControlKind::Static, "", {143, 101, 22, 8}, 0},
    {IDC_AXIS_MOTOR_TABLE_LABEL, ControlKind::Static, "", {8, 116, 74, 8}, 0},
    {IDC_AXIS_MOTOR_TABLE, ControlKind::Edit, "", {84, 114, 56, 12}, kRight},
    {IDC_AXIS_MOTOR_CURRENT_LABEL, ControlKind::Static, "", {8, 131, 74, 8}, 0},
    {IDC_AXIS_MOTOR_CURRENT, ControlKind::Edit, "", {84, 129, 56, 12}, kRight},
    {kFixedLabel, ControlKind::Static, "A", {143, 131, 22, 8}, 0},
    {IDC_AXIS_MAX_CUR, ControlKind::Static, "", {84, 143, 81, 8}, 0},
    {IDC_AXIS_MOTOR_CURRENT_LABEL + 1, ControlKind::Static, "", {8, 156, 74, 8}, 0},
    {IDC_AXIS_REDUCTION, ControlKind::Edit, "", {84, 154, 56, 12}, kRight},
    {kFixedLabel, ControlKind::Static, "%", {143, 156, 22, 8}, 0},
    {IDC_AXIS_MOTOR_CURRENT_LABEL + 2, ControlKind::Static, "", {8, 171, 74, 8}, 0},
    {IDC_AXIS_REDUCTION_DELAY, ControlKind::Edit, "", {84, 169, 56, 12}, kRight},
    {kFixedLabel, ControlKind::Static, "ms", {143, 171, 22, 8}, 0},
    {IDC_AXIS_ECO_MOVE_LABEL, ControlKind::Static, "Eco Move Level:", {8, 186, 74, 8}, 0},
    {IDC_AXIS_ECO_MOVE, ControlKind::Edit, "", {84, 184, 56, 12}, kRight},
    {kFixedLabel, ControlKind::Static, "%", {143, 186, 22, 8}, 0},
    {IDC_AXIS_RESOLUTION_LABEL, ControlKind::Static, "", {8, 201, 74, 8}, 0},
    {IDC_AXIS_RESOLUTION, ControlKind::Edit, "", {84, 199, 56, 12}, kRight},
    {IDC_AXIS_RESOLUTION_UNIT, ControlKind::Static, "", {143, 201, 22, 8}, 0},
    {IDC_AXIS_EXT_MODE_LABEL, ControlKind::Static, "", {8, 216, 74, 8}, 0},
    {IDC_AXIS_EXT_MODE, ControlKind::CheckBox, "", {84, 215, 81, 10}, 0},
    // Right column.
    {IDC_AXIS_VEL_LABEL, ControlKind::Static, "", {170, 26, 96, 8}, 0},
    {IDC_AXIS_VEL, ControlKind::Edit, "", {268, 24, 64, 12}, kRight},
    {IDC_AXIS_VEL_UNIT, ControlKind::Static, "", {335, 26, 27, 8}, 0},
    {IDC_AXIS_SECVEL_LABEL, ControlKind::Static, "", {170, 41, 96, 8}, 0},
    {IDC_AXIS_SECVEL, ControlKind::Edit, "", {268, 39, 64, 12}, kRight},
    {IDC_AXIS_SECVEL_UNIT, ControlKind::Static, "", {335, 41, 27, 8}, 0},
    {IDC_AXIS_ACCEL_LABEL, ControlKind::Static, "", {170, 56, 96, 8}, 0},
    {IDC_AXIS_ACCEL, ControlKind::Edit, "", {268, 54, 31, 12}, kRight},
    {IDC_AXIS_STOP_ACCEL, ControlKind::Edit, "", {301, 54, 31, 12}, kRight},
    {IDC_AXIS_ACCEL_UNIT, ControlKind::Static, "", {335, 56, 27, 8}, 0},
    {kFixedLabel, ControlKind::Static, "Accel Function:", {170, 71, 96, 8}, 0},
    {IDC_AXIS_ACCEL_FUNC, ControlKind::ComboBox, "", {268, 69, 64, 80}, 0},
    {IDC_AXIS_ACCEL_FUNC_NUMBER, ControlKind::Static, "", {335, 71, 27, 8}, 0},
    {IDC_AXIS_JERK_LABEL, ControlKind::Static, "", {170, 86, 96, 8}, 0},
    {IDC_AXIS_JERK, ControlKind::Edit, "", {268, 84, 64, 12}, kRight},
    {IDC_AXIS_JERK_UNIT, ControlKind::Static, "", {335, 86, 27, 8}, 0},
    {IDC_AXIS_BACKLASH_LABEL, ControlKind::Static, "", {170, 101, 96, 8}, 0},
    {IDC_AXIS_BACKLASH, ControlKind::Edit, "", {268, 99, 64, 12}, kRight},
    {IDC_AXIS_BACKLASH_UNIT, ControlKind::Static, "", {335, 101, 27, 8}, 0},
    {kFixedLabel, ControlKind::Static, "Scan Velocity:", {170, 116, 96, 8}, 0},
    {IDC_AXIS_SCAN_VEL, ControlKind::Edit, "", {268, 114, 64, 12}, kRight},
    {IDC_AXIS_SCAN_VEL_UNIT, ControlKind::Static, "", {335, 116, 27, 8}, 0},
    {kFixedLabel, ControlKind::Static, "Delay | Pause:", {170, 131, 96, 8}, 0},
    {IDC_AXIS_DELAY, ControlKind::Edit, "", {268, 129, 31, 12}, kRight},
    {IDC_AXIS_PAUSE, ControlKind::Edit, "", {301, 129, 31, 12}, kRight},
    {IDC_AXIS_DELAY_UNIT, ControlKind::Static, "", {335, 131, 27, 8}, 0},
    {IDC_AXIS_REGULATOR_LABEL, ControlKind::Static, "Current Regulator", {170, 149, 164, 8}, 0},
    {IDC_AXIS_REGULATOR_PI_LABEL, ControlKind::Static, "P, I, lim:", {170, 164, 96, 8}, 0},
    {IDC_AXIS_CUR_KP, ControlKind::Edit, "", {268, 162, 30, 12}, kRight},
    {IDC_AXIS_CUR_KI, ControlKind::Edit, "", {300, 162, 30, 12}, kRight},
    {IDC_AXIS_CUR_KILIM, ControlKind::Edit, "", {332, 162, 30, 12}, kRight},
    {IDC_AXIS_REGULATOR_KV_LABEL, ControlKind::Static, "Feed f (kv):", {170, 179, 96, 8}, 0},
    {IDC_AXIS_CUR_KV, ControlKind::Edit, "", {268, 177, 30, 12}, kRight},
    {IDC_AXIS_AUTOSTATUS, ControlKind::Static, "", {170, 194, 164, 8}, st::Disabled},
    // Below both columns.
    {IDC_AXIS_BL_SMOOTH, ControlKind::ComboBox, "", {8, 234, 354, 80}, 0},
    {kFixedLabel, ControlKind::Static, "Precision Move:", {8, 251, 74, 8}, 0},
    {IDC_AXIS_PREC_MODE, ControlKind::ComboBox, "", {84, 249, 180, 100}, 0},
    {IDC_AXIS_PREC_DIST, ControlKind::Edit, "", {268, 249, 64, 12}, kRight},
    {IDC_AXIS_PREC_DIST_UNIT, ControlKind::Static, "", {335, 251, 27, 8}, 0},
    {kFixedLabel, ControlKind::Static, "CAL Mode:", {8, 266, 74, 8}, 0},
    {IDC_AXIS_CAL_MODE, ControlKind::ComboBox, "", {84, 264, 248, 100}, 0},
    {IDC_AXIS_MODULO_LABEL, ControlKind::Static, "Modulo Mode:", {8, 281, 74, 8}, 0},
    {IDC_AXIS_MODULO, ControlKind::ComboBox, "", {84, 279, 180, 80}, 0},
    {IDC_AXIS_SCAN_MODE_LABEL, ControlKind::Static, "Scan Mode:", {8, 296, 44, 8}, 0},
    {IDC_AXIS_SCAN_MODE_NOTE, ControlKind::Static, "", {54, 296, 28, 8}, 0},
    {IDC_AXIS_SCAN_MODE, ControlKind::ComboBox, "", {84, 294, 180, 80}, 0},
};

// In this array and the next two the position is the stored value: choosing the fourth precision
// entry stores PrecMode 3. Inserting an entry anywhere but at the end would change the meaning of
// settings already stored.
constexpr const char* kBacklashSmoothItems[] = {
    "0 [Default: immediate compensation within the backlash distance]",
    "1 [Smoother: stretch the backlash within acceleration ramp]",
    "2 [Smooth: stretch backlash along up to half the travel distance]",
};
constexpr const char* kPrecisionMoveItems[] = {
    "0 [Default: No Precision Move]",
    "1 [When traveling in opposite direction]",
    "2 [When traveling in opposite direction or longer than PrecDist]",
    "3 [Always. Every move approaches the target by PrecDist]",
    "4 [same as 1, but with 1/8 acceleration]",
    "5 [same as 2, but with 1/8 acceleration]",
    "6 [same as 3, but with 1/8 acceleration]",
};
// Entries 4 and 5 describe nothing but keep their places, so that a stored ScanMode of 4 or 5 can
// be selected and written back unchanged.
constexpr const char* kScanModeItems[] = {
    "0 Normal operation (default)",
    "1 Resulting move velocities are always scanvel",
    "2 Only vector moves are executed with scanvel",
    "3 No vector moves at all, all axes individual",
    "4 -",
    "5 -",
};

// Labels set from the text table on a language change.
struct LabelText {
    int id;
    int entry;
};
// The motor-current label id and the three numbers after it are used as a run: +1 is the
// reduction, +2 its delay and +3 the motor steps, as in kControls. The enum must leave those three
// numbers free, or two controls would share an id.
constexpr LabelText kLabelTexts[] = {
    {IDC_AXIS_COPY, 9},
    {IDC_AXIS_LIMITS_PAGE, 39},
    {IDC_AXIS_ACTIVE_LABEL, 41},
    {IDC_AXIS_UNIT_LABEL, 43},
    {IDC_AXIS_GEAR_LABEL, 44},
    {IDC_AXIS_PITCH_LABEL, 45},
    {IDC_AXIS_DIRECTION_LABEL, 47},
    {IDC_AXIS_REVERSED, 48},
    {IDC_AXIS_EXT_MODE_LABEL, 49},
    {IDC_AXIS_EXT_MODE, 71},
    {IDC_AXIS_VEL_LABEL, 50},
    {IDC_AXIS_ACCEL_LABEL, 51},
    {IDC_AXIS_JERK_LABEL, 52},
    {IDC_AXIS_SECVEL_LABEL, 53},
    {IDC_AXIS_MOTOR_CURRENT_LABEL, 54},
    {IDC_AXIS_MOTOR_CURRENT_LABEL + 1, 55},
    {IDC_AXIS_MOTOR_CURRENT_LABEL + 2, 56},
    {IDC_AXIS_MOTOR_CURRENT_LABEL + 3, 57},
    {IDC_AXIS_MOTOR_TABLE_LABEL, 58},
    {IDC_AXIS_BACKLASH_LABEL, 60},
    {IDC_AXIS_RESOLUTION_LABEL, 61},
};

// Filled by position, so the order must follow the members of UnitLabelIds. The units of jerk and
// precision distance are not in it; the page's own UpdateUnitLabels sets those.
constexpr UnitLabelIds kUnitLabelIds = {
    IDC_AXIS_ACTIVE_NUMBER,    IDC_AXIS_UNIT_NUMBER,     IDC_AXIS_PITCH_UNIT, IDC_AXIS_GEAR_UNIT,
    IDC_AXIS_MOTOR_STEPS_UNIT, IDC_AXIS_RESOLUTION_UNIT, IDC_AXIS_VEL_UNIT,   IDC_AXIS_SECVEL_UNIT,
    IDC_AXIS_ACCEL_UNIT,       IDC_AXIS_BACKLASH_UNIT,
};

// Edits taken into the record by StorePage.
struct DecimalEdit {
    int id;
    double AxisParams::*field;
};
constexpr DecimalEdit kDecimalEdits[] = {
    {IDC_AXIS_PITCH, &AxisParams::Pitch},
    {IDC_AXIS_GEAR, &AxisParams::Gear},
    {IDC_AXIS_VEL, &AxisParams::Vel},
    {IDC_AXIS_SECVEL, &AxisParams::SecVel},
    {IDC_AXIS_ACCEL, &AxisParams::Accel},
    {IDC_AXIS_STOP_ACCEL, &AxisParams::StopAccel},
    {IDC_AXIS_JERK, &AxisParams::Jerk},
    {IDC_AXIS_BACKLASH, &AxisParams::BackLash},
    {IDC_AXIS_PREC_DIST, &AxisParams::PrecDist},
    {IDC_AXIS_MOTOR_CURRENT, &AxisParams::MotorCurrent},
    {IDC_AXIS_CUR_KP, &AxisParams::CurKp},
    {IDC_AXIS_CUR_KI, &AxisParams::CurKi},
    {IDC_AXIS_CUR_KV, &AxisParams::CurKv},
};
// Needs a table of its own because a pointer to an int member can't share an array with pointers
// to double members. A field that changes its type in AxisParams has to move between the two
// tables.
struct RoundedEdit {
    int id;
    int AxisParams::*field;
};
constexpr RoundedEdit kRoundedEdits[] = {
    {IDC_AXIS_REDUCTION, &AxisParams::CurrentReduction},
    {IDC_AXIS_REDUCTION_DELAY, &AxisParams::CurrentDelay},
    {IDC_AXIS_ECO_MOVE, &AxisParams::EcoMove},
    {IDC_AXIS_MOTOR_STEPS, &AxisParams::MotorSteps},
    {IDC_AXIS_MOTOR_TABLE, &AxisParams::MotorTable},
    {IDC_AXIS_CUR_KILIM, &AxisParams::CurKiLim},
};
struct ListField {
    int id;
    int AxisParams::*field;
};
// Lists whose selected index is the field's value. Active is missing because its index is one
// higher than its value, and ScanMode because StorePage copies it to all four records.
constexpr ListField kListFields[] = {
    {IDC_AXIS_UNIT, &AxisParams::Dimension},     {IDC_AXIS_ACCEL_FUNC, &AxisParams::AccelFunc},
    {IDC_AXIS_BL_SMOOTH, &AxisParams::BlSmooth}, {IDC_AXIS_PREC_MODE, &AxisParams::PrecMode},
    {IDC_AXIS_CAL_MODE, &AxisParams::CalMode},   {IDC_AXIS_MODULO, &AxisParams::ModuloMode},
};

std::string Printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Number(int value) {
    return std::to_string(value);
}

std::string Bracketed(int value) {
    return "[" + Number(value) + "]";
}

}  // namespace

CDialogAxisSetup::CDialogAxisSetup() : AxisPageBase(199) {}

void CDialogAxisSetup::OnInitDialog() {
    ui::Page* wnd = Window();
    wnd->setSizeDlu(356, 280);
    wnd->createControls(kControls);
    for (int caption : {IDC_AXIS_JERK_LABEL, IDC_AXIS_JERK_UNIT}) wnd->captionFollows(caption, IDC_AXIS_JERK);
    // The note between the caption and its list ("(@ X)") keeps them apart.
    wnd->captionFollows(IDC_AXIS_SCAN_MODE_LABEL, IDC_AXIS_SCAN_MODE);
    for (const char* item : kBacklashSmoothItems) wnd->addString(IDC_AXIS_BL_SMOOTH, item);
    for (const char* item : kPrecisionMoveItems) wnd->addString(IDC_AXIS_PREC_MODE, item);
    for (const char* item : kScanModeItems) wnd->addString(IDC_AXIS_SCAN_MODE, item);
    m_nAxis = ClampAxis(g_CurrentAxis);
    // A new window has none of its texts yet, whatever language the page object loaded last.
    m_nLanguage = -1;
    // Filled in full here because the refresh below does so only if this page is g_CurrentPage.
    // Otherwise the refresh adds nothing but numbered entries: an empty list and a stored mode of
    // 3 would give the bare numbers 0 to 3 instead of the texts.
    FillCalModeList(true, Record().CalMode);
    // Connected before the refresh, so that the pitch and gear texts it writes already reach
    // OnPitchChanged and OnGearChanged.
    ConnectNotifications();
    RefreshPage(1);
}

void CDialogAxisSetup::ConnectNotifications() {
    ui::Page* wnd = Window();
    wnd->onNotify(IDC_AXIS_ACTIVE, ui::Notify::SelEndOk, [this] { OnActiveSelected(); });
    wnd->onNotify(IDC_AXIS_UNIT, ui::Notify::SelEndOk, [this] { OnUnitSelected(); });
    wnd->onNotify(IDC_AXIS_ACCEL_FUNC, ui::Notify::SelEndOk, [this] { OnAccelFuncSelected(); });
    // Stored at once, without waiting for StorePage. The test keeps -1, a list without a
    // selection, out of the record.
    wnd->onNotify(IDC_AXIS_PREC_MODE, ui::Notify::SelEndOk, [this, wnd] {
        if (wnd->curSel(IDC_AXIS_PREC_MODE) >= 0) Record().PrecMode = wnd->curSel(IDC_AXIS_PREC_MODE);
    });
    wnd->onNotify(IDC_AXIS_GEAR, ui::Notify::TextChanged, [this] { OnGearChanged(); });
    wnd->onNotify(IDC_AXIS_PITCH, ui::Notify::TextChanged, [this] { OnPitchChanged(); });
    wnd->onNotify(IDC_AXIS_LIMITS_PAGE, ui::Notify::Clicked,
                  [this] { SelectAxisNode(m_pMainDlg, kNodeFirstLimits + ClampAxis(m_nAxis)); });
    wnd->onNotify(IDC_AXIS_COPY, ui::Notify::Clicked,
                  [this] { RunCopyAxis(); });
}

void CDialogAxisSetup::RefreshPage(int setTitle) {
    // An axis outside 0 to 3 is turned away here. Record would clamp it to a valid one, and the
    // page would then show another axis's values.
    if (!WindowExists() || m_nAxis < 0 || m_nAxis > 3) return;
    ui::Page* wnd = Window();
    const AxisParams& p = Record();
    if (setTitle != 0) {
        wnd->setItemText(IDC_AXIS_TITLE,
                         std::string(g_TextAxisSetup[0]) + " " + static_cast<char>(AxisLetter(m_nAxis)));
    }
    // The side panel belongs to the main dialog, so only the page in front may write its captions.
    // The same flag decides further down whether the CAL mode list is rebuilt or just extended.
    const bool current = g_CurrentPage == this;
    if (current) SetAxisSidePanelCaptions(m_pMainDlg);
    // Must run before ShowValues: it empties the Active and Modulo lists, which loses their
    // selections, and ShowValues then selects the stored entries again.
    if (g_Language != m_nLanguage) SetLanguageTexts();
    FillUnitList(*wnd, IDC_AXIS_UNIT, p.Dimension);
    FitComboDropWidth(*wnd, IDC_AXIS_UNIT);
    UpdateUnitLabels(p.Dimension);
    FillCalModeList(current, p.CalMode);
    FillAccelFuncList(p.AccelFunc);
    ShowValues(p);
    ShowXOnlyControls();
    ApplyEnableRules();
    for (int id : {IDC_AXIS_SCAN_MODE, IDC_AXIS_BL_SMOOTH, IDC_AXIS_PREC_MODE}) FitComboDropWidth(*wnd, id);
}

void CDialogAxisSetup::SetLanguageTexts() {
    ui::Page* wnd = Window();
    m_nLanguage = g_Language;
    wnd->resetContent(IDC_AXIS_ACTIVE);
    // Index 0, 1 and 2 stand for Active -1, 0 and 1. ShowValues adds the one, and StorePage and
    // OnActiveSelected take it off again.
    for (int entry : {2, 3, 4}) wnd->addString(IDC_AXIS_ACTIVE, g_TextAxisSetup[entry]);
    wnd->resetContent(IDC_AXIS_MODULO);
    for (int entry = 84; entry <= 88; ++entry) wnd->addString(IDC_AXIS_MODULO, g_TextAxisSetup[entry]);
    for (int id : {IDC_AXIS_ACTIVE, IDC_AXIS_MODULO, IDC_AXIS_SCAN_MODE}) FitComboDropWidth(*wnd, id);
    for (const LabelText& label : kLabelTexts)
        wnd->setItemText(label.id, g_TextAxisSetup[static_cast<std::size_t>(label.entry)]);
}

// Although p is const here, the record behind it can change during the call: writing the pitch and
// gear texts runs handlers that may scale CalBSpeed. Don't keep a copy of that field across those
// two lines.
void CDialogAxisSetup::ShowValues(const AxisParams& p) {
    ui::Page* wnd = Window();
    wnd->setCurSel(IDC_AXIS_ACTIVE, p.Active + 1);
    wnd->check(IDC_AXIS_REVERSED, p.AxisDirection != 0);
    // The gear and pitch handlers run on these texts and keep CalBSpeed in step.
    wnd->setItemText(IDC_AXIS_PITCH, FormatAxisValue(AxisValue::SpindlePitch, p.Pitch));
    wnd->setItemText(IDC_AXIS_GEAR, FormatAxisValue(AxisValue::GearFactor, p.Gear));
    // A negative MaxCur leaves its label blank. A value of 2.5 is printed as " 2.50 A" after text
    // entry 59.
    const std::pair<int, std::string> texts[] = {
        {IDC_AXIS_VEL, FormatAxisValue(AxisValue::Velocity, p.Vel)},
        {IDC_AXIS_SECVEL, FormatAxisValue(AxisValue::SecureVelocity, p.SecVel)},
        {IDC_AXIS_ACCEL, FormatAxisValue(AxisValue::Acceleration, p.Accel)},
        {IDC_AXIS_STOP_ACCEL, FormatAxisValue(AxisValue::StopAcceleration, p.StopAccel)},
        {IDC_AXIS_JERK, FormatAxisValue(AxisValue::Jerk, p.Jerk)},
        {IDC_AXIS_BACKLASH, FormatAxisValue(AxisValue::Backlash, p.BackLash)},
        {IDC_AXIS_PREC_DIST, FormatAxisValue(AxisValue::PrecisionDistance, p.PrecDist, p.Dimension)},
        {IDC_AXIS_MOTOR_CURRENT, FormatAxisValue(AxisValue::MotorCurrent, p.MotorCurrent)},
        {IDC_AXIS_REDUCTION, Number(p.CurrentReduction)},
        {IDC_AXIS_REDUCTION_DELAY, Number(p.CurrentDelay)},
        {IDC_AXIS_ECO_MOVE, Printed("%.0f", p.EcoMove)},
        {IDC_AXIS_MOTOR_STEPS, Number(p.MotorSteps)},
        {IDC_AXIS_MOTOR_TABLE, Number(p.MotorTable)},
        {IDC_AXIS_CUR_KILIM, Number(p.CurKiLim)},
        {IDC_AXIS_MAX_CUR,
         p.MaxCur < 0 ? std::string() : std::string(g_TextAxisSetup[59]) + Printed(" %.2f A", p.MaxCur)},
        {IDC_AXIS_AUTOSTATUS, "Autostatus: " + Number(g_AxisParams[0].Autostatus)},
        {IDC_AXIS_ACCEL_FUNC_NUMBER, Bracketed(p.AccelFunc)},
    };
    for (const auto& [id, text] : texts) wnd->setItemText(id, text);
    for (int id : {IDC_AXIS_CUR_KP, IDC_AXIS_CUR_KI})
        FormatDoubleMinDecimalsIfChanged(*wnd, id, id == IDC_AXIS_CUR_KP ? p.CurKp : p.CurKi, 2, 2);
    FormatDoubleMinDecimalsIfChanged(*wnd, IDC_AXIS_CUR_KV, p.CurKv, 2, 2);
    wnd->check(IDC_AXIS_EXT_MODE, p.ExtMode != 0);
    wnd->setCurSel(IDC_AXIS_MODULO, p.ModuloMode);
    wnd->setCurSel(IDC_AXIS_BL_SMOOTH, p.BlSmooth);
    wnd->setCurSel(IDC_AXIS_PREC_MODE, p.PrecMode);
    wnd->setCurSel(IDC_AXIS_SCAN_MODE, p.ScanMode);
    wnd->setItemText(IDC_AXIS_SCAN_VEL, FormatAxisValue(AxisValue::GearFactor, p.ScanVel));
    // These three come from g_CtrlParams, one set for the whole controller, so the page shows the
    // same numbers whichever axis it is on.
    wnd->setItemText(IDC_AXIS_DELAY, Number(g_CtrlParams.MoveDelay));
    wnd->setItemText(IDC_AXIS_PAUSE, Number(g_CtrlParams.MovePause));
    wnd->setItemText(IDC_AXIS_RESOLUTION, Number(g_CtrlParams.uSteps));
}

// Controller-wide values and values held equal in all four records are edited on X only.
void CDialogAxisSetup::ShowXOnlyControls() {
    ui::Page* wnd = Window();
    const bool x = m_nAxis == 0;
    // Keep this list in step with what StorePage takes only for X: a control left enabled on Y but
    // stored only on X would lose what is typed there. On the other axes the values stay visible
    // but can't be edited.
    for (int id :
         {IDC_AXIS_EXT_MODE, IDC_AXIS_SCAN_MODE, IDC_AXIS_SCAN_VEL, IDC_AXIS_SCAN_VEL_UNIT, IDC_AXIS_DELAY,
          IDC_AXIS_PAUSE, IDC_AXIS_DELAY_UNIT, IDC_AXIS_RESOLUTION, IDC_AXIS_RESOLUTION_UNIT})
        wnd->enableItem(id, x);
    wnd->setItemText(IDC_AXIS_EXT_MODE, x ? "Enabled" : kAtX);
    wnd->setItemText(IDC_AXIS_SCAN_VEL_UNIT, x ? "mm/s" : kAtX);
    wnd->setItemText(IDC_AXIS_SCAN_MODE_NOTE, x ? "" : kAtX);
    wnd->setItemText(IDC_AXIS_DELAY_UNIT, x ? "ms" : kAtX);
}

void CDialogAxisSetup::ApplyEnableRules() {
    ui::Page* wnd = Window();
    // RefreshPage calls this after ShowXOnlyControls, so where a rule names one of the same
    // controls, the rule decides.
    for (const EnableRule& rule : AxisPage1EnableRules(m_nAxis)) wnd->enableItem(rule.id, rule.enabled);
    // Without the current loop the regulator edits are hidden, not emptied. ShowValues still fills
    // them and StorePage still reads them, so the record's regulator values pass through the page
    // either way.
    const bool regulator = g_FeatCurrentLoop != 0;
    for (int id : {IDC_AXIS_REGULATOR_PI_LABEL, IDC_AXIS_CUR_KP, IDC_AXIS_CUR_KI, IDC_AXIS_CUR_KILIM,
                   IDC_AXIS_REGULATOR_KV_LABEL, IDC_AXIS_CUR_KV})
        wnd->showItem(id, regulator);
}

// The whole list only while the page is shown; numbered entries for a stored mode beyond
// the list on every refresh, so that it can be selected.
void CDialogAxisSetup::FillCalModeList(bool rebuild, int calMode) {
    ui::Page* wnd = Window();
    if (rebuild) {
        wnd->resetContent(IDC_AXIS_CAL_MODE);
        for (int entry = 0; entry < CalModeEntryCount(); ++entry)
            wnd->addString(IDC_AXIS_CAL_MODE, g_TextStartupModes[static_cast<std::size_t>(entry)]);
        FitComboDropWidth(*wnd, IDC_AXIS_CAL_MODE);
    }
    // With 8 entries and a stored mode of 10, the loop adds "8", "9" and "10", provided
    // kMaxNumberedCalMode allows it, and index 10 can be selected. Without a rebuild the count
    // includes numbers added earlier, so a second call with 10 adds none. A mode above the maximum
    // gets no entry, which bounds the list.
    const int count = wnd->count(IDC_AXIS_CAL_MODE);
    if (calMode >= count && calMode <= kMaxNumberedCalMode) {
        for (int mode = count; mode <= calMode; ++mode) wnd->addString(IDC_AXIS_CAL_MODE, Number(mode));
    }
    wnd->setCurSel(IDC_AXIS_CAL_MODE, calMode);
}

void CDialogAxisSetup::FillAccelFuncList(int accelFunc) {
    ui::Page* wnd = Window();
    wnd->resetContent(IDC_AXIS_ACCEL_FUNC);
    // The entries are built for the stored value, so the list is emptied and refilled on each
    // refresh, not only on a language change.
    for (const std::string& item : AccelFuncEntries(accelFunc)) wnd->addString(IDC_AXIS_ACCEL_FUNC, item);
    wnd->setCurSel(IDC_AXIS_ACCEL_FUNC, accelFunc);
    FitComboDropWidth(*wnd, IDC_AXIS_ACCEL_FUNC);
}

// Shares its name with a free function, which the leading :: selects; without it the name would
// resolve to this method, whose parameters don't fit that call. The free function is given the
// labels in kUnitLabelIds, and the two lines after it set the ones outside that set.
void CDialogAxisSetup::UpdateUnitLabels(int unit) {
    ui::Page* wnd = Window();
    ::UpdateUnitLabels(*wnd, kUnitLabelIds, ClampAxis(m_nAxis), unit);
    wnd->setItemText(IDC_AXIS_PREC_DIST_UNIT, UnitName(unit));
    wnd->setItemText(IDC_AXIS_JERK_UNIT, JerkUnit(unit));
}

void CDialogAxisSetup::StorePage() {
    if (!WindowExists() || m_nAxis < 0 || m_nAxis > 3) return;
    const ui::Page* wnd = Window();
    AxisParams& p = Record();
    // Index 0 means Active -1, so the index less one is stored. Without the test, a list with no
    // selection would store -2.
    if (wnd->curSel(IDC_AXIS_ACTIVE) >= 0) p.Active = wnd->curSel(IDC_AXIS_ACTIVE) - 1;
    // A list that cannot show the stored value keeps it rather than storing "none".
    for (const ListField& list : kListFields) {
        if (wnd->curSel(list.id) >= 0) p.*list.field = wnd->curSel(list.id);
    }
    p.AxisDirection = wnd->isChecked(IDC_AXIS_REVERSED) ? 1 : 0;
    for (const DecimalEdit& edit : kDecimalEdits) StoreWindowNumber(*wnd, edit.id, p.*edit.field);
    for (const RoundedEdit& edit : kRoundedEdits) StoreWindowNumber(*wnd, edit.id, p.*edit.field);
    // What follows concerns the controller or all four axes and is taken from X's page alone, the
    // only one where these controls can be enabled for editing. A setting that belongs to a single
    // axis has to be stored above this line.
    if (m_nAxis != 0) return;
    const int extMode = wnd->isChecked(IDC_AXIS_EXT_MODE) ? 1 : 0;
    const int scanMode = wnd->curSel(IDC_AXIS_SCAN_MODE);
    const std::optional<double> scanVel = WindowNumber(*wnd, IDC_AXIS_SCAN_VEL);
    // Copied into all four records so that they stay equal. The list may have no selection and the
    // edit no number; the records then keep their own ScanMode or ScanVel, while ExtMode is
    // written regardless.
    for (AxisParams& record : g_AxisParams) {
        record.ExtMode = extMode;
        if (scanMode >= 0) record.ScanMode = scanMode;
        if (scanVel) record.ScanVel = *scanVel;
    }
    StoreWindowNumber(*wnd, IDC_AXIS_DELAY, g_CtrlParams.MoveDelay);
    StoreWindowNumber(*wnd, IDC_AXIS_PAUSE, g_CtrlParams.MovePause);
    StoreWindowNumber(*wnd, IDC_AXIS_RESOLUTION, g_CtrlParams.uSteps);
}

// Scan velocity, delay, pause and resolution are named by hand because they are in neither table.
// They are listed whichever axis is shown, although StorePage reads them for X only.
std::vector<int> CDialogAxisSetup::NumberFields() const {
    std::vector<int> ids = {IDC_AXIS_SCAN_VEL, IDC_AXIS_DELAY, IDC_AXIS_PAUSE, IDC_AXIS_RESOLUTION};
    for (const DecimalEdit& edit : kDecimalEdits) ids.push_back(edit.id);
    for (const RoundedEdit& edit : kRoundedEdits) ids.push_back(edit.id);
    return ids;
}

void CDialogAxisSetup::OnActiveSelected() {
    const int index = Window()->curSel(IDC_AXIS_ACTIVE);
    if (index < 0) return;
    AxisParams& p = Record();
    // The record is written before the labels are redrawn, as that set includes the number beside
    // this list.
    p.Active = index - 1;
    UpdateUnitLabels(p.Dimension);
}

void CDialogAxisSetup::OnUnitSelected() {
    ui::Page* wnd = Window();
    const int axis = ClampAxis(m_nAxis);
    // StorePage is passed as a callback, so that ChangeAxisUnit can have the typed values taken
    // into the record during the change. The record is looked up afterwards, for the unit that is
    // then in force.
    const UnitChange change = ChangeAxisUnit(axis, wnd->curSel(IDC_AXIS_UNIT), [this] { StorePage(); });
    const AxisParams& p = Record();
    if (change == UnitChange::Refused) {
        // Puts the list back on the stored unit. A Dimension without an entry, say 9 in a list of
        // 8, clears the selection with -1, and StorePage then leaves the field alone.
        wnd->setCurSel(IDC_AXIS_UNIT, p.Dimension < wnd->count(IDC_AXIS_UNIT) ? p.Dimension : -1);
        return;
    }
    if (change == UnitChange::Unchanged) return;
    // Of the texts ShowValues writes, this is the one whose format depends on the unit, so it is
    // the one renewed here.
    wnd->setItemText(IDC_AXIS_PREC_DIST,
                     FormatAxisValue(AxisValue::PrecisionDistance, p.PrecDist, p.Dimension));
    UpdateUnitLabels(p.Dimension);
}

void CDialogAxisSetup::OnAccelFuncSelected() {
    const int index = Window()->curSel(IDC_AXIS_ACCEL_FUNC);
    if (index < 0) return;
    // Taken at once, so that the record and the bracketed number agree before the page is stored.
    Record().AccelFunc = index;
    Window()->setItemText(IDC_AXIS_ACCEL_FUNC_NUMBER, Bracketed(index));
}

void CDialogAxisSetup::OnGearChanged() {
    AxisParams& p = Record();
    const auto ratio = FactorChange(*Window(), IDC_AXIS_GEAR, p.Gear, m_dLastGear);
    // CalBSpeed follows the gear: a ratio of 2 takes it from 10 to 20. Without a ratio it stays as
    // it is.
    if (ratio) p.CalBSpeed *= *ratio;
}

void CDialogAxisSetup::OnPitchChanged() {
    AxisParams& p = Record();
    const auto ratio = FactorChange(*Window(), IDC_AXIS_PITCH, p.Pitch, m_dLastPitch);
    // Divides where the gear multiplies: a ratio of 2 takes CalBSpeed from 20 to 10, so equal
    // ratios in gear and pitch cancel out. The same operation in both handlers would compound them
    // instead.
    if (ratio) p.CalBSpeed /= *ratio;
}
