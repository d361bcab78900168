#pragma once
// Small helpers the setup and monitor pages share.
#include <initializer_list>
#include <optional>
#include <span>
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

// The number a control's text holds (ParseNumber); nullopt when it holds none.
std::optional<double> WindowNumber(const ui::Dialog& dialog, int id);
// A page's store: the number a field holds into its value, rounded for an integer (held at
// the ends of the int range). A field that holds no number leaves the value as it was, so
// that text typed by mistake never becomes 0 in the image.
void StoreWindowNumber(const ui::Dialog& dialog, int id, double& value);
void StoreWindowNumber(const ui::Dialog& dialog, int id, int& value);
// The same for an integer whose fraction is cut off (toward zero).
void StoreWindowTruncated(const ui::Dialog& dialog, int id, int& value);

// The range of a number field that has none of its own (ui::Dialog::setNumberRange): no
// magnitude above 10^15, so that "1e999" or twenty nines never go out.
inline constexpr double kNumberFieldLimit = 1e15;
// The range of a field that holds a position or a distance in an axis unit: -10^9 to 10^9.
// Its value fits any command line of the controller with all its decimals, and a position
// counted in microsteps still fits the controller's 32-bit counts.
inline constexpr double kPositionFieldLimit = 1e9;
void SetPositionRange(ui::Dialog& dialog, int id);

// What an action checks before it reads number fields: true when each holds a number in
// its range. The first one that does not refuses the action: a message box names the
// field, quotes its text and, for a number out of range, gives the range; the field gets
// the focus with its text selected.
bool FieldsHoldNumbers(ui::Dialog& dialog, std::initializer_list<int> ids);
bool FieldsHoldNumbers(ui::Dialog& dialog, std::span<const int> ids);
// FieldsHoldNumbers for the fields the user can reach (shown and enabled); the others are
// no input of the user's and keep the value they stand for.
bool ReachableFieldsHoldNumbers(ui::Dialog& dialog, std::span<const int> ids);
// The refusal of FieldsHoldNumbers for one field that holds no number.
void RefuseNumberField(ui::Dialog& dialog, int id);
// Its message box for a value that is not a number, named by the caller.
void ShowNotANumber(const std::string& name, const std::string& text);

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
