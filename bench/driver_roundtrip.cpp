// Round trips of "?err\r" to the simulated controller over TCP, through the driver's
// TVQ_SendString and through a bare socket client (bare_client.h), on the same
// simulator in one run: blocks of round trips alternate between the two, the order
// turning each pair, and each pair gives the ratio of the driver's time per round trip
// to the bare client's. The simulator serves one connection at a time, so every block
// connects anew, outside its timing. Prints the median ratio with the lowest and the
// highest and exits with 1 when the median is above 1.1.
//
// The benchmark, the driver and the simulator run on one processor: a round trip then
// costs the work of its two sides, not the time this machine takes to wake another
// processor, which on a virtual machine ranges from nothing to 60 us by the minute and
// would swamp the driver's share.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bare_client.h"
#include "morva_exports.h"
#include "sim/server.h"

namespace {

constexpr double kTarget = 1.1;
constexpr int kPairs = 21;
constexpr int kRoundTrips = 3000;
constexpr char kQuery[] = "?err\r";

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Seconds per round trip through the driver; negative when one failed.
double DriverBlock(int rounds) {
    int id = 0;
    TVQ_CreateVRXID(&id);
    double seconds = -1.0;
    if (TVQ_ConnectSimple(id, 6, "127.0.0.1", 0, 0) == 0) {
        char reply[128];
        bool answered = true;
        const auto start = Clock::now();
        for (int i = 0; i < rounds && answered; ++i)
            answered = TVQ_SendString(id, kQuery, reply, 127, 1, 500) == 0;
        if (answered) seconds = std::chrono::duration<double>(Clock::now() - start).count() / rounds;
        TVQ_Disconnect(id);
    }
    TVQ_FreeVRXID(id);
    return seconds;
}

// Seconds per round trip of the bare client: the query written, its reply read up to
// its CR; negative when one failed.
double BareBlock(int port, int rounds) {
    const int fd = bench::ConnectTcp(port);
    if (fd < 0) return -1.0;
    std::vector<bench::ReplayStep> script;
    script.reserve(static_cast<std::size_t>(rounds));
    for (int i = 0; i < rounds; ++i) script.push_back({kQuery, i + 1});
    const double seconds = bench::Replay(fd, script, 500);
    ::close(fd);
    return seconds < 0.0 ? -1.0 : seconds / rounds;
}

}  // namespace

int main() {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
    const auto dir = std::filesystem::temp_directory_path() / ("kelvane-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    setenv("KELVANE_SETTINGS_DIR", dir.c_str(), 1);
    sim::ServerOptions options;
    options.port = 0;
    sim::Server server(options);
    std::string error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "the simulator did not start: %s\n", error.c_str());
        return 1;
    }
    setenv("MORVA_TCP_PORT", std::to_string(server.port()).c_str(), 1);
    // Both ways once, unmeasured: connections, caches and the simulator's thread warm.
    bool failed = DriverBlock(kRoundTrips / 10) < 0.0 || BareBlock(server.port(), kRoundTrips / 10) < 0.0;
    std::vector<double> driver;
    std::vector<double> bare;
    std::vector<double> ratios;
    for (int i = 0; i < kPairs && !failed; ++i) {
        double d = 0.0;
        double b = 0.0;
        if (i % 2 == 0) {
            d = DriverBlock(kRoundTrips);
            b = BareBlock(server.port(), kRoundTrips);
        } else {
            b = BareBlock(server.port(), kRoundTrips);
            d = DriverBlock(kRoundTrips);
        }
        failed = d < 0.0 || b < 0.0;
        driver.push_back(d);
        bare.push_back(b);
        ratios.push_back(d / b);
    }
    server.stop();
    std::filesystem::remove_all(dir);
    if (failed) {
        std::fprintf(stderr, "a round trip got no reply\n");
        return 1;
    }
    const double ratio = Median(ratios);
    std::printf(
        "round trip of \"?err\" over TCP: the driver %.1f us, a bare socket client %.1f us: ratio %.3f (%.3f "
        "to "
        "%.3f, median of %d alternating pairs of %d round trips; target at most %.1f)\n",
        1e6 * Median(driver), 1e6 * Median(bare), ratio, *std::min_element(ratios.begin(), ratios.end()),
        *std::max_element(ratios.begin(), ratios.end()), kPairs, kRoundTrips, kTarget);
    return ratio <= kTarget ? 0 : 1;
}
