// The batch run: the command line's one transfer, done by the pages and engines a user
// would press, within the first tick of timer 2, then the result line and the close.
#include <unistd.h>

#include <QCoreApplication>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "app/batch_line.h"
#include "app/kelvane_dlg.h"
#include "app/main_window_ids.h"
#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "core/ets_image.h"
#include "core/format_text.h"
#include "core/language.h"
#include "core/parameter_image.h"
#include "core/program_folders.h"
#include "core/settings.h"
#include "files/ets_file.h"
#include "files/file_values.h"
#include "files/ini_format.h"
#include "files/ini_reader.h"
#include "files/ini_writer.h"
#include "files/save_error.h"
#include "link/connect_page.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/controller_serial.h"
#include "link/morva_thread.h"
#include "link/read_failure.h"
#include "pages/ets/ets2_page.h"
#include "pages/ets/ets3_page.h"
#include "pages/ets/ets4_page.h"
#include "pages/ets/ets_page.h"
#include "pages/tools/terminal_page.h"
#include "platform/ui/held_work.h"
#include "platform/ui/prompter.h"
#include "platform/ui/ui_thread.h"
#include "sync/controller_queries.h"
#include "sync/error_protocol.h"
#include "sync/load_save_page.h"
#include "sync/parameter_send.h"
#include "sync/read_checks.h"
#include "sync/reply_patterns.h"
#include "sync/store_steps.h"
#include "texts/text_tables.h"

namespace {

// The connect request ends before the Connect button returns; the wait only guards
// against one that never clears its mark.
constexpr std::chrono::milliseconds kConnectWait{60000};

bool SlotPresent(int slot) {
    return slot >= 0 && slot <= 3 && (g_EtsPresentMask & (1 << slot)) != 0;
}

bool Failed() {
    return (g_BatchStatus & kBatchErrorMask) != 0;
}

// Every step that transfers data shows the driver's protocol and collects its errors.
void PrepareTransferStep() {
    g_Settings.ShowProt = 1;
    g_BootLoaderMode = 0;
    g_Settings.ShowErrorProtocol = 1;
}

void ResetSlotImage(int slot, int leadingFlag) {
    ResetEtsSlot(slot);
    ResetEtsOptionData(slot);
    ResetEtsPiezoData(slot);
    g_EtsImage.Header[slot].SlotNumber = slot;
    g_EtsImage.Header[slot].LeadingFlag = leadingFlag;
}

void RefreshEtsPages() {
    g_DialogEts.RefreshPage(0);
    g_DialogEts2.RefreshPage(0);
    g_DialogEts3.RefreshPage(0);
    g_DialogEts4.RefreshPage(0);
}

std::string PathOf(const std::string& name) {
    return g_BatchArguments.Folder + name;
}

// The file a stage-memory store of the action takes.
std::string StoreFileOf(unsigned action) {
    if ((action & kBatchWriteEts) != 0) return PathOf(g_BatchArguments.EtsFile);
    if ((action & kBatchWriteCor) != 0) return PathOf(g_BatchArguments.CorFile);
    return PathOf(g_BatchArguments.IniFile);
}

// The line of a store that failed after its file was read: the step it ended at, or, where no
// step noted why, what the last exchange gave, with the settings it could not put back. A
// value the controller did not take ends only a store that needs every value taken
// (refusalsFail): a parameter store stores the rest.
void ReportStoreFailure(const std::string& path, bool refusalsFail) {
    if (!StoreStepFailed() && !(refusalsFail && FirstFailedStep())) NoteFailedStepOf(LastExchangeFailure());
    ReportFailedStep(path);
}

// The batch's parameter file; one that cannot be read, holds no parameters, is cut short or
// holds a value that is no number of its field is not read, and standard error says why.
bool ReadBatchIniFile() {
    const std::string path = PathOf(g_BatchArguments.IniFile);
    FileRefusal refusal;
    if (ReadCheckedIniFile(0, path, 1, g_BatchIsSnippet, &refusal) != 0) return true;
    ReportFileRefusal(refusal, path);
    return false;
}

}  // namespace

std::optional<std::vector<std::string>> CKelvaneDlg::s_commandLine;

unsigned CKelvaneDlg::ParseCommandLine() {
    std::vector<std::string> words;
    if (s_commandLine) {
        words = *s_commandLine;
    } else {
        for (const QString& argument : QCoreApplication::arguments().mid(1))
            words.push_back(argument.toStdString());
    }
    char cwd[4096];
    BatchParseEnv env;
    if (::getcwd(cwd, sizeof cwd) != nullptr) env.currentDir = std::string(cwd) + "/";
    bool invalid = false;
    const unsigned action = ParseBatchLine(JoinBatchArguments(words), env, &invalid);
    if (invalid) {
        // The line asked for a batch run that cannot be done: it gets its result line and
        // the program ends without starting. A name too long says so on standard error.
        if (const std::string longName = BatchLongNameText(); !longName.empty())
            NoteOnStandardError(longName);
        ReportBatchResult(1);
        g_BatchAction = kBatchRunOver;
        return 0;
    }
    // Nobody is there to answer: every question takes its batch answer (tests answer their own).
    if (action != 0 && ui::prompter().mode() == ui::Prompter::Mode::Interactive)
        ui::prompter().setMode(ui::Prompter::Mode::Batch);
    return action;
}

int CKelvaneDlg::ReportBatchResult(int report) {
    if (g_Connected != 0) g_DialogConnect.Disconnect();
    if (report == 0) return 1;
    const unsigned action = g_BatchAction & ~kBatchRunOver;
    const std::string line = FormatBatchResultLine(action, g_BatchStatus, g_BatchIsSnippet, g_BatchSlot,
                                                   g_BatchMacroNumber, g_LocaleLanguage);
    g_BatchExitCode = BatchResultCode(g_BatchStatus);
    std::fputs(line.c_str(), stdout);
    std::fputs(g_BatchExitCode == 1 ? "\n\n" : "\n", stdout);
    std::fflush(stdout);
    return 1;
}

void CKelvaneDlg::SelectBatchPage(int node) {
    SelectNode(node);
    m_tree->setFocus();
}

void CKelvaneDlg::EndBatchRun() {
    ReportBatchResult(1);
    g_BatchAction = kBatchRunOver;
    ui::postCall([this] { OnCancel(); });
}

void CKelvaneDlg::RunBatch() {
    g_PollingSuspended = 1;
    g_PollState = 0;
    if (m_nTimer1 != 0) killTimer(1);
    killTimer(2);
    m_nTimer1 = m_nTimer2 = 0;
    g_Settings.SendPars = 0;
    PrepareTransferStep();
    // The first failure of a read, which a read that writes no file names.
    const ReadFailureScope readFailures;

    ConnectForBatch();
    if (Failed()) return EndBatchRun();

    const unsigned action = g_BatchAction;
    if ((action & kBatchStoreIni) != 0 && !BatchStoreIni()) return EndBatchRun();
    if ((action & kBatchSendMacro) != 0) {
        PrepareTransferStep();
        SelectBatchPage(kNodeTerminal);
        g_Dialog3.SendMacroFile(PathOf(g_BatchArguments.MacFile));
        g_BatchStatus |= g_MacroStatus;
        if (Failed()) return EndBatchRun();
    }
    if ((action & kBatchReadMacro) != 0) {
        PrepareTransferStep();
        SelectBatchPage(kNodeTerminal);
        g_Dialog3.ReadMacroToFile(PathOf(g_BatchArguments.MacFile),
                                  g_BatchMacroNumber < 0 ? 0 : g_BatchMacroNumber);
        g_BatchStatus |= g_MacroStatus;
        if (Failed()) return EndBatchRun();
    }
    if ((action & kBatchDeleteMacro) != 0) {
        PrepareTransferStep();
        SelectBatchPage(kNodeTerminal);
        g_Dialog3.DeleteMacro(g_BatchMacroNumber);
        g_BatchStatus |= g_MacroStatus;
        if (Failed()) return EndBatchRun();
    }
    if ((action & 0x7A) != 0 && !ScanEtsForBatch()) return EndBatchRun();
    if ((action & kBatchWriteEts) != 0) BatchWriteEtsFile();
    if ((action & kBatchWriteCor) != 0) BatchWriteCorFile();
    if (action == kBatchReadCor && !BatchReadCorFile()) return EndBatchRun();
    if ((action & kBatchUserData) != 0 && !BatchWriteUserData()) return EndBatchRun();
    if (action == kBatchReadIni && !BatchReadIniFile()) return EndBatchRun();
    if (action == kBatchReadEts && !BatchReadEtsFile()) return EndBatchRun();
    EndBatchRun();
}

void CKelvaneDlg::ConnectForBatch() {
    g_DialogConnect.SetBaudRate(57600);
    const BatchArguments& args = g_BatchArguments;
    g_DialogConnect.SetPortField(!args.IpAddress.empty() ? args.IpAddress : "COM" + args.PortNumber);
    g_Connecting = 1;
    g_DialogConnect.AutoConnect();
    g_Connecting =
        g_Connected != 0 || ui::waitWhileServing([] { return g_Connecting == 0; }, kConnectWait) ? 0 : 1;
    g_BatchStatus |= g_Connecting == 0 && g_Connected != 0 ? kBatchConnected : kBatchNotConnected;
    g_Connecting = 0;
}

// A store that fails once its file was read names the step it ended at on standard error;
// one that stored names every row the controller did not take (refused, held back for its
// unit, not sent), the rows for which its result says that some were not accepted.
bool CKelvaneDlg::BatchStoreIni() {
    PrepareTransferStep();
    SelectBatchPage(kNodeSync);
    g_DialogLoadSave.Window()->check(IDC_LOADSAVE_SHOW_PROTOCOL, true);
    BeginStoreSteps();
    const std::string path = PathOf(g_BatchArguments.IniFile);
    if (g_BatchIsSnippet != 0) {
        // A snippet goes onto what the controller holds: the read of it is the store's first step.
        const ReadFailureScope snippetRead;
        if (g_DialogLoadSave.ReadFromController() == 0) {
            g_BatchStatus |= kBatchIniNotRead;
            NoteFailedStepOf(snippetRead.First() ? snippetRead.First() : LastExchangeFailure());
            ReportStoreFailure(path, false);
            return false;
        }
    }
    if (ReadBatchIniFile()) {
        const std::vector<IniKeyNotTaken> notTaken = g_IniKeysNotTaken;
        RefreshAll(0, 0);
        g_BatchStatus |= g_DialogLoadSave.StoreInController(0, 1) < 0 ? kBatchIniTransfer : kBatchRead;
        if (Failed()) {
            ReportStoreFailure(path, false);
        } else {
            // The lines of the snippet the reader skipped, each a row not taken in the store's
            // protocol and (ReportRowsNotTaken) on standard error: the file was not stored whole.
            if (g_DialogLoadSave.NoteLinesNotTaken(notTaken) > 0) g_BatchStatus |= kBatchNotAccepted;
            ReportRowsNotTaken(path);
        }
    } else {
        g_BatchStatus |= kBatchIniNotRead | kBatchFileError;
    }
    return !Failed();
}

// The parameters the connect sequence read go into the file; a read that failed writes
// none, since a store from it would give the controller values it never held.
bool CKelvaneDlg::BatchReadIniFile() {
    SelectBatchPage(kNodeSync);
    g_DialogLoadSave.Window()->check(IDC_LOADSAVE_SHOW_PROTOCOL, true);
    const std::string path = PathOf(g_BatchArguments.IniFile);
    if (g_DialogConnect.SetupTransferResult() != 1) {
        g_BatchStatus |= kBatchIniNotRead;
        ReportReadFailure(path, true);
        return false;
    }
    // The file is one the store takes back: a value the controller gave that its check
    // refuses writes none.
    if (const FileRefusal refusal = IniFileRefusal(path)) {
        g_BatchStatus |= kBatchIniNotRead;
        NoteOnStandardError(ReadFailureText(ReadFailure::Refusal(refusal), path, true));
        return false;
    }
    int failure = 0;
    if (::WriteIniFile(path, 0, &failure) != 0) {
        g_BatchStatus |= kBatchConnected | kBatchWritten;
    } else {
        g_BatchStatus |= kBatchFileError;
        NoteSaveError(failure, path);
    }
    return !Failed();
}

// The scan's questions are the first steps of a store: one that got no answer, or a reply
// that is no answer to it, fails the scan and is noted as the step the store ended at. A
// read into a file whose scan failed writes no file, and a store sends nothing of its file.
bool CKelvaneDlg::ScanEtsForBatch() {
    ScanEtsSlots();
    if (!Failed()) return true;
    if ((g_BatchAction & (kBatchWriteEts | kBatchWriteCor | kBatchUserData)) != 0)
        ReportFailedStep(StoreFileOf(g_BatchAction));
    if (g_BatchAction == kBatchReadCor || g_BatchAction == kBatchReadEts)
        ReportReadFailure(
            PathOf(g_BatchAction == kBatchReadCor ? g_BatchArguments.CorFile : g_BatchArguments.EtsFile));
    return false;
}

void CKelvaneDlg::ScanEtsSlots() {
    PrepareTransferStep();
    BeginStoreSteps();
    const int oldMask = g_EtsPresentMask;
    g_EtsPresentMask = 0;
    const auto presence = AskStep(
        "nn\r!etsmode 4\r?etsscan\r", 512, 2500, [](const std::string& reply) { return BitString(reply, 4); },
        nullptr, "?etsscan");
    if (presence) {
        g_EtsPresentMask = *presence;
        // A slot the read asks for that the reply does not show.
        if (g_BatchSlot >= 0 && !SlotPresent(g_BatchSlot)) {
            ReadFailure absent = LastExchangeFailure();
            absent.kind = ReadFailure::Kind::NoMemory;
            absent.slot = g_BatchSlot;
            NoteReadFailure(std::move(absent));
        }
    } else {
        NoteReadFailure();
    }
    if (g_EtsPresentMask != oldMask) BuildPageTree(1);
    if (!presence) {
        g_BatchStatus |= kBatchEtsError;
        return;
    }
    if (g_BatchSlot == -1) {
        for (int slot = 0; slot < 4 && g_BatchSlot == -1; ++slot) {
            if ((g_EtsPresentMask & (1 << slot)) != 0) g_BatchSlot = slot;
        }
        if (g_BatchSlot == -1) return;
    }
    if (g_BatchSlot < 0 || g_BatchSlot > 3) return;
    EtsSlotHeader& header = g_EtsImage.Header[g_BatchSlot];
    header.EtsFirmware = 0;
    if (g_FirmwareVersion > 1.396) {
        const std::string question = "?etsfirmware " + std::to_string(g_BatchSlot);
        if (const auto firmware = AskStep(question + "\r", 32, 200, OneInt)) {
            header.EtsFirmware = *firmware;
            return;
        }
        NoteReadFailure();
    }
    g_BatchStatus |= kBatchEtsError;
}

void CKelvaneDlg::BatchWriteEtsFile() {
    g_BatchStatus |= StoreEtsFile(PathOf(g_BatchArguments.EtsFile), g_BatchSlot);
}

unsigned CKelvaneDlg::StoreEtsFile(const std::string& path, int slot) {
    if (!SlotPresent(slot)) return kBatchEtsError;
    PrepareTransferStep();
    // The whole file is read before anything of it is programmed: one the reader refuses
    // leaves the slot and its page alone.
    std::string bytes;
    FileRefusal refusal = ReadEtsBytes(path, bytes);
    if (!refusal) refusal = ReadEtsText(bytes, slot).refusal;
    if (refusal) {
        ReportFileRefusal(refusal, path);
        return kBatchFileError;
    }
    CurrentEtsSlot = slot;
    ResetSlotImage(slot, 0);
    SelectBatchPage(kNodeFirstEtsSlot + slot);
    if (::ReadEtsFile(path, slot, &refusal) == 0) {
        ReportFileRefusal(refusal, path);
        return kBatchFileError;
    }
    WriteUserData = 0;
    g_EtsModes.PosMode = 0;
    g_EtsImage.Header[slot].StageSN = ".";
    RefreshEtsPages();
    if (CurrentEtsSlot != slot) return kBatchRead | kBatchEtsError;
    BeginStoreSteps();
    if (g_DialogLoadSave.SendEtsSlot(slot) != 0) return kBatchRead | kBatchWritten;
    ReportFailedStep(path);
    return kBatchRead | kBatchEtsTransfer;
}

bool CKelvaneDlg::BatchWriteUserData() {
    const int slot = g_BatchSlot;
    if (!SlotPresent(slot)) {
        g_BatchStatus |= kBatchEtsError;
        return false;
    }
    PrepareTransferStep();
    SelectBatchPage(kNodeSync);
    g_DialogLoadSave.Window()->check(IDC_LOADSAVE_SHOW_PROTOCOL, true);
    if (!ReadBatchIniFile()) {
        g_BatchStatus |= kBatchIniNotRead;
        return false;
    }
    BeginStoreSteps();
    const std::string path = PathOf(g_BatchArguments.IniFile);
    // Sending the parameters needs the axes unlocked; the locks they had come back after.
    int locks[4] = {};
    int lockCount = 0;
    const bool keepsLocks = (g_ControllerType & 0x18) != 0;
    if (keepsLocks) {
        std::string reply;
        const int result = SendQuery("?lockaxis\r", reply, 511, 250);
        lockCount = result == 0 ? IntList(reply, locks, 4) : 0;
        if (lockCount < 1 || lockCount > g_AxisCount) {
            g_BatchStatus |= kBatchSendError;
            if (result != 0) {
                NoteFailedExchange("?lockaxis", result);
            } else {
                NoteFailedStep("?lockaxis", lockCount < 1 ? StepFault::NotAnAnswer : StepFault::BadAnswer);
            }
            ReportStoreFailure(path, false);
            return false;
        }
    }
    RefreshAll(0, 0);
    if (const int unlocked = SendCommand("!lockaxis 0 0 0 0\r", 250); unlocked != 0) {
        g_BatchStatus |= kBatchSendError;
        NoteFailedExchange("!lockaxis 0 0 0 0", unlocked);
        ReportStoreFailure(path, false);
        return false;
    }
    const int sent = g_DialogLoadSave.SendParameters(1);
    if (sent == 0) {
        g_BatchStatus |= kBatchRead | kBatchWritten;
    } else if (sent == -1) {
        g_BatchStatus |= kBatchCommError | kBatchIniTransfer;
    } else if (sent < 0) {
        g_BatchStatus |= kBatchSaveFailed | kBatchIniTransfer;
    } else {
        g_BatchStatus |= kBatchRead | kBatchWritten | kBatchNotAccepted;
    }
    if (keepsLocks) {
        // The locks come back also when a termination request stopped the send, and are read
        // back before the user data are stored: locks the controller does not report back
        // store nothing, and standard error says which locks the user must set again. The
        // parameters were sent: the link failed the put-back, not the send.
        ui::HeldCleanup cleanup;
        const std::string restore = "!lockaxis " + std::to_string(locks[0]) + " " + std::to_string(locks[1]) + " " +
                                    std::to_string(locks[2]) + " " + std::to_string(locks[3]) + "\r";
        std::string held;
        for (int i = 0; i < lockCount; ++i) held += (i == 0 ? "" : " ") + std::to_string(locks[i]);
        const auto holds = [&locks, lockCount] {
            std::string reply;
            int now[4] = {};
            return SendQuery("?lockaxis\r", reply, 511, 250) == 0 && IntList(reply, now, 4) == lockCount &&
                   std::equal(now, now + lockCount, locks);
        };
        if (!PutBack([&restore] { SendCommand(restore.c_str(), 250); }, holds,
                     {PutBackSetting::AxisLocks, held, restore}))
            g_BatchStatus |= kBatchCommError;
    }
    if (Failed()) {
        ReportStoreFailure(path, false);
        return false;
    }

    CurrentEtsSlot = slot;
    ResetSlotImage(slot, 1);
    SelectBatchPage(kNodeFirstEtsSlot + slot);
    if (CurrentEtsSlot != slot) {
        g_BatchStatus |= kBatchEtsError;
    } else {
        const int writeUserData = WriteUserData;
        g_EtsModes.PosMode = 0;
        WriteUserData = 1;
        g_EtsImage.Header[slot].StageSN = ".";
        RefreshEtsPages();
        BeginStoreSteps();
        if (g_DialogLoadSave.SendUserDataToEts(slot) != 0) {
            // The user data go out only after a send of the parameters that took every row: a
            // row the first send did not take was not refused for good.
            g_BatchStatus = (g_BatchStatus & ~kBatchNotAccepted) | kBatchWritten;
        } else {
            g_BatchStatus |= kBatchEtsTransfer;
            ReportStoreFailure(path, true);
        }
        WriteUserData = writeUserData;
    }
    RefreshEtsPages();
    return !Failed();
}

bool CKelvaneDlg::BatchReadEtsFile() {
    const int slot = g_BatchSlot;
    if (!SlotPresent(slot)) {
        g_BatchStatus |= kBatchEtsError;
        ReportReadFailure(PathOf(g_BatchArguments.EtsFile));
        return false;
    }
    PrepareTransferStep();
    SelectBatchPage(kNodeFirstEtsSlot + slot);
    // A slot that was not read whole is no file: its gaps would hold the defaults.
    if (CurrentEtsSlot != slot || g_DialogLoadSave.ReadEtsWhole(slot) == 0) {
        g_BatchStatus |= kBatchEtsError;
        ReportReadFailure(PathOf(g_BatchArguments.EtsFile));
        return false;
    }
    enableItem(IDC_SAVE_ETS, false);
    check(IDC_SAVE_ETS, true);
    // A file that could not be written is named with the reason, as a parameter READ's.
    const std::string path = PathOf(g_BatchArguments.EtsFile);
    if (const int error = WriteEtsFileChecked(path, slot); error == 0) {
        g_BatchStatus |= kBatchConnected | kBatchWritten;
    } else {
        g_BatchStatus |= kBatchFileError;
        NoteSaveError(error, path);
    }
    check(IDC_SAVE_ETS, false);
    enableItem(IDC_SAVE_ETS, true);
    return !Failed();
}
