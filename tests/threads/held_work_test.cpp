// Work held on the user-interface thread while a call runs elsewhere: the window keeps
// being served, only the way out (the stop button, Esc, the main window's close box)
// acts at once, other input comes after the work in its order, posted messages and the
// program's timers wait for the end, STOP aborts the work's later calls until the handler
// that began it has returned, the way out acts while a message box is open, and a menu or
// file dialog opened after the work shows the usual pointer.
#include "platform/ui/held_work.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "common/event_pump.h"
#include "common/key_press.h"
#include "common/mouse_click.h"
#include "common/wait_bounds.h"
#include "platform/clock.h"
#include "platform/ui/dialog.h"
#include "platform/ui/hot_keys.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/prompter.h"
#include "platform/ui/result_word.h"
#include "platform/ui/ui_thread.h"

namespace {

using namespace std::chrono_literals;

constexpr int kBox = 1001;
constexpr int kEdit = 1002;
constexpr int kOtherBox = 1003;
constexpr int kStop = 1030;
constexpr int kClose = 1032;
constexpr unsigned kMessage = 0x8062;
constexpr int kAborted = 4009;

const ui::Control kControls[] = {
    {kBox, ui::ControlKind::CheckBox, "Box", {10, 10, 60, 12}, 0},
    {kEdit, ui::ControlKind::Edit, "", {10, 30, 60, 12}, 0},
    {kOtherBox, ui::ControlKind::CheckBox, "Other", {10, 50, 60, 12}, 0},
    {kStop, ui::ControlKind::Button, "STOP", {100, 10, 50, 20}, 0},
    {kClose, ui::ControlKind::Button, "Close", {100, 40, 50, 14}, 0},
};

class MainDialog : public ui::Dialog {
  public:
    MainDialog() {
        setSizeDlu(200, 80);
        createControls(kControls);
    }
    bool preTranslateKey(const ui::KeyMessage& message) override {
        if (message.key == ui::VK_RIGHT) keys.push_back(message.keyDown() ? "down" : "up");
        if (message.key == 'F' && message.keyDown())
            keys.push_back(ui::isKeyHeld(ui::VK_CONTROL) ? "Ctrl+F" : "F");
        return false;
    }

    int cancels = 0;
    int ticks = 0;
    std::vector<std::string> keys;

  protected:
    void onCancel() override { ++cancels; }
    void onTimer(unsigned) override { ++ticks; }
};

class HeldWork : public testing::Test {
  protected:
    HeldWork() {
        window.show();
        QApplication::setActiveWindow(&window);
        window.onNotify(kStop, ui::Notify::Clicked, [this] {
            log.push_back("stop");
            ui::abortHeldWork();
        });
        window.onNotify(kClose, ui::Notify::Clicked, [this] { log.push_back("close"); });
        window.onMessage(kMessage, [this](ui::WParam, ui::LParam) {
            log.push_back("message");
            return ui::MsgResult{0};
        });
        window.onMessage(ui::WM_HOTKEY, [this](ui::WParam, ui::LParam) {
            log.push_back("hot key");
            return ui::MsgResult{0};
        });
        ui::HeldWorkInput input;
        input.stopButton = window.item(kStop);
        input.stop = [this] { log.push_back("stop disabled"); };
        input.buttons = {window.item(kClose)};
        input.escape = [this] { log.push_back("escape"); };
        input.mainWindow = &window;
        ui::setHeldWorkInput(std::move(input));
    }
    ~HeldWork() override {
        release = true;
        ui::setHeldWorkInput({});
        ui::unregisterHotKey(&window, 1);
        // The stretch of held work ends once events are handled outside it.
        pumpUntil([] { return !ui::heldStretchRunning(); });
    }

    // A call that runs until the test lets it go (or the bound for a test is over).
    int HeldCall() {
        return ui::runHeld(kAborted, [this] {
            calls.fetch_add(1);
            const steady::Deadline deadline(waits::Ui());
            while (!release.load() && !deadline.expired()) steady::sleepMs(1);
            return 0;
        });
    }

    // Runs what the user does while a held call waits, then lets the call go.
    int WhileHeld(std::function<void()> user) {
        QTimer::singleShot(0, [this, user = std::move(user)] {
            user();
            release = true;
        });
        return HeldCall();
    }

    MainDialog window;
    std::vector<std::string> log;
    std::atomic<bool> release{false};
    std::atomic<int> calls{0};
};

TEST_F(HeldWork, TimersOtherThanTheProgramsTickWhileACallBlocks) {
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks == 3) release = true;
    });
    timer.start();
    EXPECT_EQ(HeldCall(), 0);
    EXPECT_GE(ticks, 3);
}

// A read is a long run of short exchanges, none of them long enough on its own: the
// windows are served all the same.
TEST_F(HeldWork, TimersTickThroughARunOfShortCalls) {
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    auto shortCall = [] {
        steady::sleepMs(1);
        return 0;
    };
    const steady::Deadline deadline(waits::Ui());
    int calls = 0;
    while (ticks < 3 && !deadline.expired()) {
        EXPECT_EQ(ui::runHeld(kAborted, shortCall), 0);
        ++calls;
    }
    EXPECT_GE(ticks, 3);
    EXPECT_GT(calls, 3);
}

TEST_F(HeldWork, OnlyTheWayOutActsInsideTheWork) {
    window.item(kEdit)->setFocus();
    EXPECT_EQ(WhileHeld([this] {
                  ClickCheckBoxAsUser(window.item(kBox));
                  TypeInWindow(&window, "a");
                  ClickAsUser(window.item(kStop));
              }),
              0);
    EXPECT_FALSE(window.isChecked(kBox));
    EXPECT_EQ(window.itemText(kEdit), "");
    EXPECT_EQ(log, (std::vector<std::string>{"stop"}));
}

// Typed text, clicks and keys with Ctrl held arrive once the work has ended, in the order
// they were made, where they would have gone.
TEST_F(HeldWork, OtherInputComesAfterTheWorkInItsOrder) {
    std::string textAtClick = "(no click)";
    window.onNotify(kBox, ui::Notify::Clicked, [&] { textAtClick = window.itemText(kEdit); });
    window.item(kEdit)->setFocus();
    WhileHeld([this] {
        TypeInWindow(&window, "?vel x");
        HoldKey(window.item(kEdit), Qt::Key_Control);
        PressKey(window.item(kEdit), Qt::Key_F, Qt::ControlModifier);
        ReleaseKey(window.item(kEdit), Qt::Key_Control);
        ClickCheckBoxAsUser(window.item(kBox));
    });
    EXPECT_EQ(window.itemText(kEdit), "");
    EXPECT_TRUE(pumpUntil([this] { return window.isChecked(kBox); }));
    EXPECT_EQ(textAtClick, "?vel x");
    EXPECT_EQ(window.itemText(kEdit), "?vel x");
    EXPECT_EQ(window.keys, (std::vector<std::string>{"Ctrl+F"}));
}

// STOP, Esc and Close drop what was queued before them, but for the end of a press made
// before the work; what comes after them is kept.
TEST_F(HeldWork, TheWayOutDropsTheInputQueuedBeforeIt) {
    struct Case {
        const char* way;
        std::function<void()> act;
        const char* logged;
    };
    const Case cases[] = {
        {"STOP", [this] { ClickAsUser(window.item(kStop)); }, "stop"},
        {"Esc", [this] { PressKey(window.item(kEdit), Qt::Key_Escape); }, "escape"},
        {"Close", [this] { ClickAsUser(window.item(kClose)); }, "close"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        window.setItemText(kEdit, "");
        window.keys.clear();
        log.clear();
        release = false;
        HoldKey(window.item(kEdit), Qt::Key_Right);
        WhileHeld([&] {
            TypeInWindow(&window, "a");
            ClickCheckBoxAsUser(window.item(kBox));
            ReleaseKey(window.item(kEdit), Qt::Key_Right);
            c.act();
            // A click on a button takes the focus: the user puts it back in the field.
            window.item(kEdit)->setFocus();
            TypeInWindow(&window, "b");
        });
        EXPECT_TRUE(pumpUntil([this] { return !ui::heldStretchRunning() && window.itemText(kEdit) == "b"; }));
        pumpUntil([this] { return window.keys.size() == 2; });
        EXPECT_EQ(window.keys, (std::vector<std::string>{"down", "up"}));
        EXPECT_FALSE(window.isChecked(kBox));
        EXPECT_EQ(log, (std::vector<std::string>{c.logged}));
    }
}

// Clicks made one after the other during the work each reach the box they were made on,
// however many other mouse events came after them.
TEST_F(HeldWork, EveryClickDuringTheWorkReachesItsOwnBox) {
    WhileHeld([this] {
        ClickCheckBoxAsUser(window.item(kBox));
        ClickCheckBoxAsUser(window.item(kOtherBox));
    });
    EXPECT_TRUE(pumpUntil([this] { return window.isChecked(kBox) && window.isChecked(kOtherBox); }));
}

// What a press began before the work (a jog) ends with its release, which comes after it.
TEST_F(HeldWork, ReleasesDuringTheWorkArriveAfterIt) {
    QWidget* box = window.item(kBox);
    const QPoint onBox = box->mapTo(&window, QPoint(6, box->height() / 2));
    HoldKey(window.item(kEdit), Qt::Key_Right);
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, onBox);
    WhileHeld([&] {
        ReleaseKey(window.item(kEdit), Qt::Key_Right);
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, onBox);
    });
    EXPECT_EQ(window.keys, (std::vector<std::string>{"down"}));
    EXPECT_FALSE(window.isChecked(kBox));
    EXPECT_TRUE(pumpUntil([this] { return window.keys.size() == 2 && window.isChecked(kBox); }));
    EXPECT_EQ(window.keys, (std::vector<std::string>{"down", "up"}));
}

TEST_F(HeldWork, ADisabledStopButtonStillStopsTheWork) {
    window.enableItem(kStop, false);
    WhileHeld([this] { ClickAsUser(window.item(kStop)); });
    EXPECT_EQ(log, (std::vector<std::string>{"stop disabled"}));
}

TEST_F(HeldWork, EscGoesToTheHotKeyOrElseToTheEscapeHandler) {
    WhileHeld([this] { PressKey(window.item(kEdit), Qt::Key_Escape); });
    EXPECT_EQ(log, (std::vector<std::string>{"escape"}));
    pumpUntil([] { return !ui::heldStretchRunning(); });

    log.clear();
    release = false;
    ui::registerHotKey(&window, 1, ui::VK_ESCAPE);
    WhileHeld([this] {
        PressKey(window.item(kEdit), Qt::Key_Escape);
        // The hot key is delivered within the work, not after it.
        pumpUntil([this] { return !log.empty(); });
    });
    EXPECT_EQ(log, (std::vector<std::string>{"hot key"}));
}

TEST_F(HeldWork, TheMainWindowDecidesOnItsCloseOtherWindowsStay) {
    ui::Dialog other;
    other.show();
    WhileHeld([&] {
        other.close();
        window.close();
    });
    EXPECT_TRUE(other.isVisible());
    EXPECT_EQ(window.cancels, 1);
}

TEST_F(HeldWork, PostedMessagesAndTheProgramsTimersWaitForTheEndOfTheWork) {
    window.setTimer(1, 5);
    WhileHeld([this] {
        ui::postMessage(&window, kMessage);
        pumpFor(30);
    });
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(window.ticks, 0);
    EXPECT_TRUE(pumpUntil([this] { return log.size() == 1 && window.ticks > 0; }));
    window.killTimer(1);
}

// A call of another thread waits for the end of a held driver call, as it always did;
// a held wait serves it.
TEST_F(HeldWork, CallsOfOtherThreadsWaitForACallButAreServedByAWait) {
    std::vector<std::string> order;
    std::atomic<bool> asking{false};
    std::thread worker([&] {
        const std::atomic<int> never{0};
        asking = true;
        ui::callOnUiThread([&] { order.push_back("served"); }, never);
    });
    while (!asking.load()) steady::sleepMs(1);
    steady::sleepMs(5);
    QTimer::singleShot(0, [&] {
        pumpFor(30);
        release = true;
    });
    HeldCall();
    order.push_back("call over");
    std::atomic<bool> done{false};
    std::thread waiter([&] {
        worker.join();
        done = true;
    });
    EXPECT_TRUE(ui::waitHeld([&] { return done.load(); }, std::chrono::milliseconds(waits::Ui())));
    waiter.join();
    EXPECT_EQ(order, (std::vector<std::string>{"call over", "served"}));
}

TEST_F(HeldWork, AfterStopTheWorksLaterCallsEndAsAbortedUntilItHasEnded) {
    WhileHeld([this] { ClickAsUser(window.item(kStop)); });
    EXPECT_TRUE(ui::heldWorkAborted());
    const int callsBefore = calls.load();
    EXPECT_EQ(HeldCall(), kAborted);
    EXPECT_EQ(calls.load(), callsBefore);
    // A pause of the aborted work is over at once.
    const steady::Deadline pause(waits::Ui());
    ui::pauseHeld(std::chrono::milliseconds(waits::Ui()));
    EXPECT_FALSE(pause.expired());

    ASSERT_TRUE(pumpUntil([] { return !ui::heldStretchRunning(); }));
    EXPECT_FALSE(ui::heldWorkAborted());
    EXPECT_EQ(HeldCall(), 0);
    EXPECT_EQ(calls.load(), callsBefore + 1);
}

// What a stopped work put in place for a while goes back: inside a clean-up its calls and
// pauses run as usual; after the clean-up the work's calls end as aborted again.
TEST_F(HeldWork, TheCleanUpOfAStoppedWorkStillRuns) {
    WhileHeld([this] { ClickAsUser(window.item(kStop)); });
    ASSERT_TRUE(ui::heldWorkAborted());
    EXPECT_FALSE(ui::heldCleanupRunning());
    const int callsBefore = calls.load();
    {
        ui::HeldCleanup cleanup;
        EXPECT_TRUE(ui::heldCleanupRunning());
        EXPECT_EQ(HeldCall(), 0);
        EXPECT_EQ(calls.load(), callsBefore + 1);
        // A pause of the clean-up lasts its time.
        const auto begun = std::chrono::steady_clock::now();
        ui::pauseHeld(std::chrono::milliseconds(30));
        EXPECT_GE(std::chrono::steady_clock::now() - begun, 30ms);
    }
    EXPECT_FALSE(ui::heldCleanupRunning());
    EXPECT_TRUE(ui::heldWorkAborted());
    EXPECT_EQ(HeldCall(), kAborted);
    EXPECT_EQ(calls.load(), callsBefore + 1);
}

TEST_F(HeldWork, CallsMadeInsideTheWorkRunAtOnceOnTheUiThread) {
    bool onUiThread = false;
    int inner = -1;
    WhileHeld([&] {
        inner = ui::runHeld(kAborted, [&] {
            onUiThread = ui::isUiThread();
            return 7;
        });
    });
    EXPECT_EQ(inner, 7);
    EXPECT_TRUE(onUiThread);
}

TEST_F(HeldWork, StopOutsideHeldWorkAbortsNothing) {
    ui::abortHeldWork();
    EXPECT_FALSE(ui::heldWorkAborted());
    release = true;
    EXPECT_EQ(HeldCall(), 0);
}

// A message box or a flashed word inside the action does not end its stretch: after STOP
// its later calls stay aborted until the handler has returned, posted messages and the
// program's timers wait for that, and only what the way out itself sends from the box
// goes out.
TEST_F(HeldWork, AStopLastsUntilTheHandlerHasReturned) {
    bool abortedWhileOpen = false;
    int callFromTheBox = -1;
    int callAfterTheBox = -1;
    bool returned = false;
    ui::prompter().scriptAnswer(ui::Answer::Ok, [&] {
        abortedWhileOpen = ui::heldWorkAborted();
        ui::postMessage(&window, kMessage);
        pumpFor(30);
        callFromTheBox = ui::runHeld(kAborted, [] { return 0; });
    });
    QTimer::singleShot(0, [&] {
        window.setTimer(1, 5);
        WhileHeld([this] { ClickAsUser(window.item(kStop)); });
        ui::MessageRequest box;
        box.text = "Error writing";
        ui::prompter().messageBox(box);
        ui::showResultWord(window, kBox, ">ERROR!<", 20);
        callAfterTheBox = HeldCall();
        returned = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return returned; }));
    EXPECT_TRUE(abortedWhileOpen);
    EXPECT_EQ(callFromTheBox, 0);
    EXPECT_EQ(callAfterTheBox, kAborted);
    EXPECT_EQ(log, (std::vector<std::string>{"stop"}));
    EXPECT_EQ(window.ticks, 0);
    EXPECT_TRUE(pumpUntil([this] { return log.size() == 2 && window.ticks > 0; }));
    window.killTimer(1);
    EXPECT_FALSE(ui::heldWorkAborted());
    EXPECT_EQ(HeldCall(), 0);
}

// A question a handler asks before its held work (a box with more than one answer) makes
// the handler an action under way while it is open: STOP then aborts the work it does
// after the answer, until it has returned. A box that only informs belongs to no action.
TEST_F(HeldWork, AQuestionAskedBeforeTheWorkMakesItsHandlerAnActionThatStopAborts) {
    for (const bool asks : {true, false}) {
        SCOPED_TRACE(asks ? "a question" : "a box that informs");
        log.clear();
        release = true;
        bool underWayWhileOpen = !asks;
        int callAfterTheBox = -1;
        bool returned = false;
        ui::prompter().scriptAnswer(ui::Answer::Ok, [&] {
            underWayWhileOpen = ui::actionUnderWay();
            ClickAsUser(window.item(kStop));
        });
        QTimer::singleShot(0, [&] {
            ui::MessageRequest box;
            box.text =
                asks ? "Caution: Previous Controller Settings will be overwritten!" : "Positions saved.";
            box.buttons = asks ? ui::Buttons::OkCancel : ui::Buttons::Ok;
            ui::prompter().messageBox(box);
            callAfterTheBox = HeldCall();
            returned = true;
        });
        ASSERT_TRUE(pumpUntil([&] { return returned; }));
        EXPECT_EQ(underWayWhileOpen, asks);
        EXPECT_EQ(log, std::vector<std::string>{"stop"});
        EXPECT_EQ(callAfterTheBox, asks ? kAborted : 0);
        ASSERT_TRUE(pumpUntil([] { return !ui::heldStretchRunning(); }));
        EXPECT_FALSE(ui::actionUnderWay());
        EXPECT_EQ(HeldCall(), 0);
    }
}

// Closes a message box still open once the bound of a test has passed, so that a test
// whose click did not reach it fails instead of waiting for ever.
void CloseBoxesLeftOpen() {
    QTimer::singleShot(waits::Ui(), [] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(top); box != nullptr && box->isVisible())
                box->reject();
        }
    });
}

QMessageBox* OpenBox() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(top); box != nullptr && box->isVisible()) return box;
    }
    return nullptr;
}

// A message box of the program leaves the stop button and Esc of the window acting, and
// stays open; the rest of the input to the window is lost, as a modal box would have it.
TEST_F(HeldWork, StopAndEscActWhileAMessageBoxIsOpen) {
    ui::Prompter shown;
    ASSERT_EQ(shown.mode(), ui::Prompter::Mode::Interactive);
    bool openAfterwards = false;
    CloseBoxesLeftOpen();
    QTimer::singleShot(0, [&] {
        QMessageBox* box = OpenBox();
        ASSERT_NE(box, nullptr);
        ClickAsUser(window.item(kStop));
        ClickCheckBoxAsUser(window.item(kBox));
        PressKey(window.item(kEdit), Qt::Key_Escape);
        openAfterwards = box->isVisible();
        ClickAsUser(box->button(QMessageBox::Ok));
    });
    ui::MessageRequest request;
    request.text = "Error 1003: move refused";
    request.caption = "Position List aborted on Error!";
    request.icon = ui::Icon::Error;
    EXPECT_EQ(shown.messageBox(request), ui::Answer::Ok);
    EXPECT_TRUE(openAfterwards);
    EXPECT_EQ(log, (std::vector<std::string>{"stop", "escape"}));
    EXPECT_FALSE(window.isChecked(kBox));
}

// While a message box is open, the main window's close box reaches the window (which
// decides itself how it closes) only when the box is one of an action under way: a box of
// no action keeps it from closing, as a modal box would.
TEST_F(HeldWork, TheCloseBoxReachesTheMainWindowWhileABoxOfAnActionIsOpen) {
    for (const bool action : {true, false}) {
        SCOPED_TRACE(action ? "a box of an action" : "a box of no action");
        window.cancels = 0;
        bool returned = false;
        ui::prompter().scriptAnswer(ui::Answer::Ok, [this] { window.windowHandle()->close(); });
        QTimer::singleShot(0, [&] {
            if (action) {
                release = true;
                HeldCall();
            }
            ui::MessageRequest box;
            box.text = "Positions saved.";
            ui::prompter().messageBox(box);
            returned = true;
        });
        ASSERT_TRUE(pumpUntil([&] { return returned; }));
        EXPECT_EQ(window.cancels, action ? 1 : 0);
        EXPECT_TRUE(window.isVisible());
        ASSERT_TRUE(pumpUntil([] { return !ui::heldStretchRunning(); }));
    }
}

// A popup menu or a file dialog the action opens after its exchanges waits for the user:
// the pointer over it is the usual one, not the busy one of the exchanges.
TEST_F(HeldWork, AMenuOrFileDialogOpenedAfterTheWorkShowsTheUsualPointer) {
    ui::Prompter shown;
    ASSERT_EQ(shown.mode(), ui::Prompter::Mode::Interactive);
    struct Case {
        const char* opened;
        std::function<void()> open;
        std::function<QWidget*()> find;
    };
    const Case cases[] = {
        {"menu",
         [&shown] {
             ui::PopupRequest menu;
             menu.items = {{1, "Assign", true, false, false}};
             shown.popupMenu(menu);
         },
         [] { return QApplication::activePopupWidget(); }},
        {"file dialog",
         [&shown] {
             ui::FileRequest dialog;
             dialog.title = "Open";
             dialog.filter = "All|*.*||";
             shown.fileDialog(dialog);
         },
         [] { return QApplication::activeModalWidget(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened);
#ifdef __SANITIZE_THREAD__
        // Qt's file dialog reads the folder on a thread of its own inside Qt, built without
        // the thread sanitizer, which then reports that thread's waits as races. The other
        // builds run this case.
        if (std::string(c.opened) == "file dialog") continue;
#endif
        // Exchanges long enough for the busy pointer.
        ui::runHeld(kAborted, [] {
            steady::sleepMs(100);
            return 0;
        });
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        bool seen = false;
        bool busyOverIt = true;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* open = c.find();
            if (open == nullptr) return;
            seen = true;
            busyOverIt = QApplication::overrideCursor() != nullptr;
            open->close();
        });
        watch.start();
        c.open();
        EXPECT_TRUE(seen);
        EXPECT_FALSE(busyOverIt);
        pumpUntil([] { return !ui::heldStretchRunning(); });
    }
}

// A dialog the action opens after its exchanges (its own event loop) serves its timers
// and messages, and its held work is its own; the action's aborted stretch waits for it.
TEST_F(HeldWork, ADialogTheWorkOpensRunsAsAnyDialog) {
    class Opened : public ui::Dialog {
      public:
        using ui::Dialog::Dialog;
        int ticks = 0;
        bool message = false;

      protected:
        void onTimer(unsigned) override {
            if (++ticks >= 2 && message) endDialog(1);
        }
    };
    int dialogResult = -1;
    int callInTheDialog = -1;
    int callAfterTheDialog = -1;
    bool returned = false;
    QTimer::singleShot(0, [&] {
        WhileHeld([this] { ClickAsUser(window.item(kStop)); });
        Opened dialog(&window);
        dialog.onMessage(kMessage, [&](ui::WParam, ui::LParam) {
            dialog.message = true;
            return ui::MsgResult{0};
        });
        QTimer::singleShot(0, [&] {
            callInTheDialog = ui::runHeld(kAborted, [] { return 0; });
            ui::postMessage(&dialog, kMessage);
            dialog.setTimer(1, 5);
        });
        QTimer::singleShot(waits::Ui(), [&] { dialog.endDialog(0); });
        dialogResult = dialog.runModal();
        callAfterTheDialog = HeldCall();
        returned = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return returned; }, 2 * waits::Ui()));
    EXPECT_EQ(dialogResult, 1);
    EXPECT_EQ(callInTheDialog, 0);
    EXPECT_EQ(callAfterTheDialog, kAborted);
}

}  // namespace
