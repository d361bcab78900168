#include "pages/tools/ovra_io_setup_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CDialogOvraIoSetup g_DialogOvraIoSetup;

CDialogOvraIoSetup::CDialogOvraIoSetup() : PageBase(362) {}

void CDialogOvraIoSetup::RefreshPage() {}

void CDialogOvraIoSetup::StorePage() {}

void CDialogOvraIoSetup::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll | kPanelRead | kPanelSend | kPanelStore, kDisplayHidden);
}
