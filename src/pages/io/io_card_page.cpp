#include "pages/io/io_card_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CDialogIoCardSetup g_DialogIoCardSetup;

CDialogIoCardSetup::CDialogIoCardSetup() : PageBase(290) {}

void CDialogIoCardSetup::RefreshPage() {}

void CDialogIoCardSetup::StorePage() {}

void CDialogIoCardSetup::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll | kPanelRead | kPanelSend | kPanelStore, kDisplayHidden);
}
