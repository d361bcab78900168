#pragma once
// The encoder monitor page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

class CEncoderInfo : public PageBase {
  public:
    CEncoderInfo();

    void RefreshPage();
    void StorePage();
    // Unchecks the jog buttons of one axis or of all (axis < 0), sparing one control (0 for
    // none); with keep 0 also the Amp and Fast Osc boxes. Nothing to release until the
    // page's controls exist.
    void ReleaseJogButtons(int spare, int axis, int keep);
    int m_nTimer1 = 0;  // id of page timer 1 while it runs

  protected:
    void OnPageShown() override;
};

extern CEncoderInfo g_EncoderInfo;
