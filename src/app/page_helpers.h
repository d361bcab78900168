#pragma once
// Small helpers the setup and monitor pages share.
#include <string>

namespace ui {
class Dialog;
}

// Widens a combo box's drop-down list, whenever it drops, to its widest item in the
// control's font, plus twice the frame width and 4 pixels, plus a scroll bar's width when
// not all items fit at once.
void FitComboDropWidth(ui::Dialog& dialog, int comboId);

// The value with |decimals| decimals; with trim and at least one decimal, trailing zeros and
// then a bare trailing point are removed (2500.000 gives "2500", 0.250 gives "0.25").
std::string TrimmedDouble(double value, int decimals, bool trim);
// Sets a control's text to TrimmedDouble (at most 31 characters).
void FormatTrimmedDouble(ui::Dialog& dialog, int id, double value, int decimals, bool trim);

// A control's text (its first 31 characters) read as a decimal number, comma or point.
double ParseWindowDouble(const ui::Dialog& dialog, int id);

// A caption for the main window's two-line side-panel buttons: the blank nearest the
// middle of a one-line text becomes a line break ("Read from Controller" gives "Read
// from\nController"); a text with a line break or without a blank stays as it is.
std::string TwoLineCaption(const std::string& text);

// Commands of the right-click popup of the setup pages.
enum SetupPageMenu : int {
    ID_PAGEMENU_READ = 32805,
    ID_PAGEMENU_SEND = 32806,
    ID_PAGEMENU_STORE = 32807,
    kPageMenuCancel = 32808,  // "Cancel / do nothing"
};

// The right-click popup of the setup pages at the mouse pointer: "Read Controller",
// "Write to Controller", "Store in Controller" and "Cancel / do nothing" in the current
// language. The first three read, send or store (asking first) the whole parameter image.
// The chosen command; 0 when dismissed.
int RunSetupPagePopup();

// A setup page's menu command: the whole parameter image is read, sent or stored (asking
// first) when the command is the menu's read, send or store id; anything else does nothing.
void RunImageMenuCommand(int command, int readId, int sendId, int storeId);

// Pauses ms milliseconds on the user-interface thread, carrying out the calls other
// threads queue meanwhile (the worker's included), as the pages' short waits do. It is
// held work (platform/ui/held_work.h) and ends early once STOP aborted that work.
void PauseServing(int ms);
