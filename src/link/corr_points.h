#pragma once
// The one-dimensional correction acquisition: the record the Position Correction page and
// the worker's three jobs share (preparation, step to a point, measure a point), and the
// arithmetic of the values written into the controller's correction table.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CMorvaThread;

inline constexpr int kCorrMaxPoints = 500;

struct CorrAcquisitionRecord {
    double StepSize = -1.0;  // mm between two scale markers; not positive: not specified
    std::int32_t PointIndex = -1;
    std::int32_t HighestIndex = -1;
    std::int32_t LastSetIndex = -1;
    std::int32_t Axis = -1;
    double PossibleLength = -1.0;
    // The position of each point in mm as its Set Point measured it; [0] is the start.
    std::array<double, kCorrMaxPoints> Measured{};
    // Whether a Set Point measured the point: kept apart from its value, which may be any
    // position.
    std::array<bool, kCorrMaxPoints> PointSet{};
    std::int32_t PageState = -1;
    std::int32_t CalAndRm = 1;
    std::int32_t StageMode = 1;
    char InspectorName[32] = "Kelvane";
    std::int32_t PollWanted = 1;
    std::int32_t SavedCalMode = -1;
    std::int32_t SavedDimension = -1;
    std::int32_t SavedSetupAxis = -1;
    std::array<double, kCorrMaxPoints> CorrValues{};
    std::int32_t CorrCount = 0;
    std::int32_t CorrStatus = 0;
    double CorrDist = 0.0;
    double CorrScal = 0.0;
    std::int32_t NewCorrection = 0;
    std::int32_t CheckOnly = 0;
    std::int32_t RetryCalibrate = 0;
    std::int32_t HintsShown = 0;
    char DateText[40] = "";
    // Axis whose active correction a New Correction switched off, to be switched on again
    // when the acquisition ends without writing a table; -1 none.
    std::int32_t SavedCorrAxis = -1;
    // The page posted a preparation that has not answered yet.
    std::int32_t PreparationPosted = 0;
};

// Shared by the page and the jobs without a lock: the page disables every control that
// starts a job or changes the index until the job's answer has come.
extern CorrAcquisitionRecord CorrAcquisition;

inline constexpr int kCorrActive = 4;  // "?corrst": the correction is on
inline constexpr int kCorr2D = 0x20;   // "?corrst": a 2D correction is present

// The worker's jobs (wParam the axis; lParam the move mask, the direction, 0).
void CorrCalibrateTask(CMorvaThread& worker, std::int32_t axis, std::int32_t mask);
void CorrStepTask(CMorvaThread& worker, std::int32_t axis, std::int32_t direction);
void CorrSetPointTask(CMorvaThread& worker, std::int32_t axis, std::int32_t lParam);

// The preparation: correction off or on, CAL/RM and moves of the mask, the usable travel,
// the correction status and the backup of the existing table. 1 done, 0 failed.
int CalibrateForCorrection(CMorvaThread& worker, int mask);
// The backup written by the last preparation; empty when none was written (also when the
// file could not be created).
std::string CorrBackupPath();

// ---- arithmetic ----

// The highest point index for a travel: length / step toward zero, at most 499.
int CorrHighestIndex(double length, double step);
// A measured point lies within a third of a step of its place.
bool CorrPointNear(double position, double start, int index, double step);
// The points 0 to lastSet that no Set Point measured (a Set Point refused or failed leaves
// its point not measured), in order.
std::vector<int> CorrPointsNotSet(const std::array<bool, kCorrMaxPoints>& pointSet, int lastSet);
// The correction values of the points 0 to lastSet in correction units, clipped to
// ±32767; clipped tells whether any was.
struct CorrValuesResult {
    std::array<double, kCorrMaxPoints> values{};
    bool clipped = false;
};
CorrValuesResult ComputeCorrValues(const std::array<double, kCorrMaxPoints>& measured, int lastSet,
                                   double step, double scal);
// The delta for point i of an existing table (point distance dist), interpolated in the
// measured values.
double CorrDelta(int i, double dist, double start, double step,
                 const std::array<double, kCorrMaxPoints>& values, int lastSet);
// How many points with the value 0 come before the start position in a new table.
int CorrLeadingPoints(double start, double step);
// The inspector's name without blanks (at most 31 characters), and the table name sent.
std::string CorrInspectorName(const std::string& text);
std::string CorrTableName(const std::string& inspector);
// A step size as the page shows it: six decimals without trailing zeros, at least four.
std::string FormatCorrStep(double step);
