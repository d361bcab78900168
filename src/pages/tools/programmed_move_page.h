#pragma once
// The empty page of the never shown Programmed Move node. For now the window with its hooks; its controls
// come with the page's own work.
#include "app/page_base.h"

class CDialog6 : public PageBase {
  public:
    CDialog6();

    void RefreshPage();

  protected:
    void OnPageShown() override;
};

extern CDialog6 g_Dialog6;
