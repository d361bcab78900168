#pragma once
// The Meander page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

// Push-like buttons STOP looks at: "Start Meander" is down while a run is active, and a
// press of "Cancel Meander" ends the run at its next step.
inline constexpr int IDC_MEANDER_START = 1168;
inline constexpr int IDC_MEANDER_CANCEL = 1172;

class CDialog4 : public PageBase {
  public:
    CDialog4();

    void RefreshPage();
    void StorePage();

  protected:
    void OnPageShown() override;
};

extern CDialog4 g_Dialog4;
