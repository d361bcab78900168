#pragma once
// The Position List page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

class CDialog5 : public PageBase {
  public:
    CDialog5();

    void RefreshPage();
    void StorePage();

  protected:
    void OnPageShown() override;
};

extern CDialog5 g_Dialog5;
