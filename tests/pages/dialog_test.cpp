/*
 * Checks the dialog that builds Qt widgets from a table of controls and then lets callers address
 * them by number. The fixture makes a fresh dialog from one shared table for each of its tests, so
 * a test may change texts, lists and states freely. Tests act through the calls by number and read
 * the result back the same way, or reach for the Qt widget behind a number to see its real state
 * or to imitate typing. Tests of focus and scrolling show the dialog first. The unit conversion
 * and the greying of captions are tested without the fixture.
 */
#include "platform/ui/dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "platform/ui/dialog_units.h"

namespace {

using namespace ui;

// A piece of the main window's table, plus one control of every other kind.
const Control kDialogTable[] = {
    {1000, ControlKind::TreeView, "", {5, 5, 120, 330}, 0},
    {1032, ControlKind::Button, "Close", {500, 80, 65, 15}, 0},
    {57670, ControlKind::Button, "Help (F1)", {500, 60, 65, 14}, style::Hidden},
    {1078, ControlKind::CheckBox, "Encoder", {500, 290, 65, 15}, style::PushLike | style::Hidden},
    {1345,
     ControlKind::CheckBox,
     "Read from\nController",
     {500, 255, 65, 20},
     style::PushLike | style::MultiLine},
    {1057, ControlKind::Static, "", {500, 210, 65, 15}, style::AlignRight | style::Disabled},
    {1062, ControlKind::Static, "Not connected.", {15, 335, 110, 15}, 0},
    {1908, ControlKind::GroupBox, "", {499, 158, 65, 35}, style::Hidden},
    {1072, ControlKind::Bitmap, "", {5, 339, 7, 7}, 0},
    {2001, ControlKind::Edit, "12.5", {130, 10, 60, 12}, 0},
    {2002, ControlKind::CheckBox, "Loop", {130, 30, 60, 10}, 0},
    {2003, ControlKind::Radio, "Absolute", {130, 45, 60, 10}, style::Group},
    {2004, ControlKind::Radio, "Relative", {130, 55, 60, 10}, 0},
    {2005, ControlKind::ComboBox, "", {130, 70, 60, 80}, 0},
    {2006, ControlKind::ComboBox, "COM1", {200, 70, 60, 80}, style::DropDown},
    {2007, ControlKind::ListBox, "", {130, 90, 100, 60}, 0},
    {2008, ControlKind::ListView, "", {240, 90, 100, 60}, 0},
    {2009, ControlKind::Slider, "", {130, 160, 100, 12}, 0},
    {2010, ControlKind::ProgressBar, "", {130, 180, 100, 8}, 0},
    {2011, ControlKind::IpAddress, "192.168.0.1", {130, 195, 80, 12}, 0},
    {2012, ControlKind::ListBox, "", {240, 160, 100, 60}, style::ExtendedSel},
    {2013, ControlKind::ComboBox, "", {350, 10, 100, 80}, style::DropDown | style::LowerCase},
    {2014, ControlKind::Edit, "", {350, 30, 40, 12}, style::Number},
};

// The dialog is built but not shown. A test that depends on layout, scrolling or focus has to call
// show() itself.
class DialogTest : public testing::Test {
  protected:
    DialogTest() {
        dialog.setSizeDlu(572, 350);
        dialog.createControls(kDialogTable);
    }

    Dialog dialog;
};

TEST_F(DialogTest, CreatesEveryKindFromTheTable) {
    EXPECT_NE(dialog.itemAs<QTreeWidget>(1000), nullptr);
    EXPECT_NE(dialog.itemAs<QPushButton>(1032), nullptr);
    ASSERT_NE(dialog.itemAs<QPushButton>(1345), nullptr);
    // The PushLike style turns a check box into a checkable push button, so looking this control
    // up as a QCheckBox would find nothing.
    EXPECT_TRUE(dialog.itemAs<QPushButton>(1345)->isCheckable());
    EXPECT_NE(dialog.itemAs<QCheckBox>(2002), nullptr);
    EXPECT_NE(dialog.itemAs<QRadioButton>(2003), nullptr);
    EXPECT_NE(dialog.itemAs<QLabel>(1072), nullptr);
    EXPECT_NE(dialog.itemAs<QLineEdit>(2001), nullptr);
    // Without the DropDown style a combo box is a plain choice from its list; with it the user can
    // type a text of his own.
    EXPECT_FALSE(dialog.itemAs<QComboBox>(2005)->isEditable());
    EXPECT_TRUE(dialog.itemAs<QComboBox>(2006)->isEditable());
    EXPECT_NE(dialog.itemAs<QListWidget>(2007), nullptr);
    // A list view is built on the same Qt class as the tree view.
    EXPECT_NE(dialog.itemAs<QTreeWidget>(2008), nullptr);
    EXPECT_NE(dialog.itemAs<QSlider>(2009), nullptr);
    EXPECT_NE(dialog.itemAs<QProgressBar>(2010), nullptr);

    EXPECT_EQ(dialog.itemText(1345), "Read from\nController");
    EXPECT_EQ(dialog.itemText(1062), "Not connected.");
    EXPECT_EQ(dialog.itemText(2006), "COM1");
    EXPECT_EQ(dialog.itemText(2011), "192.168.0.1");
    // The dialog itself is not on screen here, so this answer is the control's own hidden flag and
    // not whether the user can see it. That is why control 1032 counts as shown below.
    EXPECT_FALSE(dialog.isItemShown(57670));
    EXPECT_FALSE(dialog.isItemShown(1908));
    EXPECT_TRUE(dialog.isItemShown(1032));
    EXPECT_FALSE(dialog.isItemEnabled(1057));
    EXPECT_TRUE(dialog.isItemEnabled(1062));
}

TEST_F(DialogTest, ACaptionTooWideForAButtonOfSeveralLinesBreaksBetweenWords) {
    auto* button = dialog.itemAs<QAbstractButton>(1345);
    dialog.setItemText(1345, "Read from Controller");
    EXPECT_EQ(dialog.itemText(1345), "Read from Controller");
    EXPECT_TRUE(button->text().contains('\n'));
    // The dialog keeps the caption as it was set and gives the button a copy with line breaks. A
    // break takes the place of one blank, so turning the breaks back into blanks must give the
    // caption again.
    EXPECT_EQ(QString(button->text()).replace('\n', ' '), "Read from Controller");
    const QFontMetrics metrics(button->font());
    for (const QString& line : button->text().split('\n'))
        EXPECT_LT(metrics.horizontalAdvance(line), button->width());
    // A caption that fits is passed on untouched, including its blanks at both ends.
    dialog.setItemText(1345, " < OK > ");
    EXPECT_EQ(button->text(), " < OK > ");
    // A button of one line keeps its caption as set.
    dialog.setItemText(1032, "A caption far too wide for this button");
    EXPECT_EQ(dialog.itemAs<QAbstractButton>(1032)->text(), "A caption far too wide for this button");
}

// For a number that is not in the table, setters do nothing and queries give a neutral value:
// null, empty text, false, a count of 0 or the selection -1. Callers need not ask first whether a
// control exists.
TEST_F(DialogTest, UnknownIdsAreHarmless) {
    EXPECT_EQ(dialog.item(4711), nullptr);
    dialog.setItemText(4711, "x");
    dialog.check(4711);
    EXPECT_EQ(dialog.itemText(4711), "");
    EXPECT_FALSE(dialog.isChecked(4711));
    EXPECT_EQ(dialog.count(4711), 0);
    EXPECT_EQ(dialog.curSel(4711), -1);
}

TEST(DialogUnits, ConvertEachEdgeWithRounding) {
    // Base units 7 x 15: x = 5 * 7 / 4 = 8.75 -> 9, right = 125 * 7 / 4 = 218.75 -> 219,
    // y = 5 * 15 / 8 = 9.375 -> 9, bottom = 335 * 15 / 8 = 628.125 -> 628.
    EXPECT_EQ(dluToPixels(QRect(5, 5, 120, 330), QSize(7, 15)), QRect(9, 9, 210, 619));
    // Adjoining rectangles stay adjoining.
    const QRect left = dluToPixels(QRect(3, 3, 7, 5), QSize(7, 15));
    // Both rectangles meet at x = 10, which is 10 * 7 / 4 = 17.5 pixels and rounds to the same
    // pixel, 18, for both. Rounding the width instead, 7 * 7 / 4 = 12.25 to 12 from a start of 5,
    // would end the left one at 17 and leave a gap. QRect::right() is the last pixel inside, hence
    // the + 1.
    const QRect right = dluToPixels(QRect(10, 3, 9, 5), QSize(7, 15));
    EXPECT_EQ(left.right() + 1, right.left());
}

TEST_F(DialogTest, LayoutScalesWithTheDialogFont) {
    // The base units come from the font that is really found, which differs between systems, so
    // the checks below use ranges and compare with a fresh conversion instead of fixed pixels.
    const QSize units = dialogBaseUnits(dialog.font());
    EXPECT_EQ(dialog.font().pointSize(), 9);
    // A 9-point sans font: a few pixels wide, a little over a dozen high.
    EXPECT_GE(units.width(), 4);
    EXPECT_LE(units.width(), 12);
    EXPECT_GE(units.height(), 9);
    EXPECT_LE(units.height(), 24);
    // With base units of 7 x 15 this would be 572 * 7 / 4 = 1001 wide and 350 * 15 / 8 = 656.25
    // high; the tolerance of one pixel takes up the rounding.
    EXPECT_NEAR(dialog.width(), 572 * units.width() / 4.0, 1.0);
    EXPECT_NEAR(dialog.height(), 350 * units.height() / 8.0, 1.0);
    EXPECT_EQ(dialog.item(1032)->geometry(), dluToPixels(QRect(500, 80, 65, 15), units));
    EXPECT_EQ(dialog.item(1000)->geometry(), dluToPixels(QRect(5, 5, 120, 330), units));
    // A combo box's rectangle holds its dropped list; the closed box keeps its own height.
    const QWidget* combo = dialog.item(2005);
    EXPECT_EQ(combo->geometry().topLeft(), dluToPixels(QRect(130, 70, 60, 80), units).topLeft());
    EXPECT_LT(combo->height(), dluToPixels(QRect(130, 70, 60, 80), units).height());
}

TEST_F(DialogTest, TextsChecksAndStatesById) {
    dialog.setItemText(1062, "Connected with COM3");
    // The literal is split because a hex escape takes in every hex digit that follows: the "e" of
    // "en" would otherwise become part of \x9F.
    dialog.setItemText(1032,
                       "Schlie\xC3\x9F"
                       "en");
    dialog.setItemText(2001, "-3,25");
    EXPECT_EQ(dialog.itemText(1062), "Connected with COM3");
    EXPECT_EQ(dialog.itemText(1032),
              "Schlie\xC3\x9F"
              "en");
    EXPECT_EQ(dialog.itemText(2001), "-3,25");

    dialog.check(1345);
    dialog.check(2002);
    EXPECT_TRUE(dialog.isChecked(1345));
    EXPECT_TRUE(dialog.isChecked(2002));
    dialog.check(1345, false);
    EXPECT_FALSE(dialog.isChecked(1345));

    dialog.enableItem(1057);
    dialog.showItem(57670);
    dialog.showItem(1032, false);
    EXPECT_TRUE(dialog.isItemEnabled(1057));
    EXPECT_TRUE(dialog.isItemShown(57670));
    EXPECT_FALSE(dialog.isItemShown(1032));
}

TEST_F(DialogTest, RadiosOfAGroupExcludeEachOtherAndMayAllBeCleared) {
    // The Group style at 2003 opens the group and 2004, without it, belongs to the same one.
    // Checking by code must clear the other radio just as a click would.
    dialog.check(2003);
    dialog.check(2004);
    EXPECT_FALSE(dialog.isChecked(2003));
    EXPECT_TRUE(dialog.isChecked(2004));
    // Qt does not let the checked button of an exclusive group be unchecked, so the dialog has to
    // get round that rule for a cleared group to be possible.
    dialog.check(2004, false);
    EXPECT_FALSE(dialog.isChecked(2003));
    EXPECT_FALSE(dialog.isChecked(2004));
}

TEST_F(DialogTest, ComboAndListOperations) {
    // Combo and list boxes must answer the same calls alike, so both run through one sequence.
    // After the insertion the items are 9600, 19200, 57600.
    for (const int id : {2005, 2007}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(dialog.addString(id, "9600"), 0);
        EXPECT_EQ(dialog.addString(id, "57600"), 1);
        EXPECT_EQ(dialog.insertString(id, 1, "19200"), 1);
        EXPECT_EQ(dialog.count(id), 3);
        // A QComboBox makes the first item added to an empty list the current one, so the dialog
        // has to undo or prevent that.
        EXPECT_EQ(dialog.curSel(id), -1);  // adding selects nothing
        EXPECT_EQ(dialog.textAt(id, 1), "19200");
        EXPECT_EQ(dialog.textAt(id, 3), "");
        EXPECT_EQ(dialog.findStringExact(id, "57600"), 2);
        // The whole text must match; the beginning of an item is not enough.
        EXPECT_EQ(dialog.findStringExact(id, "576"), -1);
        EXPECT_TRUE(dialog.setCurSel(id, 2));
        EXPECT_EQ(dialog.curSel(id), 2);
        EXPECT_EQ(dialog.itemText(id), "57600");
        // With three items the last valid index is 2. An index past the end is refused, not moved
        // to the nearest item.
        EXPECT_FALSE(dialog.setCurSel(id, 3));
        EXPECT_TRUE(dialog.deleteString(id, 0));
        EXPECT_FALSE(dialog.deleteString(id, 5));
        EXPECT_EQ(dialog.textAt(id, 0), "19200");
        // Clearing the selection with -1 returns false although it takes effect, so false alone
        // does not mean that nothing changed.
        EXPECT_FALSE(dialog.setCurSel(id, -1));
        EXPECT_EQ(dialog.curSel(id), -1);
        dialog.resetContent(id);
        EXPECT_EQ(dialog.count(id), 0);
    }
}

TEST_F(DialogTest, ADropDownListTakesATextAsTheChoiceOfThatItem) {
    dialog.addString(2005, "COM1");
    dialog.addString(2005, "COM2");
    // A list without free text looks the text up among its items and selects the match.
    dialog.setItemText(2005, "COM2");
    EXPECT_EQ(dialog.curSel(2005), 1);
    dialog.setItemText(2005, "COM9");  // no such item: the choice stays
    EXPECT_EQ(dialog.curSel(2005), 1);
    // Control 2006 has the DropDown style, so it takes a text that is in no list.
    dialog.setItemText(2006, "192.168.1.20");
    EXPECT_EQ(dialog.itemText(2006), "192.168.1.20");
}

TEST_F(DialogTest, ListTopIndexFollowsScrolling) {
    dialog.show();
    for (int i = 0; i < 100; ++i) dialog.addString(2007, "line " + std::to_string(i));
    EXPECT_EQ(dialog.topIndex(2007), 0);
    dialog.setTopIndex(2007, 40);
    EXPECT_EQ(dialog.topIndex(2007), 40);
}

TEST_F(DialogTest, SliderAndProgressPositions) {
    // The range has to come before the position. Qt's slider starts with a range up to 99 and its
    // progress bar with one up to 100, so 150 and 333 would not be taken.
    dialog.setRange(2009, 0, 200);
    dialog.setPos(2009, 150);
    dialog.setRange(2010, 0, 1000);
    dialog.setPos(2010, 333);
    EXPECT_EQ(dialog.pos(2009), 150);
    EXPECT_EQ(dialog.pos(2010), 333);
}

TEST_F(DialogTest, ProgressBarColour) {
    dialog.setBarColor(2010, QColor(0x60, 0xDC, 0x60));
    EXPECT_EQ(dialog.barColor(2010), QColor(0x60, 0xDC, 0x60));
    // The bar is filled to the end, so the pixel in its middle lies in the coloured part. Grabbing
    // the widget draws it even though the dialog is not shown.
    const QImage bar = [this] {
        dialog.setRange(2010, 0, 100);
        dialog.setPos(2010, 100);
        return dialog.item(2010)->grab().toImage();
    }();
    // The style shades the bar, but in the colour given.
    const QColor filled = bar.pixelColor(bar.width() / 2, bar.height() / 2);
    // The colour given has 220 green against 96 red and blue, a lead of 124. Asking for 60 leaves
    // room for the shading of the style.
    EXPECT_GT(filled.green(), filled.red() + 60);
    EXPECT_GT(filled.green(), filled.blue() + 60);
    // Controls that are no progress bar keep no bar colour.
    dialog.setBarColor(2009, Qt::red);
    // The answer for such a control is an invalid QColor, which callers can tell from a real
    // colour.
    EXPECT_FALSE(dialog.barColor(2009).isValid());
}

TEST_F(DialogTest, FocusById) {
    dialog.show();
    // Qt gives the keyboard focus only within an active window, so without this the handlers would
    // not run.
    QApplication::setActiveWindow(&dialog);
    std::vector<std::string> events;
    dialog.onNotify(2001, Notify::SetFocus, [&] { events.push_back("set"); });
    dialog.onNotify(2001, Notify::KillFocus, [&] { events.push_back("kill " + dialog.itemText(2001)); });
    dialog.setItemFocus(2001);
    EXPECT_EQ(dialog.focusedItem(), 2001);
    // Changed while the field has the focus: "kill 7" below shows that the handler runs at the
    // moment of leaving and already reads the new text.
    dialog.setItemText(2001, "7");
    dialog.setItemFocus(1032);
    EXPECT_EQ(dialog.focusedItem(), 1032);
    EXPECT_EQ(events, (std::vector<std::string>{"set", "kill 7"}));
}

TEST_F(DialogTest, TypedTextFollowsTheEditStylesAndTheLimit) {
    auto* combo = dialog.itemAs<QComboBox>(2013);
    // The limit counts characters and not UTF-8 bytes: "?pos x, är" has ten, although the umlaut
    // takes two bytes. The text is cut there, not refused, and put into lower case.
    dialog.limitText(2013, 10);
    combo->lineEdit()->insert("?POS X, Ärger 123");
    EXPECT_EQ(dialog.itemText(2013), "?pos x, är");
    auto* number = dialog.itemAs<QLineEdit>(2014);
    number->insert("12a3");
    EXPECT_EQ(dialog.itemText(2014), "");  // a text with a letter is refused whole
    number->insert("1000");
    EXPECT_EQ(dialog.itemText(2014), "1000");
    dialog.selectAllText(2013);
    EXPECT_EQ(combo->lineEdit()->selectedText().toStdString(), "?pos x, är");
    // Enter in an editable combo box puts nothing into its list.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The field still holds its text at this point. The default insert policy of an editable
    // QComboBox would add it to the list.
    QApplication::sendEvent(combo, &enter);
    EXPECT_EQ(dialog.count(2013), 0);
}

TEST_F(DialogTest, ExtendedSelectionListChoosesSeveralLinesAndKeepsItsCaret) {
    for (int i = 0; i < 5; ++i) dialog.addString(2012, "line " + std::to_string(i));
    EXPECT_EQ(dialog.selCount(2012), 0);
    // A new list has no caret line, and filling it does not set one.
    EXPECT_EQ(dialog.caretIndex(2012), -1);
    dialog.setSel(2012, 1, true);
    dialog.setSel(2012, 3, true);
    EXPECT_EQ(dialog.selItems(2012), (std::vector<int>{1, 3}));
    // Selection and caret are separate here. In Qt, making a line the current one normally selects
    // it, so the dialog must move the caret without touching the selection.
    dialog.setCaretIndex(2012, 4);
    EXPECT_EQ(dialog.caretIndex(2012), 4);
    EXPECT_EQ(dialog.selItems(2012), (std::vector<int>{1, 3}));  // moving the caret selects nothing
    // As a line number, -1 stands for all lines, both for selecting and for clearing.
    dialog.setSel(2012, -1, true);
    EXPECT_EQ(dialog.selCount(2012), 5);
    dialog.setSel(2012, -1, false);
    EXPECT_EQ(dialog.selCount(2012), 0);
    dialog.setSel(2012, 7, true);  // no such line
    EXPECT_EQ(dialog.selCount(2012), 0);
}

TEST_F(DialogTest, HorizontalExtentSetsTheScrollRange) {
    dialog.show();
    dialog.addString(2012, "short");
    auto* list = dialog.itemAs<QListWidget>(2012);
    // Read after show(), when the layout has settled the width. The one line is short, so
    // scrolling can come only from the extent.
    const int page = list->viewport()->width();
    dialog.setHorizontalExtent(2012, page + 300);
    EXPECT_EQ(dialog.horizontalExtent(2012), page + 300);
    // The scroll range is the part of the extent that does not fit: page + 300 less the page
    // itself. An extent smaller than the page gives 0 and not a negative range.
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 300);
    dialog.setHorizontalExtent(2012, 0);
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(dialog.horizontalExtent(2007), 0);  // a list whose extent was never set
}

// A label belongs to the field it names where the table puts it: left of the field in its
// row, right of it as its unit, or just above it; a header above a column of like fields
// names none of them alone. The labels of a second table find the fields of the first.
TEST(DialogCaptions, ALabelGreysWithItsFieldAndOnlyThen) {
    const Control first[] = {
        {1, ControlKind::Static, "Velocity:", {8, 10, 60, 8}, 0},
        {2, ControlKind::Edit, "", {70, 8, 40, 12}, 0},
        {3, ControlKind::Static, "mm/s", {113, 10, 20, 8}, 0},
        {4, ControlKind::Static, "Position Shift", {150, 8, 60, 8}, 0},
        {5, ControlKind::Edit, "", {150, 18, 40, 12}, 0},
        {6, ControlKind::Static, "Parameter", {8, 40, 60, 8}, 0},
        {7, ControlKind::Edit, "", {8, 50, 40, 12}, 0},
        {8, ControlKind::Edit, "", {8, 64, 40, 12}, 0},
        {9, ControlKind::Static, "Reversed:", {150, 40, 40, 8}, 0},
        {-1, ControlKind::Static, "Count:", {150, 60, 40, 8}, 0},
    };
    // These fields lie to the right of "Reversed:" and "Count:" in the first table, so those
    // captions can be matched only once both tables are in.
    const Control second[] = {
        {10, ControlKind::CheckBox, "", {192, 39, 12, 10}, 0},
        {11, ControlKind::ComboBox, "", {192, 58, 40, 80}, 0},
    };
    Dialog dialog;
    dialog.setSizeDlu(240, 90);
    dialog.createControls(first);
    dialog.createControls(second);
    QWidget* count = nullptr;
    // The caption carries -1 instead of a number of its own, so its widget is picked out of the
    // list of controls.
    for (const auto& [id, widget] : dialog.controls()) {
        if (id == -1) count = widget;
    }
    ASSERT_NE(count, nullptr);
    struct Case {
        int field;
        std::vector<int> captions;
    };
    // The first caption of a case is also the one used to test a direct request. Field 2 has two
    // captions, its name on the left and its unit on the right.
    const Case cases[] = {{2, {1, 3}}, {5, {4}}, {10, {9}}};
    for (const Case& c : cases) {
        dialog.enableItem(c.field, false);
        for (int caption : c.captions)
            EXPECT_FALSE(dialog.isItemEnabled(caption)) << c.field << " " << caption;
        // The caption's own state follows the field, whatever the page asks.
        dialog.enableItem(c.captions.front(), true);
        EXPECT_FALSE(dialog.isItemEnabled(c.captions.front())) << c.field;
        dialog.enableItem(c.field, true);
        for (int caption : c.captions)
            EXPECT_TRUE(dialog.isItemEnabled(caption)) << c.field << " " << caption;
        // The same in the other direction: while the field is live, a request to grey its caption
        // has no effect.
        dialog.enableItem(c.captions.front(), false);
        EXPECT_TRUE(dialog.isItemEnabled(c.captions.front())) << c.field;
    }
    // An unnumbered caption follows its field as well.
    dialog.enableItem(11, false);
    EXPECT_FALSE(count->isEnabled());
    dialog.enableItem(11, true);
    EXPECT_TRUE(count->isEnabled());
    // A column's header stays live when its first field greys, and may grey on its own.
    dialog.enableItem(7, false);
    EXPECT_TRUE(dialog.isItemEnabled(6));
    dialog.enableItem(6, false);
    EXPECT_FALSE(dialog.isItemEnabled(6));
    // A dialog greyed as a whole gives its captions back as they were.
    dialog.enableItem(2, false);
    // Qt reports a change of state to the live children when their parent is greyed. A caption
    // that took this for its own state would stay grey afterwards. Caption 1 stays grey because
    // field 2 was greyed by itself, while caption 4 comes back with field 5.
    dialog.setEnabled(false);
    dialog.setEnabled(true);
    EXPECT_FALSE(dialog.isItemEnabled(1));
    EXPECT_TRUE(dialog.isItemEnabled(4));
}

}  // namespace
