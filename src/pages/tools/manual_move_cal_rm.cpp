// CAL and RM of the Manual Move page: the start checks, the post to the worker, the stop
// by releasing the button, and the page's end of a run (the run gives the normal speeds
// back itself).
#include <chrono>
#include <cstdio>
#include <string>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/cal_rm_run.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/unit_gate.h"
#include "link/worker_messages.h"
#include "pages/tools/cal_rm_dialog.h"
#include "pages/tools/manual_move_page.h"
#include "platform/ui/held_work.h"
#include "platform/ui/prompter.h"
#include "platform/ui/ui_thread.h"
#include "texts/text_tables.h"

namespace {

constexpr double kCalRmVelocityLimit = 20.0;
constexpr int kIdleWaitMs = 500;
constexpr auto kTimerPostingWait = std::chrono::milliseconds(270);
constexpr int kAbortPauseMs = 50;
constexpr int kStopPauseMs = 100;
// Axis masks hold X in bit 0, Y in bit 1, Z in bit 2 and A in bit 3, so 0xC is Z and A.
constexpr int kAxesZA = 0xC;
constexpr int kAxesXY = 0x3;
constexpr std::size_t kMaxSpeedText = 255;
constexpr int kTextSpeedCaption = 26;
constexpr int kTextSpeedHigh = 27;
constexpr int kTextSpeedReduce = 28;
constexpr char kAxisLetters[] = "XYZA";

}  // namespace

std::string NoAxisText(const char* english, const char* german, int selection) {
    const bool de = g_Language == 1;
    std::string text = de ? german : english;
    // A selection that is not 0 means axes were chosen but the sequence steps contain none of
    // them, so the hint points to those settings.
    if (selection != 0)
        text += de ? "\n\nBitte die [CAL/RM Ablauf] Einstellungen \xC3\xBC"
                     "berpr\xC3\xBC"
                     "fen."
                   : "\n\nPlease check settings of [CAL/RM Sequence] below.";
    return text;
}

// 0 lets polling go on. Another value stops it, waits up to 270 ms for a timer post under way to
// finish, and then breaks off the task of a worker that is not idle. An idle worker needs neither
// abort nor flush.
void CDialog1::SuspendPolling(int flag) {
    if (flag == 0) {
        g_PollingSuspended = 0;
        return;
    }
    g_PollingSuspended = 1;
    ui::waitWhileServing([] { return g_PollingSuspended == 0 || g_TimerPosting == 0; }, kTimerPostingWait);
    CMorvaThread* worker = g_WorkerThread;
    if (worker == nullptr || worker->m_bIdle != 0) return;
    // The task's driver call is ended too: it would hold the driver, and so the flush,
    // until its move is over.
    worker->m_bAbort = 1;
    AbortDriverCalls();
    PauseServing(kAbortPauseMs);
    g_Driver->TVQ_FlushBuffer(0);
}

void CDialog1::OnCalibrate() {
    StartOrStopCalRm(true);
}

void CDialog1::OnRangeMeasure() {
    StartOrStopCalRm(false);
}

// Acts on the state the click left: checked starts a run, unchecked stops it. The range measure is
// refused while the pitch measurement is checked.
void CDialog1::StartOrStopCalRm(bool calibration) {
    ui::Page* wnd = Window();
    const int id = calibration ? IDC_CAL : IDC_RM;
    if (!ControllerReachable() || (!calibration && wnd->isChecked(IDC_MEASURE_PITCH))) {
        wnd->check(id, false);
        return;
    }
    SuspendPolling(1);
    if (wnd->isChecked(id)) {
        StartCalRm(calibration);
        return;
    }
    // Released: a stop request. A run that goes ends through its own end.
    CMorvaThread* worker = g_WorkerThread;
    const unsigned task = calibration ? WM_TASK_CALIBRATE : WM_TASK_RANGE_MEASURE;
    if (worker != nullptr && static_cast<unsigned>(worker->m_nCurrentMsg.load()) == task) {
        worker->m_bAbort = 1;
        PauseServing(kStopPauseMs);
        m_pMainDlg->StopAll();
        return;
    }
    m_pMainDlg->StopAll();
    // The worker is not on this task, so no end of a run will follow and the page has to be put
    // back from here.
    OnCalRmFinished(1);
}

// Each refusal below leaves through OnCalRmFinished(0), which releases the button, enables the
// other one and lets polling go on. After a post, polling stays suspended until the run ends.
void CDialog1::StartCalRm(bool calibration) {
    ui::Page* wnd = Window();
    g_CalRmDoneAxes = 0;
    g_CalDoneAxes = 0;
    if (g_CurrentPage == this) m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayGreyed);
    wnd->enableItem(calibration ? IDC_RM : IDC_CAL, false);
    const ManualMoveSettings& s = g_ManualMoveSettings;
    const int selection = GetAxisSelection(nullptr);
    // An axis runs only if it is both selected and part of the sequence: selection 0x7 with
    // sequence axes 0x3 gives X and Y, while 0x4 with 0x3 gives 0 and leads to the message below.
    int mask = selection & SequenceAxes(calibration ? s.CalibStep : s.RmStep);
    if (CheckCalRmSpeedLimit(mask) == 0) {
        OnCalRmFinished(0);
        return;
    }
    const char* action = calibration ? "Calibrate" : "Range Measure";
    if (mask == 0) {
        ui::MessageRequest box;
        box.text = calibration
                       ? NoAxisText("No axis selected to Calibrate.",
                                    "Keine Achse zur Kalibrierung ausgew\xC3\xA4hlt.", selection)
                       : NoAxisText("No axis selected to Range Measure.",
                                    "Keine Achse f\xC3\xBCr Range Measure ausgew\xC3\xA4hlt.", selection);
        box.caption = "Info";
        box.icon = ui::Icon::Information;
        ui::prompter().messageBox(box);
        OnCalRmFinished(0);
        return;
    }
    if ((mask & kAxesZA) != 0) {
        ui::MessageRequest box;
        box.text = std::string("Are you sure to ") + action + " " + ((mask & 0x4) != 0 ? "Z " : "") +
                   ((mask & 0x8) != 0 ? "A " : "") + "axis?";
        box.caption = "Warning";
        box.icon = ui::Icon::Warning;
        box.buttons = ui::Buttons::YesNoCancel;
        const ui::Answer answer = ui::prompter().messageBox(box);
        if (answer == ui::Answer::Cancel) {
            OnCalRmFinished(0);
            return;
        }
        // No drops Z and A but still goes on with the rest: 0x7 becomes 0x3. Only Cancel gives up
        // the whole run.
        if (answer == ui::Answer::No) mask &= kAxesXY;
    }
    WaitForThreadIdle(kIdleWaitMs);
    if (CMorvaThread* worker = g_WorkerThread)
        worker->PostThreadMessage(calibration ? WM_TASK_CALIBRATE : WM_TASK_RANGE_MEASURE,
                                  static_cast<ui::WParam>(mask), 0);
}

// Returns 0 only for Cancel. Yes lowers the speeds that are too high in the settings themselves,
// and No goes on with them unchanged.
int CDialog1::CheckCalRmSpeedLimit(int mask) {
    ManualMoveSettings& s = g_ManualMoveSettings;
    if (g_AxisParams[0].ExtMode != 0 || s.UseCalRmVel == 0) return 1;
    int high = 0;
    std::string text = g_TextManualMove[kTextSpeedHigh];
    for (int i = 0; i < g_AxisCount && i < 4; ++i) {
        // Exactly 20.0 is still allowed. With mask 0x5 and speeds of 25, 30 and 20, only X is
        // reported: Y is not in the mask and Z is at the limit.
        if ((mask & (1 << i)) == 0 || s.VCal[i] <= kCalRmVelocityLimit) continue;
        high |= 1 << i;
        char line[64];
        std::snprintf(line, sizeof line, " %c: %.1lf mm/s\n", kAxisLetters[i], s.VCal[i]);
        text += line;
    }
    if (high == 0) return 1;
    char limit[64];
    std::snprintf(limit, sizeof limit, "\n Limit: %.1lf mm/s\n", kCalRmVelocityLimit);
    text += limit;
    text += g_TextManualMove[kTextSpeedReduce];
    ui::MessageRequest box;
    box.text = text.substr(0, kMaxSpeedText);
    box.caption = g_TextManualMove[kTextSpeedCaption];
    box.icon = ui::Icon::Warning;
    box.buttons = ui::Buttons::YesNoCancel;
    const ui::Answer answer = ui::prompter().messageBox(box);
    if (answer == ui::Answer::Cancel) return 0;
    if (answer == ui::Answer::Yes) {
        for (int i = 0; i < 4; ++i) {
            if ((high & (1 << i)) != 0) s.VCal[i] = kCalRmVelocityLimit;
        }
    }
    return 1;
}

// The common end for a finished run, a stop without a run and a refused start. A restore other
// than 0 marks the end of a run even if neither button is checked.
void CDialog1::OnCalRmFinished(int restore) {
    if (g_Connected == 0 || !WindowExists() || g_Driver == nullptr) return;
    ui::Page* wnd = Window();
    // Showing the page with no run to end: there is no input of a run to discard.
    const bool runEnds = restore != 0 || wnd->isChecked(IDC_CAL) || wnd->isChecked(IDC_RM);
    wnd->check(IDC_CAL, false);
    wnd->check(IDC_RM, false);
    wnd->enableItem(IDC_CAL, true);
    wnd->enableItem(IDC_RM, true);
    // Input is discarded only if no axis was completed. StartCalRm clears g_CalRmDoneAxes first,
    // so a start refused there passes through here too, with its button still checked.
    if (runEnds && g_CalRmDoneAxes == 0) {
        PauseServing(kAbortPauseMs);
        g_Driver->TVQ_FlushBuffer(0);
    }
    if (wnd->isChecked(IDC_MEASURE_PITCH)) FinishAutoPitch();
    if (g_CurrentPage == this) m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayLive);
    // Polling is released last, after the flush, so that the flush cannot take the replies to new
    // polls.
    g_PollingSuspended = 0;
}

void CDialog1::OnCalRmSequence() {
    ui::Page* wnd = Window();
    if (!wnd->isChecked(IDC_CAL_RM_SEQUENCE)) return;
    CDialogCalRm dialog(wnd);
    dialog.DoModal();
    // The button stays pressed while the modal dialog is open and is released here by the code.
    wnd->check(IDC_CAL_RM_SEQUENCE, false);
}
