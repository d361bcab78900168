#include "pages/tools/terminal_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CDialog3 g_Dialog3;

CDialog3::CDialog3() : PageBase(152) {}

void CDialog3::RefreshPage() {}

void CDialog3::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayLive);
}
