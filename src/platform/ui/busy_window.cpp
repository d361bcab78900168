/*
 * Builds a tool window with one centred line of text, and on request moves it over its owner.
 */
#include "platform/ui/busy_window.h"

namespace ui {
namespace {

const Control kControls[] = {
    {BusyWindow::kTextId, ControlKind::Static, "Busy...", {10, 14, 140, 12}, style::AlignCenter},
};

}  // namespace

BusyWindow::BusyWindow(QWidget* owner) : Dialog(owner, Qt::Tool | Qt::WindowTitleHint) {
    setSizeDlu(160, 40);
    createControls(kControls);
}

void BusyWindow::showText(const std::string& text) {
    if (const QWidget* owner = parentWidget()) {
        QRect frame = geometry();
        frame.moveCenter(owner->frameGeometry().center());
        move(frame.topLeft());
    }
    show();
    setItemText(kTextId, text);
    raise();
    // Paints at once, without waiting for the event loop, which a long action may not reach.
    repaint();
}

}  // namespace ui
