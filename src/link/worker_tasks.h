#pragma once
// The tasks the worker carries out itself, and the frames it puts around the work that
// pages and jobs supply. A frame's template argument is that work (a WorkerTask), or
// nullptr while it is not built; the frame's own steps run either way.
#include <cstdint>
#include <type_traits>

#include "link/morva_thread.h"
#include "link/worker_task.h"

void MoveToCenterTask(CMorvaThread& worker, std::int32_t axisMask, std::int32_t lParam);
void ReadPositionsTask(CMorvaThread& worker, std::int32_t wParam, std::int32_t lParam);
void ReadStatusTask(CMorvaThread& worker, std::int32_t wParam, std::int32_t lParam);
void ReadSwitchesTask(CMorvaThread& worker, std::int32_t target, std::int32_t lParam);
void ReadJoystickTask(CMorvaThread& worker, std::int32_t wParam, std::int32_t lParam);
void AbortDriverCallTask(CMorvaThread& worker, std::int32_t wParam, std::int32_t lParam);
void StopAxesTask(CMorvaThread& worker, std::int32_t wParam, std::int32_t lParam);
void SwitchJoystickTask(CMorvaThread& worker, std::int32_t on, std::int32_t arg);
void PollAutoStatusTask(CMorvaThread& worker, std::int32_t wParam, std::int32_t lParam);
void CheckControllerTask(CMorvaThread& worker, std::int32_t wParam, std::int32_t lParam);
void ExitTask(CMorvaThread& worker, std::int32_t wParam, std::int32_t lParam);
// The runs the Position List and Meander pages start.
void RunPositionListTask(CMorvaThread& worker, std::int32_t wParam, std::int32_t lParam);
void RunMeanderTask(CMorvaThread& worker, std::int32_t wParam, std::int32_t lParam);

// The steps of the frames below.
void EndCalibration(CMorvaThread& worker);
void EndRangeMeasure(CMorvaThread& worker);
void StartScope(CMorvaThread& worker);
void EndScope(CMorvaThread& worker);
// One terminal reply read; true when a line came within the time-out.
using TerminalRead = bool (*)(CMorvaThread& worker, std::int32_t timeoutMs, std::int32_t lParam);
void ReadTerminalReplies(CMorvaThread& worker, TerminalRead read, std::int32_t timeoutMs,
                         std::int32_t lParam);

template <auto work>
void RunWork(CMorvaThread& worker, std::int32_t wParam, std::int32_t lParam) {
    if constexpr (!std::is_null_pointer_v<decltype(work)>) work(worker, wParam, lParam);
}

// The info read-out ends with a status read-out.
template <auto info>
void ReadInfoTask(CMorvaThread& worker, std::int32_t wParam, std::int32_t lParam) {
    RunWork<info>(worker, wParam, lParam);
    worker.ReadStatus(0, 0);
}

// A firmware download keeps the polling timer away for its whole length.
template <auto update>
void FirmwareUpdateTask(CMorvaThread& worker, std::int32_t wParam, std::int32_t lParam) {
    g_WorkerBusy = 1;
    RunWork<update>(worker, wParam, lParam);
}

template <auto calibration>
void CalibrateTask(CMorvaThread& worker, std::int32_t axisMask, std::int32_t mode) {
    RunWork<calibration>(worker, axisMask, mode);
    EndCalibration(worker);
}

template <auto measure>
void RangeMeasureTask(CMorvaThread& worker, std::int32_t axisMask, std::int32_t mode) {
    RunWork<measure>(worker, axisMask, mode);
    EndRangeMeasure(worker);
}

template <auto acquisition>
void ScopeTask(CMorvaThread& worker, std::int32_t wParam, std::int32_t lParam) {
    StartScope(worker);
    RunWork<acquisition>(worker, wParam, lParam);
    EndScope(worker);
}

// lParam 1 reads the module positions after its state.
template <auto status, auto positions>
void OvraStatusTask(CMorvaThread& worker, std::int32_t wParam, std::int32_t lParam) {
    RunWork<status>(worker, wParam, lParam);
    if (lParam != 0) RunWork<positions>(worker, wParam, lParam);
}

template <auto read>
void ReadTerminalTask(CMorvaThread& worker, std::int32_t timeoutMs, std::int32_t lParam) {
    if constexpr (!std::is_null_pointer_v<decltype(read)>)
        ReadTerminalReplies(worker, read, timeoutMs, lParam);
}
