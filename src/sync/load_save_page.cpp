#include "sync/load_save_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CDialogLoadSave g_DialogLoadSave;

CDialogLoadSave::CDialogLoadSave() : PageBase(205) {}

void CDialogLoadSave::SetCaptions() {}

int CDialogLoadSave::ScanEts(int, int) {
    return -1;
}

int CDialogLoadSave::ReadParameters(int, int, int) {
    return 0;
}

void CDialogLoadSave::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayHidden);
}
