#pragma once
// The worker's calibration (CAL) and range-measure (RM) runs: the axes of the Manual Move
// page's CAL or RM sequence, one step after the other, with the sequence's special speeds.
#include <atomic>
#include <cstdint>
#include <optional>

#include "core/parameter_image.h"

class CMorvaThread;

// The axes of the last run that ended without abort, exit or error; the page clears them
// before it starts a run. Both runs set the first, the calibration also the second.
extern std::atomic<int> g_CalRmDoneAxes;
extern std::atomic<int> g_CalDoneAxes;

void RunCalibration(CMorvaThread& worker, std::int32_t axisMask, std::int32_t lParam);
void RunRangeMeasure(CMorvaThread& worker, std::int32_t axisMask, std::int32_t lParam);

// A velocity in the axis's units per second as the controller's velocity command takes
// it in the unit it uses for the axis (the unit gate's, link/unit_gate.h): motor
// revolutions per second (by degrees for unit 3), unchanged for units 9 and 10. nullopt
// when the axis has no pitch or gear to convert with.
std::optional<double> ControllerVelocity(int unit, const AxisParams& axis, double velocity);
// The acceleration command's value of an axis's own acceleration (m/s², or by degrees and
// revolutions for units 3 and 4) in the controller's unit; nullopt when the axis has no
// gear to convert with.
std::optional<double> ControllerAcceleration(int unit, const AxisParams& axis, double acceleration);
// The OR of a sequence's four step masks.
int SequenceAxes(const int steps[4]);
