#pragma once
// The Ovra module page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

class CDialogOvra : public PageBase {
  public:
    CDialogOvra();

    void RefreshPage();
    void StorePage();

  protected:
    void OnPageShown() override;
};

extern CDialogOvra g_DialogOvra;
