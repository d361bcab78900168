/*
 * Leads the technician through measuring a 1D correction of one axis and writes it to the
 * controller. SetState is the hub: it enables the controls of each stage, and CorrAcquisition
 * carries the stage, the points and the saved settings between the handlers. Calibrating, stepping
 * and setting a point are posted to the worker thread, whose answers come back as window messages
 * to OnCalibrated, OnStepped and OnPointSet. WriteCorrection then sends either deltas to the
 * existing table or a whole new one. Settings changed on the way are saved first and put back when
 * the acquisition ends.
 */
#include "pages/ets/correction_page.h"

#include <QAbstractButton>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "core/controller_units.h"
#include "core/format_text.h"
#include "core/number_input.h"
#include "core/parameter_image.h"
#include "link/controller_identity.h"
#include "link/corr_points.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "pages/ets/corr_page.h"
#include "platform/ui/held_work.h"
#include "platform/ui/prompter.h"
#include "platform/ui/result_word.h"
#include "sync/reply_patterns.h"
#include "texts/text_tables.h"

CDialogCorrection g_DialogCorrection;

namespace {

using ui::ControlKind;
namespace style = ui::style;

// Lower case goes into controller commands, upper case into texts for the technician. Both are
// indexed by axis 0 to 3, so an axis must be checked before it is used here.
constexpr char kAxisLetters[] = "xyza";
constexpr char kAxisNames[] = "XYZA";
constexpr unsigned kTimerId = 1;
constexpr int kTimerMs = 100;
// Sizes the buffer in Query, so a size passed to Query must not be larger than this.
constexpr int kAskSize = 319;
constexpr int kShortMs = 250;
// The timeout in milliseconds for !corrsave; the other commands here run with kShortMs.
constexpr int kSaveMs = 15000;
constexpr unsigned kPush = style::PushLike | style::MultiLine;

const ui::Control kControls[] = {
    {IDC_CORR_AXIS_X, ControlKind::Radio, "X", {10, 8, 26, 10}, style::Group},
    {IDC_CORR_AXIS_X + 1, ControlKind::Radio, "Y", {40, 8, 26, 10}, 0},
    {IDC_CORR_AXIS_X + 2, ControlKind::Radio, "Z", {70, 8, 26, 10}, 0},
    {IDC_CORR_AXIS_X + 3, ControlKind::Radio, "A", {100, 8, 26, 10}, 0},
    {IDC_CORR_RECORRECT, ControlKind::Radio, "Re-Correct\nexisting", {7, 24, 62, 24}, kPush | style::Group},
    {IDC_CORR_NEW, ControlKind::Radio, "New\nCorrection", {73, 24, 62, 24}, kPush},
    {IDC_CORR_CHECK, ControlKind::Radio, "Check\nCorrection", {139, 24, 62, 24}, kPush},
    {IDC_CORR_SAVE, ControlKind::Radio, "Save\nCorrection", {215, 24, 62, 24}, kPush | style::Group},
    {IDC_CORR_STEP_LABEL, ControlKind::Static, "", {7, 58, 96, 9}, 0},
    {IDC_CORR_STEP, ControlKind::Edit, "", {106, 56, 72, 13}, style::AlignRight},
    {IDC_CORR_STEP_UNIT, ControlKind::Static, "mm", {182, 58, 40, 9}, 0},
    {IDC_CORR_CALIBRATE, ControlKind::CheckBox, "Calibrate the Axis", {7, 76, 80, 22}, kPush},
    {IDC_CORR_CAL_AND_RM, ControlKind::CheckBox, "Calibrate and Range Measure", {94, 75, 200, 10}, 0},
    {IDC_CORR_STAGE_MODE,
     ControlKind::CheckBox,
     "Microscope Stage Mode (Combined Cal of X and Y)",
     {94, 88, 240, 10},
     0},
    {IDC_CORR_DESCRIPTION, ControlKind::Static, "", {7, 104, 270, 28}, 0},
    {IDC_CORR_INDEX, ControlKind::Static, "INDEX: -", {7, 136, 300, 9}, 0},
    {IDC_CORR_BACK, ControlKind::Button, "<", {7, 150, 30, 24}, 0},
    {IDC_CORR_SET_POINT, ControlKind::CheckBox, "Set Point", {41, 150, 90, 24}, kPush},
    {IDC_CORR_FORWARD, ControlKind::Button, ">", {135, 150, 30, 24}, 0},
    {IDC_CORR_POINT_LIST, ControlKind::Static, "", {7, 180, 340, 18}, 0},
    {IDC_CORR_POSITION, ControlKind::Static, "Pos:", {7, 202, 200, 9}, 0},
    {IDC_CORR_DIFF, ControlKind::Static, "", {7, 214, 200, 9}, 0},
    {IDC_CORR_INSPECTOR_LABEL, ControlKind::Static, "", {7, 232, 44, 9}, 0},
    {IDC_CORR_INSPECTOR, ControlKind::Edit, "", {54, 230, 100, 13}, 0},
    {IDC_CORR_WRITE, ControlKind::CheckBox, "Write new Correction\nto the ETS", {7, 250, 100, 24}, kPush},
    {IDC_CORR_CANCEL, ControlKind::Button, "CANCEL\nthe Correction", {113, 250, 100, 24}, style::MultiLine},
};

// SetState disables these before it enables what the new state needs. A control missing from the
// list keeps its enabled state through a change, as the CANCEL button and the inspector field do.
constexpr int kJobControls[] = {
    IDC_CORR_AXIS_X,  IDC_CORR_AXIS_X + 1, IDC_CORR_AXIS_X + 2, IDC_CORR_AXIS_X + 3, IDC_CORR_RECORRECT,
    IDC_CORR_NEW,     IDC_CORR_CHECK,      IDC_CORR_STEP,       IDC_CORR_CALIBRATE,  IDC_CORR_BACK,
    IDC_CORR_FORWARD, IDC_CORR_SET_POINT,  IDC_CORR_WRITE,      IDC_CORR_SAVE};

ui::Answer Ask(const std::string& text, const std::string& caption, ui::Buttons buttons, ui::Icon icon,
               int defaultButton = 0) {
    return ui::prompter().messageBox({text, caption, buttons, icon, defaultButton, {}});
}

void Tell(const std::string& text, const std::string& caption, ui::Icon icon) {
    Ask(text, caption, ui::Buttons::Ok, icon);
}

// Index into g_TextCorrection of the message WriteCorrection shows for missing points. That text
// is a format and receives the string made by PointList.
constexpr std::size_t kTextPointsNotSet = 2;
constexpr std::size_t kPointsListed = 20;

// "2, 5, 7": the first points of a list, and "..." for more.
std::string PointList(const std::vector<int>& points) {
    std::string list;
    for (std::size_t i = 0; i < points.size() && i < kPointsListed; ++i)
        list += (i == 0 ? "" : ", ") + std::to_string(points[i]);
    if (points.size() > kPointsListed) list += ", ...";
    return list;
}

// True means that the driver reported no error. Whether the controller accepted the command is not
// asked, so callers that need to know use Query or PointAccepted.
bool SendOnly(const std::string& command) {
    return g_Driver->TVQ_SendString(command.c_str(), nullptr, 0, 0, kShortMs) == 0;
}

// One reply line; false when the driver reported an error.
bool Query(const std::string& command, std::string& reply, int size = kAskSize, int timeoutMs = kShortMs) {
    // An empty command is passed as a null pointer: nothing is sent and the next reply line is
    // taken. PointAccepted and JoystickReady use this to collect the second answer of a command
    // that asks two things.
    char buffer[kAskSize + 2] = {};
    const int result =
        g_Driver->TVQ_SendString(command.empty() ? nullptr : command.c_str(), buffer, size, 1, timeoutMs);
    // The text is handed over also after an error, so a caller must look at the result before it
    // trusts the reply.
    reply = buffer;
    return result == 0;
}

// Leaves value untouched when the reply holds no integer, so the caller's starting value stands
// for "not read".
bool IntReply(const std::string& reply, int& value) {
    const auto v = OneInt(reply);
    if (v) value = *v;
    return v.has_value();
}

bool WorkerRuns(WorkerMsgId task) {
    return g_WorkerThread != nullptr && g_WorkerThread->m_bIdle.load() == 0 &&
           g_WorkerThread->m_nCurrentMsg.load() == static_cast<int>(task);
}

// Polling is suspended before the job is posted, which keeps position queries out of its exchange
// with the controller. The handler of the job's answer resumes it.
void PostJob(WorkerMsgId task, int wParam, int lParam) {
    g_PollingSuspended = 1;
    if (g_WorkerThread != nullptr)
        g_WorkerThread->PostThreadMessage(task, static_cast<ui::WParam>(wParam),
                                          static_cast<ui::LParam>(lParam));
}

// A point's value is accepted when the controller reports no error and a count not below
// the point.
bool PointAccepted(const std::string& command, int point) {
    // The command must end with ?err and ?corrcount, in that order, since exactly two reply lines
    // are read: the first is taken as the error number, the second as the count.
    std::string reply;
    if (!Query(command, reply, 127)) return false;
    const auto error = OneInt(reply);
    // The count's line is taken also after a refusal: left waiting, it would pass for the
    // reply to the next question.
    const auto count = Query(std::string(), reply, 127) ? OneInt(reply) : std::nullopt;
    if (!error) return false;
    // An error number outside this list does not refuse the point by itself; the count then
    // decides. For point 7 a count of 7 passes and a count of 6 fails.
    for (int refused : {1, 2, 3, 4, 6, 7, 10})
        if (*error == refused) return false;
    return count && *count >= point;
}

std::string DateText() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return FormatText("%02d.%02d.%4d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900) + " " +
           FormatText("%02d:%02d", t.tm_hour, t.tm_min);
}

}  // namespace

CDialogCorrection::CDialogCorrection() : PageBase(398) {}

// The page's own labels in the current language; its other texts read the same in every
// language.
void CDialogCorrection::RefreshPage() {
    if (!WindowExists()) return;
    Window()->setItemText(IDC_CORR_STEP_LABEL, g_TextCorrection[0]);
    Window()->setItemText(IDC_CORR_INSPECTOR_LABEL, g_TextCorrection[1]);
}

void CDialogCorrection::StorePage() {}

// The controls must exist before RefreshPage sets their labels and before the notifications are
// attached. Checking an axis, a kind or a button leads straight into its handler, while the three
// WM_CORR messages bring the results of worker jobs.
void CDialogCorrection::OnInitDialog() {
    ui::Page* wnd = Window();
    wnd->setSizeDlu(362, 282);
    wnd->createControls(kControls);
    RefreshPage();
    for (int axis = 0; axis < 4; ++axis)
        wnd->onNotify(IDC_CORR_AXIS_X + axis, ui::Notify::Clicked, [this, axis] { CheckSetup(axis); });
    for (int id : {IDC_CORR_RECORRECT, IDC_CORR_NEW, IDC_CORR_CHECK})
        wnd->onNotify(id, ui::Notify::Clicked, [this, id] { OnKind(id); });
    wnd->onNotify(IDC_CORR_CALIBRATE, ui::Notify::Clicked, [this] { OnCalibrate(); });
    wnd->onNotify(IDC_CORR_SET_POINT, ui::Notify::Clicked, [this] { OnSetPoint(); });
    wnd->onNotify(IDC_CORR_BACK, ui::Notify::Clicked, [this] { OnBack(); });
    wnd->onNotify(IDC_CORR_FORWARD, ui::Notify::Clicked, [this] { OnForward(); });
    wnd->onNotify(IDC_CORR_WRITE, ui::Notify::Clicked, [this] { WriteCorrection(); });
    wnd->onNotify(IDC_CORR_CANCEL, ui::Notify::Clicked, [this] { OnCancel(); });
    wnd->onNotify(IDC_CORR_SAVE, ui::Notify::Clicked, [this] { OnSaveCorrection(); });
    wnd->onMessage(WM_CORR_CALIBRATED, [this](ui::WParam w, ui::LParam) -> ui::MsgResult {
        OnCalibrated(static_cast<int>(w));
        return 0;
    });
    // This message carries its value, the step direction, in the LParam, where the other two use
    // the WParam for their result.
    wnd->onMessage(WM_CORR_STEPPED, [this](ui::WParam, ui::LParam l) -> ui::MsgResult {
        OnStepped(static_cast<int>(l));
        return 0;
    });
    wnd->onMessage(WM_CORR_POINT_SET, [this](ui::WParam w, ui::LParam) -> ui::MsgResult {
        OnPointSet(static_cast<int>(w));
        return 0;
    });
    ReadStepSize(0);
    wnd->setItemFocus(IDC_CORR_STEP);
}

// An acquisition under way survives leaving the page: while connected, SetState(0) runs only when
// the stored state is negative, so measured points are still there on return. Without a connection
// the page goes to -1, in which the job controls stay disabled.
void CDialogCorrection::OnPageShown() {
    if (g_Connected.load() == 0)
        SetState(-1);
    else if (CorrAcquisition.PageState < 0)
        SetState(0);
    m_pMainDlg->enableItem(IDC_STOP, true);
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayLive);
    m_nDisplayType = kDisplayLive;
    CorrAcquisition.PollWanted = 1;
    g_PollState = 1;
    g_PollingSuspended = 0;
    if (m_nTimer1 == 0) {
        Window()->setTimer(kTimerId, kTimerMs);
        m_nTimer1 = static_cast<int>(kTimerId);
    }
}

// Of the page's jobs only a running calibration is stopped here; a step or a Set Point already
// posted runs on and answers as usual.
void CDialogCorrection::OnPageHidden() {
    KillPageTimer(m_nTimer1);
    CorrAcquisition.PollWanted = 0;
    if (WorkerRuns(WM_TASK_CORR_CALIBRATE)) m_pMainDlg->StopAll();
}

// Positions are polled and shown only while no exchange or job of the page runs.
void CDialogCorrection::OnPageTimer(unsigned id) {
    if (id != kTimerId) return;
    const bool wanted = g_Connected.load() != 0 && g_PollingSuspended.load() == 0 && g_WorkerBusy.load() == 0;
    CorrAcquisition.PollWanted = wanted ? 1 : 0;
    const int type = wanted ? kDisplayLive : kDisplayGreyed;
    // The side panel is touched only when the display type changes, not on every tick of the 100
    // ms timer.
    if (type == m_nDisplayType) return;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, type);
    m_nDisplayType = type;
    g_PollState = wanted ? 1 : 0;
}

// States: -1 no acquisition possible, 0 choose an axis (full reset), 1 axis read, choose a kind, 2
// ready to calibrate, 3 calibrated, start position to be set, 5 at index 0, 6 at a later index.
// The switch enables the controls of the state, and the lines after it then adjust Forward, Write
// and Set Point to the points, so their order matters.
void CDialogCorrection::SetState(int state) {
    ui::Page* wnd = Window();
    CorrAcquisitionRecord& c = CorrAcquisition;
    for (int id : kJobControls) wnd->enableItem(id, false);
    wnd->check(IDC_CORR_CAL_AND_RM, c.CalAndRm != 0);
    wnd->check(IDC_CORR_STAGE_MODE, c.StageMode != 0);
    wnd->enableItem(IDC_CORR_CAL_AND_RM, true);
    wnd->enableItem(IDC_CORR_STAGE_MODE, true);
    const auto enableAxes = [wnd] {
        for (int axis = 0; axis < 4; ++axis) {
            // The A axis needs both a fourth axis in g_AxisCount and the 0x100 bit of the
            // controller type; the first three need only the count.
            const bool present = g_AxisCount > axis && (axis < 3 || (g_ControllerType & 0x100) != 0);
            wnd->enableItem(IDC_CORR_AXIS_X + axis, present);
        }
    };
    switch (state) {
        case 0:
            enableAxes();
            wnd->enableItem(IDC_CORR_STEP, true);
            wnd->enableItem(IDC_CORR_SAVE, true);
            // State 0 ends whatever acquisition went before. The unit, CAL mode and correction
            // switched for it go back first, then the points are cleared. PointIndex and
            // LastSetIndex at -1 mean that there is no current point and none set.
            RestoreAxisSetup();
            RestoreCorrection();
            c.Measured.fill(0.0);
            c.PointSet.fill(false);
            c.PointIndex = -1;
            c.HighestIndex = 0;
            c.LastSetIndex = -1;
            for (int id : {IDC_CORR_DESCRIPTION, IDC_CORR_POINT_LIST, IDC_CORR_DIFF})
                wnd->setItemText(id, "");
            wnd->setItemText(IDC_CORR_INDEX, "INDEX: -");
            wnd->setItemText(IDC_CORR_POSITION, "Pos:");
            for (int axis = 0; axis < 4 && axis < std::max(g_AxisCount, 0); ++axis)
                wnd->check(IDC_CORR_AXIS_X + axis, false);
            for (int id :
                 {IDC_CORR_RECORRECT, IDC_CORR_NEW, IDC_CORR_CHECK, IDC_CORR_CALIBRATE, IDC_CORR_WRITE})
                wnd->check(id, false);
            ReadStepSize(0);
            wnd->setItemText(IDC_CORR_INSPECTOR, c.InspectorName);
            // The explanations in OnKind appear again for the next acquisition.
            c.HintsShown = 0;
            break;
        case 1:
            enableAxes();
            for (int id : {IDC_CORR_RECORRECT, IDC_CORR_NEW, IDC_CORR_CHECK, IDC_CORR_STEP, IDC_CORR_SAVE})
                wnd->enableItem(id, true);
            break;
        case 2:
            for (int id :
                 {IDC_CORR_RECORRECT, IDC_CORR_NEW, IDC_CORR_CHECK, IDC_CORR_CALIBRATE, IDC_CORR_STEP})
                wnd->enableItem(id, true);
            break;
        case 3:
        case 5:
        case 6:
            wnd->enableItem(IDC_CORR_SET_POINT, true);
            // State 3 offers no travel, because the steps are counted from the start position and
            // that is not set yet.
            if (state != 3) {
                wnd->enableItem(IDC_CORR_BACK, true);
                wnd->enableItem(IDC_CORR_FORWARD, true);
            }
            if (state == 6) wnd->enableItem(IDC_CORR_WRITE, true);
            wnd->enableItem(IDC_CORR_CAL_AND_RM, false);
            wnd->enableItem(IDC_CORR_STAGE_MODE, false);
            break;
        default:
            break;
    }
    // With PointIndex 5, HighestIndex 10 and LastSetIndex 4 the line reads "INDEX: 5 of 10 (6
    // points remaining)". Remaining counts from the last point set, not from the current one, so
    // stepping back does not change it.
    if (c.PointIndex < 0)
        wnd->setItemText(IDC_CORR_INDEX, "INDEX: -");
    else if (c.PointIndex == 0)
        wnd->setItemText(IDC_CORR_INDEX, "INDEX 0: Defines the START POSITION");
    else
        wnd->setItemText(IDC_CORR_INDEX, FormatText("INDEX: %d of %d (%d points remaining)", c.PointIndex,
                                                    c.HighestIndex, c.HighestIndex - c.LastSetIndex) +
                                             (c.LastSetIndex >= c.HighestIndex ? " COMPLETE!" : ""));
    if (c.PointIndex >= c.HighestIndex) wnd->enableItem(IDC_CORR_FORWARD, false);
    // Once a point beyond the start is set, Write stays available also after stepping back to
    // index 0, where state 5 alone would leave it disabled. A check run gets no Write here.
    if (c.LastSetIndex > 0 && state >= 0) wnd->enableItem(IDC_CORR_WRITE, c.CheckOnly == 0);
    std::string caption;
    // Starts from what the switch enabled and is only ever taken back below. With LastSetIndex 4
    // of 10, index 3 reads "already set" and can still be measured again, while index 5 reads "Set
    // Point [5]". In a check run the button merely names the point and is disabled past index 0.
    bool enabled = wnd->isItemEnabled(IDC_CORR_SET_POINT);
    if (c.PointIndex < 0) {
        caption = "Set Point";
        enabled = false;
    } else if (c.CheckOnly != 0 && c.PointIndex > 0) {
        caption = FormatText("At Point [%d]", c.PointIndex);
        enabled = false;
    } else if (c.PointIndex >= c.LastSetIndex && c.LastSetIndex >= c.HighestIndex) {
        caption = FormatText("P. [%d] All\nPoints Set!", c.PointIndex);
    } else if ((c.PointIndex == 0 && c.LastSetIndex >= 0) ||
               (c.CheckOnly == 0 && c.PointIndex > 0 && c.PointIndex <= c.LastSetIndex)) {
        caption = FormatText("Point [%d]\nalready set", c.PointIndex);
    } else {
        caption = FormatText("Set Point [%d]", c.PointIndex);
    }
    wnd->setItemText(IDC_CORR_SET_POINT, caption);
    wnd->enableItem(IDC_CORR_SET_POINT, enabled);
    // Other handlers judge by this value what has to be undone: from 3 on, OnCancel and
    // PutBackAcquisition send the resolution back. They therefore have to look at it before they
    // call SetState.
    c.PageState = state;
}

// Undoes the changes CheckSetup made to an axis. The saved fields are -1 when there is nothing to
// undo, so it can be called at any time, and callers do so without asking first.
void CDialogCorrection::RestoreAxisSetup() {
    CorrAcquisitionRecord& c = CorrAcquisition;
    // The unit and CAL mode go back also after STOP.
    ui::HeldCleanup cleanup;
    if (c.SavedSetupAxis >= 0 && c.SavedSetupAxis < 4) {
        AxisParams& axis = g_AxisParams[c.SavedSetupAxis];
        const char letter = kAxisLetters[c.SavedSetupAxis];
        // The image first: the unit the controller takes back is the one both hold.
        if (c.SavedDimension >= 0) axis.Dimension = c.SavedDimension;
        const unsigned asked = ControllerUnitMarks();
        if (c.SavedDimension >= 0 && ControllerReachable() &&
            SendOnly(FormatText("nn\r!dim %c %d\r", letter, c.SavedDimension)))
            NoteControllerUnit(c.SavedSetupAxis, c.SavedDimension, asked);
        if (c.SavedCalMode >= 0 && ControllerReachable())
            SendOnly(FormatText("nn\r!calmode %c %d\r", letter, c.SavedCalMode));
        if (c.SavedCalMode >= 0) axis.CalMode = c.SavedCalMode;
    }
    // Cleared also when the controller could not be reached, so the same values are not sent a
    // second time later.
    c.SavedSetupAxis = c.SavedCalMode = c.SavedDimension = -1;
}

// Prepares the chosen axis: puts back the axis chosen before, offers to change unit and CAL mode
// if they do not fit, then reads the existing correction. It ends in state 1, or in state 0 when
// the data cannot be read or is 2D. Declining the changes unchecks the axes and leaves the state
// as it was.
void CDialogCorrection::CheckSetup(int axis) {
    if (axis < 0 || axis > 3) return;
    ui::Page* wnd = Window();
    CorrAcquisitionRecord& c = CorrAcquisition;
    RestoreAxisSetup();
    AxisParams& p = g_AxisParams[axis];
    const char letter = kAxisLetters[axis];
    std::string question;
    // Dimensions 1 and 10 get the milder wording, 2 and 9 none, all others the strict one. The
    // wording makes no difference to the outcome: answering No ends the choice of the axis in both
    // cases.
    if (p.Dimension == 1 || p.Dimension == 10)
        question = "It is recommended to use millimeter units dim 2 or 9.\r";
    else if (p.Dimension != 2 && p.Dimension != 9)
        question = "The Measuring unit must be set to millimeter dim 2 or 9.\r";
    if (p.CalMode == 1)
        question += std::string(question.empty() ? "" : "\rAlso, ") + "CalMode 0, 2 or 5 is required.\r";
    if (!question.empty()) {
        g_PollingSuspended = 1;
        PauseWorker();
        bool changed = false;
        if (Ask(question + "\rShould the changes be made automatically?", "Setup Changes required",
                ui::Buttons::YesNo, ui::Icon::Warning, 1) == ui::Answer::Yes) {
            // The old values must be saved before the image is overwritten, because
            // RestoreAxisSetup takes them from here, also right below when a command is not
            // confirmed.
            c.SavedSetupAxis = axis;
            c.SavedCalMode = p.CalMode;
            c.SavedDimension = p.Dimension;
            p.CalMode = 0;
            p.Dimension = 9;
            std::string reply;
            int value = -1;
            const unsigned asked = ControllerUnitMarks();
            // The value is written and read back in one go, and counts as changed only if the
            // reply shows it. After a failure here the unit command is not sent at all.
            changed = Query(FormatText("nn\r!calmode %c 0\r?calmode %c\r", letter, letter), reply) &&
                      IntReply(reply, value) && value == 0;
            changed = changed && Query(FormatText("nn\r!dim %c 9\r?dim %c\r", letter, letter), reply) &&
                      IntReply(reply, value) && value == 9;
            if (changed) NoteControllerUnit(axis, 9, asked);
            if (!changed) {
                Tell("Error while setting required dim and calmode.", "Error", ui::Icon::Error);
                // A change without its confirmation may have been taken: both go back.
                RestoreAxisSetup();
            }
        }
        if (!changed) {
            for (int a = 0; a < 4; ++a) wnd->check(IDC_CORR_AXIS_X + a, false);
            c.SavedCalMode = c.SavedDimension = -1;
            c.SavedSetupAxis = -1;
            g_PollingSuspended = 0;
            return;
        }
    }
    g_PollingSuspended = 1;
    PauseWorker();
    const int dim = p.Dimension;
    wnd->setItemText(IDC_CORR_STEP_UNIT,
                     dim >= 0 && dim < 11 ? g_TextUnits[static_cast<std::size_t>(dim)] : "");
    // Zeroed before the queries, so that a failed read cannot leave the values of the axis chosen
    // before. A CorrScal still at 0 afterwards is what reports the read error below.
    c.CorrCount = 0;
    c.CorrDist = 0;
    c.CorrScal = 0;
    c.Axis = axis;
    std::string reply;
    int count = 0;
    if (Query(FormatText("?corrcount %c\r", letter), reply) && IntReply(reply, count)) c.CorrCount = count;
    if (Query(FormatText("?corrdist %c\r", letter), reply)) c.CorrDist = OneNumber(reply).value_or(c.CorrDist);
    if (Query(FormatText("?corrscal %c\r", letter), reply)) c.CorrScal = OneNumber(reply).value_or(c.CorrScal);
    int status = 0;
    if (Query(FormatText("?corrst %c\r", letter), reply) && IntReply(reply, status)) c.CorrStatus = status;
    // CorrCount is the highest index and not the number of points: with a count of 10 and a
    // distance of 5 the text says 0 to 50.0000mm and 11 data points.
    wnd->setItemText(
        IDC_CORR_DESCRIPTION,
        FormatText("%c Correction 0 to %.4lfmm\nData Points: %d\nStep Size: %.4lfmm", kAxisNames[axis],
                   c.CorrCount * c.CorrDist, c.CorrCount > 0 ? c.CorrCount + 1 : 0, c.CorrDist));
    if (c.CorrScal <= 0) {
        Tell(
            "Correction Data could not be read from the axis.\nEither read error or correction not "
            "supported.\n",
            "Data Read Error", ui::Icon::Error);
        SetState(0);
    } else if ((c.CorrStatus & kCorr2D) != 0) {
        Tell("MORVA reports a 2D Correction.\nKelvane can only correct 1D data.",
             "2D Correction not supported", ui::Icon::Warning);
        SetState(0);
    } else {
        SetState(1);
    }
    g_PollingSuspended = 0;
}

// Re-Correct is the case in which NewCorrection and CheckOnly are both 0. The state is only raised
// to 2 here, so a later stage is not thrown back.
void CDialogCorrection::OnKind(int id) {
    ui::Page* wnd = Window();
    CorrAcquisitionRecord& c = CorrAcquisition;
    g_PollingSuspended = 0;
    c.NewCorrection = wnd->isChecked(IDC_CORR_NEW) ? 1 : 0;
    c.CheckOnly = wnd->isChecked(IDC_CORR_CHECK) ? 1 : 0;
    if (c.PageState < 2) SetState(2);
    wnd->setItemFocus(IDC_CORR_STEP);
    // One bit for each kind in HintsShown, so its explanation appears once in an acquisition.
    const int bit = id == IDC_CORR_RECORRECT ? 1 : (id == IDC_CORR_NEW ? 2 : 4);
    if ((c.HintsShown & bit) != 0) return;
    c.HintsShown |= bit;
    if (id == IDC_CORR_RECORRECT)
        Tell("Re-Correct:\n\nThe existing Correction will be adjusted by the here measured differences.",
             "Re-Correct existing", ui::Icon::Information);
    else if (id == IDC_CORR_NEW)
        Tell(
            "New Correction:\n\nThe existing correction will be disabled and entirely overwritten by the "
            "here "
            "measured values.",
            "New Correction", ui::Icon::Information);
    else
        Tell("Existing Correction can be Checked by traveling along the Custom Correction Points.",
             "Check Correction", ui::Icon::Information);
}

// With read nonzero the field is taken over into StepSize; with 0 the stored step is only shown.
// Any StepSize not above 0 means "not given", and the prompt is selected so that typing replaces
// it. Callers must test StepSize before dividing by it or posting a job.
void CDialogCorrection::ReadStepSize(int read) {
    ui::Page* wnd = Window();
    CorrAcquisitionRecord& c = CorrAcquisition;
    if (read != 0) {
        // A text that is no number (also "3 mm") asks for the step again.
        c.StepSize = WindowNumber(*wnd, IDC_CORR_STEP).value_or(-1.0);
    }
    if (c.StepSize > 0) {
        wnd->setItemText(IDC_CORR_STEP, FormatCorrStep(c.StepSize));
        return;
    }
    wnd->setItemText(IDC_CORR_STEP, "please specify!");
    wnd->selectAllText(IDC_CORR_STEP);
}

// True when the joystick is on and also active for this axis. Polling is left suspended in every
// outcome: on false OnCalibrate resumes it through its abort, on true the calibration's answer
// does, or the branch that ends the preparation.
bool CDialogCorrection::JoystickReady(int axis) {
    g_PollingSuspended = 1;
    PauseServing(100);
    PauseWorker();
    std::string reply;
    int state = 0;
    int setting = 0;
    // Two questions in one command give two reply lines. The second is fetched with an empty
    // command, and skipped if the first failed.
    bool read = Query(FormatText("?joy\r?joydir %c\r", kAxisLetters[axis]), reply, 255);
    IntReply(reply, state);
    read = read && Query(std::string(), reply, 255);
    IntReply(reply, setting);
    if (!read) {
        Tell("Error while checking the Joystick State.", "Communication Error", ui::Icon::Error);
        return false;
    }
    const char* noAxis =
        "The Joystick is not activated on the selected axis.\nFor the correction it is necessary to use the "
        "Joystick.\n\nPlease activate the Joystick axis in the HDI Setup!\nAnd then return here to continue.";
    if (state == 0) {
        Tell(
            "The Joystick is not activated.\nFor the correction it is necessary to use the "
            "Joystick.\n\nPlease "
            "activate the Joystick in the HDI Setup!\nAnd then return here to continue.",
            "Joystick", ui::Icon::Error);
        if (setting == 0) Tell(noAxis, "Joystick Axis", ui::Icon::Error);
    } else if (setting == 0) {
        Tell(noAxis, "Joystick Axis", ui::Icon::Error);
    }
    if (state != 0 && setting != 0) return true;
    for (int a = 0; a < 4; ++a) Window()->check(IDC_CORR_AXIS_X + a, false);
    return false;
}

// The button is a check box: unchecking it stops a running calibration, checking it starts one.
// All questions that can end the attempt come before the job is posted, and each way out unchecks
// the button and resumes polling.
void CDialogCorrection::OnCalibrate() {
    ui::Page* wnd = Window();
    CorrAcquisitionRecord& c = CorrAcquisition;
    if (!wnd->isChecked(IDC_CORR_CALIBRATE)) {
        if (WorkerRuns(WM_TASK_CORR_CALIBRATE)) m_pMainDlg->StopAll();
        g_PollingSuspended = 0;
        return;
    }
    const auto abort = [wnd] {
        wnd->check(IDC_CORR_CALIBRATE, false);
        wnd->setItemFocus(IDC_CORR_STEP);
        g_PollingSuspended = 0;
    };
    wnd->enableItem(IDC_CORR_SAVE, false);
    ReadStepSize(1);
    if (c.StepSize <= 0) {
        Tell("Please enter the Custom Step Size of the Scale.", "Custom Step Size", ui::Icon::Warning);
        return abort();
    }
    // Set by OnCalibrated when the step size did not fit. The job is then posted with mask 0 and
    // without the questions below, and its answer works out the points anew with the step just
    // read.
    if (c.RetryCalibrate != 0) {
        c.RetryCalibrate = 0;
        wnd->check(IDC_CORR_CALIBRATE, false);
        c.PreparationPosted = 1;
        return PostJob(WM_TASK_CORR_CALIBRATE, c.Axis, 0);
    }
    c.NewCorrection = wnd->isChecked(IDC_CORR_NEW) ? 1 : 0;
    c.CheckOnly = wnd->isChecked(IDC_CORR_CHECK) ? 1 : 0;
    for (int id : {IDC_CORR_RECORRECT, IDC_CORR_NEW, IDC_CORR_CAL_AND_RM, IDC_CORR_STAGE_MODE})
        wnd->enableItem(id, false);
    c.CalAndRm = wnd->isChecked(IDC_CORR_CAL_AND_RM) ? 1 : 0;
    c.StageMode = wnd->isChecked(IDC_CORR_STAGE_MODE) && g_AxisCount >= 2 ? 1 : 0;
    // A check run skips the joystick test.
    if (c.CheckOnly == 0 && !JoystickReady(c.Axis)) return abort();
    // With an existing step of 10 mm a custom step of 4 asks this question, and one of 5 does not.
    // It concerns Re-Correct alone, because WriteDeltas sends one value for each existing point
    // and can add none in between.
    if (c.NewCorrection == 0 && c.CheckOnly == 0 && c.StepSize < c.CorrDist * 0.5 &&
        Ask(FormatText(
                "The Custom Scale Step Size is much finer than the existing Step Size (%.4lfmm).\nThe "
                "additional "
                "points inbetween will be discarded!\n\nIf a finer correction than the existing is required, "
                "please select [New Correction].",
                c.CorrDist),
            "Custom Step Size", ui::Buttons::OkCancel, ui::Icon::Warning) != ui::Answer::Ok)
        return abort();
    // Stage mode widens the calibration to X and Y only when one of these two is the chosen axis;
    // for Z or A it has no effect on the mask.
    const bool pair = c.StageMode != 0 && (c.Axis == 0 || c.Axis == 1);
    std::string question;
    int mask = 0;
    if (c.CalAndRm != 0) {
        question =
            pair ? std::string("CAL and RM will be executed on the X and Y axis.\n\nProceed?")
                 : FormatText("CAL and RM will be executed on the %c axis.\n\nProceed?", kAxisNames[c.Axis]);
        // For Z (axis 2) this gives 0x4040 + 0x4 = 0x4044, and without range measure the mask is
        // just 4. For the X and Y pair the value depends on which of the two is being corrected.
        mask = pair ? (c.Axis == 0 ? 0x1233 : 0x2133) : (0x1010 << c.Axis) + (1 << c.Axis);
    } else {
        question = pair ? std::string("CAL will be executed on the X and Y axis.\n\nProceed?")
                        : FormatText("CAL will be executed on the %c axis.\n\nProceed?", kAxisNames[c.Axis]);
        mask = pair ? 3 : 1 << c.Axis;
    }
    if (Ask(question, "Calibrate", ui::Buttons::OkCancel, ui::Icon::None) != ui::Answer::Ok) {
        wnd->check(IDC_CORR_CALIBRATE, false);
        SetState(2);
        g_PollingSuspended = 0;
        return;
    }
    // The preparation switches an active correction off for a new one; an acquisition
    // that ends without its table switches it on again.
    if (c.NewCorrection != 0 && (c.CorrStatus & kCorrActive) != 0 && c.SavedCorrAxis < 0)
        c.SavedCorrAxis = c.Axis;
    // Set before posting, so that RestoreCorrection holds back until OnCalibrated has received the
    // answer.
    c.PreparationPosted = 1;
    PostJob(WM_TASK_CORR_CALIBRATE, c.Axis, mask);
}

void CDialogCorrection::RestoreCorrection() {
    CorrAcquisitionRecord& c = CorrAcquisition;
    // A preparation still running switches the correction off at its start; its answer
    // comes back here.
    if (c.PreparationPosted != 0 || c.SavedCorrAxis < 0 || c.SavedCorrAxis > 3) return;
    ui::HeldCleanup cleanup;
    if (ControllerReachable()) SendOnly(FormatText("!corr %c 1\r", kAxisLetters[c.SavedCorrAxis]));
    // Forgotten also when the controller was out of reach; the command is tried once per
    // acquisition.
    c.SavedCorrAxis = -1;
}

// Ends an open acquisition from outside the page's buttons. The resolution comes first, while
// PageState still tells whether it was changed; the state is set last, and without a window only
// the record is updated.
void CDialogCorrection::PutBackAcquisition() {
    CorrAcquisitionRecord& c = CorrAcquisition;
    if (c.PageState >= 3 && ControllerReachable()) {
        ui::HeldCleanup cleanup;
        SendOnly(FormatText("!resolution %d\r", g_CtrlParams.Resolution));
    }
    RestoreAxisSetup();
    // A preparation that switched the correction off has been stopped before: its answer
    // comes after the link has gone.
    c.PreparationPosted = 0;
    RestoreCorrection();
    if (c.PageState <= 0) return;
    if (WindowExists())
        SetState(-1);
    else
        c.PageState = -1;
}

// Takes the calibration's answer: -1 shows an error, any other nonzero result resets quietly, and
// 0 goes through the checks below. PreparationPosted must be cleared first, or the SetState(0) of
// a failed check would not switch the old correction on again.
void CDialogCorrection::OnCalibrated(int result) {
    CorrAcquisitionRecord& c = CorrAcquisition;
    c.PreparationPosted = 0;
    c.RetryCalibrate = 0;
    g_PollingSuspended = 0;
    Window()->check(IDC_CORR_CALIBRATE, false);
    if (result == -1) {
        Tell("Error while Calibrating!", "Error", ui::Icon::Error);
        return SetState(0);
    }
    if (result != 0) return SetState(0);
    if ((c.CorrStatus & kCorr2D) != 0) {
        Tell("MORVA reports a 2D Correction.\nKelvane can only correct 1D data.",
             "2D Correction not supported", ui::Icon::Warning);
        return SetState(0);
    }
    if (c.NewCorrection != 0 && (c.CorrStatus & kCorrActive) != 0) {
        Tell("Correction is still active.\nNew correction is only possible if disabled.", "Correction active",
             ui::Icon::Warning);
        return SetState(0);
    }
    if (c.PossibleLength <= 0) {
        Ask("The possible length of the correction is invalid.", "Length error", ui::Buttons::OkCancel,
            ui::Icon::Error);
        return SetState(0);
    }
    if (c.StepSize <= 0) {
        if (Ask("The Custom Step Size is invalid!\nPlease enter a valid number.", "Custom Step Size",
                ui::Buttons::OkCancel, ui::Icon::Warning) != ui::Answer::Ok)
            return SetState(0);
        // The page stays in its state and the next press of Calibrate takes the short way, with no
        // repeat of the questions.
        c.RetryCalibrate = 1;
        Window()->setItemFocus(IDC_CORR_STEP);
        return;
    }
    // Index 0 is the start position, so a highest index of 0 means that not one step fits into the
    // travel. This first value is provisional; OnPointSet works it out again from the real start.
    c.HighestIndex = CorrHighestIndex(c.PossibleLength, c.StepSize);
    c.PointIndex = 0;
    if (c.HighestIndex > 0) {
        Tell(c.CheckOnly != 0
                 ? "Calibration completed.\n\nNow go to the first scale marker, there press [Set "
                   "Point]\nand step along the axis."
                 : "Calibration completed.\n\nNow go to the first scale marker, there press [Set "
                   "Point]\nand begin to step forward and Set Point to correct along the axis.\n\nWhen "
                   "all points are set, store the new correction by presing [Write new Correction].",
             "Calibrated.", ui::Icon::Information);
        return SetState(3);
    }
    if (Ask("The Custom Step Size is larger than the Travel Range!\nPlease enter anoter Custom Step Size and "
            "press "
            "CALIBRATE again or Cancel.",
            "Travel Range", ui::Buttons::OkCancel, ui::Icon::Warning) == ui::Answer::Ok)
        c.RetryCalibrate = 1;
    else
        SetState(0);
}

// Posts the measuring of the current point. Unchecking the button stops a running step or
// measurement. In a check run only the start position can be set.
void CDialogCorrection::OnSetPoint() {
    ui::Page* wnd = Window();
    CorrAcquisitionRecord& c = CorrAcquisition;
    if (!wnd->isChecked(IDC_CORR_SET_POINT)) {
        if (WorkerRuns(WM_TASK_CORR_STEP) || WorkerRuns(WM_TASK_CORR_SET_POINT)) m_pMainDlg->StopAll();
        g_PollingSuspended = 0;
        return;
    }
    if (c.CheckOnly != 0 && c.PointIndex != 0) {
        wnd->check(IDC_CORR_SET_POINT, false);
        return;
    }
    if (c.CheckOnly == 0 && c.PointIndex == 0 && c.LastSetIndex >= 0) {
        if (Ask("The Start Position was already set.\nRedefining the Start position will delete the already "
                "measured positions.\n\nRedefine the Start Position?",
                "Start Position", ui::Buttons::YesNo, ui::Icon::Warning) != ui::Answer::Yes) {
            wnd->check(IDC_CORR_SET_POINT, false);
            g_PollingSuspended = 0;
            return;
        }
        // All further points are measured from the start, so a new start makes them void and the
        // count begins again.
        c.LastSetIndex = -1;
    }
    wnd->enableItem(IDC_CORR_SET_POINT, false);
    PostJob(WM_TASK_CORR_SET_POINT, c.Axis, 0);
}

// Result 0 is success, 3 a position too far from the expected one, and any other value asks for
// another try. Whatever the result, the page returns to state 5 or 6 so that the technician can go
// on.
void CDialogCorrection::OnPointSet(int result) {
    ui::Page* wnd = Window();
    CorrAcquisitionRecord& c = CorrAcquisition;
    g_PollingSuspended = 0;
    if (result == 3)
        Tell(
            "The Set Point position is too far away from the theoretical position\n\nPlease ensure being at "
            "the "
            "correct Step Index and repeat.",
            "Set Point error", ui::Icon::Warning);
    else if (result != 0)
        Tell("Please retry to set the correction point.", "Set Point error", ui::Icon::Warning);
    wnd->check(IDC_CORR_SET_POINT, false);
    // Measuring an earlier point again leaves LastSetIndex and the list alone; only a point beyond
    // the last one extends them.
    if (result == 0 && c.PointIndex > c.LastSetIndex) {
        c.LastSetIndex = c.PointIndex;
        // The list grows as "Already Set: 0, 1, 2" and turns into "0 ... 41" from index 41 on, or
        // sooner if the text gets too long.
        const std::string list = wnd->itemText(IDC_CORR_POINT_LIST).substr(0, 255);
        if (c.PointIndex == 0)
            wnd->setItemText(IDC_CORR_POINT_LIST, "Already Set: 0");
        else if (list.size() >= 252 || c.PointIndex > 40)
            wnd->setItemText(IDC_CORR_POINT_LIST, FormatText("0 ... %d", c.PointIndex));
        else
            wnd->setItemText(IDC_CORR_POINT_LIST, list + FormatText(", %d", c.PointIndex));
    }
    // The travel left for the steps is what remains behind the start position, so the highest
    // index shrinks as the start moves along the axis.
    if (c.PointIndex == 0) {
        c.HighestIndex = CorrHighestIndex(c.PossibleLength - c.Measured[0], c.StepSize);
        if (c.HighestIndex <= 0)
            Tell("The Start Position is past the end position.\nNo stepping forward possible.",
                 "Start Position", ui::Icon::Error);
    }
    SetState(c.PointIndex > 0 ? 6 : 5);
    if (c.PointIndex >= c.HighestIndex) wnd->enableItem(IDC_CORR_FORWARD, false);
}

void CDialogCorrection::OnBack() {
    CorrAcquisitionRecord& c = CorrAcquisition;
    if (c.PointIndex <= 0) return;
    // The index moves before the job is posted, and the buttons stay disabled until OnStepped
    // brings the display up to date. A second press can therefore not move the index ahead of the
    // axis.
    --c.PointIndex;
    for (int id : {IDC_CORR_BACK, IDC_CORR_FORWARD, IDC_CORR_SET_POINT}) Window()->enableItem(id, false);
    PostJob(WM_TASK_CORR_STEP, c.Axis, -1);
}

void CDialogCorrection::OnForward() {
    CorrAcquisitionRecord& c = CorrAcquisition;
    // Disabled before the test, so at the last point the button goes grey and nothing is posted.
    Window()->enableItem(IDC_CORR_FORWARD, false);
    if (c.PointIndex >= c.HighestIndex) return;
    ++c.PointIndex;
    for (int id : {IDC_CORR_BACK, IDC_CORR_SET_POINT}) Window()->enableItem(id, false);
    PostJob(WM_TASK_CORR_STEP, c.Axis, +1);
}

void CDialogCorrection::OnStepped(int direction) {
    CorrAcquisitionRecord& c = CorrAcquisition;
    g_PollingSuspended = 0;
    SetState(c.PointIndex > 0 ? 6 : 5);
    // After a step forward onto an unset point, Forward stays off until the point is dealt with.
    // With LastSetIndex 4, arriving at 5 blocks it; going back to 4 allows it again. A check run
    // may walk on without setting anything.
    if ((direction == 1 && c.PointIndex > c.LastSetIndex && c.CheckOnly == 0) ||
        c.PointIndex >= c.HighestIndex)
        Window()->enableItem(IDC_CORR_FORWARD, false);
}

// Adjusts the existing table and keeps its spacing: one delta for each of its points 0 to
// CorrCount, worked out from the values measured at the custom step. It stops at the first refused
// point; WriteCorrection then leaves out !corrsave.
bool CDialogCorrection::WriteDeltas() {
    const CorrAcquisitionRecord& c = CorrAcquisition;
    const char letter = kAxisLetters[c.Axis];
    for (int i = 0; i <= c.CorrCount; ++i) {
        const double delta =
            CorrDelta(i, c.CorrDist, c.Measured[0], c.StepSize, c.CorrValues, c.LastSetIndex);
        if (!PointAccepted(
                FormatText("!corrdelta %c %d %.0lf\r?err\r?corrcount %c\r", letter, i, delta, letter), i))
            return false;
    }
    return true;
}

// false after a failure; asked tells whether the technician chose to keep the points.
bool CDialogCorrection::WriteNewTable(bool& asked) {
    // Builds the table from nothing: count 0, then distance, name and date, then the points, and
    // the final count last.
    CorrAcquisitionRecord& c = CorrAcquisition;
    const char letter = kAxisLetters[c.Axis];
    std::snprintf(c.DateText, sizeof c.DateText, "%s", DateText().c_str());
    std::string reply;
    bool ok = Query(FormatText("!corrcount %c 0\r?err\r", letter), reply, 127) &&
              Query(FormatText("!corrdist %c %.6lf\r?err\r", letter, c.StepSize), reply, 127) &&
              Query(FormatText("!corrname %c %s\r?err\r", letter, CorrTableName(c.InspectorName).c_str()),
                    reply, 127) &&
              Query(FormatText("!corrdate %c %s\r?err\r", letter, c.DateText), reply, 127);
    // Points before the start position are filled with 0 so that the table begins at index 0. With
    // 3 leading points and LastSetIndex 10, indices 0 to 2 get 0, the measured values go to 3 to
    // 13, and the count sent at the end is 13.
    const int leading = CorrLeadingPoints(c.Measured[0], c.StepSize);
    for (int k = 0; ok && k < leading; ++k)
        ok = PointAccepted(FormatText("!corrdata %c %d 0\r?err\r?corrcount %c\r", letter, k, letter), k);
    for (int i = 0; ok && i <= c.LastSetIndex; ++i)
        ok = PointAccepted(FormatText("!corrdata %c %d %.0lf\r?err\r?corrcount %c\r", letter, leading + i,
                                      c.CorrValues[static_cast<std::size_t>(i)], letter),
                           leading + i);
    if (ok) return SendOnly(FormatText("!corrcount %c %d\r", letter, leading + c.LastSetIndex));
    // The points stay for another Write when the technician retries.
    if (Ask("Error while sending data. Retry?", "Send error", ui::Buttons::OkCancel, ui::Icon::Warning) ==
        ui::Answer::Ok) {
        // Tells WriteCorrection to return without EndWrite, whose SetState(0) would clear the
        // measured points.
        asked = true;
        g_PollingSuspended = 0;
        SetState(6);
        Window()->check(IDC_CORR_WRITE, false);
    }
    return false;
}

// Common end of a write, good or bad. A resolution that could not be sent back turns a success
// into a failure. SetState(0) also switches the old correction on again if SavedCorrAxis is still
// set, which is the case after a failed new table.
void CDialogCorrection::EndWrite(bool ok) {
    ui::Page* wnd = Window();
    {
        // The resolution goes back also after STOP.
        ui::HeldCleanup cleanup;
        if (!SendOnly(FormatText("!resolution %d\r", g_CtrlParams.Resolution))) ok = false;
    }
    ui::showResultWord(*wnd, IDC_CORR_WRITE, ok ? g_TextResult[0] : g_TextResult[1], ok ? 500 : 750);
    wnd->check(IDC_CORR_WRITE, false);
    SetState(0);
    g_PollingSuspended = 0;
}

// Asks, checks the points, computes the values, sends them and has the controller save them. Up to
// the suspension of polling nothing has been sent, so the earlier returns leave the controller's
// table untouched.
void CDialogCorrection::WriteCorrection() {
    ui::Page* wnd = Window();
    CorrAcquisitionRecord& c = CorrAcquisition;
    if (!wnd->isChecked(IDC_CORR_WRITE)) {
        g_PollingSuspended = 0;
        return;
    }
    wnd->enableItem(IDC_CORR_WRITE, false);
    if (Ask("Write the Correction Data to the MORVA?", "Write", ui::Buttons::OkCancel,
            ui::Icon::Information) != ui::Answer::Ok) {
        wnd->check(IDC_CORR_WRITE, false);
        wnd->enableItem(IDC_CORR_WRITE, true);
        return;
    }
    const std::string name = CorrInspectorName(wnd->itemText(IDC_CORR_INSPECTOR));
    std::snprintf(c.InspectorName, sizeof c.InspectorName, "%s", name.c_str());
    wnd->setItemText(IDC_CORR_INSPECTOR, name);
    // One point beyond the start is the least that makes a correction; with the start alone the
    // button shows the failure word.
    if (c.LastSetIndex < 1) {
        ui::showResultWord(*wnd, IDC_CORR_WRITE, g_TextResult[1], 750);
        wnd->check(IDC_CORR_WRITE, false);
        return;
    }
    // Only values a Set Point measured go out: with a point up to the last one set not
    // measured, nothing is written and the points set stay for the technician to set it.
    if (const std::vector<int> missing = CorrPointsNotSet(c.PointSet, c.LastSetIndex); !missing.empty()) {
        Tell(FormatText(g_TextCorrection[kTextPointsNotSet], PointList(missing).c_str()), "Write",
             ui::Icon::Warning);
        wnd->check(IDC_CORR_WRITE, false);
        wnd->enableItem(IDC_CORR_WRITE, true);
        return;
    }
    const CorrValuesResult values = ComputeCorrValues(c.Measured, c.LastSetIndex, c.StepSize, c.CorrScal);
    // Kept in the record because WriteDeltas and WriteNewTable both read the values from there.
    c.CorrValues = values.values;
    if (values.clipped)
        Tell("Some correction values exceeded the maximum and were clipped.", "Data was clipped",
             ui::Icon::Warning);
    // Asked only if the axis has a table that would be lost; an empty path means that no backup
    // was made.
    if (c.CorrCount > 0 && CorrBackupPath().empty() &&
        Ask("The existing correction could not be saved as a backup file.\n\nWrite the new correction all "
            "the same?",
            "Backup", ui::Buttons::OkCancel, ui::Icon::Warning) != ui::Answer::Ok) {
        wnd->check(IDC_CORR_WRITE, false);
        wnd->enableItem(IDC_CORR_WRITE, true);
        return;
    }
    g_PollingSuspended = 1;
    PauseWorker();
    const char letter = kAxisLetters[c.Axis];
    bool ok = false;
    // Deltas need a table that exists and is active. Re-Correct on an axis without points, or with
    // its correction switched off, therefore writes a new table as well.
    if (c.NewCorrection == 0 && c.CorrCount > 0 && (c.CorrStatus & kCorrActive) != 0) {
        ok = WriteDeltas();
    } else {
        bool keptPoints = false;
        ok = WriteNewTable(keptPoints);
        if (keptPoints) return;
    }
    if (ok) {
        std::string reply;
        // Saving counts as done only when the reply contains "OK". The correction is switched on
        // after that, and SavedCorrAxis is cleared so that EndWrite does not send the same command
        // again.
        ok = Query(FormatText("!corrsave %c 1\r", letter), reply, 127, kSaveMs) &&
             reply.find("OK") != std::string::npos;
        if (ok) {
            SendOnly(FormatText("!corr %c 1\r", letter));
            c.SavedCorrAxis = -1;
        }
    }
    EndWrite(ok);
}

void CDialogCorrection::OnCancel() {
    if (WorkerRuns(WM_TASK_CORR_CALIBRATE)) m_pMainDlg->StopAll();
    g_PollingSuspended = 1;
    if (CorrAcquisition.PageState >= 3 && ControllerReachable()) {
        ui::HeldCleanup cleanup;
        SendOnly(FormatText("!resolution %d\r", g_CtrlParams.Resolution));
    }
    g_PollingSuspended = 0;
    // If a preparation is still out, this reset does not yet switch the old correction on; the
    // SetState(0) that follows its answer in OnCalibrated does.
    SetState(0);
}

// The current slot's correction data into a .cor file, through the correction page's export.
void CDialogCorrection::OnSaveCorrection() {
    ui::Page* wnd = Window();
    if (!wnd->isChecked(IDC_CORR_SAVE)) return;
    wnd->enableItem(IDC_CORR_SAVE, false);
    ui::FileRequest request;
    request.save = true;
    request.title = "Save Correction Data: ";
    request.filter = "Correcion Data files (*.cor) |*.cor|All files (*.*) |*.*||";
    if (std::optional<std::string> chosen = ui::prompter().fileDialog(request)) {
        std::string path = *chosen;
        const std::size_t slash = path.find_last_of('/');
        // The dot is looked for in the file name alone: "/data.v1/axis" becomes
        // "/data.v1/axis.cor", while "/data/axis.bak" stays as it is.
        if (path.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) path += ".cor";
        // The result is not needed here, since WriteCorFile shows its own summary or error.
        g_CorrDlg.WriteCorFile(path);
    }
    wnd->check(IDC_CORR_SAVE, false);
    wnd->enableItem(IDC_CORR_SAVE, true);
}
