// CPU time the program spends per second while it shows the Command Terminal connected
// to a silent simulated controller: the page's 20 ms timer and the worker's idle reads,
// with the simulator in a process of its own. Prints the figure as a share of one core
// and exits with 1 when it is above the target or a line was listed.
#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "pages/tools/terminal_page.h"
#include "program_on_sim.h"

namespace {

// Why 2 % of a core: the page's timer ticks fifty times a second, and every tick posts
// an idle read to the worker, which waits for a line up to the read's 10 ms time-out:
// fifty timer events, hand-overs to the worker and driver reads that time out a
// second. Measured 1.05-1.23 % on a shared machine under load; twice that leaves room
// for the machine, not for a read that spins.
constexpr double kTarget = 0.02;

}  // namespace

int main(int argc, char** argv) {
    const auto ready = [](CKelvaneDlg& dlg) {
        dlg.SelectNode(kNodeTerminal);
        if (g_CurrentPage == &g_Dialog3 && g_Dialog3.Window()->timerRunning(1)) return true;
        std::fprintf(stderr, "the terminal did not start its timer\n");
        return false;
    };
    const auto report = [](CKelvaneDlg&, double cpuPerSecond) {
        const int lines = g_Dialog3.Window()->count(IDC_TERMINAL_PROTOCOL);
        std::printf(
            "terminal shown, controller silent: %.2f ms CPU per second, %.2f %% of one core (target at most "
            "%.0f %%), %d lines\n",
            1000.0 * cpuPerSecond, 100.0 * cpuPerSecond, 100.0 * kTarget, lines);
        // A silent controller sends nothing, so nothing may have been listed.
        return lines == 0 && cpuPerSecond <= kTarget ? 0 : 1;
    };
    return bench::MeasureConnected(argc, argv, ready, report);
}
