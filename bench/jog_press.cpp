// Time from a press on the cursor joystick's right arrow of the Manual Move page to the
// arrival of its speed command at the simulated controller, while the main window polls
// the controller as it does whenever the page is shown: a press may find the worker in
// the middle of a read-out, which it stops and then waits for with WaitForThreadIdle,
// whose one step is a 50 ms sleep, before it sends; most presses find it idle. The
// presses come at random moments of the polling; the median, the 90th percentile and
// the longest are printed. Exits with 1 when the 90th percentile is above 10 ms or the
// longest above 75 ms (the one 50 ms step and a margin).
#include <QAbstractButton>
#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench_settings.h"
#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "core/program_folders.h"
#include "link/connect_page.h"
#include "link/controller_identity.h"
#include "pages/tools/manual_move_page.h"
#include "platform/clock.h"
#include "platform/ui/input.h"
#include "sim/server.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPresses = 100;
constexpr double kPercentile90LimitMs = 10.0;
constexpr double kLongestLimitMs = 75.0;
// Between presses: the page ignores a press within 50 ms of the last one; the rest of
// the pause, at random, places the next press anywhere in the 200 ms polling period.
constexpr int kDebounceMs = 60;
constexpr int kPollingPeriodMs = 200;

// The simulator's clock is the steady clock; its journal counts from its first reading.
std::atomic<bool> g_clockRead{false};
Clock::time_point g_simStart;
Clock::time_point SimNow() {
    const Clock::time_point now = Clock::now();
    if (!g_clockRead.exchange(true)) g_simStart = now;
    return now;
}

void ServeEventsFor(int ms) {
    const steady::Deadline deadline(ms);
    while (!deadline.expired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool IsSpeedCommand(const std::string& line) {
    return line.rfind("!speed", 0) == 0 || line.rfind("sp ", 0) == 0;
}

// When the first speed command of the journal arrived; nothing when none came in time.
std::optional<Clock::time_point> SpeedCommandArrival(sim::Server& server) {
    const steady::Deadline deadline(1000);
    do {
        for (const sim::JournalEntry& e : server.journal()) {
            if (IsSpeedCommand(e.line)) return g_simStart + e.at;
        }
    } while (!deadline.expired());
    return std::nullopt;
}

double Percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

// The presses and releases, each press's time to its command in milliseconds; empty
// when a press did not go down or sent nothing.
std::vector<double> PressAtRandomMoments(sim::Server& server) {
    ui::Page& page = *g_Dialog1.Window();
    ui::setCursorPos(page.itemScreenRect(IDC_ARROW_RIGHT).center());
    std::mt19937 random(48);
    std::uniform_int_distribution<int> phase(0, kPollingPeriodMs);
    std::vector<double> times;
    for (int i = 0; i < kPresses; ++i) {
        ServeEventsFor(kDebounceMs + phase(random));
        server.clearJournal();
        const Clock::time_point pressed = Clock::now();
        page.dispatchMessage(ui::kMsgLButtonDown, 0, 0);
        const bool down = g_Dialog1.PressedArrow() == IDC_ARROW_RIGHT;
        const auto arrival = SpeedCommandArrival(server);
        page.dispatchMessage(ui::kMsgLButtonUp, 0, 0);
        if (!down || !arrival) return {};
        times.push_back(std::chrono::duration<double, std::milli>(*arrival - pressed).count());
    }
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    UseSettingsFolder(dir);

    sim::ServerOptions options;
    options.port = 0;
    sim::Server simulator(options, SimNow);
    std::string error;
    if (!simulator.start(&error)) {
        std::fprintf(stderr, "the simulator did not start: %s\n", error.c_str());
        return 1;
    }
    setenv("MORVA_TCP_PORT", std::to_string(simulator.port()).c_str(), 1);
    auto dlg = std::make_unique<CKelvaneDlg>();
    dlg->OnInitDialog();
    ui::Page& connect = *g_DialogConnect.Window();
    connect.setItemText(IDC_CONNECT_PORT, "127.0.0.1");
    connect.itemAs<QAbstractButton>(IDC_CONNECT_BUTTON)->click();
    int status = 1;
    if (g_Connected == 0 || g_CurrentPage != &g_Dialog1) {
        std::fprintf(stderr, "no controller answered\n");
    } else {
        // What the connection left to do settles; the polling goes on.
        ServeEventsFor(1000);
        const std::vector<double> times = PressAtRandomMoments(simulator);
        if (times.empty()) {
            std::fprintf(stderr, "a press did not send its speed command\n");
        } else {
            const double p90 = Percentile(times, 0.9);
            const double longest = Percentile(times, 1.0);
            std::printf(
                "press to speed command with polling on, %d presses: median %.2f ms, 90th percentile %.2f "
                "ms (limit %.0f), longest %.2f ms (limit %.0f)\n",
                kPresses, Percentile(times, 0.5), p90, kPercentile90LimitMs, longest, kLongestLimitMs);
            status = p90 <= kPercentile90LimitMs && longest <= kLongestLimitMs ? 0 : 1;
        }
    }
    dlg->OnCancel();
    dlg->OnDestroy();
    dlg.reset();
    simulator.stop();
    return status;
}
