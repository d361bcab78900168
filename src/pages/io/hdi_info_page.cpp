#include "pages/io/hdi_info_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CHdiInfo g_HdiInfo;

CHdiInfo::CHdiInfo() : PageBase(270) {}

void CHdiInfo::ResetHdiInfoPage() {}

void CHdiInfo::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayLive);
}
