#pragma once
// The Info page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

class CDialogInfo : public PageBase {
  public:
    CDialogInfo();

    void RefreshInfo();

  protected:
    void OnPageShown() override;
};

extern CDialogInfo g_DialogInfo;
