#pragma once
// The right-click menu of the setup pages: read, send, store, or nothing.

enum PageMenuCommand : int {
    ID_PAGEMENU_CANCEL = 32808,
    ID_PAGEMENU_READ = 32809,
    ID_PAGEMENU_SEND = 32810,
    ID_PAGEMENU_STORE = 32811,
};

// Shows the menu at the mouse pointer; the chosen command, 0 when it was dismissed.
int ChoosePageMenuCommand();
