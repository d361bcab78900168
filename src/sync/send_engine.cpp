// The send engine around the send table: its set-up, the summary at its end, and the
// exchanges, judgements and unit rules its rows share.
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "app/work_progress.h"
#include "core/format_text.h"
#include "core/settings.h"
#include "link/controller_exchange.h"
#include "link/identification.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "pages/axis/axis_units.h"
#include "sync/load_save_page.h"
#include "sync/parameter_send.h"
#include "texts/text_tables.h"

namespace {

constexpr int kIgnoredError = 71;
constexpr int kWriteToControllerText = 5;
constexpr double kUnitTolerance = 0.0001;
// What a send needs before the first one has been counted, about the exchanges of sends
// to the simulated controllers.
constexpr int kSendEstimateBase = 30;
constexpr int kSendEstimatePerAxis = 135;
constexpr std::size_t kTextUnitNotKept = 3;
constexpr std::size_t kTextUnitNotRead = 4;

}  // namespace

// ---- Texts and exchanges ------------------------------------------------------------------

std::string CommandText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}

std::string TrimmedNumber(std::string text) {
    if (text.find('.') == std::string::npos) return text;
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

int SendNoReply(const std::string& command, int timeoutMs) {
    return SendCommand(command.c_str(), timeoutMs);
}

bool RowUnitsFit(UnitSend& units, ProtocolTarget protocol, const std::string& name, int axisMask,
                 bool sameAsImage) {
    for (int axis = 0; axis < 4 && axis < g_AxisCount; ++axis) {
        if ((axisMask & (1 << axis)) == 0) continue;
        const std::optional<int> unit = units.ControllerUnitForSend(axis);
        const int image = g_AxisParams[axis].Dimension;
        if (unit && (!sameAsImage || *unit == image)) continue;
        if (!protocol.Given()) return sameAsImage ? units.AxisUnitsWritten(axisMask) : false;
        const char letter[] = {"XYZA"[axis], '\0'};
        const std::string why = unit ? FormatText(g_TextUnitAwaitsWrite[kTextUnitNotKept], letter,
                                                  UnitListName(*unit).c_str(), UnitListName(image).c_str())
                                     : FormatText(g_TextUnitAwaitsWrite[kTextUnitNotRead], letter);
        AddProtocolLine(protocol, -1, name.c_str(), why.c_str());
        return false;
    }
    return true;
}

namespace {

// "prefix value" with the value trimmed, and its carriage return.
std::string TrimmedCommand(const char* prefix, double value, int decimals) {
    return CommandText("%s %s\r", prefix, TrimmedNumber(CommandText("%.*f", decimals, value)).c_str());
}

}  // namespace

int CDialogLoadSave::SendTrimmedValue(double value, const char* prefix, int decimals) {
    const std::string command = TrimmedCommand(prefix, value, decimals);
    if (command.size() > kMaxCommandChars) return MORVA_ERR_RANGE;
    return SendNoReply(command, 150);
}

// ---- The rows' shared parts ------------------------------------------------------------

ParameterSend::ParameterSend(ErrorProtocolWindow* protocol) : m_pProtocol(protocol) {
    for (int axis = 0; axis < 4; ++axis) {
        keptDimension[axis] = g_AxisParams[axis].Dimension;
        keptGear[axis] = g_AxisParams[axis].Gear;
        keptPitch[axis] = g_AxisParams[axis].Pitch;
    }
}

void ParameterSend::Note(const std::string& line) const {
    AddProtocolLine(m_pProtocol, -1, line.c_str(), nullptr);
}

void ParameterSend::NoAnswer(const std::string& name) {
    AddProtocolLine(m_pProtocol, -1, name.c_str(), "Reply is no answer to the question");
    ++m_nErrors;
}

void ParameterSend::NotPutBack(const std::string& name) {
    AddProtocolLine(m_pProtocol, -1, name.c_str(), "Not put back");
    ++m_nErrors;
}

bool ParameterSend::Judge(const std::string& name, int result) {
    if (LogTransferError(m_pProtocol, name.c_str(), result, kIgnoredError) == 0) return true;
    ++m_nErrors;
    return false;
}

bool ParameterSend::Command(const std::string& name, const std::string& command, int timeoutMs) {
    if (command.size() > kMaxCommandChars) {
        AddProtocolLine(m_pProtocol, -1, name.c_str(), "Command too long, not sent");
        ++m_nErrors;
        return false;
    }
    return Judge(name, SendNoReply(command, timeoutMs));
}

bool ParameterSend::Trimmed(const std::string& name, const char* prefix, double value, int decimals) {
    return Command(name, TrimmedCommand(prefix, value, decimals), 150);
}

void ParameterSend::EncoderCommand(const std::string& name, const std::string& command, int timeoutMs) {
    if (g_EncoderKind != 0) {
        Command(name, command, timeoutMs);
    } else if (command.size() <= kMaxCommandChars) {
        SendNoReply(command, timeoutMs);
    }
}

void ParameterSend::EncoderResult(const std::string& name, int result) {
    if (g_EncoderKind != 0) {
        Judge(name, result);
    } else {
        NoteExchangeResult(result);
    }
}

void ParameterSend::DropEncoderError() {
    if (g_EncoderKind == 0) LogTransferError(nullptr, "", 0, -1);
}

std::string ParameterSend::AxisName(const char* name, int axis) {
    return CommandText(name, "XYZA"[axis & 3]);
}

std::string ParameterSend::AxisCommand(const char* format, int axis) {
    return CommandText(format, "xyza"[axis & 3]);
}

std::optional<int> ParameterSend::KeptUnit(int axis) {
    if (axis < 0 || axis > 3) return std::nullopt;
    if (axis < g_AxisCount) return m_units.ControllerUnitForSend(axis);
    return keptDimension[static_cast<std::size_t>(axis)];
}

bool ParameterSend::UnitsAsShown(const std::string& name, int axisMask, bool encoderRow) {
    const bool judged = !encoderRow || g_EncoderKind != 0;
    if (RowUnitsFit(m_units, judged ? ProtocolTarget(m_pProtocol) : ProtocolTarget::Unlisted(), name,
                    axisMask, true))
        return true;
    if (judged) ++m_nErrors;
    return false;
}

bool ParameterSend::UnitsKnown(const std::string& name, int axisMask) {
    if (RowUnitsFit(m_units, m_pProtocol, name, axisMask, false)) return true;
    ++m_nErrors;
    return false;
}

double ParameterSend::Velocity(int axis, double value) {
    const auto i = static_cast<std::size_t>(axis);
    switch (KeptUnit(axis).value_or(g_AxisParams[axis].Dimension)) {
        case 3:
            return value * keptGear[i] / (keptPitch[i] * 360.0);
        case 9:
        case 10:
            return value;
        default:
            return value * keptGear[i] / keptPitch[i];
    }
}

double ParameterSend::Acceleration(int axis, double value) {
    const auto i = static_cast<std::size_t>(axis);
    switch (KeptUnit(axis).value_or(g_AxisParams[axis].Dimension)) {
        case 3:
            return value * keptPitch[i] * 0.001 / (keptGear[i] * 360.0);
        case 4:
            return value * keptPitch[i] * 0.001 / keptGear[i];
        default:
            return value;
    }
}

double ParameterSend::CalBSpeed(int axis) const {
    const auto i = static_cast<std::size_t>(axis);
    const AxisParams& p = g_AxisParams[axis];
    double speed = p.CalBSpeed;
    if (std::fabs(keptGear[i] - p.Gear) > kUnitTolerance) speed *= keptGear[i] / p.Gear;
    if (std::fabs(keptPitch[i] - p.Pitch) > kUnitTolerance) speed *= p.Pitch / keptPitch[i];
    return speed;
}

// ---- The engine --------------------------------------------------------------------------

int CDialogLoadSave::SendParameters(int pauseWorker) {
    if (g_Connected == 0 || !DriverReady()) return -1;
    if (pauseWorker != 0) PauseWorker();
    g_Driver->TVQ_FlushBuffer(0);
    g_LastInternalError = 0;
    ErrorProtocolWindow* protocol = OpenErrorProtocol();
    ParameterSend send(protocol);
    const int axes = IdentifyTransferAxes();
    if (axes <= 0) {
        ReleaseErrorProtocol(protocol);
        return -1;
    }
    g_AxisCount = axes;
    // Every exchange from here on must go whole, its reply the answer to its question:
    // otherwise what the controller holds is not known, and the send fails.
    const ExchangeWatch watch;
    WorkProgress progress(WorkProgress::Count::SendingParameters, TransferKey(0, axes - 1, 0),
                          kSendEstimateBase + kSendEstimatePerAxis * axes);
    ShowBusyPicture(true);
    ClearControllerError();
    // An error still pending in the controller is shown; it is no refusal of this send.
    LogTransferError(protocol, "Error", 0, -1);

    SendSetupRows(send);
    SendMotionRows(send);
    SendEncoderRows(send);
    SendDeviceRows(send);

    const int failures = send.Errors();
    const bool whole = watch.Whole();
    const bool anything = failures != 0 || g_LastInternalError != 0 || !whole;
    const bool show = anything && (g_Settings.ShowErrorProtocol != 0 || send.secVelReduced);
    m_ErrorProtocol.Finish(protocol, show, g_TextLoadSave[kWriteToControllerText], failures);
    ShowBusyPicture(false);
    progress.Completed();
    return whole ? failures : -1;
}
