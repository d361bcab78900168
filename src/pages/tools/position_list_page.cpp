#include "pages/tools/position_list_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CDialog5 g_Dialog5;

CDialog5::CDialog5() : PageBase(198) {}

void CDialog5::RefreshPage() {}

void CDialog5::StorePage() {}

int CDialog5::LoadPositionListFile(const std::string&) {
    return 0;
}

void CDialog5::OnPageShown() {
    g_PollState = 2;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayLive);
}
