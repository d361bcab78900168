/*
 * Hands searches to its page through two callbacks; the box itself holds only the controls and
 * does no searching. Button and Enter lead to the same callback, and Cancel and Esc both end in
 * hide, so the object lives on for the next opening.
 */
#include "pages/tools/terminal_find_box.h"

#include "platform/ui/keys.h"
#include "texts/text_tables.h"

namespace {

using ui::ControlKind;
namespace style = ui::style;

constexpr ui::Control kControls[] = {
    {IDC_FIND_LABEL, ControlKind::Static, "Text:", {7, 9, 44, 9}, 0},
    {IDC_FIND_TEXT, ControlKind::Edit, "", {52, 7, 118, 12}, 0},
    {IDC_FIND_WHOLE_WORD, ControlKind::CheckBox, "Whole word only", {7, 27, 120, 10}, 0},
    {IDC_FIND_RESULT, ControlKind::Static, "", {7, 44, 120, 9}, 0},
    {IDC_FIND_NEXT, ControlKind::Button, "Find next", {176, 6, 60, 14}, 0},
    {IDC_FIND_CANCEL, ControlKind::Button, "Cancel", {176, 24, 60, 14}, 0},
};

}  // namespace

// Both callbacks must be callable, as they are run without a test. The captions stay those of the
// table until SetCaptions is called.
CDlg3Find::CDlg3Find(QWidget* page, std::function<void()> findNext, std::function<void()> openAgain)
    : ui::Dialog(page, Qt::Dialog), m_findNext(std::move(findNext)), m_openAgain(std::move(openAgain)) {
    setSizeDlu(243, 58);
    createControls(kControls);
    limitText(IDC_FIND_TEXT, 127);
    onNotify(IDC_FIND_NEXT, ui::Notify::Clicked, [this] { m_findNext(); });
    onNotify(IDC_FIND_CANCEL, ui::Notify::Clicked, [this] { hide(); });
}

bool CDlg3Find::preTranslateKey(const ui::KeyMessage& message) {
    if (!message.keyDown()) return false;
    if (message.key == ui::VK_RETURN) {
        m_findNext();
        return true;
    }
    // Without Ctrl held, an F falls through to false like other unhandled keys.
    if (message.key == 'F' && message.message == ui::WM_KEYDOWN && ui::isKeyHeld(ui::VK_CONTROL)) {
        m_openAgain();
        return true;
    }
    if (message.key == ui::VK_ESCAPE) {
        hide();
        return true;
    }
    return false;
}

void CDlg3Find::SetCaptions() {
    setWindowTitle(QString::fromUtf8(g_TextTerminal[13]));
    setItemText(IDC_FIND_LABEL, g_TextTerminal[14]);
    setItemText(IDC_FIND_WHOLE_WORD, g_TextTerminal[15]);
    setItemText(IDC_FIND_NEXT, g_TextTerminal[16]);
    setItemText(IDC_FIND_CANCEL, g_TextTerminal[17]);
}

void CDlg3Find::CentreOverPage() {
    const QWidget* page = parentWidget();
    if (page == nullptr) return;
    // The box is a window of its own, so move takes screen coordinates. A centre at (500, 400) and
    // a box of 300 by 100 give (350, 350).
    const QPoint centre = page->mapToGlobal(page->rect().center());
    move(centre - QPoint(width() / 2, height() / 2));
}

void CDlg3Find::onCancel() {
    hide();
}
