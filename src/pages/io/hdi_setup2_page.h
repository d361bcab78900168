#pragma once
// The input-device key functions page. For now the window with its hooks; its controls come with the page's
// own work.
#include "app/page_base.h"

class CHdiSetup2 : public PageBase {
  public:
    CHdiSetup2();

    void RefreshPage();
    void StorePage();

  protected:
    void OnPageShown() override;
};

extern CHdiSetup2 g_HdiSetup2;
