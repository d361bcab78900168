#pragma once
// The slide loader page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

class CDialogPallora : public PageBase {
  public:
    CDialogPallora();

    void RefreshPage();
    void StorePage();
    // Reads the loader's parameter set; until it exists nothing fails.
    int ReadLoaderParameters(int quiet);

  protected:
    void OnPageShown() override;
};

extern CDialogPallora g_DialogPallora;
