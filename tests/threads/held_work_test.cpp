// Work held on the user-interface thread while a call runs elsewhere: the window keeps
// being served, only the way out (the stop button, Esc, the main window's close box)
// acts, posted messages and the program's timers wait for the end, and STOP aborts the
// work's later calls until it has ended.
#include "platform/ui/held_work.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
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
#include "platform/ui/ui_thread.h"

namespace {

using namespace std::chrono_literals;

constexpr int kBox = 1001;
constexpr int kEdit = 1002;
constexpr int kStop = 1030;
constexpr int kClose = 1032;
constexpr unsigned kMessage = 0x8062;
constexpr int kAborted = 4009;

const ui::Control kControls[] = {
    {kBox, ui::ControlKind::CheckBox, "Box", {10, 10, 60, 12}, 0},
    {kEdit, ui::ControlKind::Edit, "", {10, 30, 60, 12}, 0},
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

TEST_F(HeldWork, OnlyTheWayOutTakesInput) {
    EXPECT_EQ(WhileHeld([this] {
                  ClickCheckBoxAsUser(window.item(kBox));
                  PressKey(window.item(kEdit), Qt::Key_A);
                  ClickAsUser(window.item(kClose));
                  ClickAsUser(window.item(kStop));
              }),
              0);
    EXPECT_FALSE(window.isChecked(kBox));
    EXPECT_EQ(window.itemText(kEdit), "");
    EXPECT_EQ(log, (std::vector<std::string>{"close", "stop"}));
    // Input after the work acts again.
    pumpUntil([] { return !ui::heldStretchRunning(); });
    ClickCheckBoxAsUser(window.item(kBox));
    EXPECT_TRUE(window.isChecked(kBox));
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

}  // namespace
