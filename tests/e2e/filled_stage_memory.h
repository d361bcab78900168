#pragma once
// The settings that fill slot 0 of the simulated controller with every group a stage-memory
// or correction read takes, for the tests that spoil one of its replies.
#include <string>
#include <vector>

namespace filled_stage {

// Brake, wheel, the descriptor set of X, temperature compensation on X, a 1D correction table
// on X and a 2D table.
inline const std::vector<std::string> kSlot0 = {
    "!etsbrakeen 0 1",
    "!etsbrake 0 1 0 2 0",
    "!etswvel 0 7",
    "!etswnumpos 0 6",
    "!etsxjjoyvel x 0 12.5",
    "!etssave 0 4528",
    "!etstempmode 0 1 0 0 0",
    "!etstempref 0 22.5 25 25 25",
    "!etstempadr 0 4A 0 0 0",
    // Temperature compensation of X alone.
    "!etssave 0 320",
    "!corrcount x 2",
    "!corrdata x 1 12",
    "!corrdata x 2 -35",
    "!corrsave x 2 0",
    "!account x 1",
    "!account y 1",
    "!acstart x -10",
    "!acdata 1 1 10 -20 30",
    "!acsave 0 0",
};

}  // namespace filled_stage
