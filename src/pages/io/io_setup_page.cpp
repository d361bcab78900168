#include "pages/io/io_setup_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CDialogIoSetup g_DialogIoSetup;

CDialogIoSetup::CDialogIoSetup() : PageBase(287) {}

void CDialogIoSetup::RefreshPage() {}

void CDialogIoSetup::StorePage() {}

void CDialogIoSetup::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll | kPanelRead | kPanelSend | kPanelStore, kDisplayHidden);
}
