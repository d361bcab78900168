// The longest gap between two ticks of a 10 ms user-interface timer while the program
// connects through its Connect page to the simulator's executable on a pseudo-terminal
// paced like a serial line at 57600 baud, and reads everything at connect (the stage
// memories scanned and read, every parameter). The read runs on the user-interface
// thread; the window must go on being served meanwhile. Three connects, each measured;
// target: below 100 ms on every one. Prints the figures; exits with 1 when one is missed.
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

#include "app/kelvane_dlg.h"
#include "bench_settings.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"
#include "platform/ui/prompter.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTickMs = 10;
constexpr int kSettleMs = 500;
constexpr int kConnects = 3;
constexpr double kTargetMs = 100.0;
constexpr const char* kCom = "COM9";
constexpr const char* kBaud = "57600";

// The simulator beside this executable on a paced pseudo-terminal registered as COM9 in
// the port map; false when it did not start.
bool StartSimulator(QProcess& sim) {
    const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    sim.start(QString::fromStdString((folder / "morva-sim").string()), {"--pty", kCom, "--baud", kBaud});
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) return false;
    return sim.readLine().trimmed().startsWith("pty ");
}

void ServeEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Gaps {
    double longestMs = 0.0;
    double seconds = 0.0;
    int ticks = 0;
    bool connected = false;
};

// One connect with the read at connect, timed by the ticks of a timer, then the disconnect.
Gaps ConnectAndRead() {
    ui::Page& page = *g_DialogConnect.Window();
    page.setItemText(IDC_CONNECT_PORT, kCom);
    page.setCurSel(IDC_CONNECT_BAUD, page.findStringExact(IDC_CONNECT_BAUD, kBaud));
    page.check(IDC_CONNECT_SCAN_ETS, true);
    g_ScanEtsOnConnect = 1;
    page.check(IDC_CONNECT_READ_SETUP, true);
    page.check(IDC_CONNECT_SEND_SETUP, false);
    g_SendSetupOnConnect = 0;
    Gaps gaps;
    Clock::time_point last = Clock::now();
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        gaps.longestMs =
            std::max(gaps.longestMs, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        ++gaps.ticks;
    });
    const Clock::time_point start = Clock::now();
    last = start;
    timer.start(kTickMs);
    page.itemAs<QAbstractButton>(IDC_CONNECT_BUTTON)->click();
    const Clock::time_point end = Clock::now();
    // The gap up to the end of the connect counts too.
    gaps.longestMs = std::max(gaps.longestMs, std::chrono::duration<double, std::milli>(end - last).count());
    timer.stop();
    gaps.seconds = std::chrono::duration<double>(end - start).count();
    gaps.connected = g_Connected != 0;
    for (const ui::MessageRequest& shown : ui::prompter().messages())
        std::fprintf(stderr, "the program said: %s\n", shown.text.c_str());
    ui::prompter().reset();
    g_DialogConnect.Disconnect();
    ServeEventsFor(kSettleMs);
    return gaps;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    UseSettingsFolder(dir);
    // A question nobody is there to answer takes its default answer and is reported.
    ui::prompter().setMode(ui::Prompter::Mode::Batch);

    QProcess sim;
    if (!StartSimulator(sim)) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    auto dlg = std::make_unique<CKelvaneDlg>();
    dlg->OnInitDialog();
    // The window shows as it does before the user clicks Connect.
    ServeEventsFor(kSettleMs);
    bool met = true;
    for (int i = 0; i < kConnects; ++i) {
        const Gaps gaps = ConnectAndRead();
        std::printf(
            "connect %d with the read at connect at %s baud: %.1f s, %d ticks of %d ms, longest gap %.1f ms "
            "(target below %.0f ms)%s\n",
            i + 1, kBaud, gaps.seconds, gaps.ticks, kTickMs, gaps.longestMs, kTargetMs,
            gaps.connected ? "" : ", NOT CONNECTED");
        met = met && gaps.connected && gaps.longestMs < kTargetMs;
    }
    dlg->OnCancel();
    dlg->OnDestroy();
    dlg.reset();
    sim.terminate();
    sim.waitForFinished(3000);
    return met ? 0 : 1;
}
