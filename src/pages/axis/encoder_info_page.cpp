#include "pages/axis/encoder_info_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CEncoderInfo g_EncoderInfo;

CEncoderInfo::CEncoderInfo() : PageBase(231) {}

void CEncoderInfo::RefreshPage() {}

void CEncoderInfo::StorePage() {}

void CEncoderInfo::ReleaseJogButtons(int, int, int) {}

void CEncoderInfo::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayLive);
}
