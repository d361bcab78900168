#include "link/connect_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "link/controller_identity.h"

CDialogConnect g_DialogConnect;

CDialogConnect::CDialogConnect() : PageBase(170) {}

void CDialogConnect::SetCaptions() {}

void CDialogConnect::ScanComPorts() {}

void CDialogConnect::SetPortField(const std::string&) {}

void CDialogConnect::AutoConnect() {}

void CDialogConnect::Disconnect() {
    g_Connected = 0;
}

void CDialogConnect::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(0x100, 0);
}
