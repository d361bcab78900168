#include "pages/tools/manual_move_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CDialog1 g_Dialog1;

CDialog1::CDialog1() : PageBase(150) {}

void CDialog1::RefreshPage() {}

void CDialog1::OnCalRmFinished(int) {}

void CDialog1::OnPageShown() {
    g_PollState = 1;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayLive);
}
