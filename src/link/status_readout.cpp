// The worker's read-outs of positions and status for the main window. Texts are written
// only when they change and the pictures' words reported only when they differ from the
// last report, so an idle controller causes no traffic on the user-interface side.
#include "link/status_readout.h"

#include <cstdio>
#include <cstring>

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "app/parameter_image.h"
#include "app/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "platform/clock.h"
#include "sync/unit_decimals.h"

// Polls the controller from the worker thread for two read-outs, positions and status. Each pass
// runs a chain of short query and reply exchanges, folds the replies into bit words with one bit
// or nibble per axis, and posts a message to the main window when the words differ from those last
// reported. A failed exchange ends the pass before that comparison, so the last report stands; the
// amplifier-fault query is the exception and is simply skipped. The g_Last... values carry the
// comparison from one pass to the next, and overwriting one forces a new report.
std::atomic<unsigned> g_AxisExtraWord{0};

namespace {

constexpr int kEncoderBox = 1078;
constexpr int kStatusWord = 1061;
constexpr int kPositionReadouts[4] = {1057, 1058, 1059, 1060};
// Can never equal a real value: the mark word stays within 0xFFF and the encoder box value is 0 or
// 8. Storing it as the last report therefore makes the next comparison differ.
constexpr unsigned kForceReport = 0xFFFF;
constexpr int kEncoderBoxShown = 8;
constexpr int kForcedReportMs = 1000;
constexpr int kDriverTimeout = 4007;

constexpr int kEncposReply = 31;
constexpr int kEncposTimeoutMs = 200;
constexpr int kEncposSetTimeoutMs = 100;
constexpr int kStatusReply = 40;
constexpr int kStatusTimeoutMs = 150;

// Controllers with a tray, loader or Korvinel accessory answer no "sta".
bool AnswersSta() {
    if (g_FirmwareVersion < 1.73) return false;
    return g_ControllerType != 0x1000004 && g_ControllerType != 0x3000004 && g_ControllerType != 0x5000004;
}

// The line a controller sends on its own at the end of a move: one character per axis
// and '.'. Taken for a reply it would shift every later reply by one line.
bool IsAutoStatusLine(const char* line) {
    // The length is tested first, so line[4] is not read beyond the end of a shorter reply.
    return std::strlen(line) == 5 && line[4] == '.';
}

// One exchange with a reply line; a null command reads the next line of the last one.
bool Query(const char* command, char* reply, int size, int timeoutMs) {
    // Clears size + 1 bytes, so the caller's buffer must be one byte larger than the size it
    // passes.
    std::memset(reply, 0, static_cast<std::size_t>(size) + 1);
    if (g_Driver->TVQ_SendString(command, reply, size, 1, timeoutMs) != 0) return false;
    // Each skipped line costs another read with the full time-out, so the whole call can last
    // longer than timeoutMs.
    while (IsAutoStatusLine(reply)) {
        if (g_Driver->TVQ_SendString("", reply, size, 1, timeoutMs) != 0) return false;
    }
    return true;
}

int ReadInts(const char* line, int* v) {
    // An empty line makes sscanf return EOF (-1), which becomes 0 values. Entries beyond the count
    // keep what the caller put there: "1 0 -1" returns 3 and leaves v[3] alone.
    const int n = std::sscanf(line, "%d %d %d %d", &v[0], &v[1], &v[2], &v[3]);
    return n < 0 ? 0 : n;
}

int ReadChars(const char* line, char* c) {
    // A blank in the format matches any amount of white space, even none, so "0 0 e 0" and "00e0"
    // give the same four characters.
    const int n = std::sscanf(line, "%c %c %c %c", &c[0], &c[1], &c[2], &c[3]);
    return n < 0 ? 0 : n;
}

std::string FormatPosition(int axis, double position) {
    // Axes the controller lacks get an empty text, which also clears a position left from before.
    if (axis >= g_AxisCount) return "";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", UnitDecimals(g_AxisParams[axis].Dimension), position);
    return text;
}

}  // namespace

std::string StatusText(int result, const char* text) {
    if (result == kDriverTimeout) return "[TIMEOUT]";
    if (result != 0) return "-";
    return text;
}

StaBits DecodeStaWords(const unsigned* words, int count) {
    StaBits bits;
    for (int i = 0; i < count && i < 4; ++i) {
        const unsigned w = words[i];
        // Gathers four scattered bits into one nibble per axis. For axis 1, w = 0x4100 gives
        // nibble 0x5, which lands in the limit word as 0x50.
        const unsigned nibble = ((w & 0x100) ? 0x1u : 0) | ((w & 0x200) ? 0x2u : 0) |
                                ((w & 0x4000) ? 0x4u : 0) | ((w & 0x8000) ? 0x8u : 0);
        bits.limit |= nibble << (4 * i);
        if (w & 0x2000) bits.limit |= 0x10000u << i;
        if (w & 0x8000000) bits.extra |= 0x1u << i;
        if (w & 0x4000000) bits.extra |= 0x10u << i;
    }
    return bits;
}

unsigned DecodeStatusLimitLetters(const char* reply) {
    if (std::strlen(reply) < 12) return 0;
    // At least 12 characters were required above, so after this step reply[7] is still inside the
    // text.
    if (reply[0] < '-' || reply[0] > 'z') ++reply;
    unsigned limit = 0;
    for (int i = 0; i < 4; ++i) {
        // Fills the lower two bits of the axis's nibble, in the layout DecodeStaWords uses: an 'A'
        // at index 2 sets 0x100, a 'D' at index 6 sets 0x200.
        if (reply[i] == 'A') limit |= 0x1u << (4 * i);
        if (reply[4 + i] == 'D') limit |= 0x2u << (4 * i);
    }
    return limit;
}

bool DecodeClosedLoopLine(const char* line, ClosedLoopBits& bits) {
    // Flags come in hexadecimal; only a line that shows a letter needs reading as such.
    bool letters = false;
    for (const char* p = line; *p != '\0'; ++p) letters = letters || (*p >= 'A' && *p <= 'f');
    int state[4] = {};
    unsigned flags[4] = {};
    const char* format = letters ? "%d %x %d %x %d %x %d %x" : "%d %d %d %d %d %d %d %d";
    const int n = std::sscanf(line, format, &state[0], &flags[0], &state[1], &flags[1], &state[2], &flags[2],
                              &state[3], &flags[3]);
    if (n < 2) return false;
    // Takes whole pairs only: five values read give two axes, and the odd state is dropped.
    for (int i = 0; i < n / 2; ++i) {
        if (state[i] > 0) bits.status |= 0x100u << i;
        if (flags[i] & 0x1) bits.status |= 0x1000u << i;
        // Both bits are needed here: flags 9 set this limit bit and the status bit above, flags 1
        // only the status bit, flags 8 neither.
        if ((flags[i] & 0x9) == 0x9) bits.limit |= 0x1000000u << i;
    }
    return true;
}

unsigned PositionMarkWord(int encoderMask, const int* modes, const bool* errors) {
    unsigned word = 0;
    for (int i = 0; i < 4; ++i) {
        // Axes outside the mask get no mark at all. With mask 0x5, modes {1, 0, 0, 0} and an error
        // on axis 2, axis 0 gives 0x10, axis 1 nothing, and axis 2 gives 0x4 and 0x400: 0x414 in
        // all.
        if ((encoderMask & (1 << i)) == 0) continue;
        if (modes[i] == 0) word |= 0x1u << i;
        if (modes[i] == 1) word |= 0x10u << i;
        if (errors[i]) word |= 0x100u << i;
    }
    return word;
}

// ---- Positions --------------------------------------------------------------------------

namespace {

// Worker thread only.
std::int64_t g_NextForcedReportMs = 0;

// The encoder-position modes (0 motor, 1 encoder) and error flags of the four axes;
// false when they cannot be read or a mode is neither 0 nor 1.
bool ReadEncoderModes(int* modes, bool* errors) {
    // Older firmware is asked for a single mode, which then stands for all four axes; the error
    // flags stay as the caller set them.
    if (g_FirmwareVersion < 1.326) {
        int mode = 0;
        if (g_Driver->TVQ_GetEncoderPosition(&mode) != 0) return false;
        for (int i = 0; i < 4; ++i) modes[i] = mode;
        return true;
    }
    char reply[kEncposReply + 1];
    if (!Query("?encpos -1\r", reply, kEncposReply, kEncposTimeoutMs)) return false;
    const int n = ReadInts(reply, modes);
    if (n == 0) return false;
    for (int i = 0; i < n; ++i) {
        if (modes[i] != 0 && modes[i] != 1) return false;
    }
    if (!Query("?encerr\r", reply, kEncposReply, kEncposTimeoutMs)) return false;
    char c[4] = {};
    const int m = ReadChars(reply, c);
    if (m == 0) return false;
    for (int i = 0; i < m; ++i) errors[i] = c[i] != '0';
    return true;
}

// Keeps the controller's position mode in line with the "Encoder" setting.
void AlignEncoderMode(const int* modes) {
    // One axis in encoder mode is enough to count as encoder, so a mixed state is switched only
    // when the setting asks for motor positions.
    const bool anyEncoder = modes[0] != 0 || modes[1] != 0 || modes[2] != 0 || modes[3] != 0;
    const bool wantEncoder = g_Settings.ShowEncPos != 0;
    if (wantEncoder == anyEncoder) return;
    const char* command = wantEncoder ? "!encpos 1\r" : "!encpos 0\r";
    // No reply is awaited. The marks posted in this pass show the mode before the switch, so the
    // next pass must report again.
    if (g_Driver->TVQ_SendString(command, nullptr, 0, 0, kEncposSetTimeoutMs) == 0)
        g_LastPosMarks = kForceReport;
}

}  // namespace

int CMorvaThread::ReadPositions(std::int32_t, std::int32_t) {
    if (!NotStopped() || !ControllerReachable()) return 0;
    const std::int64_t now = steady::nowMs();
    if (g_NextForcedReportMs == 0) g_NextForcedReportMs = now + kForcedReportMs;
    // About once a second both last-report values are invalidated, so even unchanged marks go out
    // again. The first pass only starts the period.
    if (now >= g_NextForcedReportMs) {
        g_NextForcedReportMs = now + kForcedReportMs;
        g_LastPosMarks = kForceReport;
        g_LastEncoderBoxShow = kForceReport;
    }
    double pos[4] = {};
    if (g_Driver->TVQ_GetPosEx(&pos[0], &pos[1], &pos[2], &pos[3], g_Settings.ShowEncPos) != 0) return 0;
    for (int i = 0; i < 4; ++i) {
        if (!NotStopped()) return 0;
        SetWindowTextIfChanged(WorkerTarget::MainWindow, kPositionReadouts[i], FormatPosition(i, pos[i]));
    }
    if (g_SidePanelType == 1) {
        // Such pages show no marks; they are reported anew once a page wants them.
        g_LastEncoderBoxShow = kForceReport;
        g_LastPosMarks = kForceReport;
        return 0;
    }
    int modes[4] = {};
    bool errors[4] = {};
    // Stays 0 when there are no encoder inputs, which makes the comparison below withdraw marks
    // reported earlier.
    unsigned word = 0;
    if (g_EncoderKind != 0) {
        int mask = 0;
        if (!NotStopped() || g_Driver->TVQ_GetEncoderMask(&mask) != 0) return 0;
        const unsigned box = (mask & 0xF) != 0 ? kEncoderBoxShown : 0;
        const int display = g_DisplayType.load();
        // With other display types the box is left alone, and its state is set afresh once type 1
        // or 2 returns.
        if (display != 1 && display != 2) {
            g_LastEncoderBoxShow = kForceReport;
        } else if (box != g_LastEncoderBoxShow) {
            g_LastEncoderBoxShow = box;
            ShowWindowItem(WorkerTarget::MainWindow, kEncoderBox, box == kEncoderBoxShown);
        }
        if (!NotStopped() || !ReadEncoderModes(modes, errors)) return 0;
        word = PositionMarkWord(mask, modes, errors);
    }
    if (word != g_LastPosMarks) {
        g_LastPosMarks = word;
        if (NotStopped()) PostToWindow(WorkerTarget::MainWindow, WM_POS_MARKS, word, 0);
    }
    // A controller without encoder inputs has no mode to align.
    if (g_EncoderKind != 0 && NotStopped()) AlignEncoderMode(modes);
    return 0;
}

// ---- Status -----------------------------------------------------------------------------

namespace {

// The readers below OR their bits into these words, which works because their ranges do not
// overlap. Status holds groups of four axis bits from bits 0, 8, 12, 16, 20, 24 and 28, plus 0x40
// and 0x80. Limit holds one nibble per axis in bits 0 to 15, then axis groups from bits 16, 24 and
// 28.
struct StatusWords {
    unsigned status = 0;
    unsigned limit = 0;
};

// Shared by all status queries and overwritten by each, so a reply must be decoded before the next
// query.
char s_reply[kStatusReply + 1];

bool QueryStatus(const char* command) {
    return Query(command, s_reply, kStatusReply, kStatusTimeoutMs);
}

void ReadAmplifierFaults(StatusWords& w) {
    // Firmware without this query, or a failed exchange, counts as no fault, and the status pass
    // goes on.
    if (g_FirmwareVersion < 1.649 || !QueryStatus("?pa-1\r")) return;
    int v[4] = {};
    const int n = ReadInts(s_reply, v);
    for (int i = 0; i < n; ++i) {
        if (v[i] != 0) w.status |= 0x1000000u << i;
    }
}

bool ReadAxisStates(StatusWords& w) {
    if (!QueryStatus("?axis\r")) return false;
    int v[4] = {};
    const int n = ReadInts(s_reply, v);
    if (n == 0) return false;
    // Runs only over the values read, so a missing axis is not mistaken for state 0. "1 0 -1"
    // gives 0x1, 0x20000 and 0x400000, together 0x420001.
    for (int i = 0; i < n; ++i) {
        if (v[i] == 1) w.status |= 0x1u << i;
        if (v[i] == 0) w.status |= 0x10000u << i;
        if (v[i] == -1) w.status |= 0x100000u << i;
    }
    return true;
}

bool ReadClosedLoopCurrent(StatusWords& w) {
    // Three commands go out in one send and bring three reply lines. The empty queries below fetch
    // the second and third, so the decoding must keep the order of the commands.
    if (!QueryStatus("ctrstatus0\r?encerr\r?enc\r")) return false;
    ClosedLoopBits bits;
    if (!DecodeClosedLoopLine(s_reply, bits)) return false;
    w.status |= bits.status;
    w.limit |= bits.limit;
    if (!QueryStatus("")) return false;
    char c[4] = {};
    const int m = ReadChars(s_reply, c);
    for (int i = 0; i < m; ++i) {
        if (c[i] == 'e') w.limit |= 0x10000000u << i;
    }
    if (!QueryStatus("")) return false;
    int v[4] = {};
    const int n = ReadInts(s_reply, v);
    for (int i = 0; i < n; ++i) {
        if (v[i] == 0) w.status |= 0x10000000u << i;
    }
    return true;
}

bool ReadClosedLoopOlder(StatusWords& w) {
    const char* command =
        g_FirmwareVersion > 1.5699 ? "ctrstatus\rctrstatus1\r" : "?ctrstatus\r?ctrstatus1\r";
    if (!QueryStatus(command)) return false;
    int v[4] = {};
    int n = ReadInts(s_reply, v);
    if (n == 0) return false;
    for (int i = 0; i < n; ++i) {
        // Uses the same status bits as DecodeClosedLoopLine, so the main window sees one layout
        // whichever firmware answered.
        if (v[i] > 0) w.status |= 0x100u << i;
    }
    if (!QueryStatus("")) return false;
    n = ReadInts(s_reply, v);
    if (n == 0) return false;
    for (int i = 0; i < n; ++i) {
        if (v[i] == 1) w.status |= 0x1000u << i;
    }
    return true;
}

bool ReadClosedLoop(StatusWords& w) {
    if (g_FirmwareVersion >= 1.645) return ReadClosedLoopCurrent(w);
    if (g_FirmwareVersion >= 1.4592) return ReadClosedLoopOlder(w);
    // Firmware below 1.4592 is not asked; success without bits lets the status pass continue.
    return true;
}

bool ReadSta(StatusWords& w) {
    if (!QueryStatus("sta\r")) return false;
    // A short reply is still a success: the report goes ahead without these limit bits, and the
    // extra word stays 0.
    if (std::strlen(s_reply) < 8) return true;
    unsigned words[4] = {};
    const int n = std::sscanf(s_reply, "%x %x %x %x", &words[0], &words[1], &words[2], &words[3]);
    const StaBits bits = DecodeStaWords(words, n < 0 ? 0 : n);
    w.limit |= bits.limit;
    g_AxisExtraWord = bits.extra;
    return true;
}

bool ReadStatusLimit(StatusWords& w) {
    const bool calRequired = g_FirmwareVersion >= 1.53;
    if (!QueryStatus(calRequired ? "?statuslimit\r?calrequired\r" : "?statuslimit\r")) return false;
    w.limit |= DecodeStatusLimitLetters(s_reply);
    int v[4] = {};
    if (calRequired) {
        if (!QueryStatus("")) return false;
        const int n = s_reply[0] != '\0' ? ReadInts(s_reply, v) : 0;
        for (int i = 0; i < n; ++i) {
            if (v[i] != 0) w.limit |= 0x10000u << i;
        }
    }
    if (g_FirmwareVersion < 1.5891) return true;
    if (!QueryStatus("?corrst\r")) return false;
    // v may still hold the values of the calibration query, so only the n entries just read may be
    // used.
    const int n = ReadInts(s_reply, v);
    for (int i = 0; i < n; ++i) {
        // Fills the upper two bits of the nibble whose lower two came from the letters. For axis
        // 1, a value of 36 (0x24) has both bits and adds 0x40 and 0x80.
        if (v[i] & 0x4) w.limit |= 0x4u << (4 * i);
        if (v[i] & 0x20) w.limit |= 0x8u << (4 * i);
    }
    return true;
}

}  // namespace

int CMorvaThread::ReadStatus(std::int32_t, std::int32_t) {
    g_AxisExtraWord = 0;
    if (!ControllerReachable() || !NotStopped() || MainWindowGone() || g_StatusWordCtrl == nullptr) return 0;
    char text[kStatusReply] = {};
    const int result = g_Driver->TVQ_GetStatus(text, kStatusReply - 1);
    if (!NotStopped()) return 0;
    // The text is written even when the query failed; the pictures then keep their last report,
    // because the pass ends on the next line.
    SetWindowTextIfChanged(WorkerTarget::MainWindow, kStatusWord, StatusText(result, text));
    if (result != 0) return 0;
    StatusWords w;
    if (std::strstr(text, "ERR 29") != nullptr || std::strstr(text, "ERR 129") != nullptr) w.status = 0x80;
    ReadAmplifierFaults(w);
    if (!NotStopped()) return 0;
    int amplifiers = 0;
    if (g_Driver->TVQ_GetPowerAmplifier(&amplifiers) != 0) return 0;
    if (amplifiers != 0) w.status |= 0x40;
    if (!NotStopped() || !ReadAxisStates(w)) return 0;
    if (!NotStopped() || !ReadClosedLoop(w)) return 0;
    if (!NotStopped()) return 0;
    if (!(AnswersSta() ? ReadSta(w) : ReadStatusLimit(w))) return 0;
    const unsigned extra = g_AxisExtraWord.load();
    // The message carries only the status and limit words. The extra word is compared as well, so
    // that a change in it alone still prompts the window to read g_AxisExtraWord.
    if (w.status == g_LastStatusWord && w.limit == g_LastLimitWord && extra == g_LastExtraWord) return 0;
    g_LastStatusWord = w.status;
    g_LastLimitWord = w.limit;
    g_LastExtraWord = extra;
    if (NotStopped() && !MainWindowGone())
        PostToWindow(WorkerTarget::MainWindow, WM_AXIS_STATE, w.status, w.limit);
    return 0;
}
