#include "pages/ets/correction_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CDialogCorrection g_DialogCorrection;

CDialogCorrection::CDialogCorrection() : PageBase(398) {}

void CDialogCorrection::RefreshPage() {}

void CDialogCorrection::StorePage() {}

void CDialogCorrection::OnPageShown() {
    g_PollState = 1;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayLive);
}
