// Time of an export and re-import of a 500-point 1D correction table against the
// simulated controller over TCP, measured against as many bare driver round trips as
// the transfer had replies, plus the store's wait (the controller's own store time and
// the waits of the store the correction Part asks for). The two alternate, so that both
// meet the machine in the same state; the medians of the runs make the ratio, which is
// printed with its parts. Exits with 1 when the ratio is 1.3 or more.
#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/ets_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "sim/server.h"
#include "sync/corr_transfer.h"

namespace {

constexpr int kPoints = 500;
constexpr int kRuns = 9;
constexpr double kTarget = 1.3;

using Clock = std::chrono::steady_clock;

void Send(const std::string& command) {
    g_Driver->TVQ_SendString(command.c_str(), nullptr, 0, 0, 200);
}

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures {
    std::vector<double> exportTime, importTime, bareTime, storeTime;
    long long replies = 0;
};

// One export and re-import, then the bare round trips and a store; false when the
// transfer failed.
bool Run(sim::Server& server, const std::string& path, Figures& f) {
    server.clearCounters();
    const auto start = Clock::now();
    CorrExportReport report;
    if (CorrExportFile(path, 0, &report) != 1) return false;
    f.exportTime.push_back(Seconds(start));
    const auto import = Clock::now();
    int result[4] = {-1, -1, -1, -1};
    if (CorrImportPass(path, 0, result, 1) != 1) return false;
    f.importTime.push_back(Seconds(import));
    f.replies = server.counters().replies;
    const auto bare = Clock::now();
    char reply[128];
    for (long long n = 0; n < f.replies; ++n) g_Driver->TVQ_SendString("?corrcount x\r", reply, 127, 1, 250);
    f.bareTime.push_back(Seconds(bare));
    const auto store = Clock::now();
    CorrSendAndWaitError("!corrsave x 2 0\r", 10);
    f.storeTime.push_back(Seconds(store));
    return true;
}

int Measure(const std::string& path) {
    sim::ServerOptions options;
    options.port = 0;
    sim::Server server(options);
    std::string error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "the simulated controller did not start: %s\n", error.c_str());
        return 1;
    }
    setenv("MORVA_TCP_PORT", std::to_string(server.port()).c_str(), 1);
    if (g_Driver->TVQ_ConnectSimple(6, "127.0.0.1", 57600, 0) != 0) {
        std::fprintf(stderr, "no connection to the simulated controller\n");
        return 1;
    }
    g_Connected = 1;
    Send("!corrcount x " + std::to_string(kPoints - 1) + "\r");
    for (int i = 0; i < kPoints; ++i)
        Send("!corrdata x " + std::to_string(i) + " " + std::to_string(i % 97 - 48) + "\r");
    Figures f;
    bool transferred = true;
    for (int i = 0; i < kRuns && transferred; ++i) transferred = Run(server, path, f);
    g_Driver->TVQ_Disconnect();
    g_Connected = 0;
    server.stop();
    if (!transferred) {
        std::fprintf(stderr, "the transfer failed\n");
        return 1;
    }
    const double exported = Median(f.exportTime);
    const double imported = Median(f.importTime);
    const double bare = Median(f.bareTime);
    const double store = Median(f.storeTime);
    const double ratio = (exported + imported) / (bare + store);
    std::printf(
        "500-point table exported and imported: %.1f ms (export %.1f, import with its store %.1f) for %lld "
        "replies; bare round trips %.1f ms, store %.1f ms: ratio %.3f (target below %.1f); medians of %d "
        "runs\n",
        1000.0 * (exported + imported), 1000.0 * exported, 1000.0 * imported, f.replies, 1000.0 * bare,
        1000.0 * store, ratio, kTarget, kRuns);
    return ratio < kTarget ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    setenv("KELVANE_SETTINGS_DIR", dir.path().toUtf8().constData(), 1);
    setenv("KELVANE_PORT_MAP", (dir.path() + "/ports.map").toUtf8().constData(), 1);
    g_FirmwareVersion = 1.85;
    g_ControllerType = 0x100;
    g_CapEtsTempComp = 0;
    g_EtsImage.Header[0].CorrFlags[0] = 1;
    g_Driver = new CMorvaDriver();
    if (g_Driver->m_nStatus != 0) return 1;
    const int status = Measure((dir.path() + "/table.cor").toStdString());
    delete g_Driver;
    g_Driver = nullptr;
    return status;
}
