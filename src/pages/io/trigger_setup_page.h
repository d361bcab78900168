#pragma once
// The trigger page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

class CDialogTriggerSetup : public PageBase {
  public:
    CDialogTriggerSetup();

    void RefreshPage();
    void StorePage();

  protected:
    void OnPageShown() override;
};

extern CDialogTriggerSetup g_DialogTriggerSetup;
