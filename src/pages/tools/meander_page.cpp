#include "pages/tools/meander_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CDialog4 g_Dialog4;

CDialog4::CDialog4() : PageBase(153) {}

void CDialog4::RefreshPage() {}

void CDialog4::StorePage() {}

void CDialog4::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayLive);
}
