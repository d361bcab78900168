#pragma once
// The Program Settings page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

class CDialogMiscSetup : public PageBase {
  public:
    CDialogMiscSetup();

    void ShowSettings();
    void StoreSettings();

  protected:
    void OnPageShown() override;
};

extern CDialogMiscSetup g_DialogMiscSetup;
