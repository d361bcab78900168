#pragma once
// The axis setup page 2 (limit switches). For now the window with its hooks; its controls come with the
// page's own work.
#include "app/page_base.h"

class CDialogAxisSetup2 : public PageBase {
  public:
    CDialogAxisSetup2();

    void RefreshPage(int);
    void StorePage();

    int m_nAxis = 0;  // the axis the page shows

  protected:
    void OnPageShown() override;
};

extern CDialogAxisSetup2 g_DialogAxisSetup2;
