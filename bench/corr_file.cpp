// Time of an export and re-import of a 500-point 1D correction table against the
// simulated controller over TCP, the import ending with its store in the stage memory as
// the Position Correction page's and the batch run's do, compared side by side with a
// bare client (bare_client.h) that replays the transfer's exact writes on the same link,
// plus the program's own pause of the store (10 ms before it reads the store's reply),
// which the bare client does not make. The transfer and the replay alternate, the order
// turning each pair, and each pair gives a ratio; the median is printed with the lowest
// and the highest. Exits with 1 when the median is 1.3 or more, or when the transfer
// stored nothing.
//
// Each run begins after the same quiet time. A run that follows another at once is not
// comparable: right after the program's own thousand exchanges its next run took four to
// five times as long as one begun after 64 ms without exchanges, and the bare client's
// runs did not change with what came before them, so that the ratio of back-to-back runs
// told which of the two had run first.
//
// Every driver call of the transfer runs on the user-interface thread and is therefore
// held work, handed to a helper thread (platform/ui/held_work.h): about a thousand short
// exchanges each pay that hand-off. The two threads look for each other's next step for a
// moment before they sleep, so that a hand-off wakes no sleeping thread; with a wake-up
// for each, the ratio was 1.3 to 1.4.
#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bare_client.h"
#include "core/ets_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "sim/server.h"
#include "sync/corr_transfer.h"

namespace {

constexpr int kPoints = 500;
constexpr int kPairs = 9;
constexpr double kTarget = 1.3;
// The store's pause before it reads the reply (for a controller type with bit 0x2 it
// waits 500 ms more; the benchmark's Workbay has none).
constexpr double kStorePauseSeconds = 0.010;
constexpr int kProtocolLevelWithoutTimes = 3;
// Without exchanges before each timed run.
constexpr std::chrono::milliseconds kQuietBefore{150};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool Connect() {
    if (g_Driver->TVQ_ConnectSimple(6, "127.0.0.1", 57600, 0) != 0) return false;
    g_Connected = 1;
    return true;
}

void Disconnect() {
    g_Driver->TVQ_Disconnect();
    g_Connected = 0;
}

// The export of slot 0's correction data into the file and its import back, stored in
// the stage memory once the import's pass has sent every value; true when all of it
// succeeded. The recorded run and the timed runs are this one transfer.
bool ExportImportStore(const std::string& path) {
    CorrExportReport report;
    int result[4] = {-1, -1, -1, -1};
    return CorrExportFile(path, 0, &report) == 1 && CorrImportPass(path, 0, result, 1) == 1 &&
           CorrStoreImport(0, false) == CorrFailure::None;
}

void Quiet() {
    std::this_thread::sleep_for(kQuietBefore);
}

// One export and re-import with its store on a connection of its own: seconds, negative
// when the transfer failed; the bytes the simulator received.
double Transfer(sim::Server& server, const std::string& path, long long& bytesIn) {
    if (!Connect()) {
        std::fprintf(stderr, "no connection to the simulated controller\n");
        return -1.0;
    }
    server.clearCounters();
    Quiet();
    const auto start = Clock::now();
    const bool done = ExportImportStore(path);
    const double seconds = Seconds(start);
    bytesIn = server.counters().bytesIn;
    Disconnect();
    return done ? seconds : -1.0;
}

// The replay of the transfer's writes on a connection of its own: seconds, negative when
// a reply did not come.
double Replay(sim::Server& server, const std::vector<bench::ReplayStep>& steps, long long& bytesIn) {
    const int fd = bench::ConnectTcp(server.port());
    if (fd < 0) {
        std::fprintf(stderr, "the bare client got no connection\n");
        return -1.0;
    }
    server.clearCounters();
    Quiet();
    const double seconds = bench::Replay(fd, steps);
    bytesIn = server.counters().bytesIn;
    ::close(fd);
    return seconds;
}

int StoresIn(const std::vector<bench::ReplayStep>& steps) {
    int n = 0;
    for (const bench::ReplayStep& s : steps)
        n += s.bytes.rfind("!corrsave ", 0) == 0 || s.bytes.rfind("!etssave ", 0) == 0 ? 1 : 0;
    return n;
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
    if (!Connect()) {
        std::fprintf(stderr, "no connection to the simulated controller\n");
        return 1;
    }
    g_Driver->TVQ_SendString(("!corrcount x " + std::to_string(kPoints - 1) + "\r").c_str(), nullptr, 0, 0,
                             200);
    for (int i = 0; i < kPoints; ++i) {
        const std::string command =
            "!corrdata x " + std::to_string(i) + " " + std::to_string(i % 97 - 48) + "\r";
        g_Driver->TVQ_SendString(command.c_str(), nullptr, 0, 0, 200);
    }
    // Its reply comes once the controller has taken every line before it: a connection
    // that ends with lines still unread keeps the simulator from taking the next one.
    char reply[128];
    g_Driver->TVQ_SendString("?corrcount x\r", reply, 127, 1, 5000);
    Disconnect();

    // The first store into the slot finds it without the table; every later one finds the
    // table stored before and confirms its store by reading the stage memory back. The timed
    // runs are such later ones, so the recorded run is too: one transfer goes before it.
    if (!Connect() || !ExportImportStore(path)) {
        std::fprintf(stderr, "the first transfer failed\n");
        return 1;
    }
    Disconnect();

    // A transfer with the driver's protocol on, untimed, gives the bare client its writes.
    bench::ProtocolRecorder recorder;
    g_Driver->TVQ_SetProtocolSink(&bench::ProtocolRecorder::Sink, &recorder);
    long long recordedBytes = 0;
    bool failed = !Connect();
    if (!failed) {
        g_Driver->TVQ_SetShowProt(kProtocolLevelWithoutTimes);
        recorder.Record(true);
        server.clearCounters();
        failed = !ExportImportStore(path);
        recordedBytes = server.counters().bytesIn;
        recorder.Record(false);
        g_Driver->TVQ_SetShowProt(0);
        Disconnect();
    }
    g_Driver->TVQ_SetProtocolSink(nullptr, nullptr);
    if (failed) std::fprintf(stderr, "the transfer with the protocol on failed\n");
    const std::vector<bench::ReplayStep> steps = recorder.Steps();
    if (!failed && bench::BytesWritten(steps) != recordedBytes)
        std::fprintf(stderr, "the protocol holds %lld bytes written, the simulator received %lld\n",
                     bench::BytesWritten(steps), recordedBytes);
    const int stores = StoresIn(steps);
    if (!failed && stores == 0) {
        std::fprintf(stderr, "the transfer stored nothing in the stage memory\n");
        failed = true;
    }
    const double pauses = kStorePauseSeconds * stores;

    std::vector<double> transfers;
    std::vector<double> replays;
    std::vector<double> ratios;
    for (int i = 0; i < kPairs && !failed; ++i) {
        double t = 0.0;
        double r = 0.0;
        long long transferBytes = 0;
        long long replayBytes = 0;
        if (i % 2 == 0) {
            t = Transfer(server, path, transferBytes);
            r = Replay(server, steps, replayBytes);
        } else {
            r = Replay(server, steps, replayBytes);
            t = Transfer(server, path, transferBytes);
        }
        failed = t <= 0.0 || r <= 0.0;
        if (t <= 0.0) std::fprintf(stderr, "pair %d: the transfer failed\n", i + 1);
        if (r <= 0.0) std::fprintf(stderr, "pair %d: the bare client's replay got no reply\n", i + 1);
        if (transferBytes != replayBytes)
            std::fprintf(stderr, "pair %d: the transfer wrote %lld bytes, the replay %lld\n", i + 1,
                         transferBytes, replayBytes);
        transfers.push_back(t);
        replays.push_back(r);
        ratios.push_back(t / (r + pauses));
    }
    server.stop();
    if (failed || steps.empty()) return 1;
    const double ratio = Median(ratios);
    std::printf(
        "500-point table exported and imported with its store: %.1f ms for %zu writes; the bare client %.1f "
        "ms, "
        "the store's pause %.0f ms: ratio %.3f (%.3f to %.3f, median of %d alternating pairs; target below "
        "%.1f)\n",
        1000.0 * Median(transfers), steps.size(), 1000.0 * Median(replays), 1000.0 * pauses, ratio,
        *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
        kPairs, kTarget);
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
