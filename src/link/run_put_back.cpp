/*
 * Takes the stored step out before running it, so a second Run repeats nothing.
 */
#include "link/run_put_back.h"

#include "link/morva_thread.h"

bool RunPutBack::Run() {
    if (!step_) return true;
    const std::function<bool()> step = std::move(step_);
    step_ = nullptr;
    worker_.BeginPutBack();
    const bool taken = step();
    worker_.EndPutBack();
    return taken;
}
