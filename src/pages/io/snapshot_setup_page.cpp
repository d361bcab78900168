#include "pages/io/snapshot_setup_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CDialogSnapshotSetup g_DialogSnapshotSetup;

CDialogSnapshotSetup::CDialogSnapshotSetup() : PageBase(312) {}

void CDialogSnapshotSetup::RefreshPage() {}

void CDialogSnapshotSetup::StorePage() {}

void CDialogSnapshotSetup::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll | kPanelRead | kPanelSend | kPanelStore, kDisplayHidden);
}
