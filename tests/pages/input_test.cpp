// Mouse input reaching a dialog's message map, and the mouse pointer.
#include "platform/ui/input.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"

namespace {

using namespace ui;

const Control kInputTable[] = {
    {1035, ControlKind::Edit, "", {10, 10, 40, 12}, 0},
    {1005, ControlKind::Bitmap, "", {60, 10, 20, 20}, 0},
    {1043, ControlKind::Button, "> Absolute", {90, 10, 50, 14}, 0},
    {1044, ControlKind::CheckBox, "Invert", {150, 10, 40, 10}, 0},
};

// The defaulted comparison lets a whole recorded sequence be checked against an expected vector at
// once, order included.
struct Input {
    unsigned message;
    WParam key;
    LParam flags;
    bool operator==(const Input&) const = default;
};

// The fixture registers recording handlers on a small dialog; the tests send Qt mouse events to
// the dialog or its controls and compare what arrived in seen.
class InputTest : public testing::Test {
  protected:
    InputTest() {
        dialog.setSizeDlu(200, 100);
        dialog.createControls(kInputTable);
        // The right button and the double click are left out on purpose: tests register those
        // themselves and can so show the difference a handler makes.
        for (unsigned message : {kMsgLButtonDown, kMsgLButtonUp, kMsgMouseMove}) {
            // message is captured by value, because the loop variable is gone by the time a
            // handler runs.
            dialog.onMessage(message, [this, message](WParam key, LParam flags) -> MsgResult {
                seen.push_back({message, key, flags});
                return 0;
            });
        }
    }

    // button is the one that caused the event and held is the state after it. So a move passes
    // NoButton with the left one held, and a release passes the left button with none held.
    // sendEvent delivers at once, so seen is complete on return.
    static void Mouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(2, 2), target->mapToGlobal(QPointF(2, 2)), button, held,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    }

    Dialog dialog;
    std::vector<Input> seen;
};

TEST_F(InputTest, MouseButtonsOverPicturesAndTheDialogReachTheDialog) {
    QWidget* picture = dialog.item(1005);
    Mouse(picture, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    Mouse(picture, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    Mouse(picture, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    Mouse(&dialog, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    Mouse(&dialog, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
    // Five events give four entries, as the right press has no handler yet. Key and flags are 0
    // even for the move with the left button held.
    const std::vector<Input> expected = {
        {kMsgLButtonDown, 0, 0},
        {kMsgMouseMove, 0, 0},
        {kMsgLButtonUp, 0, 0},
        {kMsgLButtonDown, 0, 0},
    };
    EXPECT_EQ(seen, expected);
    // Without tracking, Qt reports moves only while a button is down.
    EXPECT_TRUE(dialog.hasMouseTracking());
}

TEST_F(InputTest, TheRightButtonReachesTheDialogOnlyWhenItAsks) {
    Mouse(&dialog, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
    EXPECT_TRUE(seen.empty());
    dialog.onMessage(kMsgRButtonDown, [this](WParam key, LParam flags) -> MsgResult {
        seen.push_back({kMsgRButtonDown, key, flags});
        return 0;
    });
    Mouse(&dialog, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
    Mouse(dialog.item(1005), QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
    Mouse(dialog.item(1044), QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
    // One entry each comes from the dialog, the picture and the check box, so the right button
    // passes through even a control that uses the left one.
    const std::vector<Input> expected(3, {kMsgRButtonDown, 0, 0});
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(dialog.isChecked(1044));
}

TEST_F(InputTest, ADoubleClickOnTheDialogComesAsItsOwnMessage) {
    dialog.onMessage(kMsgLButtonDblClk, [this](WParam key, LParam flags) -> MsgResult {
        seen.push_back({kMsgLButtonDblClk, key, flags});
        return 0;
    });
    Mouse(&dialog, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(seen, (std::vector<Input>{{kMsgLButtonDblClk, 0, 0}}));
}

TEST_F(InputTest, APaintHandlerDrawsBeneathTheControls) {
    int paints = 0;
    dialog.onPaint([&paints](QPainter& painter, const QRect&) {
        painter.fillRect(QRect(0, 0, 4, 4), Qt::red);
        ++paints;
    });
    // grab() renders the dialog straight away, running the paint handler without the window being
    // shown.
    const QImage image = dialog.grab().toImage();
    EXPECT_GT(paints, 0);
    // The pixel lies inside the 4 by 4 square and clear of the controls, the first of which starts
    // 10 units in.
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::red));
}

TEST_F(InputTest, AButtonKeepsItsClicksToItself) {
    Mouse(dialog.item(1043), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    Mouse(dialog.item(1043), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(seen.empty());
}

TEST_F(InputTest, ThePointerCanBeMovedOntoAControl) {
    dialog.move(100, 50);
    dialog.show();
    const QRect rect = dialog.itemScreenRect(1005);
    EXPECT_EQ(rect.size(), dialog.item(1005)->size());
    EXPECT_EQ(rect.topLeft(), dialog.item(1005)->mapToGlobal(QPoint(0, 0)));
    setCursorPos(rect.center());
    EXPECT_EQ(cursorPos(), rect.center());
    EXPECT_TRUE(rect.contains(cursorPos()));
    dialog.showItem(1005, false);
    // A hidden control still reports the rectangle it had.
    EXPECT_EQ(dialog.itemScreenRect(1005), rect);
    // This rectangle is in pixels, unlike the dialog units of the control table, and comes back
    // unchanged.
    dialog.moveItem(1005, QRect(3, 4, 10, 12));
    EXPECT_EQ(dialog.itemRect(1005), QRect(3, 4, 10, 12));
    EXPECT_EQ(dialog.itemScreenRect(1005).topLeft(), dialog.mapToGlobal(QPoint(3, 4)));
    // An unknown id gives a null rectangle.
    EXPECT_TRUE(dialog.itemScreenRect(4711).isNull());
}

}  // namespace
