#pragma once
// The encoder setup page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

class CEncoderSetup : public PageBase {
  public:
    CEncoderSetup();

    void RefreshPage();
    void StorePage();

  protected:
    void OnPageShown() override;
};

extern CEncoderSetup g_EncoderSetup;
