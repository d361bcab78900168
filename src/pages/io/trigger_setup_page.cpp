#include "pages/io/trigger_setup_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CDialogTriggerSetup g_DialogTriggerSetup;

CDialogTriggerSetup::CDialogTriggerSetup() : PageBase(250) {}

void CDialogTriggerSetup::RefreshPage() {}

void CDialogTriggerSetup::StorePage() {}

void CDialogTriggerSetup::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll | kPanelRead | kPanelSend | kPanelStore, kDisplayHidden);
}
