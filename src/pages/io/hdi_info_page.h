#pragma once
// The input-device diagnosis page. For now the window with its hooks; its controls come with the page's own
// work.
#include "app/page_base.h"

class CHdiInfo : public PageBase {
  public:
    CHdiInfo();

    void ResetHdiInfoPage();
    int m_nTimer1 = 0;  // id of page timer 1 while it runs

  protected:
    void OnPageShown() override;
};

extern CHdiInfo g_HdiInfo;
