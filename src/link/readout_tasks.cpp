// The position and status read-outs of the main window: the worker writes the texts
// (only when they change) and reports marks and axis states only when they differ from
// the last report.
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/main_window_ids.h"
#include "app/page_messages.h"
#include "app/page_state.h"
#include "core/controller_units.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/worker_exchange.h"
#include "platform/clock.h"
#include "sync/position_units.h"
#include "sync/reply_patterns.h"

// Holds the extra bits of a status read-out that got through all its steps. ReadStatus sets it
// back to 0 at the start of each pass, so it stays 0 after a pass that ended early.
std::atomic<unsigned> g_AxisExtraWord{0};

// With a null command nothing is asked and the next reply line is read. Callers pass a size one
// below their zeroed buffer's, which leaves the last byte as the terminator.
int WorkerExchange(const char* command, char* reply, int size, int timeoutMs) {
    return g_Driver->TVQ_SendString(command, reply, size, 1, timeoutMs);
}

namespace {

// Stored as the last report, this makes the next comparison differ: mark words use only the low
// twelve bits (at most 0xFFF), and the box value is 0 or kBoxShown.
constexpr unsigned kForceReport = 0xFFFF;
constexpr int kBoxShown = 8;
// No answer: a time-out, or a link that is gone, which the user sees the same way.
bool NoAnswer(int result) {
    return result == MORVA_ERR_TIMEOUT || result == MORVA_ERR_COMM || result == MORVA_ERR_SEND;
}
constexpr std::int64_t kMarksReportMs = 1000;

// The controller's status text: "OK", or "ERR" and the number of the error it holds.
bool IsStatusText(const char* text) {
    // "ERR 29" passes, while "ERR" alone or "ERR x" does not. Only the first character of the
    // number is checked.
    if (std::strcmp(text, "OK") == 0) return true;
    return std::strncmp(text, "ERR ", 4) == 0 && text[4] >= '0' && text[4] <= '9';
}

// One entry per axis. Everything starts at zero, so axes a short reply leaves out count as mode 0
// without an error.
struct EncoderModes {
    int mode[4] = {};
    bool error[4] = {};
};

// In the unit the controller reports the position in, whatever the image holds meanwhile.
std::string PositionText(int axis, double position) {
    // An axis beyond the configured count gets an empty text, which blanks its field.
    if (axis >= g_AxisCount) return {};
    const int unit = PositionUnit(axis);
    const int decimals = unit >= 0 && unit < kUnitCount ? g_UnitDecimals[unit] : 0;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, position);
    return text;
}

// Three groups of four bits, one bit per axis: mode 0 in bits 0 to 3, mode 1 in bits 4 to 7,
// errors in bits 8 to 11. Axes outside the mask add nothing. Mask 0x3 with modes 0 and 1 and an
// error on the second axis gives 0x1 | 0x20 | 0x200 = 0x221.
unsigned MarkWord(int encoderMask, const EncoderModes& modes) {
    unsigned marks = 0;
    for (int i = 0; i < 4; ++i) {
        if ((encoderMask & (1 << i)) == 0) continue;
        if (modes.mode[i] == 0) marks |= 0x1u << i;
        if (modes.mode[i] == 1) marks |= 0x10u << i;
        if (modes.error[i]) marks |= 0x100u << i;
    }
    return marks;
}

// Sends a query (or with a null command reads the next line) and reads the reply line by
// a list pattern; the number of values read (0 for a reply that is no such list), -1 when
// the exchange failed.
template <typename T>
int Query(const char* command, int (*list)(const std::string&, T*, int), T* values, int n) {
    char reply[41] = {};
    if (WorkerExchange(command, reply, 40, 150) != 0) return -1;
    return list(reply, values, n);
}

int QueryInts(const char* command, int (&values)[4]) {
    return Query<int>(command, IntList, values, 4);
}

// Older firmware delivers one mode, which is copied to the four axes, and no error flags. Newer
// firmware is asked twice, for modes and then for errors. On false, modes may be half filled and
// must not be used.
bool ReadEncoderModes(const CMorvaThread& worker, EncoderModes& modes) {
    if (g_FirmwareVersion < 1.326) {
        int mode = 0;
        if (g_Driver->TVQ_GetEncoderPosition(&mode) != 0) return false;
        for (int& m : modes.mode) m = mode;
        return true;
    }
    char reply[32] = {};
    if (!worker.NotStopped() || WorkerExchange("?encpos -1\r", reply, 31, 200) != 0) return false;
    const int n = IntList(reply, modes.mode, 4);
    if (n < 1) return false;
    // A value other than 0 or 1 cannot be a mode, so the whole reply is rejected.
    for (int i = 0; i < n; ++i)
        if (modes.mode[i] != 0 && modes.mode[i] != 1) return false;
    // Preset to '0' so that an axis missing from the reply reads as free of errors.
    char errors[4] = {'0', '0', '0', '0'};
    if (!worker.NotStopped() || WorkerExchange("?encerr\r", reply, 31, 200) != 0) return false;
    if (CharList(reply, errors, 4) < 1) return false;
    for (int i = 0; i < 4; ++i) modes.error[i] = errors[i] != '0';
    return true;
}

// Brings the controller's encoder-position mode in line with the "Encoder" box.
void AlignEncoderMode(const EncoderModes& modes) {
    // One axis in encoder mode is enough to count as encoder display. A command goes out only when
    // that disagrees with the setting.
    bool anyEncoder = false;
    for (int m : modes.mode) anyEncoder = anyEncoder || m != 0;
    const char* command = nullptr;
    if (g_Settings.ShowEncPos != 0 && !anyEncoder) command = "!encpos 1\r";
    if (g_Settings.ShowEncPos == 0 && anyEncoder) command = "!encpos 0\r";
    if (command == nullptr) return;
    // Once the driver has sent the command, the marks last reported no longer describe the
    // controller, so the next read-out is made to report them again.
    if (g_Driver->TVQ_SendString(command, nullptr, 0, 0, 100) == 0) g_LastPosMarks = kForceReport;
}

}  // namespace

// Positions come first, then the encoder mask, the modes and the marks. A failed driver call ends
// the pass before later steps could work on missing values; the next pass starts afresh.
int CMorvaThread::ReadPositions(std::int32_t, std::int32_t) {
    if (!NotStopped() || !ControllerReachable()) return 0;
    const std::int64_t now = steady::nowMs();
    // The first call only sets the deadline. After that the marks and the encoder box are forced
    // out again about once a second, even when nothing has changed.
    if (m_nNextMarksReport == 0) m_nNextMarksReport = now + kMarksReportMs;
    if (now >= m_nNextMarksReport) {
        m_nNextMarksReport = now + kMarksReportMs;
        g_LastPosMarks = kForceReport;
        g_LastEncoderBoxShow = kForceReport;
    }
    double pos[4] = {};
    if (g_Driver->TVQ_GetPosEx(&pos[0], &pos[1], &pos[2], &pos[3], g_Settings.ShowEncPos) != 0) return 0;
    PostToUi([positions = std::to_array(pos)](WorkerUi& windows) { windows.SetLastPositions(positions); });
    for (int i = 0; i < 4; ++i)
        if (NotStopped())
            SetWindowTextIfChanged(WorkerTarget::MainWindow, kPositionIds[i], PositionText(i, pos[i]));
    // With the greyed panel the encoder part is skipped. Forcing both words makes the first pass
    // after it report in full.
    if (g_SidePanelType == kDisplayGreyed) {
        g_LastEncoderBoxShow = kForceReport;
        g_LastPosMarks = kForceReport;
        return 0;
    }
    EncoderModes modes;
    // Stays 0 when there is no encoder kind, so marks shown earlier are cleared by the comparison
    // below.
    unsigned marks = 0;
    if (g_EncoderKind != 0) {
        if (!NotStopped() || !ControllerReachable()) return 0;
        int mask = 0;
        if (g_Driver->TVQ_GetEncoderMask(&mask) != 0) return 0;
        ShowEncoderBox((mask & 0xF) != 0 ? kBoxShown : 0);
        if (!ReadEncoderModes(*this, modes)) return 0;
        marks = MarkWord(mask, modes);
    }
    if (marks != g_LastPosMarks.load()) {
        g_LastPosMarks = marks;
        if (NotStopped()) PostToWindow(WorkerTarget::MainWindow, WM_POS_MARKS, marks);
    }
    if (NotStopped()) AlignEncoderMode(modes);
    return 0;
}

// In the other display types the box is left alone and its last state forgotten, so it is set
// again once a matching type returns.
void CMorvaThread::ShowEncoderBox(int show) {
    const int displayType = g_DisplayType.load();
    if (displayType != kDisplayGreyed && displayType != kDisplayLive) {
        g_LastEncoderBoxShow = kForceReport;
        return;
    }
    if (static_cast<unsigned>(show) == g_LastEncoderBoxShow.load()) return;
    g_LastEncoderBoxShow = static_cast<unsigned>(show);
    ShowWindowItem(WorkerTarget::MainWindow, IDC_ENCODER, show == kBoxShown);
}

namespace {

// Most groups hold one bit per axis, shifted by the axis index. The low 16 bits of limit differ:
// they hold four bits per axis, so the second axis starts at bit 4.
struct AxisState {
    unsigned status = 0;
    unsigned limit = 0;
    unsigned extra = 0;
};

bool HasHexLetter(const char* line) {
    for (const char* p = line; *p != '\0'; ++p)
        if (*p >= 'A' && *p <= 'f') return true;
    return false;
}

// Up to four pairs "state flags", the flags hexadecimal when the line holds a letter: the
// number of values read, 0 for a line that is not such pairs as a whole.
int StatePairs(const char* line, int (&v)[8]) {
    // Decided once for the whole line: in "1 9 1 1A" the letter makes both flags hexadecimal,
    // giving 9 and 26. The states at even places are read as decimal either way.
    const bool hex = HasHexLetter(line);
    ReplyScan scan(line);
    int n = 0;
    for (; n < 8; ++n) {
        unsigned flags = 0;
        const bool read = n % 2 == 0 || !hex ? scan.Int(v[n]) : scan.Hex(flags);
        if (!read) break;
        if (n % 2 != 0 && hex) v[n] = static_cast<int>(flags);
    }
    return scan.Whole() ? n : 0;
}

// A failed query gives n = -1, so the loop does not run and the bits stay clear. Unlike the later
// steps, this one does not end the read-out.
void ReadAmplifierRelays(AxisState& st) {
    int on[4] = {};
    const int n = QueryInts("?pa-1\r", on);
    for (int i = 0; i < n; ++i)
        if (on[i] != 0) st.status |= 0x1000000u << i;
}

// A reply of "1 1 0 -1" gives 0x3 | 0x40000 | 0x800000 = 0x840003.
bool ReadAxisPresence(AxisState& st) {
    int v[4] = {};
    const int n = QueryInts("?axis\r", v);
    if (n < 1) return false;
    for (int i = 0; i < n; ++i) {
        if (v[i] == 1) st.status |= 0x1u << i;
        if (v[i] == 0) st.status |= 0x10000u << i;
        if (v[i] == -1) st.status |= 0x100000u << i;
    }
    return true;
}

// Three questions go out in one string and their replies are read in the same order: the first
// with the command, the other two with a null command. Changing the string means changing the
// reads below.
bool ReadClosedLoopCurrent(AxisState& st) {
    char line[41] = {};
    if (WorkerExchange("ctrstatus0\r?encerr\r?enc\r", line, 40, 150) != 0) return false;
    int v[8] = {};
    const int n = StatePairs(line, v);
    if (n < 2) return false;
    // A value without a partner at the end is ignored. The pair "1 9" on the first axis sets
    // status 0x1100 and limit 0x1000000.
    for (int i = 0; 2 * i + 1 < n; ++i) {
        const int state = v[2 * i];
        const int flags = v[2 * i + 1];
        if (state > 0) st.status |= 0x100u << i;
        if ((flags & 0x1) != 0) st.status |= 0x1000u << i;
        if ((flags & 0x9) == 0x9) st.limit |= 0x1000000u << i;
    }
    char e[4] = {};
    const int ne = Query<char>(nullptr, CharList, e, 4);
    // Only a failed exchange ends the step. A line that is no such list gives 0 and leaves its
    // bits clear.
    if (ne < 0) return false;
    for (int i = 0; i < ne; ++i)
        if (e[i] == 'e') st.limit |= 0x10000000u << i;
    int enc[4] = {};
    const int nv = QueryInts(nullptr, enc);
    if (nv < 0) return false;
    for (int i = 0; i < nv; ++i)
        if (enc[i] == 0) st.status |= 0x10000000u << i;
    return true;
}

// Both questions are sent at once, so the second list is read with a null command. Here a reply
// without values fails the step too.
bool ReadClosedLoopOlder(AxisState& st) {
    const char* command =
        g_FirmwareVersion > 1.5699 ? "ctrstatus\rctrstatus1\r" : "?ctrstatus\r?ctrstatus1\r";
    int v[4] = {};
    const int n = QueryInts(command, v);
    if (n < 1) return false;
    for (int i = 0; i < n; ++i)
        if (v[i] > 0) st.status |= 0x100u << i;
    const int n1 = QueryInts(nullptr, v);
    if (n1 < 1) return false;
    for (int i = 0; i < n1; ++i)
        if (v[i] == 1) st.status |= 0x1000u << i;
    return true;
}

bool ReadClosedLoop(AxisState& st) {
    if (g_FirmwareVersion >= 1.645) return ReadClosedLoopCurrent(st);
    if (g_FirmwareVersion >= 1.4592) return ReadClosedLoopOlder(st);
    // Firmware below 1.4592 is not asked, and its closed-loop bits stay clear.
    return true;
}

// Three controller types keep to the text queries whatever their firmware.
bool UsesStaQuery() {
    if (g_FirmwareVersion < 1.73) return false;
    return g_ControllerType != 0x1000004 && g_ControllerType != 0x3000004 && g_ControllerType != 0x5000004;
}

bool ReadLimitsSta(AxisState& st) {
    char line[41] = {};
    if (WorkerExchange("sta\r", line, 40, 150) != 0) return false;
    // A line shorter than eight characters counts as read but sets no bits.
    if (std::strlen(line) < 8) return true;
    unsigned w[4] = {};
    const int n = HexList(line, w, 4);
    for (int i = 0; i < n; ++i) {
        // For the second axis, a word of 0x2100 sets 0x10 here and 0x20000 through the 0x2000 test
        // below.
        if ((w[i] & 0x100) != 0) st.limit |= 0x1u << (4 * i);
        if ((w[i] & 0x200) != 0) st.limit |= 0x2u << (4 * i);
        if ((w[i] & 0x4000) != 0) st.limit |= 0x4u << (4 * i);
        if ((w[i] & 0x8000) != 0) st.limit |= 0x8u << (4 * i);
        if ((w[i] & 0x2000) != 0) st.limit |= 0x10000u << i;
        if ((w[i] & 0x8000000) != 0) st.extra |= 0x1u << i;
        if ((w[i] & 0x4000000) != 0) st.extra |= 0x10u << i;
    }
    return true;
}

bool ReadLimitsText(AxisState& st) {
    const bool withCalRequired = g_FirmwareVersion >= 1.53;
    char line[41] = {};
    const char* command = withCalRequired ? "?statuslimit\r?calrequired\r" : "?statuslimit\r";
    if (WorkerExchange(command, line, 40, 150) != 0) return false;
    if (std::strlen(line) >= 12) {
        // Skips one leading character outside the range '-' to 'z'. Four 'A' places then come
        // before four 'D' places: "AA--D---" at the start gives 0x1 | 0x10 | 0x2 = 0x13.
        const char* letters = line[0] < '-' || line[0] > 'z' ? line + 1 : line;
        for (int i = 0; i < 4; ++i) {
            if (letters[i] == 'A') st.limit |= 0x1u << (4 * i);
            if (letters[4 + i] == 'D') st.limit |= 0x2u << (4 * i);
        }
    }
    // The second question went out with the first, so its reply is still to be read, whatever the
    // first line held.
    if (withCalRequired) {
        char next[41] = {};
        if (WorkerExchange(nullptr, next, 40, 150) != 0) return false;
        int v[4] = {};
        const int n = IntList(next, v, 4);
        for (int i = 0; i < n; ++i)
            if (v[i] != 0) st.limit |= 0x10000u << i;
    }
    if (g_FirmwareVersion < 1.5891) return true;
    int c[4] = {};
    const int n = QueryInts("?corrst\r", c);
    if (n < 0) return false;
    for (int i = 0; i < n; ++i) {
        if ((c[i] & 0x4) != 0) st.limit |= 0x4u << (4 * i);
        if ((c[i] & 0x20) != 0) st.limit |= 0x8u << (4 * i);
    }
    return true;
}

bool ReadLimits(AxisState& st) {
    return UsesStaQuery() ? ReadLimitsSta(st) : ReadLimitsText(st);
}

}  // namespace

int CMorvaThread::ReadStatus(std::int32_t, std::int32_t) {
    // Cleared before the first check, so a pass that ends early leaves no old extra bits behind.
    g_AxisExtraWord = 0;
    if (g_Driver == nullptr || !NotStopped() || MainWindowGone()) return 0;
    char text[40] = {};
    const int result = g_Driver->TVQ_GetStatus(text, 39);
    if (!NotStopped()) return 0;
    // A line of another shape (one the controller sent unasked, a garbled reply) is no
    // status: the status is not known, and the answer behind the line reaches no one.
    const bool answered = result == 0 && IsStatusText(text);
    if (result == 0 && !answered) ReplyNotAnAnswer();
    // A time-out or lost link shows "[TIMEOUT]"; another driver error or a line of the wrong shape
    // shows "-".
    const char* shown = NoAnswer(result) ? "[TIMEOUT]" : !answered ? "-" : text;
    SetWindowTextIfChanged(WorkerTarget::MainWindow, IDC_STATUS_WORD, shown);
    if (!answered) return 0;
    AxisState st;
    if (std::strstr(text, "ERR 29") != nullptr || std::strstr(text, "ERR 129") != nullptr) st.status = 0x80;
    if (g_FirmwareVersion >= 1.649) ReadAmplifierRelays(st);
    // Each step ends the read-out once the task is stopped, so a half-read state is
    // never taken as the last report.
    int amplifiers = 0;
    if (!NotStopped() || g_Driver->TVQ_GetPowerAmplifier(&amplifiers) != 0) return 0;
    if (amplifiers != 0) st.status |= 0x40;
    if (!NotStopped() || !ReadAxisPresence(st)) return 0;
    if (!NotStopped() || !ReadClosedLoop(st)) return 0;
    if (!NotStopped() || !ReadLimits(st)) return 0;
    if (!NotStopped()) return 0;
    // The message sent by ReportAxisState carries only status and limit, so the extra word is
    // stored before it goes out.
    g_AxisExtraWord = st.extra;
    ReportAxisState(st.status, st.limit, st.extra);
    return 0;
}

// A change in extra alone also posts the message, although extra is not part of it.
void CMorvaThread::ReportAxisState(unsigned status, unsigned limit, unsigned extra) {
    if (status == g_LastStatusWord.load() && limit == g_LastLimitWord.load() &&
        extra == g_LastExtraWord.load())
        return;
    g_LastStatusWord = status;
    g_LastLimitWord = limit;
    g_LastExtraWord = extra;
    PostToWindow(WorkerTarget::MainWindow, WM_AXIS_STATE, status, static_cast<ui::LParam>(limit));
}
