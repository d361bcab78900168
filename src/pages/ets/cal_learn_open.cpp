// The Manual Move page's doors to the Cal Learn window: Alt+C and "CalLrn + PComp".
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "pages/ets/cal_learn_dialog.h"
#include "pages/tools/manual_move_page.h"

namespace {

constexpr double kFirstFirmwareCalLearn = 1.52;
constexpr int kIdleWaits = 50;
constexpr int kIdleWaitMs = 10;

// A missing worker counts as idle, so the window can open without one.
bool WorkerIdle() {
    CMorvaThread* worker = g_WorkerThread;
    return worker == nullptr || worker->m_bIdle != 0;
}

}  // namespace

void CDialog1::OnOpenCalLearn() {
    CMorvaThread* worker = g_WorkerThread;
    // Returns before any state is changed, so nothing has to be restored on this path.
    if (g_FirmwareVersion < kFirstFirmwareCalLearn ||
        (worker != nullptr && worker->m_nCurrentMsg == static_cast<int>(WM_TASK_PITCH_COMP)))
        return;
    const int pollState = g_PollState;
    // Saved here because OnStart of the window sets the flag to 1.
    const int suspended = g_PollingSuspended;
    g_PollState = 0;
    Window()->enableItem(IDC_CAL_LEARN_PCOMP, false);
    // Waits at most 50 * 10 = 500 ms; the window opens even if the worker is still busy then.
    for (int i = 0; i < kIdleWaits && !WorkerIdle(); ++i) PauseServing(kIdleWaitMs);
    {
        CDialogCalLrn dialog(Window());
        dialog.DoModal();
    }
    Window()->enableItem(IDC_CAL_LEARN_PCOMP, true);
    g_PollState = pollState;
    g_PollingSuspended = suspended;
}

// Ticks all four axes and replaces the calibration steps for the time the window is open.
// OnOpenCalLearn returns after the modal run or at once when it refuses, so the restoring loop
// covers both.
void CDialog1::OnCalLrnPComp() {
    ui::Page* wnd = Window();
    bool checked[4] = {};
    for (int axis = 0; axis < 4; ++axis) {
        checked[axis] = wnd->isChecked(IDC_MM_CHECK_X + axis);
        wnd->check(IDC_MM_CHECK_X + axis, true);
    }
    UpdateCursorJoystickArrows();
    ManualMoveSettings& s = g_ManualMoveSettings;
    int calib[4];
    int rm[4];
    for (int i = 0; i < 4; ++i) {
        calib[i] = s.CalibStep[i];
        rm[i] = s.RmStep[i];
        s.CalibStep[i] = s.RmStep[i] = i == 0 ? 15 : 0;
    }
    if (g_Settings.ClearProt != 0 && g_Driver != nullptr) g_Driver->TVQ_ClearProtocolWindow();
    OnOpenCalLearn();
    for (int i = 0; i < 4; ++i) {
        s.CalibStep[i] = calib[i];
        s.RmStep[i] = rm[i];
        wnd->check(IDC_MM_CHECK_X + i, checked[i]);
    }
    UpdateCursorJoystickArrows();
}
