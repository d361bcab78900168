// The longest gap between two ticks of a 10 ms user-interface timer while the program
// connects through its Connect page to the simulator's executable and reads the whole
// parameter image from it, every reply 5 ms late (TCP). The read runs on the
// user-interface thread; the window must go on being served meanwhile. Target: below
// 100 ms. Prints the figure; exits with 1 when it is missed; not a test.
#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_settings.h"
#include "app/kelvane_dlg.h"
#include "core/program_folders.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTickMs = 10;
constexpr int kSettleMs = 500;
constexpr double kTargetMs = 100.0;
constexpr const char* kReplyDelayMs = "5";

// The simulator beside this executable on an ephemeral port with late replies; its port,
// 0 when it did not start.
int StartSimulator(QProcess& sim) {
    const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    sim.start(QString::fromStdString((folder / "morva-sim").string()),
              {"--port", "0", "--delay", kReplyDelayMs});
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) return 0;
    const std::string line = sim.readLine().trimmed().toStdString();
    return line.rfind("port ", 0) == 0 ? std::atoi(line.c_str() + 5) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    UseSettingsFolder(dir);

    QProcess sim;
    const int port = StartSimulator(sim);
    if (port == 0) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    setenv("MORVA_TCP_PORT", std::to_string(port).c_str(), 1);
    auto dlg = std::make_unique<CKelvaneDlg>();
    dlg->OnInitDialog();
    // The window shows as it does before the user clicks Connect.
    QEventLoop settle;
    QTimer::singleShot(kSettleMs, &settle, &QEventLoop::quit);
    settle.exec();

    ui::Page& page = *g_DialogConnect.Window();
    page.setItemText(IDC_CONNECT_PORT, "127.0.0.1");
    page.check(IDC_CONNECT_READ_SETUP, true);
    page.check(IDC_CONNECT_SEND_SETUP, false);
    Clock::time_point last = Clock::now();
    double longestMs = 0.0;
    int ticks = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        ++ticks;
    });
    const Clock::time_point start = Clock::now();
    last = start;
    timer.start(kTickMs);
    page.itemAs<QAbstractButton>(IDC_CONNECT_BUTTON)->click();
    const Clock::time_point end = Clock::now();
    // The gap up to the end of the connect counts too.
    longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(end - last).count());
    timer.stop();

    const double seconds = std::chrono::duration<double>(end - start).count();
    const bool connected = g_Connected != 0;
    std::printf(
        "connect with parameter read, replies %s ms late: %.1f s, %d ticks of %d ms, longest gap %.1f ms "
        "(target below %.0f ms)%s\n",
        kReplyDelayMs, seconds, ticks, kTickMs, longestMs, kTargetMs, connected ? "" : ", NOT CONNECTED");
    dlg->OnCancel();
    dlg->OnDestroy();
    dlg.reset();
    sim.terminate();
    sim.waitForFinished(3000);
    return connected && longestMs < kTargetMs ? 0 : 1;
}
