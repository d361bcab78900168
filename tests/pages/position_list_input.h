#pragma once
// Mouse and keyboard on the Position List page's list, as the user gives them: clicks
// and double clicks on cells, keys typed into the cell editor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "pages/tools/position_list_page.h"

namespace poslist_input {

inline CMyListCtrl& Ctrl() {
    return g_PositionListPage.List();
}

inline QTreeWidget& List() {
    return *Ctrl().Widget();
}

// Centre of a cell in the list's viewport.
inline QPoint CellCentre(int row, int column) {
    return List().visualRect(List().model()->index(row, column)).center();
}

inline void Mouse(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButton button) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void ClickCell(int row, int column) {
    QWidget* viewport = List().viewport();
    const QPoint at = CellCentre(row, column);
    Mouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton);
    Mouse(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton);
}

// A double click on the row's Nr cell, the one cell that opens no editor.
inline void DoubleClickRow(int row) {
    ClickCell(row, kListNrColumn);
    QWidget* viewport = List().viewport();
    const QPoint at = CellCentre(row, kListNrColumn);
    Mouse(viewport, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    Mouse(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton);
}

inline void Key(QWidget* widget, int key, const QString& text = {},
                Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(widget, &release);
}

// Types the characters into the widget one key at a time; "\b" is Backspace.
inline void Type(QWidget* widget, const std::string& text) {
    for (const QChar c : QString::fromStdString(text)) {
        if (c == QLatin1Char('\b')) {
            Key(widget, Qt::Key_Backspace, QString(c));
            continue;
        }
        const int key = c.isLetter() ? c.toUpper().unicode() : c.unicode();
        Key(widget, key, QString(c));
    }
}

// Clicks the cell, types the text into its editor and presses Enter.
inline void EditCell(int row, int column, const std::string& text) {
    ClickCell(row, column);
    CInPlaceEdit* editor = g_PositionListPage.List().Editor();
    ASSERT_NE(editor, nullptr) << "no editor on row " << row << " column " << column;
    Type(editor, text);
    Key(editor, Qt::Key_Return);
    QApplication::processEvents();
}

// The list's rows as the worker reads them, without the Nr and Time cells.
inline std::vector<std::vector<std::string>> Values() {
    std::vector<std::vector<std::string>> rows;
    for (const PositionListCells& cells : g_PositionListPage.List().Rows().Rows())
        rows.push_back({cells[1], cells[2], cells[3], cells[4]});
    return rows;
}

}  // namespace poslist_input
