#include "pages/ets/ets4_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CDialogEts4 g_DialogEts4;

CDialogEts4::CDialogEts4() : PageBase(439) {}

void CDialogEts4::RefreshPage(int) {}

void CDialogEts4::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll | kPanelRead | kPanelStore | kPanelDefaults, kDisplayHidden);
}
