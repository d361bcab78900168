// The send engine around the send table: its set-up, the summary at its end, and the
// exchanges, judgements and unit rules its rows share.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "app/work_progress.h"
#include "core/format_text.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "link/controller_exchange.h"
#include "link/identification.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/read_failure.h"
#include "pages/axis/axis_units.h"
#include "sync/controller_queries.h"
#include "sync/load_save_page.h"
#include "sync/parameter_send.h"
#include "sync/reply_patterns.h"
#include "sync/store_steps.h"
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
        // A batch run names the row on standard error; a store that needs every value taken
        // ends at it.
        if (g_BatchAction != 0) {
            NoteHeldBackRow(name, why);
            NoteRefusedStep(name, StepFault::NotSent);
        }
        return false;
    }
    return true;
}

bool UnitsWriteFits(UnitSend& units, ProtocolTarget protocol, const std::string& name, int axisMask) {
    const int before = units.BeginUnitsWrite(axisMask);
    return before == 0 || RowUnitsFit(units, protocol, name, before, true);
}

// ---- What became of a value --------------------------------------------------------------

namespace {

constexpr int kReadBackReplyChars = 128;
constexpr int kReadBackTimeoutMs = 250;

bool IsAxisLetter(const std::string& word) {
    return word.size() == 1 && std::strchr("xyzaXYZA", word[0]) != nullptr;
}

// A word of '0' and '1' of more than one character: a bit string, compared as written with
// another such word (a number such as 10 or 100 beside a number with decimals is a number).
bool IsBitString(const std::string& word) {
    return word.size() > 1 && word.find_first_not_of("01") == std::string::npos;
}

// The number a word holds whole, if it holds one.
std::optional<double> WordNumber(const std::string& word) {
    if (word.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    if (end != word.c_str() + word.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Whether the controller's word reports the word sent: the same text (letters in any case),
// or the same number within the decimals the controller printed.
bool ReportsWord(const std::string& reported, const std::string& sent) {
    if (reported.size() == sent.size() &&
        std::equal(reported.begin(), reported.end(), sent.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        }))
        return true;
    if (IsBitString(reported) && IsBitString(sent)) return false;
    const std::optional<double> now = WordNumber(reported);
    const std::optional<double> was = WordNumber(sent);
    if (!now || !was) return false;
    const std::size_t point = reported.find('.');
    const bool plain = reported.find_first_of("eE") == std::string::npos;
    const int decimals =
        point == std::string::npos || !plain ? 0 : static_cast<int>(reported.size() - point - 1);
    const double printed = plain ? 0.5 * std::pow(10.0, -decimals) : 0.0;
    return std::fabs(*now - *was) <= printed + 1e-9 * std::max(1.0, std::fabs(*was));
}

// Asks the question and compares its answer's words from the first-th on with the values.
// With shapeKnown the answer holds at least as many words, and a value it reports otherwise
// was not taken. Otherwise (a setting's own question) that holds only for an answer of as
// many words as values; where the values are a list over the axes (listOverAxes) and one of
// the two holds as many as the controller has axes, the leading ones may confirm the values,
// never refuse them; any other answer tells nothing.
std::optional<bool> AskReadBack(const std::string& question, const std::vector<std::string>& values,
                                std::size_t first, bool shapeKnown, bool listOverAxes = false) {
    std::string reply;
    if (AskController(question, reply, kReadBackReplyChars, kReadBackTimeoutMs) != 0) return std::nullopt;
    const std::vector<std::string> all = LineWords(reply);
    if (shapeKnown && all.size() < first + values.size()) {
        // Too few words for the question's answer: no answer to it.
        ReplyNotAnAnswer();
        return std::nullopt;
    }
    const std::vector<std::string> words(
        all.begin() + static_cast<std::ptrdiff_t>(std::min(first, all.size())), all.end());
    const auto same = [&](std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (!ReportsWord(words[i], values[i])) return false;
        }
        return true;
    };
    if (shapeKnown || words.size() == values.size()) return same(values.size());
    const auto axes = static_cast<std::size_t>(g_AxisCount);
    const std::size_t leading = std::min(words.size(), values.size());
    if (listOverAxes && leading > 0 && (words.size() == axes || values.size() == axes) && same(leading))
        return true;
    return std::nullopt;
}

}  // namespace

ReadBack SettingReadBack(const std::string& command) {
    const std::vector<std::string> words = LineWords(command);
    if (words.empty() || words[0].size() < 2 || words[0][0] != '!') return {};
    std::string question = "?" + words[0].substr(1);
    std::size_t from = 1;
    if (words.size() > 2 && IsAxisLetter(words[1])) {
        question += " " + words[1];
        from = 2;
    }
    std::vector<std::string> values(words.begin() + static_cast<std::ptrdiff_t>(from), words.end());
    // Without an axis letter the values may be a list over the axes.
    const bool listOverAxes = from == 1;
    return [question = question + "\r", values = std::move(values), listOverAxes] {
        return AskReadBack(question, values, 0, false, listOverAxes);
    };
}

ReadBack QuestionReadBack(const std::string& question, std::vector<std::string> values, std::size_t first) {
    return
        [question, values = std::move(values), first] { return AskReadBack(question, values, first, true); };
}

ReadBack AxesReadBack(std::function<int(std::array<double, 4>&)> get, std::array<double, 4> sent, int count) {
    return [get = std::move(get), sent, count]() -> std::optional<bool> {
        std::array<double, 4> now{};
        if (!DriverReady() || NoteExchangeResult(get(now)) != 0) return std::nullopt;
        for (int axis = 0; axis < (count > 0 ? count : g_AxisCount) && axis < 4; ++axis) {
            const auto i = static_cast<std::size_t>(axis);
            if (std::fabs(now[i] - sent[i]) > 1e-6 * std::max(1.0, std::fabs(sent[i]))) return std::nullopt;
        }
        return true;
    };
}

ReadBack ValueReadBack(std::function<int(double&)> get, double sent) {
    return AxesReadBack(
        [get = std::move(get)](std::array<double, 4>& values) {
            values.fill(0.0);
            return get(values[0]);
        },
        {sent, 0.0, 0.0, 0.0}, 1);
}

void NoteValueError(const std::string& name, const std::string& step, const TransferError& error) {
    const int code = error.code;
    if (error.fromController) {
        // Whatever number the controller gives, also one that reads like a driver's own.
        NoteRowNotTaken(name, step, StepFault::Refused, code);
    } else if (ExchangeBroken(code)) {
        NoteFailedExchange(step, code);
    } else {
        const bool driver = code >= MORVA_ERR_DRIVER && code <= MORVA_ERR_UNSUPPORTED;
        NoteRowNotTaken(name, step, driver ? StepFault::NotSent : StepFault::Refused, code);
    }
}

ValueFate JudgeValue(ProtocolTarget protocol, const std::string& name, const std::string& step, int result,
                     bool judged, const ReadBack& readBack, int ignoreCode) {
    const TransferError error = PendingTransferError(result);
    if (error.fromController || error.code != MORVA_ERR_TIMEOUT) {
        const int code = ListTransferError(protocol, name.c_str(), error, ignoreCode);
        if (code == 0) return ValueFate::Taken;
        NoteValueError(name, step, error);
        return ValueFate::Refused;
    }
    // The export's own error query answered; a second one proves nothing.
    if (judged && result == 0) return ValueFate::Taken;
    return ReadBackFate(protocol, name, step, readBack);
}

ValueFate ReadBackFate(ProtocolTarget protocol, const std::string& name, const std::string& step,
                       const ReadBack& readBack) {
    // The error query's answer did not come whole: the controller is asked for the value.
    const std::optional<bool> holds = readBack ? readBack() : std::nullopt;
    // A query lost on its way leaves the value's error in the controller, where the next
    // value's query would find it.
    ClearControllerError();
    if (holds == true) return ValueFate::Taken;
    if (holds == false) {
        AddProtocolLine(protocol, -1, name.c_str(), "Not accepted: the controller reports another value");
        NoteRowNotTaken(name, step, StepFault::NotDone);
        return ValueFate::Refused;
    }
    AddProtocolLine(protocol, -1, name.c_str(), "Not confirmed: no answer to the error query");
    TransferNotWhole();
    NoteFailedExchange(step, DriverLinkLost() ? MORVA_ERR_SEND : MORVA_ERR_TIMEOUT);
    return ValueFate::NotConfirmed;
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

void ParameterSend::NoAnswer(const std::string& name, const std::string& question) {
    AddProtocolLine(m_pProtocol, -1, name.c_str(), "Reply is no answer to the question");
    NoteFailedStep(question, StepFault::NotAnAnswer);
    ++m_nErrors;
}

void ParameterSend::NotPutBack(const std::string& name, const std::string& values) {
    AddProtocolLine(m_pProtocol, -1, name.c_str(), ("Not put back: " + values).c_str());
    ++m_nErrors;
}

bool ParameterSend::Judge(const std::string& name, int result, const ReadBack& readBack) {
    if (JudgeValue(m_pProtocol, name, name, result, true, readBack, kIgnoredError) == ValueFate::Taken)
        return true;
    ++m_nErrors;
    return false;
}

bool ParameterSend::Command(const std::string& name, const std::string& command, int timeoutMs,
                            const ReadBack& readBack) {
    if (command.size() > kMaxCommandChars) {
        AddProtocolLine(m_pProtocol, -1, name.c_str(), "Command too long, not sent");
        NoteRowNotTaken(name, command, StepFault::NotSent);
        ++m_nErrors;
        return false;
    }
    const int sent = SendNoReply(command, timeoutMs);
    if (JudgeValue(m_pProtocol, name, command, sent, false, readBack ? readBack : SettingReadBack(command),
                   kIgnoredError) == ValueFate::Taken)
        return true;
    ++m_nErrors;
    return false;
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

void ParameterSend::EncoderResult(const std::string& name, int result, const ReadBack& readBack) {
    if (g_EncoderKind != 0) {
        Judge(name, result, readBack);
    } else {
        NoteExchangeResult(result);
    }
}

void ParameterSend::DropEncoderError() {
    if (g_EncoderKind == 0) LogPendingError(nullptr, "");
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

bool ParameterSend::UnitsMayBeWritten(const std::string& name, int axisMask) {
    if (UnitsWriteFits(m_units, m_pProtocol, name, axisMask)) return true;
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
        NoteFailedStepOf(LastExchangeFailure(), "");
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
    LogPendingError(protocol, "Error");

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
