#pragma once
// The oscilloscope's run on the worker thread: the query of the chosen signal sent again
// and again, spaced by at least the sampling interval, in a distance run together with a
// relative move of the axis, each reply stamped and stored for the page.
#include <cstdint>
#include <string>

class CMorvaThread;

// The task body of WM_TASK_SCOPE: wParam the signal (bits 0-7), plus kScopeDistanceMode
// for a distance run; lParam the sampling interval in milliseconds.
void RunScopeAcquisition(CMorvaThread& worker, std::int32_t wParam, std::int32_t lParam);

// One reply read as numbers for a signal of traces traces whose single value, for
// position above 0, is that number of the reply.
struct ScopeReply {
    bool data = false;  // false: a reply without data
    int traces = 0;     // values stored
    double value[3] = {};
    bool hasState = false;
    int state = 1;
    int numbers = 0;  // numbers read
};
ScopeReply ParseScopeReply(const char* reply, int traces, int position, double firmware);

// The relative move of a distance run, "mor x1.5" for axis 0 and 1.5: six decimals with
// trailing zeros and then a trailing point removed; no line end.
std::string ScopeMoveCommand(int axis, double distance);
