// Time of an export and re-import of a 500-point 1D correction table against the
// simulated controller over TCP, the import ending with its store in the stage memory as
// the Position Correction page's and the batch run's do, compared side by side with a
// bare client (bare_client.h) that replays writes on the same link, plus the program's own
// pauses (10 ms before it reads a store's reply, 10 ms before it awaits a load of the stage
// memory), which the bare client does not make. Two transfers are timed:
// - into a slot without the table: the controller's report of the store (the slot that
//   holds the table) tells it done. The bare client replays that transfer's own writes.
// - into a slot that holds the table already: the report says the same before and after,
//   so the memory is read back to confirm the store. The bare client replays the first
//   transfer's writes and then one read-back as the program's own pieces make it (the
//   memory loaded into the working tables and the table read by the export's questions),
//   never the second transfer's writes: a confirmation that sends the table again, or reads
//   it twice, shows in the ratio. Its writes are printed beside the yardstick's.
// The transfer and the replay alternate, the order turning each pair, and each pair gives a
// ratio; the medians are printed with the lowest and the highest. Exits with 1 when a
// median is 1.3 or more, or when a transfer stored nothing.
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
#include <functional>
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
#include "sync/ets_read.h"

namespace {

constexpr int kPoints = 500;
constexpr int kPairs = 9;
constexpr double kTarget = 1.3;
// The store's pause before it reads the reply, and the load's before it awaits its end (for a
// controller type with bit 0x2 they wait 500 ms more; the benchmark's Workbay has none).
constexpr double kPauseSeconds = 0.010;
constexpr int kProtocolLevelWithoutTimes = 3;
// Without exchanges before each timed run.
constexpr std::chrono::milliseconds kQuietBefore{150};

using Clock = std::chrono::steady_clock;
using Steps = std::vector<bench::ReplayStep>;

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

// The controller's working table of X filled with the 500 points, the table erased from the
// stage memory first when erase is set (the slot then holds none); untimed.
bool FillTable(bool erase) {
    if (!Connect()) return false;
    if (erase) g_Driver->TVQ_SendString("!correrase x\r", nullptr, 0, 0, 200);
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
    const bool answered = g_Driver->TVQ_SendString("?corrcount x\r", reply, 127, 1, 5000) == 0;
    Disconnect();
    return answered;
}

// The export of slot 0's correction data into the file and its import back, stored in
// the stage memory once the import's pass has sent every value; true when all of it
// succeeded. The recorded runs and the timed runs are this one transfer.
bool ExportImportStore(const std::string& path) {
    CorrExportReport report;
    int result[4] = {-1, -1, -1, -1};
    return CorrExportFile(path, 0, &report) == 1 && CorrImportPass(path, 0, result, 1) == 1 &&
           CorrStoreImport(0, false) == CorrFailure::None;
}

// One read-back of slot 0's table as the program's pieces make it: the stage memory loaded
// into the working tables, and the table read by the export's questions.
bool ReadBack(const std::string& path) {
    CorrExportReport report;
    return LoadEtsSlot(0) && CorrExportFile(path, 0, &report) == 1;
}

void Quiet() {
    std::this_thread::sleep_for(kQuietBefore);
}

// What the work writes with the driver's protocol on, on a connection of its own, untimed;
// empty when it failed.
Steps Record(sim::Server& server, const std::function<bool()>& work) {
    bench::ProtocolRecorder recorder;
    g_Driver->TVQ_SetProtocolSink(&bench::ProtocolRecorder::Sink, &recorder);
    bool done = Connect();
    long long bytes = 0;
    if (done) {
        g_Driver->TVQ_SetShowProt(kProtocolLevelWithoutTimes);
        recorder.Record(true);
        server.clearCounters();
        done = work();
        bytes = server.counters().bytesIn;
        recorder.Record(false);
        g_Driver->TVQ_SetShowProt(0);
        Disconnect();
    }
    g_Driver->TVQ_SetProtocolSink(nullptr, nullptr);
    const Steps steps = recorder.Steps();
    if (done && bench::BytesWritten(steps) != bytes)
        std::fprintf(stderr, "the protocol holds %lld bytes written, the simulator received %lld\n",
                     bench::BytesWritten(steps), bytes);
    return done ? steps : Steps{};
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

// The replay of the writes on a connection of its own: seconds, negative when a reply did not
// come.
double Replay(sim::Server& server, const Steps& steps, long long& bytesIn) {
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

// The program's pauses in the steps: one before each store's reply, one before each load's end.
double PausesIn(const Steps& steps) {
    int n = 0;
    for (const bench::ReplayStep& s : steps) {
        for (const char* start : {"!corrsave ", "!etssave ", "!etsread "})
            n += s.bytes.rfind(start, 0) == 0 ? 1 : 0;
    }
    return kPauseSeconds * n;
}

int StoresIn(const Steps& steps) {
    int n = 0;
    for (const bench::ReplayStep& s : steps)
        n += s.bytes.rfind("!corrsave ", 0) == 0 || s.bytes.rfind("!etssave ", 0) == 0 ? 1 : 0;
    return n;
}

// The ratios of alternating pairs of a timed transfer (prepare runs untimed before it) and the
// bare client's replay of the yardstick; empty when one failed.
struct Pairs {
    std::vector<double> transfers, replays, ratios;
};

Pairs Measure(sim::Server& server, const std::string& path, const std::function<bool()>& prepare,
              const Steps& yardstick, long long yardstickBytes) {
    Pairs pairs;
    const double pauses = PausesIn(yardstick);
    for (int i = 0; i < kPairs; ++i) {
        double t = 0.0;
        double r = 0.0;
        long long transferBytes = 0;
        long long replayBytes = 0;
        const auto transfer = [&] { t = prepare() ? Transfer(server, path, transferBytes) : -1.0; };
        if (i % 2 == 0) {
            transfer();
            r = Replay(server, yardstick, replayBytes);
        } else {
            r = Replay(server, yardstick, replayBytes);
            transfer();
        }
        if (t <= 0.0) std::fprintf(stderr, "pair %d: the transfer failed\n", i + 1);
        if (r <= 0.0) std::fprintf(stderr, "pair %d: the bare client's replay got no reply\n", i + 1);
        if (t <= 0.0 || r <= 0.0) return {};
        if (replayBytes != yardstickBytes)
            std::fprintf(stderr, "pair %d: the replay wrote %lld bytes of %lld\n", i + 1, replayBytes,
                         yardstickBytes);
        pairs.transfers.push_back(t);
        pairs.replays.push_back(r);
        pairs.ratios.push_back(t / (r + pauses));
    }
    return pairs;
}

void Print(const char* what, const Pairs& p, std::size_t writes, const char* yardstick,
           std::size_t yardWrites, double pauses) {
    std::printf(
        "%s: %.1f ms for %zu writes; %s %.1f ms for %zu writes, the pauses %.0f ms: ratio %.3f (%.3f to "
        "%.3f, median of %d alternating pairs; target below %.1f)\n",
        what, 1000.0 * Median(p.transfers), writes, yardstick, 1000.0 * Median(p.replays), yardWrites,
        1000.0 * pauses, Median(p.ratios), *std::min_element(p.ratios.begin(), p.ratios.end()),
        *std::max_element(p.ratios.begin(), p.ratios.end()), kPairs, kTarget);
}

int Run(const std::string& path) {
    sim::ServerOptions options;
    options.port = 0;
    sim::Server server(options);
    std::string error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "the simulated controller did not start: %s\n", error.c_str());
        return 1;
    }
    setenv("MORVA_TCP_PORT", std::to_string(server.port()).c_str(), 1);
    const auto empty = [] { return FillTable(true); };
    const auto holding = [] { return true; };

    // The writes of a transfer into the slot without the table, of one read-back, and of a
    // transfer into the slot that then holds the table.
    if (!FillTable(true)) {
        std::fprintf(stderr, "no connection to the simulated controller\n");
        return 1;
    }
    const Steps store = Record(server, [&path] { return ExportImportStore(path); });
    const Steps readBack = Record(server, [&path] { return ReadBack(path + ".read"); });
    const Steps again = Record(server, [&path] { return ExportImportStore(path); });
    bool failed = store.empty() || readBack.empty() || again.empty();
    if (failed) std::fprintf(stderr, "a transfer with the protocol on failed\n");
    if (!failed && (StoresIn(store) == 0 || StoresIn(again) == 0)) {
        std::fprintf(stderr, "the transfer stored nothing in the stage memory\n");
        failed = true;
    }
    Steps storeAndReadBack = store;
    // The read-back's line counts go on from the store's.
    const long long linesBefore = store.empty() ? 0 : store.back().linesRead;
    for (bench::ReplayStep step : readBack) {
        step.linesRead += linesBefore;
        storeAndReadBack.push_back(step);
    }

    Pairs intoEmpty, intoHolding;
    if (!failed) intoEmpty = Measure(server, path, empty, store, bench::BytesWritten(store));
    if (!failed && !intoEmpty.ratios.empty())
        intoHolding = Measure(server, path, holding, storeAndReadBack, bench::BytesWritten(storeAndReadBack));
    server.stop();
    if (failed || intoEmpty.ratios.empty() || intoHolding.ratios.empty()) return 1;
    Print("500-point table exported and imported with its store into a slot without the table", intoEmpty,
          store.size(), "the bare client", store.size(), PausesIn(store));
    Print("the same into the slot that holds the table, with its read-back", intoHolding, again.size(),
          "the bare client's store and one read-back", storeAndReadBack.size(), PausesIn(storeAndReadBack));
    return Median(intoEmpty.ratios) < kTarget && Median(intoHolding.ratios) < kTarget ? 0 : 1;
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
    const int status = Run((dir.path() + "/table.cor").toStdString());
    delete g_Driver;
    g_Driver = nullptr;
    return status;
}
