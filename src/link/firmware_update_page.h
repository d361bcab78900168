#pragma once
// The Firmware Update page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

class CFirmwareUpdate : public PageBase {
  public:
    CFirmwareUpdate();

    void SetCaptions();

  protected:
    void OnPageShown() override;
};

extern CFirmwareUpdate g_FirmwareUpdate;
