#include "pages/ets/ets2_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CDialogEts2 g_DialogEts2;

CDialogEts2::CDialogEts2() : PageBase(271) {}

void CDialogEts2::RefreshPage(int) {}

void CDialogEts2::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll | kPanelRead | kPanelStore | kPanelDefaults, kDisplayHidden);
}
