// CPU time the program spends per second while it is connected to an idle simulated
// controller and polls it for the Manual Move page: main window, worker thread and
// driver, with the simulator in a process of its own. Prints one figure; not a test.
#include "app/page_state.h"
#include "pages/tools/manual_move_page.h"
#include "program_on_sim.h"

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
            "polling an idle controller: %.2f ms CPU per second (%.2f %% of one core), X read-out \"%s\"\n",
            1000.0 * cpuPerSecond, 100.0 * cpuPerSecond, position.c_str());
        return position.empty() ? 1 : 0;
    };
    return bench::MeasureConnected(argc, argv, ready, report);
}
