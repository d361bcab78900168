#pragma once
// The Synchronize Settings page. For now the window with its hooks; its controls come with the page's own
// work.
#include "app/page_base.h"

class CDialogLoadSave : public PageBase {
  public:
    CDialogLoadSave();

    void SetCaptions();

    // The ETS scan and the parameter read of the engines; until they exist both report
    // that nothing was read.
    int ScanEts(int scanAll, int quiet);
    int ReadParameters(int firstAxis, int lastAxis, int withEts);

  protected:
    void OnPageShown() override;
};

extern CDialogLoadSave g_DialogLoadSave;
