/*
 * Shows sixteen pairs of 32-bit piezo words as two columns of hexadecimal edits and takes typed
 * text back into the ETS image. A refresh settles which slot the page works on, and the store,
 * assign and clear steps keep to that slot, m_nSlot. The first structure flag in the slot's header
 * decides whether the edits are enabled. Clicking the assign box writes that flag to the image at
 * once, while typed values wait in the edits until StorePage reads them.
 */
#include "pages/ets/ets4_page.h"

#include <cstdio>
#include <vector>

#include "app/kelvane_dlg.h"
#include "app/page_state.h"
#include "core/ets_image.h"
#include "pages/ets/ets_slot_actions.h"

CDialogEts4 g_DialogEts4;

namespace {

using ui::ControlKind;
namespace style = ui::style;

// Both the typing limit and the cut on reading back; it exceeds the eight digits of a value so
// that blanks around them still fit.
constexpr int kValueChars = 31;
constexpr int kFirstRowY = 46;
constexpr int kRowPitch = 14;
constexpr int kXColumn = 60;
constexpr int kYColumn = 130;
constexpr int kEditWidth = 60;

// Pads to eight digits, so 0x1F shows as "0000001F", a text that ParsePiezoValue turns back into
// the same value.
std::string HexText(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

// Trims spaces at both ends and then accepts hex digits alone: " 1f " gives 0x1F, while "1 F" and
// "0x1F" give nothing.
std::optional<std::uint32_t> ParsePiezoValue(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    const std::string digits = text.substr(first, text.find_last_not_of(' ') + 1 - first);
    // Eight digits fill the 32 bits; a ninth would shift the first one out. The length counts
    // leading zeros too, so "000000001" is refused.
    if (digits.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        if (!IsHexDigit(c)) return std::nullopt;
        // The check above leaves digits and letters, so c <= '9' separates them. Setting bit 0x20
        // makes a letter lower case: 'B' becomes 'b' and yields 1 + 10 = 11.
        const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

CDialogEts4::CDialogEts4() : EtsSlotPageBase(439, kPanelRead | kPanelStore) {}

// The controls must exist before handlers are attached to them and before RefreshPage fills them.
void CDialogEts4::OnInitDialog() {
    CreateControls();
    ui::Page* wnd = Window();
    wnd->onNotify(IDC_ETS4_ASSIGN_PIEZO, ui::Notify::Clicked, [this] { OnAssignPiezoClicked(); });
    wnd->onNotify(IDC_ETS4_CLEAR_ALL, ui::Notify::Clicked, [this] { OnClearAll(); });
    RefreshPage(0);
}

void CDialogEts4::CreateControls() {
    static constexpr const char* kRowNames[16] = {"1", "2",  "3",  "4",  "5",  "6",  "7",  "8",
                                                  "9", "10", "11", "12", "13", "14", "15", "16"};
    std::vector<ui::Control> table = {
        {IDC_ETS4_ASSIGN_PIEZO, ControlKind::CheckBox, "Assign Piezo Values", {12, 10, 110, 10}, 0},
        {IDC_ETS4_CLEAR_ALL, ControlKind::Button, "Clear All", {kYColumn, 8, kEditWidth, 14}, 0},
        {-1,
         ControlKind::Static,
         "HEX Value X",
         {kXColumn, kFirstRowY - 12, kEditWidth, 9},
         style::AlignCenter},
        {-1,
         ControlKind::Static,
         "HEX Value Y",
         {kYColumn, kFirstRowY - 12, kEditWidth, 9},
         style::AlignCenter},
    };
    for (int row = 0; row < 16; ++row) {
        const int y = kFirstRowY + row * kRowPitch;
        table.push_back({-1, ControlKind::Static, kRowNames[row], {30, y + 2, 24, 9}, style::AlignRight});
        table.push_back(
            {kEts4PiezoXIds[row], ControlKind::Edit, "", {kXColumn, y, kEditWidth, 12}, style::AlignRight});
        table.push_back(
            {kEts4PiezoYIds[row], ControlKind::Edit, "", {kYColumn, y, kEditWidth, 12}, style::AlignRight});
    }
    ui::Page* wnd = Window();
    wnd->setSizeDlu(354, 332);
    wnd->createControls(table);
    for (int row = 0; row < 16; ++row) {
        wnd->limitText(kEts4PiezoXIds[row], kValueChars);
        wnd->limitText(kEts4PiezoYIds[row], kValueChars);
    }
}

void CDialogEts4::RefreshPage(int) {
    if (!TakeCurrentSlot()) return;
    // The side panel belongs to the main dialog, so its captions are touched only while this is
    // the current page.
    if (g_CurrentPage == this && m_pMainDlg != nullptr) SetEtsSidePanelCaptions(*m_pMainDlg);
    ui::Page* wnd = Window();
    wnd->check(IDC_ETS4_ASSIGN_PIEZO, g_EtsImage.Header[m_nSlot].ExtParStructFlags[0] != 0);
    EnablePiezoControls();
    const EtsPiezoData& piezo = g_EtsImage.Piezo[m_nSlot];
    for (int row = 0; row < 16; ++row) {
        wnd->setItemText(kEts4PiezoXIds[row], HexText(piezo.PiezoDataX[row]));
        wnd->setItemText(kEts4PiezoYIds[row], HexText(piezo.PiezoDataY[row]));
    }
}

// Reads the flag from the image, not from the check box, so a caller that changes the flag has to
// write the image first.
void CDialogEts4::EnablePiezoControls() {
    if (m_nSlot < 0 || !WindowExists()) return;
    ui::Page* wnd = Window();
    const bool enabled = g_EtsImage.Header[m_nSlot].ExtParStructFlags[0] != 0;
    for (int row = 0; row < 16; ++row) {
        wnd->enableItem(kEts4PiezoXIds[row], enabled);
        wnd->enableItem(kEts4PiezoYIds[row], enabled);
    }
}

// Stores the edits even when the assign flag is off, so unticking the box does not discard typed
// values.
void CDialogEts4::StorePage() {
    if (!m_bShown || m_nSlot < 0 || !WindowExists()) return;
    ui::Page* wnd = Window();
    EtsPiezoData& piezo = g_EtsImage.Piezo[m_nSlot];
    for (int row = 0; row < 16; ++row) {
        const std::string x = wnd->itemText(kEts4PiezoXIds[row]).substr(0, kValueChars);
        const std::string y = wnd->itemText(kEts4PiezoYIds[row]).substr(0, kValueChars);
        // Text that does not parse, such as "12G", leaves the stored word as it was.
        piezo.PiezoDataX[row] = ParsePiezoValue(x).value_or(piezo.PiezoDataX[row]);
        piezo.PiezoDataY[row] = ParsePiezoValue(y).value_or(piezo.PiezoDataY[row]);
    }
}

void CDialogEts4::OnAssignPiezoClicked() {
    if (m_nSlot < 0) return;
    g_EtsImage.Header[m_nSlot].ExtParStructFlags[0] = Window()->isChecked(IDC_ETS4_ASSIGN_PIEZO) ? 1 : 0;
    EnablePiezoControls();
}

void CDialogEts4::OnClearAll() {
    if (m_nSlot < 0) return;
    ResetEtsPiezoData(m_nSlot);
    // Rereads the flag and the values from the image, which replaces typed text that was not
    // stored yet.
    RefreshPage(0);
}
