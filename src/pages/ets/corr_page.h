#pragma once
// The ETS axis correction page. For now the window with its hooks; its controls come with the page's own
// work.
#include "app/page_base.h"

class CCorrDlg : public PageBase {
  public:
    CCorrDlg();

    void RefreshPage(int);
    void StoreTempCompPage();

  protected:
    void OnPageShown() override;
};

extern CCorrDlg g_CorrDlg;
