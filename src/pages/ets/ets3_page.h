#pragma once
// The ETS device functions page. For now the window with its hooks; its controls come with the page's own
// work.
#include "app/page_base.h"

class CDialogEts3 : public PageBase {
  public:
    CDialogEts3();

    void RefreshPage(int);

  protected:
    void OnPageShown() override;
};

extern CDialogEts3 g_DialogEts3;
