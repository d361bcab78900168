#pragma once
// The oscilloscope page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

class CDialogScope : public PageBase {
  public:
    CDialogScope();

    void RefreshPage();
    void StorePage();

  protected:
    void OnPageShown() override;
};

extern CDialogScope g_DialogScope;
