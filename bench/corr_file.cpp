// Time of an export and re-import of a 500-point 1D correction table against the
// simulated controller over TCP, measured against as many bare driver round trips as
// the transfer had replies, plus the two stores' waits. The "ratio" counter is transfer
// time over that; it stays below 1.3.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/ets_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "sim/server.h"
#include "sync/corr_transfer.h"

namespace {

constexpr int kPoints = 500;
constexpr double kTarget = 1.3;

using Clock = std::chrono::steady_clock;

void Send(const std::string& command) {
    g_Driver->TVQ_SendString(command.c_str(), nullptr, 0, 0, 200);
}

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void ExportAndImport(benchmark::State& state, const std::string& path) {
    sim::ServerOptions options;
    options.port = 0;
    sim::Server server(options);
    std::string error;
    if (!server.start(&error)) return state.SkipWithError("the simulated controller did not start");
    setenv("MORVA_TCP_PORT", std::to_string(server.port()).c_str(), 1);
    if (g_Driver->TVQ_ConnectSimple(6, "127.0.0.1", 57600, 0) != 0)
        return state.SkipWithError("no connection to the simulated controller");
    g_Connected = 1;
    Send("!corrcount x " + std::to_string(kPoints - 1) + "\r");
    for (int i = 0; i < kPoints; ++i)
        Send("!corrdata x " + std::to_string(i) + " " + std::to_string(i % 97 - 48) + "\r");
    double ratio = 0.0;
    for (auto _ : state) {
        server.clearCounters();
        const auto start = Clock::now();
        CorrExportReport report;
        int result[4] = {-1, -1, -1, -1};
        const bool ok = CorrExportFile(path, 0, &report) == 1 && CorrImportPass(path, 0, result, 1) == 1;
        const double transfer = Seconds(start);
        state.SetIterationTime(transfer);
        if (!ok) state.SkipWithError("the transfer failed");
        const long long replies = server.counters().replies;
        const auto bare = Clock::now();
        char reply[128];
        for (long long n = 0; n < replies; ++n)
            g_Driver->TVQ_SendString("?corrcount x\r", reply, 127, 1, 250);
        CorrSendAndWaitError("!corrsave x 2 0\r", 10);
        ratio = transfer / Seconds(bare);
    }
    state.counters["ratio"] = ratio;
    if (ratio >= kTarget) state.SkipWithError("transfer time not below 1.3 times the bare round trips");
    g_Driver->TVQ_Disconnect();
    g_Connected = 0;
    server.stop();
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
    const std::string path = (dir.path() + "/table.cor").toStdString();
    benchmark::RegisterBenchmark("ExportAndImport500Points",
                                 [path](benchmark::State& state) { ExportAndImport(state, path); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_Driver;
    g_Driver = nullptr;
    return 0;
}
