#pragma once
// The Manual Move page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

// The centre-move button, whose caption the worker sets while it refuses the move.
inline constexpr int IDC_MOVE_TO_CENTER = 1045;

class CDialog1 : public PageBase {
  public:
    CDialog1();

    void RefreshPage();
    // The end of a calibration or range measure run.
    void OnCalRmFinished(int done);

    int m_nDisplayCache = -1;  // reset at every page switch

  protected:
    void OnPageShown() override;
};

extern CDialog1 g_Dialog1;
