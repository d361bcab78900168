#include "app/misc_setup_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CDialogMiscSetup g_DialogMiscSetup;

CDialogMiscSetup::CDialogMiscSetup() : PageBase(213) {}

void CDialogMiscSetup::ShowSettings() {}

void CDialogMiscSetup::StoreSettings() {}

void CDialogMiscSetup::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayHidden);
}
