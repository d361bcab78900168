#pragma once
// The oscilloscope's sample store, shared by the worker thread, which fills it during a
// run, and the page, which draws and saves it. There is no lock: the worker writes a
// sample's entries first and then publishes the new count, and the page reads entries
// only below the count it sees.
#include <atomic>

struct ScopeBuffer {
    static constexpr int kCapacity = 8192;
    // Samples a run keeps at most: the store's last place stays unused.
    static constexpr int kMaxSamples = kCapacity - 1;

    std::atomic<int> SampleCount{0};
    std::atomic<int> TraceCount{1};
    double Trace1[kCapacity] = {};
    double Trace2[kCapacity] = {};
    double Trace3[kCapacity] = {};
    // 1 motor running, 0 standing, -1 data after the move.
    int State[kCapacity] = {};
    // Time of the sample's query in 0.1 ms since the run's base.
    int Stamp[kCapacity] = {};
};

// Set by the page at START: the run drops samples taken while the motor runs.
extern std::atomic<int> SettlingActive;
// The closed-loop target window read at the start of a settling run, 0 when none.
extern std::atomic<double> ScopeTargetWindow;
