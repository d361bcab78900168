#pragma once
// The Meander page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

class CDialog4 : public PageBase {
  public:
    CDialog4();

    void RefreshPage();
    void StorePage();

  protected:
    void OnPageShown() override;
};

extern CDialog4 g_Dialog4;
