#pragma once
// The program's main window connected through its Connect page to the simulator's
// executable, run in a process of its own, for the CPU-time figures.
#include <time.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "bench_settings.h"
#include "app/kelvane_dlg.h"
#include "core/program_folders.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"

namespace bench {

inline constexpr int kWarmUpMs = 2000;
inline constexpr int kMeasureMs = 10000;

// All threads of the process: user-interface thread, worker and the driver's.
inline double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Starts the simulator beside this executable on an ephemeral port, with the profile when
// one is named; 0 when it fails.
inline int StartSimulator(QProcess& sim, const char* profile = nullptr) {
    const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    QStringList arguments = {"--port", "0"};
    if (profile != nullptr) arguments << "--profile" << profile;
    sim.start(QString::fromStdString((folder / "morva-sim").string()), arguments);
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) return 0;
    const std::string line = sim.readLine().trimmed().toStdString();
    return line.rfind("port ", 0) == 0 ? std::atoi(line.c_str() + 5) : 0;
}

// A local loop: quitting the application's own loop would close every window first,
// and with the main window the connection.
inline void RunEventLoopFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs fn from a local event loop, as the program runs what a user does: the work it
// holds ends when that loop goes on, as it does in the program (held work begun outside
// any event loop would last while the loops that measure run).
template <class Fn>
auto RunFromEventLoop(Fn fn) {
    QEventLoop loop;
    decltype(fn()) result{};
    QTimer::singleShot(0, &loop, [&] {
        result = fn();
        loop.quit();
    });
    loop.exec();
    return result;
}

// Settings in a folder of their own, the simulator started and the program connected
// to it; then ready() sets up what is measured (false ends the run), the CPU time per
// second of wall time is measured and report() prints it. The process's exit status.
// The simulator runs the named profile, else its default; measuring() runs when the
// measured time begins, after the warm-up.
inline int MeasureConnected(int argc, char** argv, const std::function<bool(CKelvaneDlg&)>& ready,
                            const std::function<int(CKelvaneDlg&, double cpuPerSecond)>& report,
                            const char* profile = nullptr, const std::function<void()>& measuring = {}) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    UseSettingsFolder(dir);

    QProcess sim;
    const int port = StartSimulator(sim, profile);
    if (port == 0) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    setenv("MORVA_TCP_PORT", std::to_string(port).c_str(), 1);
    auto dlg = std::make_unique<CKelvaneDlg>();
    dlg->OnInitDialog();
    ui::Page& page = *g_DialogConnect.Window();
    page.setItemText(IDC_CONNECT_PORT, "127.0.0.1");
    RunFromEventLoop([&] {
        page.itemAs<QAbstractButton>(IDC_CONNECT_BUTTON)->click();
        return true;
    });
    int status = 1;
    if (g_Connected == 0) {
        std::fprintf(stderr, "no controller answered\n");
    } else if (RunFromEventLoop([&] { return ready(*dlg); })) {
        RunEventLoopFor(kWarmUpMs);
        if (measuring) measuring();
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = CpuSeconds();
        RunEventLoopFor(kMeasureMs);
        const double cpu = CpuSeconds() - cpuStart;
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        status = report(*dlg, cpu / wall);
    }
    dlg->OnCancel();
    dlg->OnDestroy();
    dlg.reset();
    sim.terminate();
    sim.waitForFinished(3000);
    return status;
}

}  // namespace bench
