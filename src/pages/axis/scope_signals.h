#pragma once
// The oscilloscope's vocabulary: the 69 controller signals it samples, with the query
// the worker sends for a sample, how many traces a sample holds, which number of a reply
// a single-trace signal takes, when a signal is offered and how the plot scales it.
// The index of a signal is stored in the settings file: the order never changes.
#include <string>
#include <vector>

inline constexpr int kScopeSignalCount = 69;
// Entry of g_TextScopeSignals with the word of the page's date line.
inline constexpr int kScopeDateEntry = 70;
// The signal whose runs with settling read the closed-loop target window first.
inline constexpr int kScopeTargetWindowSignal = 2;

// How the traces of a signal are shared out over the plot's scales.
struct ScopeScaleClass {
    bool dualScale = false;  // trace 2 on a scale of its own, around the plot's middle
    bool separate2 = false;  // trace 2 on the separate scale
    bool separate3 = false;  // trace 3 on the separate scale
};

// True when the connected controller offers the signal.
bool ScopeSignalOffered(int signal);
// The page's signal list: the name in the current language, or "-" when not offered.
std::vector<std::string> ScopeSignalList();
// The query of a signal for an axis (0-3) with the controller's firmware; empty for an
// unknown signal, or an axis signal whose axis the controller lacks.
std::string ScopeQuery(int signal, int axis, double firmware);
// 1, 2 or 3; the motor-current groups hold three traces with a three-phase motor.
int ScopeTraceCount(int signal);
// 0 for the first numbers of a reply, else the number (1-3) a single-trace signal takes.
int ScopeValuePosition(int signal);
ScopeScaleClass ScopeScales(int signal);
// The signal's unit; "*" becomes the unit name of the axis's position unit (empty for a
// unit the program does not name).
std::string ScopeSignalUnit(int signal, int axis);
