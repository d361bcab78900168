#pragma once
// The ETS editor page. For now the window with its hooks; its controls come with the page's own work.
#include <string>

#include "app/page_base.h"

class CDialogEts : public PageBase {
  public:
    CDialogEts();

    void RefreshPage(int);
    // Reads an .ets file into the slot's stage memory image; nonzero when it was read.
    // Reads nothing until the .ets format is built.
    int ReadEtsFile(const std::string& path, int slot);

  protected:
    void OnPageShown() override;
};

extern CDialogEts g_DialogEts;
