#include "pages/axis/axis_setup_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CDialogAxisSetup g_DialogAxisSetup;

CDialogAxisSetup::CDialogAxisSetup() : PageBase(199) {}

void CDialogAxisSetup::RefreshPage(int) {}

void CDialogAxisSetup::StorePage() {}

void CDialogAxisSetup::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll | kPanelRead | kPanelSend | kPanelStore | kPanelDefaults,
                             kDisplayHidden);
}
