#pragma once
// What both axis setup pages share: one page object for the four axes, the record it edits,
// showing and hiding, and the side panel's Read, Send, Store and Defaults for the axis.
#include "app/page_base.h"
#include "core/parameter_image.h"

// The record the axis pages show and edit; every refresh of either page sets it.
extern AxisParams* g_CurrentAxisParams;

class AxisPageBase : public PageBase {
  public:
    using PageBase::PageBase;

    // Fills the page from the parameter image; with setTitle also the page's title.
    virtual void RefreshPage(int setTitle) = 0;
    // The controls into the parameter image.
    virtual void StorePage() = 0;

    int m_nAxis = 0;  // the axis the page shows; RefreshAll sets it for each axis in turn

  protected:
    // The record of the page's axis, made the current one.
    AxisParams& Record();
    // "Copy Axis": the page stored (its number fields checked first), then the copy menu.
    void RunCopyAxis();

    void OnPageShown() override;
    void OnPageHidden() override;
    void OnPageRead() override;
    void OnPageSend() override;
    void OnPageStore() override;
    void OnPageDefaults() override;
};
