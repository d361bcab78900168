#pragma once
// What the encoder, absolute-encoder and closed-loop pages share: they edit the axis
// records only and hand every transfer to the parameter engines.
#include "pages/axis/setup_page_base.h"

class EncoderSetupBase : public SetupPageBase {
  public:
    using SetupPageBase::SetupPageBase;

  protected:
    bool IsCurrentPage() const;
    // The side-panel captions of these pages, only while the page is the current one.
    void SetSidePanelCaptions();

    void OnMenuCommand(int command) override;
    void OnPageRead() override;
    void OnPageSend() override;
    void OnPageStore() override;

  private:
    // Flashes the result on a side-panel button and releases it.
    void FinishAction(int buttonId, bool ok, int storeResult);
};
