/*
 * Moves data between records and controls around the page's life: the records fill the controls on
 * showing, and the controls are stored on hiding and before the right-click menu opens. What a
 * command does is left to the derived page.
 */
#include "pages/axis/setup_page_base.h"

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "platform/ui/input.h"
#include "platform/ui/prompter.h"
#include "texts/text_tables.h"

void SetupPageBase::MapRightButton() {
    Window()->onMessage(ui::kMsgRButtonDown, [this](ui::WParam, ui::LParam) -> ui::MsgResult {
        OnRightButtonDown();
        return 0;
    });
}

void SetupPageBase::OnRightButtonDown() {
    StorePage();
    ui::PopupRequest menu;
    menu.items = {{ID_PAGEMENU_READ, g_TextLoadSave[4]},
                  {ID_PAGEMENU_SEND, g_TextLoadSave[5]},
                  {ID_PAGEMENU_STORE, g_TextLoadSave[6]},
                  {ID_PAGEMENU_CANCEL, g_TextClosedLoopEncoder[33]}};
    const QPoint at = ui::cursorPos();
    menu.x = at.x();
    menu.y = at.y();
    const int command = ui::prompter().popupMenu(menu);
    // Read replaces what the page shows; Send and Store take it and need numbers.
    if ((command == ID_PAGEMENU_SEND || command == ID_PAGEMENU_STORE) && !NumberFieldsReady()) return;
    // A dismissed menu and Cancel arrive here too, without the number check, so every
    // OnMenuCommand has to cope with 0 and ID_PAGEMENU_CANCEL.
    OnMenuCommand(command);
}

void SetupPageBase::OnPageShown() {
    m_pMainDlg->enableItem(IDC_STOP, false);
    RefreshPage();
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll | kPanelRead | kPanelSend | kPanelStore, kDisplayHidden);
}

void SetupPageBase::OnPageHidden() {
    StorePage();
}
