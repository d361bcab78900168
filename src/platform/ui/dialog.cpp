/*
 * Builds windows from tables of controls and lets the program work with them by number.
 * createControls makes a Qt widget for each table line and enters it in items_ and ids_; later
 * calls look the widget up and act on the kinds they know. What the user does returns through
 * signals and eventFilter to notify, which runs the handler set for that number and code, unless a
 * Quiet marks the change as the program's own. Labels are paired with fields by position and
 * follow their enabled state. Mouse messages, timers and a nested loop for modal dialogs complete
 * it.
 */
#include "platform/ui/dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QTreeWidget>
#include <QUrl>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include "platform/ui/dialog_units.h"
#include "platform/ui/held_work.h"
#include "platform/ui/input.h"
#include "platform/ui/keys.h"

namespace ui {
namespace {

// Every live dialog with the serial number of its creation, so that a message posted
// to a dialog that is gone is not delivered to a new one built at the same address.
// Guarded by a mutex: the worker thread posts too.
struct LiveDialogs {
    std::mutex mutex;
    std::unordered_map<const Dialog*, std::uint64_t> serials;
    // Starts at 1, because liveSerial returns 0 for a dialog that is not in the table.
    std::uint64_t next = 1;
};

// Built at the first call, which the language lets happen once even when two threads arrive
// together.
LiveDialogs& liveDialogs() {
    static LiveDialogs live;
    return live;
}

QString toQ(const std::string& text) {
    return QString::fromStdString(text);
}
// The length goes along because a view need not end in a zero byte.
QString toQ(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
std::string fromQ(const QString& text) {
    return text.toStdString();
}

// With both flags set, right alignment wins; with neither, the text stands at the left.
Qt::Alignment textAlignment(unsigned flags) {
    if (flags & style::AlignRight) return Qt::AlignRight;
    if (flags & style::AlignCenter) return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

QLabel* makeLabel(const Control& c, QWidget* parent) {
    auto* label = new QLabel(toQ(c.text), parent);
    label->setAlignment(textAlignment(c.style) | Qt::AlignTop);
    // Right-aligned labels and pictures stay on one line; other static texts wrap within their
    // rectangle.
    label->setWordWrap(c.kind == ControlKind::Static && !(c.style & style::AlignRight));
    return label;
}

// Turns what is typed into lower case, as the edit styles of the Windows controls did.
class LowerCaseValidator : public QValidator {
  public:
    using QValidator::QValidator;
    // A validator may rewrite the text it is given, and the line edit keeps the result: "AB1"
    // becomes "ab1". Acceptable for every input means that no key is refused.
    State validate(QString& input, int&) const override {
        input = input.toLower();
        return Acceptable;
    }
};

// A line edit holds one validator, so with both flags the one for digits, set last, is in force.
// Its pattern also matches an empty text, so that the field can be cleared.
void applyInputStyle(QLineEdit* edit, unsigned flags) {
    if (flags & style::LowerCase) edit->setValidator(new LowerCaseValidator(edit));
    static const QRegularExpression digits(QStringLiteral("^[0-9]*$"));
    if (flags & style::Number) edit->setValidator(new QRegularExpressionValidator(digits, edit));
}

QLineEdit* makeEdit(const Control& c, QWidget* parent) {
    auto* edit = new QLineEdit(toQ(c.text), parent);
    edit->setAlignment(textAlignment(c.style) | Qt::AlignVCenter);
    edit->setReadOnly(c.style & style::ReadOnly);
    applyInputStyle(edit, c.style);
    return edit;
}

// An edit of several lines: Enter starts a new line, as in a multi-line Windows edit.
QPlainTextEdit* makeTextEdit(const Control& c, QWidget* parent) {
    auto* edit = new QPlainTextEdit(toQ(c.text), parent);
    edit->setReadOnly(c.style & style::ReadOnly);
    // Tab moves on to the next control, as it does from a line edit, instead of entering a tab
    // character.
    edit->setTabChangesFocus(true);
    return edit;
}

// Multi-line edits deliver and take their lines separated by CR LF, as Windows edits do;
// the widget itself keeps a single line feed.
QString fromCrLf(const QString& text) {
    QString lines = text;
    return lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Expects single line feeds, as toPlainText gives them; a text that already held CR LF would come
// out with two CRs at each break.
QString toCrLf(const QString& text) {
    QString lines = text;
    return lines.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

// A position in the widget's text and the same position counted with CR LF line breaks.
int crLfPosition(const QString& text, int position) {
    // Each line feed before the position adds one: in "ab\ncd" the position 4, before the d,
    // counts as 5.
    return position + static_cast<int>(text.left(position).count(QLatin1Char('\n')));
}

// The way back from crLfPosition: in "ab\ncd" 5 gives 4 again. A position between CR and LF falls
// before the break, so 3 gives 2. A negative position gives 0, one past the end the text's size.
int widgetPosition(const QString& text, int crLfPos) {
    int counted = 0;
    for (int i = 0; i < text.size(); ++i) {
        const int width = text[i] == QLatin1Char('\n') ? 2 : 1;
        if (counted + width > crLfPos) return i;
        counted += width;
    }
    return static_cast<int>(text.size());
}

QLineEdit* makeIpAddress(const Control& c, QWidget* parent) {
    auto* edit = makeEdit(c, parent);
    static const QRegularExpression ipv4(
        QStringLiteral(R"(^(((25[0-5]|2[0-4]\d|1?\d?\d)\.){0,3}(25[0-5]|2[0-4]\d|1?\d?\d)?)$)"));
    // Takes the place of a validator makeEdit may have set. The pattern also matches unfinished
    // addresses, as typing needs: an empty field and "192.168." both pass, while "256" is refused
    // at its last digit. Whoever reads the field can therefore get an incomplete address.
    edit->setValidator(new QRegularExpressionValidator(ipv4, edit));
    return edit;
}

// A list whose horizontal scroll range is the extent the program sets, not the width
// of its lines, once the program has set one.
class ListBox : public QListWidget {
  public:
    explicit ListBox(QWidget* parent) : QListWidget(parent) {
        // A right click then raises customContextMenuRequested, which connectNotifications passes
        // on as Notify::RightClick.
        setContextMenuPolicy(Qt::CustomContextMenu);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    }
    // Takes effect at once through updateGeometries. A negative value gives the range back to the
    // base class, and extent() then says 0.
    void setExtent(int pixels) {
        extent_ = pixels;
        updateGeometries();
    }
    int extent() const { return extent_ < 0 ? 0 : extent_; }

  protected:
    void updateGeometries() override {
        // A bar the base class shows or hides lays the list out again, which comes back
        // here: inside, only the extent's range is set, so that the base class's range and
        // the extent's never take turns without end.
        if (!inBase_) {
            inBase_ = true;
            QListWidget::updateGeometries();
            inBase_ = false;
        }
        // Negative means that the program has set no extent: the range of the base class stands.
        if (extent_ < 0) return;
        const int page = viewport()->width();
        horizontalScrollBar()->setPageStep(page);
        // An extent of 500 in a view 200 wide gives a range of 0 to 300; an extent that fits gives
        // 0 to 0, with nothing to scroll.
        horizontalScrollBar()->setRange(0, std::max(0, extent_ - page));
    }

  private:
    int extent_ = -1;
    bool inBase_ = false;
};

// A push button of several lines breaks a caption that is too wide for it between words;
// the program keeps reading the caption it set.
constexpr const char* kWrapProperty = "kelvaneWrap";
// The caption as the program set it, kept on the button because the text shown there holds added
// line breaks.
constexpr const char* kCaptionProperty = "kelvaneCaption";

// Fills lines greedily: a word joins the line while the result fits. If the width is 60, "Start
// all" measures 50 and "Start all drives" 90, the caption becomes "Start all" and "drives" on two
// lines. Line breaks of the caption itself are kept. The result depends on the button's font and
// present width, so the button must have its size before this is called.
QString wrappedCaption(const QAbstractButton& button, const QString& text) {
    const QFontMetrics metrics(button.font());
    const int width = button.width() - 2 * button.style()->pixelMetric(QStyle::PM_ButtonMargin) - 4;
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        if (metrics.horizontalAdvance(paragraph) <= width) {
            lines << paragraph;
            continue;
        }
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '))) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // The test for an empty line matters for a first word that is too wide by itself:
            // without it an empty line would be put before the word. Such a word stays whole on
            // its own line.
            if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
                lines << line;
                line = word;
            } else {
                line = longer;
            }
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

// A check box becomes a QCheckBox or, with style::PushLike, a push button that stays down. The
// mark for wrapping goes on push buttons alone, and the wrapping itself waits for createControls,
// as the button has no size yet.
QAbstractButton* makeButton(const Control& c, QWidget* parent) {
    const bool checkable = c.kind == ControlKind::CheckBox;
    if (checkable && !(c.style & style::PushLike)) return new QCheckBox(toQ(c.text), parent);
    auto* button = new QPushButton(toQ(c.text), parent);
    button->setCheckable(checkable);
    if (c.style & style::MultiLine) button->setProperty(kWrapProperty, true);
    return button;
}

// Unmarked buttons take the text unchanged and store no caption. For marked ones the caption is
// kept and the breaks are worked out for the present width.
void setButtonText(QAbstractButton& button, const QString& text) {
    if (!button.property(kWrapProperty).toBool()) return button.setText(text);
    button.setProperty(kCaptionProperty, text);
    button.setText(wrappedCaption(button, text));
}

// The stored caption is returned while wrapping it again gives the text on show. A text set
// straight on the button makes the two differ, and then that text is the answer.
QString buttonText(const QAbstractButton& button) {
    const QVariant caption = button.property(kCaptionProperty);
    if (caption.isValid() && wrappedCaption(button, caption.toString()) == button.text())
        return caption.toString();
    return button.text();
}

// Set by Dialog::fitDropWidth and read when the list drops, so items added in between are measured
// too.
constexpr const char* kFitDropWidthProperty = "kelvaneFitDropWidth";

// A combo box that measures its items for the width of its dropped list only when the
// list drops: measuring every list of every page at start-up cost more than all else
// the pages did.
class DropListCombo : public QComboBox {
  public:
    using QComboBox::QComboBox;
    void showPopup() override {
        if (property(kFitDropWidthProperty).toBool()) fitDropWidth();
        QComboBox::showPopup();
    }

  private:
    // A widest item of 120 pixels with a frame of 1 gives 120 + 2 + 4 = 126, plus the scroll bar's
    // width when there are more items than the list shows at once. The dropped list is at least as
    // wide as the box.
    void fitDropWidth() {
        const QFontMetrics metrics(font());
        int widest = 0;
        for (int i = 0; i < count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
        const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
        int width = widest + 2 * frame + 4;
        if (count() > maxVisibleItems())
            width += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        view()->setMinimumWidth(std::max(width, this->width()));
    }
};

QComboBox* makeCombo(const Control& c, QWidget* parent) {
    auto* combo = new DropListCombo(parent);
    combo->setEditable(c.style & style::DropDown);
    // What is typed goes into the list only when the program puts it there.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // The table's text goes into the edit field; a plain drop-down list has no such field and
    // leaves it unused.
    if (combo->isEditable()) {
        combo->setEditText(toQ(c.text));
        applyInputStyle(combo->lineEdit(), c.style);
    }
    return combo;
}

// An item that cannot be selected, such as a heading of a tree, leaves the selection as
// it is when it is clicked or the keys reach it: it takes only the focus frame.
class ItemView : public QTreeWidget {
  public:
    using QTreeWidget::QTreeWidget;

  protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override {
        if (index.isValid() && !(index.flags() & Qt::ItemIsSelectable)) return QItemSelectionModel::NoUpdate;
        return QTreeWidget::selectionCommand(index, event);
    }
};

// Lists and trees share one widget: a list is a tree with a header and without the branch marks.
QTreeWidget* makeItemView(const Control& c, QWidget* parent) {
    auto* view = new ItemView(parent);
    const bool list = c.kind == ControlKind::ListView;
    view->setRootIsDecorated(!list);
    view->setHeaderHidden(!list);
    // Lets the view take one row's height for the others instead of measuring each, so rows must
    // not differ in height.
    view->setUniformRowHeights(true);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    return view;
}

Qt::Orientation orientation(unsigned flags) {
    return (flags & style::Vertical) ? Qt::Vertical : Qt::Horizontal;
}

// One count for the dialogs together: flashWindow raises it, flashCount reads it.
std::atomic<int> g_flashCount{0};

}  // namespace

// A button that asks its dialog to paint it, when the dialog has a painter for it.
class Dialog::OwnerDrawButton : public QPushButton {
  public:
    OwnerDrawButton(const QString& text, Dialog* dialog, int id)
        : QPushButton(text, dialog), dialog_(dialog), id_(id) {}

  protected:
    void paintEvent(QPaintEvent* event) override {
        // Looked up at each painting, so onDrawItem may come after the button was made; until then
        // it looks like a plain push button.
        const auto it = dialog_->drawHandlers_.find(id_);
        if (it == dialog_->drawHandlers_.end()) {
            QPushButton::paintEvent(event);
            return;
        }
        QPainter painter(this);
        // The painter runs straight from the map, without the copy notify makes, so it must not
        // call onDrawItem for its own number while it paints.
        it->second(DrawItem{painter, rect(), isDown(), !isEnabled()});
    }

  private:
    Dialog* dialog_;
    int id_;
};

// Marks changes the program makes, which raise no notification.
class Dialog::Quiet {
  public:
    // Counts instead of setting a flag, so that with one Quiet inside another the dialog stays
    // silent until the outer one ends.
    explicit Quiet(const Dialog* dialog) : dialog_(const_cast<Dialog*>(dialog)) { ++dialog_->quiet_; }
    ~Quiet() { --dialog_->quiet_; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

  private:
    Dialog* dialog_;
};

Dialog::Dialog(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    // Comes before any control is made: the controls inherit this font, and toPixels measures it
    // to place them.
    setFont(dialogFont());
    installKeyRouting();
    LiveDialogs& live = liveDialogs();
    const std::lock_guard lock(live.mutex);
    live.serials[this] = live.next++;
}

Dialog::~Dialog() {
    LiveDialogs& live = liveDialogs();
    const std::lock_guard lock(live.mutex);
    // Runs before QWidget's destructor deletes the controls, so whoever asks from here on learns
    // that the dialog is gone.
    live.serials.erase(this);
}

bool Dialog::isLive(const Dialog* dialog) {
    return liveSerial(dialog) != 0;
}

// The pointer serves as a key and is not followed, so it may name a dialog that is gone. The
// answer holds for the moment of the call; a caller that keeps the number and compares it later
// can tell whether the same dialog is still there.
std::uint64_t Dialog::liveSerial(const Dialog* dialog) {
    LiveDialogs& live = liveDialogs();
    const std::lock_guard lock(live.mutex);
    const auto it = live.serials.find(dialog);
    return it == live.serials.end() ? 0 : it->second;
}

void Dialog::setSizeDlu(int cx, int cy) {
    resize(toPixels({0, 0, cx, cy}).size());
}

QRect Dialog::toPixels(const DluRect& rect) const {
    // Every control converts its rectangle: measuring the font each time was most of the
    // time the pages took to build.
    if (baseUnits_.isEmpty()) baseUnits_ = dialogBaseUnits(font());
    return dluToPixels(QRect(rect.x, rect.y, rect.cx, rect.cy), baseUnits_);
}

// A new font changes the size of a dialog unit, so the stored one is dropped and the next toPixels
// measures again. Controls already placed keep their pixels.
void Dialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) baseUnits_ = QSize();
    QWidget::changeEvent(event);
}

// May be called several times for one dialog. The order of the table counts, since radios that
// follow one another form a group. When a number is used twice, items_ keeps the later widget,
// while both raise notifications under that number.
void Dialog::createControls(std::span<const Control> table) {
    for (const Control& control : table) {
        QWidget* widget = createWidget(control);
        // The rectangle must be set before the caption is, as a button of several lines breaks it
        // at its width.
        QRect pixels = toPixels(control.rect);
        // A combo box's rectangle includes its dropped list.
        if (control.kind == ControlKind::ComboBox) pixels.setHeight(widget->sizeHint().height());
        widget->setGeometry(pixels);
        // A caption of several lines breaks at the width the button now has.
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) setButtonText(*button, button->text());
        // A picture of fixed size changes its image without asking the dialog for a new
        // layout, which would cost an event each time.
        if (control.kind == ControlKind::Bitmap) widget->setFixedSize(pixels.size());
        // Goes beneath its neighbours, or it would cover controls inside it that were made earlier
        // and take their clicks.
        if (control.kind == ControlKind::GroupBox) widget->lower();
        widget->setEnabled(!(control.style & style::Disabled));
        if (control.style & style::Hidden) widget->hide();
        items_[control.id] = widget;
        // The way back from widget to number, which eventFilter and focusedItem need.
        ids_[widget] = control.id;
        // Follows the table's text and state, so setting those raises no notification.
        connectNotifications(control.id, widget);
        if (control.kind == ControlKind::Static) rowLabels_.push_back(widget);
    }
    // Inside a ControlBatch the pairing waits for the batch to end: a label may then find a field
    // that a later table creates, and the search is done once for all the tables.
    if (controlBatches_ > 0) {
        captionsUnpaired_ = true;
    } else {
        pairRowCaptions();
    }
}

Dialog::ControlBatch::ControlBatch(Dialog& dialog) : dialog_(dialog) {
    ++dialog_.controlBatches_;
}

Dialog::ControlBatch::~ControlBatch() {
    // Batches may lie inside one another: the outermost does the pairing, and it does so if a
    // table was created meanwhile.
    if (--dialog_.controlBatches_ > 0 || !dialog_.captionsUnpaired_) return;
    dialog_.captionsUnpaired_ = false;
    dialog_.pairRowCaptions();
}

namespace {

// What a caption names: an input control.
bool IsCaptionedField(const QWidget& widget) {
    // Lists, multi-line edits, sliders and check boxes drawn as buttons are not among them, so
    // position alone pairs no label with these; captionFollows can.
    return qobject_cast<const QLineEdit*>(&widget) != nullptr ||
           qobject_cast<const QComboBox*>(&widget) != nullptr ||
           qobject_cast<const QCheckBox*>(&widget) != nullptr ||
           qobject_cast<const QRadioButton*>(&widget) != nullptr;
}

// How far a field may start right of the end of its caption, and how far a unit or a
// caption above may stand from its field, in pixels.
constexpr int kCaptionGap = 16;
constexpr int kUnitGap = 8;
constexpr int kAboveGap = 6;

// The field's middle must lie within the label's height, give or take 4 pixels: a label from 20 to
// 31 accepts middles from 16 to 35.
bool InCaptionRow(const QRect& field, const QRect& label) {
    const int middle = field.center().y();
    return middle >= label.top() - 4 && middle <= label.bottom() + 4;
}

// Whether a field heads a column of like fields: one of the same left edge and width
// follows just below it.
bool HeadsColumn(const QRect& field, const QList<const QWidget*>& fields) {
    // QRect's bottom is top + height - 1, so a field at 40 with a height of 20 ends at 59. A field
    // of the same left edge and width that starts from 59 to 79 makes it the head of a column.
    for (const QWidget* other : fields) {
        const QRect r = other->geometry();
        const int gap = r.top() - field.bottom();
        if (r != field && r.left() == field.left() && r.width() == field.width() && gap >= 0 &&
            gap <= field.height())
            return true;
    }
    return false;
}

// The field a label belongs to: the field just left of it in its row when the label is its
// unit (nearer to it than to a field right of it); else the field that starts just below
// it, flush with its left edge, unless that field heads a column (the label is the
// column's header); else the nearest field that starts right of the label's start, at most
// a small gap right of its end, with its middle on the label's row. nullptr when none.
const QWidget* CaptionedField(const QRect& label, const QList<const QWidget*>& fields) {
    // The three candidates are gathered in one pass, the best of each sort kept, and ranked after
    // the loop; the order of fields matters only between equals.
    const QWidget* unitOf = nullptr;
    const QWidget* below = nullptr;
    const QWidget* right = nullptr;
    for (const QWidget* field : fields) {
        const QRect r = field->geometry();
        const bool row = InCaptionRow(r, label);
        // A label that starts at 100 is the unit of a field whose right edge lies from 92 to 99;
        // of several, the one furthest right is nearest.
        if (row && r.right() < label.left() && label.left() - r.right() <= kUnitGap &&
            (unitOf == nullptr || r.right() > unitOf->geometry().right()))
            unitOf = field;
        // Runs from 2 pixels of overlap to kAboveGap pixels of space; of several fields below, the
        // topmost is kept.
        const int gap = r.top() - label.bottom();
        if (gap >= -2 && gap <= kAboveGap && std::abs(r.left() - label.left()) <= 4 &&
            !HeadsColumn(r, fields) && (below == nullptr || r.top() < below->geometry().top()))
            below = field;
        // The gap may be negative: a label whose rectangle reaches under its field still names it,
        // provided the field starts right of the label's start.
        if (row && r.left() > label.left() && r.left() - label.right() <= kCaptionGap &&
            (right == nullptr || r.left() < right->geometry().left()))
            right = field;
    }
    // Between two fields of a row, a label belongs to the nearer.
    if (unitOf != nullptr && right != nullptr &&
        right->geometry().left() - label.right() <= label.left() - unitOf->geometry().right())
        unitOf = nullptr;
    // A unit still standing here was strictly nearer than the field at the right: with 5 pixels on
    // both sides it has been dropped, and the label goes to the field below or to the one at the
    // right.
    if (unitOf != nullptr) return unitOf;
    if (below != nullptr) return below;
    return right;
}

}  // namespace

// Goes over the labels again after each table. A label with the same field keeps its pair, and one
// for which a new field fits better changes over. Fields must be direct children known to ids_,
// which leaves out parts inside a control, such as the edit field of a combo box.
void Dialog::pairRowCaptions() {
    QList<const QWidget*> fields;
    for (const QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (ids_.count(child) != 0 && IsCaptionedField(*child)) fields.push_back(child);
    }
    for (QWidget* label : rowLabels_) {
        if (const QWidget* field = CaptionedField(label->geometry(), fields))
            pairCaption(label, const_cast<QWidget*>(field));
    }
}

QWidget* Dialog::createWidget(const Control& c) {
    // Any other kind between two radios ends their group. The group is a member, so radios that
    // open the next table still join it unless they carry style::Group.
    if (c.kind != ControlKind::Radio) radioGroup_ = nullptr;
    switch (c.kind) {
        case ControlKind::Static:
        case ControlKind::Bitmap:
            return makeLabel(c, this);
        case ControlKind::Edit:
            if (c.style & style::MultiLine) return makeTextEdit(c, this);
            return makeEdit(c, this);
        case ControlKind::IpAddress:
            return makeIpAddress(c, this);
        case ControlKind::Button:
            if (c.style & style::OwnerDraw) return new OwnerDrawButton(toQ(c.text), this, c.id);
            return makeButton(c, this);
        case ControlKind::CheckBox:
            return makeButton(c, this);
        case ControlKind::Radio: {
            // Without a QButtonGroup Qt would treat the radios of one parent as a single set, and
            // choosing one would clear the radios of another group.
            if (radioGroup_ == nullptr || (c.style & style::Group)) radioGroup_ = new QButtonGroup(this);
            auto* radio = new QRadioButton(toQ(c.text), this);
            radioGroup_->addButton(radio);
            return radio;
        }
        case ControlKind::GroupBox:
            return new QGroupBox(toQ(c.text), this);
        case ControlKind::ComboBox:
            return makeCombo(c, this);
        case ControlKind::ListBox: {
            auto* list = new ListBox(this);
            if (c.style & style::ExtendedSel) list->setSelectionMode(QAbstractItemView::ExtendedSelection);
            return list;
        }
        case ControlKind::ListView:
        case ControlKind::TreeView:
            return makeItemView(c, this);
        case ControlKind::Slider:
            return new QSlider(orientation(c.style), this);
        case ControlKind::ProgressBar: {
            auto* bar = new QProgressBar(this);
            bar->setOrientation(orientation(c.style));
            bar->setTextVisible(false);
            bar->setRange(0, 100);
            // A new QProgressBar is in its reset state, with a value below its range, until one is
            // set.
            bar->setValue(0);
            return bar;
        }
    }
    // Reached for a kind outside the enum's values; the caller still gets a widget it can place
    // and register.
    return new QWidget(this);
}

// Joins two sources: the event filter delivers focus, hover, enabled state and clicks on labels,
// the signals deliver the rest. The dialog is the context of the connections, so they end with it.
void Dialog::connectNotifications(int id, QWidget* widget) {
    widget->installEventFilter(this);
    auto raise = [this, id](Notify code) { return [this, id, code] { notify(id, code); }; };
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        connect(button, &QAbstractButton::clicked, this, raise(Notify::Clicked));
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // textEdited comes from typing and not from setText, so setItemText raises TextChanged
        // itself.
        connect(edit, &QLineEdit::textEdited, this, raise(Notify::TextChanged));
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
        // QPlainTextEdit has no signal for typing alone: textChanged also comes when the program
        // sets the text, which setItemText does under a Quiet.
        connect(text, &QPlainTextEdit::textChanged, this, raise(Notify::TextChanged));
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // activated comes from the user's choice, also when the same line is chosen again. The
        // handler for SelChange runs before the one for SelEndOk.
        connect(combo, &QComboBox::activated, this, [this, id] {
            notify(id, Notify::SelChange);
            notify(id, Notify::SelEndOk);
        });
        if (combo->lineEdit() != nullptr)
            connect(combo->lineEdit(), &QLineEdit::textEdited, this, raise(Notify::TextChanged));
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        // Also comes when the program moves the current row, so the methods here that do this hold
        // a Quiet.
        connect(list, &QListWidget::currentRowChanged, this, raise(Notify::SelChange));
        connect(list, &QListWidget::itemDoubleClicked, this, raise(Notify::DoubleClicked));
        connect(list, &QWidget::customContextMenuRequested, this, raise(Notify::RightClick));
    } else if (auto* view = qobject_cast<QTreeWidget*>(widget)) {
        connect(view, &QTreeWidget::currentItemChanged, this, raise(Notify::SelChange));
        connect(view, &QTreeWidget::itemClicked, this, raise(Notify::Clicked));
        connect(view, &QTreeWidget::itemDoubleClicked, this, raise(Notify::DoubleClicked));
        connect(view, &QWidget::customContextMenuRequested, this, raise(Notify::RightClick));
    } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
        // setPos and setRange can change the value too; the Quiet they hold keeps that from
        // arriving as Scroll.
        connect(slider, &QSlider::valueChanged, this, raise(Notify::Scroll));
    }
}

void Dialog::onMouseOver(std::function<void(int id)> handler) {
    mouseOver_ = std::move(handler);
}

void Dialog::notify(int id, Notify code) {
    // Dropped, not put off: what is raised while a Quiet lives does not come later.
    if (quiet_ > 0) return;
    const auto it = handlers_.find({id, code});
    if (it == handlers_.end()) return;
    // A copy, so that a handler may replace itself.
    const auto handler = it->second;
    handler();
}

bool Dialog::eventFilter(QObject* watched, QEvent* event) {
    const auto it = ids_.find(watched);
    if (it == ids_.end()) return QWidget::eventFilter(watched, event);
    const int id = it->second;
    switch (event->type()) {
        case QEvent::FocusIn:
            notify(id, Notify::SetFocus);
            break;
        case QEvent::FocusOut:
            notify(id, Notify::KillFocus);
            break;
        case QEvent::Enter:
            // A disabled control under the pointer is reported as 0, the same as leaving a
            // control.
            if (mouseOver_) mouseOver_(static_cast<QWidget*>(watched)->isEnabled() ? id : 0);
            break;
        case QEvent::Leave:
            if (mouseOver_) mouseOver_(0);
            break;
        case QEvent::EnabledChange:
            // Comes for a setEnabled made straight on the widget as well as through enableItem, so
            // captions follow in both cases.
            followField(static_cast<const QWidget*>(watched));
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto* label = qobject_cast<QLabel*>(watched);
            // Buttons and item views report clicks through signals; a label does so here, once
            // onNotify has set this property.
            if (label == nullptr || !label->property("notify").toBool()) break;
            // Qt sends press, release, double click and release for a double click, so the
            // handlers see Clicked, DoubleClicked and Clicked again.
            notify(id, event->type() == QEvent::MouseButtonRelease ? Notify::Clicked : Notify::DoubleClicked);
            break;
        }
        default:
            break;
    }
    // The filter watches and holds nothing back: the control still gets the event after the
    // handler has run.
    return QWidget::eventFilter(watched, event);
}

// True when the program has a handler for the message, and the event then ends here. The handler
// receives zeros, so the position is not passed on.
bool Dialog::mouseMessage(unsigned id, QMouseEvent* event) {
    if (messageMap_.count(id) == 0) return false;
    dispatchMessage(id, 0, 0);
    event->accept();
    return true;
}

void Dialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && mouseMessage(kMsgLButtonDown, event)) return;
    if (event->button() == Qt::RightButton && mouseMessage(kMsgRButtonDown, event)) return;
    // Without a handler the base class ignores the press, and Qt offers it to the parent widget.
    QWidget::mousePressEvent(event);
}

void Dialog::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && mouseMessage(kMsgLButtonUp, event)) return;
    QWidget::mouseReleaseEvent(event);
}

void Dialog::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && mouseMessage(kMsgLButtonDblClk, event)) return;
    QWidget::mouseDoubleClickEvent(event);
}

void Dialog::onPaint(std::function<void(QPainter&, const QRect&)> paint) {
    paint_ = std::move(paint);
    update();
}

void Dialog::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!paint_) return;
    QPainter painter(this);
    // Draws on the dialog's own surface, beneath its controls, since Qt paints children after
    // their parent. The rectangle is the part that needs painting.
    paint_(painter, event->rect());
}

void Dialog::mouseMoveEvent(QMouseEvent* event) {
    if (mouseMessage(kMsgMouseMove, event)) return;
    QWidget::mouseMoveEvent(event);
}

QWidget* Dialog::item(int id) const {
    const auto it = items_.find(id);
    return it == items_.end() ? nullptr : it->second;
}

// Walks the widgets instead of items_, so that controls sharing a number are all listed. Sorting
// by number, then from top to bottom and left to right, makes the result independent of the order
// of creation.
std::vector<std::pair<int, QWidget*>> Dialog::controls() const {
    std::vector<std::pair<int, QWidget*>> all;
    for (QWidget* widget : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (const auto it = ids_.find(widget); it != ids_.end()) all.emplace_back(it->second, widget);
    }
    const auto key = [](const std::pair<int, QWidget*>& c) {
        return std::tuple(c.first, c.second->y(), c.second->x());
    };
    std::sort(all.begin(), all.end(), [&key](const auto& a, const auto& b) { return key(a) < key(b); });
    return all;
}

void Dialog::setItemText(int id, const std::string& text) {
    QWidget* widget = item(id);
    const QString q = toQ(text);
    // qobject_cast turns a null pointer into null, so an unknown number passes through the
    // branches without effect.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(q);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        setButtonText(*button, q);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(q);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(q);
        // Raised by hand, because setText does not emit the textEdited signal that is connected.
        // It comes even when the text is the same as before.
        notify(id, Notify::TextChanged);
    } else if (auto* lines = qobject_cast<QPlainTextEdit*>(widget)) {
        {
            // The braces end the Quiet before notify is called; with it still alive, the one
            // notification meant for the program would be dropped as well.
            const Quiet quiet(this);
            lines->setPlainText(fromCrLf(q));
        }
        notify(id, Notify::TextChanged);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        const Quiet quiet(this);
        // An editable box takes the text as it is. A plain list moves to the item that matches
        // whole and in case, and keeps its choice when none does. Neither raises a notification.
        const int index = combo->findText(q, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (combo->isEditable())
            combo->setEditText(q);
        else if (index >= 0)
            combo->setCurrentIndex(index);
    }
}

std::string Dialog::itemText(int id) const {
    const QWidget* widget = item(id);
    if (auto* label = qobject_cast<const QLabel*>(widget)) return fromQ(label->text());
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return fromQ(buttonText(*button));
    if (auto* group = qobject_cast<const QGroupBox*>(widget)) return fromQ(group->title());
    if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return fromQ(edit->text());
    // A text set as "a\nb" reads back as "a\r\nb", the form in which editSel and setEditSel count.
    if (auto* lines = qobject_cast<const QPlainTextEdit*>(widget)) return fromQ(toCrLf(lines->toPlainText()));
    if (auto* combo = qobject_cast<const QComboBox*>(widget)) return fromQ(combo->currentText());
    if (auto* list = qobject_cast<const QListWidget*>(widget))
        return list->currentItem() != nullptr ? fromQ(list->currentItem()->text()) : std::string();
    return {};
}

namespace {

// The text a control shows as a name: labels with a text, check boxes and radios.
QString NamingText(const QWidget* widget) {
    if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget))
        return buttonText(*qobject_cast<const QAbstractButton*>(widget));
    return {};
}

// "&Speed\n(rpm) :" becomes "Speed (rpm)": the shortcut mark goes, line breaks turn into single
// spaces, and colons at the end are cut before the last trim.
QString CleanCaption(QString text) {
    text.replace('&', QString()).replace('\r', ' ').replace('\n', ' ');
    text = text.simplified();
    while (text.endsWith(':')) text.chop(1);
    return text.trimmed();
}

// A label with a picture has no text and so names nothing; RowLabel passes over it as it does over
// a field.
bool Names(const QWidget* widget) {
    return !CleanCaption(NamingText(widget)).isEmpty();
}

// The innermost group box around a rectangle's centre; nullptr when none.
const QGroupBox* GroupAround(const QList<const QWidget*>& controls, const QRect& rect) {
    const QGroupBox* group = nullptr;
    for (const QWidget* control : controls) {
        auto* box = qobject_cast<const QGroupBox*>(control);
        if (box == nullptr || !box->geometry().contains(rect.center())) continue;
        // Of boxes lying inside one another, the one with the smallest area is the innermost.
        if (group == nullptr || box->width() * box->height() < group->width() * group->height()) group = box;
    }
    return group;
}

// Turned round from InCaptionRow: here the middle of the other control must lie within the field's
// height, give or take 2 pixels.
bool InRow(const QRect& other, const QRect& field) {
    const int middle = other.center().y();
    return middle >= field.top() - 2 && middle <= field.bottom() + 2;
}

// The label that names a field from the left: the nearest control left of it in its row,
// over other fields of that row (a row of several fields shares one label); crossedFields
// tells whether it had to. nullptr when a wide gap comes first.
const QWidget* RowLabel(const QList<const QWidget*>& row, const QRect& field, bool& crossedFields) {
    // row must be sorted by right edge, the rightmost first, so that the walk goes leftwards. Each
    // control passed over becomes the new place from which the next gap is measured.
    QRect current = field;
    crossedFields = false;
    for (const QWidget* other : row) {
        const QRect r = other->geometry();
        // A label may reach under the field it names; it still lies mostly left of it.
        if (r.center().x() >= current.left()) continue;
        // For a field 20 high, more than 40 pixels of empty space end the search, even if a label
        // follows further left.
        if (current.left() - r.right() > 2 * field.height()) return nullptr;
        if (Names(other)) return other;
        current = r;
        crossedFields = true;
    }
    return nullptr;
}

// The label just above a field, overlapping it, such as a column's header.
const QWidget* LabelAbove(const QList<const QWidget*>& controls, const QRect& field) {
    const QWidget* above = nullptr;
    for (const QWidget* other : controls) {
        const QRect r = other->geometry();
        const bool overlaps = r.left() <= field.right() && r.right() >= field.left();
        const int gap = field.top() - r.bottom();
        // The label may reach 2 pixels into the field or stand up to two field heights above it;
        // of several, the one with the lowest bottom edge is nearest.
        if (!overlaps || gap < -2 || gap > 2 * field.height() || !Names(other)) continue;
        if (above == nullptr || r.bottom() > above->geometry().bottom()) above = other;
    }
    return above;
}

}  // namespace

// Puts a name together from what stands around the field: the title of its group box, the label at
// its left, and the header above when there is no label or other fields lie between. A field in
// the box "Motor" with "Speed:" at the left of its row, behind another field, and "Max" above
// gives "Motor, Speed, Max". Empty when nothing names it.
std::string Dialog::itemCaption(int id) const {
    const QWidget* field = item(id);
    if (field == nullptr) return {};
    const QRect at = field->geometry();
    QList<const QWidget*> shown;
    for (const QWidget* other : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // isHidden asks about the control's own state, so names are found on a page that is not on
        // show as well.
        if (other != field && !other->isHidden()) shown.push_back(other);
    }
    // Only what lies in the field's own group box names it.
    const QGroupBox* group = GroupAround(shown, at);
    QList<const QWidget*> candidates;
    QList<const QWidget*> row;
    for (const QWidget* other : shown) {
        // Compares the boxes themselves; two controls outside any box both give nullptr and so
        // belong together.
        if (qobject_cast<const QGroupBox*>(other) || GroupAround(shown, other->geometry()) != group) continue;
        candidates.push_back(other);
        if (InRow(other->geometry(), at)) row.push_back(other);
    }
    std::sort(row.begin(), row.end(), [](const QWidget* a, const QWidget* b) {
        return a->geometry().right() > b->geometry().right();
    });
    bool crossedFields = false;
    const QWidget* left = RowLabel(row, at, crossedFields);
    const QWidget* above = LabelAbove(candidates, at);
    QStringList parts;
    if (group != nullptr && !CleanCaption(group->title()).isEmpty()) parts << CleanCaption(group->title());
    if (left != nullptr) parts << CleanCaption(NamingText(left));
    // A field in a row of several is told apart by its column's header.
    if (above != nullptr && (left == nullptr || crossedFields)) parts << CleanCaption(NamingText(above));
    return fromQ(parts.join(", "));
}

void Dialog::check(int id, bool checked) {
    auto* button = itemAs<QAbstractButton>(id);
    if (button == nullptr) return;
    // Radios may all be cleared, which an exclusive group would refuse.
    QButtonGroup* group = button->group();
    const bool exclusive = group != nullptr && group->exclusive();
    if (exclusive && !checked) group->setExclusive(false);
    // setChecked does not emit clicked, so no notification follows and no Quiet is needed.
    button->setChecked(checked);
    // Put back at once, or later clicks could leave two radios of the group checked.
    if (exclusive && !checked) group->setExclusive(true);
}

bool Dialog::isChecked(int id) const {
    const auto* button = itemAs<QAbstractButton>(id);
    return button != nullptr && button->isChecked();
}

void Dialog::enableItem(int id, bool enabled) {
    QWidget* widget = item(id);
    if (widget == nullptr) return;
    // A paired caption takes its field's state whatever is asked for: enabling the caption of a
    // disabled field leaves it grey.
    if (const auto field = captionFields_.find(widget); field != captionFields_.end())
        enabled = field->second->isEnabledTo(this);
    widget->setEnabled(enabled);
}

void Dialog::captionFollows(int captionId, int fieldId) {
    QWidget* caption = item(captionId);
    QWidget* field = item(fieldId);
    if (caption == nullptr || field == nullptr) return;
    // Takes the label out of the search by position, so that controls created later cannot undo
    // the pairing the program chose.
    rowLabels_.erase(std::remove(rowLabels_.begin(), rowLabels_.end(), caption), rowLabels_.end());
    pairCaption(caption, field);
}

// captions_ leads from a field to its captions, perhaps several, and captionFields_ from a caption
// to its one field; both must change together. The entry in captionFields_ goes last, as the
// search in captions_ reads the field from it.
void Dialog::unpairCaption(QWidget* caption) {
    const auto old = captionFields_.find(caption);
    if (old == captionFields_.end()) return;
    const auto [first, last] = captions_.equal_range(old->second);
    for (auto it = first; it != last; ++it) {
        if (it->second == caption) {
            captions_.erase(it);
            break;
        }
    }
    captionFields_.erase(old);
}

void Dialog::pairCaption(QWidget* caption, QWidget* field) {
    // A caption follows one field: a new pairing replaces the old.
    if (const auto old = captionFields_.find(caption); old != captionFields_.end() && old->second != field)
        unpairCaption(caption);
    // emplace adds nothing when the caption is already paired with this field, so captions_ gets
    // no second entry for it.
    if (captionFields_.emplace(caption, field).second) captions_.emplace(field, caption);
    caption->setEnabled(field->isEnabledTo(this));
}

// The field's own state, not the dialog's: a dialog greyed as a whole keeps its pairs.
void Dialog::followField(const QWidget* field) {
    const auto [first, last] = captions_.equal_range(field);
    for (auto it = first; it != last; ++it) it->second->setEnabled(field->isEnabledTo(this));
}

bool Dialog::isItemEnabled(int id) const {
    const QWidget* widget = item(id);
    return widget != nullptr && widget->isEnabled();
}

void Dialog::showItem(int id, bool shown) {
    if (QWidget* widget = item(id)) widget->setVisible(shown);
}

bool Dialog::isItemShown(int id) const {
    const QWidget* widget = item(id);
    // Tells whether the control itself was hidden: on a page that is not on show it can still be
    // true.
    return widget != nullptr && !widget->isHidden();
}

void Dialog::setItemImage(int id, const QPixmap& image) {
    QWidget* widget = item(id);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setPixmap(image);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setIcon(QIcon(image));
        // Without this the style's own icon size applies, and a larger image would be scaled down.
        button->setIconSize(image.size());
    }
}

void Dialog::setItemFocus(int id) {
    if (QWidget* widget = item(id)) widget->setFocus(Qt::OtherFocusReason);
}

QRect Dialog::itemScreenRect(int id) const {
    const QWidget* widget = item(id);
    if (widget == nullptr) return {};
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

QRect Dialog::itemRect(int id) const {
    const QWidget* widget = item(id);
    return widget != nullptr ? widget->geometry() : QRect();
}

void Dialog::moveItem(int id, const QRect& rect) {
    QWidget* widget = item(id);
    if (widget == nullptr) return;
    // Pictures got a fixed size in createControls, which setGeometry cannot overrule; the fixed
    // size has to change first.
    if (widget->minimumSize() == widget->maximumSize()) widget->setFixedSize(rect.size());
    widget->setGeometry(rect);
}

void Dialog::clickItem(int id) {
    // click acts as the user's click does: it raises Clicked, and does nothing on a disabled
    // button.
    if (auto* button = itemAs<QAbstractButton>(id)) button->click();
}

// Returns the focus to the control that had it last in this dialog; if that one cannot take it, to
// the next in the tab order that can; if there is none, to the dialog itself.
void Dialog::takeFocus() {
    QWidget* last = focusWidget();
    if (last != nullptr && last != this && isAncestorOf(last) && last->isEnabled() && last->isVisible()) {
        last->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The focus chain is a ring through the whole window, so the walk passes over widgets outside
    // this dialog and ends when it is back at the start.
    for (QWidget* w = nextInFocusChain(); w != nullptr && w != this; w = w->nextInFocusChain()) {
        if (!isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() ||
            !w->isVisibleTo(this))
            continue;
        w->setFocus(Qt::TabFocusReason);
        return;
    }
    setFocus(Qt::OtherFocusReason);
}

int Dialog::focusedItem() const {
    // Climbs from the focused widget through its parents, as the focus may sit in a part inside a
    // control, which ids_ does not know. 0 when no control of this dialog is met.
    for (const QWidget* widget = QApplication::focusWidget(); widget != nullptr;
         widget = widget->parentWidget()) {
        const auto it = ids_.find(widget);
        if (it != ids_.end()) return it->second;
    }
    return 0;
}

// Stores the range for numberRange to return; the field's text is neither checked nor changed
// here.
void Dialog::setNumberRange(int id, double lowest, double highest) {
    numberRanges_[id] = {lowest, highest};
}

std::optional<std::pair<double, double>> Dialog::numberRange(int id) const {
    const auto range = numberRanges_.find(id);
    if (range == numberRanges_.end()) return std::nullopt;
    return range->second;
}

void Dialog::limitText(int id, int maxChars) {
    QWidget* widget = item(id);
    // lineEdit gives null for a box that cannot be edited, and the cast below then does nothing.
    // Multi-line edits are no QLineEdit and keep their length unlimited.
    if (auto* combo = qobject_cast<QComboBox*>(widget)) widget = combo->lineEdit();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->setMaxLength(maxChars);
}

void Dialog::selectAllText(int id) {
    QWidget* widget = item(id);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) widget = combo->lineEdit();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->selectAll();
}

std::pair<int, int> Dialog::editSel(int id) const {
    const QWidget* widget = item(id);
    if (auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        // selectionStart would give -1 with nothing selected, so the cursor's position stands for
        // both ends.
        if (!edit->hasSelectedText()) return {edit->cursorPosition(), edit->cursorPosition()};
        const int start = edit->selectionStart();
        return {start, start + static_cast<int>(edit->selectedText().size())};
    }
    if (auto* lines = qobject_cast<const QPlainTextEdit*>(widget)) {
        const QString text = lines->toPlainText();
        const QTextCursor cursor = lines->textCursor();
        // A QTextCursor without a selection gives its position for both ends, so this needs no
        // case of its own. Both are counted with CR LF breaks.
        return {crLfPosition(text, cursor.selectionStart()), crLfPosition(text, cursor.selectionEnd())};
    }
    return {0, 0};
}

void Dialog::setEditSel(int id, int start, int end) {
    QWidget* widget = item(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        const int size = static_cast<int>(edit->text().size());
        // Positions outside the text move to its nearest end. A negative end therefore means 0 and
        // not the end of the text.
        start = std::clamp(start, 0, size);
        end = std::clamp(end, 0, size);
        // Takes a start and a length, which may be negative: from 5 to 2 becomes start 5 and
        // length -3, with the cursor at 2.
        edit->setSelection(start, end - start);
        return;
    }
    auto* lines = qobject_cast<QPlainTextEdit*>(widget);
    if (lines == nullptr) return;
    const QString text = lines->toPlainText();
    QTextCursor cursor = lines->textCursor();
    // widgetPosition brings positions outside the text to its ends, so no clamp is needed as for
    // the line edit.
    cursor.setPosition(widgetPosition(text, start));
    cursor.setPosition(widgetPosition(text, end), QTextCursor::KeepAnchor);
    lines->setTextCursor(cursor);
    lines->ensureCursorVisible();
}

void Dialog::setItemColors(int id, const QColor& text, const QColor& back) {
    QWidget* widget = item(id);
    if (widget == nullptr) return;
    QPalette palette = widget->palette();
    // The disabled colours are left alone, so a greyed field still looks greyed.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Base, back);
    }
    widget->setPalette(palette);
}

void Dialog::setItemTextColor(int id, const QColor& text) {
    QWidget* widget = item(id);
    if (widget == nullptr) return;
    if (!text.isValid()) {
        // An empty palette removes the widget's own colours altogether, those of setItemColors
        // included, and it inherits them again.
        widget->setPalette(QPalette());
        return;
    }
    QPalette palette = widget->palette();
    // Disabled is included here, unlike in setItemColors: the text keeps its colour while the
    // control is greyed.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::ButtonText, text);
    }
    widget->setPalette(palette);
}

void Dialog::setItemBold(int id, bool bold) {
    QWidget* widget = item(id);
    if (widget == nullptr || widget->font().bold() == bold) return;
    // Starts from the dialog's font, so that turning bold off gives the common font back; other
    // changes made to the widget's font are lost.
    QFont font = this->font();
    if (bold) font.setWeight(QFont::Bold);
    widget->setFont(font);
}

bool Dialog::isItemBold(int id) const {
    const QWidget* widget = item(id);
    return widget != nullptr && widget->font().bold();
}

int Dialog::addString(int id, const std::string& text) {
    return insertString(id, -1, text);
}

// Returns the place the line got, or -1 for a control that is neither combo box nor list. An index
// below 0 or past the end appends, which addString uses.
int Dialog::insertString(int id, int index, const std::string& text) {
    const Quiet quiet(this);
    QWidget* widget = item(id);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        const int at = index < 0 || index > combo->count() ? combo->count() : index;
        combo->insertItem(at, toQ(text));
        // A list keeps no selection until one is made.
        if (combo->count() == 1 && !combo->isEditable()) combo->setCurrentIndex(-1);
        return at;
    }
    if (auto* list = qobject_cast<QListWidget*>(widget)) {
        const int at = index < 0 || index > list->count() ? list->count() : index;
        list->insertItem(at, toQ(text));
        return at;
    }
    return -1;
}

bool Dialog::deleteString(int id, int index) {
    const Quiet quiet(this);
    QWidget* widget = item(id);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        if (index < 0 || index >= combo->count()) return false;
        combo->removeItem(index);
        return true;
    }
    if (auto* list = qobject_cast<QListWidget*>(widget)) {
        if (index < 0 || index >= list->count()) return false;
        // takeItem takes the item out of the list and hands its ownership over, so it has to be
        // deleted here.
        delete list->takeItem(index);
        return true;
    }
    return false;
}

void Dialog::resetContent(int id) {
    const Quiet quiet(this);
    QWidget* widget = item(id);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) combo->clear();
    if (auto* list = qobject_cast<QListWidget*>(widget)) list->clear();
}

int Dialog::count(int id) const {
    const QWidget* widget = item(id);
    if (auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->count();
    if (auto* list = qobject_cast<const QListWidget*>(widget)) return list->count();
    return 0;
}

// A negative index clears the choice and returns false, as does an index past the end, which
// changes nothing; the result alone does not tell the two apart.
bool Dialog::setCurSel(int id, int index) {
    const Quiet quiet(this);
    QWidget* widget = item(id);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        if (index >= combo->count()) return false;
        combo->setCurrentIndex(index < 0 ? -1 : index);
        return index >= 0;
    }
    if (auto* list = qobject_cast<QListWidget*>(widget)) {
        if (index >= list->count()) return false;
        list->setCurrentRow(index < 0 ? -1 : index);
        return index >= 0;
    }
    return false;
}

int Dialog::curSel(int id) const {
    const QWidget* widget = item(id);
    if (auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->currentIndex();
    if (auto* list = qobject_cast<const QListWidget*>(widget)) return list->currentRow();
    return -1;
}

std::string Dialog::textAt(int id, int index) const {
    const QWidget* widget = item(id);
    if (auto* combo = qobject_cast<const QComboBox*>(widget)) {
        return index >= 0 && index < combo->count() ? fromQ(combo->itemText(index)) : std::string();
    }
    if (auto* list = qobject_cast<const QListWidget*>(widget)) {
        // The index is checked first because QListWidget gives a null item for a row it does not
        // have.
        return index >= 0 && index < list->count() ? fromQ(list->item(index)->text()) : std::string();
    }
    return {};
}

// Of equal lines the first is found, and case counts. For a control without lines count is 0, so
// the result is -1.
int Dialog::findStringExact(int id, const std::string& text) const {
    for (int i = 0; i < count(id); ++i) {
        if (textAt(id, i) == text) return i;
    }
    return -1;
}

int Dialog::topIndex(int id) const {
    const auto* list = itemAs<QListWidget>(id);
    if (list == nullptr || list->count() == 0) return 0;
    // Asks what lies one pixel inside the view's corner; where no item lies the row is -1, which
    // becomes 0.
    const int row = list->indexAt(QPoint(1, 1)).row();
    return row < 0 ? 0 : row;
}

void Dialog::setTopIndex(int id, int index) {
    auto* list = itemAs<QListWidget>(id);
    if (list == nullptr || index < 0 || index >= list->count()) return;
    list->scrollToItem(list->item(index), QAbstractItemView::PositionAtTop);
}

void Dialog::fitDropWidth(int id) {
    if (auto* combo = itemAs<QComboBox>(id)) combo->setProperty(kFitDropWidthProperty, true);
}

int Dialog::selCount(int id) const {
    return static_cast<int>(selItems(id).size());
}

std::vector<int> Dialog::selItems(int id) const {
    std::vector<int> rows;
    const auto* list = itemAs<QListWidget>(id);
    if (list == nullptr) return rows;
    // Walks the rows from the top, so they come in the order of the list and not in that of the
    // user's clicks.
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->isSelected()) rows.push_back(row);
    }
    return rows;
}

void Dialog::setSel(int id, int index, bool selected) {
    const Quiet quiet(this);
    auto* list = itemAs<QListWidget>(id);
    if (list == nullptr || index >= list->count()) return;
    // From 0 on the index names one line; a negative one stands for the whole list, which is then
    // selected or cleared below.
    if (index >= 0) {
        list->item(index)->setSelected(selected);
        return;
    }
    if (selected) {
        list->selectAll();
    } else {
        list->clearSelection();
    }
}

int Dialog::caretIndex(int id) const {
    const auto* list = itemAs<QListWidget>(id);
    return list == nullptr ? -1 : list->currentRow();
}

void Dialog::setCaretIndex(int id, int index) {
    const Quiet quiet(this);
    auto* list = itemAs<QListWidget>(id);
    if (list == nullptr || index < 0 || index >= list->count()) return;
    // NoUpdate moves the current row and leaves the selection alone, where setCurrentRow, as used
    // in setCurSel, would select the row as well.
    list->selectionModel()->setCurrentIndex(list->model()->index(index, 0), QItemSelectionModel::NoUpdate);
}

void Dialog::setHorizontalExtent(int id, int pixels) {
    // ListBox carries no Q_OBJECT macro, so qobject_cast could not tell it from a QListWidget.
    if (auto* list = dynamic_cast<ListBox*>(item(id))) list->setExtent(pixels);
}

int Dialog::horizontalExtent(int id) const {
    const auto* list = dynamic_cast<const ListBox*>(item(id));
    return list == nullptr ? 0 : list->extent();
}

// Qt moves a slider's value that falls outside the new range to the nearer end; the Quiet keeps
// that from being taken for a move by the user.
void Dialog::setRange(int id, int minimum, int maximum) {
    const Quiet quiet(this);
    QWidget* widget = item(id);
    if (auto* slider = qobject_cast<QAbstractSlider*>(widget)) slider->setRange(minimum, maximum);
    if (auto* bar = qobject_cast<QProgressBar*>(widget)) bar->setRange(minimum, maximum);
}

void Dialog::setPos(int id, int pos) {
    const Quiet quiet(this);
    QWidget* widget = item(id);
    if (auto* slider = qobject_cast<QAbstractSlider*>(widget)) slider->setValue(pos);
    if (auto* bar = qobject_cast<QProgressBar*>(widget)) bar->setValue(pos);
}

int Dialog::pos(int id) const {
    const QWidget* widget = item(id);
    if (auto* slider = qobject_cast<const QAbstractSlider*>(widget)) return slider->value();
    if (auto* bar = qobject_cast<const QProgressBar*>(widget)) return bar->value();
    return 0;
}

void Dialog::setBarColor(int id, const QColor& color) {
    auto* bar = itemAs<QProgressBar>(id);
    if (bar == nullptr) return;
    QPalette palette = bar->palette();
    // The role from which Qt's usual styles paint the filled part; barColor reads the same one
    // back.
    palette.setColor(QPalette::Highlight, color);
    bar->setPalette(palette);
}

QColor Dialog::barColor(int id) const {
    const auto* bar = itemAs<QProgressBar>(id);
    return bar == nullptr ? QColor() : bar->palette().color(QPalette::Highlight);
}

// A second handler for the same number and code replaces the first.
void Dialog::onNotify(int id, Notify code, std::function<void()> handler) {
    handlers_[{id, code}] = std::move(handler);
    if (code == Notify::Clicked || code == Notify::DoubleClicked) {
        // eventFilter passes clicks on a label when it finds this mark. The label must exist by
        // now, so createControls has to come first.
        if (auto* label = itemAs<QLabel>(id)) label->setProperty("notify", true);
    }
}

void Dialog::onDrawItem(int id, std::function<void(const DrawItem&)> draw) {
    drawHandlers_[id] = std::move(draw);
    if (QWidget* widget = item(id)) widget->update();
}

void Dialog::onDropFiles(std::function<void(const std::vector<std::string>&)> handler) {
    dropHandler_ = std::move(handler);
    setAcceptDrops(true);
}

void Dialog::dragEnterEvent(QDragEnterEvent* event) {
    if (dropHandler_ && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void Dialog::dropEvent(QDropEvent* event) {
    if (!dropHandler_ || !event->mimeData()->hasUrls()) return;
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        // Addresses that are no local files are passed over; when a drop holds nothing else, the
        // handler still runs, with an empty list.
        if (url.isLocalFile()) paths.push_back(fromQ(url.toLocalFile()));
    }
    event->acceptProposedAction();
    // A copy, so that the handler may set another one through onDropFiles while it runs.
    const auto handler = dropHandler_;
    handler(paths);
}

bool Dialog::preTranslateKey(const KeyMessage&) {
    return false;
}

void Dialog::flashWindow() {
    // Counted even when the window is active, where alert has no visible effect.
    ++g_flashCount;
    QApplication::alert(window());
}

int Dialog::flashCount() {
    return g_flashCount.load();
}

void Dialog::onMessage(unsigned id, MessageHandler handler) {
    messageMap_[id] = std::move(handler);
    // Without tracking, Qt sends moves only while a mouse button is held down.
    if (id == kMsgMouseMove) setMouseTracking(true);
}

MsgResult Dialog::dispatchMessage(unsigned id, WParam wParam, LParam lParam) {
    const auto it = messageMap_.find(id);
    // 0 is also a result a handler may give, which is why mouseMessage looks in the map itself to
    // learn whether there is one.
    if (it == messageMap_.end()) return 0;
    const auto handler = it->second;
    return handler(wParam, lParam);
}

void Dialog::setTimer(unsigned id, int intervalMs) {
    // Without this, a second start under the same number would leave the first Qt timer ticking
    // with its own number lost.
    killTimer(id);
    timers_[id] = startTimer(intervalMs, Qt::PreciseTimer);
}

void Dialog::killTimer(unsigned id) {
    const auto it = timers_.find(id);
    if (it == timers_.end()) return;
    // Qt's number, not the program's. The class name is needed: without it this method would be
    // called again, with the wrong kind of number.
    QObject::killTimer(it->second);
    timers_.erase(it);
}

bool Dialog::timerRunning(unsigned id) const {
    return timers_.count(id) != 0;
}

void Dialog::timerEvent(QTimerEvent* event) {
    // The program's timers would start work inside held work; they tick again after it.
    if (heldStretchRunning()) return;
    for (const auto& [id, qtId] : timers_) {
        if (qtId == event->timerId()) {
            onTimer(id);
            // Returns without going on through timers_, because onTimer may set or kill timers and
            // so change the map.
            return;
        }
    }
    QWidget::timerEvent(event);
}

void Dialog::onTimer(unsigned) {}

int Dialog::runModal() {
    // Comes before show, since Qt does not apply a change of modality to a window that is already
    // visible.
    if (parentWidget() != nullptr) setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    // Points to the local loop while this call runs and is cleared after it; endDialog at another
    // time just hides the dialog.
    modalLoop_ = &loop;
    show();
    // The dialog's work is its own, whatever work of the window that opened it runs on.
    const detail::OwnEventLoop own;
    const int result = loop.exec();
    modalLoop_ = nullptr;
    return result;
}

// exit marks the loop to end and returns, so code after endDialog in a handler still runs before
// runModal gives back the result.
void Dialog::endDialog(int result) {
    hide();
    if (modalLoop_ != nullptr) modalLoop_->exit(result);
}

// A cancelled dialog gives 0, so another outcome needs another number to be told apart.
void Dialog::onCancel() {
    endDialog(0);
}

void Dialog::closeEvent(QCloseEvent* event) {
    // Refused, so that Qt does not close the window by itself: closing takes the same path as
    // cancelling, and a modal loop is ended too.
    event->ignore();
    onCancel();
}

Page::Page(QWidget* parent) : Dialog(parent, Qt::Widget) {
    // Hidden explicitly, or the page would appear together with its parent.
    hide();
}

// show and hide both arrive here. Comparing isHidden before and after means that onShowWindow runs
// on a real change and not when a page already on show is shown again.
void Page::setVisible(bool visible) {
    const bool wasHidden = isHidden();
    Dialog::setVisible(visible);
    if (wasHidden != isHidden()) onShowWindow(visible);
}

void Page::onShowWindow(bool) {}

}  // namespace ui
