#include "pages/io/hdi_setup_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CHdiSetup g_HdiSetup;

CHdiSetup::CHdiSetup() : PageBase(239) {}

void CHdiSetup::RefreshPage() {}

void CHdiSetup::StorePage() {}

void CHdiSetup::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll | kPanelRead | kPanelSend | kPanelStore, kDisplayHidden);
}
