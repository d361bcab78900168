#pragma once
// The slide loader page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

class CDialogPallora : public PageBase {
  public:
    CDialogPallora();

    void RefreshPage();
    void StorePage();

  protected:
    void OnPageShown() override;
};

extern CDialogPallora g_DialogPallora;
