// CPU time the program spends per second while the encoder monitor shows four axes with
// Fast Osc at 20 ms against the simulator's executable: page timer, worker read-outs,
// driver, the value texts and the Lissajous figures. Prints the figure as a share of one
// core (the target is below 0.10) and the samples of X per second, which must keep up
// with the page's timer: one round of read-outs per tick, 50 a second (a tick the
// worker is still busy with the last round is lost). Exits with 1 when either misses.
#include <chrono>

#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "core/settings.h"
#include "pages/axis/encoder_info_page.h"
#include "program_on_sim.h"

namespace {

constexpr int kFastOscDelayMs = 20;
constexpr double kCpuTarget = 0.10;
// The rounds the timer asks for, less a tick in twenty for the event loop's own delays.
constexpr double kRateTarget = 0.95 * 1000.0 / kFastOscDelayMs;

int g_samplesAtStart = 0;
std::chrono::steady_clock::time_point g_start;

int SamplesOfX() {
    return g_CurrentPage == &g_EncoderInfo ? g_EncoderInfo.FigureWriteIndex(0) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto ready = [](CKelvaneDlg& dlg) {
        // The page the connect goes on to prepares itself in a call the connect posted.
        bench::RunEventLoopFor(500);
        g_EncoderInfoSettings.FastOsc = 1;
        g_EncoderInfoSettings.FastOscDelay = kFastOscDelayMs;
        dlg.SelectNode(kNodeEncoderInfo);
        if (g_CurrentPage == &g_EncoderInfo && g_AxisCount == 4) return true;
        std::fprintf(stderr, "the encoder monitor is not shown on four axes\n");
        return false;
    };
    const auto measuring = [] {
        g_samplesAtStart = SamplesOfX();
        g_start = std::chrono::steady_clock::now();
    };
    const auto report = [](CKelvaneDlg&, double cpuPerSecond) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - g_start).count();
        const double rate = (SamplesOfX() - g_samplesAtStart) / seconds;
        std::printf(
            "encoder monitor, Fast Osc %d ms, 4 axes: %.2f ms CPU per second, ratio to one core %.3f "
            "(target below %.2f), %.1f samples of X per second (target at least %.1f)\n",
            kFastOscDelayMs, 1000.0 * cpuPerSecond, cpuPerSecond, kCpuTarget, rate, kRateTarget);
        return rate >= kRateTarget && cpuPerSecond < kCpuTarget ? 0 : 1;
    };
    return bench::MeasureConnected(argc, argv, ready, report, nullptr, measuring);
}
