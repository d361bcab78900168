#pragma once
// The encoder monitor page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

class CEncoderInfo : public PageBase {
  public:
    CEncoderInfo();

    void RefreshPage();
    void StorePage();
    int m_nTimer1 = 0;  // id of page timer 1 while it runs

  protected:
    void OnPageShown() override;
};

extern CEncoderInfo g_EncoderInfo;
