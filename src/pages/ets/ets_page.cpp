#include "pages/ets/ets_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CDialogEts g_DialogEts;

CDialogEts::CDialogEts() : PageBase(237) {}

void CDialogEts::RefreshPage(int) {}

int CDialogEts::ReadEtsFile(const std::string&, int) {
    return 0;
}

void CDialogEts::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll | kPanelRead | kPanelStore | kPanelDefaults, kDisplayHidden);
}
