#pragma once
// The closed-loop page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

class CDialogClosedLoopSetup : public PageBase {
  public:
    CDialogClosedLoopSetup();

    void RefreshPage();
    void StorePage();

  protected:
    void OnPageShown() override;
};

extern CDialogClosedLoopSetup g_DialogClosedLoopSetup;
