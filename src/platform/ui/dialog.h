#pragma once
// A window whose controls come from a table and are reached by their ids,
// with notification handlers per control, a message map and timers by id.
// Everything here runs on the user-interface thread.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/message.h"

class QButtonGroup;
class QColor;
class QEventLoop;
class QMouseEvent;
class QPainter;

namespace ui {

struct KeyMessage;

// What a draw handler paints an owner-drawn button with.
struct DrawItem {
    QPainter& painter;
    QRect rect;     // the whole button
    bool selected;  // pressed
    bool disabled;
};

class Dialog : public QWidget {
  public:
    using MessageHandler = std::function<MsgResult(WParam, LParam)>;

    explicit Dialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window);
    ~Dialog() override;

    // Creates the widgets of a control table. The dialog font must be set first.
    void createControls(std::span<const Control> table);
    // While one lives, createControls leaves pairing the labels with their fields to its
    // end: a dialog that adds its controls one at a time pairs them once.
    class ControlBatch {
      public:
        explicit ControlBatch(Dialog& dialog);
        ~ControlBatch();
        ControlBatch(const ControlBatch&) = delete;
        ControlBatch& operator=(const ControlBatch&) = delete;

      private:
        Dialog& dialog_;
    };
    // Client size from dialog units.
    void setSizeDlu(int cx, int cy);
    QRect toPixels(const DluRect& rect) const;

    // The widget of a control; nullptr for an unknown id.
    QWidget* item(int id) const;
    // Every control with its id, ordered by id (controls may share an id).
    std::vector<std::pair<int, QWidget*>> controls() const;
    template <class W>
    W* itemAs(int id) const {
        return qobject_cast<W*>(item(id));
    }

    // Texts are UTF-8. Setting an edit's text raises TextChanged, as typing does. An edit
    // with style::MultiLine holds several lines (Enter starts a new one) and delivers and
    // takes them separated by CR LF.
    void setItemText(int id, const std::string& text);
    std::string itemText(int id) const;
    // The name a user reads for a control, from what lies in its own group box: the caption
    // of that group box, then the label (or check box) left of it in its row, reached over
    // other fields of the row, and the label just above it when there is no such label or
    // the row holds several fields ("Encoder 2 (Y), Signal Period"; "Velocity, Y"). Line
    // breaks read as blanks and a closing colon is dropped; empty when nothing names it.
    std::string itemCaption(int id) const;
    void check(int id, bool checked = true);
    bool isChecked(int id) const;
    void enableItem(int id, bool enabled = true);
    bool isItemEnabled(int id) const;
    // The caption of a field greys with its field, and only then: from now on it follows the
    // field, and enabling or disabling the caption itself changes nothing. createControls
    // pairs each label of its tables with its field (an edit, combo box, check box or radio)
    // by place: the unit right of its field, the caption above its field or left of it in
    // its row; this pairs any other caption.
    void captionFollows(int captionId, int fieldId);
    void showItem(int id, bool shown = true);
    // False once hidden by showItem, whether or not the dialog itself is shown.
    bool isItemShown(int id) const;
    void setItemImage(int id, const QPixmap& image);
    void setItemFocus(int id);
    // The control's rectangle in screen coordinates (also while it is hidden).
    QRect itemScreenRect(int id) const;
    // The control's rectangle in the dialog's coordinates, and moving it there (pictures
    // keep the size of their rectangle; moveItem also resizes them).
    QRect itemRect(int id) const;
    void moveItem(int id, const QRect& rect);
    // Clicks a button as the user would; a disabled one ignores it.
    void clickItem(int id);
    // Gives the focus to the dialog: to the control of it that had the focus last, else to
    // its first control that takes the focus with Tab, else to the dialog itself.
    void takeFocus();
    // Id of the control that has the input focus; 0 when none of this dialog's.
    int focusedItem() const;
    // Edits and combo box edit fields: the most characters the user can type.
    void limitText(int id, int maxChars);
    // The numbers a number field takes, both ends included; the check that reads number
    // fields (app/page_helpers.h) refuses others. Nothing while none was set.
    void setNumberRange(int id, double lowest, double highest);
    std::optional<std::pair<double, double>> numberRange(int id) const;
    // Selects the whole text of an edit or a combo box edit field.
    void selectAllText(int id);
    // An edit's selection as (start, end) positions in the text itemText gives (a line break
    // of a multi-line edit counts as its two characters CR LF); with nothing selected both
    // are the caret. setEditSel selects from start to end, puts the caret at end and scrolls
    // it into view.
    std::pair<int, int> editSel(int id) const;
    void setEditSel(int id, int start, int end);
    // Text and background colour of an edit, a combo box's edit field or a list.
    void setItemColors(int id, const QColor& text, const QColor& back);
    // Text colour of a static text, button, check box or group box; an invalid colour gives
    // the control back the dialog's own.
    void setItemTextColor(int id, const QColor& text);
    // The dialog's font in bold (weight 700) or back to the dialog's font.
    void setItemBold(int id, bool bold);
    bool isItemBold(int id) const;

    // Combo box and list box items; indexes count from 0, -1 means none.
    // Changes made here raise no notification.
    int addString(int id, const std::string& text);
    int insertString(int id, int index, const std::string& text);  // index -1 appends
    bool deleteString(int id, int index);
    void resetContent(int id);
    int count(int id) const;
    bool setCurSel(int id, int index);
    int curSel(int id) const;
    std::string textAt(int id, int index) const;
    int findStringExact(int id, const std::string& text) const;
    int topIndex(int id) const;  // list box
    void setTopIndex(int id, int index);
    // A combo box's dropped list becomes as wide as its widest item in the control's font,
    // plus twice the frame width and 4 pixels, plus a scroll bar's width when not all items
    // fit at once; measured each time it drops, so items added later count too.
    void fitDropWidth(int id);

    // List boxes with style::ExtendedSel: the chosen lines and the caret line (the one
    // with the focus frame, -1 when none). Changes made here raise no notification.
    int selCount(int id) const;
    std::vector<int> selItems(int id) const;
    void setSel(int id, int index, bool selected);  // index -1: every line
    int caretIndex(int id) const;
    void setCaretIndex(int id, int index);
    // The width in pixels the list can be scrolled across; the program keeps it.
    void setHorizontalExtent(int id, int pixels);
    int horizontalExtent(int id) const;

    // Slider and progress bar. Changes made here raise no notification.
    void setRange(int id, int minimum, int maximum);
    void setPos(int id, int pos);
    int pos(int id) const;
    // The colour a progress bar fills with; barColor gives it back (invalid for other controls).
    void setBarColor(int id, const QColor& color);
    QColor barColor(int id) const;

    // One handler per control and notification; a later one replaces the earlier.
    void onNotify(int id, Notify code, std::function<void()> handler);
    // The painter of a button with style::OwnerDraw; without one it looks like any button.
    void onDrawItem(int id, std::function<void(const DrawItem&)> draw);
    // Accepts files dropped on the dialog from now on; the handler gets their local paths
    // in the order of the drop (none when only other kinds of items were dropped).
    void onDropFiles(std::function<void(const std::vector<std::string>& paths)> handler);

    // A key press or release meant for this dialog or one of its controls, before the
    // control gets it, and a key message posted to it (see keys.h); true consumes the key.
    virtual bool preTranslateKey(const KeyMessage& message);

    // Draws the user's attention to the window once (the taskbar entry flashes where the
    // desktop supports it).
    void flashWindow();
    // Flashes of every dialog since the program started.
    static int flashCount();

    // The control under the mouse pointer whenever it changes: the control's id, or 0
    // over the dialog's free area or over a disabled control (the mouse then counts as
    // over the dialog). One handler per dialog; a later one replaces the earlier.
    void onMouseOver(std::function<void(int id)> handler);

    // Draws on the dialog's own surface, beneath its controls, whenever it is painted;
    // dirty is the part to renew. One handler per dialog; a later one replaces the earlier.
    void onPaint(std::function<void(QPainter& painter, const QRect& dirty)> paint);

    // The message map: one handler per message id. Mouse input comes as the messages of
    // platform/ui/input.h.
    void onMessage(unsigned id, MessageHandler handler);

    // Runs the handler of a message; 0 when the map has none.
    MsgResult dispatchMessage(unsigned id, WParam wParam, LParam lParam);
    // True while the dialog exists (messages posted to a destroyed one are dropped).
    static bool isLive(const Dialog* dialog);
    // The creation serial of a live dialog, 0 when it does not exist; any thread.
    static std::uint64_t liveSerial(const Dialog* dialog);

    // Timers by id: setting a running id restarts it with the new interval.
    void setTimer(unsigned id, int intervalMs);
    void killTimer(unsigned id);
    bool timerRunning(unsigned id) const;

    // Shows the dialog and runs a local event loop until endDialog.
    int runModal();
    void endDialog(int result);
    // True from the start of runModal's event loop until it ends.
    bool inModalLoop() const { return modalLoop_ != nullptr; }

  protected:
    virtual void onTimer(unsigned id);
    // Closing the window (its close box); hides it and ends a modal run with 0
    // unless overridden.
    virtual void onCancel();

    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    class Quiet;
    class OwnerDrawButton;

    QWidget* createWidget(const Control& control);
    void connectNotifications(int id, QWidget* widget);
    void notify(int id, Notify code);
    bool mouseMessage(unsigned id, QMouseEvent* event);
    // Gives the captions of a field the field's state.
    void followField(const QWidget* field);
    void pairCaption(QWidget* caption, QWidget* field);
    void unpairCaption(QWidget* caption);
    // Pairs the labels of the control tables with the fields beside them, also with fields
    // of a later table.
    void pairRowCaptions();

    std::unordered_map<int, QWidget*> items_;
    std::unordered_map<const QObject*, int> ids_;
    std::unordered_multimap<const QWidget*, QWidget*> captions_;        // field -> its captions
    std::unordered_map<const QWidget*, const QWidget*> captionFields_;  // caption -> its field
    std::vector<QWidget*> rowLabels_;  // the labels of the tables that find their fields by place
    int controlBatches_ = 0;           // ControlBatch scopes alive
    bool captionsUnpaired_ = false;    // controls created in them since the last pairing
    std::unordered_map<int, std::pair<double, double>> numberRanges_;
    std::map<std::pair<int, Notify>, std::function<void()>> handlers_;
    std::unordered_map<int, std::function<void(const DrawItem&)>> drawHandlers_;
    std::function<void(const std::vector<std::string>&)> dropHandler_;
    std::unordered_map<unsigned, MessageHandler> messageMap_;
    std::function<void(int)> mouseOver_;
    std::function<void(QPainter&, const QRect&)> paint_;
    std::unordered_map<unsigned, int> timers_;  // our id -> Qt's timer id
    QButtonGroup* radioGroup_ = nullptr;
    int quiet_ = 0;
    QEventLoop* modalLoop_ = nullptr;
    // The dialog font's base units, measured once per font.
    mutable QSize baseUnits_;
};

// A page: a child window of the main window, hidden until it is shown, that
// learns when it is shown or hidden.
class Page : public Dialog {
  public:
    explicit Page(QWidget* parent);
    void setVisible(bool visible) override;

  protected:
    virtual void onShowWindow(bool shown);
};

}  // namespace ui
