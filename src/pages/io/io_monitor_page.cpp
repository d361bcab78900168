#include "pages/io/io_monitor_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CDialog2 g_Dialog2;

CDialog2::CDialog2() : PageBase(151) {}

void CDialog2::RefreshPage() {}

void CDialog2::StorePage() {}

void CDialog2::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayLive);
}
