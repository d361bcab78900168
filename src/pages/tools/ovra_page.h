#pragma once
// The Ovra module page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

class CDialogOvra : public PageBase {
  public:
    CDialogOvra();

    void RefreshPage();
    void StorePage();

    // Asks the module for its firmware version into g_OvraVersion (0.0 without a module
    // or a reply of one number); the driver's result, 0 at once without a module.
    int ReadModuleVersion();

  protected:
    void OnPageShown() override;
};

extern CDialogOvra g_DialogOvra;
