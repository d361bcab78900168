#pragma once
// The Command Terminal page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

class CDialog3 : public PageBase {
  public:
    CDialog3();

    void RefreshPage();
    int m_nTimer1 = 0;  // id of page timer 1 while it runs

  protected:
    void OnPageShown() override;
};

extern CDialog3 g_Dialog3;
