/*
 * Worker tasks that read the module's status word and positions and report them to the page by
 * message. Each checks that the module can be asked, exchanges its lines, and checks again before
 * it publishes, because the connection or the window may have gone during the exchange. A failed
 * read ends the task without a message, so the page keeps what it last got.
 */
#include "pages/tools/ovra_readout.h"

#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/worker_exchange.h"
#include "link/worker_messages.h"
#include "sync/reply_patterns.h"

double g_OvraPositions[3] = {};

namespace {

constexpr int kStatusLineSize = 47;
constexpr int kPositionLineSize = 31;
constexpr int kReadMs = 200;
constexpr std::size_t kStatusChars = 35;

// The module can be asked: the worker goes on, a controller with the module is connected
// and the main window is there.
bool ModuleReachable(const CMorvaThread& worker) {
    return worker.NotStopped() && g_Connected != 0 && g_Driver != nullptr && !worker.MainWindowGone() &&
           g_CapOvraModule != 0;
}

// One position line holding exactly one number (or, for "xp", three).
bool ReadNumbers(const char* command, double* out, int expected) {
    char reply[kPositionLineSize + 1] = {};
    if (WorkerExchange(command, reply, kPositionLineSize, kReadMs) != 0) return false;
    double v[4] = {};
    // Room for one number more than expected makes a line with too many fail as well; three
    // expected numbers need all four places of v.
    if (NumberList(reply, v, expected + 1) != expected) return false;
    for (int i = 0; i < expected; ++i) out[i] = v[i];
    return true;
}

}  // namespace

std::optional<std::uint32_t> ParseOvraStatusLine(const std::string& line) {
    // The last digit read is at 3 * 9 + 7 = 34, so a line of 35 characters is the shortest that
    // can be indexed below.
    if (line.size() < kStatusChars) return std::nullopt;
    std::uint32_t word = 0;
    for (int group = 0; group < 4; ++group) {
        for (int i = 0; i < 8; ++i) {
            // In group 1 the character at 9 gives bit 15 and the one at 16 gives bit 8. Any
            // character other than '1' leaves its bit 0.
            if (line[static_cast<std::size_t>(group * 9 + i)] == '1') word |= 1u << (group * 8 + 7 - i);
        }
    }
    return word;
}

void ReadOvraStatus(CMorvaThread& worker, std::int32_t, std::int32_t) {
    if (!ModuleReachable(worker)) return;
    char reply[kStatusLineSize + 1] = {};
    if (WorkerExchange("xstb\r", reply, kStatusLineSize, kReadMs) != 0) return;
    const auto word = ParseOvraStatusLine(reply);
    if (!word || !ModuleReachable(worker)) return;
    worker.PostToWindow(WorkerTarget::OvraPage, WM_OVRA_STATUS, *word);
}

void ReadOvraPositions(CMorvaThread& worker, std::int32_t, std::int32_t) {
    if (!ModuleReachable(worker)) return;
    // Collected here first, so that a failure at the second or third line leaves g_OvraPositions
    // untouched.
    double positions[3] = {};
    if (g_OvraVersion >= 1.004) {
        if (!ReadNumbers("xp\r", positions, 3)) return;
    } else {
        // The three questions go out together; the calls without a command then take the second
        // and third reply lines.
        if (!ReadNumbers("xp1\rxp2\rxp3\r", &positions[0], 1)) return;
        if (!ReadNumbers(nullptr, &positions[1], 1) || !ReadNumbers(nullptr, &positions[2], 1)) return;
    }
    if (!ModuleReachable(worker)) return;
    for (int i = 0; i < 3; ++i) g_OvraPositions[i] = positions[i];
    worker.PostToWindow(WorkerTarget::OvraPage, WM_OVRA_POSITIONS);
}
