/*
 * Turns timer ticks into requests for the worker thread. A tick first passes PollingGateOpen, then
 * may count towards a controller check, and then posts the read-outs that g_PollState and a phase
 * of 0 to 3 call for. The phase comes from g_PollTick, which ShowPage resets, so a newly shown
 * page starts its cycle at the beginning. The poster is passed in, so the choice of requests does
 * not depend on the thread.
 */
#include "app/polling_timer.h"

#include "app/page_state.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"

std::atomic<int> g_SerialCheckTicks{0};

namespace {

constexpr unsigned kPollingTimer = 1;
constexpr int kTicksPerCheck = 5;
// Controllers that answer the Info page's read-outs with positions of their own.
constexpr unsigned kInfoPositionTypes = 0x100008;

// "DetectCtrlChange": 0 off, 1 only while a polling page is shown, 2 on every page.
void CheckController(const PollPost& post) {
    const int detect = g_Settings.DetectCtrlChange;
    if (detect <= 0) return;
    if (detect < 2 && g_PollState == 0) return;
    // Four ticks just count and the fifth posts the check. Ticks turned away by the gate or by the
    // setting above do not count.
    if (++g_SerialCheckTicks < kTicksPerCheck) return;
    g_SerialCheckTicks = 0;
    post(WM_TASK_CHECK_SERIAL, 0, 0);
}

// The read-outs of a page that polls positions: one further read-out in turn, then the
// positions, unless someone suspended polling meanwhile.
void PostPositionState(int phase, const PollPost& post) {
    // Over four ticks the extra read-out is status, joystick, switches and switches again.
    if (phase == 0) post(WM_TASK_READ_STATUS, 0, 0);
    if (phase == 1) post(WM_TASK_READ_JOYSTICK, 0, 0);
    if (phase >= 2) post(WM_TASK_READ_SWITCHES, 0, 0);
    if (g_PollingSuspended == 0) post(WM_TASK_READ_POSITIONS, 0, 0);
}

// With the types of kInfoPositionTypes, phase 0 reads switches and status, phases 1 and 2 ask for
// info 0 and 1, and phase 3 reads the positions. With other types, phases 0 and 2 read positions,
// switches and status, and phases 1 and 3 ask for info 0 and 1.
void PostInfoState(int phase, const PollPost& post) {
    const bool typedPositions = (g_ControllerType & kInfoPositionTypes) != 0;
    const bool full = typedPositions ? phase == 0 : phase % 2 == 0;
    if (full) {
        if (!typedPositions) post(WM_TASK_READ_POSITIONS, 0, 0);
        post(WM_TASK_READ_SWITCHES, 1, 0);
        post(WM_TASK_READ_STATUS, 0, 0);
        return;
    }
    if (typedPositions && phase == 3) {
        post(WM_TASK_READ_POSITIONS, 0, 0);
        return;
    }
    post(WM_TASK_READ_INFO, typedPositions ? phase - 1 : phase / 2, 0);
}

void PostModuleState(int phase, const PollPost& post) {
    if (phase == 0) {
        post(WM_TASK_OVRA_STATUS, 0, 1);
        return;
    }
    if (g_PollingSuspended == 0) post(WM_TASK_OVRA_POSITIONS, 0, 0);
}

void PostRequests(int phase, const PollPost& post) {
    switch (g_PollState.load()) {
        case 1:
            // The automatic status report is fetched once per showing of the page.
            post(WM_TASK_POLL_AUTO_STATUS, 0, 0);
            // State 2 polls like state 1 but without the automatic status request.
            g_PollState = 2;
            PostPositionState(phase, post);
            break;
        case 2:
            PostPositionState(phase, post);
            break;
        case 3:
            PostInfoState(phase, post);
            break;
        case 4:
            PostModuleState(phase, post);
            break;
        default:
            break;
    }
}

}  // namespace

bool PollingGateOpen() {
    if (g_PollingSuspended != 0 || g_WorkerBusy != 0 || g_Connected == 0) return false;
    // The pointer is copied once so the null test and the later uses concern the same worker.
    const CMorvaThread* worker = g_WorkerThread;
    if (worker == nullptr || !worker->IsRunning() || worker->m_bIdle == 0) return false;
    return g_Driver != nullptr;
}

void PollingTick(unsigned timerId, const PollPost& post) {
    if (!PollingGateOpen()) return;
    if (timerId == kPollingTimer) CheckController(post);
    if (g_PollState == 0) return;
    // The counter wraps through 0 to 3. It also advances on ticks of other timers, which then
    // leave without posting.
    const int phase = g_PollTick++ & 3;
    if (timerId != kPollingTimer) return;
    // The flag is set only while the read-outs are posted; the controller check above goes out
    // without it.
    g_TimerPosting = 1;
    PostRequests(phase, post);
    g_TimerPosting = 0;
}

void PollingTick(unsigned timerId) {
    PollingTick(timerId, [](unsigned id, std::int32_t wParam, std::int32_t lParam) {
        if (g_WorkerThread != nullptr) g_WorkerThread->PostThreadMessage(id, wParam, lParam);
    });
}
