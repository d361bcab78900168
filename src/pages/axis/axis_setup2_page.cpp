#include "pages/axis/axis_setup2_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CDialogAxisSetup2 g_DialogAxisSetup2;

CDialogAxisSetup2::CDialogAxisSetup2() : PageBase(296) {}

void CDialogAxisSetup2::RefreshPage(int) {}

void CDialogAxisSetup2::StorePage() {}

void CDialogAxisSetup2::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll | kPanelRead | kPanelSend | kPanelStore | kPanelDefaults,
                             kDisplayHidden);
}
