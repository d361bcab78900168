#pragma once
// What the descriptor, device-function and piezo pages of one ETS slot share: they work
// on the slot of their last refresh, store their controls only while shown, and answer
// "Scan and Read ETS" and "Program ETS" (and the descriptor page "Clear ETS").
#include "app/page_base.h"

class EtsSlotPageBase : public PageBase {
  public:
    EtsSlotPageBase(int templateId, int panelMask) : PageBase(templateId), m_nPanelMask(panelMask) {}

    virtual void RefreshPage(int) = 0;

  protected:
    // The page's controls into the image (a no-op while the page is hidden).
    virtual void StoreSlot() = 0;

    void OnPageShown() override;
    void OnPageHidden() override;
    void OnPageRead() override;
    void OnPageStore() override;
    void OnPageDefaults() override;

    // The slot of the last refresh and 0..3 now, when the refresh may take it; false for
    // any other CurrentEtsSlot (the refresh pass ends with -1 outside the ETS pages).
    bool TakeCurrentSlot();

    int m_nSlot = -1;  // the slot of the last refresh; -1 before the first
    bool m_bShown = false;

  private:
    int m_nPanelMask;
};
