#pragma once
// The absolute encoder page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

class CDialogAbsEncoder : public PageBase {
  public:
    CDialogAbsEncoder();

    void RefreshPage();
    void StorePage();

  protected:
    void OnPageShown() override;
};

extern CDialogAbsEncoder g_DialogAbsEncoder;
