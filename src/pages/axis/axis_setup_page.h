#pragma once
// The axis setup page 1. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

class CDialogAxisSetup : public PageBase {
  public:
    CDialogAxisSetup();

    void RefreshPage(int);
    void StorePage();

    int m_nAxis = 0;  // the axis the page shows

  protected:
    void OnPageShown() override;
};

extern CDialogAxisSetup g_DialogAxisSetup;
