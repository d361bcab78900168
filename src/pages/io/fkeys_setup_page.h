#pragma once
// The PC function keys page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

class CDialogFKeysSetup : public PageBase {
  public:
    CDialogFKeysSetup();

    void RefreshPage();
    void StorePage();

  protected:
    void OnPageShown() override;
};

extern CDialogFKeysSetup g_DialogFKeysSetup;
