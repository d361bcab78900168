#pragma once
// The pitch measurement of X and Y inside the Cal Learn job, and the results it leaves.
// The measurement itself belongs to the pitch compensation; these two functions are the
// only places the Cal Learn job and its store reach it.

class CMorvaThread;

// One pitch compensation result as the Cal Learn store writes it.
struct CalLearnPitch {
    int Valid = -1;  // the axis index once measured, -1 none
    double Length = 0.0;
    double Lin = 0.0;
    double Amp = 0.0;
    double Ph = 0.0;
    double GA = 0.0;
    double GP = 0.0;
};

// Runs one call of the pitch measurement on the worker: axis -1 prepares X and Y together,
// 0 or 1 measures X or Y (followUp 1 when Y follows); also -2 marks every record empty.
// Returns the axis's valid marker afterwards (-1 not measured).
int CalLearnMeasurePitch(CMorvaThread& worker, int axis, int followUp);

// The result of X (0) or Y (1) as it stands.
CalLearnPitch CalLearnPitchResult(int axis);
