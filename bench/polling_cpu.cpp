// CPU time the program spends per second while it is connected to an idle simulated
// controller and polls it for the Manual Move page: main window, worker thread and
// driver, with the simulator in a process of its own. Prints one figure; not a test.
#include <time.h>

#include <QAbstractButton>
#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "core/program_folders.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"
#include "pages/tools/manual_move_page.h"

namespace {

constexpr int kWarmUpMs = 2000;
constexpr int kMeasureMs = 10000;

// All threads of the process: user-interface thread, worker and the driver's.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Starts the simulator beside this executable on an ephemeral port; 0 when it fails.
int StartSimulator(QProcess& sim) {
    const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    sim.start(QString::fromStdString((folder / "morva-sim").string()), {"--port", "0"});
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) return 0;
    const std::string line = sim.readLine().trimmed().toStdString();
    return line.rfind("port ", 0) == 0 ? std::atoi(line.c_str() + 5) : 0;
}

void RunEventLoopFor(int ms) {
    QTimer::singleShot(ms, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    setenv("KELVANE_SETTINGS_DIR", dir.path().toUtf8().constData(), 1);
    setenv("KELVANE_PORT_MAP", (dir.path() + "/ports.map").toUtf8().constData(), 1);
    g_ProgramDirOverride = dir.path().toStdString();

    QProcess sim;
    const int port = StartSimulator(sim);
    if (port == 0) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    setenv("MORVA_TCP_PORT", std::to_string(port).c_str(), 1);
    auto dlg = std::make_unique<CKelvaneDlg>();
    dlg->OnInitDialog();
    // Connected through the Connect page, the program goes on to Manual Move, which polls.
    ui::Page& page = *g_DialogConnect.Window();
    page.setItemText(IDC_CONNECT_PORT, "127.0.0.1");
    page.itemAs<QAbstractButton>(IDC_CONNECT_BUTTON)->click();
    if (g_Connected == 0 || g_CurrentPage != &g_Dialog1) {
        std::fprintf(stderr, "no controller answered\n");
        return 1;
    }

    RunEventLoopFor(kWarmUpMs);
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    RunEventLoopFor(kMeasureMs);
    const double cpu = CpuSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    const std::string position = dlg->itemText(kPositionIds[0]);
    std::printf(
        "polling an idle controller: %.2f ms CPU per second (%.2f %% of one core), X read-out \"%s\"\n",
        1000.0 * cpu / wall, 100.0 * cpu / wall, position.c_str());

    dlg->OnCancel();
    dlg->OnDestroy();
    dlg.reset();
    sim.terminate();
    sim.waitForFinished(3000);
    return position.empty() ? 1 : 0;
}
