/*
 * Shows rows of cell texts in a tree widget used as a flat table, and keeps a second copy of the
 * texts under a lock for other threads to read. A change is written to the store first and then to
 * the matching item, so a row index means the same row in both. A left click on the viewport is
 * caught by the event filter, which lets the list select, finds the cell and opens an editor over
 * it. The editor hands its text back when it loses the focus, and that text takes the same path as
 * a change made by a call. Attach must come before the calls that touch the list, since they use
 * the widget it stores.
 */
#include "pages/tools/position_list_ctrl.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <algorithm>
#include <memory>

#include "core/theme.h"

namespace {

// In column order. One heading too many fails to compile; one too few leaves a null pointer and so
// an empty heading.
const char* const kHeadings[kListColumns] = {"Nr", "X", "Y", "Z", "A", "Time"};

// The program's fixed-pitch list font.
QFont ListFont() {
    QFont font;
    // The first family that is installed is taken; the style hint guides the choice when neither
    // is.
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(12);
    return font;
}

QString ToQ(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Cells drawn as usual in the colours of their column, with grid lines on their right and
// bottom edges: the value columns in the theme's colours, the Nr column dark blue on the
// button face (in the dark theme: the text colour on the disabled colour). The colours
// belong to the columns, not to each row's item, so that a long list costs no colours of
// its own and a change of theme only paints the list anew.
class GridDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // The base class fills the option from the item first; set before it, the colours below
        // could be overwritten.
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() != kListNrColumn) {
            option->palette.setColor(QPalette::Text, GetThemeTextColor());
            option->backgroundBrush = GetThemeBackColor();
            return;
        }
        // The Active group is asked for by name, so the Nr column keeps its colour when the window
        // is inactive.
        const QColor buttonFace = QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
        option->palette.setColor(QPalette::Text, g_DarkTheme ? GetThemeTextColor() : QColor(0, 0, 192));
        option->backgroundBrush = g_DarkTheme ? GetThemeDisabledColor() : buttonFace;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The cell comes first, as its background would cover the lines. The base class colours a
        // copy of the option, so the Mid colour below is still the one the view passed in.
        QStyledItemDelegate::paint(painter, option, index);
        // The view goes on with the same painter for the next cell, so the pen must not stay
        // changed.
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
};

bool IsEditorKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Delete;
}

}  // namespace

// ---- Row store ----------------------------------------------------------------------

int PositionRowStore::Count() const {
    const std::lock_guard lock(m_mutex);
    // The number may be out of date as soon as the lock is released. A reader that loops up to it
    // relies on Row and Cell to check the index again.
    return static_cast<int>(m_rows.size());
}

PositionListCells PositionRowStore::Row(int row) const {
    const std::lock_guard lock(m_mutex);
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return {};
    // Returned as a copy made under the lock; a reference would outlive the lock and could dangle
    // after an insert or erase.
    return m_rows[static_cast<std::size_t>(row)];
}

std::string PositionRowStore::Cell(int row, int column) const {
    const std::lock_guard lock(m_mutex);
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || column < 0 || column >= kListColumns) return {};
    return m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

std::vector<PositionListCells> PositionRowStore::Rows() const {
    const std::lock_guard lock(m_mutex);
    // One copy under one lock, so the rows belong together; a loop over Row could see a change
    // between two calls.
    return m_rows;
}

void PositionRowStore::Insert(int index, const std::vector<PositionListCells>& rows) {
    const std::lock_guard lock(m_mutex);
    // The index must lie between 0 and the number of rows, as nothing checks it here; InsertItems
    // clamps it before the call.
    m_rows.insert(m_rows.begin() + index, rows.begin(), rows.end());
}

void PositionRowStore::Erase(int index) {
    const std::lock_guard lock(m_mutex);
    m_rows.erase(m_rows.begin() + index);
}

void PositionRowStore::Clear() {
    const std::lock_guard lock(m_mutex);
    m_rows.clear();
}

void PositionRowStore::SetCell(int row, int column, const std::string& text) {
    const std::lock_guard lock(m_mutex);
    // Row and column are not checked: SetItemText tests them first, and NumberRows stays within
    // the item count.
    m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
}

// ---- In-place editor ------------------------------------------------------------------

CInPlaceEdit::CInPlaceEdit(CMyListCtrl& list, int row, int column, const std::string& text)
    : QLineEdit(list.Widget()->viewport()),
      m_list(list),
      m_nRow(row),
      m_nColumn(column),
      m_initialText(text) {
    setObjectName(QStringLiteral("inPlaceEdit%1").arg(kControlId));
    setFont(list.Widget()->font());
    // The menu's Paste, like dropped text below, would not pass through keyPressEvent and its
    // character filter.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    setText(ToQ(m_initialText));
}

// Enter, Esc, Delete and Ctrl with any key belong to the editor, not to shortcuts of the
// page or the main window.
bool CInPlaceEdit::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (IsEditorKey(key->key()) || (key->modifiers() & Qt::ControlModifier)) {
            // Accepting the override makes Qt deliver the key to this editor as an ordinary key
            // press instead of firing a shortcut.
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            // The flag must be set before the focus moves: setFocus calls focusOutEvent at once,
            // and that is where the flag decides between storing and dropping the text.
            m_bCancelled = 1;
            m_list.Widget()->setFocus(Qt::OtherFocusReason);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_list.Widget()->setFocus(Qt::OtherFocusReason);
            return;
        case Qt::Key_Backspace:
            // Backspace carries a control character as its text, which the filter further down
            // would drop, so it is passed on here.
            QLineEdit::keyPressEvent(event);
            GrowWithText();
            return;
        default:
            break;
    }
    // Pasted text would pass by the character filter.
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))
        return;
    const QString text = event->text();
    const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
    if (text.isEmpty() || control) {
        // Caret keys, Delete, selection and copy work as in every edit field.
        if (!text.isEmpty() && text[0].isPrint()) return;
        // Ctrl+C, for example, carries an unprintable character and gets here, while Ctrl with a
        // printable one was dropped above.
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QChar c = text[0];
    if (c == QLatin1Char(',')) {
        // Typing 1,5 gives 1.5. As with any insert, selected text is replaced, so the first
        // character typed after EditCell has selected everything starts the cell anew.
        insert(QStringLiteral("."));
    } else if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
               c == QLatin1Char('.')) {
        insert(QString(c));
    } else {
        return;
    }
    GrowWithText();
}

void CInPlaceEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The object lives on until its deferred deletion; a second loss of the focus in that time
    // must not store the text again.
    if (m_ended) return;
    m_ended = true;
    // No value means cancelled and leaves the cell as it was, whereas an empty string is a text
    // like any other and empties the cell.
    const std::optional<std::string> text =
        m_bCancelled != 0 ? std::nullopt : std::optional<std::string>(QLineEdit::text().toStdString());
    m_list.OnEndLabelEdit(m_nRow, m_nColumn, text);
    // Not deleted at once, because setFocus in keyPressEvent may still be on the stack and returns
    // into this object.
    deleteLater();
}

void CInPlaceEdit::GrowWithText() {
    const int wanted = QFontMetrics(m_list.Widget()->font()).horizontalAdvance(QLineEdit::text()) + 5;
    if (wanted <= width()) return;
    const int room = m_list.Widget()->viewport()->width() - x();
    // The editor grows up to the viewport's right edge and never shrinks. With a width of 60 and
    // 90 wanted, room for 80 gives 80, while room for 40 leaves 60.
    resize(std::max(width(), std::min(wanted, room)), height());
}

// ---- The list ---------------------------------------------------------------------------

void CMyListCtrl::Attach(QTreeWidget* list) {
    m_list = list;
    // Only the store is emptied here. The list has to arrive without items, because InsertItems
    // takes its index from the item count and uses it on the store.
    m_rows.Clear();
    list->setFont(ListFont());
    list->setRootIsDecorated(false);
    list->setHeaderHidden(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAllColumnsShowFocus(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Sorting would move the items but not the stored rows, and the indexes of the two would part.
    list->setSortingEnabled(false);
    // A view does not own its delegate; the list as parent deletes it.
    list->setItemDelegate(new GridDelegate(list));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(0);
    header->setSectionsClickable(false);
    // HitTestCell and EditCell add up section widths in logical order, which is the order on
    // screen as long as no section can be moved.
    header->setSectionsMovable(false);
    list->setColumnCount(kListColumns);
    QStringList headings;
    for (const char* heading : kHeadings) headings << QString::fromLatin1(heading);
    list->setHeaderLabels(headings);
    SetColumnWidths();
    list->installEventFilter(this);
    m_viewport = list->viewport();
    m_viewport->installEventFilter(this);
    // This signal comes from the user's actions on the bar, not from setValue, and before the new
    // value reaches the view. The editor can thus close before the rows move.
    for (QScrollBar* bar : {list->horizontalScrollBar(), list->verticalScrollBar()})
        connect(bar, &QAbstractSlider::actionTriggered, this, [this] { TakeFocusBeforeScroll(); });
    ApplyColors();
}

void CMyListCtrl::SetColumnWidths() {
    // For a list 450 wide, Nr gets 50 and the other five 100 apiece: 550 in all, so the last
    // columns are reached by scrolling. The widths are set once, from Attach, and do not follow a
    // later resize.
    const int width = m_list->width();
    for (int column = 0; column < kListColumns; ++column)
        m_list->header()->resizeSection(column, column == kListNrColumn ? width / 9 : 2 * width / 9);
}

int CMyListCtrl::GetItemCount() const {
    return m_list->topLevelItemCount();
}

int CMyListCtrl::InsertItem(int index, const PositionListCells& cells) {
    return InsertItems(index, {cells});
}

// The items are whole before the list takes them, all at once: the view lays its rows out
// once, not once for each row.
int CMyListCtrl::InsertItems(int index, const std::vector<PositionListCells>& rows) {
    // In a list of five rows, index 9 becomes 5 and appends, and -1 becomes 0.
    const int first = std::clamp(index, 0, GetItemCount());
    m_rows.Insert(first, rows);
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const PositionListCells& cells : rows) {
        auto* item = new QTreeWidgetItem();
        for (int column = 0; column < kListColumns; ++column)
            item->setText(column, ToQ(cells[static_cast<std::size_t>(column)]));
        items.append(item);
    }
    // Here the list takes ownership of the items, which had no parent until now.
    m_list->insertTopLevelItems(first, items);
    return first;
}

void CMyListCtrl::DeleteItem(int row) {
    // The -1 that GetSelectedRow returns for no selection ends here too, so a caller may pass it
    // straight on.
    if (row < 0 || row >= GetItemCount()) return;
    m_rows.Erase(row);
    // takeTopLevelItem hands the item over to the caller, who has to delete it.
    delete m_list->takeTopLevelItem(row);
}

void CMyListCtrl::DeleteAllItems() {
    m_rows.Clear();
    m_list->clear();
}

std::string CMyListCtrl::GetItemText(int row, int column) const {
    return m_rows.Cell(row, column);
}

void CMyListCtrl::SetItemText(int row, int column, const std::string& text) {
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= kListColumns) return;
    m_rows.SetCell(row, column, text);
    m_list->topLevelItem(row)->setText(column, ToQ(text));
}

// The rows below an inserted or deleted one no longer stand where their items last stood: a
// change of each, told to the view one by one, would have the list look each item up anew.
// The numbers are written without telling, and the list painted once.
void CMyListCtrl::NumberRows() {
    // setText would otherwise send dataChanged from the model for each number written.
    const QSignalBlocker quiet(m_list->model());
    for (int row = 0; row < GetItemCount(); ++row) {
        const std::string number = std::to_string(row + 1);
        // After the third of five rows is deleted the cells read 1, 2, 4, 5: the first two are
        // skipped and the others become 3 and 4.
        if (m_rows.Cell(row, kListNrColumn) == number) continue;
        m_rows.SetCell(row, kListNrColumn, number);
        m_list->topLevelItem(row)->setText(kListNrColumn, ToQ(number));
    }
    // With its signals blocked the model told the view nothing, so the repaint has to be asked
    // for.
    m_list->viewport()->update();
}

int CMyListCtrl::GetSelectedRow() const {
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? -1 : m_list->indexOfTopLevelItem(selected.front());
}

void CMyListCtrl::SelectRow(int row) {
    // Row 0 of an empty list lands here as well, so LoadPositionListFile can select the first row
    // without asking whether there is one.
    if (row < 0 || row >= GetItemCount()) {
        m_list->clearSelection();
        m_list->setCurrentItem(nullptr);
        return;
    }
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    m_list->setCurrentItem(item);
    item->setSelected(true);
    m_list->scrollToItem(item);
}

void CMyListCtrl::ApplyColors() {
    QPalette palette = m_list->palette();
    // The palette colours the area beside and below the cells; the cells take theirs from
    // GridDelegate, which reads the theme anew at the repaint below.
    palette.setColor(QPalette::Base, GetThemeBackColor());
    palette.setColor(QPalette::Text, GetThemeTextColor());
    m_list->setPalette(palette);
    m_list->viewport()->update();
}

int CMyListCtrl::HitTestCell(const QPoint& point, int* column) {
    *column = 0;
    const QHeaderView* header = m_list->header();
    const int rowLeft = header->sectionViewportPosition(0);
    // Only the height of the point picks the row. The x is taken at the row's left edge, or at 0
    // when the list is scrolled sideways and that edge is out of view.
    const QModelIndex index = m_list->indexAt(QPoint(std::max(rowLeft, 0), point.y()));
    if (!index.isValid()) return -1;
    int left = rowLeft;
    for (int c = 0; c < header->count(); ++c) {
        const int width = header->sectionSize(c);
        // Both ends count, so a point on a border belongs to the column on its left. With widths
        // 50 and 100 scrolled by 120, the second column spans -70 to 30, and a point at x 10 hits
        // it.
        if (point.x() >= left && point.x() <= left + width) {
            // Left behind for OnLButtonDown. A point that hits no column leaves the old value
            // standing, which is why the row returned has to be tested first.
            m_bLabelEdit = c != kListNrColumn;
            if (!m_bLabelEdit) return -1;
            *column = c;
            return index.row();
        }
        left += width;
    }
    return -1;
}

CInPlaceEdit* CMyListCtrl::EditCell(int row, int column) {
    if (m_bReadOnly || row < 0 || row >= GetItemCount()) return nullptr;
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    // Scrolled before measuring, as the rectangle below is in viewport coordinates and changes
    // with the scroll position.
    m_list->scrollToItem(item, QAbstractItemView::EnsureVisible);
    const QRect rowRect = m_list->visualItemRect(item);
    QWidget* viewport = m_list->viewport();
    if (!viewport->rect().intersects(rowRect)) return nullptr;
    QHeaderView* header = m_list->header();
    if (column >= header->count() || header->sectionSize(column) <= 4) return nullptr;
    int offset = 0;
    for (int c = 0; c < column; ++c) offset += header->sectionSize(c);
    const QRect client = viewport->rect();
    const int left = header->sectionViewportPosition(0) + offset;
    if (left < 0 || left > client.right()) {
        QScrollBar* bar = m_list->horizontalScrollBar();
        // Brings the column's left edge to that of the viewport: at scroll value 120 with left at
        // -70 the bar goes to 50. The bar limits the value to its range, so the position is read
        // again below.
        bar->setValue(bar->value() + left);
    }
    const int x = header->sectionViewportPosition(0) + offset;
    // The right edge is inclusive, hence the -1: a column at x 50 and 100 wide ends at 149, or
    // earlier at the viewport's edge.
    const int right = std::min(client.right(), x + header->sectionSize(column) - 1);
    auto* editor = new CInPlaceEdit(*this, row, column, GetItemText(row, column));
    editor->setGeometry(QRect(QPoint(x, rowRect.top() - 1), QPoint(right, rowRect.bottom() - 1)));
    editor->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    editor->show();
    // An editor on another cell that still has the focus loses it here, and its focusOutEvent
    // stores its text before m_editor points to the new one.
    editor->setFocus(Qt::MouseFocusReason);
    editor->selectAll();
    m_editor = editor;
    return editor;
}

void CMyListCtrl::OnEndLabelEdit(int row, int column, const std::optional<std::string>& text) {
    if (text) SetItemText(row, column, *text);
}

void CMyListCtrl::TakeFocusBeforeScroll() {
    // Moving the focus to the list closes an open editor through its focusOutEvent, which stores
    // its text.
    if (!m_list->hasFocus()) m_list->setFocus(Qt::OtherFocusReason);
}

void CMyListCtrl::OnLButtonDown(QMouseEvent* event) {
    // The list's own click handling (the selection) first.
    const std::unique_ptr<QEvent> copy(event->clone());
    // The copy passes through eventFilter again; the flag lets it through to the list instead of
    // calling this method without end.
    m_inDefaultClick = true;
    QCoreApplication::sendEvent(m_list->viewport(), copy.get());
    m_inDefaultClick = false;
    int column = 0;
    const int row = HitTestCell(event->position().toPoint(), &column);
    if (row < 0 || column < 1) return;
    // The row is selected in a read-only list too; EditCell itself refuses to open an editor
    // there.
    SelectRow(row);
    if (m_bLabelEdit) EditCell(row, column);
}

bool CMyListCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // One branch is a temporary, so the whole expression yields a copy, which the reference
        // keeps alive while the handler runs.
        const std::function<void()>& handler =
            key == Qt::Key_Insert ? onInsertKey
                                  : (key == Qt::Key_Delete ? onDeleteKey : std::function<void()>());
        if (!handler) return false;
        // A read-only list swallows the key without acting on it.
        if (!m_bReadOnly) handler();
        return true;
    }
    if (watched != m_viewport) return false;
    if (event->type() == QEvent::Wheel) TakeFocusBeforeScroll();
    if (event->type() != QEvent::MouseButtonPress || m_inDefaultClick) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    OnLButtonDown(mouse);
    // The list has already handled the click through the copy; letting the original pass would
    // handle it twice.
    return true;
}
