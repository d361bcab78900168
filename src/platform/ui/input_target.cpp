/*
 * Finds the receiver from Qt's state at the moment of the call: a grabber first, then an open
 * popup, then the window's own widgets.
 */
#include "platform/ui/input_target.h"

#include <QApplication>
#include <QSinglePointEvent>
#include <QWidget>
#include <QWindow>

namespace ui {

QWidget* windowWidget(const QWindow* window) {
    // A top-level widget without a native window yet has a null windowHandle, so a null window
    // would match it.
    if (window == nullptr) return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == window) return top;
    }
    return nullptr;
}

QWidget* inputTarget(const QWindow* window, const QEvent* event) {
    if (event->isSinglePointEvent()) {
        if (QWidget* grabber = QWidget::mouseGrabber()) return grabber;
        const auto* pointer = static_cast<const QSinglePointEvent*>(event);
        QWidget* top = QApplication::activePopupWidget();
        QPoint at;
        if (top != nullptr) {
            // The event's local position is relative to the window it reached, so a popup needs
            // the global one mapped into its own coordinates.
            at = top->mapFromGlobal(pointer->globalPosition()).toPoint();
        } else {
            top = windowWidget(window);
            if (top == nullptr) return nullptr;
            at = pointer->position().toPoint();
        }
        QWidget* child = top->childAt(at);
        return child != nullptr ? child : top;
    }
    if (QWidget* grabber = QWidget::keyboardGrabber()) return grabber;
    QWidget* top = QApplication::activePopupWidget();
    if (top == nullptr) top = windowWidget(window);
    if (top == nullptr) return nullptr;
    return top->focusWidget() != nullptr ? top->focusWidget() : top;
}

}  // namespace ui
