#include "pages/io/io2_card_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CDialogIo2CardSetup g_DialogIo2CardSetup;

CDialogIo2CardSetup::CDialogIo2CardSetup() : PageBase(307) {}

void CDialogIo2CardSetup::RefreshPage() {}

void CDialogIo2CardSetup::StorePage() {}

void CDialogIo2CardSetup::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll | kPanelRead | kPanelSend | kPanelStore, kDisplayHidden);
}
