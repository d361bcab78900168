#pragma once
// The I/O 1 port card page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

class CDialogIoCardSetup : public PageBase {
  public:
    CDialogIoCardSetup();

    void RefreshPage();
    void StorePage();

  protected:
    void OnPageShown() override;
};

extern CDialogIoCardSetup g_DialogIoCardSetup;
