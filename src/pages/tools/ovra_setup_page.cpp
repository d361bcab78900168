#include "pages/tools/ovra_setup_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CDialogOvraSetup g_DialogOvraSetup;

CDialogOvraSetup::CDialogOvraSetup() : PageBase(348) {}

void CDialogOvraSetup::RefreshPage() {}

void CDialogOvraSetup::StorePage() {}

void CDialogOvraSetup::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll | kPanelRead | kPanelSend | kPanelStore, kDisplayHidden);
}
