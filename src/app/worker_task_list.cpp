// Every request the worker thread understands, one row each: the request and its task.
// A task whose work is not built yet is nullptr (the request ends at once), or nullptr
// inside the frame the worker puts around that work (the frame's own steps still run).
#include <algorithm>

#include "link/cal_learn_job.h"
#include "link/cal_rm_run.h"
#include "link/corr_points.h"
#include "link/firmware_download.h"
#include "link/info_readout.h"
#include "link/pitch_comp.h"
#include "link/worker_task.h"
#include "link/worker_tasks.h"
#include "pages/axis/scope_acquisition.h"
#include "pages/tools/ovra_readout.h"
#include "pages/axis/encoder_readout.h"
#include "pages/io/hdi_readout.h"
#include "pages/tools/terminal_page.h"

namespace {

// clang-format off
constexpr WorkerTaskEntry kTasks[] = {
    {WM_TASK_MOVE_TO_CENTER, MoveToCenterTask},
    {WM_TASK_READ_INFO, ReadInfoTask<ReadControllerInfoTask>},
    {WM_TASK_READ_POSITIONS, ReadPositionsTask},
    {WM_TASK_READ_STATUS, ReadStatusTask},
    {WM_TASK_READ_SWITCHES, ReadSwitchesTask},
    {WM_TASK_READ_JOYSTICK, ReadJoystickTask},
    {WM_TASK_ABORT, AbortDriverCallTask},
    {WM_TASK_STOP_AXES, StopAxesTask},
    {WM_TASK_JOYSTICK, SwitchJoystickTask},
    {WM_TASK_POLL_AUTO_STATUS, PollAutoStatusTask},
    {WM_TASK_RUN_MEANDER, RunMeanderTask},
    {WM_TASK_RUN_POSLIST, RunPositionListTask},
    {WM_TASK_CALIBRATE, CalibrateTask<RunCalibration>},
    {WM_TASK_RANGE_MEASURE, RangeMeasureTask<RunRangeMeasure>},
    {WM_TASK_CAL_LEARN, RunCalLearnJob},
    {WM_TASK_READ_ENCODER_INFO, ReadEncoderInfoTask},
    {WM_TASK_READ_ENCODER_NOISE, ReadEncoderNoiseTask},
    {WM_TASK_READ_HDI_ANALOG, ReadAnalogHdiInfo},
    {WM_TASK_READ_HDI_DIGITAL, ReadDigitalHdiInfo},
    {WM_TASK_SERVICE_PRINT, ServicePrintTask},
    {WM_TASK_READ_TERMINAL, ReadTerminalTask<ReadTerminalReply>},
    {WM_TASK_FIRMWARE_UPDATE, FirmwareUpdateTask<FirmwareUpdateWork>},         // firmware download
    {WM_TASK_MULTI_FIRMWARE_UPDATE, FirmwareUpdateTask<MultiFirmwareUpdateWork>},   // firmware download, several
    {WM_TASK_SCOPE, ScopeTask<RunScopeAcquisition>},
    {WM_TASK_OVRA_STATUS, OvraStatusTask<ReadOvraStatus, ReadOvraPositions>},
    {WM_TASK_OVRA_POSITIONS, ReadOvraPositions},
    {WM_TASK_PITCH_COMP, PitchCompTask},
    {WM_TASK_CORR_CALIBRATE, CorrCalibrateTask},
    {WM_TASK_CORR_STEP, CorrStepTask},
    {WM_TASK_CORR_SET_POINT, CorrSetPointTask},
    {WM_TASK_EXIT, ExitTask},
    {WM_TASK_CHECK_SERIAL, CheckControllerTask},
};
// clang-format on

}  // namespace

std::span<const WorkerTaskEntry> WorkerTaskList() {
    return kTasks;
}

WorkerTask FindWorkerTask(WorkerMsgId id) {
    const auto* it = std::find_if(std::begin(kTasks), std::end(kTasks),
                                  [id](const WorkerTaskEntry& e) { return e.id == id; });
    return it == std::end(kTasks) ? nullptr : it->run;
}
