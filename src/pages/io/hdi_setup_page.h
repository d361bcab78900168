#pragma once
// The input-device setup page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

class CHdiSetup : public PageBase {
  public:
    CHdiSetup();

    void RefreshPage();
    void StorePage();

  protected:
    void OnPageShown() override;
};

extern CHdiSetup g_HdiSetup;
