// CPU time the program spends per second while the oscilloscope samples the simulated
// controller at 1 ms or at 110 ms (the first argument; main window, page drawing, worker
// and driver), as a share of one core. The simulator runs in a process of its own. Prints
// one figure; not a test.
#include <algorithm>
#include <cstdlib>

#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "core/settings.h"
#include "link/morva_thread.h"
#include "link/worker_messages.h"
#include "pages/axis/scope_page.h"
#include "program_on_sim.h"

namespace {

int Measure(int argc, char** argv, int intervalMs, double target) {
    const auto ready = [intervalMs](CKelvaneDlg& dlg) {
        g_ServiceFile = 1;
        dlg.EnableTree(true);
        dlg.RefreshAll(1, 0);
        dlg.SelectNode(kNodeScope);
        if (g_CurrentPage != &g_DialogScope || g_Connected == 0) {
            std::fprintf(stderr, "the Scope page is not shown\n");
            return false;
        }
        // A time run long enough for the measurement, at the interval asked for.
        g_ScopeSettings.Function = 5;
        g_ScopeSettings.Measure = 0;
        g_ScopeSettings.Value = 600.0;
        g_PollingSuspended = 1;
        g_WorkerThread->PostThreadMessage(WM_TASK_SCOPE, 5, intervalMs);
        return true;
    };
    const auto report = [intervalMs, target](CKelvaneDlg&, double cpuPerSecond) {
        const ScopeBuffer& b = g_DialogScope.m_Buffer;
        const int samples = b.SampleCount.load();
        if (samples == 0) return 1;
        // A 1 ms run fills the store before the measurement ends: all the CPU time is
        // counted against the seconds the run lasted within it (an upper bound).
        const double window = bench::kMeasureMs / 1000.0;
        const double sampling =
            std::clamp(b.Stamp[samples - 1] / 10000.0 - bench::kWarmUpMs / 1000.0, 0.001, window);
        const double during = cpuPerSecond * window / sampling;
        std::printf(
            "sampling every %d ms: %.3f of one core while sampling (target < %.2f), %d samples in %.1f s\n",
            intervalMs, during, target, samples, sampling + bench::kWarmUpMs / 1000.0);
        return during < target ? 0 : 1;
    };
    return bench::MeasureConnected(argc, argv, ready, report);
}

}  // namespace

int main(int argc, char** argv) {
    const int interval = argc > 1 ? std::atoi(argv[1]) : 1;
    return Measure(argc, argv, interval, interval >= 110 ? 0.05 : 0.5);
}
