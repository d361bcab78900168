#pragma once
// Pitch compensation: the spindle error of an axis measured against its encoder, a linear
// error along the travel and a periodic one that repeats once per motor revolution. The
// measurement runs in the worker thread; the Pitch Comp X+Y window and the Cal Learn job
// start it and read the results from PitchCompResult after WM_PITCHCOMP_DONE.
#include <array>
#include <atomic>
#include <cstdint>

#include "link/worker_ui.h"

class CMorvaThread;

// One axis's set of five controller values, with the travel length for the stage memory.
struct PitchCompRecord {
    int Valid = -1;       // the axis index while the record holds a result, else -1
    double Length = 0.0;  // travel in mm
    double Lin = 0.0;     // linear error, µm per 100 mm
    double Amp = 0.0;     // periodic error, µm peak to peak
    double Ph = 0.0;      // phase of the periodic error in revolutions
    double GA = 0.0;
    double GP = 0.0;
};

// X to A. Written by the worker only at the end of a measurement, read by the windows after
// WM_PITCHCOMP_DONE, which orders the two.
extern std::array<PitchCompRecord, 4> PitchCompResult;

// Marks the four records empty: Valid -1 and every value 0.
void ClearPitchCompResults();

// The Manual Move page's compromise setting: LIN x 0.9 and AMP x 0.707 at the end of a
// measurement. The Cal Learn job always measures with it.
extern std::atomic<int> g_PitchCompCompromise;

// The controller settings of one axis, kept between the save before a measurement and the
// restore after it. "Not read" values are never sent back.
struct PitchCompSavedParams {
    int SavedAxis = -1;
    int Resolution = -1;
    int Corr = -2;
    double CtrFF[2] = {-1.0, -1.0};
    int CtrD = -1;
    int CtrT = -1;
    double Twi = -1.0;
    int Ctr = -1;
    int EncPos = -1;
    double Vel = -1.0;
    int Dim = -1;
    int PitchCompCount = -1;
    double PitchCompValues[5] = {};
};
extern PitchCompSavedParams g_PitchCompSaved;

// save non-zero: reads and keeps the axis's settings (1), or 0 when the worker must exit.
// save 0: sends back what was read for that axis (1), also when the worker must exit (it
// is the measurement's put-back, link/run_put_back.h), or 0 when the saved axis is another
// one.
int SavePitchCompParams(CMorvaThread& worker, int save, int axis);

// Calibrates and range-measures X and Y where needed and moves both to the centre of their
// travel: 1 when done, 0 otherwise.
int PreparePitchCompXY(CMorvaThread& worker);

// Measures one axis (0 to 3) into its PitchCompResult record and reports WM_PITCHCOMP_DONE
// (wParam 0 done, -1 failed or refused, other: the controller's error; lParam the axis).
// followUp 1: another axis is measured right after, so a successful end reports nothing.
void MeasurePitchComp(CMorvaThread& worker, int axis, int followUp);

// Where the measurement reports: the Cal Learn window while the worker runs its job and the
// window is open, else the Manual Move page. Also sets the compromise for the Cal Learn job.
WorkerTarget PitchCompReportTarget(const CMorvaThread& worker);

// The worker's task of WM_TASK_PITCH_COMP: wParam -1 X and Y, 0 to 3 that axis alone.
void PitchCompTask(CMorvaThread& worker, std::int32_t wParam, std::int32_t lParam);

// ---- the arithmetic of the measurement, apart from the controller ----

inline constexpr int kPitchSamples = 50;

// The three positions of the difference readings: r - p, r - trunc(L / 2p) p, r - trunc(L / p) p.
std::array<double, 3> PitchDiffPositions(double rangeEnd, double length, double pitch);
// The base positions of the three sampling blocks: n p - 2p, n p, n p + 2p with n = trunc(L / 2p).
std::array<double, 3> PitchBlockBases(double length, double pitch);
// The slope per revolution from the three difference readings at positions a[0..2].
double PitchSlope(const std::array<double, 3>& d, const std::array<double, 3>& a, double pitch);

// The evaluation of one block of 50 samples.
struct PitchBlockResult {
    int iLo = -1;
    int iHi = -1;
    double rLo = 0.0;
    double rHi = 0.0;
    int c1 = -1;
    int c2 = -1;
    bool valid = false;  // zero crossings within 12 samples
    double amplitude = 0.0;
    double phase = 0.0;  // samples, 0 to below 50
};
PitchBlockResult EvaluatePitchBlock(const std::array<double, kPitchSamples>& samples);

// The combination of the three blocks and the slope into LIN (mm per 100 mm), AMP (mm) and
// PH (revolutions). valid false when no block could be evaluated (AMP and PH then 0).
struct PitchCompValues {
    bool valid = false;
    double lin = 0.0;
    double amp = 0.0;
    double ph = 0.0;
};
PitchCompValues CombinePitchBlocks(const std::array<PitchBlockResult, 3>& blocks, double slope, double pitch,
                                   double calibOffset, int axisDirection, bool compromise);

// The travel as it is stored: "%.2lf" with its last character cut (123.456 gives 123.4).
double PitchCompLength(double length);
