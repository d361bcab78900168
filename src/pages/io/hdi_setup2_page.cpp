/*
 * Edits the function, parameter, text and lock state of four device keys. RefreshPage copies
 * g_HdiSettings into the controls and StorePage copies them back, so code that changes the
 * settings refreshes afterwards, and code that uses them stores first. Read, send and store hand
 * StorePage to a whole-image action, while the lock button talks to the driver directly.
 */
#include "pages/io/hdi_setup2_page.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/kelvane_dlg.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "core/number_input.h"
#include "core/parameter_image.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "pages/io/hdi_rules.h"
#include "pages/io/io_card_common.h"
#include "platform/codepage.h"
#include "platform/ui/result_word.h"
#include "texts/text_tables.h"

CHdiSetup2 g_HdiSetup2;

namespace {

using ui::ControlKind;
namespace st = ui::style;

constexpr std::size_t kTextReadButton = 26;
// Serves as both the typing limit and the cut in StorePage, so the two agree.
constexpr std::size_t kKeyTextChars = 62;
constexpr int kLockFlashMs = 500;
constexpr int kLockReplySize = 31;
constexpr int kLockTimeoutMs = 250;

constexpr ui::Control kControls[] = {
    {1451, ControlKind::GroupBox, "HDI Key Functions", {4, 2, 348, 136}, 0},
    {-1, ControlKind::Static, "HDI Key", {10, 14, 30, 8}, 0},
    {-2, ControlKind::Static, "Function", {42, 14, 60, 8}, 0},
    {-3, ControlKind::Static, "Parameter", {302, 14, 44, 8}, 0},
    {2244, ControlKind::Static, "F1", {14, 27, 20, 8}, 0},
    {2245, ControlKind::ComboBox, "", {42, 25, 256, 200}, 0},
    {2246, ControlKind::Edit, "", {302, 25, 44, 12}, st::AlignRight},
    {2251, ControlKind::Static, "F2", {14, 43, 20, 8}, 0},
    {2250, ControlKind::ComboBox, "", {42, 41, 256, 200}, 0},
    {2256, ControlKind::Edit, "", {302, 41, 44, 12}, st::AlignRight},
    {2253, ControlKind::Static, "F3", {14, 59, 20, 8}, 0},
    {2252, ControlKind::ComboBox, "", {42, 57, 256, 200}, 0},
    {2257, ControlKind::Edit, "", {302, 57, 44, 12}, st::AlignRight},
    {2255, ControlKind::Static, "F4", {14, 75, 20, 8}, 0},
    {2254, ControlKind::ComboBox, "", {42, 73, 256, 200}, 0},
    {2258, ControlKind::Edit, "", {302, 73, 44, 12}, st::AlignRight},
    {2261, ControlKind::Static, "Text:", {14, 93, 24, 8}, 0},
    {IDC_HDIKEY_TEXT, ControlKind::Edit, "", {42, 91, 304, 12}, 0},
    {IDC_HDIKEY_LOCK, ControlKind::CheckBox, "Lock the Key Functions (Write Protect)", {42, 107, 180, 10}, 0},
    {IDC_HDIKEY_SET_LOCK, ControlKind::Button, ">> SET Lock State", {226, 105, 120, 14}, 0},
    {IDC_HDIKEY_CLEAR_KEYS, ControlKind::Button, "Clear Keys", {42, 121, 70, 14}, 0},
    {IDC_HDIKEY_CLEAR_ALL, ControlKind::Button, "Clear All", {116, 121, 70, 14}, 0},
};

// The edit's number as an unsigned 32-bit value, held within its range; the field is signed
// and takes the bits as they are. A text that holds no number leaves the field alone.
void StoreUnsignedParam(const ui::Dialog& wnd, int id, int& field) {
    const std::optional<double> value = WindowNumber(wnd, id);
    if (!value) return;
    // Negative numbers take the signed path, since converting a negative double to an unsigned
    // integer is undefined.
    if (*value < 0) {
        field = TruncateToInt(*value);
        return;
    }
    // The cap comes before the cast because an out-of-range conversion is undefined. 4294967295
    // lands in the signed field as -1, and 5000000000 is held to the same value.
    field = static_cast<int>(static_cast<std::uint32_t>(std::min(std::trunc(*value), 4294967295.0)));
}

}  // namespace

CHdiSetup2::CHdiSetup2() : PageBase(437) {}

void CHdiSetup2::OnInitDialog() {
    ui::Page* wnd = Window();
    wnd->setSizeDlu(356, 142);
    wnd->createControls(kControls);
    wnd->limitText(IDC_HDIKEY_TEXT, static_cast<int>(kKeyTextChars));
    wnd->onNotify(IDC_HDIKEY_CLEAR_ALL, ui::Notify::Clicked, [this] { OnClearAll(); });
    wnd->onNotify(IDC_HDIKEY_CLEAR_KEYS, ui::Notify::Clicked, [this] { OnClearKeys(); });
    wnd->onNotify(IDC_HDIKEY_SET_LOCK, ui::Notify::Clicked, [this] { OnSetKeyFunctionLock(); });
    RefreshPage();
}

void CHdiSetup2::RefreshPage() {
    // The settings can change while the page has no window; there is then nothing to fill.
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    // The read buttons belong to the main dialog, so they are relabelled only while this page is
    // the current one. Their ids must be consecutive from IDC_READ.
    if (g_CurrentPage == this) {
        for (int i = 0; i < 3; ++i)
            m_pMainDlg->setItemText(IDC_READ + i,
                                    g_TextHdiSetup[kTextReadButton + static_cast<std::size_t>(i)]);
        m_pMainDlg->setItemText(IDC_DEFAULTS, "---");
    }
    const TextList<129>& list = KeyFunctionList(g_FirmwareVersion);
    const HdiSettings& h = g_HdiSettings;
    for (int key = 0; key < 4; ++key) {
        const int id = kHdiKeyFunction[key];
        // The list depends on the firmware and is rebuilt on each refresh; without emptying it,
        // entries would pile up.
        wnd->resetContent(id);
        for (const char* text : list.entries) wnd->addString(id, text);
        FitComboDropWidth(*wnd, id);
        // Codes run one below list positions: code -1 is item 0 and code 0 is item 1. A code
        // beyond the list shows no selection.
        const int index = h.KeyFunc[key] + 1;
        wnd->setCurSel(id, index >= 0 && index < static_cast<int>(list.size()) ? index : -1);
        wnd->setItemText(kHdiKeyParam[key], std::to_string(h.KeyFuncParam[key]));
    }
    wnd->setItemText(IDC_HDIKEY_TEXT, h.KeyFuncText.str());
    const bool lock = g_FeatKeyFunctions != 0;
    wnd->enableItem(IDC_HDIKEY_SET_LOCK, lock);
    wnd->enableItem(IDC_HDIKEY_LOCK, lock);
    wnd->check(IDC_HDIKEY_LOCK, h.KeyFuncLock != 0);
}

void CHdiSetup2::StorePage() {
    if (!WindowExists()) return;
    const ui::Page* wnd = Window();
    HdiSettings& h = g_HdiSettings;
    for (int key = 0; key < 4; ++key) {
        // A list without selection keeps its code, so that the next send does not carry the
        // list's "nothing chosen".
        const int selected = wnd->curSel(kHdiKeyFunction[key]);
        // Reverses the shift in RefreshPage: item 5 stores code 4.
        if (selected >= 0) h.KeyFunc[key] = selected - 1;
        StoreUnsignedParam(*wnd, kHdiKeyParam[key], h.KeyFuncParam[key]);
    }
    // Cut again here, so that the stored text keeps the limit however it got into the edit.
    h.KeyFuncText = cp1252::truncateChars(wnd->itemText(IDC_HDIKEY_TEXT), kKeyTextChars);
    h.KeyFuncLock = wnd->isChecked(IDC_HDIKEY_LOCK) ? 1 : 0;
}

void CHdiSetup2::OnClearKeys() {
    HdiSettings& h = g_HdiSettings;
    for (int key = 0; key < 4; ++key) {
        // Code 0 selects item 1 after the refresh, not the first item, whose code is -1.
        h.KeyFunc[key] = 0;
        h.KeyFuncParam[key] = 0;
    }
    RefreshPage();
}

void CHdiSetup2::OnClearAll() {
    // Text and lock are set before OnClearKeys, because its refresh at the end is what shows all
    // the changes.
    g_HdiSettings.KeyFuncText = "-";
    g_HdiSettings.KeyFuncLock = 0;
    OnClearKeys();
}

// The worker is paused first, so that no read-out of the main window takes the reply.
void CHdiSetup2::OnSetKeyFunctionLock() {
    if (g_FeatKeyFunctions == 0) return;
    // Brings the check box into KeyFuncLock, which the command below sends; otherwise the
    // previously stored state would go out.
    StorePage();
    // Stays false without a connection or driver, so the button then shows the error word.
    bool ok = false;
    if (g_Connected != 0 && g_Driver != nullptr) {
        PauseWorker();
        char command[48];
        // Two commands in one string: the first sets the lock, the second asks for the error
        // number that KeyFuncLockAccepted judges. A checked box sends "!keyfunclock 1" first.
        std::snprintf(command, sizeof command, "!keyfunclock %d\r?err\r", g_HdiSettings.KeyFuncLock);
        // Zeroed and one byte longer than the size passed on, so a reply of full length still ends
        // in a terminator.
        char reply[kLockReplySize + 1] = {};
        const bool exchanged =
            g_Driver->TVQ_SendString(command, reply, kLockReplySize, 1, kLockTimeoutMs) == 0;
        ok = KeyFuncLockAccepted(exchanged, reply);
    }
    ui::showResultWord(*Window(), IDC_HDIKEY_SET_LOCK, ok ? "< OK >" : "ERROR!", kLockFlashMs);
}

void CHdiSetup2::OnPageShown() {
    m_pMainDlg->enableItem(IDC_STOP, false);
    RefreshPage();
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll | kPanelRead | kPanelSend | kPanelStore, kDisplayHidden);
}

void CHdiSetup2::OnPageHidden() {
    // Saves the edits on leaving; the refresh in OnPageShown would otherwise overwrite them with
    // the old settings.
    StorePage();
}

void CHdiSetup2::OnPageRead() {
    // Runs without the number check that send and store make first.
    RunWholeImageAction(*m_pMainDlg, IDC_READ, [this] { StorePage(); });
}

std::vector<int> CHdiSetup2::NumberFields() const {
    // Only the parameter edits count as number fields; the key text may hold any characters.
    return {kHdiKeyParam[0], kHdiKeyParam[1], kHdiKeyParam[2], kHdiKeyParam[3]};
}

void CHdiSetup2::OnPageSend() {
    // Stops before anything is stored or sent. StoreUnsignedParam keeps the old value when an edit
    // holds no number, so going on could send a parameter that differs from what the page shows.
    if (!NumberFieldsReady(IDC_SEND)) return;
    RunWholeImageAction(*m_pMainDlg, IDC_SEND, [this] { StorePage(); });
}

void CHdiSetup2::OnPageStore() {
    // Same check as for sending, with the message placed at the store button's id.
    if (!NumberFieldsReady(IDC_STORE)) return;
    RunWholeImageAction(*m_pMainDlg, IDC_STORE, [this] { StorePage(); });
}
