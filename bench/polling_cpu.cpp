// CPU time the program spends per second while it is connected to an idle simulated
// controller and polls it for the Manual Move page: main window, worker thread and
// driver, with the simulator in a process of its own. Prints the figure as a share of
// one core and exits with 1 when it is above the target.
#include "app/page_state.h"
#include "pages/tools/manual_move_page.h"
#include "program_on_sim.h"

namespace {

// Why 0.5 % of a core: it is what idle polling needs, with room for a loaded machine.
// The polling timer ticks five times a second; a tick asks the driver for the link state
// and posts one read-out, which the worker answers with one exchange and a report the
// main window shows (a read-out that changes nothing paints nothing); the idle worker
// also looks for its end every 100 ms. Measured 0.21-0.33 % on a shared machine.
constexpr double kTarget = 0.005;

}  // namespace

int main(int argc, char** argv) {
    // Connected through the Connect page, the program goes on to Manual Move, which polls.
    const auto ready = [](CKelvaneDlg&) {
        if (g_CurrentPage == &g_Dialog1) return true;
        std::fprintf(stderr, "the Manual Move page is not shown\n");
        return false;
    };
    const auto report = [](CKelvaneDlg& dlg, double cpuPerSecond) {
        const std::string position = dlg.itemText(kPositionIds[0]);
        std::printf(
            "polling an idle controller: %.2f ms CPU per second, %.2f %% of one core (target at most %.1f "
            "%%), X "
            "read-out \"%s\"\n",
            1000.0 * cpuPerSecond, 100.0 * cpuPerSecond, 100.0 * kTarget, position.c_str());
        return !position.empty() && cpuPerSecond <= kTarget ? 0 : 1;
    };
    return bench::MeasureConnected(argc, argv, ready, report);
}
