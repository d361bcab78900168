#pragma once
// The I/O monitor page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

class CDialog2 : public PageBase {
  public:
    CDialog2();

    void RefreshPage();
    void StorePage();
    int m_nTimer1 = 0;  // id of page timer 1 while it runs
    int m_nTimer2 = 0;  // id of page timer 2 while it runs
    int m_nTimer3 = 0;  // id of page timer 3 while it runs

  protected:
    void OnPageShown() override;
};

extern CDialog2 g_Dialog2;
