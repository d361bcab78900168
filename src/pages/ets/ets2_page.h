#pragma once
// The ETS descriptor page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

class CDialogEts2 : public PageBase {
  public:
    CDialogEts2();

    void RefreshPage(int);

  protected:
    void OnPageShown() override;
};

extern CDialogEts2 g_DialogEts2;
