// Time of a parameter read of all four axes of a Workbay (no stage memories) against the
// simulated controller, over TCP and over a pseudo-terminal, measured against what the
// exchange needs at least: its bytes at 115200 baud plus the simulator's reply time.
// The "ratio" counter is read time over that; over TCP it stays at 1.1 or below.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "sim/server.h"
#include "sync/load_save_page.h"

namespace {

constexpr double kBitsPerByte = 10.0;
constexpr double kBaud = 115200.0;
constexpr double kTcpTarget = 1.1;

struct Link {
    std::unique_ptr<sim::Server> server;
    bool connected = false;
};

Link Open(bool pty) {
    Link link;
    sim::ServerOptions options;
    if (pty) {
        options.pty = "COM9";
    } else {
        options.port = 0;
    }
    link.server = std::make_unique<sim::Server>(options);
    std::string error;
    if (!link.server->start(&error)) return link;
    if (!pty) setenv("MORVA_TCP_PORT", std::to_string(link.server->port()).c_str(), 1);
    link.connected = g_Driver->TVQ_ConnectSimple(pty ? 2 : 6, pty ? "COM9" : "127.0.0.1", 57600, 0) == 0;
    g_Connected = link.connected ? 1 : 0;
    return link;
}

void ReadAllAxes(benchmark::State& state, bool pty) {
    Link link = Open(pty);
    if (!link.connected) {
        state.SkipWithError("no connection to the simulated controller");
        return;
    }
    double ratio = 0.0;
    double bytes = 0.0;
    for (auto _ : state) {
        link.server->clearCounters();
        const auto start = std::chrono::steady_clock::now();
        const int result = g_DialogLoadSave.ReadParameters(0, 3, 0);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        const sim::Counters counters = link.server->counters();
        bytes = static_cast<double>(counters.bytesIn + counters.bytesOut);
        const double floor =
            bytes * kBitsPerByte / kBaud + std::chrono::duration<double>(counters.replyTimeTotal).count();
        ratio = elapsed.count() / floor;
        if (result != 1) state.SkipWithError("the read reported failures");
    }
    state.counters["ratio"] = ratio;
    state.counters["bytes"] = bytes;
    if (!pty && ratio > kTcpTarget) state.SkipWithError("read time above 1.1 times the exchange's floor");
    g_Driver->TVQ_Disconnect();
    g_Connected = 0;
    link.server->stop();
}

void ReadOverTcp(benchmark::State& state) {
    ReadAllAxes(state, false);
}

void ReadOverPseudoTerminal(benchmark::State& state) {
    ReadAllAxes(state, true);
}

}  // namespace

BENCHMARK(ReadOverTcp)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ReadOverPseudoTerminal)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    setenv("KELVANE_SETTINGS_DIR", dir.path().toUtf8().constData(), 1);
    setenv("KELVANE_PORT_MAP", (dir.path() + "/ports.map").toUtf8().constData(), 1);
    g_Settings.ShowErrorProtocol = 0;
    g_Driver = new CMorvaDriver();
    if (g_Driver->m_nStatus != 0) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_Driver;
    g_Driver = nullptr;
    return 0;
}
