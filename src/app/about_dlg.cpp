/*
 * Shows a small fixed-size box with the program's icon, name and version, and holds the two main
 * window handlers that open it. A right click on free window area builds a one-item menu, and
 * picking that item calls OnSysCommand, which runs the box modally from a local variable. DoModal
 * fills the controls, places the box and then blocks; OK ends it with 1, Esc with 0.
 */
#include "app/about_dlg.h"

#include <QContextMenuEvent>
#include <QTreeWidget>

#include "app/kelvane_dlg.h"
#include "app/page_base.h"
#include "app/page_state.h"
#include "platform/ui/keys.h"
#include "platform/ui/prompter.h"
#include "res/pictures.h"
#include "texts/text_tables.h"

namespace {

using ui::ControlKind;

constexpr int kIconId = 1755;
constexpr int kOkId = 1;

constexpr ui::Control kControls[] = {
    {kIconId, ControlKind::Bitmap, "", {11, 14, 21, 20}, 0},
    {IDC_ABOUT_TEXT, ControlKind::Static, "", {40, 19, 130, 9}, 0},
    {kOkId, ControlKind::Button, "OK", {178, 16, 50, 14}, 0},
};

constexpr const char* kProgramName = "Kelvane";
constexpr const char* kProgramVersion = "2.24";

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent)
    : ui::Dialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle("Info");
    setSizeDlu(235, 55);
    setFixedSize(size());
    createControls(kControls);
    onNotify(kOkId, ui::Notify::Clicked, [this] { endDialog(1); });
}

void CAboutDlg::OnInitDialog() {
    const int side = item(kIconId)->height();
    // The pixmap is asked for at the control's height in pixels, so the icon follows the dialog
    // unit scaling.
    setItemImage(kIconId, ProgramIcon().pixmap(side, side));
    setItemText(IDC_ABOUT_TEXT, std::string(kProgramName) + " " + kProgramVersion);
}

int CAboutDlg::DoModal() {
    OnInitDialog();
    // The box has no frame before it is shown: it will have one like the main window's.
    if (const QWidget* owner = parentWidget(); owner != nullptr) {
        const QWidget* window = owner->window();
        // The owner's frame minus its client size gives the border and title size, which is added
        // to the box's own size so that the framed box is centred.
        QRect frame(QPoint(0, 0), size() + (window->frameGeometry().size() - window->size()));
        frame.moveCenter(window->frameGeometry().center());
        move(frame.topLeft());
    }
    return runModal();
}

bool CAboutDlg::preTranslateKey(const ui::KeyMessage& message) {
    if (message.key != ui::VK_ESCAPE) return false;
    // Auto-repeats and key releases are swallowed without ending the box a second time.
    if (message.keyDown() && !message.repeat()) endDialog(0);
    return true;
}

void CKelvaneDlg::OnSysCommand(int command) {
    // The low four bits are ignored, so 16 to 31 all match: 0x12 & ~0xF is 0x10.
    if ((command & ~0xF) != IDM_ABOUTBOX) return;
    CAboutDlg about(this);
    m_aboutBox = &about;
    about.DoModal();
    // The box dies at the end of this function, so the pointer must be cleared first.
    m_aboutBox = nullptr;
}

// A right click on the window's free area offers what the window menu of the program
// always held: the About box. Qt offers no item of its own in the window menu.
void CKelvaneDlg::contextMenuEvent(QContextMenuEvent* event) {
    const QPoint pos = event->pos();
    const QWidget* page = g_CurrentPage != nullptr ? g_CurrentPage->Window() : nullptr;
    const QWidget* taken[] = {m_tree, item(IDC_AXIS_FRAME), page};
    for (const QWidget* w : taken) {
        // Hidden widgets don't block the menu.
        if (w != nullptr && w->isVisible() && w->geometry().contains(pos)) return;
    }
    ui::PopupRequest menu;
    menu.x = event->globalPos().x();
    menu.y = event->globalPos().y();
    menu.items.push_back({IDM_ABOUTBOX, g_TextAbout[0], true, false, false});
    if (ui::prompter().popupMenu(menu) == IDM_ABOUTBOX) OnSysCommand(IDM_ABOUTBOX);
}
