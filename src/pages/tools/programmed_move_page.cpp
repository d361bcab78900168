/*
 * Resets the poll state and side panel at each showing; the refresh does nothing.
 */
#include "pages/tools/programmed_move_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CDialog6 g_Dialog6;

CDialog6::CDialog6() : PageBase(203) {}

void CDialog6::RefreshPage() {}

void CDialog6::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayHidden);
}
