// The small tasks the worker's dispatcher carries out itself.
#include <cstring>
#include <string>

#include "app/parameter_image.h"
#include "app/text_tables.h"
#include "link/controller_identity.h"
#include "link/controller_serial.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "platform/clock.h"
#include "platform/ui/dialog.h"

namespace {

constexpr int kCenterButton = 1045;
constexpr int kCenterButtonCaption = 5;
constexpr int kCenterRefusedMs = 250;
constexpr int kMoveCommandTimeoutMs = 150;
constexpr int kMoveEndMarginMs = 500;
constexpr int kSerialTimeoutMs = 250;
constexpr std::size_t kSerialLength = 9;

// The limit text holds one character per axis: 'A' in 0..3 once calibrated, 'D' in
// 4..7 once the range is measured; only such an axis has a known centre.
bool AxisHasCentre(const char* limits, int axis) {
    return limits[axis] == 'A' && limits[4 + axis] == 'D';
}

const char* CentreCommand(bool x, bool y) {
    if (x && y) return "!moc x\r!moc y\r";
    return x ? "!moc x\r" : "!moc y\r";
}

}  // namespace

void CMorvaThread::MoveToCenter(std::int32_t axisMask) {
    g_WorkerBusy = 1;
    if (axisMask == 0) return;
    char limits[20] = {};
    if (g_Driver->TVQ_GetStatusLimit(limits, 19) != 0) return;
    const bool x = (axisMask & 1) != 0 && AxisHasCentre(limits, 0) && m_bAbort.load() == 0;
    const bool y = (axisMask & 2) != 0 && AxisHasCentre(limits, 1) && m_bAbort.load() == 0;
    if (!x && !y) {
        SetWindowTextIfChanged(WorkerTarget::ManualMovePage, kCenterButton, "---");
        steady::sleepMs(kCenterRefusedMs);
        // The caption is looked up on the user-interface thread, which owns the language.
        PostToUi([](WorkerUi& windows) {
            if (ui::Dialog* page = windows.window(WorkerTarget::ManualMovePage))
                page->setItemText(kCenterButton, g_TextManualMove[kCenterButtonCaption]);
        });
        return;
    }
    g_Driver->TVQ_SetAutoStatus(0);
    if (!NotStopped()) return;
    g_Driver->TVQ_SendString(CentreCommand(x, y), nullptr, 0, 0, kMoveCommandTimeoutMs);
    const int wait = g_CtrlParams.MoveDelay * (x && y ? 2 : 1);
    // The controller answers "?err" only once the move has ended.
    if (wait > 0 && g_Connected != 0 && NotStopped())
        g_Driver->TVQ_SendString("?err\r", nullptr, 0, 1, wait + kMoveEndMarginMs);
}

void CMorvaThread::ReadSwitches(std::int32_t target) {
    if (!NotStopped()) return;
    int bits = 0;
    if (g_Driver->TVQ_GetSwitches(&bits) != 0) return;
    if (!NotStopped() || MainWindowGone()) return;
    if (target == 0) PostToWindow(WorkerTarget::ManualMovePage, WM_SWITCH_STATE, static_cast<unsigned>(bits));
    if (target == 1) PostToWindow(WorkerTarget::InfoPage, WM_SWITCH_STATE, static_cast<unsigned>(bits));
}

void CMorvaThread::ReadJoystick() {
    if (!NotStopped() || MainWindowGone()) return;
    int values[4] = {};
    if (g_Driver->TVQ_GetJoystick(&values[0], &values[1], &values[2], &values[3]) != 0) return;
    if (!NotStopped() || MainWindowGone()) return;
    const int state = values[0];
    PostToUi([state](WorkerUi& windows) { windows.SetJoystickButton(state); });
}

void CMorvaThread::AbortDriverCall() {
    g_WorkerBusy = 1;
    g_Driver->TVQ_SetAbortFlag();
}

void CMorvaThread::StopAxes() {
    g_WorkerBusy = 1;
    g_Driver->TVQ_StopAxes();
}

void CMorvaThread::SwitchJoystick(std::int32_t on, std::int32_t arg) {
    if (on != 0) {
        g_Driver->TVQ_SetJoystickOn(on, arg);
        return;
    }
    g_Driver->TVQ_SetJoystickOff();
}

void CMorvaThread::PollAutoStatus() {
    // The status word control lives as long as the main window.
    if (!NotStopped() || MainWindowGone()) return;
    g_Driver->TVQ_GetAutoStatus(nullptr);
}

void CMorvaThread::CheckController() {
    if (g_BootLoaderMode != 0 || g_ControllerType == 0 || g_ControllerType == 1) return;
    char reply[64] = {};
    if (g_Driver->TVQ_SendString("?readsn\r", reply, 63, 1, kSerialTimeoutMs) != 0) return;
    const std::string known = g_SerialNumber;
    if (std::strlen(reply) != kSerialLength || known == reply) return;
    if (known.size() != kSerialLength) {
        // The first number read after connecting: nothing to compare it with.
        g_SerialNumber = reply;
        return;
    }
    g_PreviousSerialNumber = known;
    g_SerialNumber = reply;
    PostToWindow(WorkerTarget::MainWindow, WM_CTRL_CHANGED);
}

void CMorvaThread::RunCalibrationTask(std::int32_t axisMask, std::int32_t mode) {
    RunCalibration(axisMask, mode);
    if (m_bExit.load() == 0) PostToUi([](WorkerUi& windows) { windows.OnCalRmFinished(1); });
    if (m_bAbort.load() == 0) return;
    m_bAbort = 0;
    g_Driver->TVQ_FlushBuffer(0);
}

void CMorvaThread::RunRangeMeasureTask(std::int32_t axisMask, std::int32_t mode) {
    RunRangeMeasure(axisMask, mode);
    if (m_bExit.load() == 0) PostToUi([](WorkerUi& windows) { windows.OnCalRmFinished(1); });
}

void CMorvaThread::RunScope(std::int32_t wParam, std::int32_t lParam) {
    g_WorkerBusy = 1;
    if (m_nTicksPerMsBase.load() > 0) m_nQpcStart = CounterNow();
    RunScopeAcquisition(wParam, lParam);
    ReadPositions(0, 0);
    if (m_bAbort.load() != 0) {
        m_bAbort = 0;
        PostToWindow(WorkerTarget::ScopePage, WM_SCOPE_DATA, 0, 0);
    }
    PostToWindow(WorkerTarget::ScopePage, WM_SCOPE_DATA, kScopeFinished, 0);
}
