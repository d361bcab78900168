/*
 * Carries the shown, hidden, Read, Send, Store and Defaults events of an axis page to the
 * parameter image and back. Record points g_CurrentAxisParams at the page's axis, so edits reach
 * that record. Send and Store check the number fields and then store the page, so that what goes
 * out is what the controls show.
 */
#include "pages/axis/axis_page_base.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "pages/axis/axis_setup_page.h"
#include "pages/axis/axis_setup_rules.h"
#include "sync/load_save_page.h"

AxisParams* g_CurrentAxisParams = &g_AxisParams[0];

AxisParams& AxisPageBase::Record() {
    g_CurrentAxisParams = &g_AxisParams[ClampAxis(m_nAxis)];
    return *g_CurrentAxisParams;
}

void AxisPageBase::OnPageShown() {
    m_pMainDlg->enableItem(IDC_STOP, false);
    m_nAxis = ClampAxis(g_CurrentAxis);
    RefreshPage(1);
    m_pMainDlg->SetSidePanel(kAxisSidePanel, kDisplayHidden);
    g_PollState = 0;
}

void AxisPageBase::OnPageHidden() {
    StorePage();
}

void AxisPageBase::OnPageRead() {
    const int axis = ClampAxis(m_nAxis);
    FinishAction(IDC_READ, g_DialogLoadSave.ReadParameters(axis, axis, 1) != 0);
}

void AxisPageBase::RunCopyAxis() {
    if (!NumberFieldsReady()) return;
    RunCopyAxisMenu(ClampAxis(m_nAxis), [this] { StorePage(); });
}

void AxisPageBase::OnPageSend() {
    if (!NumberFieldsReady(IDC_SEND)) return;
    StorePage();
    FinishAction(IDC_SEND, g_DialogLoadSave.SendParameters(1) == 0);
}

void AxisPageBase::OnPageStore() {
    if (!NumberFieldsReady(IDC_STORE)) return;
    StorePage();
    const int result = g_DialogLoadSave.StoreParameters(1, 1);
    FinishAction(IDC_STORE, result == 0, StoreFailWord(result), StoreFailMs(result));
}

void AxisPageBase::OnPageDefaults() {
    // The image is reset first: the refresh needs the new values, and a store before it would put
    // the old ones back.
    ResetParameterImage(ClampAxis(m_nAxis));
    RefreshPage(1);
    StorePage();
    ReleaseButton(IDC_DEFAULTS);
}
