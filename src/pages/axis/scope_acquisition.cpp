#include "pages/axis/scope_acquisition.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

#include "core/number_input.h"
#include "core/settings.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/run_put_back.h"
#include "link/unit_gate.h"
#include "link/worker_messages.h"
#include "pages/axis/scope_page.h"
#include "pages/axis/scope_signals.h"
#include "platform/clock.h"
#include "sync/reply_patterns.h"

std::atomic<int> SettlingActive{0};
std::atomic<double> ScopeTargetWindow{0.0};

namespace {

constexpr int kReplyChars = 127;
constexpr int kReplySize = 128;
constexpr int kTargetWindowMs = 500;
constexpr int kFirstCommandMs = 100;
constexpr int kQueryMs = 200;
constexpr int kStopReadMs = 250;
constexpr int kRetMoveMs = 150;
constexpr int kProgressPeriodMs = 40;
constexpr int kRetWaitExtraMs = 2000;
constexpr int kRetPollMs = 10;
constexpr std::int64_t kLongestRetWaitMs = 3600 * 1000;
constexpr std::int64_t kTimeLimitSeconds = 600;
constexpr double kLongestTimePart = 30.0;
constexpr double kCutTimePart = 10.0;
constexpr double kFirstFirmwareState = 1.714999;
constexpr double kLastFirmwareNegated = 1.488;
constexpr int kClosedLoopDifference = 2;
// The pacing sleeps until this close to a deadline and spins only the rest, so that a
// slow interval costs no core while a 1 ms interval keeps its spacing.
constexpr auto kSpin = std::chrono::microseconds(250);
constexpr auto kLongestSleep = std::chrono::milliseconds(5);
constexpr const char* kStoreFull = "Max. number of data points reached!";

enum ScopeMode { kTimeRun = 0, kDistanceRun = 1, kDistanceAndTime = 2, kTimePart = -1 };

struct ScopeRun {
    CMorvaThread& worker;
    ScopeBuffer& buffer;
    // The automatic status lines the move back switches off go on again however the run
    // ends.
    RunPutBack& autoStatus;
    std::string query;
    int mode = kTimeRun;
    int signal = 0;
    int axis = 0;
    int traces = 1;
    int position = 0;
    int returnMove = 0;
    double distance = 0.0;
    double timePart = 0.0;
    std::int64_t limit = 0;
    std::int64_t progressDue = 0;
    int noSampleYet = 0;
    MoveRun move = MoveRun();  // the distance modes' move
    char reply[kReplySize] = {};
};

bool PageGone(const CMorvaThread& worker) {
    return worker.MainWindowGone() || worker.m_pMainDlg->window(WorkerTarget::ScopePage) == nullptr;
}

bool Interrupted(const CMorvaThread& worker) {
    return !worker.NotStopped() || PageGone(worker);
}

void Post(CMorvaThread& worker, int wParam, int lParam) {
    worker.PostToWindow(WorkerTarget::ScopePage, WM_SCOPE_DATA, wParam, lParam);
}

void Flush() {
    g_Driver->TVQ_FlushBuffer(0);
}

char AxisChar(const char* reply, int axis) {
    return static_cast<int>(std::strlen(reply)) > axis ? reply[axis] : '\0';
}

bool ReadNextLine(char* reply, int timeoutMs) {
    return g_Driver->TVQ_SendString(nullptr, reply, kReplySize, 1, timeoutMs) == 0;
}

// The target window with six decimals whatever resolution the controller is set to.
double ReadTargetWindow(char letter) {
    char reply[kReplySize] = {};
    char command[64];
    std::snprintf(command, sizeof command, "?twi %c\r", letter);
    if (g_Driver->TVQ_SendString(command, reply, kReplyChars, 1, kTargetWindowMs) == 0) {
        if (const double window = OneNumber(reply).value_or(0.0); window > 0.0) return window;
    }
    // The resolution goes back as it was read: one that cannot be read is not switched.
    if (g_Driver->TVQ_SendString("?resolution\r", reply, kReplyChars, 1, kTargetWindowMs) != 0) return 0.0;
    const std::optional<int> resolution = OneInt(reply);
    if (!resolution) return 0.0;
    std::snprintf(command, sizeof command, "!resolution6\r?twi %c\r!resolution%d\r", letter, *resolution);
    if (g_Driver->TVQ_SendString(command, reply, kReplyChars, 1, kTargetWindowMs) != 0) return 0.0;
    return OneNumber(reply).value_or(0.0);
}

void SendReturnMove(const ScopeRun& run) {
    run.autoStatus.Set([] { return g_Driver != nullptr && g_Driver->TVQ_SetAutoStatus(1) == 0; });
    g_Driver->TVQ_SetAutoStatus(0);
    const std::string command = ScopeMoveCommand(run.axis, -run.distance) + "\r";
    g_Driver->TVQ_SendString(command.c_str(), nullptr, 0, 0, kRetMoveMs);
}

int EndOfRun(ScopeRun& run, char status, int stamp) {
    int w = 1;
    if (run.mode == kDistanceRun) w = status == '@' || status == 'J' ? 1 : 0;
    Post(run.worker, w, stamp);
    steady::sleepMs(50);
    Flush();
    if (run.mode == kDistanceRun || run.mode == kTimePart) {
        run.worker.ReadPositions(0, 0);
        if (run.returnMove != 0) SendReturnMove(run);
    }
    return 0;
}

bool DroppedBySettling(ScopeRun& run, const ScopeReply& parsed, bool done) {
    if (SettlingActive.load() == 0 || !parsed.hasState || done) return false;
    if ((parsed.state & 1) != 0) return true;
    if (run.noSampleYet == 0) return false;
    run.noSampleYet = 0;
    return true;
}

void ReportProgress(ScopeRun& run, int index, int stamp) {
    const std::int64_t now = steady::nowMs();
    if (index != 0 && now < run.progressDue) return;
    run.progressDue = now + kProgressPeriodMs;
    if (g_DialogScope.m_bDrawing.load()) return;
    run.worker.PostToWindow(WorkerTarget::ScopePage, WM_SCOPE_PROGRESS, index, stamp);
}

// The status character of the axis in the line that ended its move since the last sample,
// '\0' while the move goes on. The driver keeps such lines for this read: no sample's
// reply is ever one.
char MoveEnd(ScopeRun& run) {
    std::string line;
    if (run.move.AwaitEnd(line, 0) != 0) return '\0';
    return AxisChar(line.c_str(), run.axis);
}

// 1 go on sampling, 0 the run is over (its message is posted), -1 the move of a
// distance-and-time run has ended (the reply is not yet stored).
int StoreScopeSample(ScopeRun& run, int stamp) {
    bool done = false;
    char status = '\0';
    char* reply = run.reply;
    if (run.mode == kDistanceRun || run.mode == kDistanceAndTime) {
        status = MoveEnd(run);
        if (status != '\0') {
            if (run.mode == kDistanceAndTime) return -1;
            done = true;
            if (status != '@' && status != 'J') reply[0] = '\0';
        }
    } else if (stamp >= run.limit) {
        done = true;
    }

    ScopeReply parsed = ParseScopeReply(reply, run.traces, run.position, g_FirmwareVersion);
    if (!parsed.data) {
        if (done) return EndOfRun(run, status, stamp);
        Post(run.worker, 0, stamp);
        steady::sleepMs(50);
        Flush();
        return 0;
    }
    if (g_FirmwareVersion < kLastFirmwareNegated && run.signal == kClosedLoopDifference)
        parsed.value[0] = -parsed.value[0];
    if (DroppedBySettling(run, parsed, done)) return 1;

    run.noSampleYet = 0;
    int state = parsed.hasState ? parsed.state : 1;
    if (run.mode == kTimePart) state = -1;
    ScopeBuffer& b = run.buffer;
    const int index = b.SampleCount.load() & 0x1FFF;
    b.Trace1[index] = parsed.value[0];
    if (parsed.traces >= 2) b.Trace2[index] = parsed.value[1];
    if (parsed.traces >= 3) b.Trace3[index] = parsed.value[2];
    b.TraceCount = std::max(b.TraceCount.load(), parsed.traces);
    b.State[index] = state;
    b.Stamp[index] = stamp;
    if (index + 1 >= ScopeBuffer::kCapacity) {
        run.worker.SetWindowTextIfChanged(WorkerTarget::ScopePage, IDC_SCOPE_WARNING,
                                          std::string(kStoreFull));
        run.worker.ShowWindowItem(WorkerTarget::ScopePage, IDC_SCOPE_WARNING, true);
        Post(run.worker, 1, stamp);
        return 0;
    }
    b.SampleCount.store(index + 1, std::memory_order_release);
    ReportProgress(run, index, stamp);
    if (done) return EndOfRun(run, status, stamp);
    return 1;
}

// Waits for the counter to reach the deadline; false when the run is stopped meanwhile.
bool WaitForDeadline(const CMorvaThread& worker, std::int64_t deadline, std::int64_t& now) {
    const auto spinTicks = std::chrono::duration_cast<steady::Clock::duration>(kSpin).count();
    for (;;) {
        if (Interrupted(worker)) return false;
        now = CMorvaThread::CounterNow();
        const std::int64_t left = deadline - now;
        if (left <= 0) return true;
        if (left > spinTicks) {
            const steady::Clock::duration sleep(
                std::min<std::int64_t>(left - spinTicks, steady::Clock::duration(kLongestSleep).count()));
            std::this_thread::sleep_for(sleep);
        }
    }
}

void StopRun(const ScopeRun& run) {
    char reply[kReplySize] = {};
    ReadNextLine(reply, kStopReadMs);
    if (run.mode == kDistanceRun || run.mode == kDistanceAndTime) {
        if (g_Driver->TVQ_SendString("?statusaxis\r", reply, kReplySize, 1, kStopReadMs) == 0 &&
            AxisChar(reply, run.axis) == 'M')
            g_Driver->TVQ_SendString("!a\r", reply, kReplySize, 1, kStopReadMs);
    }
    steady::sleepMs(10);
    Flush();
}

// The move back's end, however long it takes; then the automatic status lines go on again.
// A controller that holds its input while a move runs with the status lines off answers
// "?statusaxis" only once the move has ended: each question may wait twice as long as the
// run took up to here, and one left unanswered is asked again while the controller has not
// been silent that long. The wait ends when the reply shows the axis no longer moving (or
// is no "?statusaxis" reply), when the run is stopped (STOP, Close and the signals stop
// the axes first), and when the link fails; the status lines go back in every case.
void WaitForReturnMove(const ScopeRun& run, std::int64_t taskStartMs) {
    const std::int64_t questionMs =
        std::min<std::int64_t>(2 * (steady::nowMs() - taskStartMs) + kRetWaitExtraMs, kLongestRetWaitMs);
    const int waitMs = static_cast<int>(questionMs);
    steady::Deadline silence(waitMs);
    char reply[kReplySize] = {};
    while (run.worker.NotStopped()) {
        steady::sleepMs(kRetPollMs);
        reply[0] = '\0';
        const int result = g_Driver->TVQ_SendString("?statusaxis\r", reply, kReplySize, 1, waitMs);
        if (result == MORVA_ERR_TIMEOUT && !silence.expired()) continue;
        if (result != 0) break;
        silence = steady::Deadline(waitMs);
        const bool statusReply = std::strlen(reply) == 6 && reply[4] == '.' && reply[5] == '-';
        if (!statusReply || AxisChar(reply, run.axis) != 'M') break;
    }
    run.autoStatus.Run();
}

void EndRegularly(const ScopeRun& run, std::int64_t taskStartMs) {
    if (run.returnMove != 0 && run.mode != kTimeRun) {
        WaitForReturnMove(run, taskStartMs);
        steady::sleepMs(50);
    } else {
        steady::sleepMs(100);
    }
    Flush();
}

std::string FirstCommand(const ScopeRun& run) {
    if (run.mode == kTimeRun) return run.query;
    g_Driver->TVQ_SetAutoStatus(1);
    return ScopeMoveCommand(run.axis, run.distance) + "\r" + run.query;
}

std::int64_t TimeLimit(double seconds) {
    return seconds <= static_cast<double>(kTimeLimitSeconds) ? static_cast<std::int64_t>(seconds * 10000.0)
                                                             : kTimeLimitSeconds * 10000;
}

// The sampling loop; true when it ended regularly.
bool Sample(ScopeRun& run, std::int64_t deadline, std::int64_t base, std::int64_t interval) {
    const double ticksPer100us = run.worker.m_dTicksPer100us.load();
    int previousStamp = 0;
    while (run.worker.m_bExit.load() == 0) {
        std::int64_t now = 0;
        if (!WaitForDeadline(run.worker, deadline, now)) return false;
        const int stamp = static_cast<int>(static_cast<double>(now - base) / ticksPer100us);
        if (g_Driver->TVQ_SendString(run.query.c_str(), run.reply, kReplyChars, 1, kQueryMs) != 0) {
            steady::sleepMs(100);
            Flush();
            Post(run.worker, 0, 0);
            return false;
        }
        int r = StoreScopeSample(run, previousStamp);
        if (r == -1 && run.mode == kDistanceAndTime) {
            run.mode = kTimePart;
            run.limit =
                stamp + static_cast<std::int64_t>(
                            10000.0 * (run.timePart <= kLongestTimePart ? run.timePart : kCutTimePart));
            // The reply that came with the move's end is the time part's first sample.
            r = StoreScopeSample(run, previousStamp);
        }
        if (r == 0) return true;
        deadline = now + interval;
        previousStamp = stamp;
    }
    return false;
}

}  // namespace

ScopeReply ParseScopeReply(const char* reply, int traces, int position, double firmware) {
    ScopeReply r;
    double n[4] = {};
    r.numbers = NumberList(reply, n, 4);
    const int count = r.numbers;
    if (traces >= 2 && count >= 2) {
        r.traces = traces == 3 && count >= 3 ? 3 : 2;
        std::copy(n, n + r.traces, r.value);
    } else if (position > 0) {
        if (count < 2) return r;
        r.traces = 1;
        if (count >= 3)
            r.value[0] = n[position - 1];
        else
            r.value[0] = position <= 2 ? n[position - 1] : 0.0;
    } else if (count == 1) {
        r.traces = 1;
        r.value[0] = n[0];
    } else if (count == 2 && firmware > kFirstFirmwareState) {
        r.traces = 1;
        r.value[0] = n[0];
        r.hasState = true;
        r.state = TruncateToInt(n[1]);
    } else {
        return r;
    }
    r.data = true;
    return r;
}

std::string ScopeMoveCommand(int axis, double distance) {
    char text[64];
    std::snprintf(text, sizeof text, "mor %c%.6lf", "xyza"[axis & 3], distance);
    std::string command = text;
    while (command.back() == '0') command.pop_back();
    if (command.back() == '.') command.pop_back();
    return command;
}

void RunScopeAcquisition(CMorvaThread& worker, std::int32_t wParam, std::int32_t lParam) {
    const std::int64_t taskStartMs = steady::nowMs();
    const ScopeSettings settings = g_ScopeSettings;
    RunPutBack autoStatus(worker);
    ScopeRun run{worker, g_DialogScope.m_Buffer, autoStatus, {}};
    if ((wParam & kScopeDistanceMode) != 0)
        run.mode = settings.DistTime != 0 ? kDistanceAndTime : kDistanceRun;
    run.signal = wParam & 0xFF;
    run.axis = settings.Source;
    run.returnMove = settings.Return;
    run.distance = settings.Value;
    run.timePart = settings.ValueTime;
    const std::int64_t interval = static_cast<std::int64_t>(lParam) * worker.m_nTicksPerMsBase.load();
    if (run.axis < 0 || run.axis > 3) return Post(worker, 0, 0);
    run.query = ScopeQuery(run.signal, run.axis, g_FirmwareVersion);
    run.traces = ScopeTraceCount(run.signal);
    run.position = ScopeValuePosition(run.signal);
    if (run.query.empty() || (run.mode != kTimeRun && run.axis >= g_AxisCount)) return Post(worker, 0, 0);
    const char letter = "xyza"[run.axis];
    // The distance, and the move back, are in the axis's unit as the page shows it, still
    // when they go out.
    std::optional<UnitSend> units;
    if (run.mode != kTimeRun) {
        units.emplace();
        if (!units->AxisUnitsWritten(1 << run.axis)) return Post(worker, 0, 0);
    }

    ScopeTargetWindow = 0.0;
    if (SettlingActive.load() != 0 && run.signal == kScopeTargetWindowSignal)
        ScopeTargetWindow = ReadTargetWindow(letter);
    if (Interrupted(worker)) return;

    Flush();
    const std::string first = FirstCommand(run);
    if (run.mode == kTimeRun) run.limit = TimeLimit(settings.Value);
    std::int64_t deadline = worker.m_nQpcStart.load() + interval;
    const std::int64_t base = CMorvaThread::CounterNow();
    if (run.mode != kTimeRun) run.move = MoveRun(first);
    const int sent = run.mode == kTimeRun
                         ? g_Driver->TVQ_SendString(first.c_str(), nullptr, 0, 0, kFirstCommandMs)
                         : run.move.Start(kFirstCommandMs);
    if (sent != 0) return Post(worker, 0, 0);
    run.noSampleYet = 1;
    deadline += interval;

    const bool regular = Sample(run, deadline, base, interval);
    if (worker.m_bExit.load() != 0) return;
    if (worker.m_bAbort.load() != 0) return StopRun(run);
    if (regular) EndRegularly(run, taskStartMs);
}
