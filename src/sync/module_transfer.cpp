// The Ovra module's group: its three axes and its I/O settings, read through the
// module's own queries and sent command by command, each judged by the controller's and
// the module's error registers.
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/parameter_image.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/read_failure.h"
#include "pages/tools/ovra_io_setup_page.h"
#include "pages/tools/ovra_page.h"
#include "pages/tools/ovra_setup_page.h"
#include "sync/controller_queries.h"
#include "sync/load_save_page.h"
#include "sync/parameter_send.h"
#include "sync/reply_patterns.h"

namespace {

// Transfers the module's settings between the controller and g_OvraAxisParams and g_OvraIoParams,
// driven by two tables whose rows pair a query with its command. A read fetches the module version
// first, then asks each row the version allows and refreshes the setup pages. A send stores the
// pages, builds each command from the image and lets CheckOvraError judge it. Both directions skip
// rows by g_OvraVersion, which ReadModuleVersion sets; a send does not ask for it again.
constexpr int kModuleReply = 31;
constexpr int kRegisterReply = 79;
// The controller's register reports a refusal of the module as this error.
constexpr int kModuleError = 79;
// The rows from SwDir on need this module firmware.
constexpr double kNewerModule = 1.004;

// One row of the module's axis table: its query and how the reply is taken, and its
// command. %d is the module axis 1 to 3.
struct ModuleRow {
    const char* query;
    bool newer;
    // Returns false and leaves the image as it was when the reply does not parse.
    std::function<bool(const std::string& reply, OvraAxisParams& p)> take;
    std::function<std::string(int n, const OvraAxisParams& p)> command;
};

// The format's last conversion must suit an int: axis 2 with Active 1 gives "!xax2 1\r". The
// lambdas keep the pointers query and command, not copies, so the texts must outlive the table, as
// literals do.
ModuleRow IntRow(const char* query, const char* command, int OvraAxisParams::*field, bool newer = false) {
    return {query, newer,
            [field](const std::string& reply, OvraAxisParams& p) {
                const auto v = OneInt(reply);
                if (v) p.*field = *v;
                return v.has_value();
            },
            [command, field](int n, const OvraAxisParams& p) { return CommandText(command, n, p.*field); }};
}

// The field is a double, so the command needs a floating conversion; its decimals set the
// precision sent, three for the current and six for the other rows.
ModuleRow NumberRow(const char* query, const char* command, double OvraAxisParams::*field) {
    return {query, false,
            [field](const std::string& reply, OvraAxisParams& p) {
                const auto v = OneNumber(reply);
                if (v) p.*field = *v;
                return v.has_value();
            },
            [command, field](int n, const OvraAxisParams& p) { return CommandText(command, n, p.*field); }};
}

// Both values of the reply are parsed before either field is written, so a bad reply cannot leave
// a pair half updated. parse must yield a type that fits T, TwoInts for int fields and TwoNumbers
// for double ones.
template <class T, class P>
ModuleRow PairRow(const char* query, const char* command, T OvraAxisParams::*first, T OvraAxisParams::*second,
                  P parse) {
    return {query, false,
            [first, second, parse](const std::string& reply, OvraAxisParams& p) {
                const auto v = parse(reply);
                if (!v) return false;
                p.*first = (*v)[0];
                p.*second = (*v)[1];
                return true;
            },
            [command, first, second](int n, const OvraAxisParams& p) {
                return CommandText(command, n, p.*first, p.*second);
            }};
}

// Built once, on the first call. The order of the rows is the order in which each axis is asked
// and sent.
const std::vector<ModuleRow>& AxisRows() {
    static const std::vector<ModuleRow> rows = {
        IntRow("?xax%d\r", "!xax%d %d\r", &OvraAxisParams::Active),
        IntRow("?xaxdir%d\r", "!xaxdir%d %d\r", &OvraAxisParams::AxisDirection),
        NumberRow("?xv%d\r", "!xv%d %.6f\r", &OvraAxisParams::Vel),
        NumberRow("?xacc%d\r", "!xacc%d %.6f\r", &OvraAxisParams::Accel),
        NumberRow("?xstopacc%d\r", "!xstopacc%d %.6f\r", &OvraAxisParams::StopAccel),
        NumberRow("?xpitch%d\r", "!xpitch%d %.6f\r", &OvraAxisParams::Pitch),
        NumberRow("?xgear%d\r", "!xgear%d %.6f\r", &OvraAxisParams::Gear),
        IntRow("?xmotsteps%d\r", "!xmotsteps%d %d\r", &OvraAxisParams::MotorSteps),
        NumberRow("?xcur%d\r", "!xcur%d %.3f\r", &OvraAxisParams::MotorCurrent),
        // The module takes the reduction as a fraction, the image keeps percent.
        {"?xred%d\r", false,
         [](const std::string& reply, OvraAxisParams& p) {
             const auto v = OneNumber(reply);
             // The field changes only when the reply is a number and ReductionPercent gives a
             // percentage for it.
             const auto percent = v ? ReductionPercent(*v) : std::nullopt;
             if (percent) p.CurrentReduction = *percent;
             return percent.has_value();
         },
         [](int n, const OvraAxisParams& p) {
             // The two decimals carry whole percents: 40 is sent as 0.40.
             return CommandText("!xred%d %.2f\r", n, p.CurrentReduction / 100.0);
         }},
        IntRow("?xcurdel%d\r", "!xcurdel%d %d\r", &OvraAxisParams::CurDelay),
        PairRow("?xswtype%d\r", "!xswtype%d %d %d\r", &OvraAxisParams::SwType_E0, &OvraAxisParams::SwType_EE,
                TwoInts),
        IntRow("?xlimctr%d\r", "!xlimctr%d %d\r", &OvraAxisParams::SoftLimit),
        NumberRow("?xcalos%d\r", "!xcalos%d %.6f\r", &OvraAxisParams::CalibOffset),
        NumberRow("?xrmos%d\r", "!xrmos%d %.6f\r", &OvraAxisParams::RmOffset),
        PairRow("?xcalvel%d\r", "!xcalvel%d %.6f %.6f\r", &OvraAxisParams::CalVel1, &OvraAxisParams::CalVel2,
                TwoNumbers),
        PairRow("?xrmvel%d\r", "!xrmvel%d %.6f %.6f\r", &OvraAxisParams::RmVel1, &OvraAxisParams::RmVel2,
                TwoNumbers),
        IntRow("?xcaltout%d\r", "!xcaltout%d %d\r", &OvraAxisParams::CalTimeout),
        IntRow("?xswdir%d\r", "!xswdir%d %d\r", &OvraAxisParams::SwDir, true),
        IntRow("?xjoydir%d\r", "!xjoydir%d %d\r", &OvraAxisParams::JoyDir, true),
        IntRow("?xmotcpa%d\r", "!xmotcpa%d %d\r", &OvraAxisParams::MotCPA, true),
        IntRow("?xmotcpb%d\r", "!xmotcpb%d %d\r", &OvraAxisParams::MotCPB, true),
    };
    return rows;
}

// These settings have no axis, and the value follows the command name directly: Snapshot 1 is sent
// as "!xsns1\r". In the axis commands the digit in that place is the axis.
struct IoRow {
    const char* query;
    const char* command;
    int OvraIoParams::*field;
};

constexpr IoRow kIoRows[] = {
    {"?xsns\r", "!xsns%d\r", &OvraIoParams::Snapshot},
    {"?xsnsm\r", "!xsnsm%d\r", &OvraIoParams::SnapshotMode},
    {"?xsnsl\r", "!xsnsl%d\r", &OvraIoParams::SnapshotLevel},
    {"?xstoppol\r", "!xstoppol%d\r", &OvraIoParams::StopPol},
};

// While g_OvraVersion is 0.0, as after a failed version read, the newer rows are left out of reads
// and sends alike.
bool RowKnown(const ModuleRow& row) {
    return !row.newer || g_OvraVersion >= kNewerModule;
}

// A register's read: the integer its reply holds, from the controller, or the driver's
// failure. A reply without one is no answer: the exchange failed.
TransferError ReadRegister(const char* command) {
    std::string reply;
    const int result = SendQuery(command, reply, kRegisterReply - 1, 500);
    if (result != 0) return {result, false};
    // The flag tells a register's number from a driver's code: {0, true} means that the register
    // reports no error.
    if (const auto code = OneInt(reply)) return {*code, true};
    ReplyNotAnAnswer();
    return {MORVA_ERR_COMM, false};
}

// What the module reports of a row sent: its question's answer, whose words are the values
// sent.
ReadBack RowReadBack(const std::string& question, const std::string& command) {
    std::vector<std::string> values = LineWords(command);
    // The first word is the command with its axis, not a value: "!xswtype2 1 0\r" leaves "1" and
    // "0".
    if (!values.empty()) values.erase(values.begin());
    return QuestionReadBack(question, std::move(values));
}

}  // namespace

int CDialogOvra::ReadModuleVersion(ReadFailure* missed) {
    // Cleared before the module check, so that no version of an earlier connection remains.
    // Without a module the result is 0 too, with the version at 0.0.
    g_OvraVersion = 0.0;
    if (g_CapOvraModule == 0) return 0;
    // The earlier state is kept and put back at the end, so a caller that had already suspended
    // polling keeps it suspended.
    const int suspended = g_PollingSuspended.exchange(1);
    int result = 0;
    std::optional<double> version;
    ReadFailure failure;
    // result and version are overwritten on each attempt, so what counts afterwards is the last
    // one.
    AskUntilAnswered(
        [&](bool& fits) {
            std::string reply;
            result = SendQuery("nn\r?xver\r", reply, 127, 200);
            version = result == 0 ? OneNumber(reply) : std::nullopt;
            fits = version.has_value();
            return result;
        },
        failure);
    if (version) {
        g_OvraVersion = *version;
    } else {
        // A reply that came and gave no version is no answer: the exchange failed.
        if (result == 0) result = MORVA_ERR_COMM;
        if (missed != nullptr) *missed = failure;
    }
    g_PollingSuspended = suspended;
    return result;
}

// After the command went out, the controller's register is asked first, and the module's only when
// the controller's reads 0. The controller's error 79 therefore is returned as 79, without asking
// for the module's own number.
int CDialogLoadSave::CheckOvraError(const std::string& command, ErrorProtocolWindow* protocol,
                                    const std::function<std::optional<bool>()>& readBack) {
    if (g_CapOvraModule == 0) return -1;
    std::string shown = command;
    if (!shown.empty() && shown.back() == '\r') shown.pop_back();
    TransferError error{SendNoReply(command, 200), false};
    bool fromModule = false;
    bool moduleReported = false;
    if (error.code == 0) {
        error = ReadRegister("err\r");
        moduleReported = error.fromController && error.code == kModuleError;
    }
    if (error.fromController && error.code == 0) {
        error = ReadRegister("xerr\r");
        fromModule = error.fromController && error.code != 0;
    }
    // A timeout of the command itself also ends here, since its code is the driver's too. Only a
    // value read back as taken turns it into success.
    if (!error.fromController && error.code == MORVA_ERR_TIMEOUT) {
        // A register's answer did not come: the module is asked for the value, and a refusal
        // the lost answer would have told is cleared, so that the next row is not blamed.
        const ValueFate fate = ReadBackFate(protocol, shown, shown, readBack);
        SendNoReply("!xerr0\r", 150);
        return fate == ValueFate::Taken ? 0 : MORVA_ERR_TIMEOUT;
    }
    const int code = error.code;
    // With a protocol the first 29 or 27 is listed and remembered, and the same code right after
    // it counts as accepted. Only the last one is held: 29, 27, 29 is listed three times.
    if (code == 29 || code == 27) {
        if (code == g_LastInternalError) return 0;
        if (protocol != nullptr) g_LastInternalError = code;
    }
    if (code == 0) return 0;
    NoteValueError(shown, command, error);
    if (protocol == nullptr) return code;
    // Clears the module's error, so that the next row is not judged by this one.
    if (fromModule || moduleReported) SendNoReply("!xerr0\r", 150);
    protocol->AddLine(CommandText("ERROR %d: \"%s\"", code, shown.c_str()).substr(0, 79));
    return code;
}

int CDialogLoadSave::ReadOvraParameters() {
    if (g_CapOvraModule == 0) return 1;
    // Every question is asked by the rule of a read's question; each failure is noted for the
    // read (link/read_failure.h).
    ReadFailure missed;
    // Must come first, as RowKnown chooses the rows by the version. If it fails, no row is asked
    // and the image and pages stay as they are.
    if (g_DialogOvra.ReadModuleVersion(&missed) != 0) {
        NoteReadFailure(std::move(missed));
        return 0;
    }
    const auto ask = [](const std::string& query, const std::function<bool(const std::string&)>& take) {
        ReadFailure failure;
        if (AskKnownReply(query, kModuleReply, 250, take, failure) == Asked::Fits) return true;
        NoteReadFailure(std::move(failure));
        return false;
    };
    bool ok = true;
    for (int n = 1; n <= 3; ++n) {
        OvraAxisParams& p = g_OvraAxisParams[n - 1];
        for (const ModuleRow& row : AxisRows()) {
            if (!RowKnown(row)) continue;
            // &= evaluates its right side even when ok is already false, so one failed question
            // does not stop the rest; its field keeps the old value.
            ok &=
                ask(CommandText(row.query, n), [&](const std::string& reply) { return row.take(reply, p); });
        }
    }
    for (const IoRow& row : kIoRows) {
        ok &= ask(row.query, [&row](const std::string& reply) {
            const auto value = OneInt(reply);
            if (value) g_OvraIoParams.*row.field = *value;
            return value.has_value();
        });
    }
    // Also done after failed rows, since the others may have brought new values.
    g_DialogOvraSetup.RefreshPage();
    g_DialogOvraIoSetup.RefreshPage();
    return ok ? 1 : 0;
}

int CDialogLoadSave::SendOvraParameters(ErrorProtocolWindow* protocol) {
    if (g_CapOvraModule == 0) return 1;
    // The commands below are built from the image, so the pages must be stored before the first
    // one.
    g_DialogOvraSetup.StorePage();
    g_DialogOvraIoSetup.StorePage();
    bool ok = true;
    for (int n = 1; n <= 3; ++n) {
        for (const ModuleRow& row : AxisRows()) {
            if (!RowKnown(row)) continue;
            const std::string command = row.command(n, g_OvraAxisParams[n - 1]);
            // The values to compare come from the command text itself, so they carry the same
            // rounding as what was sent. A refused row does not stop the later ones.
            ok &= CheckOvraError(command, protocol, RowReadBack(CommandText(row.query, n), command)) == 0;
        }
    }
    for (const IoRow& row : kIoRows) {
        const int value = g_OvraIoParams.*row.field;
        // The value is part of the command's first word here, which RowReadBack would drop, so it
        // is passed on its own.
        ok &= CheckOvraError(CommandText(row.command, value), protocol,
                             QuestionReadBack(row.query, {std::to_string(value)})) == 0;
    }
    return ok ? 1 : 0;
}
