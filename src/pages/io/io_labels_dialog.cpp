/*
 * Edits the user's input and output labels of one I/O port directly in g_IoLabels, with no cancel
 * copy. DoModal picks the port, fills the list and then runs the dialog. The list index leads
 * through SelectedSlot to one label; typing writes that label at once, and RefreshLabelViews
 * redraws the pages that show it.
 */
#include "pages/io/io_labels_dialog.h"

#include <string>

#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "core/settings.h"
#include "pages/io/io2_card_page.h"
#include "pages/io/io_card_page.h"
#include "pages/io/io_monitor_page.h"
#include "texts/text_tables.h"

namespace {

using ui::ControlKind;

// A slot is a BoundedText<24>, whose text holds at most 23 characters, so the edit box stops at
// the same length.
constexpr int kMaxLabelChars = 23;

constexpr ui::Control kControls[] = {
    {IDC_LABELS_LIST_CAPTION, ControlKind::Static, "", {8, 8, 150, 8}, 0},
    {IDC_LABELS_LIST, ControlKind::ComboBox, "", {8, 18, 150, 120}, 0},
    {IDC_LABELS_TEXT_CAPTION, ControlKind::Static, "", {8, 38, 150, 8}, 0},
    {IDC_LABELS_TEXT, ControlKind::Edit, "", {8, 48, 150, 12}, 0},
    {IDC_LABELS_DELETE_ALL, ControlKind::Button, "", {8, 70, 90, 14}, 0},
    {IDC_LABELS_OK, ControlKind::Button, "OK", {108, 70, 50, 14}, 0},
};

enum LabelText : int {
    kTextTitleIo1 = 20,
    kTextTitleMulti = 21,
    kTextChooseLabel = 22,
    kTextLabelText = 23,
    kTextDeleteAll = 24,
};

}  // namespace

CEditLabelsDialog::CEditLabelsDialog() : ui::Dialog(nullptr, Qt::Dialog) {
    setObjectName("dialog219");
    setSizeDlu(166, 92);
    createControls(kControls);
    limitText(IDC_LABELS_TEXT, kMaxLabelChars);
    onNotify(IDC_LABELS_LIST, ui::Notify::SelEndOk, [this] { OnLabelSelected(); });
    onNotify(IDC_LABELS_TEXT, ui::Notify::TextChanged, [this] { OnLabelTextChanged(); });
    onNotify(IDC_LABELS_DELETE_ALL, ui::Notify::Clicked, [this] { OnDeleteAllLabels(); });
    onNotify(IDC_LABELS_OK, ui::Notify::Clicked, [this] { endDialog(1); });
}

// The setup runs on each call, before the modal loop, because the port depends on the page that is
// open at that moment.
int CEditLabelsDialog::DoModal() {
    OnInitDialog();
    return runModal();
}

void CEditLabelsDialog::OnInitDialog() {
    // The tree node is checked as well as the page, since the I/O monitor opens this editor too
    // and is not the Multi I/O card page itself.
    m_bMulti = g_CurrentPage == &g_DialogIo2CardSetup || g_Settings.LastDialog == kNodeMultiIoPort;
    m_nInputs = m_bMulti ? 12 : 24;
    m_nOutputs = 8;
    setWindowTitle(QString::fromUtf8(g_TextIoMonitor[m_bMulti ? kTextTitleMulti : kTextTitleIo1]));
    setItemText(IDC_LABELS_LIST_CAPTION, g_TextIoMonitor[kTextChooseLabel]);
    setItemText(IDC_LABELS_TEXT_CAPTION, g_TextIoMonitor[kTextLabelText]);
    setItemText(IDC_LABELS_DELETE_ALL, g_TextIoMonitor[kTextDeleteAll]);
    setItemText(IDC_LABELS_OK, "OK");
    FillList();
    setCurSel(IDC_LABELS_LIST, 0);
    OnLabelSelected();
}

void CEditLabelsDialog::FillList() {
    resetContent(IDC_LABELS_LIST);
    for (int i = 0; i < m_nInputs; ++i) addString(IDC_LABELS_LIST, "Digital In " + std::to_string(i));
    for (int i = 0; i < m_nOutputs; ++i) addString(IDC_LABELS_LIST, "Digital Out " + std::to_string(i));
}

// Inputs come first in the list and outputs follow. For the I/O-1 port with 24 inputs, index 26 is
// output 2; for the Multi I/O port with 12 inputs, index 14 is. No selection gives null.
BoundedText<24>* CEditLabelsDialog::SelectedSlot() const {
    const int index = curSel(IDC_LABELS_LIST);
    if (index < 0 || index >= m_nInputs + m_nOutputs) return nullptr;
    IoLabelTable& labels = g_IoLabels;
    if (index < m_nInputs) return m_bMulti ? &labels.Ein[index] : &labels.In[index];
    const int output = index - m_nInputs;
    return m_bMulti ? &labels.Eout[output] : &labels.Out[output];
}

void CEditLabelsDialog::OnLabelSelected() {
    const BoundedText<24>* slot = SelectedSlot();
    setItemText(IDC_LABELS_TEXT, slot != nullptr ? slot->str() : std::string());
}

void CEditLabelsDialog::OnLabelTextChanged() {
    BoundedText<24>* slot = SelectedSlot();
    if (slot == nullptr) return;
    const std::string text = itemText(IDC_LABELS_TEXT);
    // Filling the box from the slot leaves both equal, so a change notice from OnLabelSelected
    // ends here without a redraw.
    if (*slot == text) return;
    *slot = text;
    RefreshLabelViews();
}

void CEditLabelsDialog::OnDeleteAllLabels() {
    IoLabelTable& labels = g_IoLabels;
    for (int i = 0; i < m_nInputs; ++i) (m_bMulti ? labels.Ein[i] : labels.In[i]).clear();
    for (int i = 0; i < m_nOutputs; ++i) (m_bMulti ? labels.Eout[i] : labels.Out[i]).clear();
    RefreshLabelViews();
    // Refilling the list loses the selection, so it is saved and put back; OnLabelSelected then
    // shows the emptied label.
    const int selected = curSel(IDC_LABELS_LIST);
    FillList();
    setCurSel(IDC_LABELS_LIST, selected);
    OnLabelSelected();
}

void CEditLabelsDialog::RefreshLabelViews() const {
    if (m_bMulti) {
        g_DialogIo2CardSetup.RefreshPage();
    } else {
        g_DialogIoCardSetup.RefreshPage();
    }
    g_Dialog2.ShowIoLabels();
}
