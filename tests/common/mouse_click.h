#pragma once
// Mouse clicks as the display server delivers them: to the window, which hands them to the
// widget under the pointer, so that the program sees them as it sees the user's (a
// disabled button ignores them, work that holds the window holds them off).
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>

// A left click at the point of the widget (its middle when none is given), through its
// window. A check box takes clicks on its box and text only: click near its left end.
inline void ClickAsUser(QWidget* widget, QPoint point = QPoint(-1, -1)) {
    QWidget* top = widget->window();
    const QPoint at = widget->mapTo(top, point.x() < 0 ? widget->rect().center() : point);
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

inline void ClickCheckBoxAsUser(QWidget* box) {
    ClickAsUser(box, QPoint(6, box->height() / 2));
}
