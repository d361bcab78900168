#pragma once
// The ETS piezo values page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

class CDialogEts4 : public PageBase {
  public:
    CDialogEts4();

    void RefreshPage(int);

  protected:
    void OnPageShown() override;
};

extern CDialogEts4 g_DialogEts4;
