#include "pages/tools/ovra_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CDialogOvra g_DialogOvra;

CDialogOvra::CDialogOvra() : PageBase(347) {}

void CDialogOvra::RefreshPage() {}

void CDialogOvra::StorePage() {}

void CDialogOvra::OnPageShown() {
    g_PollState = 4;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayLive);
}
