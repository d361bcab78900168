// The loader page's parameter-set files and its transfers: the parameters one by one
// with "?pqpar" and "!pqpar", their store in and erase from the stage memory, and the
// side-panel actions around them.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "core/ets_image.h"
#include "core/language.h"
#include "core/loader_params.h"
#include "core/number_input.h"
#include "core/settings.h"
#include "files/ini_format.h"
#include "files/loader_file.h"
#include "files/save_error.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/identification.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/read_failure.h"
#include "pages/tools/pallora_page.h"
#include "platform/clock.h"
#include "platform/ui/held_work.h"
#include "platform/ui/prompter.h"
#include "platform/ui/result_word.h"
#include "res/pictures.h"
#include "sync/controller_queries.h"
#include "sync/ets_transfer.h"
#include "sync/load_save_page.h"
#include "sync/reply_patterns.h"
#include "texts/text_tables.h"

namespace {

constexpr int kResultWordMs = 750;
constexpr int kReadReplyChars = 128;
constexpr int kRestartProbeMs = 6000;
constexpr char kPqFilter[] = "Pallora files (*.pq) |*.pq|All files (*.*) |*.*||";

std::string Numbered(const char* format, int n) {
    char text[96];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// ".pq" for a chosen name without an extension.
std::string WithPqExtension(std::string path) {
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.find('.') == std::string::npos) path += ".pq";
    return path;
}

std::string DialogTitle(const char* format) {
    char text[128];
    std::snprintf(text, sizeof text, format, g_LoaderName.c_str());
    return text;
}

// How many numbers a reply gives for the "%lf %lf" or "%d %lf" patterns (none when its
// integer is beyond the range of int).
// A reply with anything but numbers behind its value gives none.
int ScanReply(const std::string& reply, bool integer, double& value) {
    ReplyScan scan(reply);
    int whole = 0;
    if (integer ? !scan.Int(whole) : !scan.Number(value)) return 0;
    if (integer) value = whole;
    double second = 0.0;
    const int count = scan.Number(second) ? 2 : 1;
    while (scan.Number(second)) {
    }
    return scan.Whole() ? count : 0;
}

// "\r?err\r", tried twice when the exchange fails; the error number when the reply is
// exactly one number, else nullopt. A line the controller sent unasked may come in front of
// the answer, which is then read behind it.
std::optional<int> QueryEtsResult(int replyChars) {
    std::string reply;
    if (SendQuery("\r?err\r", reply, replyChars, 250) != 0 &&
        SendQuery("\r?err\r", reply, replyChars, 250) != 0)
        return std::nullopt;
    reply = ErrorAnswer(reply, replyChars + 1).value_or(reply);
    double value = 0.0;
    if (ScanReply(reply, true, value) != 1) return std::nullopt;
    return TruncateToInt(value);
}

void SetActivity(CKelvaneDlg* mainDlg, bool busy) {
    if (mainDlg != nullptr) mainDlg->ShowWorkLamp(busy);
}

// Polling stays off while the page talks to the controller, and comes back as it was.
class PollingPause {
  public:
    PollingPause() : previous_(g_PollingSuspended.load()) { g_PollingSuspended = 1; }
    ~PollingPause() { Restore(); }
    PollingPause(const PollingPause&) = delete;
    PollingPause& operator=(const PollingPause&) = delete;
    void Restore() { g_PollingSuspended = previous_; }

  private:
    int previous_;
};

// What a non-quiet transfer does before its first command: the worker stopped, the
// input flushed and the controller identified again, still with a usable loader.
bool PrepareTransfer() {
    PauseWorker();
    g_Driver->TVQ_FlushBuffer(0);
    return IdentifyForTransfer() == 0 && CDialogPallora::IsLoaderUsable() != 0;
}

}  // namespace

void LoaderPause(int ms) {
    ui::pauseHeld(std::chrono::milliseconds(ms));
}

// ---- Parameter-set files ---------------------------------------------------------------

int CDialogPallora::SaveLoaderParameterSet(const std::string& path) {
    return WriteLoaderParameterSet(path, g_LoaderParams) == 0 ? 1 : 0;
}

int CDialogPallora::LoadLoaderParameterSet(const std::string& path) {
    std::string bytes;
    if (const FileRefusal unread = ReadLoaderFileBytes(path, bytes)) {
        ReportFileRefusal(unread, path);
        return 0;
    }
    // Read into a copy: a file cut short, without the loader's section, or with a value that
    // is no number of its parameter would load zeros; it is refused, the parameters stay.
    LoaderFileReader reader;
    ParseLoaderParameterSet(bytes, reader);
    if (reader.refusal) {
        ReportFileRefusal(reader.refusal, path);
        return 0;
    }
    g_LoaderParams = reader.params;
    RefreshPage();
    return 1;
}

void CDialogPallora::ReleaseBox(int id, const std::string& caption, const std::string* word) {
    ui::Page* wnd = Window();
    if (word != nullptr) ui::showResultWord(*wnd, id, *word, kResultWordMs);
    wnd->setItemText(id, caption);
    wnd->check(id, false);
}

void CDialogPallora::OnLoadFile() {
    ui::Page* wnd = Window();
    if (!wnd->isChecked(IDC_PQ_LOAD_FILE)) return;
    wnd->enableItem(IDC_PQ_LOAD_FILE, false);
    ui::FileRequest request;
    request.title = DialogTitle("Load %s Parameter Set: ");
    request.filter = kPqFilter;
    const std::optional<std::string> path = ui::prompter().fileDialog(request);
    std::string word = "> CANCELED <";
    if (path) word = g_TextResult[LoadLoaderParameterSet(WithPqExtension(*path)) != 0 ? 0 : 1];
    ReleaseBox(IDC_PQ_LOAD_FILE, g_TextLoader[9], &word);
    wnd->enableItem(IDC_PQ_LOAD_FILE, true);
}

void CDialogPallora::OnSaveFile() {
    ui::Page* wnd = Window();
    if (!wnd->isChecked(IDC_PQ_SAVE_FILE)) return;
    if (!NumberFieldsReady()) {
        ReleaseBox(IDC_PQ_SAVE_FILE, g_TextLoader[10], nullptr);
        return;
    }
    wnd->enableItem(IDC_PQ_SAVE_FILE, false);
    StorePage();
    ui::FileRequest request;
    request.save = true;
    request.title = DialogTitle("Save %s Parameter Set: ");
    request.filter = kPqFilter;
    request.promptOverwrite = true;
    const std::optional<std::string> path = ui::prompter().fileDialog(request);
    std::string word = "> CANCELED <";
    if (path) {
        const std::string target = WithPqExtension(*path);
        const int error = WriteLoaderParameterSet(target, g_LoaderParams);
        if (error != 0) ShowSaveError(error, target);
        word = g_TextResult[error == 0 ? 0 : 1];
    }
    ReleaseBox(IDC_PQ_SAVE_FILE, g_TextLoader[10], &word);
    wnd->enableItem(IDC_PQ_SAVE_FILE, true);
}

// ---- The controller ----------------------------------------------------------------------

void CDialogPallora::AddProtocolLine(ErrorProtocolWindow* window, const std::string& text) {
    if (window != nullptr) window->AddLine(text);
}

int CDialogPallora::ReadLoaderParameters(int quiet) {
    if (IsLoaderUsable() == 0) return 1;
    // Read into a copy that starts at 0, as the controller's values replace every
    // parameter; a read that failed leaves the parameters (and what the user typed) as
    // they were.
    LoaderParameters read;
    ErrorProtocolWindow* protocol = nullptr;
    if (quiet == 0) {
        if (!PrepareTransfer()) return 0;
        protocol = m_ErrorProtocol.Open(Window());
        SetActivity(m_pMainDlg, true);
    }
    ClearErrorAndSync();
    int errors = 0;
    const int last = LoaderLastParameter();
    for (int n = 0; n <= last; ++n) {
        // Asked by the rule of a read's question (sync/controller_queries.h): a reply lost or
        // spoilt is asked again, and a parameter that then still gave no value fails the read,
        // also where the controller says it does not know the question.
        const bool used = (n != 19 && n != 20) || LoaderHasPrioParameters();
        const LoaderParamInfo& info = kLoaderParamTable[n];
        double value = 0.0;
        int count = 0;
        bool replied = false;
        ReadFailure missed;
        const Asked asked = AskUntilAnswered(
            [&](bool& fits) {
                std::string reply;
                const int result = SendQuery(Numbered("?pqpar %d\r", n).c_str(), reply, kReadReplyChars, 200);
                replied = result == 0;
                count = replied ? ScanReply(reply, info.integer != nullptr, value) : 0;
                // Parameters the firmware does not have: their reply is not used.
                fits = replied && (!used || count == 1);
                return result;
            },
            missed);
        if (asked == Asked::Fits) {
            if (!used) continue;
            if (info.integer != nullptr) {
                read.*info.integer = TruncateToInt(value);
            } else {
                read.*info.real = value;
            }
            continue;
        }
        NoteReadFailure(std::move(missed));
        if (!replied) {
            AddProtocolLine(protocol, Numbered("pqpar %d - error while sending", n));
            if (++errors > 1 && n >= 1) break;
            continue;
        }
        const char* what = count == 2 ? "number of returned arguments" : "returned no arguments";
        AddProtocolLine(protocol, Numbered("pqpar %d - ", n) + what);
        ++errors;
    }
    if (quiet == 0) {
        SetActivity(m_pMainDlg, false);
        m_ErrorProtocol.Finish(protocol, errors != 0 && g_Settings.ShowErrorProtocol != 0, g_TextLoader[17],
                               errors);
    }
    if (errors != 0) return 0;
    g_LoaderParams = read;
    return 1;
}

int CDialogPallora::WriteLoaderParameters() {
    if (IsLoaderUsable() == 0 || !PrepareTransfer()) return 0;
    ErrorProtocolWindow* protocol = m_ErrorProtocol.Open(Window());
    SetActivity(m_pMainDlg, true);
    int errors = 0;
    const int last = LoaderLastParameter();
    for (int n = 0; n <= last; ++n) {
        if ((n == 19 || n == 20) && !LoaderHasPrioParameters()) {
            AddProtocolLine(protocol, Numbered("pqpar %d not supported by MORVA Firmware", n));
            continue;
        }
        const LoaderParamInfo& info = kLoaderParamTable[n];
        char command[96];
        if (info.integer != nullptr) {
            std::snprintf(command, sizeof command, "!pqpar %d %d\r", n, g_LoaderParams.*info.integer);
        } else {
            std::snprintf(command, sizeof command, "!pqpar %d %lf\r", n, g_LoaderParams.*info.real);
        }
        if (SendCommand(command, 150) != 0) {
            AddProtocolLine(protocol, Numbered("pqpar %d - error while sending", n));
            ++errors;
            continue;
        }
        std::string reply;
        if (SendQuery("?err\r", reply, kReadReplyChars, 150) != 0) continue;
        // A reply that is no error number answers nothing: the store that would follow is
        // not made.
        const std::optional<int> answer = OneInt(reply);
        if (!answer) {
            ReplyNotAnAnswer();
            AddProtocolLine(protocol, Numbered("pqpar %d - reply is no answer to the question", n));
            ++errors;
            continue;
        }
        const int code = *answer;
        if (code == 0) continue;
        char line[96];
        std::snprintf(line, sizeof line, "pqpar %d - MORVA reported error %d", n, code);
        AddProtocolLine(protocol, line);
        ++errors;
    }
    SetActivity(m_pMainDlg, false);
    m_ErrorProtocol.Finish(protocol, errors != 0 && g_Settings.ShowErrorProtocol != 0, g_TextLoader[18],
                           errors);
    return errors == 0 ? 1 : 0;
}

// ---- Side-panel actions ------------------------------------------------------------------

void CDialogPallora::FinishAction(int buttonId, int textEntry, const std::string& word) {
    if (m_pMainDlg == nullptr) return;
    if (!word.empty()) ui::showResultWord(*m_pMainDlg, buttonId, word, kResultWordMs);
    m_pMainDlg->setItemText(buttonId, TwoLineCaption(g_TextLoader[textEntry]));
    ReleaseButton(buttonId);
}

void CDialogPallora::OnPageRead() {
    int result = 0;
    if (IsLoaderUsable() != 0) {
        PollingPause polling;
        EnableFunctionButtons(0);
        result = ReadLoaderParameters(0);
        // A failed read changed nothing: the fields keep what the user typed.
        if (result != 0) RefreshPage();
        EnableFunctionButtons(1);
    }
    FinishAction(IDC_READ, 0, g_TextResult[result != 0 ? 0 : 1]);
}

void CDialogPallora::OnPageSend() {
    if (!NumberFieldsReady(IDC_SEND)) return;
    int result = 0;
    if (IsLoaderUsable() != 0) {
        PollingPause polling;
        EnableFunctionButtons(0);
        StorePage();
        const int written = WriteLoaderParameters();
        const int readBack = ReadLoaderParameters(0);
        RefreshPage();
        EnableFunctionButtons(1);
        result = written & readBack;
    }
    FinishAction(IDC_SEND, 1, g_TextResult[result != 0 ? 0 : 1]);
}

// Saves the parameters in the stage memory and reads the memory again: 1 when the
// controller took them without error.
int CDialogPallora::StoreInEts() {
    int stored = WriteLoaderParameters();
    if (stored == 0) return 0;
    if (SendCommand("\r!etspqsave\r", 150) != 0) stored = 0;
    LoaderPause(250);
    const std::optional<int> error = QueryEtsResult(32);
    if (!error || *error != 0) stored = 0;
    return stored;
}

void CDialogPallora::OnPageStore() {
    if (!NumberFieldsReady(IDC_STORE)) return;
    int result = 0;
    if (IsLoaderUsable() != 0) {
        PollingPause polling;
        EnableFunctionButtons(0);
        StorePage();
        const int stored = StoreInEts();
        if ((g_ControllerType & 0x18) == 0 && g_DialogLoadSave.ScanEts(1, 1) == 0 && m_pMainDlg != nullptr)
            m_pMainDlg->RefreshAll(1, 1);
        const int readBack = ReadLoaderParameters(0);
        RefreshPage();
        EnableFunctionButtons(1);
        result = stored & readBack;
    }
    FinishAction(IDC_STORE, 2, g_TextResult[result != 0 ? 0 : 1]);
}

// "!etspqclr" and its error: 1 when erased; eraseCode gets the controller's answer.
int CDialogPallora::EraseEtsData(int& eraseCode) {
    int ok = SendCommand("\r!etspqclr\r", 150) == 0 ? 1 : 0;
    LoaderPause(250);
    const std::optional<int> error = QueryEtsResult(64);
    eraseCode = error.value_or(0);
    if (!error || *error != 0) ok = 0;
    return ok;
}

// Restarts the controller and waits up to 6 s for it to answer again: 1 when it did.
int CDialogPallora::RestartController() {
    if (SendCommand("\rreset\r", 150) != 0) return 0;
    LoaderPause(250);
    int restarted = 0;
    bool quiraProbe = g_QuiraSwitched != 0;
    const steady::Deadline deadline(kRestartProbeMs);
    while (!deadline.expired()) {
        const char* probe = quiraProbe ? "ge\r\n" : "?err\r";
        std::string reply;
        SendQuery(probe, reply, 63, 250);
        if (!reply.empty()) {
            restarted = 1;
            if (quiraProbe) SendCommand("1 setipreter\r\n", 250);
            break;
        }
        if (g_QuiraSwitched != 0) quiraProbe = !quiraProbe;
    }
    LoaderPause(100);
    g_Driver->TVQ_FlushBuffer(0);
    return restarted;
}

void CDialogPallora::OnPageDefaults() {
    if (IsLoaderUsable() == 0) {
        FinishAction(IDC_DEFAULTS, 3, g_TextResult[1]);
        return;
    }
    if (AskLoader(g_TextLoader[11], ui::Icon::Warning, ui::Buttons::OkCancel, 1, g_LoaderName) !=
        ui::Answer::Ok) {
        FinishAction(IDC_DEFAULTS, 3, "");
        return;
    }
    PollingPause polling;
    EnableFunctionButtons(0);
    int eraseCode = 0;
    const int erased = EraseEtsData(eraseCode);
    const int restarted = RestartController();
    polling.Restore();
    if (g_DialogLoadSave.ScanEts(1, 1) == 0 && m_pMainDlg != nullptr) m_pMainDlg->RefreshAll(1, 1);
    const int readBack = ReadLoaderParameters(0);
    RefreshPage();
    EnableFunctionButtons(1);
    int word = 1;
    if (restarted != 0 && erased != 0 && readBack != 0) {
        word = 0;
    } else if (eraseCode == 2 && g_EtsPresentMask == 0) {
        word = 2;
    }
    FinishAction(IDC_DEFAULTS, 3, g_TextResult[word]);
}
