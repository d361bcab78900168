// The read engine around the read table: its set-up, the end of a read, and the
// exchanges, checks and protocol lines its rows share.
#include <cstdio>

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "app/work_progress.h"
#include "core/format_text.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/identification.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/read_failure.h"
#include "pages/axis/axis_setup2_page.h"
#include "pages/axis/axis_setup_page.h"
#include "pages/axis/closed_loop_page.h"
#include "pages/axis/encoder_setup_page.h"
#include "pages/io/hdi_setup2_page.h"
#include "pages/io/hdi_setup_page.h"
#include "pages/tools/pallora_page.h"
#include "res/pictures.h"
#include "sync/controller_queries.h"
#include "sync/load_save_page.h"
#include "sync/parameter_read.h"
#include "sync/reply_patterns.h"
#include "texts/text_tables.h"

int g_AxisEncoderType[4] = {};
int g_ReadMotCP = 0;

namespace {

constexpr int kReadControllerText = 4;
// What a read needs before the first one of its kind has been counted, about the
// exchanges of reads on the simulated controllers: per read, per axis, for the stage
// memories, and the whole image's groups besides.
constexpr int kReadEstimateBase = 80;
constexpr int kReadEstimatePerAxis = 52;
constexpr int kReadEstimateEts = 130;
constexpr int kReadAllEstimateGroups = 40;

// What the last question of the stage-memory read's identification inside a parameter read
// got: an identity other than the read's shows replies out of step up to that question.
thread_local ReadFailure t_identifiedUpTo;

int IdentifyWithinRead() {
    const int result = QueryControllerVersion();
    t_identifiedUpTo = LastExchangeFailure();
    return result;
}

void RefreshAxisPagesFor(int axis) {
    g_CurrentAxis = axis;
    g_DialogAxisSetup.m_nAxis = axis;
    g_DialogAxisSetup2.m_nAxis = axis;
    g_DialogAxisSetup.RefreshPage(0);
    g_DialogAxisSetup2.RefreshPage(0);
}

// The pages that show what the read wrote, each axis page once per axis of the range.
void RefreshReadPages(int firstAxis, int lastAxis) {
    const int axisBefore = g_CurrentAxis;
    for (int axis = firstAxis; axis <= lastAxis; ++axis) RefreshAxisPagesFor(axis);
    RefreshAxisPagesFor(axisBefore);
    g_HdiSetup.RefreshPage();
    g_HdiSetup2.RefreshPage();
    g_EncoderSetup.RefreshPage();
    g_DialogClosedLoopSetup.RefreshPage();
}

}  // namespace

// ---- The rows' shared parts ------------------------------------------------------------

std::string ParameterRead::AxisCommand(const char* format, int axis) {
    std::string command = format;
    const auto at = command.find("%c");
    if (at != std::string::npos) command.replace(at, 2, 1, "xyza"[axis]);
    return command;
}

bool ParameterRead::Ask(const std::string& command, int replySize, int timeoutMs, std::string& reply) {
    return AskController(command, reply, replySize, timeoutMs) == 0;
}

void ParameterRead::Missed(Asked asked, WhenUnknown unknown, const char* name, const char* notFitName,
                           const char* notFitMessage) {
    if (asked == Asked::Fits) return;
    if (asked == Asked::Unknown && unknown != WhenUnknown::Counted) {
        if (unknown == WhenUnknown::Noted) Note(-1, name, "No Reply");
        return;
    }
    // The question's failure, not the "?err" asked after it.
    NoteReadFailure(m_Missed);
    if (asked == Asked::NoFit) {
        Fail(-1, notFitName, notFitMessage);
    } else {
        Fail(-1, name, "No Reply");
    }
}

void ParameterRead::Fail(int axis, const char* name, const char* message) {
    NoteReadFailure();
    ++m_nFailures;
    AddProtocolLine(m_pProtocol, axis, name, message);
}

void ParameterRead::Note(int axis, const char* name, const char* message) {
    AddProtocolLine(m_pProtocol, axis, name, message);
}

bool ParameterRead::InRange(int axis, const char* name, double value, double lo, double hi) {
    if (value >= lo && value <= hi) return true;
    Fail(axis, name, "Invalid Value");
    return false;
}

bool ParameterRead::DriverRead(const char* call, const std::function<int()>& ask, const char* name,
                               int axis) {
    if (DriverReadAsked(call, ask)) return true;
    Fail(axis, name, "Read Error");
    return false;
}

bool ParameterRead::DriverRead(const char* call, const std::function<int()>& ask, const char* name,
                               const std::array<double, 4>& values,
                               const std::function<bool(int, double)>& holds) {
    // The result of the call made last; none made (no driver) is a failed one.
    int result = -1;
    const auto value = [&](int axis) { return values[static_cast<std::size_t>(axis)]; };
    const auto misfit = [&]() -> std::optional<std::string> {
        for (int axis = m_nFirst; axis <= m_nLast; ++axis)
            if (!holds(axis, value(axis))) return FormatText("%.15g", value(axis));
        return std::nullopt;
    };
    if (DriverReadAsked(
            call,
            [&] {
                result = ask();
                return result;
            },
            misfit))
        return true;
    if (result != 0) {
        Fail(-1, name, "Read Error");
        return false;
    }
    ForAxes([&](int axis, AxisParams&) {
        if (!holds(axis, value(axis))) Fail(axis, name, "Invalid Value");
    });
    return true;
}

void ParameterRead::AxisInt(const char* format, int replySize, int timeoutMs, const char* name,
                            int AxisParams::*field, int lo, int hi) {
    ForAxes([&](int axis, AxisParams& p) {
        const auto value = Standard(axis, AxisCommand(format, axis), replySize, timeoutMs, name, OneInt);
        if (value && InRange(axis, name, *value, lo, hi)) p.*field = *value;
    });
}

void ParameterRead::AxisNumber(const char* format, int replySize, int timeoutMs, const char* name,
                               double AxisParams::*field, double lo, double hi) {
    ForAxes([&](int axis, AxisParams& p) {
        const auto value = Standard(axis, AxisCommand(format, axis), replySize, timeoutMs, name, OneNumber);
        if (value && InRange(axis, name, *value, lo, hi)) p.*field = *value;
    });
}

void ParameterRead::DirectionList(const char* command, const char* name, int AxisParams::*field) {
    std::string reply;
    if (!Ask(command, 128, 200, reply)) {
        Fail(-1, name, "No Reply");
        return;
    }
    std::array<int, 4> values{};
    const int count = IntList(reply, values);
    ForAxes([&](int axis, AxisParams& p) {
        if (axis < count) p.*field = values[static_cast<std::size_t>(axis)];
    });
    if (count < g_AxisCount && count <= m_nLast) Fail(-1, name, "Insufficient Arguments");
}

std::optional<int> ParameterRead::GlobalInt(const char* command, int replySize, int timeoutMs,
                                            const char* name) {
    return Standard(-1, command, replySize, timeoutMs, name, OneInt);
}

// ---- The engine --------------------------------------------------------------------------

namespace {

// In a batch run a configured smaller axis count wins, and the driver is told.
int LimitToBatchAxes(int axes) {
    if (g_BatchAction != 0 && g_BatchAxisCount > 0 && g_BatchAxisCount < axes) {
        if (DriverReady()) g_Driver->TVQ_SetDllNumOfAxes(g_BatchAxisCount);
        return g_BatchAxisCount;
    }
    return axes;
}

}  // namespace

int CDialogLoadSave::QueryDetConfiguration(int* code) {
    int hardware = 0;
    const int axes = ::QueryDetConfiguration(&hardware);
    if (code != nullptr) *code = hardware;
    return LimitToBatchAxes(axes);
}

int CDialogLoadSave::IdentifyTransferAxes() {
    if (IdentifyForTransfer() != 0) return 0;
    // The engines ask for the hardware code once more. The identification has just
    // confirmed its axis count: a reply that gives no code changes nothing, and one that
    // gives another count answers another question, out of step.
    const int identified = g_AxisCount;
    int code = 0;
    const int axes = QueryDetConfiguration(&code);
    if (code == 0) return LimitToBatchAxes(identified);
    return AxesOfHardwareCode(code) == identified ? axes : 0;
}

int CDialogLoadSave::ReadParameters(int firstAxis, int lastAxis, int withEts) {
    if (g_Connected == 0 || !DriverReady()) return 0;
    if (firstAxis < 0 || firstAxis > lastAxis || lastAxis > 3) {
        // The identification gave no axes to read: its hardware code did not come.
        if (g_AxisCount <= 0) NoteReadFailure(HardwareCodeFailure());
        return 0;
    }
    PauseWorker();
    for (int axis = firstAxis; axis <= lastAxis; ++axis) g_AxisLockState[axis] = 0;
    g_Driver->TVQ_FlushBuffer(0);
    ClearErrorAndSync();
    const int axes = IdentifyTransferAxes();
    if (axes <= 0) {
        NoteIdentificationFailure(MORVA_ERR_COMM);
        return 0;
    }
    // The stage-memory read identifies the controller once more; the rows after it ask
    // what this identity offers.
    const ControllerIdentity identity = CurrentControllerIdentity();
    g_AxisCount = axes;
    WorkProgress progress(WorkProgress::Count::ReadingParameters, TransferKey(firstAxis, lastAxis, withEts),
                          kReadEstimateBase + kReadEstimatePerAxis * (lastAxis - firstAxis + 1) +
                              (withEts != 0 ? kReadEstimateEts : 0));

    g_LastInternalError = 0;
    ErrorProtocolWindow* protocol = OpenErrorProtocol();
    ClearControllerError();
    // An error still pending in the controller opens the protocol; it is no failure of the read.
    LogPendingError(protocol, "Error");
    ShowBusyPicture(true);

    // A reply that was no answer, or a line that came unasked after a reply was taken (a
    // text takes any), means replies out of step with their questions: the read fails,
    // also where no row found a reply it could not take.
    const ExchangeWatch watch;
    ParameterRead read(firstAxis, lastAxis, protocol);
    ReadSetupRows(read);
    if (withEts != 0) {
        // Its identification is held against this one below, never asked again: a second
        // identity would hide that the replies before it were out of step.
        const ExchangeWatch etsWatch;
        ReadEtsIdentified(-1, IdentifyWithinRead);
        // Another identity means replies out of step with their questions: the rows that
        // follow would skip or ask what the controller does not have.
        if (!(CurrentControllerIdentity() == identity)) {
            NoteIdentificationFailure(MORVA_ERR_COMM, t_identifiedUpTo);
            read.Fail(-1, "Identification", "Read Error");
        }
        // The parameter file holds the stage-memory mode: one the controller did not give, or
        // gave beyond what the file takes, would go into it.
        if (EtsModeMissed()) {
            NoteReadFailure(EtsModeFailure());
            read.Fail(-1, "EtsMode", EtsModeRefusal() ? "Invalid Value" : "Wrong number of arguments");
        }
        // A reply after these that was no answer, or a line that came unasked, leaves the read
        // not whole (below): the read names what the stage-memory read noted first, which
        // keeps its failures apart from this read's.
        if (!etsWatch.Whole()) NoteReadFailure(EtsReadFailure());
    }
    ReadMotionRows(read);
    ReadEncoderRows(read);
    ReadDeviceRows(read);
    if (read.Failures() == 0 && !watch.Whole()) read.Fail(-1, "Replies", "Read Error");

    RefreshReadPages(firstAxis, lastAxis);
    ShowBusyPicture(false);
    const int failures = read.Failures();
    const bool show = (failures != 0 || g_LastInternalError != 0) && g_Settings.ShowErrorProtocol != 0;
    m_ErrorProtocol.Finish(protocol, show, g_TextLoadSave[kReadControllerText], failures);
    progress.Completed();
    return failures == 0 ? 1 : 0;
}

int CDialogLoadSave::ReadAllParameters() {
    WorkProgress progress(
        WorkProgress::Count::ReadingParameters, TransferKey(-1, g_AxisCount - 1, 1),
        kReadEstimateBase + kReadEstimatePerAxis * g_AxisCount + kReadEstimateEts + kReadAllEstimateGroups);
    int result = ReadParameters(0, g_AxisCount - 1, 1);
    result &= ReadTriggerParameters();
    result &= ReadSnapshotParameters();
    result &= g_DialogPallora.ReadLoaderParameters(1);
    if (g_CapOvraModule != 0) result &= ReadOvraParameters();
    progress.Completed();
    return result;
}

std::string TransferKey(int firstAxis, int lastAxis, int withEts) {
    char key[128];
    std::snprintf(key, sizeof key, "%d-%d/%d/%d/%x/%.4f/%d", firstAxis, lastAxis, withEts, g_AxisCount,
                  g_ControllerType, g_FirmwareVersion, static_cast<int>(g_CapOvraModule));
    return key;
}

void CDialogLoadSave::ShowBusyPicture(bool busy) {
    if (m_pMainDlg != nullptr) m_pMainDlg->ShowWorkLamp(busy);
}
