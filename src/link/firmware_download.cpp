#include "link/firmware_download.h"

#include <QDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/main_window_ids.h"
#include "core/ets_image.h"
#include "core/format_text.h"
#include "core/settings.h"
#include "core/theme.h"
#include "files/ets_file.h"
#include "files/file_values.h"
#include "files/ini_reader.h"
#include "link/connect_page.h"
#include "link/connect_target.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/controller_serial.h"
#include "link/firmware_update_page.h"
#include "link/identification.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/worker_messages.h"
#include "platform/clock.h"
#include "platform/ui/held_work.h"
#include "platform/ui/messages.h"
#include "platform/ui/prompter.h"
#include "platform/ui/ui_thread.h"
#include "sync/ets_write.h"
#include "sync/load_save_page.h"
#include "texts/text_tables.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kEsc[] = "\x1b";
constexpr char kSoh[] = "\x01";
constexpr int kLoaderBaud = 115200;
constexpr int kLoaderType = 5;
constexpr int kIpType = 6;
constexpr double kFirstFirmwareWithReset = 1.526;
constexpr double kFirstFirmwareWithBootTime = 1.839;
constexpr double kMaxBootTime = 60.0;
constexpr int kEraseWaitSeconds = 15;
constexpr int kRecordReplyWaitSeconds = 10;
constexpr int kRecordRepeats = 2;
constexpr std::size_t kMaxRecord = 509;
constexpr int kProgressEveryMs = 100;
// How long the close waits for a job it aborted: the record or erase wait in progress
// ends within a read, then the loader is told and the failure reported.
constexpr std::chrono::milliseconds kJobEndWait{5000};

enum DownloadText : std::size_t {
    kTextOldDll = 34,
    kTextPreparing = 35,
    kTextActivating = 36,
    kTextErasing = 37,
    kTextRunning = 39,
    kTextCompleteReset = 40,
    kTextCompleteReboot = 41,
    kTextWaiting = 42,
    kTextReportHead = 43,
    kTextQuiraReply = 44,
    kTextNoReply = 45,
    kTextCompleted = 46,
    kTextAborted = 47,
    kTextStoringIni = 48,
};

enum WrittenText : std::size_t {
    kTextWritten = 0,
    kTextWaitAborted = 1,
    kTextNotAnswered = 2,
    kTextIniLeft = 3,
    kTextAbortedHead = 4,
    kTextAbortedStatus = 5,
    kTextEtsNotWrittenHead = 6,
    kTextEtsNotWrittenStatus = 7,
};

enum PortText : std::size_t {
    kTextVersionMissing = 0,
    kTextIniNotRead = 1,
    kTextIniNotStored = 2,
    kTextIniRefused = 3,
    kTextFirmwareWritten = 4,
    kTextRestartWaitAborted = 5,
    kTextNoAnswerAfterRestart = 6,
    kTextAbortedAfterRestart = 7,
    kTextIniNotProgrammed = 8,
    kTextPieceJoint = 9,
    kTextEtsNotWritten = 10,
    kTextIniStoreAborted = 11,
};

// Set by the program's close while it ends a job: the job connects nothing afterwards.
std::atomic<bool> s_closing{false};

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A wait of the job counted in seconds.
std::chrono::milliseconds WaitSeconds(int seconds) {
    return std::chrono::milliseconds(static_cast<long long>(seconds) * g_FirmwareWaitSecondMs.load());
}

int ConnectFlags() {
    if (g_ShowProtocolWindow == 0) return 0;
    const int level = std::max(static_cast<int>(g_ProtocolLevel), 1);
    return g_DarkTheme != 0 && g_DllVersion >= 1.5449 ? level + 10 : level;
}

// Calls on the page, handed to the user-interface thread in order.
void OnPage(std::function<void(CFirmwareUpdate&)> call) {
    CMorvaThread::PostToUi([call = std::move(call)](WorkerUi&) {
        if (g_FirmwareUpdate.WindowExists()) call(g_FirmwareUpdate);
    });
}

void Status(std::size_t row) {
    OnPage([row](CFirmwareUpdate& page) { page.SetStatus(g_TextFirmware[row]); });
}

void StatusText(std::string text) {
    OnPage([text = std::move(text)](CFirmwareUpdate& page) { page.SetStatus(text); });
}

void Progress(int pos) {
    OnPage([pos](CFirmwareUpdate& page) { page.SetProgress(pos); });
}

void EnableTree(bool enable) {
    CMorvaThread::PostToUi([enable](WorkerUi& windows) {
        if (ui::Dialog* main = windows.window(WorkerTarget::MainWindow)) main->enableItem(IDC_TREE, enable);
    });
}

// False when the thread is told to exit before the page answered.
bool PageExists(CMorvaThread& worker) {
    return ui::callOnUiThread([] { return g_FirmwareUpdate.WindowExists(); }, worker.m_bExit).value_or(false);
}

// Between the phases: a page that is gone ends the job as an exit.
bool PageGoneSetsExit(CMorvaThread& worker) {
    if (worker.m_bExit != 0 || !PageExists(worker)) {
        worker.m_bExit = 1;
        return true;
    }
    return false;
}

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

int RecordCount() {
    if (!g_FirmwareData) return 0;
    int n = 0;
    std::size_t at = 0;
    const std::string& data = *g_FirmwareData;
    while (at < data.size()) {
        const std::size_t end = data.find('\r', at);
        if (end == std::string::npos) break;
        if (end > at) ++n;
        at = end + 1;
    }
    return n;
}

// The driver's version text: "DLL Version" and a number; an unreadable one passes.
bool DriverVersionRefused() {
    char text[512] = {};
    if (g_Driver->TVQ_GetDLLVersionString(text, 511) != 0) return false;
    const char* at = std::strstr(text, "DLL Version");
    if (at == nullptr) return false;
    char number[12] = {};
    std::strncpy(number, at + 11, 11);
    char* end = nullptr;
    const double v = std::strtod(number, &end);
    if (end == number) return false;
    return v < 1.079 || (v >= 1.08 && v < 1.089);
}

// Leading carriage returns, line feeds, blanks and tabs skipped.
std::string TrimLeading(const char* reply) {
    std::string text = reply;
    text.erase(0, text.find_first_not_of("\r\n \t"));
    return text;
}

bool StoppedOrGone(CMorvaThread& worker) {
    return worker.m_bAbort != 0 || worker.m_bExit != 0;
}

// A pause that an abort or the thread's exit ends at once; false when one did.
bool PauseUnlessStopped(CMorvaThread& worker, std::chrono::milliseconds pause) {
    const auto end = Clock::now() + pause;
    while (!StoppedOrGone(worker)) {
        const auto now = Clock::now();
        if (now >= end) return true;
        std::this_thread::sleep_for(std::min<Clock::duration>(end - now, std::chrono::milliseconds(50)));
    }
    return false;
}

// Abort while the loader works: ESC ends its reception.
int AbortLoader() {
    g_Driver->TVQ_SendString(kEsc, nullptr, 0, 0, 100);
    Sleep(50);
    g_Driver->TVQ_FlushBuffer(0);
    return 0;
}

int WaitForEraseDone(CMorvaThread& worker, int records) {
    const auto start = Clock::now();
    const long long limit = WaitSeconds(kEraseWaitSeconds).count();
    const long long second = WaitSeconds(1).count();
    for (;;) {
        if (worker.m_bAbort != 0) return AbortLoader();
        if (worker.m_bExit != 0) return 0;
        char reply[512] = {};
        g_Driver->TVQ_SendString(nullptr, reply, 511, 1, 250);
        if (std::strstr(reply, "send") != nullptr) return 1;
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        if (elapsed > limit) return 0;
        Progress(static_cast<int>(std::max<long long>(0, (elapsed - second) * records / limit)));
    }
}

int SendRecords(CMorvaThread& worker, DownloadState& state) {
    const std::string& data = *g_FirmwareData;
    std::size_t at = 0;
    int count = 0;
    auto lastProgress = Clock::now();
    for (;;) {
        if (worker.m_bAbort != 0) return AbortLoader();
        if (worker.m_bExit != 0) return 0;
        if (at >= data.size()) return 0;
        const std::size_t end = data.find('\r', at);
        if (end == std::string::npos || end - at > kMaxRecord) return 0;
        const std::string line = data.substr(at, end - at + 1);
        at = end + 1;
        if (line == "\r") continue;
        int r = SendFirmwareRecord(worker, line, state);
        for (int repeat = 1; r == kRecordRepeat && repeat <= kRecordRepeats && !StoppedOrGone(worker);
             ++repeat) {
            OnPage([repeat](CFirmwareUpdate& page) {
                char text[160];
                std::snprintf(text, sizeof text, "%s (Retry %d)", g_TextFirmware[kTextRunning], repeat);
                page.SetStatus(text);
            });
            Sleep(50);
            g_Driver->TVQ_FlushBuffer(0);
            r = SendFirmwareRecord(worker, line, state);
            if (r == kRecordAccepted) Status(kTextRunning);
        }
        ++count;
        if (Clock::now() - lastProgress >= std::chrono::milliseconds(kProgressEveryMs)) {
            lastProgress = Clock::now();
            Progress(count);
        }
        if (r == kRecordDone) return 1;
        // An abort that came while the record waited for its answer ends the reception too;
        // after "done" the loader receives nothing any more.
        if (r != kRecordAccepted)
            return worker.m_bAbort != 0 && worker.m_bExit == 0 && !state.written ? AbortLoader() : 0;
    }
}

bool ProbeApplication() {
    char reply[128] = {};
    if (g_QuiraSwitched != 0 && g_Driver->TVQ_SendString("ge\r\n", reply, 127, 1, 250) == 0 &&
        reply[0] != '\0')
        return true;
    reply[0] = '\0';
    g_Driver->TVQ_SendString("nn\r!err0\r?err\r", reply, 127, 1, 250);
    return reply[0] != '\0';
}

// The other rate: 115200 after 57600, 57600 after anything else.
bool BaudFallback() {
    const int old = g_BaudRate;
    g_BaudRate = old == 57600 ? 115200 : 57600;
    if (g_Driver->TVQ_ConnectSimple(kLoaderType, g_PortName.c_str(), g_BaudRate, ConnectFlags()) != 0 ||
        !ProbeApplication()) {
        g_BaudRate = old;
        return false;
    }
    return true;
}

int RestartAfterDone(CMorvaThread& worker, const std::string& doneReply, DownloadState& state) {
    state.written = true;
    Status(kTextCompleteReset);
    Sleep(250);
    g_Driver->TVQ_FlushBuffer(0);
    Status(kTextCompleteReboot);
    if (doneReply.find("booting") == std::string::npos) {
        g_Driver->TVQ_SendString("R", nullptr, 0, 0, 100);
        Sleep(400);
    }
    const double bootTime = worker.m_dBootTime;
    const int attempts = RestartAttempts(bootTime);
    for (int i = 0; i < attempts && !StoppedOrGone(worker); ++i) {
        Sleep(500);
        if (g_Driver->TVQ_ConnectSimple(kLoaderType, g_PortName.c_str(), g_BaudRate, ConnectFlags()) == 0)
            break;
    }
    const int wait = RestartWaitSeconds(bootTime);
    const auto waitStatus = [wait] {
        OnPage([wait](CFirmwareUpdate& page) {
            char text[160];
            std::snprintf(text, sizeof text, "%s (max %d s)", g_TextFirmware[kTextWaiting],
                          std::max(10, wait));
            page.SetStatus(text);
        });
    };
    waitStatus();
    bool found = WaitForBootLoader(worker, 0, wait) != 0;
    if (!found && PauseUnlessStopped(worker, WaitSeconds(1))) {
        g_Driver->TVQ_FlushBuffer(0);
        waitStatus();
        found = WaitForBootLoader(worker, 0, wait) != 0;
    }
    // Not heard: an abort that ended the wait, the fallback or the connect (which it ends at
    // once) leaves the controller restarting without the program, as the wait run out does.
    const auto notHeard = [&worker, &state] {
        state.waitAborted = StoppedOrGone(worker);
        return kRecordFatal;
    };
    if (!found && (StoppedOrGone(worker) || !BaudFallback())) return notHeard();
    g_BootLoaderMode = 0;
    if (g_Driver->TVQ_ConnectSimple(g_InterfaceType, g_PortName.c_str(), g_BaudRate, ConnectFlags()) != 0)
        return notHeard();
    if (g_QuiraSwitched != 0) {
        g_Driver->TVQ_SendString("\r!ipreter 2\r", nullptr, 0, 0, 150);
        Sleep(50);
    }
    state.answered = true;
    return kRecordDone;
}

// ---- After the download -----------------------------------------------------------------

// The report of an update that reached the new firmware: the text behind its head, which
// says at the end whether the update completed.
struct FirmwareReport {
    std::string text;
    bool warning = false;
    bool versionMissing = false;
    bool iniProgrammed = false;
    int store = 0;
    // An abort (STOP, Close, a signal) ended the INI file's store under way.
    bool storeCutShort = false;
};

// The line ends first, then the question; an abort ends the question at once (the job's
// abort ends the driver's read), and none is asked after it: the update then ends short of
// its end.
std::string AskVersion(CMorvaThread& worker) {
    const auto ask = [&worker](const char* question, char* reply) {
        if (g_Driver->TVQ_SendString("\r", nullptr, 0, 0, 100) == 0) {
            Sleep(150);
            g_Driver->TVQ_FlushBuffer(0);
        }
        if (StoppedOrGone(worker)) return -1;
        return g_Driver->TVQ_SendString(question, reply, 127, 1, 3000);
    };
    char reply[128] = {};
    if (ask("version\r", reply) == 0) return reply;
    if (!PauseUnlessStopped(worker, WaitSeconds(2))) return {};
    reply[0] = '\0';
    ask("\rversion\r", reply);
    return reply;
}

void ReportVersion(CMorvaThread& worker, FirmwareReport& report) {
    const std::string reply = AskVersion(worker);
    if (reply.size() > 16) {
        report.text += FirstLine(reply);
        return;
    }
    if (reply.size() >= 4 && reply.find('.') != std::string::npos) {
        report.text += g_TextFirmware[kTextQuiraReply];
        report.text += FirstLine(reply);
        g_Driver->TVQ_SendString("1 setipreter\r", nullptr, 0, 0, 150);
        g_QuiraSwitched = 1;
        g_QuiraUserChanged = 0;
        return;
    }
    report.text += g_TextFirmware[kTextNoReply];
    report.versionMissing = true;
}

// The first file of the folder whose name ends in the extension, by sorted name.
std::string FirstFileIn(const std::string& folder, const char* pattern) {
    const QStringList names =
        QDir(QString::fromStdString(folder)).entryList({pattern}, QDir::Files, QDir::Name);
    return names.isEmpty() ? std::string() : names.first().toStdString();
}

// INI mode 2: the INI and (for the families with stage memories) the ETS file of the
// firmware folder; the ETS file's path, empty when none.
std::string FindFolderFiles(CMorvaThread& worker) {
    const std::string ini = FirstFileIn(g_FirmwareFolder, "*.ini");
    const std::string ets =
        (g_ControllerType & 0x18) != 0 ? FirstFileIn(g_FirmwareFolder, "*.ets") : std::string();
    ui::callOnUiThread(
        [ini, ets] {
            g_IniFilePath = ini.empty() ? std::string() : (g_FirmwareFolder + ini).substr(0, 511);
            if (!g_FirmwareUpdate.WindowExists()) return;
            ui::Page* page = g_FirmwareUpdate.Window();
            page->setItemText(IDC_FIRMWARE_INI_FILE, ini);
            page->setItemText(IDC_FIRMWARE_ETS_FILE, ets);
        },
        worker.m_bExit);
    return ets.empty() ? std::string() : g_FirmwareFolder + ets;
}

void ProgramIni(CMorvaThread& worker, FirmwareReport& report) {
    Status(kTextStoringIni);
    struct Store {
        int result = kIniNotStored;
        bool cutShort = false;
    };
    const Store store = ui::callOnUiThread(
                            [] {
                                if (g_IniFilePath.empty() || ReadCheckedIniFile(0, g_IniFilePath, 1, 0) == 0)
                                    return Store{kIniNotRead, false};
                                const int stored = g_DialogLoadSave.StoreInController(0, 0);
                                const int result = stored < 0 ? static_cast<int>(kIniNotStored) : stored;
                                // The store is held work: a way out ends it at its next exchange.
                                return Store{result, result != kIniProgrammed && ui::heldWorkAborted()};
                            },
                            worker.m_bExit)
                            .value_or(Store{});
    const int s = store.result;
    report.store = s;
    report.storeCutShort = store.cutShort;
    report.iniProgrammed = s == 0;
    if (report.versionMissing) {
        report.warning = true;
        report.text +=
            "\n\nError: Could not read Firmware Version.\n\nINI File Data might not be completely set!";
    }
    if (s == kIniProgrammed) {
        report.text += "\n\nINI File programmed successfully.";
    } else if (s == kIniNotRead) {
        report.text += "\n\nError reading INI File!\n\nINI File not programmed.";
    } else if (s == kIniNotStored) {
        report.text += "\n\nError while storing INI parameters in controller!\n\nINI File not programmed.";
    } else {
        char line[96];
        std::snprintf(line, sizeof line, "\n\n%d INI parameters were not accepted by the controller.", s);
        report.text += line;
    }
    char reply[128] = {};
    report.text += "\n\nPitch: ";
    if (g_Driver->TVQ_SendString("?pitch\r", reply, 127, 1, 250) == 0 && reply[0] != '\0')
        report.text += FirstLine(reply);
    else
        report.text += "Could not be read.";
    if (s != 0) report.warning = true;
}

// What became of the virtual ETS file's step: written into the stage memory, not written (the
// file could not be read, or the controller did not take the write whole), or ended by an abort.
enum class VirtualEts { Written, NotWritten, CutShort };

// A virtual ETS file not written makes the report a warning.
VirtualEts ProgramVirtualEts(CMorvaThread& worker, const std::string& path, FirmwareReport& report) {
    struct Written {
        std::string text;
        bool written = false;
        bool cutShort = false;
    };
    const Written written =
        ui::callOnUiThread(
            [path] {
                CurrentEtsSlot = 0;
                EtsSlotHeader& header = g_EtsImage.Header[0];
                for (auto* flags : {header.FixFlags, header.ParamFlags, header.CorrFlags, header.OptFlags,
                                    header.ParStructFlags, header.TempCompFlags, header.AddStructFlags,
                                    header.ExtParStructFlags})
                    std::fill(flags, flags + 4, 0);
                for (EtsAxisData& axis : g_EtsImage.Axis[0]) axis.Apply = 0;
                g_EtsImage.OptionUse[0] = EtsOptionUse{};
                WriteUserData = 0;
                ResetEtsPiezoData(0);
                if (ReadEtsFile(path, 0) == 0) return Written{"\n\nVirtual ETS: ERROR while reading file!"};
                g_EtsImage.Header[0].StageSN = ".";
                const bool ok = ProgramEtsSlot(0) != 0;
                // The write is held work: a way out ends it at its next exchange.
                return Written{
                    ok ? "\n\nVirtual ETS File written successfully." : "\n\nVirtual ETS: Write Error!", ok,
                    ui::heldWorkAborted()};
            },
            worker.m_bExit)
            .value_or(Written{});
    report.text += written.text;
    if (written.cutShort) return VirtualEts::CutShort;
    if (written.written) return VirtualEts::Written;
    report.warning = true;
    return VirtualEts::NotWritten;
}

// A message box over the main window; the worker waits until it is answered. The text
// may hold words of the language, so it is put together on the user-interface thread.
// Once the program closes answering every question by default (a termination request),
// no one sees a box: its text goes to standard error as one line.
void ShowBox(CMorvaThread& worker, std::function<std::string()> text, std::string caption, ui::Icon icon) {
    ui::callOnUiThread(
        [text = std::move(text), caption = std::move(caption), icon] {
            ui::MessageRequest box;
            box.text = text();
            box.caption = caption;
            box.icon = icon;
            if (ui::prompter().mode() == ui::Prompter::Mode::Batch) return NoteOnStandardError(box.text);
            ui::prompter().messageBox(box);
        },
        worker.m_bExit);
}

void ShowReport(CMorvaThread& worker, const FirmwareReport& report) {
    ShowBox(
        worker, [text = report.text] { return text; },
        report.warning ? "Firmware Update Warnings" : "Firmware Update",
        report.warning ? ui::Icon::Warning : ui::Icon::Information);
}

// After a completed update the program connects to the new firmware as to any controller
// it meets, at the rate the new firmware answered at (the other one after a fallback).
void RequestConnect(int setupAfter) {
    CMorvaThread::PostToUi([setupAfter](WorkerUi&) {
        if (s_closing || !g_DialogConnect.WindowExists()) return;
        ui::Page* connect = g_DialogConnect.Window();
        const int baud = connect->findStringExact(IDC_CONNECT_BAUD, std::to_string(g_BaudRate));
        if (baud >= 0) connect->setCurSel(IDC_CONNECT_BAUD, baud);
        g_DialogConnect.ConnectAgain(setupAfter);
    });
}

void RestorePage() {
    OnPage([](CFirmwareUpdate& page) {
        page.RestorePage();
        // A job that left the program unconnected leaves nothing to update: the worker takes
        // no task without a connection.
        if (g_Connected == 0) page.Window()->enableItem(IDC_FIRMWARE_UPDATE, false);
    });
}

// The controller left the firmware the program was connected to: the main window no longer
// shows it connected, and its message line says where the controller is.
void LeaveConnection(CMorvaThread& worker, const DownloadState& state) {
    ui::callOnUiThread(
        [written = state.written] {
            if (!written && DriverLinkLost()) {
                g_DialogConnect.OnLinkLost();
                return;
            }
            const std::string port = g_PortName.str();
            g_DialogConnect.LeaveConnection(written ? FirmwareWrittenLine(port) : InBootLoaderLine(port));
        },
        worker.m_bExit);
}

// fromApplication: the job began connected to the controller's application, not its boot
// loader. 1 also when the program's end leaves it unsaid: the firmware was not written.
int FailedDownload(CMorvaThread& worker, bool multi, const DownloadState& state, bool fromApplication) {
    if (worker.m_bExit != 0 && !PageExists(worker)) return 1;
    Status(kTextAborted);
    if (multi) return 1;
    if (fromApplication && state.leftApplication) LeaveConnection(worker, state);
    ShowBox(
        worker, [] { return std::string(g_TextFirmware[kTextAborted]); }, "Firmware Update", ui::Icon::Error);
    RestorePage();
    return 1;
}

// The boot loader said "done", and the update did not reach its end: the restarted
// controller was not heard (an abort ended the wait for it, or it did not answer in time),
// or an abort came before it was identified and its INI file programmed. The new firmware
// is complete and the controller restarts with it, without the program; the box says when
// an INI file assigned to the update was not programmed. A success: the update is not to
// be repeated.
int EndedAfterWriting(CMorvaThread& worker, bool multi, const DownloadState& state) {
    if (worker.m_bExit != 0 && !PageExists(worker)) return 0;
    OnPage([](CFirmwareUpdate& page) { page.SetStatus(g_TextFirmwareEnd[kTextWritten]); });
    if (multi) return 0;
    LeaveConnection(worker, state);
    const bool aborted = state.waitAborted || state.answered;
    const bool iniLeft = state.iniStore == kIniNotRun;
    ShowBox(
        worker,
        [aborted, iniLeft] {
            std::string text = std::string(g_TextFirmwareEnd[kTextWritten]) + "\n\n" +
                               g_TextFirmwareEnd[aborted ? kTextWaitAborted : kTextNotAnswered];
            if (iniLeft) text += std::string("\n\n") + g_TextFirmwareEnd[kTextIniLeft];
            return text;
        },
        "Firmware Update", aborted && !iniLeft ? ui::Icon::Information : ui::Icon::Warning);
    RestorePage();
    return 0;
}

// A port of a multi-controller update as its box names it: the outcome of its download, how
// far an update got that wrote its firmware without reaching its end, and what failed once
// its new firmware answered.
struct PortOutcome {
    std::string port;
    const char* word = "";
    DownloadState state;

    // The firmware was written, and the update did not reach its end or its version, INI file or
    // virtual ETS file failed.
    bool FailedAfterWriting() const {
        return state.written && (!state.finished || state.versionMissing ||
                                 state.iniStore != kIniProgrammed || state.etsNotWritten);
    }
};

// The box's lines of the ports, one each, in the language shown: how far a port got or its
// outcome, then what failed once its new firmware was identified.
std::string PortLines(const std::vector<PortOutcome>& ports) {
    std::string lines;
    for (const PortOutcome& p : ports) {
        const std::string unfinished = UnfinishedUpdateText(p.state);
        lines += "\n" + p.port + ": " + (unfinished.empty() ? std::string(p.word) : unfinished + ".");
        const int store = p.state.iniStore;
        if (p.state.versionMissing) lines += std::string(" ") + g_TextMultiUpdatePort[kTextVersionMissing];
        if (store == kIniNotRead) lines += std::string(" ") + g_TextMultiUpdatePort[kTextIniNotRead];
        if (store == kIniNotStored) lines += std::string(" ") + g_TextMultiUpdatePort[kTextIniNotStored];
        if (store > 0) lines += " " + FormatText(g_TextMultiUpdatePort[kTextIniRefused], store);
    }
    return lines;
}

int ResultOf(const FirmwareReport& report) {
    if (report.store == kIniNotRead) return 2;
    if (report.store == kIniNotStored) return 3;
    if (report.store > 0) return 4;
    return report.versionMissing ? 5 : 0;
}

}  // namespace

std::atomic<int> g_FirmwareWaitSecondMs{1000};

std::string UnfinishedUpdateText(const DownloadState& state) {
    if (!state.written || (state.finished && !state.etsNotWritten)) return {};
    const char* joint = g_TextMultiUpdatePort[kTextPieceJoint];
    std::string text = g_TextMultiUpdatePort[kTextFirmwareWritten];
    if (state.finished) return text + joint + g_TextMultiUpdatePort[kTextEtsNotWritten];
    text += joint;
    // Where the abort came, or why the controller was not heard.
    if (state.iniStore == kIniCutShort) {
        text += g_TextMultiUpdatePort[kTextIniStoreAborted];
    } else {
        text += g_TextMultiUpdatePort[state.answered      ? kTextAbortedAfterRestart
                                      : state.waitAborted ? kTextRestartWaitAborted
                                                          : kTextNoAnswerAfterRestart];
    }
    if (state.iniStore == kIniNotRun)
        text += std::string(joint) + g_TextMultiUpdatePort[kTextIniNotProgrammed];
    if (state.etsLeft) text += std::string(joint) + g_TextMultiUpdatePort[kTextEtsNotWritten];
    return text;
}

void AbortFirmwareJob(CMorvaThread& worker) {
    worker.m_bAbort = 1;
    if (g_FirmwareJobRunning != 0) AbortDriverCalls();
}

bool EndFirmwareJob() {
    CMorvaThread* worker = g_WorkerThread;
    if (worker == nullptr || g_FirmwareJobRunning == 0) return false;
    s_closing = true;
    AbortFirmwareJob(*worker);
    ui::waitWhileServing([] { return g_FirmwareJobRunning == 0; }, kJobEndWait);
    return true;
}

double ParseBootTime(const std::string& reply) {
    const char* text = reply.c_str();
    char* end = nullptr;
    const double t = std::strtod(text, &end);
    if (end == text) return 0.0;
    while (*end == ' ') ++end;
    if (*end != '\0') return 0.0;
    return t > 0.0 && t < kMaxBootTime ? t : 0.0;
}

int RestartAttempts(double bootTime) {
    if (bootTime <= 0.0) return 20;
    const int n = static_cast<int>(2 * (2 * bootTime + 3));
    return std::clamp(n, 20, 60);
}

int RestartWaitSeconds(double bootTime) {
    return bootTime > 0.0 ? static_cast<int>(2 * bootTime + 3) : 0;
}

bool IsErrorNumberReply(const std::string& reply) {
    std::size_t i = reply.find_first_not_of("\r\n \t");
    if (i == std::string::npos) return false;
    const std::size_t digits = i;
    while (i < reply.size() && reply[i] >= '0' && reply[i] <= '9') ++i;
    if (i == digits) return false;
    return i == reply.size() || reply[i] == '\r' || reply[i] == '\n';
}

int WaitForBootLoader(CMorvaThread& worker, int loaderFlag, int seconds) {
    seconds = std::clamp(seconds, 10, 60);
    const int records = RecordCount();
    Progress(0);
    Sleep(100);
    const auto start = Clock::now();
    const auto limit = WaitSeconds(seconds);
    bool found = false;
    for (int poll = 1; !found && Clock::now() - start < limit; ++poll) {
        if (StoppedOrGone(worker)) return 0;
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        Progress(static_cast<int>(elapsed * records / limit.count()));
        char reply[92] = {};
        if (loaderFlag != 0) {
            g_Driver->TVQ_SendString(kEsc, reply, 91, 1, 150);
            if (std::strstr(reply, "oader") == nullptr) continue;
            reply[0] = '\0';
            g_Driver->TVQ_SendString(kEsc, reply, 91, 1, 150);
            found = std::strstr(reply, "oader") != nullptr;
            continue;
        }
        const bool ge = g_QuiraSwitched != 0 && poll % 2 == 1;
        g_Driver->TVQ_SendString(ge ? "ge\r\n" : "nn\r!err0\r?err\r", reply, 91, 1, 250);
        found = ge ? reply[0] != '\0' : IsErrorNumberReply(reply);
        if (found && ge) g_Driver->TVQ_SendString("1 setipreter\r\n", nullptr, 0, 0, 250);
    }
    Sleep(100);
    g_Driver->TVQ_FlushBuffer(0);
    Progress(0);
    return found ? 1 : 0;
}

int SendFirmwareRecord(CMorvaThread& worker, const std::string& record, DownloadState& state) {
    if (StoppedOrGone(worker)) return kRecordFatal;
    const std::size_t piece = g_InterfaceType == kIpType ? 512 : 64;
    for (std::size_t at = 0; at < record.size(); at += piece) {
        const std::string part = record.substr(at, piece);
        if (g_Driver->TVQ_SendString(part.c_str(), nullptr, 0, 0, 250) != 0) return kRecordFatal;
    }
    char reply[128] = {};
    const auto start = Clock::now();
    while (std::strlen(reply) < 2) {
        if (StoppedOrGone(worker)) return kRecordFatal;
        if (Clock::now() - start > WaitSeconds(kRecordReplyWaitSeconds)) return kRecordFatal;
        if (g_Driver->TVQ_SendString(nullptr, reply, 127, 1, 250) != 0) Sleep(10);
    }
    const std::string text = TrimLeading(reply);
    if (text.size() >= 5 && text.rfind("error", 0) == 0) {
        std::string shown;
        for (char c : text)
            if (c == ' ' || c == '\t' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)) shown += c;
        StatusText(shown.substr(0, 127));
        return text.size() > 5 && text[5] == '.' ? kRecordFatal : kRecordRepeat;
    }
    if (text.size() >= 2 && text.find("ok") != std::string::npos) return kRecordAccepted;
    if (text.size() >= 4 && text.find("done") != std::string::npos)
        return RestartAfterDone(worker, text, state);
    return kRecordFatal;
}

int DownloadFirmware(CMorvaThread& worker, int reset, DownloadState& state) {
    state = DownloadState{};
    if (StoppedOrGone(worker) || g_Driver == nullptr) return 0;
    if (PageGoneSetsExit(worker)) return 0;
    if (DriverVersionRefused()) {
        Status(kTextOldDll);
        Sleep(500);
        return 0;
    }
    Status(kTextPreparing);
    const int records = RecordCount();
    if (records == 0) return 0;
    state.leftApplication = g_BootLoaderMode != 0;
    if (g_BootLoaderMode == 0) {
        Status(kTextActivating);
        g_Driver->TVQ_SendString("\r", nullptr, 0, 0, 100);
        Sleep(100);
        g_Driver->TVQ_FlushBuffer(0);
        worker.m_dBootTime = 0.0;
        if (g_ReportedFirmwareVersion > kFirstFirmwareWithBootTime) {
            char reply[64] = {};
            if (g_Driver->TVQ_SendString("?boottime\r", reply, 63, 1, 150) == 0)
                worker.m_dBootTime = ParseBootTime(reply);
            g_Driver->TVQ_FlushBuffer(0);
        }
        const char* enter = g_FirmwareVersion > kFirstFirmwareWithReset && reset == 1 ? "!firmwareupdate -1\r"
                                                                                      : "!firmwareupdate\r";
        if (g_Driver->TVQ_SendString(enter, nullptr, 0, 0, 100) != 0) return 0;
        state.leftApplication = true;
    }
    Sleep(50);
    if (g_Driver->TVQ_ConnectSimple(kLoaderType, g_PortName.c_str(), kLoaderBaud, ConnectFlags()) != 0)
        return 0;
    if (WaitForBootLoader(worker, 1, 0) == 0) return 0;
    Status(kTextErasing);
    if (g_Driver->TVQ_SendString(kSoh, nullptr, 0, 0, 100) != 0) return 0;
    if (WaitForEraseDone(worker, records) == 0) return 0;
    Status(kTextRunning);
    Progress(0);
    return SendRecords(worker, state);
}

int RunFirmwareUpdate(CMorvaThread& worker, int iniMode, int reset, bool multi, DownloadState& state) {
    if (!PageExists(worker)) worker.m_bExit = 1;
    OnPage([](CFirmwareUpdate& page) {
        page.EnableFirmwarePageButtons(1);
        page.SetProgress(0);
        page.Window()->showItem(IDC_FIRMWARE_PROGRESS, true);
    });
    EnableTree(false);
    const bool fromApplication = g_BootLoaderMode == 0;
    const int downloaded = DownloadFirmware(worker, reset, state);
    // An INI file assigned counts as not programmed until its step has run.
    state.iniStore = iniMode != 0 ? kIniNotRun : kIniProgrammed;
    if (downloaded == 0 && state.written) return EndedAfterWriting(worker, multi, state);
    if (downloaded == 0) return FailedDownload(worker, multi, state, fromApplication);
    if (PageGoneSetsExit(worker)) return 0;
    if (worker.m_bAbort != 0) return EndedAfterWriting(worker, multi, state);
    Status(kTextWaiting);
    FirmwareReport report;
    ReportVersion(worker, report);
    if (worker.m_bAbort == 0) ui::callOnUiThread([] { QueryControllerVersion(); }, worker.m_bExit);
    // The update reaches its end once the new firmware is identified and the steps of its
    // INI and virtual ETS files have run to their end: an abort before then leaves it short
    // of its end, whatever was asked so far.
    const bool shortOfEnd = worker.m_bAbort != 0;
    std::string etsPath;
    if (iniMode != 0 && !StoppedOrGone(worker)) {
        if (iniMode == 2) etsPath = FindFolderFiles(worker);
        ProgramIni(worker, report);
        state.iniStore = report.storeCutShort ? kIniCutShort : report.store;
    }
    // A version question the abort ended says nothing of the new firmware.
    state.versionMissing = report.versionMissing && !shortOfEnd;
    if (PageGoneSetsExit(worker)) return 0;
    if (shortOfEnd || state.iniStore == kIniNotRun) return EndedAfterWriting(worker, multi, state);
    if (!etsPath.empty()) {
        // A store an abort cut short ends the update there, whenever the abort reaches the job.
        if (StoppedOrGone(worker) || state.iniStore == kIniCutShort) {
            report.text += "\n\nVirtual ETS: not written, the update was aborted.";
            report.warning = true;
            state.etsLeft = true;
        } else {
            const VirtualEts ets = ProgramVirtualEts(worker, etsPath, report);
            state.etsLeft = ets == VirtualEts::CutShort;
            state.etsNotWritten = ets == VirtualEts::NotWritten;
        }
    }
    state.finished = state.iniStore != kIniCutShort && !state.etsLeft;
    char baud[48];
    std::snprintf(baud, sizeof baud, "\n\nBaudrate: %li", static_cast<long>(g_BaudRate));
    report.text += baud;
    if (PageGoneSetsExit(worker)) return 0;
    // Completed only at its end with its virtual ETS file written; an update an abort cut short
    // in its INI or virtual ETS file's step, or whose virtual ETS file was not written, says how
    // far it got, in its status line and the head of its report.
    const bool completed = state.finished && !state.etsNotWritten;
    if (completed) {
        Status(kTextCompleted);
    } else {
        const std::size_t status = state.finished ? kTextEtsNotWrittenStatus : kTextAbortedStatus;
        OnPage([status](CFirmwareUpdate& page) { page.SetStatus(g_TextFirmwareEnd[status]); });
    }
    const char* head = completed        ? g_TextFirmware[kTextReportHead]
                       : state.finished ? g_TextFirmwareEnd[kTextEtsNotWrittenHead]
                                        : g_TextFirmwareEnd[kTextAbortedHead];
    report.text = std::string(g_PortName.c_str()) + " " + head + report.text;
    if (!multi) {
        // Also after an abort that came once the INI file's step had begun, which stops only
        // what follows it: the report says what was done.
        ShowReport(worker, report);
        // The page first, as connected: the connect leaves Update! as it finds it.
        RestorePage();
        RequestConnect(report.iniProgrammed ? 0 : 1);
    }
    return ResultOf(report);
}

void FirmwareUpdateWork(CMorvaThread& worker, std::int32_t iniMode, std::int32_t reset) {
    s_closing = false;
    g_FirmwareJobRunning = 1;
    DownloadState state;
    RunFirmwareUpdate(worker, iniMode, reset, false, state);
    g_FirmwareJobRunning = 0;
}

void MultiFirmwareUpdateWork(CMorvaThread& worker, std::int32_t iniMode, std::int32_t reset) {
    s_closing = false;
    g_FirmwareJobRunning = 1;
    const int bootLoaderMode = g_BootLoaderMode;
    const FirmwareScanTable scan = ui::callOnUiThread([] { return g_FirmwareUpdate.m_Scan; }, worker.m_bExit)
                                       .value_or(FirmwareScanTable{});
    // An abort (a second click on Update!, the program's close) ends the whole update; the
    // box then names each port's outcome, as it does when a port failed, when a port's update
    // did not reach its end, and when a port's new firmware gave no version or its INI file
    // was not programmed whole.
    bool aborted = false;
    bool failed = false;
    std::vector<PortOutcome> outcomes;
    for (int i = 0; i < FirmwareScanTable::kInitial; ++i) {
        if (PageGoneSetsExit(worker)) break;
        if (scan.compatible[static_cast<std::size_t>(i)] == 0) continue;
        char port[16];
        std::snprintf(port, sizeof port, "COM%d", scan.port[static_cast<std::size_t>(i)]);
        const auto outcome = [&outcomes, port](const char* word) {
            outcomes.push_back({port, word, DownloadState{}});
        };
        // After an abort, which also ends a connect under way, the port is left as the scan
        // found it.
        const auto leftAlone = [&] {
            if (worker.m_bAbort == 0) return false;
            aborted = true;
            outcome("not updated.");
            return true;
        };
        if (leftAlone()) continue;
        g_BootLoaderMode = bootLoaderMode;
        ui::callOnUiThread([name = std::string(port)] { g_PortName = name; }, worker.m_bExit);
        const int connected =
            g_BootLoaderMode != 0
                ? g_Driver->TVQ_ConnectSimple(kLoaderType, port, kLoaderBaud, ConnectFlags())
                : g_Driver->TVQ_ConnectSimple(g_InterfaceType, port, g_BaudRate, ConnectFlags());
        const auto line = [i](std::string text) {
            OnPage([i, text = std::move(text)](CFirmwareUpdate& page) { page.SetScanResult(i, text); });
        };
        if (connected != 0 && leftAlone()) continue;
        if (connected != 0) {
            line(std::string(port) + ": CONNECTING FAILED!");
            outcome("failed.");
            failed = true;
            continue;
        }
        line(std::string(port) + ": UPDATE RUNNING...");
        g_FirmwareVersion = scan.version[static_cast<std::size_t>(i)];
        DownloadState state;
        const int r = RunFirmwareUpdate(worker, iniMode, reset, true, state);
        // A port whose update did not reach its end says how far it got instead of a result
        // word, which would count it completed.
        const std::string unfinished = UnfinishedUpdateText(state);
        line(unfinished.empty() ? MultiUpdateLine(port, r, g_ControllerType, g_FirmwareVersion)
                                : std::string(port) + ": " + unfinished);
        if (worker.m_bAbort != 0) aborted = true;
        // Result 1 is the download's failure; every other result is new firmware, which may
        // have failed afterwards (results 2 to 5, or an update short of its end).
        if (r == 1 && worker.m_bAbort == 0) failed = true;
        outcome(r != 1 ? "completed." : worker.m_bAbort != 0 ? "aborted." : "failed.");
        outcomes.back().state = state;
        if (outcomes.back().FailedAfterWriting()) failed = true;
    }
    if (aborted || failed) {
        const char* head = aborted ? "Multi Update aborted.\n" : "Multi Update Completed.\n";
        ShowBox(
            worker, [head, outcomes] { return head + PortLines(outcomes); }, "Multi Firmware Update",
            ui::Icon::Warning);
    } else {
        ShowBox(
            worker, [] { return std::string("Multi Update Completed."); }, "Multi Firmware Update",
            ui::Icon::Information);
    }
    const int setupAfter = iniMode == 0 ? 1 : 0;
    CMorvaThread::PostToUi([setupAfter](WorkerUi&) {
        if (!g_FirmwareUpdate.WindowExists()) return;
        const std::string& port = g_FirmwareUpdate.m_sPortBeforeScan;
        g_PortName = port;
        ui::Page* connect = g_DialogConnect.Window();
        if (const int entry = connect->findStringExact(IDC_CONNECT_PORT, port); entry >= 0)
            connect->setCurSel(IDC_CONNECT_PORT, entry);
        g_DialogConnect.SetPortField(port);
        g_FirmwareUpdate.RestorePage();
        // The update's links were its own: the program connects again, unless it closes.
        if (!s_closing) g_DialogConnect.ConnectAgain(setupAfter);
    });
    g_FirmwareJobRunning = 0;
}
