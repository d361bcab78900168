#include "link/firmware_update_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CFirmwareUpdate g_FirmwareUpdate;

CFirmwareUpdate::CFirmwareUpdate() : PageBase(268) {}

void CFirmwareUpdate::SetCaptions() {}

void CFirmwareUpdate::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayHidden);
}
