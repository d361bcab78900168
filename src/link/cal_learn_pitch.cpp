#include "link/cal_learn_pitch.h"

#include "link/pitch_comp.h"

// The Cal Learn job runs the pitch compensation's own measurement; its reports reach the
// Cal Learn window (PitchCompReportTarget) and its results stay in PitchCompResult.
int CalLearnMeasurePitch(CMorvaThread& worker, int axis, int followUp) {
    if (axis == -2) {
        ClearPitchCompResults();
        return -1;
    }
    if (axis == -1) return PreparePitchCompXY(worker) != 0 ? 0 : -1;
    if (axis < 0 || axis > 3) return -1;
    MeasurePitchComp(worker, axis, followUp);
    return PitchCompResult[static_cast<std::size_t>(axis)].Valid;
}

CalLearnPitch CalLearnPitchResult(int axis) {
    if (axis < 0 || axis > 3) return {};
    const PitchCompRecord& r = PitchCompResult[static_cast<std::size_t>(axis)];
    return {r.Valid, r.Length, r.Lin, r.Amp, r.Ph, r.GA, r.GP};
}
