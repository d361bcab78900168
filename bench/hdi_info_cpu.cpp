// CPU time the program spends per second while the input-device diagnosis page shows a
// digital coaxial drive with a multi-function wheel on the simulator's executable: page
// timer, worker read-outs, driver and the value texts. Prints the figure as a share of one
// core (the target is below 0.03); not a test.
#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "pages/io/hdi_info_page.h"
#include "program_on_sim.h"

int main(int argc, char** argv) {
    const auto ready = [](CKelvaneDlg& dlg) {
        // The page the connect goes on to prepares itself in a call the connect posted.
        bench::RunEventLoopFor(500);
        dlg.SelectNode(kNodeHdiInfo);
        if (g_CurrentPage == &g_HdiInfo) return true;
        std::fprintf(stderr, "the input-device diagnosis page is not shown\n");
        return false;
    };
    const auto report = [](CKelvaneDlg&, double cpuPerSecond) {
        const int device = g_CurrentPage == &g_HdiInfo ? g_HdiInfo.DeviceId() : kHdiNoDevice;
        std::printf(
            "input-device diagnosis, digital device %d: %.2f ms CPU per second, ratio to one core %.3f "
            "(target below 0.03)\n",
            device, 1000.0 * cpuPerSecond, cpuPerSecond);
        return device == 3 && cpuPerSecond < 0.03 ? 0 : 1;
    };
    return bench::MeasureConnected(argc, argv, ready, report, "workbay-velomar");
}
