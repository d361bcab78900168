#pragma once
// The Position List page. For now the window with its hooks; its controls come with the page's own work.
#include <string>

#include "app/page_base.h"

// Push-like buttons STOP looks at: "Start" is down while a list run is active, and a press
// of "Cancel" ends the run at its next step.
inline constexpr int IDC_POSLIST_START = 1204;
inline constexpr int IDC_POSLIST_CANCEL = 1209;

class CDialog5 : public PageBase {
  public:
    CDialog5();

    void RefreshPage();
    void StorePage();
    // Fills the list from a .qpl or .csv file; nonzero when the file was read. Reads nothing
    // until the page's list exists.
    int LoadPositionListFile(const std::string& path);

  protected:
    void OnPageShown() override;
};

extern CDialog5 g_Dialog5;
