/*
 * Builds the loader's parameter page and decides from controller type, firmware version and
 * service state which fields and buttons can be used. The index n ties the page together: the same
 * number selects the row of control ids, the parameter, its label and its unit. ShowValues writes
 * g_LoaderParams into the fields and StorePage reads them back when the page is hidden.
 * RefreshPage overwrites the fields from the parameters, so typed input has to be stored before it
 * is called. The controls must be created before handlers are connected or the page is refreshed.
 */
#include "pages/tools/pallora_page.h"

#include <array>
#include <cstdio>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "core/ets_image.h"
#include "core/loader_params.h"
#include "core/number_input.h"
#include "core/settings.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "texts/text_tables.h"

CDialogPallora g_DialogPallora;

namespace {

using ui::ControlKind;
namespace style = ui::style;

// Layout in dialog units: rows 0 to 14 stand in the left column and the rest in the right one.
constexpr int kRowsLeft = 15;
constexpr int kRowPitch = 13;
constexpr int kFirstRowY = 17;
constexpr int kValueChars = 31;

// The types of the slide loader Pallora itself, which alone has the sensors and the
// manual adjust mode.
bool IsPalloraType(unsigned type) {
    return type == 0x1000004 || type == 0x1000100;
}

bool IsWideType(unsigned type) {
    // Tests bits 8 to 12: 0x1000100 and 0x9000100 pass, 0x1000004 does not.
    return (type & 0x1F00) != 0;
}

bool IsLoaderPairType(unsigned type) {
    // These two types get the parameters up to 28 through g_ReportedFirmwareVersion, whereas the
    // wide types are judged by g_FirmwareVersion.
    return type == 0x1000004 || type == 0x5000004;
}

// What the page shows for one controller type. labelSet selects the row of g_LoaderLabels and
// g_LoaderUnits, functionsEntry the caption in g_TextLoader.
struct LoaderVariant {
    unsigned type;
    int labelSet;
    const char* caption;
    int functionsEntry;
};

// Matched by the complete type number, not by single bits, so a new type needs its own line or
// gets the fallback.
constexpr LoaderVariant kVariants[] = {
    {0x1000004, 0, "Pallora", 6},      {0x1000100, 0, "Pallora", 6},      {0x3000004, 1, "Quenby", 7},
    {0x1000010, 2, "LindowLoader", 8}, {0x9000100, 3, "Brask-Loader", 6}, {0x5000004, 0, "Korvinel", 6},
    {0x15000100, 0, "Korvinel", 6},    {0x5000100, 0, "KRD", 6},
};
constexpr LoaderVariant kOtherVariant{0, 0, "Pallora", 6};

const LoaderVariant& CurrentVariant() {
    // The returned reference points into constant tables of static lifetime, so callers may keep
    // it.
    for (const LoaderVariant& v : kVariants) {
        if (v.type == g_ControllerType) return v;
    }
    return kOtherVariant;
}

// The controls of one parameter row in the page's two columns.
void AddRowControls(std::vector<ui::Control>& table, int n) {
    // Row 14 is the last on the left, at y = 17 + 14 * 13 = 199; row 15 starts the right column at
    // x = 184 and y = 17 again.
    const bool left = n < kRowsLeft;
    const int x = left ? 12 : 184;
    const int y = kFirstRowY + (left ? n : n - kRowsLeft) * kRowPitch;
    const LoaderRow& row = kLoaderRows[n];
    table.push_back({row.label, ControlKind::Static, "", {x, y + 2, 77, 9}, 0});
    // Rows 15 to 18 also get the Number style.
    table.push_back({row.edit,
                     ControlKind::Edit,
                     "",
                     {x + 78, y, 38, 12},
                     style::AlignRight | (n >= 15 && n <= 18 ? style::Number : 0u)});
    table.push_back({row.unit, ControlKind::Static, "", {x + 118, y + 2, 20, 9}, 0});
    // A capture id of 0 marks a row without a button, and no control is created for it.
    if (row.capture != 0)
        table.push_back({row.capture, ControlKind::Button, "< POS", {x + 139, y, 29, 12}, 0});
}

// Top of the area below the parameter rows: 17 + 15 * 13 + 4 = 216. It moves along when rows are
// added to the left column.
constexpr int kBottomY = kFirstRowY + kRowsLeft * kRowPitch + 4;

// The fixed controls below the rows. The action buttons are push-like check boxes, so they can
// stay pressed while their work runs. RefreshPage replaces the captions of the file and function
// controls with texts from the table. The array size has to match the number of entries.
const std::array<ui::Control, 17> kControls = {{
    {IDC_PQ_FILE_GROUP, ControlKind::GroupBox, "File", {12, kBottomY, 70, 68}, 0},
    {IDC_PQ_LOAD_FILE, ControlKind::CheckBox, "Load File", {18, kBottomY + 13, 58, 16}, style::PushLike},
    {IDC_PQ_SAVE_FILE, ControlKind::CheckBox, "Save File", {18, kBottomY + 35, 58, 16}, style::PushLike},
    {IDC_PQ_FUNCTIONS_GROUP, ControlKind::GroupBox, "Pallora Functions", {88, kBottomY, 178, 68}, 0},
    {IDC_PQ_INIT, ControlKind::CheckBox, "INIT Sequence", {94, kBottomY + 13, 80, 16}, style::PushLike},
    {IDC_PQ_EJECT, ControlKind::CheckBox, "Eject", {180, kBottomY + 13, 80, 16}, style::PushLike},
    {IDC_PQ_PUT_SLIDE, ControlKind::CheckBox, "Put Slide", {94, kBottomY + 35, 80, 16}, style::PushLike},
    {IDC_PQ_GET_SLIDE, ControlKind::CheckBox, "Get Slide", {180, kBottomY + 35, 80, 16}, style::PushLike},
    {IDC_PQ_COL_LABEL, ControlKind::Static, "COL", {180, kBottomY + 53, 16, 9}, 0},
    {IDC_PQ_COL, ControlKind::Edit, "1", {197, kBottomY + 51, 20, 12}, style::Number | style::AlignRight},
    {IDC_PQ_ROW_LABEL, ControlKind::Static, "ROW", {221, kBottomY + 53, 18, 9}, 0},
    {IDC_PQ_ROW, ControlKind::Edit, "1", {240, kBottomY + 51, 20, 12}, style::Number | style::AlignRight},
    {IDC_PQ_ETS_TEXT, ControlKind::Static, "", {12, kBottomY + 72, 120, 9}, 0},
    {IDC_PQ_SENSORZ, ControlKind::CheckBox, "!SensorZ", {272, kBottomY + 4, 50, 16}, style::PushLike},
    {IDC_PQ_ADJUST,
     ControlKind::CheckBox,
     "Manual\nAdjust\nMode",
     {272, kBottomY + 24, 50, 30},
     style::PushLike | style::MultiLine},
    {IDC_PQ_ADJUST_STATUS, ControlKind::Static, "", {272, kBottomY + 56, 50, 9}, style::AlignCenter},
    {IDC_PQ_ETS_GROUP,
     ControlKind::GroupBox,
     "ETS Info",
     {140, kBottomY + 70, 60, 14},
     style::Hidden | style::Disabled},
}};

std::string ValueText(int n) {
    const LoaderParamInfo& info = kLoaderParamTable[n];
    char text[48];
    // A table entry without an integer member must have a real one, as it is used here without a
    // test.
    if (info.integer != nullptr) {
        std::snprintf(text, sizeof text, "%d", g_LoaderParams.*info.integer);
    } else {
        // Four decimals also limit what survives the page: 1.23456 is shown as 1.2346, and
        // StorePage then takes that text as the new value.
        std::snprintf(text, sizeof text, "%.4f", g_LoaderParams.*info.real);
    }
    return text;
}

}  // namespace

// The position in this table is the parameter number, so rows must not be reordered. The last id
// of a row is its capture button, 0 where there is none. kCaptureRules finds its parameter through
// these ids.
const LoaderRow kLoaderRows[29] = {
    {1673, 1672, 1910, 1710}, {1674, 1675, 1911, 1713}, {1676, 1677, 1912, 1712}, {1678, 1679, 1913, 1720},
    {1680, 1681, 1914, 1721}, {1682, 1683, 1915, 1715}, {1684, 1685, 1916, 1716}, {1686, 1687, 1917, 1717},
    {1688, 1689, 1918, 1718}, {1690, 1691, 1919, 1714}, {1692, 1693, 1920, 1719}, {1694, 1695, 1921, 0},
    {1696, 1697, 1922, 1726}, {1698, 1699, 1923, 0},    {1700, 1701, 1924, 0},    {1702, 1703, 1926, 0},
    {1704, 1705, 1927, 0},    {1706, 1707, 1928, 0},    {1708, 1709, 1925, 0},    {1729, 1731, 1929, 0},
    {1730, 1732, 1930, 1722}, {1733, 1734, 1931, 0},    {1735, 1736, 1932, 1744}, {1737, 1738, 1933, 1742},
    {1739, 1740, 1934, 1743}, {1745, 1746, 1937, 0},    {1747, 1748, 1938, 0},    {1749, 1750, 1939, 1754},
    {1751, 1752, 1940, 1755},
};

// Gives the highest parameter number the controller knows: 28, 24 or 20. Type 0x1000004 gets 28
// from reported version 1.803 on, otherwise 24 from firmware 1.649 on; type 0x3000004 stays at 20
// with any version.
int LoaderLastParameter() {
    const unsigned type = g_ControllerType;
    const bool wide = IsWideType(type);
    if ((g_FirmwareVersion >= 1.758 && wide) ||
        (g_ReportedFirmwareVersion >= 1.803 && IsLoaderPairType(type)))
        return 28;
    if (g_FirmwareVersion >= 1.649 && (wide || IsLoaderPairType(type))) return 24;
    return 20;
}

bool LoaderHasPrioParameters() {
    // Also decides whether the fields of rows 19 and 20 can be edited.
    return g_FirmwareVersion >= 1.587;
}

int LoaderLabelSet() {
    return CurrentVariant().labelSet;
}

const char* LoaderGroupCaption() {
    return CurrentVariant().caption;
}

int LoaderFunctionsCaptionEntry() {
    return CurrentVariant().functionsEntry;
}

CDialogPallora::CDialogPallora() : PageBase(289) {}

// The leading :: in the body selects the free function; without it the method would call itself
// without end.
void CDialogPallora::ResetLoaderParameters() {
    ::ResetLoaderParameters();
}

int CDialogPallora::IsLoaderUsable() {
    // The mask accepts a type with at least one of bits 24 to 26 set, such as 0x1000004 or
    // 0x9000100. The version limit lies just below 1.57, so a value of 1.57 passes despite
    // floating-point rounding.
    return g_Connected != 0 && DriverReady() && (g_ControllerType & 0x7000000) != 0 &&
                   g_FirmwareVersion >= 1.569989
               ? 1
               : 0;
}

void CDialogPallora::OnInitDialog() {
    CreateControls();
    ConnectNotifications();
    RefreshPage();
}

void CDialogPallora::CreateControls() {
    std::vector<ui::Control> table;
    table.push_back({IDC_PQ_GROUP, ControlKind::GroupBox, "Pallora", {6, 4, 354, kBottomY + 86}, 0});
    for (int n = 0; n < kLoaderParamCount; ++n) AddRowControls(table, n);
    table.insert(table.end(), kControls.begin(), kControls.end());
    ui::Page* wnd = Window();
    wnd->setSizeDlu(366, 330);
    wnd->createControls(table);
    // Limits typed input to 31 characters in each parameter field.
    for (const LoaderRow& row : kLoaderRows) wnd->limitText(row.edit, kValueChars);
}

void CDialogPallora::ConnectNotifications() {
    ui::Page* wnd = Window();
    // The handlers hold a plain pointer to this page, so the page object must outlive its window.
    wnd->onNotify(IDC_PQ_LOAD_FILE, ui::Notify::Clicked, [this] { OnLoadFile(); });
    wnd->onNotify(IDC_PQ_SAVE_FILE, ui::Notify::Clicked, [this] { OnSaveFile(); });
    wnd->onNotify(IDC_PQ_INIT, ui::Notify::Clicked, [this] { OnInitSequence(); });
    wnd->onNotify(IDC_PQ_EJECT, ui::Notify::Clicked, [this] { OnEject(); });
    wnd->onNotify(IDC_PQ_PUT_SLIDE, ui::Notify::Clicked, [this] { OnPutSlide(); });
    wnd->onNotify(IDC_PQ_GET_SLIDE, ui::Notify::Clicked, [this] { OnGetSlide(); });
    wnd->onNotify(IDC_PQ_SENSORZ, ui::Notify::Clicked, [this] { OnSensorZ(); });
    wnd->onNotify(IDC_PQ_ADJUST, ui::Notify::Clicked, [this] { EnterLoaderAdjustMode(); });
    for (const LoaderRow& row : kLoaderRows) {
        if (row.capture == 0) continue;
        // The id is copied into the handler, which runs long after this loop has ended.
        const int id = row.capture;
        wnd->onNotify(id, ui::Notify::Clicked, [this, id] { OnCapturePosition(id); });
    }
}

// Refreshes before the side panel is set up, and resets g_PollState in between. The panel is asked
// for its read, send, store and defaults buttons with the display hidden.
void CDialogPallora::OnPageShown() {
    m_pMainDlg->enableItem(IDC_STOP, true);
    RefreshPage();
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll | kPanelRead | kPanelSend | kPanelStore | kPanelDefaults,
                             kDisplayHidden);
}

void CDialogPallora::OnPageHidden() {
    StorePage();
}

void CDialogPallora::RefreshPage() {
    // Lets callers refresh at any time, even before the window has been created.
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    SetSidePanelCaptions();
    // g_ServiceFile gates more than these two buttons: the parameter fields and the capture
    // buttons depend on it as well.
    wnd->enableItem(IDC_PQ_LOAD_FILE, g_ServiceFile != 0);
    wnd->enableItem(IDC_PQ_SAVE_FILE, g_ServiceFile != 0);
    wnd->setItemText(IDC_PQ_GROUP, LoaderGroupCaption());
    wnd->setItemText(IDC_PQ_FUNCTIONS_GROUP, g_TextLoader[LoaderFunctionsCaptionEntry()]);
    // The sensor and adjust controls are hidden unless both the type and the service file allow
    // them.
    const bool pallora = IsPalloraType(g_ControllerType) && g_ServiceFile != 0;
    wnd->showItem(IDC_PQ_SENSORZ, pallora);
    wnd->showItem(IDC_PQ_ADJUST, pallora);
    wnd->showItem(IDC_PQ_ADJUST_STATUS, pallora);
    const std::pair<int, int> captions[] = {
        {IDC_PQ_FILE_GROUP, 4}, {IDC_PQ_ETS_GROUP, 5}, {IDC_PQ_LOAD_FILE, 9},  {IDC_PQ_SAVE_FILE, 10},
        {IDC_PQ_INIT, 13},      {IDC_PQ_EJECT, 14},    {IDC_PQ_PUT_SLIDE, 15}, {IDC_PQ_GET_SLIDE, 16}};
    for (const auto& [id, entry] : captions) wnd->setItemText(id, g_TextLoader[entry]);
    ShowEtsText();
    ShowLabelsAndUnits();
    EnableParameterEdits(g_ServiceFile);
    // The 1 is a request only; the buttons still stay off when IsLoaderUsable gives 0.
    EnableFunctionButtons(1);
    ShowValues();
    ShowAdjustStatus();
}

void CDialogPallora::SetSidePanelCaptions() {
    // The side panel belongs to the main dialog, so a page that is not the current one must not
    // overwrite its captions.
    if (g_CurrentPage != this || m_pMainDlg == nullptr) return;
    const int buttons[] = {IDC_READ, IDC_SEND, IDC_STORE, IDC_DEFAULTS};
    for (int i = 0; i < 4; ++i) m_pMainDlg->setItemText(buttons[i], TwoLineCaption(g_TextLoader[i]));
    const bool connected = g_Connected != 0;
    // Covers read, send and store; the defaults button follows with a stricter rule of its own.
    for (int i = 0; i < 3; ++i) m_pMainDlg->enableItem(buttons[i], connected);
    // A type with bit 4 set, such as 0x1000010, gets no defaults button below firmware 1.649.
    const bool oldEraser = (g_ControllerType & 0x10) != 0 && g_FirmwareVersion < 1.649;
    m_pMainDlg->enableItem(IDC_DEFAULTS, connected && !oldEraser);
}

void CDialogPallora::ShowEtsText() {
    std::string text;
    // Types with bit 3 or 4 set, such as 0x1000010, get an empty text here.
    if ((g_ControllerType & 0x18) == 0) {
        int slot = 0;
        while (slot < kEtsSlotCount && (g_EtsPresentMask & (1 << slot)) == 0) ++slot;
        // The loop stops at the lowest set bit: a mask of binary 100 gives slot 2. With no bit
        // set, slot equals kEtsSlotCount, and the first condition keeps Header from being read
        // past its end.
        const bool present = slot < kEtsSlotCount && g_EtsImage.Header[slot].ParStructFlags[0] != 0;
        text = g_TextLoader[present ? 19 : 20];
    }
    Window()->setItemText(IDC_PQ_ETS_TEXT, text);
}

void CDialogPallora::ShowLabelsAndUnits() {
    ui::Page* wnd = Window();
    const int set = LoaderLabelSet();
    for (int n = 0; n < kLoaderParamCount; ++n) {
        std::string label = g_LoaderLabels[set][n];
        // From label set 0 only rows 6 and 20 change their wording with newer firmware; the
        // parameters behind them stay the same.
        if (set == 0 && g_FirmwareVersion > 1.65199 && n == 6) label = "  6 - Maga1 Z0:";
        if (set == 0 && g_FirmwareVersion > 1.65199 && n == 20) label = "20 - Maga2 Z0:";
        wnd->setItemText(kLoaderRows[n].label, label);
        wnd->setItemText(kLoaderRows[n].unit, g_LoaderUnits[set][n]);
    }
}

void CDialogPallora::ShowValues() {
    ui::Page* wnd = Window();
    for (int n = 0; n < kLoaderParamCount; ++n) {
        const std::string text = ValueText(n);
        // A field that already shows the right text is not written again.
        if (wnd->itemText(kLoaderRows[n].edit) != text) wnd->setItemText(kLoaderRows[n].edit, text);
    }
}

void CDialogPallora::StorePage() {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    for (int n = 0; n < kLoaderParamCount; ++n) {
        // A field that holds no number keeps the parameter's value.
        const std::optional<double> value = WindowNumber(*wnd, kLoaderRows[n].edit);
        // An emptied field therefore does not set its parameter to 0, and the next ShowValues
        // brings the old value back.
        if (!value) continue;
        const LoaderParamInfo& info = kLoaderParamTable[n];
        if (info.integer != nullptr) {
            // Integer parameters lose their decimals here, so the next refresh shows the whole
            // number.
            g_LoaderParams.*info.integer = TruncateToInt(*value);
        } else {
            g_LoaderParams.*info.real = *value;
        }
    }
}

std::vector<int> CDialogPallora::NumberFields() const {
    std::vector<int> ids;
    for (int n = 0; n < kLoaderParamCount; ++n) ids.push_back(kLoaderRows[n].edit);
    return ids;
}

void CDialogPallora::EnableParameterEdits(int enable) {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    const bool e = enable != 0;
    const unsigned type = g_ControllerType;
    // Rows 0 to 18 depend on enable alone; the later groups need newer firmware in addition.
    for (int n = 0; n <= 18; ++n) wnd->enableItem(kLoaderRows[n].edit, e);
    for (int n = 19; n <= 20; ++n) wnd->enableItem(kLoaderRows[n].edit, e && LoaderHasPrioParameters());
    bool sensors = false;
    bool extra = false;
    if ((g_FirmwareVersion >= 1.758 && IsWideType(type)) || g_ReportedFirmwareVersion >= 1.803) {
        // The newest group, rows 25 to 28, does not come without rows 21 to 24; the older firmware
        // step below unlocks just the latter.
        sensors = extra = true;
    } else if (g_FirmwareVersion >= 1.649 && (IsWideType(type) || IsLoaderPairType(type))) {
        sensors = true;
    }
    for (int n = 21; n <= 24; ++n) wnd->enableItem(kLoaderRows[n].edit, e && sensors);
    for (int n = 25; n <= 28; ++n) wnd->enableItem(kLoaderRows[n].edit, e && extra);
}

void CDialogPallora::EnableFunctionButtons(int enable) {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    // A non-zero enable still needs a usable loader, so callers can pass 1 without checking the
    // connection themselves.
    const bool f = enable != 0 && IsLoaderUsable() != 0;
    // While the stage is in the hands of the joystick, the loader's own sequences stay off.
    const bool sequences = f && !g_LoaderAdjustBackup.Active();
    for (int id : {IDC_PQ_INIT, IDC_PQ_EJECT, IDC_PQ_PUT_SLIDE, IDC_PQ_GET_SLIDE})
        wnd->enableItem(id, sequences);
    // The column and row fields follow f and not sequences, so they stay editable during manual
    // adjustment.
    wnd->enableItem(IDC_PQ_COL, f);
    wnd->enableItem(IDC_PQ_ROW, f);
    const unsigned type = g_ControllerType;
    const bool sensorType = IsPalloraType(type) || type == 0x9000100;
    wnd->enableItem(IDC_PQ_SENSORZ, f && g_FirmwareVersion >= 1.649 && sensorType);
    EnableCaptureButtons(f && g_ServiceFile != 0 ? 1 : 0);
}

// Does not test for the window itself; EnableFunctionButtons has done so before calling it. Which
// rows are shown has to agree with kCaptureRules, since a click on a row without a source captures
// nothing.
void CDialogPallora::EnableCaptureButtons(int enable) {
    ui::Page* wnd = Window();
    const bool p = enable != 0;
    const unsigned type = g_ControllerType;
    // Use it just for rows with a capture id other than 0, because the other rows have no such
    // control.
    auto set = [wnd](int n, bool shown, bool enabled) {
        wnd->showItem(kLoaderRows[n].capture, shown);
        wnd->enableItem(kLoaderRows[n].capture, enabled);
    };
    if (type == 0x9000100) {
        for (int n : {0, 2, 4, 5, 6, 7, 9, 10}) set(n, true, p);
        // These three rows have source 0 for this type in kCaptureRules, so their buttons are
        // visible but cannot be pressed.
        for (int n : {1, 3, 8}) set(n, true, false);
        for (int n : {12, 20, 22, 23, 24}) set(n, true, p);
        for (int n : {27, 28}) set(n, true, true);
        return;
    }
    const bool lindow = type == 0x1000010;
    for (int n : {0, 1, 2, 5, 6, 7}) set(n, true, p);
    // On type 0x1000010 these buttons remain visible but disabled, while the rows of the line
    // above can still be captured.
    for (int n : {3, 4, 8, 9, 10}) set(n, true, p && !lindow);
    // The rules give these rows no source outside type 0x9000100, so their buttons are hidden.
    for (int n : {12, 22, 23, 24}) set(n, false, false);
    const bool newFw = g_FirmwareVersion > 1.651999;
    // Type 0x5000100 shows the button of row 20 with newer firmware but keeps it disabled; the
    // other listed types can use it when p is set.
    const bool shows20 =
        newFw && (IsPalloraType(type) || type == 0x5000004 || type == 0x5000100 || type == 0x15000100);
    set(20, shows20, shows20 && p && type != 0x5000100);
    // The two types are judged by different version numbers: 0x1000100 by g_FirmwareVersion,
    // 0x1000004 by g_ReportedFirmwareVersion.
    const bool extra = (g_FirmwareVersion >= 1.758 && type == 0x1000100) ||
                       (g_ReportedFirmwareVersion >= 1.803 && type == 0x1000004);
    for (int n : {27, 28}) set(n, extra, extra && p);
}

void CDialogPallora::ShowAdjustStatus() {
    std::string text;
    if (g_LoaderAdjustBackup.Active()) {
        char flags[16];
        // Shows the flags held in the backup with at least four hex digits, for example 0x001a;
        // without an active backup the field is cleared.
        std::snprintf(flags, sizeof flags, "0x%04x", g_LoaderAdjustBackup.ConfigFlags);
        text = flags;
    }
    Window()->setItemText(IDC_PQ_ADJUST_STATUS, text);
    // The box follows the backup and not the click, so a refresh corrects a box whose state does
    // not match the adjust mode.
    Window()->check(IDC_PQ_ADJUST, g_LoaderAdjustBackup.Active());
}
