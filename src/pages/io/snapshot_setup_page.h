#pragma once
// The snapshot page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

class CDialogSnapshotSetup : public PageBase {
  public:
    CDialogSnapshotSetup();

    void RefreshPage();
    void StorePage();

  protected:
    void OnPageShown() override;
};

extern CDialogSnapshotSetup g_DialogSnapshotSetup;
