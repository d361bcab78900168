#pragma once
// What the setup pages that only edit records share: they refresh when shown, store when
// hidden, offer Read, Send and Store on the side panel, and the same three in a menu on
// the right mouse button, after taking the controls into the records.
#include "app/page_base.h"

class SetupPageBase : public PageBase {
  public:
    using PageBase::PageBase;

    // The commands of the menu.
    enum PageMenuCommand : int {
        ID_PAGEMENU_CANCEL = 32808,
        ID_PAGEMENU_READ = 32809,
        ID_PAGEMENU_SEND = 32810,
        ID_PAGEMENU_STORE = 32811,
    };

    // Records into controls, and controls into records.
    virtual void RefreshPage() = 0;
    virtual void StorePage() = 0;

    // The right-click menu: the records are taken from the controls first.
    void OnRightButtonDown();

  protected:
    // Maps the right mouse button; the pages call it from their OnInitDialog.
    void MapRightButton();
    // What the chosen menu command does (0 when the menu was dismissed).
    virtual void OnMenuCommand(int command) = 0;

    void OnPageShown() override;
    void OnPageHidden() override;
};
