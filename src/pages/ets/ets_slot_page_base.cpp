/*
 * Ties the page events to the slot actions: showing a page refreshes it, while hiding it or
 * programming the slot first puts the controls into the image. The actions work on m_nSlot, which
 * TakeCurrentSlot copies from CurrentEtsSlot only when that is a valid slot and the window exists.
 */
#include "pages/ets/ets_slot_page_base.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "core/ets_image.h"
#include "pages/ets/ets_slot_actions.h"
#include "sync/ets_transfer.h"

bool EtsSlotPageBase::TakeCurrentSlot() {
    if (CurrentEtsSlot < 0 || CurrentEtsSlot >= kEtsSlotCount || !WindowExists()) return false;
    m_nSlot = CurrentEtsSlot;
    return true;
}

void EtsSlotPageBase::OnPageShown() {
    g_PollState = 0;
    m_bShown = true;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll | m_nPanelMask, kDisplayHidden);
    // After the side panel, so that its captions and enables are the page's own.
    RefreshPage(0);
}

void EtsSlotPageBase::OnPageHidden() {
    HideEtsBusy();
    // Has to run before m_bShown is cleared, because storing does nothing on a hidden page.
    StoreSlot();
    m_bShown = false;
}

void EtsSlotPageBase::OnPageRead() {
    EtsScanAndRead(*m_pMainDlg);
}

void EtsSlotPageBase::OnPageStore() {
    if (!NumberFieldsReady(IDC_STORE)) return;
    StoreSlot();
    EtsProgramSlot(*m_pMainDlg, m_nSlot, [this] { RefreshPage(0); });
}

void EtsSlotPageBase::OnPageDefaults() {
    if ((m_nPanelMask & kPanelDefaults) == 0) {
        ReleaseButton(IDC_DEFAULTS);
        return;
    }
    EtsEraseSlot(*m_pMainDlg, m_nSlot, [this] { RefreshPage(0); });
}
