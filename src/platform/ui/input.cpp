/*
 * Thin wrappers over QCursor, whose positions are global screen coordinates.
 */
#include "platform/ui/input.h"

#include <QCursor>

namespace ui {

QPoint cursorPos() {
    return QCursor::pos();
}

void setCursorPos(const QPoint& pos) {
    QCursor::setPos(pos);
}

}  // namespace ui
