#include "pages/ets/ets3_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CDialogEts3 g_DialogEts3;

CDialogEts3::CDialogEts3() : PageBase(425) {}

void CDialogEts3::RefreshPage(int) {}

void CDialogEts3::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll | kPanelRead | kPanelStore | kPanelDefaults, kDisplayHidden);
}
