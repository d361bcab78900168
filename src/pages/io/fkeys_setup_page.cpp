#include "pages/io/fkeys_setup_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CDialogFKeysSetup g_DialogFKeysSetup;

CDialogFKeysSetup::CDialogFKeysSetup() : PageBase(223) {}

void CDialogFKeysSetup::RefreshPage() {}

void CDialogFKeysSetup::StorePage() {}

void CDialogFKeysSetup::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayHidden);
}
