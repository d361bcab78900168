// The actions behind the Read, Send and Store buttons of every page: the engines with
// this page's status line, the store commands and the results the pages show.
#include <QLabel>

#include "app/kelvane_dlg.h"
#include "core/program_folders.h"
#include "link/connect_page.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "platform/clock.h"
#include "platform/ui/held_work.h"
#include "sync/load_save_page.h"
#include "sync/parameter_send.h"
#include "sync/store_steps.h"
#include "texts/text_tables.h"

namespace {

enum StatusText : int {
    kTextReadOk = 14,
    kTextReadFailed = 15,
    kTextSending = 16,
    kTextSentOk = 17,
    kTextSendFailed = 18,
    kTextStoring = 19,
    kTextStoredOk = 20,
    kTextStoreCancelled = 21,
    kTextStoreFailed = 22,
};

constexpr int kStoreReply = 15;
constexpr int kStoreWaitMs = 4000;
constexpr int kModuleStoreWaitMs = 1500;
constexpr int kPauseAfterFailedStoreMs = 500;

// The batch status bits of a store's result.
unsigned StoreBatchBits(int result) {
    if (result == 0) return 0x40000;
    if (result == kStoreNotSent) return 0x40;
    if (result < 0) return 0x20;
    return 0x40800;
}

// The error number by which the controller refused a store that did not report it done (its
// exchange gave result): the answer to its error query; 0 where the exchange broke, the query
// got no answer, or the controller reports no error or only a condition while it lasts.
int StoreRefusal(const char* command, int result) {
    if (result != 0 && result != MORVA_ERR_TIMEOUT) return 0;
    const TransferError error = PendingTransferError(0);
    if (!error.fromController) return 0;
    return StoreAnswerError(nullptr, command, error.code);
}

std::string NotAcceptedText(int count, const char* german) {
    return CommandText(g_Language == 1 ? german : "Completed: %d parameters not accepted", count);
}

}  // namespace

int CDialogLoadSave::ReadFromController() {
    SetStatus(g_Language == 1 ? "Lesen..." : "Reading...");
    const int result = ReadAllParameters();
    SetStatus(g_TextLoadSave[result != 0 ? kTextReadOk : kTextReadFailed]);
    if (m_pMainDlg != nullptr) m_pMainDlg->RefreshAll(0, 0);
    if (WindowExists()) Window()->check(IDC_LOADSAVE_READ, false);
    return result;
}

int CDialogLoadSave::WriteToController() {
    SetStatus(g_TextLoadSave[kTextSending]);
    const int refused = SendParameters(1);
    if (refused == 0) {
        SetStatus(g_TextLoadSave[kTextSentOk]);
    } else if (refused < 0 || DriverLinkLost()) {
        // A lost link refuses every row it skipped: the send failed, as a read does then.
        SetStatus(g_TextLoadSave[kTextSendFailed]);
    } else {
        SetStatus(NotAcceptedText(refused, "Gesendet: %d Parameter nicht akzeptiert"));
    }
    if (m_pMainDlg != nullptr) m_pMainDlg->RefreshAll(0, 0);
    if (WindowExists()) Window()->check(IDC_LOADSAVE_SEND, false);
    return refused;
}

// Both status texts show what the controller answered to a store.
int CDialogLoadSave::StoreSentParameters(int sent) {
    int result = sent;
    const auto store = [&](const char* command, bool useCounter) {
        std::string reply;
        int exchanged = 0;
        const bool stored = StoreCommand(command, kStoreReply, kStoreWaitMs, useCounter, reply, &exchanged);
        g_DialogConnect.SaveWithQuiraInterpreter();
        if (g_StatusWordCtrl != nullptr) g_StatusWordCtrl->setText(QString::fromStdString(reply));
        SetStatus(reply);
        if (stored) return;
        // A store the controller refused answers nothing: its error query names the refusal,
        // as that of any other step does.
        if (const int refused = StoreRefusal(command, exchanged); refused != 0) {
            NoteFailedStep(command, StepFault::Refused, refused);
        } else if (exchanged != 0) {
            NoteFailedExchange(command, exchanged);
        } else {
            NoteFailedStep(command, StepFault::NotDone);
        }
        ui::pauseHeld(std::chrono::milliseconds(kPauseAfterFailedStoreMs));
        result = kStoreNotOk;
    };
    // An error left from the send would be taken for the store's.
    LogPendingError(nullptr, "");
    // The send identified the controller just before: its store counter is the one before
    // this store.
    store("!save\r", true);
    if (g_CapOvraModule != 0) store("!xsave\r", false);
    return result;
}

// A send that failed stores nothing: the controller's memory keeps the whole set it had.
// One whose parameters were all sent, some of them not accepted, is stored.
int CDialogLoadSave::StoreParameters(int confirm, int pauseWorker) {
    if (g_Connected == 0) return kStoreNotSent;
    if (confirm != 0 && g_BatchAction == 0 && !ConfirmStore()) return kStoreCancelled;
    const int sent = SendParameters(pauseWorker);
    if (sent < 0) return kStoreNotSent;
    return StoreSentParameters(sent);
}

int CDialogLoadSave::StoreInController(int confirm, int pauseWorker) {
    SetStatus(g_TextLoadSave[kTextStoring]);
    const int result = StoreParameters(confirm, pauseWorker);
    if (result == 0) {
        SetStatus(g_TextLoadSave[kTextStoredOk]);
    } else if (result == kStoreCancelled) {
        SetStatus(g_TextLoadSave[kTextStoreCancelled]);
    } else if (result < 0) {
        SetStatus(g_TextLoadSave[kTextStoreFailed]);
    } else {
        SetStatus(NotAcceptedText(result, "Gespeichert: %d Parameter nicht akzeptiert"));
    }
    if (m_pMainDlg != nullptr) m_pMainDlg->RefreshAll(0, 0);
    g_BatchStatus |= StoreBatchBits(result);
    if (WindowExists()) Window()->check(IDC_LOADSAVE_STORE, false);
    return result;
}

int CDialogLoadSave::StoreOvraParameters() {
    if (g_CapOvraModule == 0) return 0;
    g_LastInternalError = 0;
    const ExchangeWatch watch;
    const int sent = SendOvraParameters(nullptr);
    // Parameters the module did not take, or exchanges that did not go whole, are not stored.
    if (sent == 0 || !watch.Whole()) return 0;
    std::string reply;
    return StoreCommand("xsave\r", kStoreReply, kModuleStoreWaitMs, false, reply) ? sent : 0;
}
