#pragma once
// Key presses as the display server delivers them: to the window, which hands them to its
// focus widget, so that the program's key routing sees them as it sees the user's.
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>
#include <string>

// One key event of the display for the window of the widget that has the focus.
inline void SendKeyToWindow(QWidget* focus, bool press, Qt::Key key, Qt::KeyboardModifiers modifiers,
                            bool autoRepeat) {
    QWindow* window = focus->window()->windowHandle();
    const bool letter = key >= Qt::Key_A && key <= Qt::Key_Z;
    const QString text = letter && modifiers == Qt::NoModifier ? QString(QChar(key).toLower()) : QString();
    QTest::simulateEvent(window, press, key, modifiers, text, autoRepeat);
}

// Gives the widget the focus and presses the key, which stays down until ReleaseKey.
inline void HoldKey(QWidget* focus, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    focus->setFocus(Qt::OtherFocusReason);
    SendKeyToWindow(focus, true, key, modifiers, false);
}

// Releases a key in the window of the widget that has the focus.
inline void ReleaseKey(QWidget* focus, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    SendKeyToWindow(focus, false, key, modifiers, false);
}

// Gives the widget the focus and presses the key in its window; with repeats, the key is
// held down that many auto-repeats longer before it is released.
inline void PressKey(QWidget* focus, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     int repeats = 0) {
    HoldKey(focus, key, modifiers);
    for (int i = 0; i < repeats; ++i) SendKeyToWindow(focus, true, key, modifiers, true);
    ReleaseKey(focus, key, modifiers);
}

// Types the text in the window of the widget, key by key, into whatever has the focus
// there: letters, digits, space and the signs of commands.
inline void TypeInWindow(QWidget* inWindow, const std::string& text) {
    QWindow* window = inWindow->window()->windowHandle();
    for (const char c : text) {
        // Qt's code of a sign or digit is its character; of a letter, the capital one.
        int key = c;
        if (c >= 'a' && c <= 'z') key = Qt::Key_A + (c - 'a');
        const QString typed(QChar::fromLatin1(c));
        QTest::simulateEvent(window, true, key, Qt::NoModifier, typed, false);
        QTest::simulateEvent(window, false, key, Qt::NoModifier, typed, false);
    }
}
