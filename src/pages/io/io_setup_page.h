#pragma once
// The I/O settings page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

class CDialogIoSetup : public PageBase {
  public:
    CDialogIoSetup();

    void RefreshPage();
    void StorePage();

  protected:
    void OnPageShown() override;
};

extern CDialogIoSetup g_DialogIoSetup;
