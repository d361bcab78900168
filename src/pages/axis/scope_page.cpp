#include "pages/axis/scope_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CDialogScope g_DialogScope;

CDialogScope::CDialogScope() : PageBase(280) {}

void CDialogScope::RefreshPage() {}

void CDialogScope::StorePage() {}

void CDialogScope::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayLive);
}
