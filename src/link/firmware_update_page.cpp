#include "link/firmware_update_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CFirmwareUpdate g_FirmwareUpdate;
std::string g_FirmwareFolder;
std::string g_FirmwareFileName;
std::string g_FirmwarePath;

CFirmwareUpdate::CFirmwareUpdate() : PageBase(268) {}

void CFirmwareUpdate::SetCaptions() {}

int CFirmwareUpdate::GetFirmwareFilter(std::string& filter) {
    filter.clear();
    return 0;
}

int CFirmwareUpdate::MatchFileFilter(const std::string&, const std::string&) {
    return 0;
}

int CFirmwareUpdate::LoadFirmwareFile() {
    return 0;
}

void CFirmwareUpdate::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayHidden);
}
