// Multi-line edits and the selection of edits: lines delivered and taken with CR LF, a change
// notification for typing and for the program's texts, and selections counted as the
// delivered text counts them.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <string>
#include <utility>

#include "platform/ui/dialog.h"

namespace {

using namespace ui;

// The style decides the widget: the multi-line entry becomes a QPlainTextEdit, the plain one a
// QLineEdit. The tests cast to these types.
const Control kMultiLineTable[] = {
    {10, ControlKind::Edit, "", {5, 5, 120, 60}, style::MultiLine},
    {11, ControlKind::Edit, "single", {5, 70, 120, 12}, 0},
};

class MultiLineEditTest : public testing::Test {
  protected:
    void SetUp() override {
        dialog_.createControls(kMultiLineTable);
        // Counts only the changes of edit 10.
        dialog_.onNotify(10, Notify::TextChanged, [this] { ++changes_; });
    }
    Dialog dialog_;
    int changes_ = 0;
};

TEST_F(MultiLineEditTest, LinesComeAndGoWithCrLfAndEveryChangeIsReported) {
    auto* edit = dialog_.itemAs<QPlainTextEdit>(10);
    ASSERT_NE(edit, nullptr);
    dialog_.setItemText(10, "!vel 1\r\n!accel 2");
    // One write gives one notification, however many lines it holds.
    EXPECT_EQ(changes_, 1);
    EXPECT_EQ(edit->toPlainText().toStdString(), "!vel 1\n!accel 2");
    EXPECT_EQ(dialog_.itemText(10), "!vel 1\r\n!accel 2");
    edit->moveCursor(QTextCursor::End);
    edit->insertPlainText("\nx");
    EXPECT_EQ(changes_, 2);
    // The bare line feed inserted in the widget is delivered as CR LF too.
    EXPECT_EQ(dialog_.itemText(10), "!vel 1\r\n!accel 2\r\nx");
}

TEST_F(MultiLineEditTest, SelectionsCountALineBreakAsTwoCharacters) {
    dialog_.setItemText(10, "ab\r\ncd\r\nef");
    // In the delivered text, c is character 4 and e is character 8, so 4 to 9 covers "cd", the
    // break and "e". Qt counts a break as one, which puts the end at 9 - 2 = 7.
    dialog_.setEditSel(10, 4, 9);
    const QTextCursor cursor = dialog_.itemAs<QPlainTextEdit>(10)->textCursor();
    EXPECT_EQ(cursor.selectedText(),
              QStringLiteral("cd") + QChar(QChar::ParagraphSeparator) + QStringLiteral("e"));
    EXPECT_EQ(cursor.position(), 7);
    EXPECT_EQ(dialog_.editSel(10), std::make_pair(4, 9));
    // 10 is the end of the delivered text, which Qt counts as 8.
    dialog_.setEditSel(10, 10, 10);
    EXPECT_EQ(dialog_.editSel(10), std::make_pair(10, 10));

    dialog_.setEditSel(11, 1, 4);
    EXPECT_EQ(dialog_.itemAs<QLineEdit>(11)->selectedText().toStdString(), "ing");
    EXPECT_EQ(dialog_.editSel(11), std::make_pair(1, 4));
    dialog_.setEditSel(11, 3, 3);
    EXPECT_EQ(dialog_.editSel(11), std::make_pair(3, 3));
    // An id without a control gives an empty selection at 0.
    EXPECT_EQ(dialog_.editSel(99), std::make_pair(0, 0));
}

}  // namespace
