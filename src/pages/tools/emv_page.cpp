#include "pages/tools/emv_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CDialogEMV g_DialogEMV;

CDialogEMV::CDialogEMV() : PageBase(336) {}

void CDialogEMV::RefreshPage() {}

void CDialogEMV::StorePage() {}

void CDialogEMV::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayLive);
}
