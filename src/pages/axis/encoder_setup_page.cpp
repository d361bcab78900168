#include "pages/axis/encoder_setup_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CEncoderSetup g_EncoderSetup;

CEncoderSetup::CEncoderSetup() : PageBase(202) {}

void CEncoderSetup::RefreshPage() {}

void CEncoderSetup::StorePage() {}

void CEncoderSetup::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll | kPanelRead | kPanelSend | kPanelStore, kDisplayHidden);
}
