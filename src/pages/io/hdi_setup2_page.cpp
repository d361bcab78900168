#include "pages/io/hdi_setup2_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CHdiSetup2 g_HdiSetup2;

CHdiSetup2::CHdiSetup2() : PageBase(437) {}

void CHdiSetup2::RefreshPage() {}

void CHdiSetup2::StorePage() {}

void CHdiSetup2::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll | kPanelRead | kPanelSend | kPanelStore, kDisplayHidden);
}
