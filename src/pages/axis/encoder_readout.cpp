/*
 * Asks the controller for encoder data on the worker thread and hands the numbers to the monitor
 * page as posted messages. ReadEncoderInfoTask serves two requests: one for the encoder kinds,
 * whose results reach the shared globals through PostToUi, and one for a normal round, with
 * g_nRound deciding when offsets and ratios are due. ReadEncoderNoiseTask keeps the lowest and
 * highest raw signals over many rounds and posts their spread. Check stands between the exchanges
 * of a round, so a stop request or a vanished page ends the work between two commands.
 */
#include "pages/axis/encoder_readout.h"

#include <algorithm>
#include <atomic>

#include "core/number_input.h"
#include "link/controller_identity.h"
#include "link/identification.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/worker_exchange.h"
#include "link/worker_messages.h"
#include "pages/axis/encoder_info_page.h"
#include "platform/clock.h"
#include "sync/parameter_read.h"
#include "sync/reply_patterns.h"

namespace {

constexpr double kFirstBareMrt = 1.5699;
constexpr double kLastShortRefStatus = 1.394;
constexpr unsigned kOlderFamily = 1;
constexpr int kReadMs = 150;
constexpr int kConfigMs = 250;
constexpr int kNoiseLineMs = 250;
constexpr int kNoiseLines = 20;
constexpr int kRoundsPerBatch = 25;
constexpr int kLeastCountedRounds = 10;
constexpr std::int64_t kNoiseMeasureMs = 1000;
constexpr std::int64_t kNoiseHardLimitMs = 5000;
constexpr int kUniversalBit = 0x8;
constexpr int kAbsoluteBit = 0x200000;
constexpr int kEncoderKindMask = 0x20000F;

// Touched by the worker; the atomic lets tests look.
std::atomic<int> g_nRound{0};

// The worker may go on: no stop request and the monitor page still there.
bool Check(CMorvaThread& worker) {
    // The first two tests must stay in front, because m_pMainDlg is dereferenced only once both
    // have passed.
    return worker.NotStopped() && !worker.MainWindowGone() &&
           worker.m_pMainDlg->window(WorkerTarget::EncoderInfoPage) != nullptr;
}

void Post(CMorvaThread& worker, unsigned id, int axis, int value) {
    worker.PostToWindow(WorkerTarget::EncoderInfoPage, id, axis, value);
}

// Callers pass one less than the size of their zero-filled buffer, which leaves its last byte for
// the terminator.
bool Ask(const char* command, char* reply, int size, int timeoutMs) {
    return WorkerExchange(command, reply, size, timeoutMs) == 0;
}

// Up to four integers of a reply, one message per value.
void PostEachValue(CMorvaThread& worker, const char* command, unsigned id) {
    char reply[256] = {};
    if (!Ask(command, reply, 255, kReadMs)) return;
    int v[4] = {};
    const int n = IntList(reply, v, 4);
    for (int i = 0; i < n; ++i) Post(worker, id, i, v[i]);
}

// Sine and cosine (or their offsets) of each axis, in pairs.
bool PostPairs(CMorvaThread& worker, const char* command, unsigned evenId, unsigned oddId) {
    char reply[128] = {};
    if (!Ask(command, reply, 127, kReadMs)) return false;
    int v[8] = {};
    const int n = IntList(reply, v, 8);
    // Values alternate between the two signals of an axis: index 5 is odd, so it goes out under
    // oddId for axis 2.
    for (int i = 0; i < n; ++i) Post(worker, i % 2 == 0 ? evenId : oddId, i / 2, v[i]);
    return true;
}

void ReadEncoderSinCos(CMorvaThread& worker) {
    PostPairs(worker, g_FirmwareVersion >= kFirstBareMrt ? "mrt1\r" : "?mrt1\r", WM_ENC_SIN, WM_ENC_COS);
}

void ReadEncoderOffsets(CMorvaThread& worker) {
    PostPairs(worker, "?mro\r", WM_ENC_OFFSET_SIN, WM_ENC_OFFSET_COS);
}

void ReadEncoderSinCosRatio(CMorvaThread& worker) {
    char reply[128] = {};
    if (!Ask("?mra\r", reply, 127, kReadMs)) return;
    double v[4] = {};
    const int n = NumberList(reply, v, 4);
    // The message carries an integer, so the ratio travels in thousandths: 1.25 is posted as 1250.
    for (int i = 0; i < n; ++i) Post(worker, WM_ENC_SINCOS_RATIO, i, TruncateToInt(v[i] * 1000));
}

// What a configuration request learnt; the user-interface thread, which reads these
// globals, takes them over, before the page's next message refreshes its titles.
struct EncoderKinds {
    int config = -1;  // -1: the reply held no number
    int code = 0;
    int typeCount = 0;
    int types[4] = {};

    void Apply() const {
        if (config >= 0) g_EncoderConfig = config;
        // A code of 0x20001A gives the kind 0x20000A, and both capabilities become 1 because bits
        // 0x8 and 0x200000 are set.
        g_EncoderKind = code & kEncoderKindMask;
        g_CapUniversalEncoder = (code & kUniversalBit) != 0 ? 1 : 0;
        g_CapAbsoluteEncoder = (code & kAbsoluteBit) != 0 ? 1 : 0;
        // typeCount stays 0 when the types were not asked for or not answered, and the known types
        // are then kept.
        for (int i = 0; i < typeCount; ++i) g_AxisEncoderType[i] = types[i];
    }
};

void ReadEncoderKinds() {
    char reply[32] = {};
    if (!Ask("?configencoder\r", reply, 31, kConfigMs)) return;
    EncoderKinds kinds;
    if (const auto config = OneInt(reply)) kinds.config = *config != 0 ? 1 : 0;
    QueryDetConfiguration(&kinds.code);
    if ((kinds.code & kUniversalBit) != 0 && Ask("?enctype 1\r", reply, 31, kReadMs)) {
        int* t = kinds.types;
        kinds.typeCount = IntList(reply, t, 4);
    }
    // The lambda holds its own copy of kinds, since it may run after this function has returned.
    CMorvaThread::PostToUi([kinds](WorkerUi&) { kinds.Apply(); });
}

void ReadErrorFlags(CMorvaThread& worker) {
    char reply[256] = {};
    if (!Ask("?encerr\r", reply, 255, kReadMs)) return;
    char c[4] = {};
    const int n = CharList(reply, c, 4);
    // The cast gives characters above 127 the same negative value whether plain char is signed or
    // not.
    for (int i = 0; i < n; ++i) Post(worker, WM_ENC_ERROR, i, static_cast<signed char>(c[i]));
}

// One normal round; false where it ends early.
bool ReadRound(CMorvaThread& worker) {
    if (!Check(worker)) return false;
    if (g_ControllerType != kOlderFamily) {
        char reply[256] = {};
        if (!Ask("?encamp\r", reply, 255, kReadMs)) {
            // Flushed so that late bytes of this reply are not taken for the answer to the next
            // command.
            g_Driver->TVQ_FlushBuffer(0);
            return false;
        }
        int v[4] = {};
        const int n = IntList(reply, v, 4);
        for (int i = 0; i < n; ++i) Post(worker, WM_ENC_AMPLITUDE, i, v[i]);
        if (Check(worker)) ReadEncoderSinCos(worker);
    }
    // With Fast Osc on, the round counts as ended early, so g_nRound stands still and the periodic
    // offsets and ratios are left out as well.
    if (!Check(worker) || g_EncoderInfo.m_bFastOscChecked.load() != 0) return false;
    ReadErrorFlags(worker);
    if (!Check(worker)) return false;
    PostEachValue(worker, "?hwcount\r", WM_ENC_HW_COUNTER);
    if (!Check(worker)) return false;
    if (g_ControllerType != kOlderFamily) {
        const bool longForm = g_FirmwareVersion > kLastShortRefStatus;
        PostEachValue(worker, longForm ? "?encrefstatusl\r" : "?encrefstatus\r", WM_ENC_REF_STATUS);
        if (!Check(worker)) return false;
        PostEachValue(worker, "?encnasstatus\r", WM_ENC_NAS_STATUS);
    }
    return true;
}

bool AnyNoiseBox() {
    return std::any_of(std::begin(g_EncoderInfo.m_bNoiseChecked), std::end(g_EncoderInfo.m_bNoiseChecked),
                       [](const std::atomic<int>& box) { return box.load() != 0; });
}

struct NoiseRun {
    int lowest[8];
    int highest[8];
    int expected = 0;
    int lastCount = 0;
};

// One round: the command and its 20 lines. False ends the run.
bool NoiseRound(CMorvaThread& worker, const char* command, NoiseRun& run, int& rounds) {
    // Unchecking the last Noise box ends the whole measurement, and the task then returns without
    // posting a figure.
    if (!Check(worker) || !AnyNoiseBox()) return false;
    g_WorkerBusy = 1;
    if (g_Driver->TVQ_SendString(command, nullptr, 0, 0, kReadMs) != 0) {
        g_WorkerBusy = 0;
        return false;
    }
    for (int line = 0; line < kNoiseLines; ++line) {
        char reply[64] = {};
        int v[8] = {};
        // The command went out once above; a null command here only collects the next line of its
        // answer.
        const bool read = Ask(nullptr, reply, 63, kNoiseLineMs);
        const int n = read ? IntList(reply, v, 8) : 0;
        if (n < 2) {
            g_WorkerBusy = 0;
            return false;
        }
        run.lastCount = n;
        // A line with a new number of values is left out of the extremes and costs one round. If 8
        // are expected and the first line brings 4, rounds goes from 0 to -1, the other 19 lines
        // count, and the closing increment brings it back to 0.
        if (n != run.expected) {
            run.expected = n;
            --rounds;
            continue;
        }
        for (int j = 0; j < n; ++j) {
            run.lowest[j] = std::min(run.lowest[j], v[j]);
            run.highest[j] = std::max(run.highest[j], v[j]);
        }
    }
    ++rounds;
    g_WorkerBusy = 0;
    return true;
}

}  // namespace

int EncoderInfoRound() {
    return g_nRound.load();
}

void ReadEncoderInfoTask(CMorvaThread& worker, std::int32_t, std::int32_t lParam) {
    if (!Check(worker)) return;
    if (lParam == kEncoderInfoReadKinds) {
        // Starting again at 0 makes the next completed round read the offsets and the one after it
        // the ratios.
        g_nRound = 0;
        ReadEncoderKinds();
        ReadEncoderOffsets(worker);
        ReadEncoderSinCosRatio(worker);
        ReadEncoderSinCos(worker);
        return;
    }
    if (!ReadRound(worker)) return;
    // The low three bits repeat every 8 rounds: round 16 gives slot 0, round 17 slot 1, and round
    // 18 reads neither. A round that ended early has returned above, so its slot comes up again.
    const int slot = g_nRound.load() & 7;
    if (slot == 0 && Check(worker)) ReadEncoderOffsets(worker);
    if (slot == 1 && Check(worker)) ReadEncoderSinCosRatio(worker);
    ++g_nRound;
}

void ReadEncoderNoiseTask(CMorvaThread& worker, std::int32_t, std::int32_t) {
    if (g_ControllerType == kOlderFamily) return;
    const char* command = g_FirmwareVersion >= kFirstBareMrt ? "mrt10\rmrt10\r" : "?mrt\r?mrt\r";
    NoiseRun run;
    // The seeds are reversed so that the first value between them replaces both extremes.
    std::fill(std::begin(run.lowest), std::end(run.lowest), 100000);
    std::fill(std::begin(run.highest), std::end(run.highest), -100000);
    run.expected = g_AxisCount * 2;
    const std::int64_t deadline = steady::nowMs() + kNoiseMeasureMs;
    int rounds = 0;
    do {
        rounds = 0;
        // Batches of 25 rounds repeat until 1000 ms have passed; a batch still running then may go
        // on until 6000 ms after the start.
        while (rounds < kRoundsPerBatch && steady::nowMs() < deadline + kNoiseHardLimitMs)
            if (!NoiseRound(worker, command, run, rounds)) return;
    } while (steady::nowMs() < deadline);
    // Only the last batch's rounds count here. If the time limit cut it below 10, pairs is 0 and
    // nothing is posted; otherwise 8 values give 4 pairs and 6 give 3.
    const int pairs = (rounds >= kLeastCountedRounds ? std::min(run.lastCount, 8) : 0) / 2;
    for (int i = 0; i < pairs; ++i) {
        // The larger spread of the two signals stands for the axis: -120 to 130 and -100 to 90
        // give 250 and 190, so 250 is posted.
        const int noise =
            std::max(run.highest[2 * i] - run.lowest[2 * i], run.highest[2 * i + 1] - run.lowest[2 * i + 1]);
        if (!Check(worker)) return;
        if (i < 4 && g_EncoderInfo.m_bNoiseChecked[i].load() != 0) Post(worker, WM_ENC_NOISE, i, noise);
    }
}
