// The full read at connect (the stage memories scanned and read, every parameter, the
// trigger, snapshot, loader and module groups) through the Connect page, against the
// simulated controller on a pseudo-terminal paced like a serial line at 115200 and at
// 57600 baud, compared side by side with a bare client (bare_client.h) that replays the
// program's exact writes on the same line: the read and the replay alternate, seven
// times each per rate, and each run's ratio is taken against its neighbour of the other
// kind. Prints the median ratio with the lowest and highest and exits with 1 when a
// median is above 1.05.
//
// Besides, the read against what its exchanges need at least: its bytes' time on the
// line plus the simulator's reply time. On a loaded machine the pseudo-terminal and the
// simulator's timers add to every exchange what a serial line does not, so that the bare
// client is itself well above that floor; both ratios are printed.
//
// The profiles to read are the arguments (default: workbay); "--where" also prints where
// the read spends its time beyond the bare client's, by command.
#include <QAbstractButton>
#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/kelvane_dlg.h"
#include "bare_client.h"
#include "bench_settings.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "platform/clock.h"
#include "platform/port_map.h"
#include "platform/ui/prompter.h"
#include "sim/server.h"

namespace {

constexpr double kTarget = 1.05;
constexpr int kRuns = 7;
constexpr const char* kCom = "COM9";
// After a disconnect or a replay: what the controller was still sending has passed.
constexpr int kQuietMs = 300;
constexpr int kProtocolLevelWithoutTimes = 3;

using Clock = std::chrono::steady_clock;

double Seconds(std::chrono::nanoseconds d) {
    return std::chrono::duration<double>(d).count();
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Run {
    double read = 0.0;  // s
    sim::Counters counters;
    std::vector<sim::JournalEntry> journal;
    double floor() const { return Seconds(counters.wireTime) + Seconds(counters.replyTimeTotal); }
};

// The read at connect is the Connect page's two hooks, the stage memory scan and the
// setup read; they are timed from outside, the counters and the journal cleared at the
// start, and the driver's protocol recorded meanwhile when a recorder is given.
class TimedHooks {
  public:
    explicit TimedHooks(sim::Server& server)
        : server_(server), scan_(g_ConnectHooks.scanEts), transfer_(g_ConnectHooks.transferSetup) {
        g_ConnectHooks.scanEts = [this] {
            Begin();
            scan_();
        };
        g_ConnectHooks.transferSetup = [this](bool send) {
            if (!began_) Begin();
            const bool read = transfer_(send);
            run_.read = SecondsSince(start_);
            if (recorder_ != nullptr) recorder_->Record(false);
            run_.counters = server_.counters();
            run_.journal = server_.journal();
            return read;
        };
    }
    ~TimedHooks() {
        g_ConnectHooks.scanEts = scan_;
        g_ConnectHooks.transferSetup = transfer_;
    }
    TimedHooks(const TimedHooks&) = delete;
    TimedHooks& operator=(const TimedHooks&) = delete;

    void RecordWith(bench::ProtocolRecorder* recorder) { recorder_ = recorder; }

    // The run of the last connect; its read is 0 when the hooks did not run.
    Run Take() {
        began_ = false;
        return std::exchange(run_, Run{});
    }

  private:
    void Begin() {
        began_ = true;
        server_.clearCounters();
        server_.clearJournal();
        if (recorder_ != nullptr) recorder_->Record(true);
        start_ = Clock::now();
    }

    sim::Server& server_;
    std::function<void()> scan_;
    std::function<bool(bool)> transfer_;
    bench::ProtocolRecorder* recorder_ = nullptr;
    bool began_ = false;
    Clock::time_point start_;
    Run run_;
};

void ServeEventsFor(int ms) {
    const steady::Deadline quiet(ms);
    while (!quiet.expired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// One connect through the Connect page with the stage memory scan and "read setup"
// chosen, then the disconnect; false when no read at connect ran.
bool ConnectAndRead(TimedHooks& hooks, const char* baud, Run& run) {
    ui::Page& page = *g_DialogConnect.Window();
    page.check(IDC_CONNECT_SCAN_ETS, true);
    g_ScanEtsOnConnect = 1;
    page.check(IDC_CONNECT_READ_SETUP, true);
    page.check(IDC_CONNECT_SEND_SETUP, false);
    g_SendSetupOnConnect = 0;
    page.setItemText(IDC_CONNECT_PORT, kCom);
    page.setCurSel(IDC_CONNECT_BAUD, page.findStringExact(IDC_CONNECT_BAUD, baud));
    page.itemAs<QAbstractButton>(IDC_CONNECT_BUTTON)->click();
    const bool connected = g_Connected != 0;
    run = hooks.Take();
    for (const ui::MessageRequest& shown : ui::prompter().messages())
        std::fprintf(stderr, "the program said: %s\n", shown.text.c_str());
    ui::prompter().reset();
    g_DialogConnect.Disconnect();
    ServeEventsFor(kQuietMs);
    return connected && run.read > 0.0;
}

// The program's writes replayed by the bare client on the line; the run, its read 0
// when the line could not be used or a reply did not come.
Run Replay(sim::Server& server, int baud, const std::vector<bench::ReplayStep>& steps) {
    Run run;
    const int fd = bench::OpenSerial(portmap::resolve(kCom), baud);
    if (fd < 0) return run;
    server.clearCounters();
    server.clearJournal();
    const double seconds = bench::Replay(fd, steps);
    run.counters = server.counters();
    run.journal = server.journal();
    ::close(fd);
    ServeEventsFor(kQuietMs);
    run.read = std::max(0.0, seconds);
    return run;
}

// The command a journal line belongs to: its keyword with "?" or "!".
std::string Keyword(const std::string& line) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) return line;
    return line.substr(start, line.find(' ', start) - start);
}

// Where the program's read takes longer than the replay: the time from each line's
// arrival to the next one's, the program's less the bare client's, added up by the
// command of the later line (what the program did before sending it). The ten largest.
void PrintWhere(const Run& program, const Run& bare) {
    const auto& p = program.journal;
    const auto& b = bare.journal;
    if (p.size() != b.size() || p.empty()) {
        std::printf("  (the runs' journals differ: %zu and %zu lines)\n", p.size(), b.size());
        return;
    }
    std::map<std::string, std::pair<double, int>> byCommand;
    for (std::size_t i = 1; i < p.size(); ++i) {
        const double gap = Seconds(p[i].at - p[i - 1].at) - Seconds(b[i].at - b[i - 1].at);
        auto& entry = byCommand[Keyword(p[i].line)];
        entry.first += gap;
        ++entry.second;
    }
    std::vector<std::pair<std::string, std::pair<double, int>>> sorted(byCommand.begin(), byCommand.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& x, const auto& y) { return x.second.first > y.second.first; });
    for (std::size_t i = 0; i < sorted.size() && i < 10; ++i)
        std::printf("  before %-18s %8.2f ms in %d lines\n", sorted[i].first.c_str(),
                    1000.0 * sorted[i].second.first, sorted[i].second.second);
}

// The runs at one rate for one profile, printed; the median ratio to the bare client,
// 0 when a run failed.
double MeasureAt(const std::string& profile, int baud, bool where) {
    sim::ServerOptions options;
    options.profile = profile;
    options.pty = kCom;
    options.baud = baud;
    options.pace = baud;
    sim::Server server(options);
    std::string error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "the simulator did not start: %s\n", error.c_str());
        return 0.0;
    }
    const std::string rate = std::to_string(baud);
    TimedHooks hooks(server);
    // A read with the driver's protocol on, untimed, gives the bare client its writes.
    bench::ProtocolRecorder recorder;
    g_Driver->TVQ_SetProtocolSink(&bench::ProtocolRecorder::Sink, &recorder);
    hooks.RecordWith(&recorder);
    const int showBefore = g_ShowProtocolWindow;
    const int levelBefore = g_ProtocolLevel;
    g_ShowProtocolWindow = 1;
    g_ProtocolLevel = kProtocolLevelWithoutTimes;
    Run recorded;
    const bool recordedRead = ConnectAndRead(hooks, rate.c_str(), recorded);
    g_ShowProtocolWindow = showBefore;
    g_ProtocolLevel = levelBefore;
    hooks.RecordWith(nullptr);
    g_Driver->TVQ_SetProtocolSink(nullptr, nullptr);
    const std::vector<bench::ReplayStep> steps = recorder.Steps();
    if (!recordedRead || steps.empty()) {
        std::fprintf(stderr, "no read at connect at %d baud\n", baud);
        return 0.0;
    }
    if (bench::BytesWritten(steps) != recorded.counters.bytesIn)
        std::fprintf(stderr, "the protocol holds %lld bytes written, the simulator received %lld\n",
                     bench::BytesWritten(steps), recorded.counters.bytesIn);

    std::vector<Run> reads;
    std::vector<Run> replays;
    std::vector<double> ratios;
    for (int i = 0; i < kRuns; ++i) {
        // Alternately the read first and the replay first.
        Run read;
        Run replay;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == (i % 2 == 0)) {
                if (!ConnectAndRead(hooks, rate.c_str(), read)) {
                    std::fprintf(stderr, "no read at connect at %d baud\n", baud);
                    return 0.0;
                }
            } else {
                replay = Replay(server, baud, steps);
                if (replay.read <= 0.0) {
                    std::fprintf(stderr, "the bare client's replay at %d baud got no reply\n", baud);
                    return 0.0;
                }
            }
        }
        if (read.counters.bytesIn != replay.counters.bytesIn)
            std::fprintf(stderr, "run %d: the read wrote %lld bytes, the replay %lld\n", i + 1,
                         read.counters.bytesIn, replay.counters.bytesIn);
        ratios.push_back(read.read / replay.read);
        reads.push_back(std::move(read));
        replays.push_back(std::move(replay));
    }
    server.stop();

    std::vector<double> readTimes;
    std::vector<double> replayTimes;
    std::vector<double> floorRatios;
    std::vector<double> bareFloorRatios;
    for (int i = 0; i < kRuns; ++i) {
        readTimes.push_back(reads[i].read);
        replayTimes.push_back(replays[i].read);
        floorRatios.push_back(reads[i].read / reads[i].floor());
        bareFloorRatios.push_back(replays[i].read / replays[i].floor());
    }
    const double ratio = Median(ratios);
    const sim::Counters& c = reads.front().counters;
    std::printf(
        "full read at connect, %s, %d baud: %.3f s, the bare client %.3f s for the same %zu writes: ratio "
        "%.3f "
        "(%.3f to %.3f, median of %d alternating runs; target at most %.2f)\n",
        profile.c_str(), baud, Median(readTimes), Median(replayTimes), steps.size(), ratio,
        *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
        kRuns, kTarget);
    std::printf(
        "  %lld bytes and %lld replies: on the line %.3f s, the simulator's replies %.3f s; against that "
        "floor the read %.3f, the bare client %.3f\n",
        c.bytesIn + c.bytesOut, c.replies, Seconds(c.wireTime), Seconds(c.replyTimeTotal),
        Median(floorRatios), Median(bareFloorRatios));
    if (where) {
        const auto median = std::find(ratios.begin(), ratios.end(), ratio) - ratios.begin();
        PrintWhere(reads[static_cast<std::size_t>(median)], replays[static_cast<std::size_t>(median)]);
    }
    return ratio;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    UseSettingsFolder(dir);
    bool where = false;
    std::vector<std::string> profiles;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--where") == 0)
            where = true;
        else
            profiles.emplace_back(argv[i]);
    }
    if (profiles.empty()) profiles.emplace_back("workbay");
    // A question nobody is there to answer takes its default answer and is reported.
    ui::prompter().setMode(ui::Prompter::Mode::Batch);
    auto dlg = std::make_unique<CKelvaneDlg>();
    dlg->OnInitDialog();
    bool met = true;
    for (const std::string& profile : profiles) {
        for (const int baud : {115200, 57600}) {
            const double ratio = MeasureAt(profile, baud, where);
            met = met && ratio > 0.0 && ratio <= kTarget;
        }
    }
    dlg->OnCancel();
    dlg->OnDestroy();
    dlg.reset();
    return met ? 0 : 1;
}
