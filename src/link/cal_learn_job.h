#pragma once
// Cal Learn: the controller learns where the calibration switch of an axis lies within one
// encoder period and one motor period, per axis direction. The records the Cal Learn
// window and the worker's job share, the job and one calibration run of it.
//
// Masks: a task mask has bit n for axis n in direction 0 and bit n + 4 for direction 1; a
// test mask holds the encoder task mask in bits 0-7 and the motor task mask in bits 8-15;
// a pitch mask has bit 0 for X and bit 1 for Y.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>

class CMorvaThread;
namespace ui {
class Dialog;
}

// Written by the window before the job is posted, read by the worker and the window. The
// job's messages order the two threads; the atomics keep single cells clean meanwhile.
struct CalLearnJob {
    std::atomic<int> EncoderTasks{0};
    std::atomic<int> MotorTasks{0};
    std::atomic<int> PitchTasks{0};
    std::atomic<int> TestTasks{0};
    std::atomic<int> StoreSlot{-1};  // ETS slot 0-3, -1 none
    std::atomic<int> StoreInController{0};
    std::atomic<int> ForceEncRef{0};
    // The report: lines such as "Cal Learn X, dir 0 Enc Mot=OK  ". Only the thread the
    // job's messages hand it to touches it.
    std::string JobLog;
    std::atomic<int> CurrentDirection{-1};
    std::atomic<int> StepsLeft{0};
    std::atomic<int> PendingTasks{0};
    // 1 while the window exists and is shown: the worker reports nothing otherwise.
    std::atomic<int> WindowOpen{0};
};

// Learned positions of the runs of the axis and direction in progress, in counts of one
// period (encoder 65536, motor 16384 = four full steps).
struct CalLearnSamples {
    std::atomic<int> SampleCount{0};
    std::array<std::atomic<int>, 5> EncSamples{};
    std::array<std::atomic<int>, 5> MotSamples{};
};

// Reduced values in counts per [axis][direction], 0 = none.
struct CalLearnResults {
    int LrnEnc[4][2] = {};
    int LrnMot[4][2] = {};
};

extern CalLearnJob g_CalLearnJob;
extern CalLearnSamples g_CalLearnSamples;
extern CalLearnResults g_CalLearnResults;

// The Cal Learn window while it exists; set and cleared on the user-interface thread.
extern std::atomic<ui::Dialog*> g_CalLrnWindow;

// Controls of the window the job writes.
inline constexpr int kCalLrnStatus = 2169;
inline constexpr int kCalLrnReport = 2170;
inline constexpr int kCalLrnEncRef = 2240;

// The worker's task of WM_TASK_CAL_LEARN: learn passes, restore, pitch step, store, test
// passes, end; all parameters come from g_CalLearnJob.
void RunCalLearnJob(CMorvaThread& worker, std::int32_t wParam, std::int32_t lParam);

// One calibration run of the axis: tasks bit 0 encoder, bit 1 motor, bit 2 test. The new
// sample count (1-5) after success; 0 after a failure or with nothing to do; -1 when the
// encoder signal is unusable for a pure encoder learn run.
int CalLearnStep(CMorvaThread& worker, int axis, int tasks, int direction);

// Whether an encoder amplitude is usable for a learn run (both bounds accepted).
inline bool CalLearnAmplitudeUsable(int amplitude) {
    return amplitude >= 20 && amplitude <= 120;
}

// Reads "nn\r?encamp\r" (once more on failure; empty when that fails too) into four
// amplitudes, missing values 0.
std::array<int, 4> ReadEncoderAmplitudes();
