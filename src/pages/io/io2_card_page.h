#pragma once
// The multi I/O port card page. For now the window with its hooks; its controls come with the page's own
// work.
#include "app/page_base.h"

class CDialogIo2CardSetup : public PageBase {
  public:
    CDialogIo2CardSetup();

    void RefreshPage();
    void StorePage();

  protected:
    void OnPageShown() override;
};

extern CDialogIo2CardSetup g_DialogIo2CardSetup;
