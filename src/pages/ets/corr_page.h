#pragma once
// The ETS axis correction page. For now the window with its hooks; its controls come with the page's own
// work.
#include <string>

#include "app/page_base.h"

class CCorrDlg : public PageBase {
  public:
    CCorrDlg();

    void RefreshPage(int);
    void StoreTempCompPage();
    // Imports a dropped .cor file when the page's import is enabled; nonzero when it ran.
    // Imports nothing until the correction files are built.
    int LoadDroppedFile(const std::string& path);

  protected:
    void OnPageShown() override;
};

extern CCorrDlg g_CorrDlg;
