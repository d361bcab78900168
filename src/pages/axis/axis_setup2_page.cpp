/*
 * Shows and edits one axis's limit-switch, offset, velocity, shift and direction settings, with
 * one window reused for the four axes. RefreshPage copies the record of m_nAxis into the controls:
 * it refills the lists, writes units and values, then sets which controls are enabled. StorePage
 * goes the other way. Some controls don't wait for it: the swap, CAL-required and
 * reference-direction boxes and the release velocity write to the image from their notifications.
 * The limit mode is shown from the X record and written to all four.
 */
#include "pages/axis/axis_setup2_page.h"

#include <cstdio>
#include <string>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "pages/axis/axis_setup_page.h"
#include "pages/axis/axis_setup_rules.h"
#include "pages/axis/axis_units.h"
#include "pages/axis/soft_limits_dialog.h"
#include "pages/axis/switch_pictures.h"
#include "pages/axis/value_formats.h"
#include "platform/ui/prompter.h"
#include "res/pictures.h"
#include "sync/controller_model.h"
#include "texts/text_tables.h"

CDialogAxisSetup2 g_DialogAxisSetup2;

namespace {

using ui::ControlKind;
namespace st = ui::style;

constexpr unsigned kRight = st::AlignRight;
constexpr unsigned kCentre = st::AlignCenter;
constexpr int kFixedLabel = -1;

// Template 296. Left: switches and boxes; right: offsets, velocities, time-out and shift;
// below: the limit mode and the CAL direction.
constexpr ui::Control kControls[] = {
    {IDC_LIMITS_TITLE, ControlKind::Static, "", {8, 6, 200, 10}, 0},
    {IDC_LIMITS_COPY, ControlKind::Button, "", {218, 4, 64, 14}, 0},
    {IDC_LIMITS_AXIS_PAGE, ControlKind::Button, "", {286, 4, 64, 14}, 0},
    // Left column.
    {IDC_LIMITS_CAL_SWITCH_LABEL, ControlKind::Static, "", {8, 26, 74, 8}, 0},
    {IDC_LIMITS_CAL_SWITCH, ControlKind::ComboBox, "", {84, 24, 90, 80}, 0},
    {IDC_LIMITS_RM_SWITCH_LABEL, ControlKind::Static, "", {8, 41, 74, 8}, 0},
    {IDC_LIMITS_RM_SWITCH, ControlKind::ComboBox, "", {84, 39, 90, 80}, 0},
    {IDC_LIMITS_SWAP, ControlKind::CheckBox, "", {8, 66, 74, 22}, 0},
    {IDC_LIMITS_CAL_PICTURE, ControlKind::Bitmap, "", {92, 55, 26, 42}, kCentre},
    {IDC_LIMITS_RM_PICTURE, ControlKind::Bitmap, "", {134, 55, 26, 42}, kCentre},
    {IDC_LIMITS_CAL_PICTURE_LABEL, ControlKind::Static, "CAL", {92, 99, 26, 8}, kCentre},
    {kFixedLabel, ControlKind::Static, "RM", {134, 99, 26, 8}, kCentre},
    {IDC_LIMITS_CAL_REQUIRED_LABEL, ControlKind::Static, "", {8, 116, 74, 8}, 0},
    {IDC_LIMITS_CAL_REQUIRED, ControlKind::CheckBox, "", {84, 115, 90, 10}, 0},
    {IDC_LIMITS_KEEP_RM_LABEL, ControlKind::Static, "", {8, 131, 74, 8}, 0},
    {IDC_LIMITS_KEEP_RM, ControlKind::CheckBox, "", {84, 130, 90, 10}, 0},
    {kFixedLabel, ControlKind::Static, "CAL/RM Limits:", {8, 146, 74, 8}, 0},
    {IDC_LIMITS_NO_SET_LIMIT, ControlKind::CheckBox, "", {84, 145, 90, 10}, 0},
    {IDC_LIMITS_SOFT_LIMIT, ControlKind::CheckBox, "Soft Limits Enabled", {8, 161, 166, 10}, 0},
    {IDC_LIMITS_EDIT_SOFT_LIMITS, ControlKind::Button, "", {84, 174, 90, 14}, 0},
    // Right column.
    {IDC_LIMITS_CAL_OFFSET_LABEL, ControlKind::Static, "", {184, 26, 74, 8}, 0},
    {IDC_LIMITS_CAL_OFFSET, ControlKind::Edit, "", {260, 24, 60, 12}, kRight},
    {IDC_LIMITS_CAL_OFFSET_UNIT, ControlKind::Static, "", {323, 26, 30, 8}, 0},
    {IDC_LIMITS_RM_OFFSET_LABEL, ControlKind::Static, "", {184, 41, 74, 8}, 0},
    {IDC_LIMITS_RM_OFFSET, ControlKind::Edit, "", {260, 39, 60, 12}, kRight},
    {IDC_LIMITS_RM_OFFSET_UNIT, ControlKind::Static, "", {323, 41, 30, 8}, 0},
    {IDC_LIMITS_RELEASE_VEL_LABEL, ControlKind::Static, "", {184, 56, 74, 8}, 0},
    {IDC_LIMITS_RELEASE_VEL, ControlKind::Edit, "", {260, 54, 60, 12}, kRight},
    {IDC_LIMITS_RELEASE_VEL_UNIT, ControlKind::Static, "", {323, 56, 30, 8}, 0},
    {kFixedLabel, ControlKind::Static, "CalVel 1,2:", {184, 71, 74, 8}, 0},
    {IDC_LIMITS_CAL_VEL1, ControlKind::Edit, "", {260, 69, 29, 12}, kRight},
    {IDC_LIMITS_CAL_VEL2, ControlKind::Edit, "", {291, 69, 29, 12}, kRight},
    {IDC_LIMITS_CAL_VEL_UNIT, ControlKind::Static, "", {323, 71, 30, 8}, 0},
    {kFixedLabel, ControlKind::Static, "RmVel 1,2:", {184, 86, 74, 8}, 0},
    {IDC_LIMITS_RM_VEL1, ControlKind::Edit, "", {260, 84, 29, 12}, kRight},
    {IDC_LIMITS_RM_VEL2, ControlKind::Edit, "", {291, 84, 29, 12}, kRight},
    {IDC_LIMITS_RM_VEL_UNIT, ControlKind::Static, "", {323, 86, 30, 8}, 0},
    {kFixedLabel, ControlKind::Static, "CAL/RM Timeout:", {184, 101, 74, 8}, 0},
    {IDC_LIMITS_TIMEOUT, ControlKind::Edit, "", {260, 99, 29, 12}, kRight},
    {kFixedLabel, ControlKind::Static, "sec", {292, 101, 28, 8}, 0},
    {IDC_LIMITS_POS_SHIFT_LABEL, ControlKind::Static, "", {184, 116, 74, 8}, 0},
    {IDC_LIMITS_POS_SHIFT, ControlKind::Edit, "", {260, 114, 60, 12}, kRight},
    {IDC_LIMITS_POS_SHIFT_UNIT, ControlKind::Static, "", {323, 116, 30, 8}, 0},
    {IDC_LIMITS_REF_DIRECTION_LABEL, ControlKind::Static, "", {184, 131, 74, 8}, 0},
    {IDC_LIMITS_REF_DIRECTION, ControlKind::CheckBox, "", {260, 130, 90, 10}, 0},
    {IDC_LIMITS_AUTOSTATUS, ControlKind::Static, "", {184, 146, 166, 8}, st::Hidden},
    // Below.
    {IDC_LIMITS_LIM_MODE_LABEL, ControlKind::Static, "", {8, 200, 74, 8}, 0},
    {IDC_LIMITS_LIM_MODE, ControlKind::ComboBox, "", {84, 198, 236, 80}, 0},
    {IDC_LIMITS_LIM_MODE_AT_X, ControlKind::Static, "(@ X)", {323, 200, 30, 8}, st::Hidden},
    {IDC_LIMITS_CAL_DIRECTION_LABEL, ControlKind::Static, "", {8, 215, 74, 8}, 0},
    {IDC_LIMITS_CAL_DIRECTION, ControlKind::ComboBox, "", {84, 213, 236, 120}, 0},
};

// The switch-type entries of the template; they read the same in every language.
constexpr const char* kSwitchItems[] = {
    "Disabled", "PU,NO active low*", "PU,NC active high", "PD,NC active low", "PD,NO active high",
};
// Runs parallel to kSwitchItems, since ShowSwitchPictures uses the combo index here: entry 2,
// "PU,NC active high", gives kPicSwitchPullUpNc. Change both arrays together, along with the bound
// of 5 in that method.
constexpr int kSwitchPictures[] = {kPicSwitchDisabled, kPicSwitchPullUpNo, kPicSwitchPullUpNc,
                                   kPicSwitchPullDownNc, kPicSwitchPullDownNo};

struct LabelText {
    int id;
    int entry;
};
// These texts depend on the language alone, so they are reloaded only when g_Language differs from
// m_nLanguage. The swap caption is absent because its line breaks have to be converted first.
constexpr LabelText kLabelTexts[] = {
    {IDC_LIMITS_COPY, 9},
    {IDC_LIMITS_AXIS_PAGE, 40},
    {IDC_LIMITS_CAL_SWITCH_LABEL, 62},
    {IDC_LIMITS_RM_SWITCH_LABEL, 63},
    {IDC_LIMITS_CAL_REQUIRED, 46},
    {IDC_LIMITS_CAL_REQUIRED_LABEL, 65},
    {IDC_LIMITS_KEEP_RM_LABEL, 66},
    {IDC_LIMITS_CAL_OFFSET_LABEL, 68},
    {IDC_LIMITS_RM_OFFSET_LABEL, 69},
    {IDC_LIMITS_EDIT_SOFT_LIMITS, 75},
    {IDC_LIMITS_KEEP_RM, 71},
    {IDC_LIMITS_NO_SET_LIMIT, 71},
    {IDC_LIMITS_RELEASE_VEL_LABEL, 74},
};

struct DecimalEdit {
    int id;
    double AxisParams::*field;
};
// StorePage and NumberFields both walk this table, which keeps them in step. The release velocity
// is left out: its text is worked out by ReleaseVelocityShown, and OnReleaseVelocityChanged takes
// it while it is typed. The time-out is handled beside the table in both methods.
constexpr DecimalEdit kDecimalEdits[] = {
    {IDC_LIMITS_CAL_OFFSET, &AxisParams::CalibOffset}, {IDC_LIMITS_RM_OFFSET, &AxisParams::RmOffset},
    {IDC_LIMITS_CAL_VEL1, &AxisParams::CalVel1},       {IDC_LIMITS_CAL_VEL2, &AxisParams::CalVel2},
    {IDC_LIMITS_RM_VEL1, &AxisParams::RmVel1},         {IDC_LIMITS_RM_VEL2, &AxisParams::RmVel2},
    {IDC_LIMITS_POS_SHIFT, &AxisParams::PosShift},
};

struct CheckField {
    int id;
    int AxisParams::*field;
};
// Boxes that are checked when their field is nonzero. NoSetLimit can't join them, because its box
// is checked when the field is 0.
constexpr CheckField kCheckFields[] = {
    {IDC_LIMITS_CAL_REQUIRED, &AxisParams::CalRequired},
    {IDC_LIMITS_KEEP_RM, &AxisParams::KeepRm},
    {IDC_LIMITS_SOFT_LIMIT, &AxisParams::SoftLimit},
    {IDC_LIMITS_REF_DIRECTION, &AxisParams::RefDir},
};

// The limit mode and the CAL direction have these from these firmware versions on.
constexpr double kLimModeFirmware = 1.73;
// Slightly below kLimModeFirmware: a version value of 1.72995 gets the full direction list while
// the limit mode stays disabled.
constexpr double kCalDirectionFirmware = 1.72993;
constexpr double kCalRequiredFirmware = 1.526;
constexpr int kAbsoluteEncoderType = 3;

std::string Printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Degrees and revolutions keep their own unit; every other unit falls back to millimetres, so the
// offsets of an axis can carry a different length unit from its velocities.
std::string VelocityUnit(int unit) {
    return (unit == kUnitDegree || unit == kUnitRevolution ? UnitName(unit) : UnitName(kUnitMillimetre)) +
           "/s";
}

// A check box's text on two lines where the table breaks it with a carriage return.
std::string BoxText(std::string text) {
    for (char& c : text) {
        if (c == '\r') c = '\n';
    }
    return text;
}

// An axis at or past g_EncoderInputCount is not absolute whatever its EncType says: with a count
// of 2, axis 2 gives false even for type 3. Types above 3 count as absolute too.
bool AbsoluteEncoder(int axis, const AxisParams& p) {
    return axis < g_EncoderInputCount && p.EncType >= kAbsoluteEncoderType;
}

}  // namespace

CDialogAxisSetup2::CDialogAxisSetup2() : AxisPageBase(296) {}

// The controls must exist before strings and handlers are attached, and the switch lists need
// their entries before RefreshPage selects one. Those entries are added once, as they don't change
// with language or axis, unlike the limit mode and CAL direction lists, which are refilled by each
// refresh.
void CDialogAxisSetup2::OnInitDialog() {
    RegisterSwitchPictures();
    ui::Page* wnd = Window();
    wnd->setSizeDlu(356, 232);
    wnd->createControls(kControls);
    wnd->captionFollows(IDC_LIMITS_CAL_REQUIRED_LABEL, IDC_LIMITS_CAL_REQUIRED);
    wnd->captionFollows(IDC_LIMITS_KEEP_RM_LABEL, IDC_LIMITS_KEEP_RM);
    for (int id : {IDC_LIMITS_CAL_SWITCH, IDC_LIMITS_RM_SWITCH}) {
        for (const char* item : kSwitchItems) wnd->addString(id, item);
    }
    m_nAxis = ClampAxis(g_CurrentAxis);
    // A new window has none of its texts yet, whatever language the page object loaded last.
    m_nLanguage = -1;
    ConnectNotifications();
    RefreshPage(1);
}

void CDialogAxisSetup2::ConnectNotifications() {
    ui::Page* wnd = Window();
    wnd->onNotify(IDC_LIMITS_SWAP, ui::Notify::Clicked, [this] { OnSwapClicked(); });
    // Written at once, not left to StorePage, because ShowCalLabel reads the record: the CAL label
    // would otherwise show the state before the click.
    wnd->onNotify(IDC_LIMITS_CAL_REQUIRED, ui::Notify::Clicked, [this, wnd] {
        AxisParams& p = Record();
        p.CalRequired = wnd->isChecked(IDC_LIMITS_CAL_REQUIRED) ? 1 : 0;
        ShowCalLabel(p);
    });
    wnd->onNotify(IDC_LIMITS_REF_DIRECTION, ui::Notify::Clicked,
                  [this, wnd] { Record().RefDir = wnd->isChecked(IDC_LIMITS_REF_DIRECTION) ? 1 : 0; });
    // A new choice changes only the pictures here. The record keeps the old switch type until
    // StorePage runs, so code that needs the chosen type before then must read the list.
    for (int id : {IDC_LIMITS_CAL_SWITCH, IDC_LIMITS_RM_SWITCH})
        wnd->onNotify(id, ui::Notify::SelEndOk, [this] { ShowSwitchPictures(); });
    wnd->onNotify(IDC_LIMITS_RELEASE_VEL, ui::Notify::TextChanged, [this] { OnReleaseVelocityChanged(); });
    wnd->onNotify(IDC_LIMITS_EDIT_SOFT_LIMITS, ui::Notify::Clicked, [this] { OnEditSoftLimits(); });
    wnd->onNotify(IDC_LIMITS_AXIS_PAGE, ui::Notify::Clicked,
                  [this] { SelectAxisNode(m_pMainDlg, kNodeFirstAxis + ClampAxis(m_nAxis)); });
    wnd->onNotify(IDC_LIMITS_COPY, ui::Notify::Clicked,
                  [this] { RunCopyAxis(); });
}

void CDialogAxisSetup2::RefreshPage(int setTitle) {
    if (!WindowExists() || m_nAxis < 0 || m_nAxis > 3) return;
    ui::Page* wnd = Window();
    const AxisParams& p = Record();
    if (setTitle != 0) {
        wnd->setItemText(IDC_LIMITS_TITLE, std::string(g_TextAxisSetup[0]) + " " + AxisLetter(m_nAxis) + " " +
                                               g_TextAxisSetup[1]);
    }
    if (g_CurrentPage == this) SetAxisSidePanelCaptions(m_pMainDlg);
    FillLimitModeList(p);
    wnd->setItemText(IDC_LIMITS_CAL_DIRECTION_LABEL, g_TextAxisSetup[95]);
    FillCalDirectionList(p.CalDirection);
    wnd->setItemText(IDC_LIMITS_REF_DIRECTION_LABEL, g_TextAxisSetup[96]);
    wnd->setItemText(IDC_LIMITS_REF_DIRECTION, g_TextAxisSetup[97]);
    wnd->check(IDC_LIMITS_REF_DIRECTION, p.RefDir != 0);
    if (g_Language != m_nLanguage) SetLanguageTexts();
    ShowUnitLabels(p);
    ShowValues(p);
    ApplyEnableRules(p);
    wnd->setItemText(IDC_LIMITS_POS_SHIFT_LABEL, g_TextAxisSetup[94]);
    wnd->setItemText(IDC_LIMITS_POS_SHIFT,
                     FormatAxisValue(AxisValue::PositionShift, p.PosShift, p.Dimension));
}

void CDialogAxisSetup2::SetLanguageTexts() {
    ui::Page* wnd = Window();
    m_nLanguage = g_Language;
    for (const LabelText& label : kLabelTexts)
        wnd->setItemText(label.id, g_TextAxisSetup[static_cast<std::size_t>(label.entry)]);
    wnd->setItemText(IDC_LIMITS_SWAP, BoxText(g_TextAxisSetup[64]));
    ShowCalLabel(Record());
    for (int id : {IDC_LIMITS_CAL_SWITCH, IDC_LIMITS_RM_SWITCH}) FitComboDropWidth(*wnd, id);
}

void CDialogAxisSetup2::ShowCalLabel(const AxisParams& p) {
    // The comparison is strict: firmware at exactly 1.526 still shows plain CAL, whereas the two
    // other version limits use >=. On older firmware a checked box is stored but leaves the label
    // unchanged.
    const bool required = p.CalRequired != 0 && g_FirmwareVersion > kCalRequiredFirmware;
    Window()->setItemText(IDC_LIMITS_CAL_PICTURE_LABEL, required ? "CAL!" : "CAL");
}

// The X record's limit mode is the controller's; the other pages show it greyed.
void CDialogAxisSetup2::FillLimitModeList(const AxisParams& p) {
    // The list is rebuilt on each refresh because its length depends on the stored mode. Three
    // text entries cover modes 0 to 2; a LimMode of 4 adds "3" and "4", provided kNumberedListEnd
    // is higher, so that the list index still equals the mode.
    ui::Page* wnd = Window();
    const bool available = g_FirmwareVersion >= kLimModeFirmware && TypeHas(0x1F00);
    wnd->setItemText(IDC_LIMITS_LIM_MODE_LABEL, g_TextAxisSetup[108]);
    wnd->enableItem(IDC_LIMITS_LIM_MODE_LABEL, available);
    wnd->enableItem(IDC_LIMITS_LIM_MODE, available && m_nAxis == 0);
    wnd->showItem(IDC_LIMITS_LIM_MODE_AT_X, available && m_nAxis != 0);
    wnd->resetContent(IDC_LIMITS_LIM_MODE);
    for (int entry = 109; entry <= 111; ++entry) wnd->addString(IDC_LIMITS_LIM_MODE, g_TextAxisSetup[entry]);
    for (int mode = 3; mode <= p.LimMode && mode < kNumberedListEnd; ++mode)
        wnd->addString(IDC_LIMITS_LIM_MODE, std::to_string(mode));
    wnd->setCurSel(IDC_LIMITS_LIM_MODE, g_AxisParams[0].LimMode);
    FitComboDropWidth(*wnd, IDC_LIMITS_LIM_MODE);
}

void CDialogAxisSetup2::FillCalDirectionList(int calDirection) {
    ui::Page* wnd = Window();
    wnd->resetContent(IDC_LIMITS_CAL_DIRECTION);
    // Newer firmware gets entries 98 to 107, directions 0 to 9; older firmware gets only 98 and
    // 99. The index is the stored value, so a stored 3 on older firmware needs filler: the count
    // is 2, the loop adds "2" and "3", and index 3 can be selected. kNumberedListEnd bounds this
    // filling.
    const int last = g_FirmwareVersion >= kCalDirectionFirmware ? 107 : 99;
    for (int entry = 98; entry <= last; ++entry)
        wnd->addString(IDC_LIMITS_CAL_DIRECTION, g_TextAxisSetup[entry]);
    for (int n = wnd->count(IDC_LIMITS_CAL_DIRECTION); n <= calDirection && n < kNumberedListEnd; ++n)
        wnd->addString(IDC_LIMITS_CAL_DIRECTION, std::to_string(n));
    wnd->setCurSel(IDC_LIMITS_CAL_DIRECTION, calDirection);
    FitComboDropWidth(*wnd, IDC_LIMITS_CAL_DIRECTION);
}

void CDialogAxisSetup2::ShowUnitLabels(const AxisParams& p) {
    ui::Page* wnd = Window();
    const std::string unit = UnitName(p.Dimension);
    wnd->setItemText(IDC_LIMITS_CAL_OFFSET_UNIT, unit);
    wnd->setItemText(IDC_LIMITS_RM_OFFSET_UNIT, unit);
    for (int id : {IDC_LIMITS_RELEASE_VEL_UNIT, IDC_LIMITS_CAL_VEL_UNIT, IDC_LIMITS_RM_VEL_UNIT})
        wnd->setItemText(id, VelocityUnit(p.Dimension));
    // The lock bit is tested before the encoder, so an axis with both shows ETS. The same two
    // conditions make ApplyEnableRules disable the shift field, so the unit text also tells why it
    // can't be edited.
    std::string shiftUnit = unit;
    if ((g_AxisLockState[ClampAxis(m_nAxis)] & 0x40000) != 0) {
        shiftUnit = "ETS";
    } else if (AbsoluteEncoder(m_nAxis, p)) {
        shiftUnit = "ENC";
    }
    wnd->setItemText(IDC_LIMITS_POS_SHIFT_UNIT, shiftUnit);
}

void CDialogAxisSetup2::ShowValues(const AxisParams& p) {
    ui::Page* wnd = Window();
    wnd->setItemText(IDC_LIMITS_AUTOSTATUS, "Autostatus: " + std::to_string(g_AxisParams[0].Autostatus));
    // A switch type is held in three fields and shown as one list entry. StoreSwitchEntry in
    // StorePage writes the three back from the index, so both functions and kSwitchItems must
    // agree on the numbering.
    const int calEntry = SwitchEntry(p.LimitSw0Active, p.LimitSw0Type, p.LimitSw0Polarity);
    const int rmEntry = SwitchEntry(p.LimitSwEndActive, p.LimitSwEndType, p.LimitSwEndPolarity);
    // A pair that no entry shows leaves the list without a selection, which the store keeps
    // away from the record, rather than showing (and storing) the previous axis's choice.
    wnd->setCurSel(IDC_LIMITS_CAL_SWITCH, calEntry);
    wnd->setCurSel(IDC_LIMITS_RM_SWITCH, rmEntry);
    // Must follow both selections, since the pictures are chosen from the lists and not from the
    // record.
    ShowSwitchPictures();
    wnd->check(IDC_LIMITS_SWAP, p.LimitSwDirection != 0);
    for (const CheckField& box : kCheckFields) wnd->check(box.id, p.*box.field != 0);
    // Inverted: the box is checked while NoSetLimit is 0, and StorePage turns a checked box back
    // into 0. Change both lines together, or a refresh followed by a store would flip the setting.
    wnd->check(IDC_LIMITS_NO_SET_LIMIT, p.NoSetLimit == 0);
    wnd->setItemText(IDC_LIMITS_CAL_OFFSET,
                     FormatAxisValue(AxisValue::CalRmOffset, p.CalibOffset, p.Dimension));
    wnd->setItemText(IDC_LIMITS_RM_OFFSET, FormatAxisValue(AxisValue::CalRmOffset, p.RmOffset, p.Dimension));
    const std::pair<int, double> velocities[] = {{IDC_LIMITS_CAL_VEL1, p.CalVel1},
                                                 {IDC_LIMITS_CAL_VEL2, p.CalVel2},
                                                 {IDC_LIMITS_RM_VEL1, p.RmVel1},
                                                 {IDC_LIMITS_RM_VEL2, p.RmVel2}};
    for (const auto& [id, value] : velocities) wnd->setItemText(id, Printed("%.3f", value));
    // Showing the value is no input: taken back, the rounded text would change CalBSpeed, and
    // below firmware 1.504 X's would overwrite the values read for Y, Z and A.
    // Without a usable pitch and gear the value has no velocity to show: the field is empty
    // (and disabled by the enable rules) rather than showing the previous axis's.
    const auto shown = ReleaseVelocityShown(p);
    // Setting the text raises the same notification as typing, and the flag makes
    // OnReleaseVelocityChanged ignore it. It must be cleared right after this one call, or what
    // the user types next would be dropped.
    m_bShowingReleaseVelocity = true;
    wnd->setItemText(IDC_LIMITS_RELEASE_VEL, shown ? DoubleMinDecimals(*shown, 6, 0) : std::string());
    m_bShowingReleaseVelocity = false;
    wnd->setItemText(IDC_LIMITS_TIMEOUT, Printed("%.0f", p.CalTimeout));
}

void CDialogAxisSetup2::ApplyEnableRules(const AxisParams& p) {
    ui::Page* wnd = Window();
    const int axis = ClampAxis(m_nAxis);
    const bool piezo = g_PiezoStage != 0 && axis <= 1;
    const int locks = g_AxisLockState[axis];
    // With g_ServiceFile set, e is 0 and the locks tested through it no longer disable their
    // fields. The position shift tests locks directly, so its lock stays in force. The switch
    // lists are locked only by both bits of 0x30: with 0x10 alone the masked value is 0x10, not
    // 0x30, and they stay enabled.
    const int e = g_ServiceFile != 0 ? 0 : locks;
    // The four CAL/RM velocities and the release velocity exclude each other. Where the four are
    // disabled, the release velocity still needs a value to show and, on axes 1 to 3, firmware
    // 1.504 or newer.
    const bool calRmVelocities = CalRmVelocitiesEnabled();
    const EnableRule rules[] = {
        {IDC_LIMITS_SWAP, (e & 0x40) == 0},
        {IDC_LIMITS_CAL_SWITCH, (e & 0x30) != 0x30 && !piezo},
        {IDC_LIMITS_RM_SWITCH, (e & 0x30) != 0x30 && !piezo},
        {IDC_LIMITS_CAL_OFFSET, (e & 0x4000) == 0},
        {IDC_LIMITS_RM_OFFSET, (e & 0x8000) == 0},
        {IDC_LIMITS_CAL_DIRECTION, (e & 0x10000) == 0},
        {IDC_LIMITS_REF_DIRECTION, (e & 0x80000) == 0},
        {IDC_LIMITS_POS_SHIFT, (locks & 0x40000) == 0 && !AbsoluteEncoder(axis, p)},
        {IDC_LIMITS_CAL_VEL1, calRmVelocities},
        {IDC_LIMITS_CAL_VEL2, calRmVelocities},
        {IDC_LIMITS_RM_VEL1, calRmVelocities},
        {IDC_LIMITS_RM_VEL2, calRmVelocities},
        {IDC_LIMITS_RELEASE_VEL,
         (axis == 0 || g_FirmwareVersion >= 1.504) && !calRmVelocities && ReleaseVelocityShown(p).has_value()},
    };
    for (const EnableRule& rule : rules) wnd->enableItem(rule.id, rule.enabled);
}

void CDialogAxisSetup2::ShowSwitchPictures() {
    ui::Page* wnd = Window();
    const std::pair<int, int> pictures[] = {{IDC_LIMITS_CAL_SWITCH, IDC_LIMITS_CAL_PICTURE},
                                            {IDC_LIMITS_RM_SWITCH, IDC_LIMITS_RM_PICTURE}};
    for (const auto& [combo, picture] : pictures) {
        const int entry = wnd->curSel(combo);
        wnd->setItemImage(picture, entry >= 0 && entry < 5 ? Picture(kSwitchPictures[entry]) : QPixmap());
    }
}

// Takes over what the controls show, disabled ones included. It runs when the page is hidden and
// before Send, Store and an axis copy. The release velocity has no line here, as its handler has
// already taken what was typed.
void CDialogAxisSetup2::StorePage() {
    if (!WindowExists() || m_nAxis < 0 || m_nAxis > 3) return;
    const ui::Page* wnd = Window();
    AxisParams& p = Record();
    StoreSwitchEntry(wnd->curSel(IDC_LIMITS_CAL_SWITCH), p.LimitSw0Active, p.LimitSw0Type,
                     p.LimitSw0Polarity);
    StoreSwitchEntry(wnd->curSel(IDC_LIMITS_RM_SWITCH), p.LimitSwEndActive, p.LimitSwEndType,
                     p.LimitSwEndPolarity);
    p.LimitSwDirection = wnd->isChecked(IDC_LIMITS_SWAP) ? 1 : 0;
    for (const CheckField& box : kCheckFields) p.*box.field = wnd->isChecked(box.id) ? 1 : 0;
    p.NoSetLimit = wnd->isChecked(IDC_LIMITS_NO_SET_LIMIT) ? 0 : 1;
    for (const DecimalEdit& edit : kDecimalEdits) StoreWindowNumber(*wnd, edit.id, p.*edit.field);
    StoreWindowNumber(*wnd, IDC_LIMITS_TIMEOUT, p.CalTimeout);
    // A list that cannot show the stored value keeps it rather than storing "none".
    if (wnd->curSel(IDC_LIMITS_CAL_DIRECTION) >= 0) p.CalDirection = wnd->curSel(IDC_LIMITS_CAL_DIRECTION);
    const int limMode = wnd->curSel(IDC_LIMITS_LIM_MODE);
    // Anything added after this point would be skipped when no mode is selected. With a selection
    // all four records get the same mode. On Y, Z and A the list is disabled and shows X's mode,
    // so storing those pages writes X's own value back.
    if (limMode < 0) return;
    for (AxisParams& record : g_AxisParams) record.LimMode = limMode;
}

// Names the edits that StorePage reads as numbers. A new one belongs in kDecimalEdits, which
// serves both methods, or by hand in each, as the time-out is. The release velocity is not listed,
// and its field may be empty.
std::vector<int> CDialogAxisSetup2::NumberFields() const {
    std::vector<int> ids = {IDC_LIMITS_TIMEOUT};
    for (const DecimalEdit& edit : kDecimalEdits) ids.push_back(edit.id);
    return ids;
}

// The box has already changed when this runs. OK stores the state now shown; any other answer puts
// the box back from the record, which is untouched until then. Either way box and record agree
// afterwards, so a later StorePage can't bring in a refused swap.
void CDialogAxisSetup2::OnSwapClicked() {
    ui::Page* wnd = Window();
    AxisParams& p = Record();
    ui::MessageRequest box;
    box.text = g_TextAxisSetup[80];
    box.caption = g_TextAxisSetup[81];
    box.buttons = ui::Buttons::OkCancel;
    box.icon = ui::Icon::Warning;
    if (ui::prompter().messageBox(box) == ui::Answer::Ok) {
        p.LimitSwDirection = wnd->isChecked(IDC_LIMITS_SWAP) ? 1 : 0;
    } else {
        wnd->check(IDC_LIMITS_SWAP, p.LimitSwDirection != 0);
    }
}

void CDialogAxisSetup2::OnReleaseVelocityChanged() {
    const ui::Page* wnd = Window();
    const std::optional<double> typed = WindowNumber(*wnd, IDC_LIMITS_RELEASE_VEL);
    // Ends here when the page wrote the text itself or the field gives no number, so the stored
    // value stays as it is.
    if (m_bShowingReleaseVelocity || !typed) return;
    // Called for its side effect: it points g_CurrentAxisParams at this page's axis before the
    // velocity is taken.
    Record();
    TakeReleaseVelocity(ClampAxis(m_nAxis), *typed);
}

void CDialogAxisSetup2::OnEditSoftLimits() {
    CDialogSwLimits dialog(Window());
    dialog.DoModal();
}
