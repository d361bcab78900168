#pragma once
// Read-backs of the simulator's journal for the waits of a move's end: the axes as they
// stood when the step that follows a move reached the controller. A wait that took another
// move's end for its own lets that step begin while the move's axes still run ('M').
#include <functional>
#include <string>
#include <vector>

#include "sim/server.h"

namespace move_end {

// A step that followed a move: its line and the axes' status characters when it arrived.
struct Step {
    std::string move;
    std::string line;
    std::string axes;
};

// For every line of the journal that is move, or move and its values after a blank ("!mor
// x" for "!mor x 1000"), the first later line that is a step (the lines a wait sends while
// the move runs, such as key polls, are none).
inline std::vector<Step> StepsAfter(const std::vector<sim::JournalEntry>& journal, const std::string& move,
                                    const std::function<bool(const std::string&)>& isStep) {
    std::vector<Step> steps;
    for (auto it = journal.begin(); it != journal.end(); ++it) {
        if (it->line != move && it->line.rfind(move + " ", 0) != 0) continue;
        for (auto next = it + 1; next != journal.end(); ++next) {
            if (!isStep(next->line)) continue;
            steps.push_back({it->line, next->line, next->axes});
            break;
        }
    }
    return steps;
}

// The first later line that starts with step ("" any line).
inline std::vector<Step> StepsAfter(const std::vector<sim::JournalEntry>& journal, const std::string& move,
                                    const std::string& step = {}) {
    return StepsAfter(journal, move, [step](const std::string& line) { return line.rfind(step, 0) == 0; });
}

// Whether none of the axes (bit 0 X to bit 3 A) moved when the step arrived.
inline bool AxesStopped(const Step& step, int axes) {
    for (std::size_t axis = 0; axis < step.axes.size() && axis < 4; ++axis)
        if ((axes & (1 << axis)) != 0 && step.axes[axis] == 'M') return false;
    return step.axes.size() >= 4;
}

}  // namespace move_end
