/*
 * Holds what the I/O card pages share, and the button actions other setup pages use to read, send
 * or store the whole image. A card page supplies an IoCardLayout with its control ids; the methods
 * here turn those controls into the three bit masks of Card() and back, with the position in a
 * list as the bit number. Clicks update the masks at once, and StorePage gathers them again before
 * the page is left, sent or stored.
 */
#include "pages/io/io_card_common.h"

#include <QPainter>
#include <QPainterPath>

#include "app/kelvane_dlg.h"
#include "app/main_window_ids.h"
#include "app/page_helpers.h"
#include "app/page_state.h"
#include "core/settings.h"
#include "link/controller_identity.h"
#include "pages/io/io_labels_dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/result_word.h"
#include "res/pictures.h"
#include "sync/load_save_page.h"
#include "texts/text_tables.h"

namespace {

constexpr int kOkFlashMs = 250;
constexpr int kCancelledFlashMs = 500;
constexpr int kErrorFlashMs = 750;

// Controller types for which IoLoaderLocked reports a lock unless g_ServiceFile is set.
constexpr unsigned kLoaderTypes[] = {0x1000004, 0x3000004, 0x5000004, 0x1000100, 0x5000100, 0x15000100};

// A resistor between the input and the supply (up) or ground (down), our own drawing.
QPixmap PullPicture(bool up) {
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(up ? QColor(0xB0, 0x20, 0x20) : QColor(0x20, 0x40, 0xA0), 1.6));
    const int rail = up ? 3 : 21;
    p.drawLine(5, rail, 19, rail);
    p.drawLine(12, up ? 3 : 9, 12, up ? 15 : 21);
    p.fillRect(QRectF(9, up ? 6 : 10, 6, 8), Qt::white);
    p.drawRect(QRectF(9, up ? 6 : 10, 6, 8));
    p.drawEllipse(QPointF(12, up ? 19 : 5), 2.2, 2.2);
    if (up) {
        p.drawLine(10, 1, 14, 1);
    } else {
        p.drawLine(8, 23, 16, 23);
    }
    return pixmap;
}

// The constructor of this object registers the pictures during static initialization. It hands
// over functions instead of finished pictures, because a QPixmap cannot be made before the Qt
// application object exists.
const struct IoCardPictures {
    IoCardPictures() {
        RegisterPicture(kPicPullUp, [] { return PullPicture(true); });
        RegisterPicture(kPicPullDown, [] { return PullPicture(false); });
    }
} kRegisterPictures;

// Box k gives bit k, so boxes 0 and 3 checked make 1 + 8 = 9. The mask is built from zero: bits
// without a box do not survive.
int MaskOf(const ui::Dialog& wnd, std::span<const int> boxes) {
    int mask = 0;
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        if (wnd.isChecked(boxes[k])) mask |= 1 << k;
    }
    return mask;
}

void CheckFromMask(ui::Dialog& wnd, std::span<const int> boxes, int mask) {
    for (std::size_t k = 0; k < boxes.size(); ++k) wnd.check(boxes[k], (mask >> k) & 1);
}

}  // namespace

// An unnamed channel shows its number, counted from 0.
std::string IoLabelText(const BoundedText<24>& label, int number) {
    return label.empty() ? std::to_string(number) : label.str();
}

bool IoLoaderLocked() {
    for (unsigned type : kLoaderTypes) {
        if (g_ControllerType == type) return g_ServiceFile == 0;
    }
    return false;
}

// Success is always shown, a failure or a cancelled action only if the error protocol setting is
// on. In each case the button is released, which ends the disabling done when the action started.
void FlashActionResult(ui::Dialog& mainDlg, int buttonId, bool ok, bool declined) {
    if (ok) {
        ui::showResultWord(mainDlg, buttonId, g_TextResult[0], kOkFlashMs);
    } else if (g_Settings.ShowErrorProtocol != 0) {
        ui::showResultWord(mainDlg, buttonId, declined ? "---" : g_TextResult[1],
                           declined ? kCancelledFlashMs : kErrorFlashMs);
    }
    mainDlg.check(buttonId, false);
    mainDlg.enableItem(buttonId, true);
}

// The button id chooses the action, and any id other than IDC_READ and IDC_SEND stores. Reading
// skips storePage. Note the opposite result conventions: ReadFromController reports success with a
// nonzero value, the other two with 0.
void RunWholeImageAction(ui::Dialog& mainDlg, int buttonId, const std::function<void()>& storePage) {
    mainDlg.enableItem(buttonId, false);
    if (buttonId == IDC_READ) {
        FlashActionResult(mainDlg, buttonId, g_DialogLoadSave.ReadFromController() != 0, false);
        return;
    }
    storePage();
    if (buttonId == IDC_SEND) {
        FlashActionResult(mainDlg, buttonId, g_DialogLoadSave.WriteToController() == 0, false);
        return;
    }
    const int result = g_DialogLoadSave.StoreInController(1, 1);
    FlashActionResult(mainDlg, buttonId, result == 0, result == kStoreCancelled);
}

void IoCardPage::ConnectControls() {
    ui::Page* wnd = Window();
    // Both buttons of a pair are connected, since a change can come from a click on either one.
    for (int id : m_layout.pullUp) wnd->onNotify(id, ui::Notify::Clicked, [this] { StoreTyp(); });
    for (int id : m_layout.pullDown) wnd->onNotify(id, ui::Notify::Clicked, [this] { StoreTyp(); });
    for (int id : m_layout.invert) wnd->onNotify(id, ui::Notify::Clicked, [this] { StoreInPol(); });
    for (int id : m_layout.presets) wnd->onNotify(id, ui::Notify::Clicked, [this] { StoreOutPreset(); });
    wnd->onNotify(IDC_IOCARD_EDIT_LABELS, ui::Notify::Clicked, [this] { OnEditLabels(); });
    wnd->onMessage(ui::kMsgRButtonDown, [this](ui::WParam, ui::LParam) -> ui::MsgResult {
        OnRightButton();
        return 0;
    });
}

void IoCardPage::RefreshPage() {
    if (!WindowExists()) return;
    ui::Page* wnd = Window();
    if (g_CurrentPage == this) {
        const int buttons[] = {IDC_READ, IDC_SEND, IDC_STORE, IDC_DEFAULTS};
        for (std::size_t i = 0; i < 4; ++i) m_pMainDlg->setItemText(buttons[i], g_TextIoButtons[i]);
        // Without a connection these three are greyed; the defaults button is not, as it works on
        // the image alone.
        for (int id : {IDC_READ, IDC_SEND, IDC_STORE}) m_pMainDlg->enableItem(id, g_Connected != 0);
    }
    const IoLabelTable& labels = g_IoLabels;
    const auto* inputs = m_layout.card == 0 ? labels.In : labels.Ein;
    const auto* outputs = m_layout.card == 0 ? labels.Out : labels.Eout;
    const bool enabled = LabelsEnabled();
    // The I/O-1 page's labels are its inversion boxes; the Multi I/O page's, beside its pull
    // settings, which stay usable, grey only with them.
    for (std::size_t k = 0; k < m_layout.inputCaptions.size(); ++k) {
        wnd->setItemText(m_layout.inputCaptions[k], IoLabelText(inputs[k], static_cast<int>(k)));
        wnd->enableItem(m_layout.inputCaptions[k], enabled);
    }
    for (std::size_t k = 0; k < m_layout.presets.size(); ++k) {
        wnd->setItemText(m_layout.presets[k], IoLabelText(outputs[k], static_cast<int>(k)));
        wnd->enableItem(m_layout.presets[k], enabled);
    }
    ShowMasks();
}

void IoCardPage::ShowMasks() {
    ui::Page* wnd = Window();
    const IoCardParams& card = Card();
    for (std::size_t k = 0; k < m_layout.pullUp.size(); ++k) {
        // A set bit means pull-up: Typ 5 checks PU for inputs 0 and 2 and PD for the rest.
        const bool up = (card.Typ >> k) & 1;
        wnd->check(m_layout.pullUp[k], up);
        wnd->check(m_layout.pullDown[k], !up);
    }
    // Comes after the loop because the pictures are chosen from the radio buttons, not from the
    // mask.
    ShowBlockPictures();
    CheckFromMask(*wnd, m_layout.presets, card.OutPreset);
    CheckFromMask(*wnd, m_layout.invert, card.InPol);
}

void IoCardPage::ShowBlockPictures() {
    ui::Page* wnd = Window();
    for (std::size_t k = 0; k < m_layout.blockPictures.size(); ++k) {
        const bool up = wnd->isChecked(m_layout.pullUp[k]);
        wnd->setItemImage(m_layout.blockPictures[k], Picture(up ? kPicPullUp : kPicPullDown));
    }
}

void IoCardPage::StorePage() {
    if (!WindowExists()) return;
    StoreTyp();
    StoreInPol();
    StoreOutPreset();
}

// The pull-up mask may carry bits the page does not show; they stay.
void IoCardPage::StoreTyp() {
    const ui::Page* wnd = Window();
    int typ = Card().Typ;
    // Just the bits of shown inputs are cleared and set again. With 12 inputs, unchecking input 0
    // turns 0x1005 into 0x1004, and bit 12 stays.
    for (std::size_t k = 0; k < m_layout.pullUp.size(); ++k) {
        typ &= ~(1 << k);
        if (wnd->isChecked(m_layout.pullUp[k])) typ |= 1 << k;
    }
    Card().Typ = typ;
    ShowBlockPictures();
}

void IoCardPage::StoreInPol() {
    Card().InPol = MaskOf(*Window(), m_layout.invert);
}

void IoCardPage::StoreOutPreset() {
    Card().OutPreset = MaskOf(*Window(), m_layout.presets);
}

void IoCardPage::OnPageShown() {
    m_pMainDlg->enableItem(IDC_STOP, false);
    RefreshPage();
    g_PollState = 0;
    m_pMainDlg->SetSidePanel(kPanelUncheckAll | kPanelRead | kPanelSend | kPanelStore | kPanelDefaults,
                             kDisplayHidden);
}

void IoCardPage::OnPageHidden() {
    StorePage();
}

void IoCardPage::OnPageRead() {
    m_pMainDlg->enableItem(IDC_READ, false);
    g_DialogLoadSave.ReadParameters(0, g_AxisCount - 1, 1);
    // The read has changed the image, so the pages are refreshed from it; the fields are not
    // stored beforehand.
    m_pMainDlg->RefreshAll(0, 0);
    ReleaseButton(IDC_READ);
}

void IoCardPage::OnPageSend() {
    m_pMainDlg->enableItem(IDC_SEND, false);
    StorePage();
    g_DialogLoadSave.SendParameters(1);
    m_pMainDlg->RefreshAll(0, 0);
    ReleaseButton(IDC_SEND);
}

void IoCardPage::OnPageStore() {
    m_pMainDlg->enableItem(IDC_STORE, false);
    StorePage();
    const int result = g_DialogLoadSave.StoreParameters(1, 1);
    // This also enables the button again, so no ReleaseButton is needed here.
    FlashActionResult(*m_pMainDlg, IDC_STORE, result == 0, result == kStoreCancelled);
    m_pMainDlg->RefreshAll(0, 0);
}

void IoCardPage::OnPageDefaults() {
    // Clears the masks in the image: inputs go to pull-down without inversion and presets are
    // unchecked. The controller gets this only with a later send or store.
    Card() = IoCardParams{0, 0, 0};
    RefreshPage();
    ReleaseButton(IDC_DEFAULTS);
}

void IoCardPage::OnRightButton() {
    StorePage();
    RunSetupPagePopup();
}

void IoCardPage::OnEditLabels() {
    // Clicks and edits on the page are put into the image before the modal editor takes over.
    StorePage();
    CEditLabelsDialog editor;
    editor.DoModal();
}
