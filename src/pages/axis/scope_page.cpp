/*
 * Takes a measurement from the START button to its displayed results. StartRun checks the input,
 * clears the previous run, stores the fields in g_ScopeSettings, picks a sampling interval and
 * posts WM_TASK_SCOPE to the worker thread. Progress messages then redraw the growing plot, and
 * data messages compute the results and the time grid until the finishing one unlocks the page in
 * OnRunFinished. g_ScopeSettings keeps the user's choices: RefreshPage copies them into the
 * controls and StorePage copies them back, so code that reads the settings needs StorePage to have
 * run first.
 */
#include "pages/axis/scope_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/unit_gate.h"
#include "link/worker_messages.h"
#include "pages/axis/axis_units.h"
#include "pages/axis/scope_signals.h"
#include "pages/axis/value_formats.h"
#include "platform/ui/input.h"
#include "platform/ui/keys.h"
#include "platform/ui/prompter.h"
#include "platform/ui/result_word.h"
#include "platform/ui/ui_thread.h"
#include "texts/text_tables.h"

CDialogScope g_DialogScope;

namespace {

using ui::ControlKind;
namespace style = ui::style;

constexpr unsigned kPush = style::PushLike;

// Template 280. The hidden group box only marks the plot's rectangle.
constexpr ui::Control kControls[] = {
    {IDC_SCOPE_PLOT, ControlKind::GroupBox, "", {5, 92, 355, 225}, style::Hidden},
    {IDC_SCOPE_START, ControlKind::CheckBox, "START >", {5, 5, 44, 30}, kPush},
    {IDC_SCOPE_AXIS, ControlKind::ComboBox, "", {54, 5, 26, 80}, 0},
    {IDC_SCOPE_SIGNAL, ControlKind::ComboBox, "", {84, 5, 178, 200}, 0},
    {IDC_SCOPE_DISTANCE, ControlKind::Radio, "Distance", {54, 23, 44, 10}, style::Group},
    {IDC_SCOPE_TIME, ControlKind::Radio, "Time", {100, 23, 40, 10}, 0},
    {IDC_SCOPE_RET, ControlKind::CheckBox, "RET", {144, 23, 30, 10}, 0},
    {IDC_SCOPE_SETTLING, ControlKind::CheckBox, "Settling", {176, 23, 42, 10}, 0},
    {IDC_SCOPE_DIST_TIME, ControlKind::CheckBox, "Dist+Time", {220, 23, 48, 10}, 0},
    {IDC_SCOPE_VALUE_LABEL, ControlKind::Static, "", {54, 40, 110, 9}, 0},
    {IDC_SCOPE_VALUE, ControlKind::Edit, "", {166, 38, 52, 13}, style::AlignRight},
    {-1, ControlKind::Static, "Max:", {270, 7, 20, 9}, 0},
    {IDC_SCOPE_MAX, ControlKind::Edit, "", {292, 5, 50, 13}, style::AlignRight},
    {-1, ControlKind::Static, "Min:", {270, 24, 20, 9}, 0},
    {IDC_SCOPE_MIN, ControlKind::Edit, "", {292, 22, 50, 13}, style::AlignRight},
    {IDC_SCOPE_AUTO, ControlKind::CheckBox, "A\nU\nT\nO", {345, 5, 15, 36}, kPush | style::MultiLine},
    {IDC_SCOPE_SAVE, ControlKind::CheckBox, "Save", {292, 38, 50, 13}, kPush},
    {IDC_SCOPE_LOAD, ControlKind::CheckBox, "Load", {236, 38, 30, 13}, kPush | style::Hidden},
    {-1, ControlKind::Static, "Points:", {5, 57, 30, 9}, 0},
    {IDC_SCOPE_POINTS, ControlKind::Static, "", {40, 57, 38, 9}, 0},
    {-1, ControlKind::Static, "Time [s]:", {5, 68, 34, 9}, 0},
    {IDC_SCOPE_TIME_RANGE, ControlKind::Static, "", {40, 68, 38, 9}, 0},
    {-1, ControlKind::Static, "Max:", {82, 57, 20, 9}, 0},
    {IDC_SCOPE_RESULT_MAX, ControlKind::Static, "", {104, 57, 56, 9}, style::AlignRight},
    {IDC_SCOPE_UNIT_MAX, ControlKind::Static, "", {163, 57, 26, 9}, 0},
    {-1, ControlKind::Static, "Min:", {82, 68, 20, 9}, 0},
    {IDC_SCOPE_RESULT_MIN, ControlKind::Static, "", {104, 68, 56, 9}, style::AlignRight},
    {IDC_SCOPE_UNIT_MAX + 1, ControlKind::Static, "", {163, 68, 26, 9}, 0},
    {-1, ControlKind::Static, "P-P:", {194, 57, 20, 9}, 0},
    {IDC_SCOPE_PEAK_PEAK, ControlKind::Static, "", {216, 57, 56, 9}, style::AlignRight},
    {IDC_SCOPE_UNIT_MAX + 2, ControlKind::Static, "", {275, 57, 26, 9}, 0},
    {-1, ControlKind::Static, "Last:", {194, 68, 20, 9}, 0},
    {IDC_SCOPE_LAST, ControlKind::Static, "", {216, 68, 56, 9}, style::AlignRight},
    {IDC_SCOPE_UNIT_MAX + 3, ControlKind::Static, "", {275, 68, 26, 9}, 0},
    {IDC_SCOPE_DATE, ControlKind::Static, "", {5, 80, 150, 9}, 0},
    {IDC_SCOPE_WARNING, ControlKind::Static, "", {160, 79, 200, 10}, style::Hidden | style::AlignCenter},
};

constexpr const char* kAxisNames[4] = {"X", "Y", "Z", "A"};
// The value lies just under 1.717, so a version of 1.717 passes the >= test even when its
// floating-point form is slightly too small.
constexpr double kFirstFirmwareSettling = 1.716999;
constexpr int kValueDecimals = 6;
constexpr int kValueMinDecimals = 3;
constexpr int kErrorWordMs = 500;
// The reply buffer in EstimateDistanceRun holds 64 bytes, which leaves one for the terminating
// zero.
constexpr int kStatusReplyChars = 63;
constexpr int kEstimateReplyMs = 250;
constexpr int kSamplesPerRun = 8192;
// At 110 ms the 8191 samples a run can keep span about 901 s.
constexpr int kLongestInterval = 110;
constexpr int kIdleWaitMs = 500;
const QColor kWarningText(112, 0, 0);
const QColor kWarningBack(255, 255, 0);

// A number as the page reads its fields: the first comma is a decimal point; empty is 0.
double ReadNumber(std::string text) {
    // "1,5" reads as 1.5. Only the first comma is changed, so "1,234,5" stops at the second one
    // and gives 1.234; text that starts with no number gives 0.
    if (const auto comma = text.find(','); comma != std::string::npos) text[comma] = '.';
    return std::atof(text.c_str());
}

std::string ValueText(double value) {
    return DoubleMinDecimals(value, kValueDecimals, kValueMinDecimals);
}

bool SettlingFirmware() {
    return g_FirmwareVersion >= kFirstFirmwareSettling;
}

// Millimetres per unit of the axis's position unit, for the run-time estimate.
double MillimetresPerUnit(int unit) {
    // A code not listed counts as millimetres. A distance of 2 with code 7 becomes 50.8 mm.
    switch (unit) {
        case 1:
        case 10:
            return 0.001;
        case 5:
            return 10.0;
        case 6:
            return 1000.0;
        case 7:
            return 25.4;
        case 8:
            return 0.0254;
        default:
            return 1.0;
    }
}

// The interval when the run time cannot be estimated: by the distance in millimetres.
int FallbackInterval(double mm) {
    // The limits themselves belong to the shorter interval: exactly 50 mm gives 2 ms, and 100 mm
    // gives 5 ms.
    if (mm > 100.0) return 10;
    if (mm > 50.0) return 5;
    if (mm > 20.0) return 2;
    return 1;
}

void SetTextIfChanged(ui::Dialog& dialog, int id, const std::string& text) {
    if (dialog.itemText(id) != text) dialog.setItemText(id, text);
}

}  // namespace

CDialogScope::CDialogScope() : PageBase(280) {}

void CDialogScope::OnInitDialog() {
    // The controls have to exist before anything below clears, checks or fills them.
    CreateControls();
    ConnectNotifications();
    m_Buffer.SampleCount = 0;
    m_Buffer.TraceCount = 1;
    m_dDualFactor = m_dSavedDualFactor = m_dSeparateOffset = m_dSeparateFactor = 0.0;
    // A negative step means that none has been computed; ComputeTimeGrid sets only positive ones.
    m_dTimeGridStep = -1.0;
    m_nGridDivisions = 10;
    // These two texts are only starting values: RefreshPage replaces them from the settings once
    // the window exists.
    m_sDistanceText = "1.000";
    m_sTimeText = "5.000";
    ClearResults();
    Window()->check(IDC_SCOPE_START, false);
    RefreshPage();
}

void CDialogScope::CreateControls() {
    ui::Page* wnd = Window();
    wnd->setSizeDlu(365, 322);
    wnd->createControls(kControls);
    wnd->setItemColors(IDC_SCOPE_WARNING, kWarningText, kWarningBack);
    wnd->onPaint([this](QPainter& painter, const QRect& dirty) {
        if (dirty.intersects(PlotArea())) PaintPlot(painter, PlotArea());
    });
}

void CDialogScope::ConnectNotifications() {
    ui::Page* wnd = Window();
    // The reference is to the global settings, so the handlers below may keep it after this
    // function has returned.
    ScopeSettings& s = g_ScopeSettings;
    wnd->onNotify(IDC_SCOPE_START, ui::Notify::Clicked, [this] { OnStart(); });
    wnd->onNotify(IDC_SCOPE_DISTANCE, ui::Notify::Clicked, [this] { OnModeButton(); });
    wnd->onNotify(IDC_SCOPE_TIME, ui::Notify::Clicked, [this] { OnModeButton(); });
    wnd->onNotify(IDC_SCOPE_AXIS, ui::Notify::SelEndOk, [this, &s] {
        // The setting is written before the labels are updated, because UpdateModeLabels takes the
        // axis from g_ScopeSettings and not from the combo box.
        s.Source = Window()->curSel(IDC_SCOPE_AXIS);
        UpdateModeLabels();
    });
    wnd->onNotify(IDC_SCOPE_SIGNAL, ui::Notify::SelEndOk, [this, &s] {
        s.Function = Window()->curSel(IDC_SCOPE_SIGNAL);
        UpdateUnitLabels();
    });
    wnd->onNotify(IDC_SCOPE_AUTO, ui::Notify::Clicked,
                  [this, &s] { s.YAuto = Window()->isChecked(IDC_SCOPE_AUTO) ? 1 : 0; });
    wnd->onNotify(IDC_SCOPE_RET, ui::Notify::Clicked,
                  [this, &s] { s.Return = Window()->isChecked(IDC_SCOPE_RET) ? 1 : 0; });
    wnd->onNotify(IDC_SCOPE_SETTLING, ui::Notify::Clicked,
                  [this, &s] { s.Settling = Window()->isChecked(IDC_SCOPE_SETTLING) ? 1 : 0; });
    wnd->onNotify(IDC_SCOPE_DIST_TIME, ui::Notify::Clicked, [this, &s] {
        s.DistTime = Window()->isChecked(IDC_SCOPE_DIST_TIME) ? 1 : 0;
        UpdateModeLabels();
    });
    wnd->onNotify(IDC_SCOPE_SAVE, ui::Notify::Clicked, [this] { OnSave(); });
    wnd->onMessage(WM_SCOPE_PROGRESS, [this](ui::WParam index, ui::LParam stamp) -> ui::MsgResult {
        OnScopeProgress(static_cast<int>(index), static_cast<int>(stamp));
        return 0;
    });
    wnd->onMessage(WM_SCOPE_DATA, [this](ui::WParam kind, ui::LParam stamp) -> ui::MsgResult {
        OnScopeData(static_cast<int>(kind), static_cast<int>(stamp));
        return 0;
    });
    wnd->onMessage(ui::kMsgLButtonDblClk, [this](ui::WParam, ui::LParam) -> ui::MsgResult {
        OnDoubleClick();
        return 0;
    });
}

QRect CDialogScope::PlotArea() const {
    QRect area = Window()->itemRect(IDC_SCOPE_PLOT);
    area.setRight(area.right() - 1);
    return area;
}

void CDialogScope::RefreshPage() {
    // The page can be refreshed before its window has been created; there is nothing to fill then.
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    ScopeSettings& s = g_ScopeSettings;
    wnd->enableItem(IDC_SCOPE_START, g_Connected != 0);
    wnd->resetContent(IDC_SCOPE_SIGNAL);
    for (const std::string& entry : ScopeSignalList()) wnd->addString(IDC_SCOPE_SIGNAL, entry);
    // The list has just been rebuilt and may be shorter than when the index was stored. An index
    // past its end becomes the last entry.
    s.Function = std::clamp(s.Function, 0, wnd->count(IDC_SCOPE_SIGNAL) - 1);
    wnd->setCurSel(IDC_SCOPE_SIGNAL, s.Function);
    wnd->resetContent(IDC_SCOPE_AXIS);
    for (const char* axis : kAxisNames) wnd->addString(IDC_SCOPE_AXIS, axis);
    wnd->setCurSel(IDC_SCOPE_AXIS, s.Source);
    FitComboDropWidth(*wnd, IDC_SCOPE_SIGNAL);
    FitComboDropWidth(*wnd, IDC_SCOPE_AXIS);
    // This records which mode the text in the value field belongs to. OnModeButton relies on it to
    // put the text back under the right mode.
    m_bDistanceMode = s.Measure != 0;
    wnd->check(IDC_SCOPE_DISTANCE, m_bDistanceMode);
    wnd->check(IDC_SCOPE_TIME, !m_bDistanceMode);
    m_sDistanceText = ValueText(s.ValueDist);
    m_sTimeText = ValueText(s.ValueTime);
    wnd->setItemText(IDC_SCOPE_VALUE, m_bDistanceMode ? m_sDistanceText : m_sTimeText);
    wnd->setItemText(IDC_SCOPE_MAX, ValueText(s.YMax));
    wnd->setItemText(IDC_SCOPE_MIN, ValueText(s.YMin));
    wnd->check(IDC_SCOPE_AUTO, s.YAuto != 0);
    wnd->check(IDC_SCOPE_RET, s.Return != 0);
    wnd->check(IDC_SCOPE_SETTLING, s.Settling != 0);
    wnd->check(IDC_SCOPE_DIST_TIME, s.DistTime != 0);
    wnd->showItem(IDC_SCOPE_SETTLING, SettlingFirmware());
    // Without settling support the check box is hidden and the ShowMot setting is forced off, as
    // in OnDoubleClick.
    if (!SettlingFirmware()) s.ShowMot = 0;
    // Both updates read the radio buttons, the check boxes and the settings, so they come after
    // all of these have been set.
    UpdateModeLabels();
    UpdateUnitLabels();
}

void CDialogScope::StorePage() {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    ScopeSettings& s = g_ScopeSettings;
    // A negative index means that nothing is selected; the setting then keeps its value. The axis
    // is treated the same way.
    if (const int signal = wnd->curSel(IDC_SCOPE_SIGNAL); signal >= 0) s.Function = signal;
    if (const int axis = wnd->curSel(IDC_SCOPE_AXIS); axis >= 0) s.Source = axis;
    s.Measure = wnd->isChecked(IDC_SCOPE_DISTANCE) ? 1 : 0;
    // A field that holds no number keeps the setting's value.
    StoreWindowNumber(*wnd, IDC_SCOPE_VALUE, s.Value);
    // The field shows only the active mode's value, so the other one comes from the text
    // remembered at the last switch. With 2.5 typed in distance mode, Value and ValueDist become
    // 2.5 while ValueTime is read from m_sTimeText.
    if (s.Measure != 0) {
        s.ValueDist = s.Value;
        s.ValueTime = ReadNumber(m_sTimeText);
    } else {
        s.ValueTime = s.Value;
        s.ValueDist = ReadNumber(m_sDistanceText);
    }
    StoreWindowNumber(*wnd, IDC_SCOPE_MAX, s.YMax);
    StoreWindowNumber(*wnd, IDC_SCOPE_MIN, s.YMin);
    s.YAuto = wnd->isChecked(IDC_SCOPE_AUTO) ? 1 : 0;
    s.Return = wnd->isChecked(IDC_SCOPE_RET) ? 1 : 0;
    s.Settling = wnd->isChecked(IDC_SCOPE_SETTLING) ? 1 : 0;
    s.DistTime = wnd->isChecked(IDC_SCOPE_DIST_TIME) ? 1 : 0;
    UpdateModeLabels();
}

void CDialogScope::UpdateModeLabels() {
    ui::Page* wnd = Window();
    const bool distance = wnd->isChecked(IDC_SCOPE_DISTANCE);
    const int source = g_ScopeSettings.Source;
    // A source outside 0 to 3 is treated as the first axis, which keeps the index into
    // g_AxisParams valid.
    const int axis = source >= 0 && source <= 3 ? source : 0;
    std::string label = "Measuring Time [sec]:";
    if (distance) label = "Move Distance [" + UnitName(g_AxisParams[axis].Dimension) + "]:";
    SetTextIfChanged(*wnd, IDC_SCOPE_VALUE_LABEL, label);
    wnd->enableItem(IDC_SCOPE_RET, distance);
    // The plus sign shows only in distance mode with Dist+Time checked; in time mode that check
    // box has no effect on the label.
    SetTextIfChanged(*wnd, IDC_SCOPE_TIME,
                     distance && wnd->isChecked(IDC_SCOPE_DIST_TIME) ? "+ Time" : "Time");
}

void CDialogScope::UpdateUnitLabels() {
    ui::Page* wnd = Window();
    const int source = g_ScopeSettings.Source;
    const int axis = source >= 0 && source <= 3 ? source : m_nRunAxis;
    const std::string unit = ScopeSignalUnit(g_ScopeSettings.Function, axis);
    // The four unit labels are always written together here, so the first one tells whether any of
    // them needs changing.
    if (wnd->itemText(IDC_SCOPE_UNIT_MAX) == unit) return;
    for (int i = 0; i < 4; ++i) wnd->setItemText(IDC_SCOPE_UNIT_MAX + i, unit);
}

void CDialogScope::ClearResults() {
    for (int id : {IDC_SCOPE_POINTS, IDC_SCOPE_RESULT_MIN, IDC_SCOPE_RESULT_MAX, IDC_SCOPE_PEAK_PEAK,
                   IDC_SCOPE_TIME_RANGE, IDC_SCOPE_LAST})
        Window()->setItemText(id, "");
}

void CDialogScope::OnModeButton() {
    ui::Page* wnd = Window();
    const bool distance = wnd->isChecked(IDC_SCOPE_DISTANCE);
    // Clicking the mode that is already active must not swap the texts, or the number just typed
    // would be replaced by the remembered one. On a real switch from distance to time, a typed
    // "2.5" goes to m_sDistanceText and the field then shows m_sTimeText.
    if (distance != m_bDistanceMode) {
        std::string& oldText = m_bDistanceMode ? m_sDistanceText : m_sTimeText;
        oldText = wnd->itemText(IDC_SCOPE_VALUE);
        wnd->setItemText(IDC_SCOPE_VALUE, distance ? m_sDistanceText : m_sTimeText);
        m_bDistanceMode = distance;
    }
    g_ScopeSettings.Measure = distance ? 1 : 0;
    UpdateModeLabels();
}

// START is left out because it must stay usable to stop the run. AUTO is switched separately by
// the callers.
void CDialogScope::EnableRunControls(bool enable) {
    for (int id : {IDC_SCOPE_AXIS, IDC_SCOPE_SIGNAL, IDC_SCOPE_VALUE, IDC_SCOPE_DISTANCE, IDC_SCOPE_TIME,
                   IDC_SCOPE_SAVE, IDC_SCOPE_SETTLING})
        Window()->enableItem(id, enable);
}

void CDialogScope::OnStart() {
    // The push-like check box has already toggled when this is called: unchecked means that the
    // user released it, which asks for a stop.
    if (!Window()->isChecked(IDC_SCOPE_START)) {
        RequestStop();
        return;
    }
    StartRun();
}

void CDialogScope::RequestStop() {
    CMorvaThread* worker = g_WorkerThread;
    // This only raises a flag for a busy worker and does not wait. The controls stay locked until
    // the finishing message reaches OnScopeData.
    if (worker != nullptr && worker->m_bIdle.load() == 0) worker->m_bAbort = 1;
}

int CDialogScope::IntervalForRunTime(double seconds) {
    // Written as a negated comparison so that NaN is caught along with zero and negative times.
    if (!(seconds > 0.0)) return 1;
    // Rounding down and adding one makes 8192 intervals cover more than the whole time, up to the
    // cap. 5 s gives 1 + 0 = 1 ms; 20 s gives 1 + 2 = 3 ms, enough for about 24.6 s.
    const double ms = 1.0 + std::floor(seconds * 1000.0 / kSamplesPerRun);
    return static_cast<int>(std::clamp(ms, 1.0, static_cast<double>(kLongestInterval)));
}

double CDialogScope::EstimateDistanceRun(int axis, double value) {
    const AxisParams& p = g_AxisParams[axis];
    const double mm = std::fabs(value) * MillimetresPerUnit(p.Dimension);
    // The minus sign tells the caller that this is an interval and not a time: 60 mm gives -5,
    // which StartRun turns into 5 ms.
    const double fallback = -FallbackInterval(mm);
    const char letter = "xyza"[axis];
    char command[64];
    char reply[64] = {};
    std::snprintf(command, sizeof command, "nn\r?statuslimit %c\r", letter);
    if (g_Driver->TVQ_SendString(command, reply, kStatusReplyChars, 1, kEstimateReplyMs) != 0)
        return fallback;
    // The length is tested before the two characters are read. For axis 1 the reply needs at least
    // six characters, with 'A' at index 1 and 'D' at index 5; otherwise the axis counts as not
    // referenced.
    const bool referenced =
        static_cast<int>(std::strlen(reply)) > axis + 4 && reply[axis] == 'A' && reply[axis + 4] == 'D';
    // An axis that is not referenced is estimated with the lower of its two speeds. The division
    // turns millimetres into metres, to match d and the acceleration below.
    const double v = (referenced ? p.Vel : std::min(p.Vel, p.SecVel)) / 1000.0;
    const double a = p.Accel;
    // Without a speed or an acceleration the move has no time to estimate.
    if (!(v > 0.0) || !(a > 0.0)) return fallback;
    const double d = mm / 1000.0;
    // ta is the time to accelerate over half the distance, tv the time to reach full speed.
    // Whichever is smaller decides the shape of the move.
    const double ta = std::sqrt(d / a);
    const double tv = v / a;
    // If full speed is reached, the time is that of the constant stretch plus both ramps: d = 0.1,
    // v = 0.1 and a = 1 give ta = 0.316, tv = 0.1 and 0.9 + 0.2 = 1.1 s. Otherwise the move is two
    // ramps only: d = 0.004 gives 2 * 0.063 = 0.126 s.
    double t = ta > tv ? (d - 2.0 * tv * v * 0.5) / v + 2.0 * tv : 2.0 * ta;
    // A reply starting with '1' adds twice the ControllerTWDelay, taken as milliseconds. A failed
    // query adds nothing and does not spoil the estimate.
    std::snprintf(command, sizeof command, "?enc %c\r", letter);
    if (g_Driver->TVQ_SendString(command, reply, kStatusReplyChars, 1, kEstimateReplyMs) == 0 &&
        reply[0] == '1')
        t += 2.0 * p.ControllerTWDelay / 1000.0;
    // The extra 10 ms keep the result above zero even for a distance of 0, so it is not mistaken
    // for a fallback.
    return t + 0.01;
}

std::vector<int> CDialogScope::NumberFields() const {
    return {IDC_SCOPE_VALUE, IDC_SCOPE_MAX, IDC_SCOPE_MIN};
}

bool CDialogScope::StartRun() {
    ui::Page* wnd = Window();
    ScopeSettings& s = g_ScopeSettings;
    // A run by distance moves its axis by the distance typed in the axis's unit.
    const int source = s.Source >= 0 && s.Source <= 3 ? s.Source : 0;
    // One bit per axis: source 2 gives 4. A run by time moves nothing and passes 0.
    const int moved = wnd->isChecked(IDC_SCOPE_DISTANCE) ? 1 << source : 0;
    // These checks come before any state is changed, so a refusal only has to release the START
    // button.
    if (wnd->textAt(IDC_SCOPE_SIGNAL, wnd->curSel(IDC_SCOPE_SIGNAL)) == "-" || !NumberFieldsReady() ||
        !UnitSend().AxisUnitsWritten(moved)) {
        wnd->check(IDC_SCOPE_START, false);
        return false;
    }
    // The firmware is tested as well because RefreshPage sets the hidden check box from the stored
    // setting, so it may be checked on a controller without settling support.
    SettlingActive = wnd->isChecked(IDC_SCOPE_SETTLING) && SettlingFirmware() ? 1 : 0;
    // Polling stays off until the first WM_SCOPE_DATA message, or until the Min/Max refusal
    // further down turns it on again.
    g_PollingSuspended = 1;
    s.ShowMot = SettlingFirmware() ? 1 : 0;
    wnd->setItemText(IDC_SCOPE_DATE, "");
    m_sRunDate.clear();
    m_sRunTime.clear();
    // The unit is copied now because the labels follow the signal box, which can be changed after
    // the run; the CSV must keep the unit that was measured.
    m_sRunUnit = wnd->itemText(IDC_SCOPE_UNIT_MAX);
    EnableRunControls(false);
    wnd->showItem(IDC_SCOPE_WARNING, false);
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayGreyed);

    m_bDrawing = false;
    ClearResults();
    // The old samples are dropped before the first drawing and before the task is posted, so the
    // new run's plot never starts with the previous trace.
    m_Buffer.SampleCount = 0;
    m_Buffer.TraceCount = 1;
    m_dTimeRange = 0.0;
    m_dTimeGridStep = -1.0;
    const int signal = wnd->curSel(IDC_SCOPE_SIGNAL);
    const ScopeScaleClass scales = ScopeScales(signal);
    m_bDualScale = scales.dualScale;
    m_bSeparate2 = scales.separate2;
    m_bSeparate3 = scales.separate3;
    // The last run's factor serves as a first guess for drawing the second trace until ShowResults
    // computes the new one.
    m_dDualFactor = m_dSavedDualFactor;
    m_nFirstStamp = m_nLastStamp = 0;
    m_Buffer.Stamp[0] = 0;

    // Everything from here on reads the limits, signal, axis and value from the settings, so the
    // typed values have to be stored first.
    StorePage();
    wnd->enableItem(IDC_SCOPE_AUTO, false);
    m_nRunSignal = s.Function;
    m_nRunAxis = s.Source;

    // Equal limits are refused too, as the plot needs a range. With AUTO, -1 to 1 stands in until
    // ShowResults finds the real limits.
    if (!(s.YMin < s.YMax)) {
        if (s.YAuto != 0) {
            s.YMin = -1.0;
            s.YMax = 1.0;
            wnd->setItemText(IDC_SCOPE_MIN, ValueText(s.YMin));
            wnd->setItemText(IDC_SCOPE_MAX, ValueText(s.YMax));
        } else {
            ui::MessageRequest box;
            box.caption = "Min, Max value";
            box.text = "Max value must be greater than Min\n\nor select [AUTO].";
            box.icon = ui::Icon::Error;
            ui::prompter().messageBox(box);
            // This exit has to undo by hand what was locked above: the controls, AUTO, START, the
            // side panel and polling. Anything newly locked before this point needs its release
            // here too.
            EnableRunControls(true);
            wnd->enableItem(IDC_SCOPE_AUTO, true);
            wnd->check(IDC_SCOPE_START, false);
            m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayLive);
            g_PollingSuspended = 0;
            return false;
        }
    }
    DrawPlot();

    int interval = 1;
    if (s.Measure == 0) {
        interval = IntervalForRunTime(s.Value);
    } else {
        // The estimate talks to the controller directly from this thread, so the worker is first
        // given time to finish its current task.
        WaitForThreadIdle(kIdleWaitMs);
        const int axis = std::clamp(wnd->curSel(IDC_SCOPE_AXIS), 0, 3);
        const double t = ControllerReachable() ? EstimateDistanceRun(axis, s.Value) : -1.0;
        // A negative t is a fallback interval with its sign turned: -5 gives 5 ms. An unreachable
        // controller yields -1 and so 1 ms.
        interval = t < 0.0 ? static_cast<int>(-t) : IntervalForRunTime(t);
    }
    if (CMorvaThread* worker = g_WorkerThread; worker != nullptr) {
        // The low byte carries the signal index and a separate flag the distance mode; the
        // interval in milliseconds travels as the second parameter.
        const int wParam = (s.Function & 0xFF) | (s.Measure != 0 ? kScopeDistanceMode : 0);
        worker->PostThreadMessage(WM_TASK_SCOPE, static_cast<ui::WParam>(wParam), interval);
    }
    return true;
}

void CDialogScope::OnScopeProgress(int index, int stamp) {
    // The first sample's stamp is the zero point for the time range and the time grid.
    if (index == 0) m_nFirstStamp = stamp;
    Window()->setItemText(IDC_SCOPE_POINTS, std::to_string(index));
    DrawPlot();
}

void CDialogScope::ShowResults() {
    ui::Page* wnd = Window();
    const int n = m_Buffer.SampleCount.load(std::memory_order_acquire);
    const int traces = m_Buffer.TraceCount.load();
    // The infinities let the first sample set both limits. The caller must make sure that there is
    // at least one sample, since the last one is read at n - 1 below.
    double hi = -std::numeric_limits<double>::infinity();
    double lo = std::numeric_limits<double>::infinity();
    // A trace drawn on a scale of its own is left out, because its values would distort the limits
    // of the main scale.
    const bool second = traces >= 2 && !m_bDualScale && !m_bSeparate2;
    const bool third = traces == 3 && !m_bSeparate3;
    for (int i = 0; i < n; ++i) {
        hi = std::max(hi, m_Buffer.Trace1[i]);
        lo = std::min(lo, m_Buffer.Trace1[i]);
        if (second) {
            hi = std::max(hi, m_Buffer.Trace2[i]);
            lo = std::min(lo, m_Buffer.Trace2[i]);
        }
        if (third) {
            hi = std::max(hi, m_Buffer.Trace3[i]);
            lo = std::min(lo, m_Buffer.Trace3[i]);
        }
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d", n);
    SetTextIfChanged(*wnd, IDC_SCOPE_POINTS, text);
    std::snprintf(text, sizeof text, "%.3f", m_dTimeRange);
    SetTextIfChanged(*wnd, IDC_SCOPE_TIME_RANGE, text);
    FormatDoubleMinDecimalsIfChanged(*wnd, IDC_SCOPE_RESULT_MIN, lo, kValueDecimals, kValueMinDecimals);
    FormatDoubleMinDecimalsIfChanged(*wnd, IDC_SCOPE_RESULT_MAX, hi, kValueDecimals, kValueMinDecimals);
    FormatDoubleMinDecimalsIfChanged(*wnd, IDC_SCOPE_PEAK_PEAK, hi - lo, kValueDecimals, kValueMinDecimals);
    FormatDoubleMinDecimalsIfChanged(*wnd, IDC_SCOPE_LAST, m_Buffer.Trace1[n - 1], kValueDecimals,
                                     kValueMinDecimals);
    ScopeSettings& s = g_ScopeSettings;
    // An all-zero trace keeps the previous limits. NaN samples never replace hi or lo, so a run of
    // nothing else leaves hi below lo and is kept out by the last test.
    if (s.YAuto != 0 && (hi != 0.0 || lo != 0.0) && hi >= lo) {
        s.YMax = hi;
        s.YMin = lo;
        wnd->setItemText(IDC_SCOPE_MAX, ValueText(hi));
        wnd->setItemText(IDC_SCOPE_MIN, ValueText(lo));
    }
    const int height = PlotArea().height();
    if (m_bDualScale && traces >= 2 && height > 0) {
        double m = 0.0;
        for (int i = 0; i < n; ++i) m = std::max(m, std::fabs(m_Buffer.Trace2[i]));
        // The largest magnitude of the second trace is to fill a third of the plot's height: 300
        // pixels and a peak of 50 give 2 pixels per unit. A trace of zeros keeps the earlier
        // factor.
        if (m > 0.0) m_dDualFactor = m_dSavedDualFactor = height / 3.0 / m;
    }
}

void CDialogScope::ComputeTimeGrid() {
    double t = (m_nLastStamp - m_nFirstStamp) / 10000.0;
    // A span of zero or less must not reach the second loop, which would never end on it.
    if (!(t > 0.0)) t = 1.0;
    int e = 0;
    while (t > 1.0) {
        t *= 0.1;
        ++e;
    }
    while (t < 1.0) {
        t *= 10.0;
        --e;
    }
    // t now lies from 1 up to 10 and is rounded up to 2, 5 or 10; a tenth of that is the step. A
    // span of 30 s becomes 3 with e = 1, is rounded to 5 and gives a step of 5 s.
    const double m = t <= 2.0 ? 2.0 : t <= 5.0 ? 5.0 : 10.0;
    m_dTimeGridStep = std::pow(10.0, e) * m / 10.0;
}

void CDialogScope::OnScopeData(int wParam, int lParam) {
    g_PollingSuspended = 0;
    if (wParam == kScopeFinished) {
        OnRunFinished();
        return;
    }
    ui::Page* wnd = Window();
    // A stamp of zero means that no end time was sent; the last sample's stamp is used below
    // instead.
    if (lParam != 0) m_nLastStamp = lParam;
    // START stays disabled from the data message until OnRunFinished, so no new run can begin
    // while this one is being closed.
    wnd->enableItem(IDC_SCOPE_START, false);
    const int n = m_Buffer.SampleCount.load(std::memory_order_acquire);
    if (n > 0) {
        if (lParam == 0) m_nLastStamp = m_Buffer.Stamp[n - 1];
        const double span = (m_nLastStamp - m_nFirstStamp) / 10000.0;
        // The small substitute keeps the time range positive when a run has a single sample or
        // identical stamps.
        m_dTimeRange = span > 0.0 ? span : 0.001;
        ShowResults();
    }
    ComputeTimeGrid();
    DrawPlot();
    if (wParam == 0) ui::showResultWord(*wnd, IDC_SCOPE_START, g_TextResult[1], kErrorWordMs);
}

void CDialogScope::OnRunFinished() {
    ui::Page* wnd = Window();
    EnableRunControls(true);
    wnd->enableItem(IDC_SCOPE_AUTO, true);
    const bool samples = m_Buffer.SampleCount.load() > 0;
    if (samples) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char text[64];
        std::snprintf(text, sizeof text, "%02d.%02d.%4d", local.tm_mday, local.tm_mon + 1,
                      local.tm_year + 1900);
        m_sRunDate = text;
        std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
        m_sRunTime = text;
        wnd->setItemText(IDC_SCOPE_DATE, std::string(g_TextScopeSignals[kScopeDateEntry]) + ": " +
                                             m_sRunDate + ", " + m_sRunTime);
    }
    // EnableRunControls has just enabled Save along with the rest, so this has to come after it to
    // lock Save again when there is nothing to write.
    wnd->enableItem(IDC_SCOPE_SAVE, samples);
    wnd->check(IDC_SCOPE_START, false);
    wnd->enableItem(IDC_SCOPE_START, true);
    // The Connect page reports a finished run too; the side panel and the focus then
    // belong to the page that is shown.
    if (g_CurrentPage != this) return;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayLive);
    wnd->setItemFocus(IDC_SCOPE_START);
}

// A distance run moves an axis: STOP is there for it, however the page was reached.
void CDialogScope::OnPageShown() {
    m_pMainDlg->enableItem(IDC_STOP, true);
    RefreshPage();
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayLive);
    g_PollState = 2;
    g_PollingSuspended = 0;
}

void CDialogScope::OnPageHidden() {
    StorePage();
    if (!Window()->isChecked(IDC_SCOPE_START)) return;
    // Leaving the page ends a run: with the button unchecked first, OnStart takes the call as a
    // release and requests the stop.
    Window()->check(IDC_SCOPE_START, false);
    OnStart();
}

void CDialogScope::OnDoubleClick() {
    ScopeSettings& s = g_ScopeSettings;
    if (!SettlingFirmware()) {
        s.ShowMot = 0;
        return;
    }
    // The cursor position is converted to page coordinates, and double clicks outside the plot
    // change nothing.
    if (!PlotArea().contains(Window()->mapFromGlobal(ui::cursorPos()))) return;
    s.ShowMot = s.ShowMot != 0 ? 0 : 1;
    if (m_Buffer.SampleCount.load() > 0 && !m_bDrawing.load()) DrawPlot();
}

void CDialogScope::Rescale() {
    if (m_Buffer.SampleCount.load() == 0) return;
    ui::Page* wnd = Window();
    ScopeSettings& s = g_ScopeSettings;
    const bool automatic = wnd->isChecked(IDC_SCOPE_AUTO);
    // With AUTO the limits come from the displayed results, otherwise from the typed fields. Empty
    // fields read as 0 and 0, which fail the comparison below and leave the scale as it is.
    const double upper = ReadNumber(wnd->itemText(automatic ? IDC_SCOPE_RESULT_MAX : IDC_SCOPE_MAX));
    const double lower = ReadNumber(wnd->itemText(automatic ? IDC_SCOPE_RESULT_MIN : IDC_SCOPE_MIN));
    if (!(upper > lower)) return;
    s.YMax = upper;
    s.YMin = lower;
    if (automatic) {
        wnd->setItemText(IDC_SCOPE_MAX, ValueText(upper));
        wnd->setItemText(IDC_SCOPE_MIN, ValueText(lower));
    }
    if (!m_bDrawing.load()) DrawPlot();
}

bool CDialogScope::PreTranslateMessage(const ui::KeyMessage& message) {
    if (message.message == ui::WM_KEYDOWN && message.key == 'R') {
        // Holding the key rescales once; the repeats are still consumed and not passed on to the
        // main window.
        if (!message.repeat()) Rescale();
        return true;
    }
    return ForwardKeyToMainWindow(message);
}
