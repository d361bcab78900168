#include "link/cal_learn_pitch.h"

// The pitch measurement is not part of this program yet: nothing is measured.
int CalLearnMeasurePitch(CMorvaThread&, int, int) {
    return -1;
}

CalLearnPitch CalLearnPitchResult(int) {
    return {};
}
