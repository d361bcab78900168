#include "pages/tools/pallora_page.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"

CDialogPallora g_DialogPallora;

CDialogPallora::CDialogPallora() : PageBase(289) {}

void CDialogPallora::RefreshPage() {}

void CDialogPallora::StorePage() {}

int CDialogPallora::ReadLoaderParameters(int) {
    return 1;
}

void CDialogPallora::OnPageShown() {
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll | kPanelRead | kPanelSend | kPanelStore | kPanelDefaults,
                             kDisplayHidden);
}
