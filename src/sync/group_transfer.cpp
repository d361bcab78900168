// The snapshot and trigger groups, read and sent on their own by their pages and at the
// end of the whole-image transfers.
#include <QLabel>
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "core/controller_units.h"
#include "core/parameter_image.h"
#include "core/program_folders.h"
#include "link/connect_page.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/identification.h"
#include "link/morva_driver.h"
#include "link/read_failure.h"
#include "pages/io/snapshot_setup_page.h"
#include "platform/clock.h"
#include "platform/ui/held_work.h"
#include "platform/ui/prompter.h"
#include "sync/controller_model.h"
#include "sync/controller_queries.h"
#include "sync/load_save_page.h"
#include "sync/parameter_send.h"
#include "sync/reply_patterns.h"
#include "sync/store_steps.h"
#include "texts/text_tables.h"

int g_TriggerCount = 0;

namespace {

constexpr int kIgnoredError = 71;
constexpr int kSnapshotReply = 63;
constexpr int kTriggerReply = 23;
constexpr int kSnapshotEnableBox = 1830;
constexpr int kRememberedNone = -100;

// One query of a group, asked by the rule of a read's question (AskRead): the value goes to
// store when a reply that fits the pattern came; false, the failure noted for the read, when
// none did.
template <class Parse, class Store>
bool GroupQuery(const char* command, int replySize, Parse parse, Store store) {
    const auto value = AskRead(command, replySize, 250, parse);
    if (!value) return false;
    store(*value);
    return true;
}

// A group's command: sent without reply and judged as every value is (JudgeValue, read
// back by its own question unless readBack is given); true when accepted.
bool GroupCommand(ErrorProtocolWindow* protocol, const char* name, const std::string& command,
                  const ReadBack& readBack = {}) {
    if (command.size() > kMaxCommandChars) {
        AddProtocolLine(protocol, -1, name, "Command too long, not sent");
        NoteRowNotTaken(name, command, StepFault::NotSent);
        return false;
    }
    return JudgeValue(protocol, name, command, SendNoReply(command, 100), false,
                      readBack ? readBack : SettingReadBack(command), kIgnoredError) == ValueFate::Taken;
}

// "?snsj", "?prehome", "?home": one to four numbers, which fill X, Y, Z, A in order.
bool ReadFourPositions(const char* command, double (&field)[4]) {
    using Positions = std::pair<std::array<double, 4>, int>;
    return GroupQuery(
        command, kSnapshotReply,
        [](const std::string& reply) -> std::optional<Positions> {
            Positions read{};
            auto& v = read.first;
            read.second = NumberList(reply, v);
            if (read.second < 1) return std::nullopt;
            return read;
        },
        [&field](const Positions& read) {
            for (int i = 0; i < read.second; ++i) field[i] = read.first[static_cast<std::size_t>(i)];
        });
}

// "?snsaxis": one to four integers for X, Y, Z, A; the axes without one become 0.
bool ReadSnapshotAxes() {
    using Axes = std::pair<std::array<int, 4>, int>;
    return GroupQuery(
        "?snsaxis\r", kSnapshotReply,
        [](const std::string& reply) -> std::optional<Axes> {
            Axes read{};
            read.second = IntList(reply, read.first);
            if (read.second < 1) return std::nullopt;
            return read;
        },
        [](const Axes& read) {
            for (int i = 0; i < 4; ++i)
                g_CtrlParams.SnapshotAxis[i] = i < read.second ? read.first[static_cast<std::size_t>(i)] : 0;
        });
}

bool JumpKnown() {
    return g_FirmwareVersion > 1.6469 || (TypeHas(2) && g_LateFw160 != 0);
}

bool SnapshotPageCurrent() {
    return g_CurrentPage == &g_DialogSnapshotSetup && g_DialogSnapshotSetup.WindowExists();
}

// "?sns": the input's state, or nothing (a reply that is no answer puts the link back in
// step, and the transfer under way fails at that question).
std::optional<int> AskSnapshotInput() {
    bool answered = true;
    const std::optional<int> state = AskAnswer("?sns\r", 127, 250, OneInt, &answered);
    if (!answered) NoteFailedStep("?sns", StepFault::NotAnAnswer);
    return state;
}

std::string FourNumbers(const char* keyword, const double (&v)[4]) {
    return CommandText("!%s %f %f %f %f\r", keyword, v[0], v[1], v[2], v[3]);
}

// The group writes the units before its positions; those go out only in the units the
// controller then uses, as the unit gate learns them from its answer, also where it did not
// take the units or the line was lost on its way; units it took whose answer does not come
// are the units it took (UnitSend::UnitsTaken). Within a whole-image send, which wrote the
// units before, it writes them only where the controller took that write (UnitsWriteFits).
bool SendSnapshotCommands(ErrorProtocolWindow* protocol) {
    const ControllerParams& c = g_CtrlParams;
    std::string dim = "!dim";
    std::array<int, 4> written{};
    for (int axis = 0; axis < g_AxisCount && axis < 4; ++axis) {
        dim += CommandText(" %d", g_AxisParams[axis].Dimension);
        written[static_cast<std::size_t>(axis)] = g_AxisParams[axis].Dimension;
    }
    UnitSend units;
    const int axes = (1 << std::clamp(g_AxisCount, 0, 4)) - 1;
    bool ok = UnitsWriteFits(units, protocol, "Dim", axes);
    if (ok) {
        ok = GroupCommand(protocol, "Dim", dim + "\r");
        if (ok) {
            units.UnitsTaken(axes, written);
        } else {
            units.UnitsWritten(axes);
        }
    }
    // Without a protocol the gate's box says it once for the rows.
    ProtocolTarget unitProtocol = protocol;
    const auto positions = [&](const char* name, const char* keyword, const double(&v)[4]) {
        if (RowUnitsFit(units, unitProtocol, name, axes, true))
            return GroupCommand(protocol, name, FourNumbers(keyword, v));
        if (!unitProtocol.Given()) unitProtocol = ProtocolTarget::Unlisted();
        return false;
    };
    ok &= GroupCommand(protocol, "SnapshotLevel", c.SnapshotLevel != 0 ? "!snsl 1\r" : "!snsl 0\r");
    ok &= GroupCommand(protocol, "SnapshotFilter", CommandText("!snsf %d\r", c.SnapshotFilter));
    ok &= GroupCommand(protocol, "SnapshotMode", CommandText("!snsm %d\r", c.SnapshotMode));
    if (g_FirmwareVersion >= 1.773)
        ok &= GroupCommand(protocol, "SnapShotWrapMode", CommandText("!snswm %d\r", c.SnapshotWrapMode));
    if (g_FirmwareVersion >= 1.73)
        ok &= GroupCommand(protocol, "SnapShotPreset",
                           c.SnapshotPreset != 0 ? "!snspreset 1\r" : "!snspreset 0\r");
    if (JumpKnown()) ok &= positions("SnapShotJump", "snsj", c.SnapshotJump);
    ok &= positions("PreHome", "prehome", c.Prehome);
    ok &= positions("Home", "home", c.Home);
    if (g_FirmwareVersion > 1.51999) {
        const int* a = c.SnapshotAxis;
        ok &= GroupCommand(protocol, "SnapShotAxis",
                           CommandText("!snsaxis %d %d %d %d\r", a[0], a[1], a[2], a[3]));
    }
    return ok;
}

// The input is off while it is configured and goes back to the state it had; when it was
// off, the snapshot page's switch decides. An input the send switched off goes back on,
// also after STOP, and is read back: one the controller does not report back on fails the
// send, which then stores nothing.
void RestoreSnapshotInput(int remembered, ErrorProtocolWindow* protocol) {
    ControllerParams& c = g_CtrlParams;
    std::optional<ui::HeldCleanup> cleanup;
    int state = 0;
    if (remembered > 0) {
        cleanup.emplace();
        state = remembered;
    } else if (SnapshotPageCurrent() && c.SnapshotEnable > 0) {
        state = c.SnapshotEnable;
    }
    if (state > 0) {
        const std::string values = std::to_string(state);
        if (!PutBack([state] { SendNoReply(CommandText("!sns %d\r", state), 150); },
                     [state] { return AskSnapshotInput() == state; },
                     {PutBackSetting::SnapshotInput, values, "!sns " + values}))
            AddProtocolLine(protocol, -1, "SnapshotEnable", ("Not put back: " + values).c_str());
    }
    if (const auto now = AskSnapshotInput()) c.SnapshotEnable = *now;
    if (SnapshotPageCurrent())
        g_DialogSnapshotSetup.Window()->check(kSnapshotEnableBox, c.SnapshotEnable != 0);
}

bool TriggerFieldsKnown() {
    return !IsVorix();
}

bool TriggerBKnown() {
    return !TypeHas(0x2012D9) && g_FirmwareVersion >= 1.568;
}

bool SecondPulse() {
    const ControllerParams& c = g_CtrlParams;
    return TypeHas(0xD24) && g_FirmwareVersion >= 1.5779 && (c.TriggerOutput == 2 || c.TriggerOutput == 3) &&
           c.UseTriggerSecondWidthDelay != 0;
}

bool SendTriggerCommands(ErrorProtocolWindow* protocol) {
    const ControllerParams& c = g_CtrlParams;
    bool ok = true;
    if (TriggerFieldsKnown() && g_FirmwareVersion >= 1.519)
        ok &= GroupCommand(protocol, "TriggerOutput", CommandText("!trigo %d\r", c.TriggerOutput));
    if (c.TriggerAxis >= 0 && c.TriggerAxis <= 4) {
        ok &= GroupCommand(protocol, "TriggerAxis", CommandText("!triga %c\r", " xyza"[c.TriggerAxis]));
    } else {
        // Only 0 to 4 name an axis; anything else would send a character of no meaning.
        AddProtocolLine(protocol, -1, "TriggerAxis", "Invalid Value");
        NoteRowNotTaken("TriggerAxis", "!triga", StepFault::NotSent);
        ok = false;
    }
    ok &= GroupCommand(protocol, "TriggerMode", CommandText("!trigm %d\r", c.TriggerMode));
    // "?trigs" answers the signal, the second pulse's delay and its width.
    std::vector<std::string> width = {std::to_string(c.TriggerSignal)};
    if (SecondPulse()) {
        width.push_back(std::to_string(c.TriggerSecondDelay));
        width.push_back(std::to_string(c.TriggerSecondWidth));
    }
    std::string widthCommand = "!trigs";
    for (const std::string& value : width) widthCommand += " " + value;
    ok &= GroupCommand(protocol, "TriggerWidth", widthCommand + "\r", QuestionReadBack("?trigs\r", width));
    // The distance is in the trigger axis's unit as the image holds it.
    UnitSend units;
    const int axis = c.TriggerAxis - 1;
    if (axis >= 0 && axis <= 3 && !RowUnitsFit(units, protocol, "TriggerDistance", 1 << axis, true)) {
        ok = false;
    } else {
        ok &= GroupCommand(protocol, "TriggerDistance",
                           "!trigd " + TrimmedNumber(CommandText("%.10f", c.TriggerDistance)) + "\r");
    }
    if (TriggerFieldsKnown() && g_FirmwareVersion >= 1.12)
        ok &= GroupCommand(protocol, "TriggerFrequency", CommandText("!trigf %.6f\r", c.TriggerFreq));
    if (TriggerFieldsKnown() && g_FirmwareVersion >= 1.534)
        ok &=
            GroupCommand(protocol, "TriggerEncoder", c.TriggerEncoder != 0 ? "!trigenc 1\r" : "!trigenc 0\r");
    if (TriggerFieldsKnown() && g_FirmwareVersion > 1.5671)
        ok &= GroupCommand(protocol, "TriggerCompensation", CommandText("!trigcomp %d\r", c.TriggerComp));
    if (TriggerBKnown()) {
        ok &= GroupCommand(protocol, "TriggerB Delay", CommandText("!trigbdelay %.3f\r", c.TriggerBDelay));
        ok &= GroupCommand(protocol, "TriggerB Width", CommandText("!trigbwidth %.3f\r", c.TriggerBWidth));
        ok &= GroupCommand(protocol, "TriggerB Frequency", CommandText("!trigbf %.3f\r", c.TriggerBFrequ));
    }
    return ok;
}

}  // namespace

// ---- Shared by the group sends and the store actions -------------------------------------

bool ConfirmStore() {
    ui::MessageRequest request;
    request.text = g_TextAxisSetup[5];
    request.caption = g_TextAxisSetup[6];
    request.buttons = ui::Buttons::OkCancel;
    request.icon = ui::Icon::Warning;
    return ui::prompter().messageBox(request) == ui::Answer::Ok;
}

bool StoreCommand(const char* command, int replySize, int waitMs, bool useCounter, std::string& reply,
                  int* result) {
    const steady::Deadline deadline(waitMs);
    const int sent = SendQuery(command, reply, replySize - 1, waitMs);
    if (result != nullptr) *result = sent;
    const auto stored = [&reply] { return reply.find("OK") != std::string::npos; };
    if (sent == 0 && stored()) return true;
    if (useCounter && g_SaveCounter >= 0) {
        // The "OK" behind a line that came first reaches no one; the counter answers.
        if (sent == 0) ReplyNotAnAnswer();
        const std::optional<int> counter = QuerySaveCounter();
        return counter && *counter > g_SaveCounter;
    }
    std::string next;
    while (sent == 0 && !stored() && !deadline.expired() && !ui::heldWorkAborted()) {
        const auto left = static_cast<int>(std::max<long long>(1, deadline.remainingMs()));
        if (SendQuery("", next, replySize - 1, left) != 0) break;
        reply = next;
    }
    return sent == 0 && stored();
}

int StoreSentGroup(ErrorProtocolWindow* protocol, int replySize) {
    LogPendingError(nullptr, "");
    std::string reply;
    int result = 0;
    // The "OK" is awaited behind a line the controller sent unasked, so that the judgement
    // below does not take it; as before, the error number judges the store.
    StoreCommand("!save\r", replySize, 4000, false, reply, &result);
    if (result == 0) g_DialogConnect.SaveWithQuiraInterpreter();
    const int judged = LogTransferError(protocol, "Save", result, kIgnoredError);
    if (g_StatusWordCtrl != nullptr) g_StatusWordCtrl->setText(QString::fromStdString(reply));
    return judged;
}

// ---- Snapshot ------------------------------------------------------------------------------

int CDialogLoadSave::ReadSnapshotParameters() {
    if (g_CapSnapshotInput == 0) return 1;
    ControllerParams& c = g_CtrlParams;
    const auto into = [](int& field) { return [&field](int v) { field = v; }; };
    bool ok = GroupQuery("?sns\r", kSnapshotReply, OneInt, into(c.SnapshotEnable));
    ok &= GroupQuery("?snsm\r", kSnapshotReply, OneInt, into(c.SnapshotMode));
    if (g_FirmwareVersion >= 1.773)
        ok &= GroupQuery("?snswm\r", kSnapshotReply, OneInt, into(c.SnapshotWrapMode));
    if (g_FirmwareVersion >= 1.73)
        ok &= GroupQuery("?snspreset\r", kSnapshotReply, OneInt, into(c.SnapshotPreset));
    ok &= GroupQuery("?snsl\r", kSnapshotReply, OneInt, [&](int v) { c.SnapshotLevel = v != 0 ? 1 : 0; });
    ok &= GroupQuery("?snsf\r", kSnapshotReply, OneInt, into(c.SnapshotFilter));
    ok &= GroupQuery("?snsc\r", kSnapshotReply, OneInt, into(c.SnapshotCounter));
    if (JumpKnown()) ok &= ReadFourPositions("?snsj\r", c.SnapshotJump);
    ok &= ReadFourPositions("?prehome\r", c.Prehome);
    ok &= ReadFourPositions("?home\r", c.Home);
    if (g_FirmwareVersion > 1.51999) ok &= ReadSnapshotAxes();
    return ok ? 1 : 0;
}

int CDialogLoadSave::SendSnapshotParameters(int store, ErrorProtocolWindow* protocol) {
    if (g_CapSnapshotInput == 0) return 1;
    if (g_Connected == 0 || !DriverReady()) return 0;
    if (store != 0 && g_BatchAction == 0 && !ConfirmStore()) return 0;
    const ExchangeWatch watch;
    int remembered = kRememberedNone;
    if (const auto state = AskSnapshotInput()) {
        remembered = *state;
        SendNoReply("!sns 0\r", 150);
    }
    bool ok = SendSnapshotCommands(protocol);
    RestoreSnapshotInput(remembered, protocol);
    // A send that did not go whole is not stored.
    if (ok && store != 0) ok = watch.Whole() && StoreSentGroup(protocol, 127) == 0;
    return ok ? 1 : 0;
}

// ---- Trigger -------------------------------------------------------------------------------

int CDialogLoadSave::ReadTriggerParameters() {
    if (g_CapTriggerOutput == 0) return 1;
    ControllerParams& c = g_CtrlParams;
    // The four values go into the image only from a call that answered them all.
    int axis = 0, mode = 0, signal = 0;
    double distance = 0.0;
    bool ok = DriverReadAsked("TVQ_GetTriggerPar",
                              [&] { return g_Driver->TVQ_GetTriggerPar(&axis, &mode, &signal, &distance); });
    if (ok) {
        c.TriggerAxis = axis;
        c.TriggerMode = mode;
        c.TriggerSignal = signal;
        c.TriggerDistance = distance;
    }
    if (TriggerFieldsKnown() && g_FirmwareVersion >= 1.519) {
        ok &= GroupQuery("?trigo\r", kTriggerReply, OneInt, [&](int v) { c.TriggerOutput = v; });
    } else {
        c.TriggerOutput = 1;
    }
    if (TriggerFieldsKnown() && g_FirmwareVersion >= 1.12) {
        ok &= GroupQuery("?trigf\r", kTriggerReply, OneNumber, [&](double v) { c.TriggerFreq = v; });
    } else {
        c.TriggerFreq = 2500.0;
    }
    if (TriggerFieldsKnown() && g_FirmwareVersion >= 1.534) {
        ok &= GroupQuery("?trigenc\r", kTriggerReply, OneInt,
                         [&](int v) { c.TriggerEncoder = v != 0 ? 1 : 0; });
    } else {
        c.TriggerEncoder = 0;
    }
    if (TriggerFieldsKnown() && g_FirmwareVersion > 1.5671) {
        ok &= GroupQuery("?trigcomp\r", kTriggerReply, OneInt, [&](int v) { c.TriggerComp = v; });
    } else {
        c.TriggerComp = 0;
    }
    if (TriggerBKnown()) {
        ok &= GroupQuery("?trigbdelay\r", kTriggerReply, OneNumber, [&](double v) { c.TriggerBDelay = v; });
        ok &= GroupQuery("?trigbwidth\r", kTriggerReply, OneNumber, [&](double v) { c.TriggerBWidth = v; });
        ok &= GroupQuery("?trigbf\r", kTriggerReply, OneNumber, [&](double v) { c.TriggerBFrequ = v; });
    } else {
        c.TriggerBDelay = 0.0;
        c.TriggerBWidth = 40.0;
        c.TriggerBFrequ = 100.0;
    }
    ok &= ReadTrigCount() != 0;
    int trigger = 0;
    if (DriverReadAsked("TVQ_GetTrigger", [&] { return g_Driver->TVQ_GetTrigger(&trigger); })) {
        c.Trigger = trigger;
    } else {
        ok = false;
    }
    return ok ? 1 : 0;
}

int CDialogLoadSave::SendTriggerParameters(int store, ErrorProtocolWindow* protocol) {
    if (g_CapTriggerOutput == 0) return 1;
    if (g_Connected == 0 || !DriverReady()) return 0;
    if (store != 0 && g_BatchAction == 0 && !ConfirmStore()) return 0;
    const ExchangeWatch watch;
    bool ok = SendTriggerCommands(protocol);
    const int count = g_TriggerCount;
    if (JudgeValue(protocol, "TriggerCounter", "TriggerCounter", g_Driver->TVQ_SetTrigCount(count), true,
                   ExportIntReadBack(&CMorvaDriver::TVQ_GetTrigCount, count),
                   kIgnoredError) != ValueFate::Taken)
        ok = false;
    const int trigger = g_CtrlParams.Trigger;
    if (JudgeValue(protocol, "SetTrigger Function Call reports", "SetTrigger",
                   g_Driver->TVQ_SetTrigger(trigger), true,
                   ExportIntReadBack(&CMorvaDriver::TVQ_GetTrigger, trigger),
                   kIgnoredError) != ValueFate::Taken)
        return 0;
    // A send that did not go whole is not stored.
    if (ok && store != 0) ok = watch.Whole() && StoreSentGroup(protocol, 63) == 0;
    return ok ? 1 : 0;
}

int CDialogLoadSave::ReadTrigCount() {
    if (g_CapTriggerOutput == 0) return 1;
    int count = 0;
    if (!DriverReadAsked("TVQ_GetTrigCount", [&] { return g_Driver->TVQ_GetTrigCount(&count); })) return 0;
    g_TriggerCount = count;
    return 1;
}

int CDialogLoadSave::SendTrigger() {
    if (g_CapTriggerOutput == 0) return 1;
    return DriverReady() && g_Driver->TVQ_SetTrigger(g_CtrlParams.Trigger) == 0 ? 1 : 0;
}

int CDialogLoadSave::SendTrigCount() {
    if (g_CapTriggerOutput == 0) return 1;
    return DriverReady() && g_Driver->TVQ_SetTrigCount(g_TriggerCount) == 0 ? 1 : 0;
}
