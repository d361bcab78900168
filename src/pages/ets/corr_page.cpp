#include "pages/ets/corr_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CCorrDlg g_CorrDlg;

CCorrDlg::CCorrDlg() : PageBase(282) {}

void CCorrDlg::RefreshPage(int) {}

void CCorrDlg::StoreTempCompPage() {}

int CCorrDlg::LoadDroppedFile(const std::string&) {
    return 0;
}

void CCorrDlg::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll | kPanelRead | kPanelStore, kDisplayHidden);
}
