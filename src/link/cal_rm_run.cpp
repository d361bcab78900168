/*
 * Carries out calibration and range-measure runs on the worker thread. Both entry points hand the
 * button back to the page, set the sequence's special speeds with a put-back registered for the
 * normal ones, make sure autostatus is on, and then let RunSteps walk the four step masks. Before
 * a step moves, the run must still be allowed to go on, the joystick must be off and the
 * controller must have no blocking error. The done-axes atomics are written last, so a run ended
 * early by an error or a stop leaves them as they were.
 */
#include "link/cal_rm_run.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/main_window_ids.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/run_put_back.h"
#include "link/unit_gate.h"
#include "link/worker_ui.h"
#include "platform/ui/dialog.h"
#include "platform/ui/prompter.h"
#include "platform/ui/ui_thread.h"
#include "sync/error_texts.h"
#include "sync/reply_patterns.h"
#include "texts/text_tables.h"

std::atomic<int> g_CalRmDoneAxes{0};
std::atomic<int> g_CalDoneAxes{0};

namespace {

constexpr int kButtonCal = 1338;
constexpr int kButtonRm = 1339;
constexpr int kReplyTimeoutMs = 250;
// StepRefusal compares g_FirmwareVersion with this: from this value up the amplifier query is left
// out and the pending error alone decides.
constexpr double kFirstFirmwareWithoutAmpCheck = 1.56995;
// Driver results that leave the joystick off all the same.
constexpr int kErrNotExecuted = 4006;
constexpr int kErrTimeout = 4007;
constexpr int kErrAmplifiersOff = 129;
constexpr int kErrLimitSwitchHit = 2;
constexpr int kErrCalibrationPending = 91;
constexpr int kCodeAmplifiers = 29;
constexpr int kCodeStopSignal = 27;
constexpr int kCodeNoReply = -1;
constexpr std::size_t kTextAmplifiersOff = 10;
constexpr std::size_t kTextStopSignal = 11;
constexpr std::size_t kTextNoReply = 12;
constexpr std::size_t kMaxErrorText = 127;

// Tells RunSteps which motion command to send and which sequence to follow. The steps pointer is
// borrowed and must lead to four masks that outlive the run.
struct RunKind {
    bool calibration;
    const int* steps;
};

// Runs on the worker, so the change is posted; the page may be gone when the post is handled,
// hence the null test inside.
void EnableRunButton(bool calibration) {
    CMorvaThread::PostToUi([calibration](WorkerUi& windows) {
        if (ui::Dialog* page = windows.window(WorkerTarget::ManualMovePage))
            page->enableItem(calibration ? kButtonCal : kButtonRm, true);
    });
}

// The normal speeds of the axes, in the unit the controller uses for each (an axis whose
// unit it does not give is left alone).
bool RestoreRunSpeeds(int axes) {
    const ManualMoveSettings& s = g_ManualMoveSettings;
    // The put-back runs at the end of the run, when the driver may already be gone.
    if (g_Driver == nullptr) return false;
    // Becomes false once one command is refused. The driver call stands left of the && so that
    // later axes still get their speeds after a failure.
    bool taken = true;
    UnitSend send;
    for (int i = 0; i < g_AxisCount && i < 4; ++i) {
        // Bit i stands for axis i, while the driver counts axes from 1: a mask of 5 restores
        // driver axes 1 and 3.
        if ((axes & (1 << i)) == 0) continue;
        const std::optional<int> unit = send.ControllerUnitForSend(i);
        if (!unit) continue;
        const AxisParams& p = g_AxisParams[i];
        if (s.UseCalRmVel != 0) {
            if (const auto v = ControllerVelocity(*unit, p, p.Vel))
                taken = g_Driver->TVQ_SetVelSingleAxis(i + 1, *v) == 0 && taken;
        }
        if (s.UseCalRmAccel != 0) {
            if (const auto a = ControllerAcceleration(*unit, p, p.Accel))
                taken = g_Driver->TVQ_SetAccelSingleAxis(i + 1, *a) == 0 && taken;
        }
    }
    return taken;
}

// The sequence's speeds, the velocity in the unit the controller uses for the axis; an
// axis whose unit the controller does not give keeps its speeds. Every axis of the
// sequence, selected or not, gets its normal speeds back however the run ends.
void SetCalRmSpeeds(const int steps[4], RunPutBack& putBack) {
    const ManualMoveSettings& s = g_ManualMoveSettings;
    if (g_AxisParams[0].ExtMode != 0 || (s.UseCalRmVel == 0 && s.UseCalRmAccel == 0)) return;
    const int axes = SequenceAxes(steps);
    // Registered before the first special speed goes out, so a run that ends halfway is covered
    // too. The mask is captured by value because this function has returned by then.
    putBack.Set([axes] { return RestoreRunSpeeds(axes); });
    UnitSend send;
    for (int i = 0; i < g_AxisCount && i < 4; ++i) {
        if ((axes & (1 << i)) == 0) continue;
        const std::optional<int> unit = send.ControllerUnitForSend(i);
        if (!unit) continue;
        // ACal goes out as stored; only the velocity below is converted.
        if (s.UseCalRmAccel != 0) g_Driver->TVQ_SetAccelSingleAxis(i + 1, s.ACal[i]);
        if (s.UseCalRmVel == 0) continue;
        if (const auto v = ControllerVelocity(*unit, g_AxisParams[i], s.VCal[i]))
            g_Driver->TVQ_SetVelSingleAxis(i + 1, *v);
    }
}

// A failed query counts as -1, not as 0, so autostatus is switched on only when the controller
// really reports it off.
void EnsureAutoStatusForCalibration() {
    int mode = -1;
    if (g_Driver->TVQ_GetAutoStatus(&mode) != 0) mode = -1;
    if (mode == 0) g_Driver->TVQ_SetAutoStatus(1);
}

// Same aim as for the calibration, but asked by text command; a failed or empty reply leaves the
// mode alone.
void EnsureAutoStatusForRangeMeasure() {
    char reply[128] = {};
    if (g_Driver->TVQ_SendString("?autostatus\r", reply, 127, 1, kReplyTimeoutMs) != 0 || reply[0] == '\0')
        return;
    if (OneInt(reply) == 0) g_Driver->TVQ_SetAutoStatus(1);
}

// Sets the four joystick speeds to zero. Two driver errors are accepted as they are; after another
// error the speeds are read back, and the joystick counts as off only if they are all exactly 0.
// The -1 start values keep an axis the driver did not fill in from passing as stopped.
bool JoystickOff() {
    const int r = g_Driver->TVQ_SetDigJoySpeed(0.0, 0.0, 0.0, 0.0);
    if (r == 0 || r == kErrNotExecuted || r == kErrTimeout) return true;
    double speeds[4] = {-1.0, -1.0, -1.0, -1.0};
    if (g_Driver->TVQ_GetDigJoySpeed(&speeds[0], &speeds[1], &speeds[2], &speeds[3]) != 0) return false;
    for (double speed : speeds) {
        if (speed != 0.0) return false;
    }
    return true;
}

// The controller's pending error as the run judges it: 0 when it may go on.
int PendingError(bool calibration) {
    int code = -1;
    // A query that fails puts its own error in place of the code, so a broken link refuses the
    // step as well.
    if (const int r = g_Driver->TVQ_GetError(&code); r != 0) code = r;
    if (code == kErrLimitSwitchHit) return 0;
    if (calibration && code == kErrCalibrationPending) return 0;
    return code;
}

// The code that refuses the step, 0 when it may start.
int StepRefusal(bool calibration) {
    const int code = PendingError(calibration);
    // A pending error wins over the amplifier state, which is then not asked for.
    if (code != 0 || g_FirmwareVersion >= kFirstFirmwareWithoutAmpCheck) return code;
    int on = 1;
    if (const int r = g_Driver->TVQ_GetPowerAmplifier(&on); r != 0) return r;
    return on == 0 ? kErrAmplifiersOff : 0;
}

// Three codes have their own row in the translated status texts; the others, including the refusal
// for switched-off amplifiers, get their text from GetErrorText.
std::string RunErrorText(int code, int language) {
    switch (code) {
        case kCodeAmplifiers:
            return g_TextEtsStatus.at(language, kTextAmplifiersOff);
        case kCodeStopSignal:
            return g_TextEtsStatus.at(language, kTextStopSignal);
        case kCodeNoReply:
            return g_TextEtsStatus.at(language, kTextNoReply);
        default: {
            char text[kMaxErrorText + 1] = {};
            GetErrorText(text, static_cast<int>(kMaxErrorText), code);
            return text;
        }
    }
}

// The box waits for the user; the worker waits with it unless it is told to exit.
void ShowRunError(CMorvaThread& worker, int code, bool calibration) {
    ui::callOnUiThread(
        [code, calibration] {
            ui::MessageRequest box;
            // A range measure takes its status texts from language row 0 whatever g_Language says;
            // only the calibration follows the user's language.
            box.text = RunErrorText(code, calibration ? g_Language : 0);
            box.caption = "Error!";
            box.icon = ui::Icon::Error;
            ui::prompter().messageBox(box);
        },
        worker.m_bExit);
}

bool RunCanGoOn(const CMorvaThread& worker) {
    return worker.NotStopped() && g_Connected != 0 && g_Driver != nullptr;
}

// The steps of the sequence that hold requested axes; false when an error ended the run.
bool RunSteps(CMorvaThread& worker, const RunKind& kind, int mask) {
    for (int step = 0; step < 4; ++step) {
        // Keeps the sequence's order but drops axes that were not requested: steps 4, 3, 0, 0 with
        // mask 5 run axis bit 4 first, then bit 1.
        const int axes = kind.steps[step] & mask;
        if (axes == 0) continue;
        if (!RunCanGoOn(worker)) return false;
        // The abort flag is read after JoystickOff, which talks to the controller and gives an
        // abort time to arrive; no motion starts then.
        if (!JoystickOff() || worker.m_bAbort.load() != 0) continue;
        if (const int code = StepRefusal(kind.calibration); code != 0) {
            ShowRunError(worker, code, kind.calibration);
            return false;
        }
        if (kind.calibration)
            g_Driver->TVQ_CalibrateEx(axes);
        else
            g_Driver->TVQ_RMeasureEx(axes);
    }
    return true;
}

// After a calibration the position display shows encoder values again when it did.
void RestoreEncoderDisplay() {
    auto setBox = [](bool on) {
        CMorvaThread::PostToUi([on](WorkerUi& windows) {
            if (ui::Dialog* main = windows.window(WorkerTarget::MainWindow)) main->check(IDC_ENCODER, on);
        });
    };
    if (g_Settings.ShowEncPos == 0) {
        setBox(false);
        g_Driver->TVQ_SendString("!encpos 0\r", nullptr, 0, 0, kReplyTimeoutMs);
        return;
    }
    char reply[128] = {};
    if (g_Driver->TVQ_SendString("?enc\r", reply, 127, 1, kReplyTimeoutMs) != 0) return;
    // A single 1 anywhere in the reply is enough: "0 1 0" switches the encoder display on, "0 0 0"
    // leaves it untouched.
    if (std::strchr(reply, '1') == nullptr) return;
    setBox(true);
    g_Driver->TVQ_SendString("!encpos 1\r", nullptr, 0, 0, kReplyTimeoutMs);
}

bool ManualMovePageExists(const CMorvaThread& worker) {
    return worker.m_pMainDlg != nullptr && worker.m_pMainDlg->window(WorkerTarget::ManualMovePage) != nullptr;
}

}  // namespace

int SequenceAxes(const int steps[4]) {
    return steps[0] | steps[1] | steps[2] | steps[3];
}

std::optional<double> ControllerVelocity(int unit, const AxisParams& axis, double velocity) {
    if (unit == 9 || unit == 10) return velocity;
    if (axis.Pitch == 0.0) return std::nullopt;
    // With velocity 10, gear 2 and pitch 4 this gives 5 revolutions per second; unit 3 gets 5 /
    // 360, about 0.0139. The zero pitch is turned away above because it is the divisor.
    const double revolutions = velocity * axis.Gear / axis.Pitch;
    return unit == 3 ? revolutions / 360.0 : revolutions;
}

std::optional<double> ControllerAcceleration(int unit, const AxisParams& axis, double acceleration) {
    if (unit != 3 && unit != 4) return acceleration;
    if (axis.Gear == 0.0) return std::nullopt;
    // Acceleration 10, pitch 4 and gear 2 give 10 * 4 * 0.001 / 2 = 0.02 for unit 4, and 0.02 /
    // 360 for unit 3. Here the gear is the divisor, so it must not be zero.
    const double perGear = acceleration * axis.Pitch * 0.001 / axis.Gear;
    return unit == 3 ? perGear / 360.0 : perGear;
}

void RunCalibration(CMorvaThread& worker, std::int32_t axisMask, std::int32_t) {
    EnableRunButton(true);
    // Has to live until the function returns, since it holds the put-back of the normal speeds
    // across the early returns below.
    RunPutBack speeds(worker);
    SetCalRmSpeeds(g_ManualMoveSettings.CalibStep, speeds);
    EnsureAutoStatusForCalibration();
    if (!RunSteps(worker, {true, g_ManualMoveSettings.CalibStep}, axisMask)) return;
    // Asked again after the steps because a stop during the last one is not seen by RunSteps; the
    // done masks then stay as the page left them.
    if (!worker.NotStopped() || !ManualMovePageExists(worker)) return;
    if (g_Connected != 0) RestoreEncoderDisplay();
    g_CalRmDoneAxes = axisMask;
    g_CalDoneAxes = axisMask;
}

void RunRangeMeasure(CMorvaThread& worker, std::int32_t axisMask, std::int32_t) {
    EnableRunButton(false);
    RunPutBack speeds(worker);
    SetCalRmSpeeds(g_ManualMoveSettings.RmStep, speeds);
    EnsureAutoStatusForRangeMeasure();
    if (!RunSteps(worker, {false, g_ManualMoveSettings.RmStep}, axisMask)) return;
    if (!worker.NotStopped() || !ManualMovePageExists(worker)) return;
    g_CalRmDoneAxes = axisMask;
}
