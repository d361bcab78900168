#include "pages/axis/abs_encoder_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CDialogAbsEncoder g_DialogAbsEncoder;

CDialogAbsEncoder::CDialogAbsEncoder() : PageBase(448) {}

void CDialogAbsEncoder::RefreshPage() {}

void CDialogAbsEncoder::StorePage() {}

void CDialogAbsEncoder::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll | kPanelRead | kPanelSend | kPanelStore, kDisplayHidden);
}
