#pragma once
// The Ovra module axes page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

class CDialogOvraSetup : public PageBase {
  public:
    CDialogOvraSetup();

    void RefreshPage();
    void StorePage();

  protected:
    void OnPageShown() override;
};

extern CDialogOvraSetup g_DialogOvraSetup;
