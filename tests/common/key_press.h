#pragma once
// Key presses as the display server delivers them: to the window, which hands them to its
// focus widget, so that the program's key routing sees them as it sees the user's.
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>

// Gives the widget the focus and presses the key in its window; with repeats, the key is
// held down that many auto-repeats longer before it is released.
inline void PressKey(QWidget* focus, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     int repeats = 0) {
    focus->setFocus(Qt::OtherFocusReason);
    QWindow* window = focus->window()->windowHandle();
    const bool letter = key >= Qt::Key_A && key <= Qt::Key_Z;
    const QString text = letter && modifiers == Qt::NoModifier ? QString(QChar(key).toLower()) : QString();
    QTest::simulateEvent(window, true, key, modifiers, text, false);
    for (int i = 0; i < repeats; ++i) QTest::simulateEvent(window, true, key, modifiers, text, true);
    QTest::simulateEvent(window, false, key, modifiers, text, false);
}
