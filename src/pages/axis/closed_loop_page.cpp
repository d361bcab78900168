#include "pages/axis/closed_loop_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CDialogClosedLoopSetup g_DialogClosedLoopSetup;

CDialogClosedLoopSetup::CDialogClosedLoopSetup() : PageBase(399) {}

void CDialogClosedLoopSetup::RefreshPage() {}

void CDialogClosedLoopSetup::StorePage() {}

void CDialogClosedLoopSetup::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll | kPanelRead | kPanelSend | kPanelStore, kDisplayHidden);
}
