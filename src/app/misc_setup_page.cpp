/*
 * Shows the program's general settings on one page and writes the user's choices back to the
 * global settings. ShowSettings copies the globals into the controls and StoreSettings copies them
 * back, when the page is hidden and after certain choices; some controls write their own setting
 * as soon as they change. Language, colour, protocol level and Esc mode also have effects outside
 * the page, which are set off once the new value is stored. The controls must exist before either
 * copy runs, so both return early without a window.
 */
#include "app/misc_setup_page.h"

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "core/number_input.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "texts/text_tables.h"

CDialogMiscSetup g_DialogMiscSetup;

namespace {

using ui::ControlKind;
namespace st = ui::style;

// Controls the template leaves unnumbered.
constexpr int kIniFrame = -1;
// The axis letters count downwards, so A is kAxisLetterX - 3 = -5 and the next free number is -6.
constexpr int kAxisLetterX = -2;  // to -5 (A)
constexpr int kAccelUnit = -6;

constexpr unsigned kRight = st::AlignRight;
constexpr unsigned kCentre = st::AlignCenter;

// Controls with an empty caption here get their text, items or number later, in ShowSettings. The
// edit fields and units of the four axes have consecutive ids from X to A, which the loops over
// the axes rely on; their columns are 58 units apart.
constexpr ui::Control kControls[] = {
    {IDC_MISC_FRAME, ControlKind::GroupBox, "Kelvane", {4, 2, 348, 327}, 0},
    {IDC_MISC_DISPLAY_FRAME, ControlKind::GroupBox, "", {10, 12, 150, 50}, 0},
    {IDC_MISC_LANGUAGE_LABEL, ControlKind::Static, "", {17, 26, 62, 8}, 0},
    {IDC_MISC_LANGUAGE, ControlKind::ComboBox, "", {82, 24, 72, 80}, 0},
    {IDC_MISC_COLOR_LABEL, ControlKind::Static, "", {17, 43, 62, 8}, 0},
    {IDC_MISC_COLOR, ControlKind::ComboBox, "", {82, 41, 72, 80}, 0},
    {IDC_MISC_LIST_FRAME, ControlKind::GroupBox, "Position List File", {166, 12, 180, 50}, 0},
    {IDC_MISC_CSV_LABEL, ControlKind::Static, "", {173, 23, 166, 8}, 0},
    {IDC_MISC_CSV, ControlKind::ComboBox, "", {173, 32, 166, 80}, 0},
    {IDC_MISC_TIME_STAMP, ControlKind::CheckBox, "Include Time Stamp", {173, 49, 166, 10}, 0},
    {IDC_MISC_ENCODER_FRAME, ControlKind::GroupBox, "", {10, 66, 150, 108}, 0},
    {IDC_MISC_OSC_DATA_LABEL, ControlKind::Static, "Oscilloscope Data", {17, 78, 136, 8}, 0},
    {IDC_MISC_OSC_DATA, ControlKind::ComboBox, "", {17, 87, 136, 80}, 0},
    {IDC_MISC_OSC_COLOR_LABEL, ControlKind::Static, "", {17, 104, 136, 8}, 0},
    {IDC_MISC_OSC_COLOR, ControlKind::ComboBox, "", {17, 113, 136, 80}, 0},
    {IDC_MISC_OSC_DELAY_LABEL, ControlKind::Static, "Sampling Interval [ms]", {17, 133, 92, 8}, 0},
    {IDC_MISC_OSC_DELAY, ControlKind::ComboBox, "", {112, 131, 41, 80}, 0},
    {IDC_MISC_FAST_DELAY_LABEL, ControlKind::Static, "Fast Osc Interval [ms]", {17, 149, 92, 8}, 0},
    {IDC_MISC_FAST_DELAY, ControlKind::ComboBox, "", {112, 147, 41, 80}, 0},
    {IDC_MISC_REF_MARK, ControlKind::CheckBox, "Draw Ref. Mark", {17, 161, 136, 10}, 0},
    {IDC_MISC_PROTOCOL_FRAME, ControlKind::GroupBox, "", {166, 66, 180, 46}, 0},
    {IDC_MISC_CLEAR_PROT, ControlKind::CheckBox, "", {173, 78, 166, 10}, 0},
    {IDC_MISC_PROT_MODE_LABEL, ControlKind::Static, "Timestamp", {173, 95, 50, 8}, 0},
    {IDC_MISC_PROT_MODE, ControlKind::ComboBox, "", {226, 93, 113, 80}, 0},
    {IDC_MISC_COMMAND_FRAME, ControlKind::GroupBox, "", {166, 116, 180, 26}, 0},
    {IDC_MISC_KEEP_SENT, ControlKind::CheckBox, "", {173, 128, 168, 10}, 0},
    {kIniFrame, ControlKind::GroupBox, ".ini", {10, 178, 336, 24}, 0},
    {IDC_MISC_IGNORE_INI, ControlKind::CheckBox, "", {17, 189, 322, 10}, 0},
    {IDC_MISC_KEYS_FRAME, ControlKind::GroupBox, "", {10, 206, 336, 64}, 0},
    {IDC_MISC_ESC_LABEL, ControlKind::Static, "ESC Key Mode", {17, 217, 60, 8}, 0},
    {IDC_MISC_ESC_MODE, ControlKind::ComboBox, "", {80, 215, 259, 80}, 0},
    {IDC_MISC_DETECT_LABEL, ControlKind::Static, "", {17, 233, 126, 8}, 0},
    {IDC_MISC_DETECT, ControlKind::ComboBox, "", {146, 231, 140, 80}, 0},
    {IDC_MISC_LEFT_HAND,
     ControlKind::CheckBox,
     "Cursor-Joystick left hand control (a/d, w/s, r/f)",
     {17, 246, 250, 10},
     0},
    {IDC_MISC_OLD_COM, ControlKind::CheckBox, "", {17, 257, 150, 10}, 0},
    {IDC_MISC_ABORT_MOVE, ControlKind::CheckBox, "Abort Move on Dialog Change", {175, 257, 164, 10}, 0},
    {IDC_MISC_LIMITS_FRAME, ControlKind::GroupBox, "", {10, 274, 336, 52}, 0},
    {kAxisLetterX, ControlKind::Static, "X", {104, 285, 32, 8}, kCentre},
    {kAxisLetterX - 1, ControlKind::Static, "Y", {162, 285, 32, 8}, kCentre},
    {kAxisLetterX - 2, ControlKind::Static, "Z", {220, 285, 32, 8}, kCentre},
    {kAxisLetterX - 3, ControlKind::Static, "A", {278, 285, 32, 8}, kCentre},
    {IDC_MISC_VMAX_LABEL, ControlKind::Static, "", {17, 297, 86, 8}, 0},
    {IDC_MISC_VMAX_X, ControlKind::Edit, "", {104, 295, 32, 12}, kRight},
    {IDC_MISC_VMAX_X + 1, ControlKind::Edit, "", {162, 295, 32, 12}, kRight},
    {IDC_MISC_VMAX_X + 2, ControlKind::Edit, "", {220, 295, 32, 12}, kRight},
    {IDC_MISC_VMAX_X + 3, ControlKind::Edit, "", {278, 295, 32, 12}, kRight},
    {IDC_MISC_VMAX_UNIT_X, ControlKind::Static, "mm/s", {138, 297, 20, 8}, 0},
    {IDC_MISC_VMAX_UNIT_X + 1, ControlKind::Static, "mm/s", {196, 297, 20, 8}, 0},
    {IDC_MISC_VMAX_UNIT_X + 2, ControlKind::Static, "mm/s", {254, 297, 20, 8}, 0},
    {IDC_MISC_VMAX_UNIT_X + 3, ControlKind::Static, "mm/s", {312, 297, 20, 8}, 0},
    {IDC_MISC_AMAX_LABEL, ControlKind::Static, "", {17, 312, 86, 8}, 0},
    {IDC_MISC_AMAX_X, ControlKind::Edit, "", {104, 310, 32, 12}, kRight},
    {IDC_MISC_AMAX_X + 1, ControlKind::Edit, "", {162, 310, 32, 12}, kRight},
    {IDC_MISC_AMAX_X + 2, ControlKind::Edit, "", {220, 310, 32, 12}, kRight},
    {IDC_MISC_AMAX_X + 3, ControlKind::Edit, "", {278, 310, 32, 12}, kRight},
    {kAccelUnit, ControlKind::Static, "m/s\u00b2", {312, 312, 20, 8}, 0},
};

// Items the template gives these lists; they read the same in every language.
constexpr const char* kOscDataItems[] = {"RAW ADC Data (Default)", "Compensated MR Signals"};
// The item's text is the value here, not its index: StoreSettings converts the text to a number.
// The order can therefore change without altering stored settings.
constexpr const char* kOscDelayItems[] = {"200", "100", "50"};
constexpr const char* kFastDelayItems[] = {"10", "20", "50", "100"};
// The item's index is the stored mode, so the order must match the numbers in the texts.
constexpr const char* kEscModeItems[] = {"0 = Not used by Kelvane",
                                         "1 = Use ESC Key for STOP in Kelvane Window only",
                                         "2 = Reserve ESC key for STOP exclusively from Windows (default)"};
// The stored mode is the index plus one: the first item is mode 1.
constexpr const char* kProtModeItems[] = {"1: PC Time (default)", "2: Time Difference", "3: No Timestamp"};

// Texts of the frames, labels and boxes by their text table entries.
struct ControlText {
    int id;
    // A function rather than a stored pointer, so that each ShowSettings reads the table's current
    // entry and a language change reaches the captions.
    const char* (*text)();
};

constexpr ControlText kTexts[] = {
    {IDC_MISC_DISPLAY_FRAME, [] { return g_TextMisc[3]; }},
    {IDC_MISC_LANGUAGE_LABEL, [] { return g_TextMisc[4]; }},
    {IDC_MISC_COLOR_LABEL, [] { return g_TextMisc[5]; }},
    {IDC_MISC_CSV_LABEL, [] { return g_TextMisc[20]; }},
    {IDC_MISC_COMMAND_FRAME, [] { return g_TextTerminal[0]; }},
    {IDC_MISC_KEEP_SENT, [] { return g_TextMisc[24]; }},
    {IDC_MISC_IGNORE_INI, [] { return g_TextMisc[23]; }},
    {IDC_MISC_ENCODER_FRAME, [] { return g_TextMisc[9]; }},
    {IDC_MISC_OSC_COLOR_LABEL, [] { return g_TextMisc[10]; }},
    {IDC_MISC_DETECT_LABEL, [] { return g_TextMisc[28]; }},
    {IDC_MISC_OLD_COM, [] { return g_TextMisc[25]; }},
    {IDC_MISC_PROTOCOL_FRAME, [] { return g_TextMisc[26]; }},
    {IDC_MISC_CLEAR_PROT, [] { return g_TextMisc[27]; }},
    {IDC_MISC_LIMITS_FRAME, [] { return g_TextAxisSetup[77]; }},
    {IDC_MISC_VMAX_LABEL, [] { return g_TextAxisSetup[78]; }},
    {IDC_MISC_AMAX_LABEL, [] { return g_TextAxisSetup[79]; }},
};

// Check boxes stored as 1 or 0 when the page is stored or the box is clicked.
struct FlagBox {
    int id;
    // Bound to the global setting itself, so writing through the table changes the setting
    // directly.
    int& setting;
};

FlagBox kFlagBoxes[] = {
    {IDC_MISC_REF_MARK, g_EncoderInfoSettings.DrawRefMark},
    {IDC_MISC_OLD_COM, g_Settings.OldComDetectMethod},
    {IDC_MISC_CLEAR_PROT, g_Settings.ClearProt},
    {IDC_MISC_ABORT_MOVE, g_Settings.AbortOnDlgChange},
    {IDC_MISC_LEFT_HAND, g_Settings.LeftHandCursor},
};

// Text beyond 63 characters is cut off. With "%.3f" a value of 12.5 becomes "12.500".
std::string Printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

CDialogMiscSetup::CDialogMiscSetup() : PageBase(213) {}

void CDialogMiscSetup::OnInitDialog() {
    ui::Page* wnd = Window();
    wnd->setSizeDlu(356, 331);
    wnd->createControls(kControls);
    // Only lists with fixed texts are filled here, once. The translated lists are refilled by
    // every ShowSettings.
    const std::pair<int, std::span<const char* const>> templateLists[] = {
        {IDC_MISC_OSC_DATA, kOscDataItems},     {IDC_MISC_OSC_DELAY, kOscDelayItems},
        {IDC_MISC_FAST_DELAY, kFastDelayItems}, {IDC_MISC_ESC_MODE, kEscModeItems},
        {IDC_MISC_PROT_MODE, kProtModeItems},
    };
    for (const auto& [id, items] : templateLists) {
        for (const char* item : items) wnd->addString(id, item);
    }
    ConnectNotifications();
    // Comes last, because it selects items in the lists filled above.
    ShowSettings();
}

// The CSV format, time stamp, oscilloscope data, protocol mode, Esc mode and axis limits have no
// handler of their own. A change to them takes effect with the next StoreSettings, at the latest
// when the page is hidden.
void CDialogMiscSetup::ConnectNotifications() {
    ui::Page* wnd = Window();
    wnd->onNotify(IDC_MISC_LANGUAGE, ui::Notify::SelEndOk, [this] { OnLanguageChosen(); });
    wnd->onNotify(IDC_MISC_COLOR, ui::Notify::SelEndOk, [this] { OnColorChosen(); });
    for (int id : {IDC_MISC_OSC_COLOR, IDC_MISC_FAST_DELAY, IDC_MISC_OSC_DELAY})
        wnd->onNotify(id, ui::Notify::SelEndOk, [this] { StoreSettings(); });
    wnd->onNotify(IDC_MISC_DETECT, ui::Notify::SelChange, [wnd] {
        // A negative index means that nothing is selected, and the setting then keeps its value.
        if (wnd->curSel(IDC_MISC_DETECT) >= 0) g_Settings.DetectCtrlChange = wnd->curSel(IDC_MISC_DETECT);
    });
    // This box and the one for sent data are written only by their click handlers; StoreSettings
    // leaves both alone.
    wnd->onNotify(IDC_MISC_IGNORE_INI, ui::Notify::Clicked, [wnd] {
        g_Settings.IgnoreIniKelvaneSettings = wnd->isChecked(IDC_MISC_IGNORE_INI) ? 1 : 0;
    });
    wnd->onNotify(IDC_MISC_KEEP_SENT, ui::Notify::Clicked,
                  [wnd] { g_TerminalSettings.KeepSentData = wnd->isChecked(IDC_MISC_KEEP_SENT) ? 1 : 0; });
    for (FlagBox& box : kFlagBoxes) {
        // The reference mark box gets its own handler below, which stores the whole page.
        if (box.id == IDC_MISC_REF_MARK) continue;
        // Capturing the entry by reference is sound because the table is static and outlives the
        // loop and the page's window.
        wnd->onNotify(box.id, ui::Notify::Clicked,
                      [wnd, &box] { box.setting = wnd->isChecked(box.id) ? 1 : 0; });
    }
    wnd->onNotify(IDC_MISC_REF_MARK, ui::Notify::Clicked, [this] { StoreSettings(); });
}

void CDialogMiscSetup::ShowSettings() {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    // The numbers are the first text entry and the count: the languages are entries 0 to 2, the
    // colours 6 to 8. The order of the texts must follow the setting's values.
    FillTextList(IDC_MISC_LANGUAGE, 0, 3, g_Language);
    FillTextList(IDC_MISC_COLOR, 6, 3, g_Settings.UseColor);
    FillTextList(IDC_MISC_CSV, 21, 2, g_Settings.CsvFormat);
    FillTextList(IDC_MISC_DETECT, 29, 3, g_Settings.DetectCtrlChange);
    FillTextList(IDC_MISC_OSC_COLOR, 11, 2, g_EncoderInfoSettings.OscColor);
    for (const ControlText& t : kTexts) wnd->setItemText(t.id, t.text());
    wnd->check(IDC_MISC_TIME_STAMP, g_Settings.TimeStamp != 0);
    for (const FlagBox& box : kFlagBoxes) wnd->check(box.id, box.setting != 0);
    wnd->check(IDC_MISC_KEEP_SENT, g_TerminalSettings.KeepSentData != 0);
    wnd->check(IDC_MISC_IGNORE_INI, g_Settings.IgnoreIniKelvaneSettings != 0);
    SelectInterval(IDC_MISC_FAST_DELAY, g_EncoderInfoSettings.FastOscDelay);
    SelectInterval(IDC_MISC_OSC_DELAY, g_EncoderInfoSettings.DefaultOscDelay);
    wnd->setCurSel(IDC_MISC_OSC_DATA, g_EncoderInfoSettings.OscData);
    // Mode 1 selects item 0. StoreProtocolMode adds the one back.
    wnd->setCurSel(IDC_MISC_PROT_MODE, g_Settings.ProtMode - 1);
    wnd->setCurSel(IDC_MISC_ESC_MODE, g_Settings.ESCkeyMode);
    for (int axis = 0; axis < 4; ++axis) {
        wnd->setItemText(IDC_MISC_VMAX_X + axis, Printed("%.3f", g_AxisParams[axis].VMax));
        wnd->setItemText(IDC_MISC_AMAX_X + axis, Printed("%.2f", g_AxisParams[axis].AMax));
    }
    // Runs after the lists are filled, since SelectInterval may have added an item.
    for (int id :
         {IDC_MISC_LANGUAGE, IDC_MISC_COLOR, IDC_MISC_CSV, IDC_MISC_DETECT, IDC_MISC_OSC_COLOR,
          IDC_MISC_FAST_DELAY, IDC_MISC_OSC_DELAY, IDC_MISC_OSC_DATA, IDC_MISC_PROT_MODE, IDC_MISC_ESC_MODE})
        FitComboDropWidth(*wnd, id);
}

// A list of consecutive entries of the settings texts, its item index the setting.
void CDialogMiscSetup::FillTextList(int id, int first, int count, int selected) {
    ui::Page* wnd = Window();
    // ShowSettings runs again on every visit and refresh; without clearing, the items would pile
    // up.
    wnd->resetContent(id);
    for (int i = 0; i < count; ++i) wnd->addString(id, g_TextMisc[static_cast<std::size_t>(first + i)]);
    wnd->setCurSel(id, selected);
}

// An interval from a settings file that the list lacks is added, so that it shows and stays.
void CDialogMiscSetup::SelectInterval(int id, int value) {
    ui::Page* wnd = Window();
    const std::string text = std::to_string(value);
    // The whole text has to match, so 10 does not select "100". A value of 75 is not in the list,
    // is appended and selected, and is found on the next call, so it is not added twice.
    int index = wnd->findStringExact(id, text);
    if (index < 0) index = wnd->addString(id, text);
    wnd->setCurSel(id, index);
}

// Writes the whole page, not just the control that changed, so pending edits in other fields are
// stored too.
void CDialogMiscSetup::StoreSettings() {
    if (!WindowExists()) return;
    const ui::Page* wnd = Window();
    // These keep their value while nothing is selected.
    const std::pair<int, int&> chosen[] = {{IDC_MISC_LANGUAGE, g_Language},
                                           {IDC_MISC_COLOR, g_Settings.UseColor},
                                           {IDC_MISC_CSV, g_Settings.CsvFormat},
                                           {IDC_MISC_DETECT, g_Settings.DetectCtrlChange}};
    for (const auto& [id, setting] : chosen) {
        if (wnd->curSel(id) >= 0) setting = wnd->curSel(id);
    }
    g_EncoderInfoSettings.OscColor = wnd->curSel(IDC_MISC_OSC_COLOR);
    g_EncoderInfoSettings.OscData = wnd->curSel(IDC_MISC_OSC_DATA);
    // Without a selection there may be no number to convert, and atoi would turn an empty text
    // into an interval of 0.
    if (wnd->curSel(IDC_MISC_FAST_DELAY) >= 0)
        g_EncoderInfoSettings.FastOscDelay = std::atoi(wnd->itemText(IDC_MISC_FAST_DELAY).c_str());
    if (wnd->curSel(IDC_MISC_OSC_DELAY) >= 0)
        g_EncoderInfoSettings.DefaultOscDelay = std::atoi(wnd->itemText(IDC_MISC_OSC_DELAY).c_str());
    g_Settings.TimeStamp = wnd->isChecked(IDC_MISC_TIME_STAMP) ? 1 : 0;
    for (FlagBox& box : kFlagBoxes) box.setting = wnd->isChecked(box.id) ? 1 : 0;
    // This and the Esc mode have their own steps because they compare the new value with the
    // stored one; setting either beforehand would hide the change.
    StoreProtocolMode();
    // A field that holds no number keeps its limit.
    for (int axis = 0; axis < 4; ++axis) {
        StoreWindowNumber(*wnd, IDC_MISC_VMAX_X + axis, g_AxisParams[axis].VMax);
        StoreWindowNumber(*wnd, IDC_MISC_AMAX_X + axis, g_AxisParams[axis].AMax);
    }
    StoreEscKeyMode();
}

// A new level reaches the driver's protocol window at once while it is shown.
void CDialogMiscSetup::StoreProtocolMode() {
    // Indexes 0 to 2 become modes 1 to 3. An index of -1 gives 0, which equals a stored mode of 0
    // and so changes nothing.
    const int mode = Window()->curSel(IDC_MISC_PROT_MODE) + 1;
    if (mode == g_Settings.ProtMode) return;
    g_Settings.ProtMode = mode;
    // Without a driver, a connection or a shown protocol window only the setting changes.
    if (g_Driver != nullptr && g_Connected != 0 && g_ShowProtocolWindow != 0)
        g_Driver->TVQ_SetShowProt(ProtocolWindowLevel(mode));
}

void CDialogMiscSetup::StoreEscKeyMode() {
    const int mode = Window()->curSel(IDC_MISC_ESC_MODE);
    // An unchanged mode returns here, so the hot key is not registered again each time the page is
    // stored.
    if (mode == g_Settings.ESCkeyMode) return;
    g_Settings.ESCkeyMode = mode;
    // The call takes no mode, so the new one has to be stored before it.
    m_pMainDlg->RegisterEscHotKey();
}

void CDialogMiscSetup::OnLanguageChosen() {
    // Stores first, so that the refresh already works with the new language, as the Alt+L shortcut
    // does.
    StoreSettings();
    m_pMainDlg->RefreshAll(0, 0);
}

void CDialogMiscSetup::OnColorChosen() {
    // Choosing the current colour again does nothing. The test must come before StoreSettings,
    // which overwrites the value it compares with.
    if (Window()->curSel(IDC_MISC_COLOR) == g_Settings.UseColor) return;
    StoreSettings();
    m_pMainDlg->RefreshAll(0, 0);
    m_pMainDlg->update();
    if (g_Driver == nullptr || g_Connected == 0 || g_ShowProtocolWindow == 0) return;
    // The level is sent again even if the protocol mode is unchanged. A stored mode of 0 or less
    // is sent as mode 1, without altering the setting.
    g_Driver->TVQ_SetShowProt(ProtocolWindowLevel(g_Settings.ProtMode <= 0 ? 1 : g_Settings.ProtMode));
}

void CDialogMiscSetup::OnPageShown() {
    m_pMainDlg->SetSidePanel(kPanelUncheckAll, kDisplayHidden);
    // The STOP button is disabled while this page is shown; leaving the page does not enable it
    // again here.
    m_pMainDlg->enableItem(IDC_STOP, false);
    // Reads the globals afresh, because shortcuts or a settings file may have changed them while
    // the page was hidden.
    ShowSettings();
    g_PollState = 0;
}

void CDialogMiscSetup::OnPageHidden() {
    // For the axis limits this is often the only moment of storing, since typing in their fields
    // triggers nothing.
    StoreSettings();
}
