#include "link/info_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CDialogInfo g_DialogInfo;

CDialogInfo::CDialogInfo() : PageBase(169) {}

void CDialogInfo::RefreshInfo() {}

void CDialogInfo::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayLive);
}
