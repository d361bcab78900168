/*
 * Builds the page that positions the axes and shows their limit switches. Constant tables describe
 * the controls and captions, and ConnectNotifications ties buttons, mouse and worker messages to
 * methods. A move turns the check boxes into a bit mask and the fields into four values, tests
 * both and sends them through g_Driver; the centre move is posted to the worker thread instead.
 * Move and set commands run between setting and clearing g_PollingSuspended, so an early return
 * has to come before it is set. RefreshPage brings texts, settings and cached states back in line
 * and can run again whenever the window exists.
 */
#include "pages/tools/manual_move_page.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "app/tool_page_hooks.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/unit_gate.h"
#include "link/worker_messages.h"
#include "pages/axis/axis_units.h"
#include "pages/axis/value_formats.h"
#include "pages/ets/pitch_comp_page.h"
#include "pages/tools/home_pos_dialog.h"
#include "pages/tools/manual_move_pictures.h"
#include "platform/clock.h"
#include "platform/ui/input.h"
#include "platform/ui/result_word.h"
#include "platform/ui/ui_thread.h"
#include "res/pictures.h"
#include "texts/text_tables.h"

CDialog1 g_Dialog1;

namespace {

using ui::ControlKind;
namespace style = ui::style;

constexpr unsigned kPush = style::PushLike;
// Markers start hidden; OnSwitchState shows them once their bit is reported.
constexpr unsigned kMarker = style::Hidden;

// Template 150. Groups come first so that they lie beneath the controls they frame.
constexpr ui::Control kControls[] = {
    {IDC_MM_GROUP_POSITIONING, ControlKind::GroupBox, "Positioning", {5, 3, 355, 151}, 0},
    {IDC_MM_GROUP_ACTIVE, ControlKind::GroupBox, "Active / Position", {12, 14, 140, 133}, 0},
    {IDC_MM_GROUP_MOVE, ControlKind::GroupBox, "Move", {158, 14, 96, 133}, 0},
    {IDC_MM_GROUP_SET_GET, ControlKind::GroupBox, "Set / Get", {260, 14, 94, 133}, 0},
    {IDC_JOY_GROUP, ControlKind::GroupBox, "Cursor-Joystick Function", {5, 160, 355, 140}, 0},
    {IDC_MM_CHECK_X, ControlKind::CheckBox, "X", {20, 32, 26, 10}, 0},
    {IDC_MM_CHECK_X + 1, ControlKind::CheckBox, "Y", {20, 60, 26, 10}, 0},
    {IDC_MM_CHECK_X + 2, ControlKind::CheckBox, "Z", {20, 88, 26, 10}, 0},
    {IDC_MM_CHECK_X + 3, ControlKind::CheckBox, "A", {20, 116, 26, 10}, 0},
    {IDC_MM_TARGET_X, ControlKind::Edit, "", {50, 30, 62, 13}, style::AlignRight},
    {IDC_MM_TARGET_X + 1, ControlKind::Edit, "", {50, 58, 62, 13}, style::AlignRight},
    {IDC_MM_TARGET_X + 2, ControlKind::Edit, "", {50, 86, 62, 13}, style::AlignRight},
    {IDC_MM_TARGET_X + 3, ControlKind::Edit, "", {50, 114, 62, 13}, style::AlignRight},
    {IDC_MM_UNIT_X, ControlKind::Static, "", {116, 32, 33, 9}, 0},
    {IDC_MM_UNIT_X + 1, ControlKind::Static, "", {116, 60, 33, 9}, 0},
    {IDC_MM_UNIT_X + 2, ControlKind::Static, "", {116, 88, 33, 9}, 0},
    {IDC_MM_UNIT_X + 3, ControlKind::Static, "", {116, 116, 33, 9}, 0},
    {IDC_MOVE_ABSOLUTE, ControlKind::Button, "> Absolute", {166, 27, 80, 15}, 0},
    {IDC_MOVE_RELATIVE, ControlKind::Button, "> Relative", {166, 45, 80, 15}, 0},
    {IDC_MOVE_TO_CENTER, ControlKind::Button, "> Center <", {166, 63, 80, 15}, 0},
    {IDC_MOVE_HOME, ControlKind::Button, "> Home ...", {166, 81, 80, 15}, 0},
    {IDC_CAL, ControlKind::CheckBox, "CAL", {166, 103, 38, 15}, kPush},
    {IDC_RM, ControlKind::CheckBox, "RM", {208, 103, 38, 15}, kPush},
    {IDC_MEASURE_PITCH, ControlKind::CheckBox, "Measure Pitch", {166, 124, 80, 15}, kPush},
    {IDC_SET_POS, ControlKind::Button, "Set Pos", {268, 27, 78, 15}, 0},
    {IDC_SET_ZERO, ControlKind::Button, "Set Zero", {268, 45, 78, 15}, 0},
    {IDC_EDIT_HOME, ControlKind::CheckBox, "Edit Home", {268, 63, 78, 15}, kPush},
    {IDC_POS_TO_HOME, ControlKind::CheckBox, "Pos -> Home", {268, 81, 78, 15}, kPush},
    {IDC_CAL_RM_SEQUENCE,
     ControlKind::CheckBox,
     "CAL / RM\nSequence",
     {268, 101, 78, 22},
     kPush | style::MultiLine},
    {IDC_CAL_LEARN_PCOMP,
     ControlKind::Button,
     "CalLrn + PComp",
     {268, 126, 78, 15},
     style::Hidden | style::Disabled},
    {IDC_PITCH_COMP_XY,
     ControlKind::Button,
     "Pitch Comp X+Y",
     {268, 126, 78, 15},
     style::Hidden | style::Disabled},
    {IDC_JOY_CONTINUOUS, ControlKind::Radio, "Continuous", {14, 174, 90, 10}, style::Group},
    {IDC_JOY_STEPS, ControlKind::Radio, "Steps", {14, 187, 90, 10}, 0},
    {-1, ControlKind::Static, "X", {14, 210, 8, 9}, 0},
    {-1, ControlKind::Static, "Y", {14, 232, 8, 9}, 0},
    {-1, ControlKind::Static, "Z", {14, 254, 8, 9}, 0},
    {-1, ControlKind::Static, "A", {14, 276, 8, 9}, 0},
    {IDC_JOY_SPEED_X, ControlKind::Edit, "", {24, 208, 46, 13}, style::AlignRight},
    {IDC_JOY_SPEED_X + 1, ControlKind::Edit, "", {24, 230, 46, 13}, style::AlignRight},
    {IDC_JOY_SPEED_X + 2, ControlKind::Edit, "", {24, 252, 46, 13}, style::AlignRight},
    {IDC_JOY_SPEED_X + 3, ControlKind::Edit, "", {24, 274, 46, 13}, style::AlignRight},
    {IDC_JOY_UNIT_X, ControlKind::Static, "", {74, 210, 34, 9}, 0},
    {IDC_JOY_UNIT_X + 1, ControlKind::Static, "", {74, 232, 34, 9}, 0},
    {IDC_JOY_UNIT_X + 2, ControlKind::Static, "", {74, 254, 34, 9}, 0},
    {IDC_JOY_UNIT_X + 3, ControlKind::Static, "", {74, 276, 34, 9}, 0},
    {IDC_JOY_KEYS, ControlKind::CheckBox, "K\ne\ny", {112, 208, 16, 79}, kPush | style::MultiLine},
    {IDC_ARROW_UP_LEFT, ControlKind::Bitmap, "", {148, 204, 26, 26}, style::AlignCenter},
    {IDC_ARROW_UP, ControlKind::Bitmap, "", {174, 204, 26, 26}, style::AlignCenter},
    {IDC_ARROW_UP_RIGHT, ControlKind::Bitmap, "", {200, 204, 26, 26}, style::AlignCenter},
    {IDC_ARROW_LEFT, ControlKind::Bitmap, "", {148, 230, 26, 26}, style::AlignCenter},
    {IDC_ARROW_CENTER, ControlKind::Bitmap, "", {174, 230, 26, 26}, style::Hidden | style::AlignCenter},
    {-1, ControlKind::Static, "X/Y", {174, 239, 26, 9}, style::AlignCenter},
    {IDC_ARROW_RIGHT, ControlKind::Bitmap, "", {200, 230, 26, 26}, style::AlignCenter},
    {IDC_ARROW_DOWN_LEFT, ControlKind::Bitmap, "", {148, 256, 26, 26}, style::AlignCenter},
    {IDC_ARROW_DOWN, ControlKind::Bitmap, "", {174, 256, 26, 26}, style::AlignCenter},
    {IDC_ARROW_DOWN_RIGHT, ControlKind::Bitmap, "", {200, 256, 26, 26}, style::AlignCenter},
    {-1, ControlKind::Static, "Z", {256, 196, 26, 9}, style::AlignCenter},
    {IDC_ARROW_Z_UP, ControlKind::Bitmap, "", {256, 214, 26, 26}, style::AlignCenter},
    {IDC_ARROW_Z_DOWN, ControlKind::Bitmap, "", {256, 244, 26, 26}, style::AlignCenter},
    {-1, ControlKind::Static, "A", {300, 196, 26, 9}, style::AlignCenter},
    {IDC_ARROW_A_UP, ControlKind::Bitmap, "", {300, 214, 26, 26}, style::AlignCenter},
    {IDC_ARROW_A_DOWN, ControlKind::Bitmap, "", {300, 244, 26, 26}, style::AlignCenter},
    {IDC_MARK_X_LEFT, ControlKind::Bitmap, "", {144, 204, 2, 78}, kMarker},
    {IDC_MARK_X_RIGHT, ControlKind::Bitmap, "", {228, 204, 2, 78}, kMarker},
    {IDC_MARK_Y_UPPER, ControlKind::Bitmap, "", {148, 200, 78, 2}, kMarker},
    {IDC_MARK_Y_LOWER, ControlKind::Bitmap, "", {148, 284, 78, 2}, kMarker},
    {IDC_MARK_Z_UPPER, ControlKind::Bitmap, "", {256, 210, 26, 2}, kMarker},
    {IDC_MARK_Z_LOWER, ControlKind::Bitmap, "", {256, 272, 26, 2}, kMarker},
    {IDC_MARK_A_UPPER, ControlKind::Bitmap, "", {296, 210, 26, 2}, kMarker},
    {IDC_MARK_A_LOWER, ControlKind::Bitmap, "", {296, 272, 26, 2}, kMarker},
    {IDC_JOY_INFO, ControlKind::Static, "", {8, 304, 352, 16}, style::Disabled},
};

// Captions of the page from its text table, by control.
constexpr std::array<std::pair<int, int>, 15> kCaptions = {{
    {IDC_MM_GROUP_POSITIONING, 0},
    {IDC_MM_GROUP_ACTIVE, 1},
    {IDC_MM_GROUP_MOVE, 2},
    {IDC_MOVE_ABSOLUTE, 3},
    {IDC_MOVE_RELATIVE, 4},
    {IDC_MOVE_TO_CENTER, 5},
    {IDC_MOVE_HOME, 6},
    {IDC_CAL, 7},
    {IDC_RM, 8},
    {IDC_MEASURE_PITCH, 9},
    {IDC_CAL_RM_SEQUENCE, 10},
    {IDC_MM_GROUP_SET_GET, 11},
    {IDC_POS_TO_HOME, 12},
    {IDC_SET_POS, 13},
    {IDC_SET_ZERO, 14},
}};

// Limit markers by their bit of the switch word.
struct Marker {
    // Bit i is the negative end of axis i and bit 8 + i the positive one: 0x200 is bit 9, the
    // positive end of Y, and so selects the upper Y bar.
    unsigned bit;
    int id;
};
constexpr Marker kMarkers[] = {
    {0x1, IDC_MARK_X_LEFT},  {0x100, IDC_MARK_X_RIGHT}, {0x2, IDC_MARK_Y_LOWER}, {0x200, IDC_MARK_Y_UPPER},
    {0x4, IDC_MARK_Z_LOWER}, {0x400, IDC_MARK_Z_UPPER}, {0x8, IDC_MARK_A_LOWER}, {0x800, IDC_MARK_A_UPPER},
};
// Both ends of one axis in a single mask, 0x4 with 0x400 here and 0x8 with 0x800 below, so
// OnSwitchState can drop an axis the controller does not have.
constexpr unsigned kZAxisBits = 0x404;
constexpr unsigned kAAxisBits = 0x808;

constexpr const char* kAxisLetters[4] = {"X", "Y", "Z", "A"};
constexpr int kRefusalMs = 200;
constexpr int kCaptureDelayMs = 20;
constexpr int kCentreIdleWaitMs = 500;
constexpr double kFirstFirmwareCalLearn = 1.52;

// One coordinated move takes the first two, three or four axes.
int CoordinatedAxes(int mask) {
    // Only gap-free selections that start at X and hold at least two axes qualify: 3 is X+Y, 7 is
    // X+Y+Z, 15 is all four. Mask 5 (X+Z) or a single axis gives 0, which sends MoveAxes to its
    // axis-by-axis branch.
    switch (mask) {
        case 3:
            return 2;
        case 7:
            return 3;
        case 15:
            return 4;
        default:
            return 0;
    }
}

}  // namespace

CDialog1::CDialog1() : PageBase(150) {}

// Controls have to exist before the handlers are attached and before the markers are measured, and
// RefreshPage comes last because it writes to those controls and relies on the fields reset just
// above it.
void CDialog1::OnInitDialog() {
    CreateControls();
    ConnectNotifications();
    LayOutMarkers();
    // The hooks are kept globally and capture this page, so they can be called when its window is
    // not there; each one tests WindowExists first.
    g_ToolPageHooks.showCursorJoystickValues = [this] {
        if (WindowExists()) ShowCursorJoystickValues();
    };
    g_ToolPageHooks.showLinkState = [this] {
        if (WindowExists()) ShowLinkState();
    };
    ui::Page* wnd = Window();
    for (int axis = 0; axis < 4; ++axis) {
        // Targets start at zero, written with the number of decimals that suits the unit of the
        // axis.
        wnd->setItemText(IDC_MM_TARGET_X + axis,
                         FixedDecimals(0.0, UnitDecimals(g_AxisParams[axis].Dimension)));
        SetPositionRange(*wnd, IDC_MM_TARGET_X + axis);
    }
    for (bool& usable : m_bUsable) usable = false;
    // The buttons have just been created enabled, which is what false stands for. If the link is
    // already lost, ShowLinkState sees a difference during RefreshPage and greys them.
    m_bLinkLostShown = false;
    m_nLastStart = steady::nowMs();
    RefreshPage();
}

void CDialog1::CreateControls() {
    // The pictures are registered before SetPicture below asks for them by number.
    RegisterManualMovePictures();
    ui::Page* wnd = Window();
    wnd->setSizeDlu(365, 322);
    wnd->createControls(kControls);
    for (const Marker& marker : kMarkers) {
        // The two X bars stand upright beside the arrow block. All other bars lie flat, with one
        // picture for Y and a shared one for Z and A.
        const bool vertical = marker.id == IDC_MARK_X_LEFT || marker.id == IDC_MARK_X_RIGHT;
        const bool yBar = marker.id == IDC_MARK_Y_LOWER || marker.id == IDC_MARK_Y_UPPER;
        SetPicture(marker.id, vertical ? kPicMarkerX : yBar ? kPicMarkerY : kPicMarkerZA);
    }
    SetPicture(IDC_ARROW_CENTER, kPicArrowCentre);
}

void CDialog1::ConnectNotifications() {
    ui::Page* wnd = Window();
    // Handlers without arguments, by control. Both radio buttons share one method, which has to
    // find out for itself which of them is checked.
    const std::pair<int, void (CDialog1::*)()> buttons[] = {
        {IDC_MOVE_ABSOLUTE, &CDialog1::OnMoveAbsolute},
        {IDC_MOVE_RELATIVE, &CDialog1::OnMoveRelative},
        {IDC_MOVE_TO_CENTER, &CDialog1::OnMoveToCenter},
        {IDC_MOVE_HOME, &CDialog1::OnMoveHome},
        {IDC_SET_POS, &CDialog1::OnSetPos},
        {IDC_SET_ZERO, &CDialog1::OnSetZero},
        {IDC_EDIT_HOME, &CDialog1::OnEditHome},
        {IDC_POS_TO_HOME, &CDialog1::OnSetAsHome},
        {IDC_JOY_KEYS, &CDialog1::OnKeyCheck},
        {IDC_JOY_CONTINUOUS, &CDialog1::ShowCursorJoystickValues},
        {IDC_JOY_STEPS, &CDialog1::ShowCursorJoystickValues},
        {IDC_CAL, &CDialog1::OnCalibrate},
        {IDC_RM, &CDialog1::OnRangeMeasure},
        {IDC_MEASURE_PITCH, &CDialog1::OnMeasurePitch},
        {IDC_CAL_RM_SEQUENCE, &CDialog1::OnCalRmSequence},
        {IDC_CAL_LEARN_PCOMP, &CDialog1::OnCalLrnPComp},
    };
    // The member pointer is copied into the lambda, because the table is local and gone by the
    // time a click arrives.
    for (const auto& [id, handler] : buttons)
        wnd->onNotify(id, ui::Notify::Clicked, [this, handler = handler] { (this->*handler)(); });
    // The axis number is captured by value, so each speed field keeps reporting its own axis after
    // the loop has ended.
    for (int axis = 0; axis < 4; ++axis) {
        wnd->onNotify(IDC_MM_CHECK_X + axis, ui::Notify::Clicked, [this] { OnAxisCheck(); });
        wnd->onNotify(IDC_JOY_SPEED_X + axis, ui::Notify::TextChanged,
                      [this, axis] { OnSpeedStepChanged(axis); });
    }
    wnd->onMessage(WM_SWITCH_STATE, [this](ui::WParam word, ui::LParam) -> ui::MsgResult {
        OnSwitchState(static_cast<unsigned>(word));
        return 0;
    });
    // The button stays disabled while OpenPitchCompWindow runs, so a second click cannot open the
    // window again from here; it is enabled once the call returns.
    wnd->onNotify(IDC_PITCH_COMP_XY, ui::Notify::Clicked, [wnd] {
        wnd->enableItem(IDC_PITCH_COMP_XY, false);
        OpenPitchCompWindow(wnd);
        wnd->enableItem(IDC_PITCH_COMP_XY, true);
    });
    wnd->onMessage(WM_PITCHCOMP_DONE, [](ui::WParam wParam, ui::LParam lParam) -> ui::MsgResult {
        OnPitchCompDone(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    });
    wnd->onMessage(WM_OPEN_CAL_LEARN, [this](ui::WParam, ui::LParam) -> ui::MsgResult {
        OnOpenCalLearn();
        return 0;
    });
    // A CAL run's learn results and the end of a range measure need nothing here.
    for (unsigned id : {WM_CAL_PROGRESS, WM_RM_DONE})
        wnd->onMessage(id, [](ui::WParam, ui::LParam) -> ui::MsgResult { return 0; });
    // Pressing the mouse button starts a jog and releasing it stops the jog, so these two handlers
    // and the mouse-move handler below belong together.
    wnd->onMessage(ui::kMsgLButtonDown, [this](ui::WParam, ui::LParam) -> ui::MsgResult {
        StartCursorJoystickMove();
        return 0;
    });
    wnd->onMessage(ui::kMsgLButtonUp, [this](ui::WParam, ui::LParam) -> ui::MsgResult {
        StopCursorJoystickMove();
        return 0;
    });
    // Sliding off the pressed arrow ends the jog as a release would. With no arrow pressed, mouse
    // moves are ignored.
    wnd->onMessage(ui::kMsgMouseMove, [this](ui::WParam, ui::LParam) -> ui::MsgResult {
        if (m_nPressedArrow != 0 && !IsCursorOver(m_nPressedArrow)) StopCursorJoystickMove();
        return 0;
    });
}

// The bars frame the arrows they belong to, whatever size the arrows came out in.
void CDialog1::LayOutMarkers() {
    ui::Page* wnd = Window();
    const QRect upLeft = wnd->itemRect(IDC_ARROW_UP_LEFT);
    const QRect upRight = wnd->itemRect(IDC_ARROW_UP_RIGHT);
    const QRect downLeft = wnd->itemRect(IDC_ARROW_DOWN_LEFT);
    for (int id : {IDC_MARK_Y_UPPER, IDC_MARK_Y_LOWER}) {
        QRect bar = wnd->itemRect(id);
        // Only the left and right edges change, to one pixel inside the outer arrows; height and
        // vertical place stay as the template gave them.
        bar.setLeft(upLeft.left() + 1);
        bar.setRight(upRight.right() - 1);
        wnd->moveItem(id, bar);
    }
    for (int id : {IDC_MARK_X_LEFT, IDC_MARK_X_RIGHT}) {
        QRect bar = wnd->itemRect(id);
        bar.setTop(upLeft.top() + 1);
        bar.setBottom(downLeft.bottom() - 1);
        wnd->moveItem(id, bar);
    }
    // The A bars take the same horizontal offset from their arrow as the Z bars have from theirs.
    // In the template the Z bars and Z arrows both begin at 256, so the offset is 0 and the A bars
    // move from 296 to the arrows' 300.
    const int zOffset = wnd->itemRect(IDC_MARK_Z_UPPER).left() - wnd->itemRect(IDC_ARROW_Z_UP).left();
    const int aLeft = wnd->itemRect(IDC_ARROW_A_UP).left() + zOffset;
    for (int id : {IDC_MARK_A_UPPER, IDC_MARK_A_LOWER}) {
        QRect bar = wnd->itemRect(id);
        bar.moveLeft(aLeft);
        wnd->moveItem(id, bar);
    }
}

// Safe to repeat: it rewrites captions, units and check marks from the global tables and settings,
// then clears the caches so that the next reports are shown afresh. Without a window it does
// nothing.
void CDialog1::RefreshPage() {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    for (const auto& [id, entry] : kCaptions)
        wnd->setItemText(id, g_TextManualMove[static_cast<std::size_t>(entry)]);
    for (int axis = 0; axis < 4; ++axis) {
        // An axis beyond the count, or counted but not active, is labelled "--". Its unit follows
        // the count alone, and X keeps a unit even when the count is 0.
        const bool present = g_AxisCount > axis && g_AxisParams[axis].Active > 0;
        wnd->setItemText(IDC_MM_CHECK_X + axis, present ? kAxisLetters[axis] : "--");
        const bool shown = axis == 0 || g_AxisCount > axis;
        wnd->setItemText(IDC_MM_UNIT_X + axis, shown ? UnitName(g_AxisParams[axis].Dimension) : "");
    }
    wnd->setItemText(IDC_JOY_CONTINUOUS, g_TextManualMove[17]);
    wnd->setItemText(IDC_JOY_STEPS, g_TextManualMove[18]);
    m_nPressedArrow = 0;
    const ManualMoveSettings& s = g_ManualMoveSettings;
    wnd->check(IDC_JOY_KEYS, s.CurJoyKeys != 0);
    UpdateJoystickCaption();
    // With controller type 1 the continuous mode cannot be chosen: its radio button is disabled
    // and Steps is checked whatever the stored setting says. The setting itself is not changed
    // here.
    const bool olderFamily = g_ControllerType == 1;
    wnd->enableItem(IDC_JOY_CONTINUOUS, !olderFamily);
    const bool steps = s.CurJoyType != 0 || olderFamily;
    wnd->check(steps ? IDC_JOY_STEPS : IDC_JOY_CONTINUOUS, true);
    for (int axis = 0; axis < 4; ++axis) wnd->check(IDC_MM_CHECK_X + axis, s.Ena[axis] != 0);
    ShowCursorJoystickValues();
    // Both conditions are needed, a service file and firmware 1.52 or later. Hiding and disabling
    // go together, as the template creates the button with both styles.
    const bool calLearn = g_ServiceFile != 0 && g_FirmwareVersion >= kFirstFirmwareCalLearn;
    wnd->showItem(IDC_CAL_LEARN_PCOMP, calLearn);
    wnd->enableItem(IDC_CAL_LEARN_PCOMP, calLearn);
    g_LastStatusWord = kReportSentinel;
    g_LastLimitWord = kReportSentinel;
    // No word made of marker bits alone equals -1, so the next OnSwitchState redraws the markers
    // even if the switches have not changed.
    m_nLastSwitchWord = -1;
    ShowLinkState();
}

// Only the changes of the link's state touch the buttons: CAL, RM and Measure Pitch keep
// the states a run gives them.
void CDialog1::ShowLinkState() {
    const bool lost = g_LinkLost != 0;
    // Acts only when the state flips. Enabling the buttons at each call would undo the disabled
    // states that a running CAL, RM or pitch measurement has set.
    if (lost != m_bLinkLostShown) {
        m_bLinkLostShown = lost;
        for (int id : {IDC_MOVE_ABSOLUTE, IDC_MOVE_RELATIVE, IDC_MOVE_TO_CENTER, IDC_MOVE_HOME, IDC_CAL,
                       IDC_RM, IDC_MEASURE_PITCH, IDC_SET_POS, IDC_SET_ZERO, IDC_POS_TO_HOME})
            Window()->enableItem(id, !lost);
    }
    // Runs at every call, changed or not, since the arrows depend on more than the link.
    UpdateCursorJoystickArrows();
}

void CDialog1::OnPageShown() {
    m_pMainDlg->enableItem(IDC_STOP, true);
    m_pMainDlg->showItem(IDC_JOYSTICK, true);
    // Markers from the last visit are cleared first; RefreshPage then forgets the last word, so
    // the next report brings back those that still apply.
    for (const Marker& marker : kMarkers) Window()->showItem(marker.id, false);
    RefreshPage();
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayLive);
    // With 0 the buttons return to their idle state without restoring velocity and acceleration,
    // as no run has ended here.
    OnCalRmFinished(0);
    Window()->setItemFocus(IDC_ARROW_UP);
    // Polling is let go last, when texts, markers and buttons are ready to take its results.
    g_PollState = 1;
    g_PollingSuspended = 0;
}

// Leaving the page stops the axes only if the setting asks for it, while automatic status is set
// to 1 whenever the controller can be reached. The main window pointer is tested because hiding
// does not depend on it being there.
void CDialog1::OnPageHidden() {
    if (ControllerReachable()) {
        if (g_Settings.AbortOnDlgChange != 0) g_Driver->TVQ_StopAxes();
        g_Driver->TVQ_SetAutoStatus(1);
    }
    if (m_pMainDlg != nullptr) m_pMainDlg->showItem(IDC_JOYSTICK, false);
}

// Bit i is set for a checked axis within the axis count: X and Z checked on a three-axis
// controller give 1 + 4 = 5, and a check left on A is dropped. If targets is given, all four
// fields are parsed, checked or not, so callers test the fields they use with TargetsHoldNumbers.
int CDialog1::GetAxisSelection(double* targets) {
    ui::Page* wnd = Window();
    int mask = 0;
    for (int axis = 0; axis < 4; ++axis) {
        if (targets != nullptr) targets[axis] = ParseWindowDouble(*wnd, IDC_MM_TARGET_X + axis);
        if (g_AxisCount > axis && wnd->isChecked(IDC_MM_CHECK_X + axis)) mask |= 1 << axis;
    }
    // A Z-only controller moves nothing but Z, whatever boxes were left checked.
    if (g_ZAxisOnly != 0) mask &= 1 << 2;
    return mask;
}

// Only fields of axes in the mask are tested, so a bad entry beside an unchecked axis does not
// block a move. An empty mask passes on an empty list.
bool CDialog1::TargetsHoldNumbers(int mask) {
    std::vector<int> ids;
    for (int axis = 0; axis < 4; ++axis) {
        if ((mask & (1 << axis)) != 0) ids.push_back(IDC_MM_TARGET_X + axis);
    }
    return FieldsHoldNumbers(*Window(), ids);
}

// Expects the caller to have checked the link, the values and the units, and to have suspended
// polling. It chooses between one coordinated command and separate ones.
void CDialog1::MoveAxes(int mask, const double* values, int relative) {
    if (const int axes = CoordinatedAxes(mask); axes != 0) {
        // All four values are passed, but the last argument limits the move to the leading axes:
        // mask 3 gives 2, so only X and Y take part.
        g_Driver->TVQ_MoveEx(values[0], values[1], values[2], values[3], relative, 0, axes);
        return;
    }
    // Selections with gaps go out one axis after another. Mask 5 sends X as axis 1 and then Z as
    // axis 3, since the driver counts from 1 and the mask from 0.
    for (int axis = 0; axis < 4; ++axis) {
        if ((mask & (1 << axis)) == 0) continue;
        if (relative != 0)
            g_Driver->TVQ_MoveRelSingleAxis(axis + 1, values[axis], 0);
        else
            g_Driver->TVQ_MoveAbsSingleAxis(axis + 1, values[axis], 0);
    }
}

// Common path of the absolute and the relative move; relative is 0 or 1 and goes through to the
// driver.
void CDialog1::MoveSelectedAxes(int relative) {
    if (!ControllerReachable()) return;
    double targets[4] = {};
    const int mask = GetAxisSelection(targets);
    UnitSend units;
    // Tested in this order: a field without a number ends the call before units are written. Both
    // refusals come before polling is suspended, so the flag cannot stay set.
    if (!TargetsHoldNumbers(mask) || !units.AxisUnitsWritten(mask)) return;
    g_PollingSuspended = 1;
    if (mask != 0) g_Driver->TVQ_GetAutoStatus(nullptr);
    MoveAxes(mask, targets, relative);
    g_PollingSuspended = 0;
}

// While a CAL or RM runs the move buttons only show that they refuse.
bool CDialog1::RefusedWhileCalRm(int buttonId) {
    ui::Page* wnd = Window();
    // The pushed state of the two buttons is itself the sign of a run; there is no separate flag.
    // Code that sets these check boxes also decides whether moves are refused.
    if (!wnd->isChecked(IDC_CAL) && !wnd->isChecked(IDC_RM)) return false;
    ui::showResultWord(*wnd, buttonId, "><", kRefusalMs);
    return true;
}

void CDialog1::OnMoveAbsolute() {
    if (RefusedWhileCalRm(IDC_MOVE_ABSOLUTE)) return;
    MoveSelectedAxes(0);
}

void CDialog1::OnMoveRelative() {
    if (RefusedWhileCalRm(IDC_MOVE_RELATIVE)) return;
    MoveSelectedAxes(1);
}

// Only the mask goes to the worker, because the centre needs no target values. The worker is
// marked busy before the wait, and the message is posted afterwards whatever the wait returned.
// The busy flag is not cleared in this method.
void CDialog1::OnMoveToCenter() {
    if (RefusedWhileCalRm(IDC_MOVE_TO_CENTER) || !ControllerReachable()) return;
    CMorvaThread* worker = g_WorkerThread;
    if (worker == nullptr) return;
    g_WorkerBusy = 1;
    const int mask = GetAxisSelection(nullptr);
    WaitForThreadIdle(kCentreIdleWaitMs);
    worker->PostThreadMessage(WM_TASK_MOVE_TO_CENTER, static_cast<ui::WParam>(mask), 0);
}

// Sends the stored home positions of the checked axes as an absolute move. The target fields are
// not read, so their contents cannot refuse it.
void CDialog1::OnMoveHome() {
    if (RefusedWhileCalRm(IDC_MOVE_HOME) || !ControllerReachable()) return;
    const int mask = GetAxisSelection(nullptr);
    UnitSend units;
    if (!units.AxisUnitsWritten(mask)) return;
    g_PollingSuspended = 1;
    MoveAxes(mask, g_ManualMoveSettings.HomePos, 0);
    g_PollingSuspended = 0;
}

void CDialog1::OnSetPos() {
    if (!ControllerReachable()) return;
    double targets[4] = {};
    GetAxisSelection(targets);
    // Takes every axis the controller has, not just the checked ones: a count of 3 gives (1 << 3)
    // - 1 = 7. The clamp keeps the shift between 0 and 4. Each of these fields therefore has to
    // hold a number, even beside an unchecked axis.
    const int axes = (1 << std::clamp(g_AxisCount, 0, 4)) - 1;
    UnitSend units;
    if (!TargetsHoldNumbers(axes) || !units.AxisUnitsWritten(axes)) return;
    g_PollingSuspended = 1;
    g_Driver->TVQ_SetPos(targets[0], targets[1], targets[2], targets[3]);
    g_PollingSuspended = 0;
}

// Needs neither the field test nor the unit test of OnSetPos: no field is read, and zero is the
// same position in whatever unit the axis uses.
void CDialog1::OnSetZero() {
    if (!ControllerReachable()) return;
    g_PollingSuspended = 1;
    g_Driver->TVQ_SetPos(0.0, 0.0, 0.0, 0.0);
    g_PollingSuspended = 0;
}

// The button is a push-like check box that stays down while the modal dialog is open and is
// released after it closes. A click that releases it does nothing.
void CDialog1::OnEditHome() {
    ui::Page* wnd = Window();
    if (!wnd->isChecked(IDC_EDIT_HOME)) return;
    CDialogHomePos dialog(wnd);
    dialog.DoModal();
    wnd->check(IDC_EDIT_HOME, false);
}

void CDialog1::OnSetAsHome() {
    ui::Page* wnd = Window();
    // The home position is kept in the axes' units: positions in another unit are not taken.
    UnitSend units;
    if (ControllerReachable() && wnd->isChecked(IDC_POS_TO_HOME) &&
        units.AxisUnitsWritten(GetAxisSelection(nullptr))) {
        // Decides which home values are replaced; axes left unchecked keep theirs.
        const int mask = GetAxisSelection(nullptr);
        g_PollingSuspended = 1;
        // The condition never becomes true, so this waits the full 20 ms between suspending
        // polling and reading the position, and messages are served meanwhile.
        ui::waitWhileServing([] { return false; }, std::chrono::milliseconds(kCaptureDelayMs));
        double positions[4] = {};
        // Zero means the read succeeded. On failure the old home position stays as it was, and
        // polling still resumes below.
        if (g_Driver->TVQ_GetPos(&positions[0], &positions[1], &positions[2], &positions[3]) == 0) {
            for (int axis = 0; axis < 4; ++axis) {
                if ((mask & (1 << axis)) != 0) g_ManualMoveSettings.HomePos[axis] = positions[axis];
            }
        }
        g_PollingSuspended = 0;
    }
    // Reached on every path, so the button comes up again even if the controller is not reachable
    // or the units were refused.
    wnd->check(IDC_POS_TO_HOME, false);
}

// Stores all four boxes, including those of axes the controller lacks; GetAxisSelection leaves
// these out later. The arrows are updated because their state depends on the selection.
void CDialog1::OnAxisCheck() {
    for (int axis = 0; axis < 4; ++axis)
        g_ManualMoveSettings.Ena[axis] = Window()->isChecked(IDC_MM_CHECK_X + axis) ? 1 : 0;
    UpdateCursorJoystickArrows();
}

// Bits of missing axes are removed before the comparison, so changes in them cause no redraw. With
// two axes 0x505 loses 0x404 and becomes 0x101, which shows both X bars and hides the others.
void CDialog1::OnSwitchState(unsigned word) {
    if (g_AxisCount < 3) word &= ~kZAxisBits;
    if (g_AxisCount < 4) word &= ~kAAxisBits;
    if (static_cast<int>(word) == m_nLastSwitchWord) return;
    for (const Marker& marker : kMarkers) Window()->showItem(marker.id, (word & marker.bit) != 0);
    m_nLastSwitchWord = static_cast<int>(word);
}

// Changes the image and the recorded number together. PictureShown answers from this record, so an
// image set past this method would leave it out of date.
void CDialog1::SetPicture(int id, int picture) {
    m_pictures[id] = picture;
    Window()->setItemImage(id, Picture(picture));
}

int CDialog1::PictureShown(int id) const {
    const auto it = m_pictures.find(id);
    return it == m_pictures.end() ? 0 : it->second;
}
