#pragma once
// The Cal Learn window's task settings and the cells it shares with the worker's job. For
// now the one cell the rest of the program reads; the window and its job add the others.
#include <atomic>

struct CalLearnTask {
    // 1 while the Cal Learn window exists and shows the progress of its job.
    static std::atomic<int> WindowOpen;
};
