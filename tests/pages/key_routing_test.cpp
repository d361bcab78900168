// The platform's keys, hot keys, owner-drawn buttons, dropped files and launcher: what a
// dialog sees of a key press before its control does, and what reaches the control.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <array>
#include <memory>
#include <set>
#include <vector>

#include "common/event_pump.h"
#include "common/key_press.h"
#include "platform/launcher.h"
#include "platform/ui/dialog.h"
#include "platform/ui/hot_keys.h"
#include "platform/ui/keys.h"

namespace {

using namespace ui;

// The dialog and the page nested in it both hold an edit with this id, so a test picks one by the
// window it asks: outer.item(kEdit) and inner->item(kEdit) are different controls.
constexpr int kEdit = 10;
constexpr int kButton = 11;

const Control kOuterControls[] = {
    {kEdit, ControlKind::Edit, "", {5, 5, 60, 12}, 0},
    {kButton, ControlKind::Button, "STOP", {5, 20, 60, 30}, style::OwnerDraw},
};
const Control kInnerControls[] = {{kEdit, ControlKind::Edit, "", {5, 5, 60, 12}, 0}};

// Records the key presses and releases it is offered and consumes those whose code is in
// its set.
class RecordingDialog : public Dialog {
  public:
    using Dialog::Dialog;
    // A message is recorded before the set decides about it, so consumed keys are counted too. The
    // set is looked up for presses and releases alike: a code in it stops both.
    bool preTranslateKey(const KeyMessage& message) override {
        if (message.keyDown()) {
            seen.push_back(message);
            // The modifiers are read here, inside the call, because they are to be known while the
            // key is being offered; reading them after PressKey has returned would miss that
            // moment.
            held.push_back({isKeyHeld(VK_SHIFT), isKeyHeld(VK_CONTROL), isKeyHeld(VK_MENU)});
        } else {
            released.push_back(message);
        }
        return consume.count(message.key) != 0;
    }
    std::vector<KeyMessage> seen;
    std::vector<KeyMessage> released;
    // Gets one entry per recorded press, repeats included, so held[i] belongs to seen[i] until a
    // test clears one of the two lists alone.
    std::vector<std::array<bool, 3>> held;  // Shift, Ctrl, Alt while the key was offered
    std::set<WParam> consume;
};

class RecordingPage : public Page {
  public:
    using Page::Page;
    // Returning false lets every key go on to the control, so this class only observes.
    bool preTranslateKey(const KeyMessage& message) override {
        (message.keyDown() ? seen : released).push_back(message);
        return false;
    }
    std::vector<KeyMessage> seen;
    std::vector<KeyMessage> released;
};

class KeyRoutingTest : public testing::Test {
  protected:
    // Builds a page with its own edit inside the dialog, so that a key can start in either window
    // and the tests can tell which of the two was offered it.
    KeyRoutingTest() {
        outer.setSizeDlu(200, 120);
        outer.createControls(kOuterControls);
        inner = new RecordingPage(&outer);
        inner->setGeometry(0, 150, 150, 60);
        inner->createControls(kInnerControls);
        inner->show();
        outer.show();
    }

    RecordingDialog outer;
    RecordingPage* inner = nullptr;
};

TEST_F(KeyRoutingTest, TheDialogAroundTheFocusSeesTheKeyFirstAndMayConsumeIt) {
    auto* edit = outer.itemAs<QLineEdit>(kEdit);
    outer.consume = {'B'};
    PressKey(edit, Qt::Key_A);
    PressKey(edit, Qt::Key_B);
    // Both presses are recorded, B included, although B is consumed; only the edit's text tells
    // the two apart.
    ASSERT_EQ(outer.seen.size(), 2u);
    EXPECT_EQ(outer.seen[0].message, WM_KEYDOWN);
    EXPECT_EQ(outer.seen[0].key, WParam{'A'});
    EXPECT_EQ(outer.seen[0].target, edit);
    EXPECT_FALSE(outer.seen[0].repeat());
    // A consumed key never reaches the control.
    EXPECT_EQ(edit->text().toStdString(), "a");
}

TEST_F(KeyRoutingTest, AKeyOfAPageGoesToThePageAloneAndAltMakesItASystemKey) {
    // The last argument is the number of repeats: one press and 2 repeats give the 3 recorded
    // presses below, of which only the first is no repeat.
    PressKey(inner->item(kEdit), Qt::Key_S, Qt::AltModifier, 2);
    // The page lies inside the outer dialog, yet the key is not passed on to that dialog even
    // though the page left it unconsumed.
    EXPECT_TRUE(outer.seen.empty());
    ASSERT_EQ(inner->seen.size(), 3u);
    EXPECT_EQ(inner->seen[0].message, WM_SYSKEYDOWN);
    EXPECT_EQ(inner->seen[0].key, WParam{'S'});
    EXPECT_NE(inner->seen[0].data & kKeyAlt, 0);
    EXPECT_FALSE(inner->seen[0].repeat());
    EXPECT_TRUE(inner->seen[1].repeat());
    EXPECT_TRUE(inner->seen[2].repeat());
}

TEST_F(KeyRoutingTest, AReleaseIsOfferedOnceAfterTheRepeatsAndMayBeConsumed) {
    auto* edit = outer.itemAs<QLineEdit>(kEdit);
    PressKey(edit, Qt::Key_Right, Qt::NoModifier, 2);
    // Some displays send a held key's repeats as release and press pairs.
    HoldKey(edit, Qt::Key_Left);
    // The first flag tells press from release and the last marks an automatic repeat. This release
    // is part of the repeating, so it must not be offered as the end of the key.
    SendKeyToWindow(edit, false, Qt::Key_Left, Qt::NoModifier, true);
    SendKeyToWindow(edit, true, Qt::Key_Left, Qt::NoModifier, true);
    ReleaseKey(edit, Qt::Key_Left);
    PressKey(inner->item(kEdit), Qt::Key_S, Qt::AltModifier);
    // Right and Left end once each. The release of Alt+S belongs to the page and is not counted
    // here.
    ASSERT_EQ(outer.released.size(), 2u);
    EXPECT_EQ(outer.released[0].message, WM_KEYUP);
    EXPECT_EQ(outer.released[0].key, VK_RIGHT);
    EXPECT_EQ(outer.released[0].target, edit);
    EXPECT_FALSE(outer.released[0].repeat());
    EXPECT_EQ(outer.released[1].key, VK_LEFT);
    // Right gives 1 press and 2 repeats, Left gives 1 press and the 1 repeated press of the pair:
    // 3 + 2 = 5.
    EXPECT_EQ(outer.seen.size(), 5u);
    ASSERT_EQ(inner->released.size(), 1u);
    EXPECT_EQ(inner->released[0].message, WM_SYSKEYUP);
    EXPECT_EQ(inner->released[0].key, WParam{'S'});

    // A consumed release never reaches the control.
    struct Watcher : QObject {
        int releases = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::KeyRelease) ++releases;
            // Returning false passes the event on, so the count does not change what the edit
            // receives.
            return false;
        }
    } watcher;
    edit->installEventFilter(&watcher);
    PressKey(edit, Qt::Key_Up);
    outer.consume = {VK_DOWN};
    PressKey(edit, Qt::Key_Down);
    // Up's release arrives and makes the count 1; Down's is consumed by the dialog before the
    // edit's filter sees it, so the count stays there.
    EXPECT_EQ(watcher.releases, 1);
}

TEST_F(KeyRoutingTest, TheModifiersHeldAreKnownWhileTheKeyIsOffered) {
    auto* edit = outer.itemAs<QLineEdit>(kEdit);
    // The case without modifiers follows the one with Ctrl, so a Ctrl left over from the earlier
    // press would show up in it.
    const std::pair<Qt::KeyboardModifiers, std::array<bool, 3>> cases[] = {
        {Qt::ControlModifier, {false, true, false}},
        {Qt::NoModifier, {false, false, false}},
        {Qt::ShiftModifier | Qt::AltModifier, {true, false, true}},
        {Qt::ControlModifier | Qt::AltModifier, {false, true, true}},
    };
    for (const auto& [modifiers, held] : cases) {
        outer.held.clear();
        PressKey(edit, Qt::Key_C, modifiers);
        ASSERT_EQ(outer.held.size(), 1u);
        EXPECT_EQ(outer.held[0], held) << modifiers;
    }
    EXPECT_FALSE(isKeyHeld('C'));
}

// The modifiers matter for keys that exist twice: Key_7 gives '7', but VK_NUMPAD0 + 7 with the
// keypad modifier. A key without a code gives 0, as plus does off the keypad.
TEST(VirtualKeys, QtKeysMapToTheirCodes) {
    const struct {
        int qt;
        Qt::KeyboardModifiers modifiers;
        WParam vk;
    } cases[] = {
        {Qt::Key_Escape, Qt::NoModifier, VK_ESCAPE},
        {Qt::Key_F1, Qt::NoModifier, VK_F1},
        {Qt::Key_F2, Qt::NoModifier, VK_F2},
        {Qt::Key_F12, Qt::AltModifier, VK_F12},
        {Qt::Key_Z, Qt::NoModifier, 'Z'},
        {Qt::Key_7, Qt::NoModifier, '7'},
        {Qt::Key_7, Qt::KeypadModifier, VK_NUMPAD0 + 7},
        {Qt::Key_Plus, Qt::KeypadModifier, VK_ADD},
        {Qt::Key_Left, Qt::NoModifier, VK_LEFT},
        {Qt::Key_PageDown, Qt::NoModifier, VK_NEXT},
        {Qt::Key_Clear, Qt::KeypadModifier, VK_CLEAR},
        {Qt::Key_Plus, Qt::NoModifier, 0},
        {Qt::Key_F13, Qt::NoModifier, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(virtualKey(c.qt, c.modifiers), c.vk) << std::hex << c.qt;
}

TEST_F(KeyRoutingTest, AHotKeyActsInEveryWindowOfTheProgramWithoutModifiers) {
    // The offscreen display offers no grab for the whole display.
    EXPECT_FALSE(registerHotKey(&outer, 1, VK_ESCAPE));
    // The false above speaks only of the grab for the whole display; the hot key is registered all
    // the same and works inside the program.
    EXPECT_TRUE(hotKeyRegistered(&outer, 1));
    std::vector<WParam> hotKeys;
    outer.onMessage(WM_HOTKEY, [&hotKeys](WParam id, LParam) {
        hotKeys.push_back(id);
        return MsgResult{0};
    });
    QWidget elsewhere;
    elsewhere.show();
    PressKey(&elsewhere, Qt::Key_Escape);
    PressKey(inner->item(kEdit), Qt::Key_Escape);
    PressKey(inner->item(kEdit), Qt::Key_Escape, Qt::ShiftModifier);
    // The hot key's message is awaited by pumping events, not expected right after PressKey. Three
    // presses were made, but the one with Shift does not count, which leaves two.
    ASSERT_TRUE(pumpUntil([&] { return hotKeys.size() >= 2; }));
    EXPECT_EQ(hotKeys, (std::vector<WParam>{1, 1}));
    // The hot key reaches no window as a key; Shift+Esc is an ordinary key.
    ASSERT_EQ(inner->seen.size(), 1u);
    EXPECT_EQ(inner->seen[0].key, VK_ESCAPE);

    unregisterHotKey(&outer, 1);
    EXPECT_FALSE(hotKeyRegistered(&outer, 1));
    PressKey(&elsewhere, Qt::Key_Escape);
    // Pumping gives a message sent by mistake the chance to arrive; without it the unchanged count
    // would prove little.
    pumpFor(20);
    EXPECT_EQ(hotKeys.size(), 2u);
}

TEST_F(KeyRoutingTest, AnOwnerDrawnButtonIsPaintedByItsDialogPressedOrNot) {
    std::vector<bool> pressed;
    outer.onDrawItem(kButton, [&pressed](const DrawItem& item) {
        pressed.push_back(item.selected);
        item.painter.fillRect(item.rect, Qt::red);
    });
    auto* button = outer.itemAs<QAbstractButton>(kButton);
    // grab() paints the button at once into an image, so each call leads to one draw call: first
    // with the button up, then with it down.
    const QImage up = button->grab().toImage();
    button->setDown(true);
    button->grab();
    EXPECT_EQ(pressed, (std::vector<bool>{false, true}));
    EXPECT_EQ(up.pixelColor(up.width() / 2, up.height() / 2), QColor(Qt::red));
}

TEST_F(KeyRoutingTest, DroppedFilesReachTheHandlerAsLocalPathsInTheirOrder) {
    std::vector<std::vector<std::string>> drops;
    outer.onDropFiles([&drops](const std::vector<std::string>& paths) { drops.push_back(paths); });
    EXPECT_TRUE(outer.acceptDrops());
    // A drop as the desktop makes it: the drag enters, then the items are dropped.
    const auto dropOn = [this](const QList<QUrl>& urls) {
        // The events keep only a pointer to this data, so it has to outlive both of them.
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&outer, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&outer, &drop);
    };
    dropOn({QUrl::fromLocalFile("/tmp/b.ini"), QUrl("https://example.org/x.ini"),
            QUrl::fromLocalFile("/tmp/a.qpl")});
    dropOn({QUrl("https://example.org/x.ini")});
    ASSERT_EQ(drops.size(), 2u);
    // The web address between the two files is left out, and b.ini stays before a.qpl: the paths
    // are not sorted.
    EXPECT_EQ(drops[0], (std::vector<std::string>{"/tmp/b.ini", "/tmp/a.qpl"}));
    // A drop without any local file still calls the handler, with an empty list, so a handler must
    // not assume a first path.
    EXPECT_TRUE(drops[1].empty());
}

TEST_F(KeyRoutingTest, ADialogTakingTheFocusGivesItToTheControlThatHadItLast) {
    auto* edit = inner->itemAs<QLineEdit>(kEdit);
    edit->setFocus();
    outer.itemAs<QLineEdit>(kEdit)->setFocus();
    inner->takeFocus();
    // focusWidget() of the window names the child that holds its focus even when the window is not
    // active, so the check does not depend on the display activating it.
    EXPECT_EQ(outer.window()->focusWidget(), edit);
}

TEST_F(KeyRoutingTest, AFlashIsCounted) {
    // The count is shared by all dialogs and may already have been raised by other tests, so only
    // the difference is checked.
    const int before = Dialog::flashCount();
    outer.flashWindow();
    EXPECT_EQ(Dialog::flashCount(), before + 1);
}

TEST(LauncherTest, RecordedStartsCountOnlyInstalledProgramsAsStarted) {
    Launcher launcher;
    launcher.setMode(Launcher::Mode::Recorded);
    launcher.setInstalled({"okular"});
    EXPECT_FALSE(launcher.installed("evince"));
    EXPECT_TRUE(launcher.installed("okular"));
    EXPECT_TRUE(launcher.start({"okular", {"-p", "3", "/opt/manual.pdf"}}));
    EXPECT_FALSE(launcher.start({"evince", {}}));
    // The refused start of evince is recorded as well, so the number of launches is not the number
    // of programs started.
    EXPECT_EQ(launcher.launches().size(), 2u);
    EXPECT_EQ(launcher.launches()[0], (LaunchRequest{"okular", {"-p", "3", "/opt/manual.pdf"}}));
}

}  // namespace
