#pragma once
// What the encoder, absolute-encoder and closed-loop pages share: they edit the axis
// records only, show Read, Send and Store on the side panel and in a right-click menu,
// and hand every transfer to the parameter engines.
#include "app/page_base.h"

class EncoderSetupBase : public PageBase {
  public:
    using PageBase::PageBase;

    // Records into controls, and controls into records.
    virtual void RefreshPage() = 0;
    virtual void StorePage() = 0;

    // The right-click menu: the records are taken from the controls first, then the
    // chosen transfer runs without a result word.
    void OnRightButtonDown();

  protected:
    // Maps the right mouse button; the pages call it from their OnInitDialog.
    void MapRightButton();
    bool IsCurrentPage() const;
    // The side-panel captions of these pages, only while the page is the current one.
    void SetSidePanelCaptions();

    void OnPageShown() override;
    void OnPageHidden() override;
    void OnPageRead() override;
    void OnPageSend() override;
    void OnPageStore() override;

  private:
    // Flashes the result on a side-panel button and releases it.
    void FinishAction(int buttonId, bool ok, int storeResult);
};
