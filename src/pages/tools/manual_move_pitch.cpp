// Measure Pitch of the Manual Move page: the controller measures the spindle pitches
// during a CAL of the checked axes; the user keeps the new pitches, or gets the old ones
// back.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "core/format_text.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/cal_rm_run.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/unit_gate.h"
#include "pages/tools/manual_move_page.h"
#include "platform/ui/held_work.h"
#include "platform/ui/prompter.h"
#include "platform/ui/ui_thread.h"
#include "sync/load_save_page.h"
#include "sync/position_units.h"
#include "sync/reply_patterns.h"
#include "texts/text_tables.h"

namespace {

constexpr double kLastFirmwareWithoutPitchMeasure = 1.309;
constexpr unsigned kTypesWithPitchMeasure = 0x18;
constexpr double kFirstFirmwarePitchDecimals = 1.422;
constexpr double kLastFirmwareWithoutLockQuery = 1.329;
constexpr int kReplyTimeoutMs = 250;
constexpr int kAutoPitchTimeoutMs = 350;
constexpr int kLockTimeoutMs = 200;
constexpr int kDeclined = 0x8000;
constexpr int kPiezoAxes = 0x3;
constexpr int kTextResult = 29;
constexpr int kTextSave = 30;
constexpr int kTextAborted = 31;
constexpr std::size_t kTextPitchesNotStored = 5;
constexpr int kAbortPauseMs = 50;
constexpr int kFlushPauseMs = 100;
constexpr int kSavePauseMs = 500;
constexpr char kLetters[] = "xyza";
// The pitch command keeps at least this many characters when its zeros are cut.
constexpr std::size_t kMinPitchCommand = 8;

// A query whose reply fits the buffer; false when the driver reports a failure.
bool Query(const std::string& command, char* reply, int size, int timeoutMs) {
    reply[0] = '\0';
    return g_Driver->TVQ_SendString(command.c_str(), reply, size - 1, 1, timeoutMs) == 0;
}

void Command(const std::string& command, int timeoutMs = kReplyTimeoutMs) {
    g_Driver->TVQ_SendString(command.c_str(), nullptr, 0, 0, timeoutMs);
}

std::string AxisCommand(const char* format, int axis) {
    char text[64];
    std::snprintf(text, sizeof text, format, kLetters[axis]);
    return text;
}

// The pitch in use before the measurement, -1 when it could not be read.
double ReadPitchBefore(int axis) {
    char reply[192];
    if (g_FirmwareVersion >= kFirstFirmwarePitchDecimals) {
        if (!Query(AxisCommand("?pitch %c 16\r", axis), reply, sizeof reply, kReplyTimeoutMs)) return -1.0;
        const double value = ParseRoundedReply(reply, ReplyDigits());
        return value > 0.0 ? value : -1.0;
    }
    if (!Query(AxisCommand("?pitch %c\r", axis), reply, sizeof reply, kReplyTimeoutMs) || reply[0] == '\0')
        return -1.0;
    const std::optional<double> value = OneNumber(reply);
    return value && *value > 0.0 ? *value : -1.0;
}

// The first number of a pitch reply; none (-1) when there is none, or when the only
// number is not positive.
double PitchFromReply(const char* reply) {
    double values[2] = {};
    const int numbers = NumberList(reply, values, 2);
    if (numbers < 1 || (numbers == 1 && values[0] <= 0.0)) return -1.0;
    return values[0];
}

// The pitch the measurement left, -1 when it could not be read.
double ReadNewPitch(int axis) {
    char reply[256];
    if (g_FirmwareVersion < kFirstFirmwarePitchDecimals) {
        if (!Query(AxisCommand("?pitch %c\r", axis), reply, sizeof reply, kReplyTimeoutMs) ||
            reply[0] == '\0')
            return -1.0;
        return PitchFromReply(reply);
    }
    char command[64];
    std::snprintf(command, sizeof command, "?pitch %c %d\r", kLetters[axis], 6);
    if (!Query(command, reply, sizeof reply, kReplyTimeoutMs) || reply[0] == '\0') return -1.0;
    if (const int decimals = PitchDecimals(reply); decimals != 6) {
        std::snprintf(command, sizeof command, "?pitch %c %d\r", kLetters[axis], decimals);
        if (!Query(command, reply, sizeof reply, kReplyTimeoutMs) || reply[0] == '\0') return -1.0;
    }
    return PitchFromReply(reply);
}

std::string PitchLine(int axis, double pitch) {
    char text[64];
    std::snprintf(text, sizeof text, "pitch[%c] = %7.4lf mm", kLetters[axis], pitch);
    return text;
}

}  // namespace

int PitchDecimals(const char* reply) {
    const char* point = std::strchr(reply, '.');
    if (point == nullptr || point == reply || *(point - 1) < '0' || *(point - 1) > '9') return 6;
    const char* start = point;
    while (start > reply && *(start - 1) >= '0' && *(start - 1) <= '9') --start;
    const long whole = std::strtol(start, nullptr, 10);
    if (whole >= 1000) return 3;
    if (whole >= 100) return 4;
    if (whole >= 10) return 5;
    if (whole >= 1) return 6;
    const double fraction = std::strtod(("0" + std::string(point)).c_str(), nullptr);
    if (fraction < 0.00001) return 12;
    if (fraction < 0.0001) return 11;
    if (fraction < 0.001) return 10;
    if (fraction < 0.01) return 9;
    if (fraction < 0.1) return 8;
    return 7;
}

std::string PitchCommand(int axis, double pitch) {
    char text[64];
    std::snprintf(text, sizeof text, "!pitch %c %.12lf", kLetters[axis], pitch);
    std::string command = text;
    while (command.size() > kMinPitchCommand && command.back() == '0') command.pop_back();
    if (command.size() > kMinPitchCommand && command.back() == '.') command.pop_back();
    return command + "\r";
}

void CDialog1::ReleaseMeasurePitch() {
    Window()->check(IDC_MEASURE_PITCH, false);
    Window()->enableItem(IDC_MEASURE_PITCH, true);
}

void CDialog1::OnMeasurePitch() {
    ui::Page* wnd = Window();
    const bool available = g_FirmwareVersion > kLastFirmwareWithoutPitchMeasure ||
                           (g_ControllerType & kTypesWithPitchMeasure) != 0;
    if (!ControllerReachable() || wnd->isChecked(IDC_RM) || !available) {
        wnd->check(IDC_MEASURE_PITCH, false);
        return;
    }
    wnd->enableItem(IDC_MEASURE_PITCH, false);
    g_CalDoneAxes = 0;
    if (!wnd->isChecked(IDC_MEASURE_PITCH)) {
        // Released: the CAL's stop, whose end reports the abort and writes the old pitches back.
        wnd->check(IDC_MEASURE_PITCH, true);
        wnd->check(IDC_CAL, false);
        OnCalibrate();
        return;
    }
    SuspendPolling(1);
    if (wnd->isChecked(IDC_CAL)) {
        ReleaseMeasurePitch();
        return;
    }
    if (!StartPitchMeasure()) {
        ReleaseMeasurePitch();
        g_PollingSuspended = 0;
        return;
    }
    wnd->enableItem(IDC_CAL, false);
    wnd->check(IDC_CAL, true);
    OnCalibrate();
    wnd->enableItem(IDC_MEASURE_PITCH, true);
}

// Everything before the CAL: false when the measurement does not start.
bool CDialog1::StartPitchMeasure() {
    char reply[192];
    if (!Query("nn\r!err0\r?err\r", reply, sizeof reply, kReplyTimeoutMs)) return false;
    int selection = GetAxisSelection(nullptr);
    if (g_PiezoStage != 0) selection &= ~kPiezoAxes;
    if ((selection & SequenceAxes(g_ManualMoveSettings.CalibStep)) == 0) {
        ui::MessageRequest box;
        box.text = NoAxisText("No axis selected to measure.",
                              "Keine Achse zur Pitchmessung ausgew\xC3\xA4hlt.", selection);
        box.caption = "Info";
        box.icon = ui::Icon::Information;
        ui::prompter().messageBox(box);
        return false;
    }
    if (CMorvaThread* worker = g_WorkerThread; worker != nullptr && worker->m_bIdle == 0) {
        worker->m_bAbort = 1;
        PauseServing(kAbortPauseMs);
    }
    for (int i = 0; i < 4; ++i) {
        m_dPitchBefore[i] = -1.0;
        m_nAutoPitchAxes[i] = -1;
    }
    PauseServing(kFlushPauseMs);
    g_Driver->TVQ_FlushBuffer(0);
    for (int i = 0; i < g_AxisCount && i < 4; ++i) m_dPitchBefore[i] = ReadPitchBefore(i);
    return SwitchAutoPitchOn();
}

bool CDialog1::SwitchAutoPitchOn() {
    char reply[192];
    if (!Query("?autopitch\r", reply, sizeof reply, kAutoPitchTimeoutMs) ||
        std::strchr(reply, '.') != nullptr)
        return false;
    int entries[4] = {-1, -1, -1, -1};
    const int count = IntList(reply, entries, 4);
    m_bPitchHeld = true;
    for (int i = 0; i < 4; ++i) {
        m_nAutoPitchAxes[i] = i < count ? entries[i] : -1;
        if (i < count) Command(AxisCommand("!autopitch %c 1\r", i));
    }
    return true;
}

void CDialog1::SwitchAutoPitchOff() {
    for (int i = 0; i < g_AxisCount && i < 4; ++i) {
        if (m_nAutoPitchAxes[i] >= 0) Command(AxisCommand("!autopitch %c 0\r", i));
    }
    for (int& entry : m_nAutoPitchAxes) entry = -1;
}

// What the measurement switched on goes off, and what an abort, a No or a Cancel gives
// back goes back, also when STOP, Esc or Close gave that answer (clean-ups); only the new
// pitches kept with Yes are the page's own work again. An end the close reaches asks
// nothing.
void CDialog1::FinishAutoPitch() {
    if (m_pMainDlg != nullptr && m_pMainDlg->Closing()) return PutBackMeasurePitch();
    Window()->enableItem(IDC_MEASURE_PITCH, false);
    double pitches[4] = {-1.0, -1.0, -1.0, -1.0};
    {
        const ui::HeldCleanup cleanup;
        SwitchAutoPitchOff();
        for (int i = 0; i < g_AxisCount && i < 4; ++i) pitches[i] = ReadNewPitch(i);
    }
    if (ReportAutoPitch(pitches)) ApplyNewPitches(pitches);
    const int mask = g_CalDoneAxes;
    if (mask == 0 || (mask & kDeclined) != 0) {
        const ui::HeldCleanup cleanup;
        WriteBackOldPitches();
    }
    m_bPitchHeld = false;
    ReleaseMeasurePitch();
    g_CalDoneAxes = 0;
}

void CDialog1::PutBackMeasurePitch() {
    if (m_bPitchHeld && ControllerReachable()) {
        const ui::HeldCleanup cleanup;
        SwitchAutoPitchOff();
        WriteBackOldPitches();
    }
    m_bPitchHeld = false;
    if (!WindowExists() || !Window()->isChecked(IDC_MEASURE_PITCH)) return;
    ReleaseMeasurePitch();
    g_CalDoneAxes = 0;
}

bool CDialog1::ReportAutoPitch(const double pitches[4]) {
    const int mask = g_CalDoneAxes;
    const bool completed = mask != 0;
    std::string text = std::string(g_TextManualMove[completed ? kTextResult : kTextAborted]) + ":\r\n\r\n";
    for (int i = 0; i < g_AxisCount && i < 4; ++i) {
        text += PitchLine(i, pitches[i]);
        if (completed && (mask & (1 << i)) != 0) text += g_Language == 1 ? " << NEU" : " << NEW";
        text += "\r\n\r\n";
    }
    ui::MessageRequest box;
    box.caption = "AutoPitch";
    if (!completed) {
        box.text = text;
        box.icon = ui::Icon::Error;
        ui::prompter().messageBox(box);
        return false;
    }
    box.text = text + g_TextManualMove[kTextSave];
    box.icon = ui::Icon::Information;
    box.buttons = ui::Buttons::YesNo;
    if (ui::prompter().messageBox(box) == ui::Answer::Yes) return true;
    g_CalDoneAxes = mask | kDeclined;
    return false;
}

// The new pitches are stored in the controller only with the speeds that follow them: an
// axis whose speeds could not be given in the controller's unit keeps the store from
// happening, and the box says so.
void CDialog1::ApplyNewPitches(const double pitches[4]) {
    const int mask = g_CalDoneAxes;
    int unfollowed = -1;
    {
        UnitSend send;
        for (int i = 0; i < g_AxisCount && i < 4; ++i) {
            if ((mask & (1 << i)) == 0 || pitches[i] <= 0.0) continue;
            AxisParams& p = g_AxisParams[i];
            p.Pitch = pitches[i];
            // The speeds follow the new pitch in the unit the controller uses for the axis.
            const std::optional<int> unit = send.ControllerUnitForSend(i);
            const auto v = unit ? ControllerVelocity(*unit, p, p.Vel) : std::nullopt;
            const auto a = unit ? ControllerAcceleration(*unit, p, p.Accel) : std::nullopt;
            if (v) g_Driver->TVQ_SetVelSingleAxis(i + 1, *v);
            if (a) g_Driver->TVQ_SetAccelSingleAxis(i + 1, *a);
            if ((!v || !a) && unfollowed < 0) unfollowed = i;
        }
    }
    g_DialogLoadSave.ReadFromController();
    m_pMainDlg->RefreshAll(0, 0);
    if (unfollowed >= 0) {
        const char letter[] = {"XYZA"[unfollowed], '\0'};
        ui::MessageRequest box;
        box.text = FormatText(g_TextUnitAwaitsWrite[kTextPitchesNotStored], letter);
        box.caption = "AutoPitch";
        box.icon = ui::Icon::Warning;
        ui::prompter().messageBox(box);
        return;
    }
    Command("!save\r");
    PauseServing(kSavePauseMs);
    g_Driver->TVQ_FlushBuffer(0);
}

// The pitches read at the start go back, the measured axes' only after a decline; the
// parameter lock is opened for them when it was closed.
void CDialog1::WriteBackOldPitches() {
    const int mask = g_CalDoneAxes;
    int lock = 0;
    if (g_FirmwareVersion > kLastFirmwareWithoutLockQuery) {
        char reply[256];
        if (Query("?lock 0\r", reply, sizeof reply, kReplyTimeoutMs)) lock = OneInt(reply).value_or(0);
        if (lock == 1) Command("!lock 0 0\r", kLockTimeoutMs);
    }
    for (int i = 0; i < g_AxisCount && i < 4; ++i) {
        const bool measured = mask == 0 || (mask & (1 << i)) != 0;
        if (measured && m_dPitchBefore[i] > 0.0) Command(PitchCommand(i, m_dPitchBefore[i]));
    }
    if (lock == 1) Command("!lock 0 1\r", kLockTimeoutMs);
}
