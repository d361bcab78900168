// The small tasks the worker's dispatcher carries out itself.
#include "link/worker_tasks.h"

#include <cstring>
#include <string>

#include "core/parameter_image.h"
#include "link/controller_identity.h"
#include "link/controller_serial.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "pages/tools/manual_move_page.h"
#include "platform/clock.h"
#include "platform/ui/dialog.h"
#include "texts/text_tables.h"

namespace {

// Carries out short driver requests on the worker thread and supplies the opening and closing
// steps for longer runs. A task that reads from g_Driver gives up silently on a non-zero return;
// otherwise it reports by posting a message to a window or by handing a call to PostToUi. Where
// the stop state is asked again after a driver call, it is because the run or the main window may
// have ended while the call waited. EndCalibration and EndScope take back a set m_bAbort, while
// EndRangeMeasure leaves it standing.
constexpr int kCenterButtonCaption = 5;
constexpr int kCenterRefusedMs = 250;
constexpr int kMoveCommandTimeoutMs = 150;
constexpr int kMoveEndMarginMs = 500;
constexpr int kSerialTimeoutMs = 250;
constexpr std::size_t kSerialLength = 9;

// The limit text holds one character per axis: 'A' in 0..3 once calibrated, 'D' in
// 4..7 once the range is measured; only such an axis has a known centre.
bool AxisHasCentre(const char* limits, int axis) {
    // For axis 1 the characters at 1 and 5 count: "AA--DD" gives both X and Y a centre, "AA--D-"
    // only X.
    return limits[axis] == 'A' && limits[4 + axis] == 'D';
}

// At least one of the two must be true: with both false the result would still be the Y command.
// The caller returns before that case.
const char* CentreCommand(bool x, bool y) {
    if (x && y) return "!moc x\r!moc y\r";
    return x ? "!moc x\r" : "!moc y\r";
}

}  // namespace

void MoveToCenterTask(CMorvaThread& worker, std::int32_t axisMask, std::int32_t) {
    g_WorkerBusy = 1;
    if (axisMask == 0) return;
    char limits[20] = {};
    // 19 of the 20 zeroed bytes are offered, so the text stays terminated. A short answer leaves
    // zeros, which match neither letter and count as no centre.
    if (g_Driver->TVQ_GetStatusLimit(limits, 19) != 0) return;
    // The abort flag is read after the driver call. An abort that came in meanwhile makes both
    // axes false, and the task ends in the refusal branch without a move.
    const bool x = (axisMask & 1) != 0 && AxisHasCentre(limits, 0) && worker.m_bAbort.load() == 0;
    const bool y = (axisMask & 2) != 0 && AxisHasCentre(limits, 1) && worker.m_bAbort.load() == 0;
    if (!x && !y) {
        worker.SetWindowTextIfChanged(WorkerTarget::ManualMovePage, IDC_MOVE_TO_CENTER, "---");
        // The pause holds the worker thread, so the dashes stay readable for a quarter of a second
        // before the caption returns.
        steady::sleepMs(kCenterRefusedMs);
        // The caption is looked up on the user-interface thread, which owns the language.
        CMorvaThread::PostToUi([](WorkerUi& windows) {
            if (ui::Dialog* page = windows.window(WorkerTarget::ManualMovePage))
                page->setItemText(IDC_MOVE_TO_CENTER, g_TextManualMove[kCenterButtonCaption]);
        });
        return;
    }
    g_Driver->TVQ_SetAutoStatus(0);
    if (!worker.NotStopped()) return;
    g_Driver->TVQ_SendString(CentreCommand(x, y), nullptr, 0, 0, kMoveCommandTimeoutMs);
    // Two axes are allowed twice the time of one. With a MoveDelay of 2000 and both axes the wait
    // is 4000, and the query below gets 4500 ms with the margin. A delay of 0 skips the query, and
    // the task ends right after sending the move.
    const int wait = g_CtrlParams.MoveDelay * (x && y ? 2 : 1);
    // The controller answers "?err" only once the move has ended.
    if (wait > 0 && g_Connected != 0 && worker.NotStopped())
        g_Driver->TVQ_SendString("?err\r", nullptr, 0, 1, wait + kMoveEndMarginMs);
}

void ReadPositionsTask(CMorvaThread& worker, std::int32_t wParam, std::int32_t lParam) {
    worker.ReadPositions(wParam, lParam);
}

void ReadStatusTask(CMorvaThread& worker, std::int32_t wParam, std::int32_t lParam) {
    worker.ReadStatus(wParam, lParam);
}

void ReadSwitchesTask(CMorvaThread& worker, std::int32_t target, std::int32_t) {
    if (!worker.NotStopped()) return;
    int bits = 0;
    if (g_Driver->TVQ_GetSwitches(&bits) != 0) return;
    if (!worker.NotStopped() || worker.MainWindowGone()) return;
    const auto word = static_cast<unsigned>(bits);
    // Only targets 0 and 1 have a receiver; with another value the switches are read but nobody is
    // told.
    if (target == 0) worker.PostToWindow(WorkerTarget::ManualMovePage, WM_SWITCH_STATE, word);
    if (target == 1) worker.PostToWindow(WorkerTarget::InfoPage, WM_SWITCH_STATE, word);
}

void ReadJoystickTask(CMorvaThread& worker, std::int32_t, std::int32_t) {
    if (!worker.NotStopped() || worker.MainWindowGone()) return;
    int values[4] = {};
    if (g_Driver->TVQ_GetJoystick(&values[0], &values[1], &values[2], &values[3]) != 0) return;
    if (!worker.NotStopped() || worker.MainWindowGone()) return;
    const int state = values[0];
    CMorvaThread::PostToUi([state](WorkerUi& windows) { windows.SetJoystickButton(state); });
}

void AbortDriverCallTask(CMorvaThread&, std::int32_t, std::int32_t) {
    g_WorkerBusy = 1;
    g_Driver->TVQ_SetAbortFlag();
}

void StopAxesTask(CMorvaThread&, std::int32_t, std::int32_t) {
    g_WorkerBusy = 1;
    g_Driver->TVQ_StopAxes();
}

void SwitchJoystickTask(CMorvaThread&, std::int32_t on, std::int32_t arg) {
    if (on != 0) {
        g_Driver->TVQ_SetJoystickOn(on, arg);
        return;
    }
    g_Driver->TVQ_SetJoystickOff();
}

void PollAutoStatusTask(CMorvaThread& worker, std::int32_t, std::int32_t) {
    // The status word control lives as long as the main window.
    if (!worker.NotStopped() || worker.MainWindowGone()) return;
    g_Driver->TVQ_GetAutoStatus(nullptr);
}

void ExitTask(CMorvaThread& worker, std::int32_t, std::int32_t) {
    worker.m_bExit = 1;
}

void CheckControllerTask(CMorvaThread& worker, std::int32_t, std::int32_t) {
    if (!worker.NotStopped()) return;
    // These states end the check before anything is sent, so the stored serial number stays as it
    // was.
    if (g_BootLoaderMode != 0 || g_ControllerType == 0 || g_ControllerType == 1) return;
    char reply[64] = {};
    if (g_Driver->TVQ_SendString("?readsn\r", reply, 63, 1, kSerialTimeoutMs) != 0) return;
    // This has to be a copy: g_SerialNumber is overwritten below, while the old number is still
    // needed for g_PreviousSerialNumber.
    const std::string known = g_SerialNumber;
    // A reply of any length but nine is dropped as no serial number, so a cut-off answer cannot
    // pass for another controller.
    if (std::strlen(reply) != kSerialLength || known == reply) return;
    if (known.size() != kSerialLength) {
        // The first number read after connecting: nothing to compare it with.
        g_SerialNumber = reply;
        return;
    }
    g_PreviousSerialNumber = known;
    g_SerialNumber = reply;
    worker.PostToWindow(WorkerTarget::MainWindow, WM_CTRL_CHANGED);
}

void EndCalibration(CMorvaThread& worker) {
    if (worker.m_bExit.load() == 0)
        CMorvaThread::PostToUi([](WorkerUi& windows) { windows.OnCalRmFinished(1); });
    // The flag is cleared only after the page has been notified, and the driver's buffer is
    // flushed only after an abort. A run that ended normally leaves the buffer alone.
    if (worker.m_bAbort.load() == 0) return;
    worker.m_bAbort = 0;
    g_Driver->TVQ_FlushBuffer(0);
}

void EndRangeMeasure(CMorvaThread& worker) {
    if (worker.m_bExit.load() == 0)
        CMorvaThread::PostToUi([](WorkerUi& windows) { windows.OnCalRmFinished(1); });
}

void StartScope(CMorvaThread& worker) {
    g_WorkerBusy = 1;
    // Without a positive tick base the start count keeps its former value.
    if (worker.m_nTicksPerMsBase.load() > 0) worker.m_nQpcStart = CMorvaThread::CounterNow();
}

void EndScope(CMorvaThread& worker) {
    worker.ReadPositions(0, 0);
    // After an abort the page gets two messages, first one with 0 and then the finishing one. The
    // finishing message is sent in either case, so the page can rely on it as the last.
    if (worker.m_bAbort.load() != 0) {
        worker.m_bAbort = 0;
        worker.PostToWindow(WorkerTarget::ScopePage, WM_SCOPE_DATA, 0, 0);
    }
    worker.PostToWindow(WorkerTarget::ScopePage, WM_SCOPE_DATA, kScopeFinished, 0);
}

void ReadTerminalReplies(CMorvaThread& worker, TerminalRead read, std::int32_t timeoutMs,
                         std::int32_t lParam) {
    // A line within the short time-out means more may follow: read on in pairs.
    if (!read(worker, timeoutMs, lParam)) return;
    while (worker.m_bExit.load() == 0) {
        // The result of the first read in a pair is ignored; only an empty second read ends the
        // loop. One gap is thus bridged: after the opening line, the sequence none, line, line,
        // none takes in both further lines and then stops.
        read(worker, timeoutMs, lParam);
        if (!read(worker, timeoutMs, lParam)) return;
    }
}
