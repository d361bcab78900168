#pragma once
// What the two module setup pages share: Read, Send and Store on the side panel and in
// the right-click menu run the module transfer, and a green or red picture on the page
// shows how it went.
#include "pages/axis/setup_page_base.h"

enum OvraSetupControl : int {
    IDC_OVRA_RESULT_TEXT = 1906,
    IDC_OVRA_RESULT_PICTURE = 1907,
};

class OvraSetupBase : public SetupPageBase {
  public:
    using SetupPageBase::SetupPageBase;

  protected:
    // The result picture and text, and the right mouse button; from OnInitDialog.
    void InitResultAndMenu();
    void ClearResult();

    void OnMenuCommand(int command) override;
    void OnPageRead() override;
    void OnPageSend() override;
    void OnPageStore() override;

  private:
    // The module transfer behind each command, and its result on the page.
    void RunRead();
    void RunSend();
    void RunStore();
    void ShowResult(bool ok);
};
