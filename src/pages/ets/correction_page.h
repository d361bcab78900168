#pragma once
// The 1D correction acquisition page. For now the window with its hooks; its controls come with the page's
// own work.
#include "app/page_base.h"

class CDialogCorrection : public PageBase {
  public:
    CDialogCorrection();

    void RefreshPage();
    void StorePage();

  protected:
    void OnPageShown() override;
};

extern CDialogCorrection g_DialogCorrection;
