#pragma once
// The Connect page. For now the window with its hooks; its controls come with the page's own work.
#include <string>

#include "app/page_base.h"

class CDialogConnect : public PageBase {
  public:
    CDialogConnect();

    void SetCaptions();

    // Start-up and shut-down call these; the connection itself comes with the page.
    void ScanComPorts();
    void SetPortField(const std::string& port);
    void AutoConnect();
    void Disconnect();
    int m_nTimer1 = 0;  // id of page timer 1 while it runs

  protected:
    void OnPageShown() override;
};

extern CDialogConnect g_DialogConnect;
