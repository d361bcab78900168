#pragma once
// The position list: a report-view list of six columns ("Nr", "X", "Y", "Z", "A", "Time")
// whose value cells are edited in place with a small edit control of their own. The rows
// live twice: in the list the user sees and in a row store, a copy of the cell texts
// under a lock, from which the worker reads the targets while a run goes on, so the run
// never touches a widget. Every change of a row goes through this class and reaches both.
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "files/position_list_file.h"

class QTreeWidget;
class CMyListCtrl;

// The rows of the list as any thread may read them.
class PositionRowStore {
  public:
    int Count() const;
    // The cells of a row; empty cells for a row that does not exist.
    PositionListCells Row(int row) const;
    std::string Cell(int row, int column) const;
    std::vector<PositionListCells> Rows() const;

  private:
    friend class CMyListCtrl;
    void Insert(int index, const std::vector<PositionListCells>& rows);
    void Erase(int index);
    void Clear();
    void SetCell(int row, int column, const std::string& text);

    mutable std::mutex m_mutex;
    std::vector<PositionListCells> m_rows;
};

// The editor of one cell: takes digits, '-', '.' and Backspace, a comma as a point; Enter
// and the loss of the focus store its text in the cell, Esc drops it. It grows with its
// text and deletes itself when it closes.
class CInPlaceEdit : public QLineEdit {
  public:
    static constexpr int kControlId = 4321;

    CInPlaceEdit(CMyListCtrl& list, int row, int column, const std::string& text);

    int Row() const { return m_nRow; }
    int Column() const { return m_nColumn; }
    bool Cancelled() const { return m_bCancelled != 0; }

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void GrowWithText();

    CMyListCtrl& m_list;
    int m_nRow;
    int m_nColumn;
    std::string m_initialText;
    int m_bCancelled = 0;
    bool m_ended = false;
};

class CMyListCtrl : public QObject {
  public:
    // Takes over the list: font, grid, columns and their widths, colours, the mouse.
    void Attach(QTreeWidget* list);
    QTreeWidget* Widget() const { return m_list; }

    // Rows and cells; the user-interface thread only.
    int GetItemCount() const;
    // Inserts a row at index (clamped to the rows there are); its index.
    int InsertItem(int index, const PositionListCells& cells);
    // Inserts rows at index (clamped) in one step, whatever their number; the first one's index.
    int InsertItems(int index, const std::vector<PositionListCells>& rows);
    void DeleteItem(int row);
    void DeleteAllItems();
    std::string GetItemText(int row, int column) const;
    void SetItemText(int row, int column, const std::string& text);
    // Writes index + 1 into the Nr cell of every row that holds another text.
    void NumberRows();
    // The selected row, -1 when none.
    int GetSelectedRow() const;
    // Selects and focuses a row and scrolls it into view; -1 clears the selection.
    void SelectRow(int row);

    // What the worker reads.
    const PositionRowStore& Rows() const { return m_rows; }

    // The theme's colours: the list and its value cells in the theme colours, the Nr
    // column dark blue on the button face (in the dark theme: on the disabled colour).
    void ApplyColors();

    // The row under a point of the list's viewport and its column through column;
    // -1 when the point is on no row or on the Nr column (which is never edited).
    int HitTestCell(const QPoint& point, int* column);
    // Opens the editor on a cell; null when the cell cannot be edited.
    CInPlaceEdit* EditCell(int row, int column);
    // The editor's end: a text (none when cancelled) becomes the cell's text unchanged.
    void OnEndLabelEdit(int row, int column, const std::optional<std::string>& text);
    // The open editor, null when none.
    CInPlaceEdit* Editor() const { return m_editor; }

    // Called for the Insert and Delete keys on the list.
    std::function<void()> onInsertKey;
    std::function<void()> onDeleteKey;

    // While a run reads the list it is read-only: no cell editor, no Insert or Delete key.
    void SetReadOnly(bool readOnly) { m_bReadOnly = readOnly; }
    bool IsReadOnly() const { return m_bReadOnly; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void SetColumnWidths();
    void OnLButtonDown(QMouseEvent* event);
    void TakeFocusBeforeScroll();

    QTreeWidget* m_list = nullptr;
    // Kept apart: while the list is being destroyed it is no scroll area any more, yet its
    // viewport's last events still reach the filter.
    QWidget* m_viewport = nullptr;
    PositionRowStore m_rows;
    QPointer<CInPlaceEdit> m_editor;
    bool m_bLabelEdit = false;
    bool m_inDefaultClick = false;
    bool m_bReadOnly = false;
};
