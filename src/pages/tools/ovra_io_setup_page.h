#pragma once
// The Ovra module I/O page. For now the window with its hooks; its controls come with the page's own work.
#include "app/page_base.h"

class CDialogOvraIoSetup : public PageBase {
  public:
    CDialogOvraIoSetup();

    void RefreshPage();
    void StorePage();

  protected:
    void OnPageShown() override;
};

extern CDialogOvraIoSetup g_DialogOvraIoSetup;
