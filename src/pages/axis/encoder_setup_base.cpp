/*
 * Runs the Read, Send and Store buttons of the main dialog for pages that edit the axis records.
 * Send and Store check the number fields first, then call StorePage so that the records hold what
 * the controls show before the transfer starts. FinishAction shows the outcome and releases the
 * button.
 */
#include "pages/axis/encoder_setup_base.h"

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "core/settings.h"
#include "platform/ui/result_word.h"
#include "sync/load_save_page.h"
#include "texts/text_tables.h"

namespace {

constexpr int kOkMs = 250;
constexpr int kErrorMs = 750;
constexpr int kNotOkMs = 500;

}  // namespace

bool EncoderSetupBase::IsCurrentPage() const {
    return g_CurrentPage == this;
}

void EncoderSetupBase::SetSidePanelCaptions() {
    // The buttons belong to the main dialog, so a page in the background must not rename them.
    if (!IsCurrentPage() || m_pMainDlg == nullptr) return;
    m_pMainDlg->setItemText(IDC_READ, g_TextClosedLoopEncoder[34]);
    m_pMainDlg->setItemText(IDC_SEND, g_TextClosedLoopEncoder[35]);
    m_pMainDlg->setItemText(IDC_STORE, g_TextClosedLoopEncoder[36]);
    m_pMainDlg->setItemText(IDC_DEFAULTS, "---");
}

void EncoderSetupBase::OnPageRead() {
    m_pMainDlg->enableItem(IDC_READ, false);
    // ReadFromController reports success as nonzero, while the write and store calls report it as
    // 0.
    FinishAction(IDC_READ, g_DialogLoadSave.ReadFromController() != 0, 0);
}

void EncoderSetupBase::OnPageSend() {
    if (!NumberFieldsReady(IDC_SEND)) return;
    m_pMainDlg->enableItem(IDC_SEND, false);
    StorePage();
    FinishAction(IDC_SEND, g_DialogLoadSave.WriteToController() == 0, 0);
}

void EncoderSetupBase::OnPageStore() {
    if (!NumberFieldsReady(IDC_STORE)) return;
    m_pMainDlg->enableItem(IDC_STORE, false);
    StorePage();
    const int result = g_DialogLoadSave.StoreInController(1, 1);
    FinishAction(IDC_STORE, result == 0, result);
}

// A failure other than kStoreNotOk shows a word only if ShowErrorProtocol is set; the button is
// released in every case.
void EncoderSetupBase::FinishAction(int buttonId, bool ok, int storeResult) {
    if (ok) {
        ui::showResultWord(*m_pMainDlg, buttonId, g_TextResult[0], kOkMs);
    } else if (storeResult == kStoreNotOk) {
        ui::showResultWord(*m_pMainDlg, buttonId, "---", kNotOkMs);
    } else if (g_Settings.ShowErrorProtocol != 0) {
        ui::showResultWord(*m_pMainDlg, buttonId, g_TextResult[1], kErrorMs);
    }
    ReleaseButton(buttonId);
}

void EncoderSetupBase::OnMenuCommand(int command) {
    RunImageMenuCommand(command, ID_PAGEMENU_READ, ID_PAGEMENU_SEND, ID_PAGEMENU_STORE);
}
