// The user-interface thread's time for one press and release of the cursor joystick's
// right arrow on the Manual Move page, against an idle simulated controller (the worker
// idle too), and the time of the three bare TVQ_SendString sends without reply that the
// two make. The thread's time is its CPU time, which other processes on the machine do
// not stretch; medians, minima and the wall time are printed. Prints the ratio of the
// medians, which should stay within 2; exits with 1 when it does not.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "core/program_folders.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "pages/tools/manual_move_page.h"
#include "platform/clock.h"
#include "platform/ui/input.h"
#include "sim/server.h"

namespace {

constexpr int kDebounceMs = 50;
constexpr int kIterations = 100;
constexpr double kRatioLimit = 2.0;

// The runs' times; medians, so that a run the machine preempted or slowed counts no more
// than any other.
struct Timing {
    std::vector<double> cpu;
    std::vector<double> wall;
    static double median(std::vector<double> values) {
        if (values.empty()) return 0.0;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }
    double medianCpu() const { return median(cpu); }
    double medianWall() const { return median(wall); }
};
Timing g_press;
Timing g_sends;

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Measures one run of the user-interface thread's work.
class Stopwatch {
  public:
    Stopwatch() : wall_(std::chrono::steady_clock::now()), cpu_(ThreadCpuSeconds()) {}
    // Adds the time so far to the timing; the CPU seconds.
    double addTo(Timing& timing) const {
        const double cpu = ThreadCpuSeconds() - cpu_;
        timing.cpu.push_back(cpu);
        timing.wall.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count());
        return cpu;
    }

  private:
    std::chrono::steady_clock::time_point wall_;
    double cpu_;
};

// Between two runs, outside the measured time: the worker finishes the read-outs a
// release posts, and the page's 50 ms debounce passes. The user-interface thread spins
// meanwhile and handles no events, so that every run, of either kind, finds the processor
// as its previous run left it and the figures compare the work of the runs alone.
void SettleBetweenRuns() {
    while (g_WorkerThread != nullptr && g_WorkerThread->m_bIdle == 0) {
    }
    const steady::Deadline debounce(kDebounceMs + 5);
    while (!debounce.expired()) {
    }
}

// One press and release, timed.
double PressAndRelease(benchmark::State& state) {
    const Stopwatch watch;
    g_Dialog1.StartCursorJoystickMove();
    const bool pressed = g_Dialog1.PressedArrow() == IDC_ARROW_RIGHT;
    g_Dialog1.StopCursorJoystickMove();
    const double cpu = watch.addTo(g_press);
    if (!pressed) state.SkipWithError("the arrow did not go down");
    return cpu;
}

// The three sends of a press and release, bare, timed.
double ThreeBareSends(const std::string& start) {
    const Stopwatch watch;
    g_Driver->TVQ_SendString(start.c_str(), nullptr, 0, 0, 100);
    g_Driver->TVQ_SendString("\r", nullptr, 0, 0, 150);
    g_Driver->TVQ_SendString(CursorStopCommand(), nullptr, 0, 0, 150);
    return watch.addTo(g_sends);
}

// The two alternate, so that both meet the machine in the same state.
void ArrowPressAndRelease(benchmark::State& state) {
    ui::setCursorPos(g_Dialog1.Window()->itemScreenRect(IDC_ARROW_RIGHT).center());
    const std::array<double, 4> speeds = {10.0, 0.0, 0.0, 0.0};
    const std::string start = CursorSpeedCommand(speeds.data());
    for (auto _ : state) {
        SettleBetweenRuns();
        state.SetIterationTime(PressAndRelease(state));
        SettleBetweenRuns();
        ThreeBareSends(start);
    }
    state.counters["sends_us"] = 1e6 * g_sends.medianCpu();
    state.counters["ratio"] = g_sends.medianCpu() > 0.0 ? g_press.medianCpu() / g_sends.medianCpu() : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    setenv("KELVANE_SETTINGS_DIR", dir.path().toUtf8().constData(), 1);
    setenv("KELVANE_PORT_MAP", (dir.path() + "/ports.map").toUtf8().constData(), 1);
    g_ProgramDirOverride = dir.path().toStdString();

    sim::ServerOptions options;
    options.port = 0;
    sim::Server simulator(options);
    std::string error;
    if (!simulator.start(&error)) {
        std::fprintf(stderr, "the simulator did not start: %s\n", error.c_str());
        return 1;
    }
    setenv("MORVA_TCP_PORT", std::to_string(simulator.port()).c_str(), 1);
    auto dlg = std::make_unique<CKelvaneDlg>();
    dlg->OnInitDialog();
    ui::Page& connect = *g_DialogConnect.Window();
    connect.setItemText(IDC_CONNECT_PORT, "127.0.0.1");
    connect.itemAs<QAbstractButton>(IDC_CONNECT_BUTTON)->click();
    if (g_Connected == 0 || g_CurrentPage != &g_Dialog1) {
        std::fprintf(stderr, "no controller answered\n");
        return 1;
    }
    // No polling: the worker stays idle, as it is between two read-outs. What the
    // connection left to do settles first.
    dlg->KillAllTimers();
    const steady::Deadline settle(1000);
    while (!settle.expired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("ArrowPressAndRelease", ArrowPressAndRelease)
        ->UseManualTime()
        ->Iterations(kIterations)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double ratio = g_sends.medianCpu() > 0.0 ? g_press.medianCpu() / g_sends.medianCpu() : 0.0;
    std::printf(
        "user-interface thread CPU, medians: press and release %.1f us, three bare sends %.1f us: "
        "ratio %.2f (limit %.1f)\n",
        1e6 * g_press.medianCpu(), 1e6 * g_sends.medianCpu(), ratio, kRatioLimit);
    const auto lowest = [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
    };
    std::printf("user-interface thread CPU, minima: press and release %.1f us, three bare sends %.1f us\n",
                1e6 * lowest(g_press.cpu), 1e6 * lowest(g_sends.cpu));
    std::printf("wall time, medians: press and release %.1f us, three bare sends %.1f us: ratio %.2f\n",
                1e6 * g_press.medianWall(), 1e6 * g_sends.medianWall(),
                g_sends.medianWall() > 0.0 ? g_press.medianWall() / g_sends.medianWall() : 0.0);

    dlg->OnCancel();
    dlg->OnDestroy();
    dlg.reset();
    simulator.stop();
    return ratio > 0.0 && ratio <= kRatioLimit ? 0 : 1;
}
