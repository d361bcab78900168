/*
 * Moves numbers between dialog fields and settings values, and holds the small dialogs and menus
 * that pages share. Text becomes a number through WindowNumber, whose empty result either leaves a
 * stored value alone or makes the field checks refuse the action. Those checks stop at the first
 * bad field, show a warning and put the user back into it. The popup helper runs the chosen
 * command on the whole parameter image before it returns.
 */
#include "app/page_helpers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/format_text.h"
#include "core/number_input.h"
#include "platform/codepage.h"
#include "platform/ui/dialog.h"
#include "platform/ui/held_work.h"
#include "platform/ui/input.h"
#include "platform/ui/prompter.h"
#include "sync/load_save_page.h"
#include "texts/text_tables.h"

void FitComboDropWidth(ui::Dialog& dialog, int comboId) {
    dialog.fitDropWidth(comboId);
}

std::string TrimmedDouble(double value, int decimals, bool trim) {
    // A negative count of decimals works like its positive value, and more than 16 are cut to 16.
    const int places = std::min(std::abs(decimals), 16);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", places, value);
    std::string result(text);
    // The search for a point protects the zeros of a whole number: a value too long for the buffer
    // can lose its point, and trimming would then shorten its digits. Normally 2500 with 3
    // decimals goes from "2500.000" to "2500." and then to "2500".
    if (trim && places > 0 && result.find('.') != std::string::npos) {
        result.erase(result.find_last_not_of('0') + 1);
        if (result.back() == '.') result.pop_back();
    }
    // A small negative value can round to nothing: -0.0004 with 3 decimals is trimmed from
    // "-0.000" to "-0" and ends as "0". Untrimmed, "-0.000" keeps its sign.
    if (result == "-0") result = "0";
    return result.substr(0, 31);
}

void FormatTrimmedDouble(ui::Dialog& dialog, int id, double value, int decimals, bool trim) {
    dialog.setItemText(id, TrimmedDouble(value, decimals, trim));
}

// This has no separate result for text that holds no number; use WindowNumber where that must be
// told apart.
double ParseWindowDouble(const ui::Dialog& dialog, int id) {
    std::string text = dialog.itemText(id).substr(0, 31);
    return ParseDecimal(text);
}

std::optional<double> WindowNumber(const ui::Dialog& dialog, int id) {
    return ParseNumber(dialog.itemText(id));
}

void StoreWindowNumber(const ui::Dialog& dialog, int id, double& value) {
    if (const std::optional<double> number = WindowNumber(dialog, id)) value = *number;
}

void StoreWindowNumber(const ui::Dialog& dialog, int id, int& value) {
    if (const std::optional<double> number = WindowNumber(dialog, id)) value = RoundToInt(*number);
}

void StoreWindowTruncated(const ui::Dialog& dialog, int id, int& value) {
    // A field with 2.7 stores 2 here, where the integer StoreWindowNumber rounds it to 3.
    if (const std::optional<double> number = WindowNumber(dialog, id)) value = TruncateToInt(*number);
}

bool FieldsHoldNumbers(ui::Dialog& dialog, std::initializer_list<int> ids) {
    return FieldsHoldNumbers(dialog, std::span<const int>(ids.begin(), ids.size()));
}

namespace {

// A bound as the refusal names it: whole numbers without decimals.
std::string BoundText(double value) {
    // This prints the default limit as 1000000000000000, which %g would turn into "1e+15"; a bound
    // such as 0.5 takes the %g path.
    if (value == std::trunc(value) && std::fabs(value) < 1e16) return FormatText("%.0f", value);
    return FormatText("%g", value);
}

void RefuseOutOfRange(ui::Dialog& dialog, int id, double lowest, double highest) {
    const std::string name = dialog.itemCaption(id);
    // The text table entry must take four strings in this order: field name, typed text, lowest
    // and highest bound. A field without a caption gets the general name from the table.
    ui::MessageRequest box;
    box.text =
        FormatText(g_TextNumberFields[2], (name.empty() ? std::string(g_TextNumberFields[1]) : name).c_str(),
                   cp1252::truncateChars(dialog.itemText(id), 31).c_str(), BoundText(lowest).c_str(),
                   BoundText(highest).c_str());
    box.caption = "Kelvane";
    box.icon = ui::Icon::Warning;
    ui::prompter().messageBox(box);
    dialog.setItemFocus(id);
    dialog.selectAllText(id);
}

}  // namespace

void SetPositionRange(ui::Dialog& dialog, int id) {
    // Set this before the field is checked, otherwise the wider default range applies.
    dialog.setNumberRange(id, -kPositionFieldLimit, kPositionFieldLimit);
}

bool FieldsHoldNumbers(ui::Dialog& dialog, std::span<const int> ids) {
    for (int id : ids) {
        const std::optional<double> number = WindowNumber(dialog, id);
        if (!number) {
            RefuseNumberField(dialog, id);
            return false;
        }
        const auto [lowest, highest] =
            dialog.numberRange(id).value_or(std::pair(-kNumberFieldLimit, kNumberFieldLimit));
        // Both bounds are allowed values: a position field accepts 1000000000 and refuses
        // 1000000001.
        if (*number < lowest || *number > highest) {
            RefuseOutOfRange(dialog, id, lowest, highest);
            return false;
        }
    }
    return true;
}

bool ReachableFieldsHoldNumbers(ui::Dialog& dialog, std::span<const int> ids) {
    // The fields keep their given order, so the first bad one the user can reach is the one
    // refused. If none is reachable, the check passes.
    std::vector<int> reachable;
    for (int id : ids) {
        if (dialog.isItemShown(id) && dialog.isItemEnabled(id)) reachable.push_back(id);
    }
    return FieldsHoldNumbers(dialog, reachable);
}

void RefuseNumberField(ui::Dialog& dialog, int id) {
    ShowNotANumber(dialog.itemCaption(id), dialog.itemText(id));
    // Selecting the whole text lets the next typing replace the refused entry.
    dialog.setItemFocus(id);
    dialog.selectAllText(id);
}

void ShowNotANumber(const std::string& name, const std::string& text) {
    const std::string shown = name.empty() ? std::string(g_TextNumberFields[1]) : name;
    ui::MessageRequest box;
    box.text = FormatText(g_TextNumberFields[0], shown.c_str(), cp1252::truncateChars(text, 31).c_str());
    box.caption = "Kelvane";
    box.icon = ui::Icon::Warning;
    ui::prompter().messageBox(box);
}

std::string TwoLineCaption(const std::string& text) {
    if (text.find('\n') != std::string::npos) return text;
    const double middle = static_cast<double>(text.size()) / 2.0;
    std::size_t best = std::string::npos;
    for (std::size_t i = text.find(' '); i != std::string::npos; i = text.find(' ', i + 1)) {
        // The strict comparison keeps the earlier of two equally near blanks. "Read from
        // Controller" has 20 characters and its middle at 10; the blank at 9 is nearer than the
        // one at 4 and becomes the break.
        if (best == std::string::npos ||
            std::abs(static_cast<double>(i) - middle) < std::abs(static_cast<double>(best) - middle))
            best = i;
    }
    std::string caption = text;
    if (best != std::string::npos) caption[best] = '\n';
    return caption;
}

void RunImageMenuCommand(int command, int readId, int sendId, int storeId) {
    if (command == readId) g_DialogLoadSave.ReadFromController();
    if (command == sendId) g_DialogLoadSave.WriteToController();
    if (command == storeId) g_DialogLoadSave.StoreInController(1, 1);
}

int RunSetupPagePopup() {
    ui::PopupRequest menu;
    menu.items = {
        {ID_PAGEMENU_READ, g_TextLoadSave[4]},
        {ID_PAGEMENU_SEND, g_TextLoadSave[5]},
        {ID_PAGEMENU_STORE, g_TextLoadSave[6]},
        {kPageMenuCancel, g_TextMain[7]},
    };
    const QPoint at = ui::cursorPos();
    menu.x = at.x();
    menu.y = at.y();
    const int chosen = ui::prompter().popupMenu(menu);
    // The command has already been carried out when the caller gets its id, so handing the result
    // to RunImageMenuCommand again would repeat it. Cancel and 0 match none of the three ids.
    RunImageMenuCommand(chosen, ID_PAGEMENU_READ, ID_PAGEMENU_SEND, ID_PAGEMENU_STORE);
    return chosen;
}

void PauseServing(int ms) {
    // Queued calls can change page state during the wait, so a caller should not rely on values it
    // read before it.
    ui::pauseHeld(std::chrono::milliseconds(ms));
}
