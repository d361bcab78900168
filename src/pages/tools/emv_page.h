#pragma once
// The EMI Measuring page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

class CDialogEMV : public PageBase {
  public:
    CDialogEMV();

    void RefreshPage();
    void StorePage();
    int m_nTimer1 = 0;  // id of page timer 1 while it runs

  protected:
    void OnPageShown() override;
};

extern CDialogEMV g_DialogEMV;
