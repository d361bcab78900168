/*
 * Runs the module transfers of the setup pages and shows their outcome. The side panel's handlers
 * and the menu commands meet in RunRead, RunSend and RunStore, which take a non-zero return of the
 * load and save page as success and pass it to ShowResult.
 */
#include "pages/tools/ovra_setup_base.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "pages/tools/ovra_pictures.h"
#include "pages/tools/ovra_setup_page.h"
#include "platform/ui/result_word.h"
#include "res/pictures.h"
#include "sync/error_protocol.h"
#include "sync/load_save_page.h"

namespace {

constexpr int kOkMs = 400;
constexpr int kFailedMs = 1000;

}  // namespace

void OvraSetupBase::InitResultAndMenu() {
    RegisterOvraPictures();
    MapRightButton();
    ClearResult();
}

void OvraSetupBase::ClearResult() {
    Window()->setItemText(IDC_OVRA_RESULT_TEXT, "");
    Window()->setItemImage(IDC_OVRA_RESULT_PICTURE, QPixmap());
    Window()->showItem(IDC_OVRA_RESULT_PICTURE, false);
}

void OvraSetupBase::OnPageRead() {
    // Disabled for the length of the transfer, so that a second press cannot start another one.
    m_pMainDlg->enableItem(IDC_READ, false);
    RunRead();
    ReleaseButton(IDC_READ);
}

void OvraSetupBase::OnPageSend() {
    // Checked before the button is disabled, so that this early return leaves it usable.
    if (!NumberFieldsReady(IDC_SEND)) return;
    m_pMainDlg->enableItem(IDC_SEND, false);
    // The edits must reach the parameters before the transfer starts, or it would run with the
    // values from before.
    StorePage();
    RunSend();
    ReleaseButton(IDC_SEND);
}

void OvraSetupBase::OnPageStore() {
    if (!NumberFieldsReady(IDC_STORE)) return;
    m_pMainDlg->enableItem(IDC_STORE, false);
    StorePage();
    RunStore();
    ReleaseButton(IDC_STORE);
}

void OvraSetupBase::OnMenuCommand(int command) {
    switch (command) {
        case ID_PAGEMENU_READ:
            RunRead();
            break;
        case ID_PAGEMENU_SEND:
            RunSend();
            break;
        case ID_PAGEMENU_STORE:
            RunStore();
            break;
        case ID_PAGEMENU_CANCEL:
            // Cancel only clears the result on the page; it does not touch a transfer or the
            // parameters.
            ClearResult();
            break;
        default:
            break;
    }
}

void OvraSetupBase::RunRead() {
    ShowResult(g_DialogLoadSave.ReadOvraParameters() != 0);
}

void OvraSetupBase::RunSend() {
    // A module error the last transfer already reported is reported again.
    if (this == &g_DialogOvraSetup) g_LastInternalError = 0;
    ShowResult(g_DialogLoadSave.SendOvraParameters(nullptr) != 0);
}

void OvraSetupBase::RunStore() {
    ShowResult(g_DialogLoadSave.StoreOvraParameters() != 0);
}

// A success is given 400 ms and a failure 1000 ms. ClearResult follows directly, so the picture is
// hidden as soon as showResultPicture returns.
void OvraSetupBase::ShowResult(bool ok) {
    ui::showResultPicture(*Window(), IDC_OVRA_RESULT_PICTURE,
                          Picture(ok ? kPicOvraResultOk : kPicOvraResultFailed), ok ? kOkMs : kFailedMs);
    ClearResult();
}
