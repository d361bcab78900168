// CPU time the program spends per second while the encoder monitor shows four axes with
// Fast Osc at 20 ms against the simulator's executable: page timer, worker read-outs,
// driver, the value texts and the Lissajous figures. Prints the figure as a share of one
// core (the target is below 0.10); not a test.
#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "core/settings.h"
#include "pages/axis/encoder_info_page.h"
#include "program_on_sim.h"

int main(int argc, char** argv) {
    const auto ready = [](CKelvaneDlg& dlg) {
        // The page the connect goes on to prepares itself in a call the connect posted.
        bench::RunEventLoopFor(500);
        g_EncoderInfoSettings.FastOsc = 1;
        g_EncoderInfoSettings.FastOscDelay = 20;
        dlg.SelectNode(kNodeEncoderInfo);
        if (g_CurrentPage == &g_EncoderInfo && g_AxisCount == 4) return true;
        std::fprintf(stderr, "the encoder monitor is not shown on four axes\n");
        return false;
    };
    const auto report = [](CKelvaneDlg&, double cpuPerSecond) {
        const int samples = g_CurrentPage == &g_EncoderInfo ? g_EncoderInfo.FigureWriteIndex(0) : 0;
        std::printf(
            "encoder monitor, Fast Osc 20 ms, 4 axes: %.2f ms CPU per second, ratio to one core %.3f "
            "(target below 0.10), %d samples of X\n",
            1000.0 * cpuPerSecond, cpuPerSecond, samples);
        return samples > 0 && cpuPerSecond < 0.10 ? 0 : 1;
    };
    return bench::MeasureConnected(argc, argv, ready, report);
}
