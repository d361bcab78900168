#pragma once
// The ETS editor page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

class CDialogEts : public PageBase {
  public:
    CDialogEts();

    void RefreshPage(int);

  protected:
    void OnPageShown() override;
};

extern CDialogEts g_DialogEts;
