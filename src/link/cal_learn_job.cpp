/*
 * Runs the calibration-learning job on a worker thread: learn passes over the axes, pitch
 * measurement, storing by the window, then test passes, in that order. Learn and test passes take
 * their work from the bit mask PendingTasks, clear a bit, set the axis up and make up to five
 * calibration runs through RunSteps and CalLearnStep. Job state, samples and log text are globals,
 * so two jobs must not run at once. The window belongs to the user-interface thread and may close
 * during the job, so it is reached through posted calls and messages.
 */
#include "link/cal_learn_job.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/controller_units.h"
#include "core/parameter_image.h"
#include "link/cal_learn_pitch.h"
#include "link/controller_exchange.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/run_put_back.h"
#include "link/unit_gate.h"
#include "pages/tools/manual_move_page.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_thread.h"
#include "sync/reply_patterns.h"

CalLearnJob g_CalLearnJob;
CalLearnSamples g_CalLearnSamples;
CalLearnResults g_CalLearnResults;
std::atomic<ui::Dialog*> g_CalLrnWindow{nullptr};

namespace {

constexpr char kUpper[] = "XYZA";
constexpr char kLower[] = "xyza";
constexpr int kReplySize = 63;
constexpr int kSetupTimeoutMs = 250;
constexpr int kMoveOffTimeoutMs = 10000;
constexpr int kFirstCalTimeoutMs = 60000;
constexpr int kCalTimeoutMs = 20000;
constexpr int kPositionTimeoutMs = 300;
constexpr int kEndPauseMs = 50;
constexpr int kRunError = 999;
constexpr int kLearnSum = 15;  // five successful runs return 1 to 5
constexpr int kTaskEncoder = 1;
constexpr int kTaskMotor = 2;
constexpr int kTaskTest = 4;
constexpr double kMotorCountsPerRev = 16384.0;  // 2^14 counts = four full steps

bool WindowOpen() {
    return g_CalLearnJob.WindowOpen.load() != 0;
}

std::string Format(const char* format, char letter) {
    char text[96];
    std::snprintf(text, sizeof text, format, letter);
    return text;
}

std::string Format(const char* format, char letter, int value) {
    char text[96];
    std::snprintf(text, sizeof text, format, letter, value);
    return text;
}

// True when the driver call succeeded; the reply is empty otherwise.
bool Exchange(const std::string& command, std::string& reply, int timeoutMs) {
    // The buffer is zeroed and one byte longer than the driver is told, so a reply of the full 63
    // characters still ends in a zero.
    char buffer[kReplySize + 1] = {};
    const bool ok = g_Driver->TVQ_SendString(command.c_str(), buffer, kReplySize, 1, timeoutMs) == 0;
    reply = ok ? buffer : "";
    return ok;
}

bool Command(const std::string& command) {
    return g_Driver->TVQ_SendString(command.c_str(), nullptr, 0, 0, kSetupTimeoutMs) == 0;
}

bool ReadOneInt(const std::string& reply, int& value) {
    const std::optional<int> read = OneInt(reply);
    // value keeps what the caller put there when the reply is not one integer, so callers preset
    // it.
    if (read) value = *read;
    return read.has_value();
}

// Control writes of the job, carried out on the user-interface thread while the window
// is there.
void SetWindowText(int id, std::string text) {
    if (!WindowOpen()) return;
    ui::postCall([id, text = std::move(text)] {
        // The pointer is loaded again on the user-interface thread, because the window may have
        // closed between posting and running. The text is moved into the call, which can run after
        // the caller's string is gone.
        if (ui::Dialog* window = g_CalLrnWindow.load()) window->setItemText(id, text);
    });
}

void ClearTestField(int id) {
    if (!WindowOpen()) return;
    ui::postCall([id] {
        ui::Dialog* window = g_CalLrnWindow.load();
        if (window == nullptr) return;
        window->setItemText(id, "");
        window->enableItem(id, true);
    });
}

void Status(const std::string& text) {
    SetWindowText(kCalLrnStatus, text);
}

void Append(const std::string& text) {
    g_CalLearnJob.JobLog += text;
}

void ShowReport() {
    SetWindowText(kCalLrnReport, g_CalLearnJob.JobLog);
}

void PostToWindow(unsigned id, ui::WParam wParam, ui::LParam lParam) {
    if (WindowOpen()) ui::postMessage(g_CalLrnWindow.load(), id, wParam, lParam);
}

// The window handles the message before the worker goes on; gives up when the worker
// must exit.
void SendToWindow(CMorvaThread& worker, unsigned id, ui::WParam wParam, ui::LParam lParam) {
    // Unlike PostToWindow, this waits for the handler, so the samples of a finished axis stay
    // unchanged while the window deals with them; the next axis resets their count.
    if (!WindowOpen()) return;
    ui::callOnUiThread(
        [=] {
            if (ui::Dialog* window = g_CalLrnWindow.load()) ui::sendMessage(window, id, wParam, lParam);
        },
        worker.m_bExit);
}

std::string SetUpCommand(int axis, int direction) {
    // For axis 1 and direction 1 the commands are "!enc y 0", "!axisdir y 1" and "?err". The
    // question comes last so that its answer covers the settings before it.
    char text[64];
    std::snprintf(text, sizeof text, "\r!enc %c 0\r!axisdir %c %d\r?err\r", kLower[axis], kLower[axis],
                  direction);
    return text;
}

// Sends the direction set-up; true when the controller took it ("?err" answered 0).
bool SetUpDirection(int axis, int direction) {
    std::string reply;
    int error = -1;
    return Exchange(SetUpCommand(axis, direction), reply, kSetupTimeoutMs) && ReadOneInt(reply, error) &&
           error == 0;
}

std::string DirectionsCommand(const char* prefix) {
    // The put-back calls build this text when they run, not when they are set, so they send the
    // directions the image holds at that moment.
    char text[96];
    std::snprintf(text, sizeof text, "%s%d %d %d %d\r", prefix, g_AxisParams[0].AxisDirection,
                  g_AxisParams[1].AxisDirection, g_AxisParams[2].AxisDirection,
                  g_AxisParams[3].AxisDirection);
    return text;
}

// Callers pass 5, because CalLearnStep knows the first run by StepsLeft being 4. The direction of
// -1 keeps RunSteps from making a run until the caller has chosen one.
void ResetAxisRun(int tasksLeft) {
    g_CalLearnJob.StepsLeft = tasksLeft;
    g_CalLearnJob.CurrentDirection = -1;
    g_CalLearnSamples.SampleCount = 0;
}

// Runs the remaining calibration runs of the axis; the sum of their results.
int RunSteps(CMorvaThread& worker, int axis, int tasks, int direction) {
    // StepsLeft is lowered before the run, so CalLearnStep sees 4 on the first of five. Five good
    // runs return 1 + 2 + 3 + 4 + 5 = 15, which is kLearnSum. A run that returns 0 or -1 does not
    // advance the sample count, so the later results are smaller as well and the sum stays below
    // 15.
    int sum = 0;
    while (g_CalLearnJob.StepsLeft > 0) {
        --g_CalLearnJob.StepsLeft;
        if (g_CalLearnJob.CurrentDirection < 0 || !worker.NotStopped()) break;
        sum += CalLearnStep(worker, axis, tasks, direction);
    }
    return sum;
}

// One learn pass over the four axes; the first pending direction of each.
void LearnPass(CMorvaThread& worker) {
    CalLearnJob& job = g_CalLearnJob;
    Status("Executing Cal Learn...");
    for (int axis = 0; axis < 4; ++axis) {
        ResetAxisRun(5);
        const int pending = job.PendingTasks;
        int direction = -1;
        // Bits 0 to 3 stand for direction 0 of the four axes, bits 4 to 7 for direction 1. With
        // 0x11 pending, this pass takes 0x01 and the next one 0x10, both for axis 0.
        if ((pending & (1 << axis)) != 0) {
            direction = 0;
        } else if ((pending & (0x10 << axis)) != 0) {
            direction = 1;
        } else {
            continue;
        }
        const int bit = (direction == 0 ? 1 : 0x10) << axis;
        // Cleared before the run, so an axis that fails is not taken up again by the next pass.
        job.PendingTasks = pending & ~bit;
        // PendingTasks is the union of the two masks, so the bit is looked up in each of them. If
        // both have it, the same five runs serve encoder and motor.
        const int tasks = ((job.EncoderTasks & bit) != 0 ? kTaskEncoder : 0) |
                          ((job.MotorTasks & bit) != 0 ? kTaskMotor : 0);
        const std::string text =
            Format(direction == 0 ? "Cal Learn %c, dir 0" : "Cal Learn %c, dir 1", kUpper[axis]);
        Status(text);
        Append(text);
        job.CurrentDirection = direction;
        int result = 0;
        // result stays 0 when the job is stopped or the controller refuses the direction, and the
        // axis is then logged as an error.
        if (worker.NotStopped() && SetUpDirection(axis, direction))
            result = RunSteps(worker, axis, tasks, direction);
        if (result == kLearnSum) {
            SendToWindow(worker, WM_CALLRN_PROGRESS, axis, direction);
            Append("=OK  ");
        } else {
            Append("=Error  ");
        }
        ShowReport();
    }
}

void AppendPitchResult(int valid, int axis) {
    // valid is an axis number and not a truth value: 0 means success for X but failure for Y.
    Append(valid == axis ? "=OK  " : "=Error  ");
}

// Measures X or Y unless the job is stopped; the axis's valid marker afterwards.
int MeasurePitch(CMorvaThread& worker, int axis, int followUp) {
    Status(axis == 0 ? "PitchComp X" : "PitchComp Y");
    Append(axis == 0 ? "PitchComp X" : "PitchComp Y");
    if (!worker.NotStopped()) return CalLearnPitchResult(axis).Valid;
    return CalLearnMeasurePitch(worker, axis, followUp);
}

void PitchStep(CMorvaThread& worker) {
    // Bit 0 asks for X and bit 1 for Y. The caller has made sure that one of them is set, so the
    // single-axis branch below sees 1 or 2.
    const int tasks = g_CalLearnJob.PitchTasks & 3;
    Status("Pitch Compensation...");
    CalLearnMeasurePitch(worker, -2, 0);
    if (tasks == 3) {
        if (worker.NotStopped()) CalLearnMeasurePitch(worker, -1, 0);
        if (!worker.NotStopped()) PostToWindow(WM_PITCHCOMP_DONE, -2, 0);
        AppendPitchResult(MeasurePitch(worker, 0, 1), 0);
        if (!worker.NotStopped()) PostToWindow(WM_PITCHCOMP_DONE, -2, 0);
        AppendPitchResult(MeasurePitch(worker, 1, 0), 1);
        if (!worker.NotStopped()) PostToWindow(WM_PITCHCOMP_DONE, -2, 1);
    } else {
        const int axis = tasks == 1 ? 0 : 1;
        AppendPitchResult(MeasurePitch(worker, axis, 0), axis);
    }
    ShowReport();
}

// One kind of test. bit is the one for axis 0 and is shifted left by the axis: 0x100 becomes 0x400
// for axis 2. tasks goes to CalLearnStep, and text takes the axis letter. Result fields exist for
// X and Y, so TestAxis clears none for the other two axes.
struct TestChoice {
    int bit;
    int tasks;
    int direction;
    const char* text;
    int fieldX;
    int fieldY;
};

// Encoder dir 0, motor dir 0, encoder dir 1, motor dir 1: the first pending is taken.
constexpr TestChoice kTestChoices[] = {
    {0x1, kTaskTest | kTaskEncoder, 0, "Testing Cal Learn Enc %c, dir 0...", 2160, 2184},
    {0x100, kTaskTest | kTaskMotor, 0, "Testing Cal Learn Mot %c, dir 0...", 2162, 2186},
    {0x10, kTaskTest | kTaskEncoder, 1, "Testing Cal Learn Enc %c, dir 1...", 2161, 2185},
    {0x1000, kTaskTest | kTaskMotor, 1, "Testing Cal Learn Mot %c, dir 1...", 2163, 2187},
};

void ShowEncRef(int axis) {
    std::string reply;
    int value = 0;
    // A failed query clears the field, so that the value of the axis before does not stay on show.
    if (Exchange(Format("?encref %c\r", kLower[axis]), reply, kSetupTimeoutMs) && ReadOneInt(reply, value))
        SetWindowText(kCalLrnEncRef, Format("EncRef %c: %d\r", kUpper[axis], value));
    else
        SetWindowText(kCalLrnEncRef, "");
}

void TestAxis(CMorvaThread& worker, int axis) {
    CalLearnJob& job = g_CalLearnJob;
    ResetAxisRun(5);
    const bool force = job.ForceEncRef != 0;
    int saved = -1;
    std::string reply;
    if (force && Exchange(Format("nn\r?encref %c\r", kLower[axis]), reply, kSetupTimeoutMs)) {
        if (int value = 0; ReadOneInt(reply, value)) saved = value;
    }
    // The reference mode the test forces goes back however the test ends.
    RunPutBack encRef(worker);
    // Set before the mode is changed further down. A saved of -1 marks a mode that could not be
    // read, for which there is nothing to send back.
    if (force && saved >= 0) {
        encRef.Set([axis, saved] {
            std::string answer;
            return Exchange(Format("\r!encref %c %d\r", kLower[axis], saved), answer, kSetupTimeoutMs);
        });
    }
    const TestChoice* choice = nullptr;
    for (const TestChoice& c : kTestChoices) {
        // One test is taken per call. An axis with four tests pending needs four passes of the
        // loop in TestPasses.
        if ((job.PendingTasks & (c.bit << axis)) == 0) continue;
        choice = &c;
        job.PendingTasks = job.PendingTasks & ~(c.bit << axis);
        break;
    }
    if (choice == nullptr) {
        job.StepsLeft = 0;
    } else {
        Status(Format(choice->text, kUpper[axis]));
        if (axis < 2) ClearTestField(axis == 0 ? choice->fieldX : choice->fieldY);
        job.CurrentDirection = choice->direction;
        // With -1 the loop in RunSteps ends before its first run, so a refused direction leads to
        // no calibration move.
        if (!SetUpDirection(axis, choice->direction)) job.StepsLeft = -1;
        if (force) {
            const int mode = (choice->tasks & kTaskEncoder) != 0 ? 2 : 3;
            Exchange(Format("\r!encref %c %d\r", kLower[axis], mode), reply, kSetupTimeoutMs);
        }
    }
    ShowEncRef(axis);
    if (choice != nullptr) RunSteps(worker, axis, choice->tasks, choice->direction);
}

void TestPasses(CMorvaThread& worker) {
    CalLearnJob& job = g_CalLearnJob;
    // PendingTasks belonged to the learn passes until here. TestAxis clears bits in this copy and
    // leaves TestTasks as it was requested.
    job.PendingTasks = job.TestTasks.load();
    if (job.PendingTasks == 0) return;
    if (job.StoreSlot >= 0 && (job.MotorTasks | job.EncoderTasks) != 0) Command("nn\r!etsscan\r");
    // The tests set each axis's direction up for themselves: the image's go back.
    RunPutBack directions(worker);
    directions.Set([] { return Command(DirectionsCommand("!axisdir ")); });
    while (job.PendingTasks != 0 && worker.NotStopped()) {
        Status("Executing Test...");
        // After STOP the axes not yet begun are not set up any more.
        for (int axis = 0; axis < 4 && worker.NotStopped(); ++axis) TestAxis(worker, axis);
    }
}

// How the axis moves away from the switch before every run but the first, in the unit the
// controller uses for it (no move while it does not give its unit).
std::string MoveOffCommand(UnitSend& send, int axis) {
    // 1000 in units 1 and 10 corresponds to 1 in units 2 and 9, the same factor of 1000 that
    // EncoderPart applies. An unknown unit becomes -1 and falls to the default, a move of 0, so a
    // distance is not sent in a unit it was not meant for.
    switch (send.ControllerUnitForSend(axis).value_or(-1)) {
        case 1:
        case 10:
            return Format("!mor %c 1000\r", kLower[axis]);
        case 2:
        case 9:
            return Format("!mor %c 1\r", kLower[axis]);
        case 0:
            return Format("!mor %c %d\r", kLower[axis], g_CtrlParams.uSteps);
        default:
            return Format("!mor %c 0\r", kLower[axis]);
    }
}

bool QueryNumber(const char* format, int axis, double& value) {
    std::string reply;
    if (!Exchange(Format(format, kLower[axis]), reply, kPositionTimeoutMs)) return false;
    const std::optional<double> read = OneNumber(reply);
    if (read) value = *read;
    return read.has_value();
}

bool QueryCount(const char* format, int axis, int& value) {
    std::string reply;
    return Exchange(Format(format, kLower[axis]), reply, kPositionTimeoutMs) && ReadOneInt(reply, value);
}

// The run's error: 999 for a failure flag at the axis's place of the reply, else the
// driver's or the controller's error.
int CalibrationError(bool sent, const std::string& reply, int axis) {
    // The reply holds one character per axis, so axis 2 looks at reply[2]; the length is tested
    // first because a short reply has no such place. A flag there takes precedence over the
    // driver's error. A failed call, or an error that cannot be read, counts as 1, and 0 means
    // success.
    if (sent && reply.size() > static_cast<std::size_t>(axis) && (reply[axis] == 'E' || reply[axis] == 'T'))
        return kRunError;
    if (!sent) return 1;
    int error = 0;
    if (g_Driver->TVQ_GetError(&error) != 0) return 1;
    return error;
}

void EncoderPart(CMorvaThread& worker, int axis, int direction, bool learn, bool firstLearn, int n) {
    if (firstLearn) Append(" Enc");
    double value = 0.0;
    if (QueryNumber("?calpos %c\r", axis, value)) {
        const int dimension = PositionUnit(axis);
        // Units 2 and 9 are brought to the scale of the others: 1.5 becomes 1500.
        g_Dialog1.m_dCalPosEnc[axis] = dimension == 2 || dimension == 9 ? value * 1000.0 : value;
        // The last argument tells the window what has arrived: 10 or 11 for an encoder position,
        // 20 or 21 for a motor position, 0 or 1 for a learnt direction.
        PostToWindow(WM_CALLRN_PROGRESS, axis, 10 + direction);
    }
    int position = 0;
    if (learn && QueryCount("?callrnpos %c\r", axis, position)) {
        g_CalLearnSamples.EncSamples[n] = position;
        worker.PostToWindow(WorkerTarget::ManualMovePage, WM_CAL_PROGRESS, 0, position);
    }
}

void MotorPart(CMorvaThread& worker, int axis, int direction, bool learn, bool firstLearn, int n) {
    if (firstLearn) Append(" Mot");
    const AxisParams& p = g_AxisParams[axis];
    if (double value = 0.0; QueryNumber("?calposmot %c\r", axis, value)) {
        // With pitch 1 and 200 motor steps, 16384 counts are four full steps: 16384 * 4 * 1000 /
        // 16384 * 1 / 200 = 20. Without a step count the result is 0 and the division is avoided.
        const double um =
            p.MotorSteps != 0 ? value * 4 * 1000 / kMotorCountsPerRev * p.Pitch / p.MotorSteps : 0.0;
        g_Dialog1.m_dCalPosMot[axis] = um;
        PostToWindow(WM_CALLRN_PROGRESS, axis, 20 + direction);
    }
    int position = 0;
    if (learn && QueryCount("?callrnposmot %c\r", axis, position)) {
        worker.PostToWindow(WorkerTarget::ManualMovePage, WM_CAL_PROGRESS, 1, position);
        g_CalLearnSamples.MotSamples[n] = position;
    }
}

}  // namespace

std::array<int, 4> ReadEncoderAmplitudes() {
    std::string reply;
    // A failed question is asked once more. If no number can be read after that, the four
    // amplitudes are 0.
    if (!Exchange("nn\r?encamp\r", reply, kSetupTimeoutMs)) Exchange("nn\r?encamp\r", reply, kSetupTimeoutMs);
    std::array<int, 4> amplitudes{};
    if (IntList(reply, amplitudes) == 0) amplitudes = {};
    return amplitudes;
}

// Makes one calibration run and returns its number, 1 to 5. It returns -1 when the encoder was the
// sole task and its amplitude is not usable, and 0 when no run was possible or the run failed.
// SampleCount goes up at the very end, so the slot of a failed run is used again by the next.
int CalLearnStep(CMorvaThread& worker, int axis, int tasks, int direction) {
    CalLearnSamples& samples = g_CalLearnSamples;
    const int n = samples.SampleCount;
    if (n >= 5) {
        samples.SampleCount = 5;
        return 0;
    }
    if ((tasks & (kTaskEncoder | kTaskMotor)) == 0) return 0;
    const bool learn = (tasks & kTaskTest) == 0;
    // Makes the log name the encoder and motor parts once per axis and direction instead of five
    // times; tests add nothing to it.
    const bool firstLearn = learn && g_CalLearnJob.StepsLeft == 4;
    if ((tasks & kTaskEncoder) != 0) {
        const int amplitude = ReadEncoderAmplitudes()[axis];
        if (!CalLearnAmplitudeUsable(amplitude)) {
            samples.EncSamples[n] = 0;
            if (firstLearn) Append(amplitude < 20 ? " Enc=No Signal!" : " Enc=High Amplitude!");
            // Without the encoder, a learn run goes on for the motor, and the log then reads
            // "Enc=No Signal! Mot=OK", for example. An encoder test keeps its test flag, so it
            // still makes the run and ends with zeros for both parts.
            tasks &= ~kTaskEncoder;
            if ((tasks & (kTaskMotor | kTaskTest)) == 0) return -1;
        }
    }
    // Each run ends with its end-of-move line, which no question takes for its reply.
    std::string reply;
    if (n > 0) {
        UnitSend send;
        RunMove(MoveOffCommand(send, axis).c_str(), reply, kMoveOffTimeoutMs);
    }
    // The first run starts from wherever the axis stands and gets 60 s. Later ones start after the
    // short move off the switch and get 20 s.
    const int timeoutMs = n > 0 ? kCalTimeoutMs : kFirstCalTimeoutMs;
    const bool sent =
        RunMove(Format(learn ? "!callrn %c\r" : "!cal %c\r", kLower[axis]).c_str(), reply, timeoutMs) == 0;
    if (const int error = CalibrationError(sent, reply, axis); error != 0) {
        // Page and window are told before the abort flag is set, and the 0 returned keeps the sum
        // of the axis below kLearnSum.
        worker.PostToWindow(WorkerTarget::ManualMovePage, WM_CAL_PROGRESS, error, 0);
        SendToWindow(worker, WM_CALLRN_PROGRESS, axis, kCalLearnAborted);
        worker.m_bAbort = 1;
        return 0;
    }
    if ((tasks & kTaskEncoder) != 0) {
        EncoderPart(worker, axis, direction, learn, firstLearn, n);
    } else {
        // Zeros replace what an earlier run left, so a part that was not measured does not show an
        // old position.
        g_Dialog1.m_dCalPosEnc[axis] = 0.0;
        samples.EncSamples[n] = 0;
    }
    if ((tasks & kTaskMotor) != 0) {
        MotorPart(worker, axis, direction, learn, firstLearn, n);
    } else {
        g_Dialog1.m_dCalPosMot[axis] = 0.0;
        samples.MotSamples[n] = 0;
    }
    samples.SampleCount = n + 1;
    return n + 1;
}

void RunCalLearnJob(CMorvaThread& worker, std::int32_t, std::int32_t) {
    CalLearnJob& job = g_CalLearnJob;
    bool learned = false;
    job.PendingTasks = job.MotorTasks | job.EncoderTasks;
    {
        // The passes set each axis's encoder and direction up for themselves: the image's
        // directions go back however they end.
        RunPutBack directions(worker);
        directions.Set([] { return Command(DirectionsCommand("nn\r!enc 0 0 0 0\r!axisdir ")); });
        while (job.PendingTasks != 0 && worker.NotStopped()) {
            LearnPass(worker);
            learned = true;
        }
    }
    bool pitched = false;
    if ((job.PitchTasks & 3) != 0 && worker.NotStopped()) {
        PitchStep(worker);
        pitched = true;
    }
    // Storing needs something newly measured, a place to put it and an open window, since the
    // window does the work. SendToWindow holds the tests back until the message has been handled.
    if ((job.StoreSlot >= 0 || job.StoreInController != 0) && (learned || pitched) && worker.NotStopped() &&
        WindowOpen()) {
        Status("Storing Data...");
        SendToWindow(worker, WM_CALLRN_STORE, 0, 0);
    }
    TestPasses(worker);
    if (worker.m_bExit == 0) {
        Command("nn\r!a\r");
        std::this_thread::sleep_for(std::chrono::milliseconds(kEndPauseMs));
    }
    if (!WindowOpen()) return;
    SetWindowText(kCalLrnEncRef, "");
    ShowReport();
    // The stop state is asked again here, so a job stopped during its tests is also reported as
    // aborted.
    PostToWindow(WM_CALLRN_PROGRESS, worker.NotStopped() ? kCalLearnJob : 0,
                 worker.NotStopped() ? kCalLearnJob : kCalLearnAborted);
}
