// The full read at connect of a Workbay (the stage memories scanned and read, every
// parameter, the trigger, snapshot, loader and module groups) through the Connect page,
// against the simulated controller on a pseudo-terminal paced like a serial line at
// 115200 and at 57600 baud. The read time is measured against what its exchange needs
// at least: its bytes' time on the line plus the simulator's reply time. Prints the
// ratio of the two per rate (the median of the runs; each ratio is taken within its run)
// and exits with 1 when one is above 1.1.
//
// A pseudo-terminal and the simulator's timers add a little to every exchange that a
// serial line does not; on a loaded machine that is most of what lies beyond the line's
// needs. A bare client's exchanges on the same line measure it, and the ratio against
// the floor with it added is printed beside the other, to tell the program's time from
// the machine's.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_settings.h"
#include "app/kelvane_dlg.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"
#include "platform/clock.h"
#include "platform/port_map.h"
#include "platform/ui/prompter.h"
#include "sim/server.h"

namespace {

constexpr double kTarget = 1.1;
constexpr int kRuns = 3;
constexpr const char* kCom = "COM9";
// After a disconnect: what the controller was still sending has passed.
constexpr int kQuietMs = 300;
constexpr int kBareExchanges = 200;
constexpr int kBareReplyWaitMs = 500;

using Clock = std::chrono::steady_clock;

double Seconds(std::chrono::nanoseconds d) {
    return std::chrono::duration<double>(d).count();
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Run {
    double read = 0.0;  // s
    sim::Counters counters;
    double floor() const { return Seconds(counters.wireTime) + Seconds(counters.replyTimeTotal); }
    double ratio() const { return read / floor(); }
};

// The read at connect is the Connect page's two hooks, the stage memory scan and the
// setup read; they are timed from outside, the counters cleared at the start.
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
            run_.counters = server_.counters();
            return read;
        };
    }
    ~TimedHooks() {
        g_ConnectHooks.scanEts = scan_;
        g_ConnectHooks.transferSetup = transfer_;
    }
    TimedHooks(const TimedHooks&) = delete;
    TimedHooks& operator=(const TimedHooks&) = delete;

    // The run of the last connect; its read is 0 when the hooks did not run.
    Run Take() {
        began_ = false;
        return std::exchange(run_, Run{});
    }

  private:
    void Begin() {
        began_ = true;
        server_.clearCounters();
        start_ = Clock::now();
    }

    sim::Server& server_;
    std::function<void()> scan_;
    std::function<bool(bool)> transfer_;
    bool began_ = false;
    Clock::time_point start_;
    Run run_;
};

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
    const steady::Deadline quiet(kQuietMs);
    while (!quiet.expired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return connected && run.read > 0.0;
}

// The line's own share of an exchange: a bare client asks "?err" and reads its reply,
// one after the other; the time beyond their bytes and the simulator's reply time, per
// exchange, in seconds. Negative when the port cannot be used.
double BareExchangeOverhead(sim::Server& server, int baud) {
    const int fd = ::open(portmap::resolve(kCom).c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return -1.0;
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    const speed_t speed = baud == 115200 ? B115200 : B57600;
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    ::tcsetattr(fd, TCSANOW, &t);
    ::tcflush(fd, TCIOFLUSH);
    server.clearCounters();
    const auto start = Clock::now();
    bool answered = true;
    for (int i = 0; i < kBareExchanges && answered; ++i) {
        answered = ::write(fd, "?err\r", 5) == 5;
        std::string reply;
        const steady::Deadline deadline(kBareReplyWaitMs);
        while (answered && reply.find('\r') == std::string::npos) {
            timeval wait{0, 1000 * static_cast<long>(deadline.remainingMs())};
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(fd, &readable);
            char buffer[64];
            const ssize_t n = ::select(fd + 1, &readable, nullptr, nullptr, &wait) > 0
                                  ? ::read(fd, buffer, sizeof buffer)
                                  : 0;
            answered = n > 0;
            if (answered) reply.append(buffer, static_cast<std::size_t>(n));
        }
    }
    const double elapsed = SecondsSince(start);
    ::close(fd);
    if (!answered) return -1.0;
    const sim::Counters c = server.counters();
    return (elapsed - Seconds(c.wireTime) - Seconds(c.replyTimeTotal)) / kBareExchanges;
}

// The runs at one rate, printed; the median ratio, 0 when a run failed.
double MeasureAt(int baud) {
    sim::ServerOptions options;
    options.pty = kCom;
    options.baud = baud;
    options.pace = baud;
    sim::Server server(options);
    std::string error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "the simulator did not start: %s\n", error.c_str());
        return 0.0;
    }
    std::vector<Run> runs;
    {
        TimedHooks hooks(server);
        const std::string rate = std::to_string(baud);
        for (int i = 0; i < kRuns; ++i) {
            Run run;
            if (!ConnectAndRead(hooks, rate.c_str(), run)) {
                std::fprintf(stderr, "no read at connect at %d baud\n", baud);
                return 0.0;
            }
            runs.push_back(run);
        }
    }
    const double bare = BareExchangeOverhead(server, baud);
    server.stop();
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.ratio() < b.ratio(); });
    const Run& median = runs[runs.size() / 2];
    const sim::Counters& c = median.counters;
    const double replies = static_cast<double>(c.replies);
    std::printf(
        "full read at connect, %d baud: %.3f s for %lld bytes and %lld replies; on the line %.3f s, the "
        "simulator's replies %.3f s: ratio %.3f (best %.3f, target %.1f)\n",
        baud, median.read, c.bytesIn + c.bytesOut, c.replies, Seconds(c.wireTime), Seconds(c.replyTimeTotal),
        median.ratio(), runs.front().ratio(), kTarget);
    std::printf(
        "  beyond the line's needs: %.3f ms per reply; a bare client's exchange on this line: %.3f ms "
        "(the simulator late by %.3f s in the read); ratio with that added to the floor %.3f\n",
        1000.0 * (median.read - median.floor()) / replies, 1000.0 * bare, Seconds(c.wireLateness),
        median.read / (median.floor() + std::max(0.0, bare) * replies));
    return median.ratio();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    UseSettingsFolder(dir);
    // A question nobody is there to answer takes its default answer and is reported.
    ui::prompter().setMode(ui::Prompter::Mode::Batch);
    auto dlg = std::make_unique<CKelvaneDlg>();
    dlg->OnInitDialog();
    bool met = true;
    for (const int baud : {115200, 57600}) {
        const double ratio = MeasureAt(baud);
        met = met && ratio > 0.0 && ratio <= kTarget;
    }
    dlg->OnCancel();
    dlg->OnDestroy();
    dlg.reset();
    return met ? 0 : 1;
}
