#pragma once
// The Synchronize Settings page. For now the window with its hooks; its controls come with the page's own
// work.
#include "app/page_base.h"

class CDialogLoadSave : public PageBase {
  public:
    CDialogLoadSave();

    void SetCaptions();

  protected:
    void OnPageShown() override;
};

extern CDialogLoadSave g_DialogLoadSave;
