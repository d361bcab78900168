#include "sync/load_save_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "link/connect_page.h"
#include "sync/error_protocol.h"

CDialogLoadSave g_DialogLoadSave;

CDialogLoadSave::CDialogLoadSave() : PageBase(205) {}

void CDialogLoadSave::SetCaptions() {}

void CDialogLoadSave::OnInitDialog() {
    g_ConnectHooks.scanEts = [this] { ScanEts(0, 0); };
    g_ConnectHooks.transferSetup = [this](bool send) {
        if (!send) ReadAllParameters();
    };
}

void CDialogLoadSave::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayHidden);
}

int CDialogLoadSave::ScanEts(int, int) {
    return 0;
}

int CDialogLoadSave::ReadEts(int) {
    return 1;
}

int CDialogLoadSave::ReadTriggerParameters() {
    return 1;
}

int CDialogLoadSave::ReadSnapshotParameters() {
    return 1;
}

int CDialogLoadSave::ReadOvraParameters() {
    return 1;
}

ErrorProtocolWindow* CDialogLoadSave::OpenErrorProtocol() {
    return m_ErrorProtocol.Open(m_pMainDlg);
}

void CDialogLoadSave::ReleaseErrorProtocol(ErrorProtocolWindow* window) {
    m_ErrorProtocol.Release(window);
}
