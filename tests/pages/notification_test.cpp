/*
 * Checks which changes to a dialog's controls reach the registered handlers and which stay silent.
 * The fixture builds one dialog from a table; a test registers handlers that append to an event
 * list, then changes a control either through the dialog, as the program does, or through the Qt
 * widget, as a user does. Edits report both kinds of change, while check boxes, lists, combos and
 * the slider report only the user's. The event list must match exactly, so a missing, doubled or
 * misplaced notification fails.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"

namespace {

using namespace ui;

// The styles matter to the tests: DropDown gives combo 1804 a line edit to type into, PushLike
// makes check box 1345 a QPushButton, and bitmap 1400 carries Notify for its clicks.
const Control kNotificationTable[] = {
    {1533, ControlKind::Edit, "", {10, 10, 40, 12}, 0},
    {1534, ControlKind::Edit, "", {60, 10, 40, 12}, 0},
    {1345,
     ControlKind::CheckBox,
     "Read from\nController",
     {500, 255, 65, 20},
     style::PushLike | style::MultiLine},
    {1131, ControlKind::ComboBox, "", {10, 30, 60, 80}, 0},
    {1804, ControlKind::ComboBox, "", {80, 30, 60, 80}, style::DropDown},
    {1377, ControlKind::ListBox, "", {10, 50, 100, 60}, 0},
    {1290, ControlKind::Slider, "", {10, 120, 100, 12}, 0},
    {1400, ControlKind::Bitmap, "", {120, 120, 20, 20}, style::Notify},
};

class NotificationTest : public testing::Test {
  protected:
    NotificationTest() {
        dialog.setSizeDlu(200, 150);
        dialog.createControls(kNotificationTable);
    }

    // The name is copied into the handler, so one test can register several and tell them apart in
    // the list.
    void record(int id, Notify code, const std::string& name) {
        dialog.onNotify(id, code, [this, name] { events.push_back(name); });
    }

    Dialog dialog;
    std::vector<std::string> events;
};

// Several pages rely on a text the program writes raising the change notification at once.
TEST_F(NotificationTest, TextSetByTheProgramRaisesTextChangedAtOnce) {
    dialog.onNotify(1533, Notify::TextChanged, [this] { events.push_back("1533=" + dialog.itemText(1533)); });
    dialog.setItemText(1533, "12");
    // Writing the same text again still notifies, so a handler cannot take a call as proof that
    // the text differs.
    dialog.setItemText(1533, "12");
    EXPECT_EQ(events, (std::vector<std::string>{"1533=12", "1533=12"}));
}

TEST_F(NotificationTest, TypedTextRaisesTextChanged) {
    record(1533, Notify::TextChanged, "typed");
    dialog.itemAs<QLineEdit>(1533)->insert("5");
    EXPECT_EQ(events, std::vector<std::string>{"typed"});
}

TEST_F(NotificationTest, AHandlerMayWriteAnotherEditThatNotifiesInTurn) {
    // Mirrored pair of edits: each copies its text to the other when they differ.
    auto mirror = [this](int from, int to) {
        dialog.onNotify(from, Notify::TextChanged, [this, from, to] {
            events.push_back(std::to_string(from));
            // The comparison ends the exchange: 40 written to 1533 is copied to 1534, whose
            // handler finds both equal and stops. Since equal writes notify too, copying without
            // it would never end.
            if (dialog.itemText(from) != dialog.itemText(to)) dialog.setItemText(to, dialog.itemText(from));
        });
    };
    mirror(1533, 1534);
    mirror(1534, 1533);
    dialog.setItemText(1533, "40");
    EXPECT_EQ(dialog.itemText(1534), "40");
    // Each handler logs before it writes, so the outer one comes first although it finishes last.
    EXPECT_EQ(events, (std::vector<std::string>{"1533", "1534"}));
}

TEST_F(NotificationTest, APushLikeCheckBoxIsToggledBeforeItsHandlerRuns) {
    bool checkedInHandler = false;
    dialog.onNotify(1345, Notify::Clicked, [&] { checkedInHandler = dialog.isChecked(1345); });
    // The handler reads the state itself: the first click must already show it as on, the second
    // as off.
    dialog.itemAs<QPushButton>(1345)->click();
    EXPECT_TRUE(checkedInHandler);
    dialog.itemAs<QPushButton>(1345)->click();
    EXPECT_FALSE(checkedInHandler);
}

TEST_F(NotificationTest, ProgramChecksRaiseNoClick) {
    record(1345, Notify::Clicked, "clicked");
    dialog.check(1345);
    EXPECT_TRUE(events.empty());
}

TEST_F(NotificationTest, ComboChoiceRaisesSelChangeThenSelEndOk) {
    dialog.addString(1131, "Off");
    dialog.addString(1131, "On");
    record(1131, Notify::SelChange, "change");
    record(1131, Notify::SelEndOk, "ok");
    // Starting from entry 1 makes the user's later choice of entry 0 a real change.
    dialog.setCurSel(1131, 1);  // the program's own choice raises nothing
    EXPECT_TRUE(events.empty());
    auto* combo = dialog.itemAs<QComboBox>(1131);
    combo->setCurrentIndex(0);
    // Emitted by hand, since setting the index does not emit it. The two steps together stand for
    // one choice and must give one entry of each kind.
    Q_EMIT combo->activated(0);
    EXPECT_EQ(events, (std::vector<std::string>{"change", "ok"}));
}

TEST_F(NotificationTest, TypingIntoAComboRaisesTextChanged) {
    record(1804, Notify::TextChanged, "edit");
    dialog.setItemText(1804, "3");  // not typed: no notification
    dialog.itemAs<QComboBox>(1804)->lineEdit()->insert("4");
    EXPECT_EQ(events, std::vector<std::string>{"edit"});
}

TEST_F(NotificationTest, ListSelectionAndDoubleClickFromTheUserOnly) {
    dialog.addString(1377, "a");
    dialog.addString(1377, "b");
    record(1377, Notify::SelChange, "sel");
    record(1377, Notify::DoubleClicked, "double");
    dialog.setCurSel(1377, 0);
    EXPECT_TRUE(events.empty());
    auto* list = dialog.itemAs<QListWidget>(1377);
    // Changing the row on the widget itself counts as the user's selection, unlike setCurSel on
    // the dialog.
    list->setCurrentRow(1);
    Q_EMIT list->itemDoubleClicked(list->item(1));
    EXPECT_EQ(events, (std::vector<std::string>{"sel", "double"}));
}

TEST_F(NotificationTest, SliderMovesByTheUserOnly) {
    dialog.setRange(1290, 0, 10);
    record(1290, Notify::Scroll, "scroll");
    dialog.setPos(1290, 3);
    EXPECT_TRUE(events.empty());
    // One single step takes the slider from 3 to 4, and by the time of the check the dialog
    // reports the new position.
    dialog.itemAs<QSlider>(1290)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(events, std::vector<std::string>{"scroll"});
    EXPECT_EQ(dialog.pos(1290), 4);
}

TEST_F(NotificationTest, ABitmapWithNotifyReportsClicks) {
    record(1400, Notify::Clicked, "click");
    QWidget* bitmap = dialog.item(1400);
    // The press and the release are both sent, as for a real click, and together they must give
    // one entry.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bitmap, &press);
    QCoreApplication::sendEvent(bitmap, &release);
    EXPECT_EQ(events, std::vector<std::string>{"click"});
}

TEST_F(NotificationTest, ANewHandlerReplacesTheOldOne) {
    record(1533, Notify::TextChanged, "first");
    // There is one handler for each pair of control and code, so registering again drops the
    // earlier one without any sign.
    record(1533, Notify::TextChanged, "second");
    dialog.setItemText(1533, "1");
    EXPECT_EQ(events, std::vector<std::string>{"second"});
}

}  // namespace
