#include "platform/ui/ui_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "common/event_pump.h"
#include "platform/clock.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"

namespace {

using namespace std::chrono_literals;
using namespace ui;

constexpr unsigned WM_AXIS_STATE = 0x8062;
constexpr int kReadout = 1057;

const Control kTable[] = {
    {kReadout, ControlKind::Static, "", {500, 210, 65, 15}, style::AlignRight},
};

// Stands for the main window: a read-out the worker writes and a message it posts.
class MainWindowTest : public testing::Test {
  protected:
    MainWindowTest() {
        window.createControls(kTable);
        window.onMessage(WM_AXIS_STATE, [this](WParam w, LParam) {
            log.push_back("axis " + std::to_string(w));
            return MsgResult{0};
        });
    }

    // Control writes are recorded too, so the order of both can be checked.
    void writeReadout(const std::string& text) {
        window.setItemText(kReadout, text);
        log.push_back("text " + text);
    }

    Dialog window;
    std::vector<std::string> log;  // touched on the user-interface thread only
    std::atomic<int> exitFlag{0};
};

TEST_F(MainWindowTest, CallsAndMessagesFromTheWorkerArriveInTheirOrder) {
    std::thread worker([this] {
        for (int i = 0; i < 50; ++i) {
            postCall([this, i] { writeReadout(std::to_string(i)); });
            postMessage(&window, WM_AXIS_STATE, static_cast<WParam>(i));
        }
    });
    worker.join();
    ASSERT_TRUE(pumpUntil([this] { return log.size() == 100; }));
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(log[2 * i], "text " + std::to_string(i));
        EXPECT_EQ(log[2 * i + 1], "axis " + std::to_string(i));
    }
    EXPECT_EQ(window.itemText(kReadout), "49");
}

TEST_F(MainWindowTest, AWaitingCallReturnsTheUiThreadsResult) {
    window.setItemText(kReadout, "12.500");
    std::optional<std::string> seen;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        seen = callOnUiThread([this] { return window.itemText(kReadout); }, exitFlag);
        finished = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return finished.load(); }));
    worker.join();
    EXPECT_EQ(seen, "12.500");
}

TEST_F(MainWindowTest, AWaitingCallGivesUpWhenTheExitFlagIsSet) {
    std::atomic<bool> ran{false};
    std::optional<int> result = 1;
    std::thread worker([&] {
        result = callOnUiThread(
            [&] {
                ran = true;
                return 5;
            },
            exitFlag);
    });
    // The user-interface thread is busy elsewhere and serves nothing meanwhile.
    steady::sleepMs(60);
    exitFlag = 1;
    worker.join();
    EXPECT_EQ(result, std::nullopt);
    pumpFor(20);
    EXPECT_FALSE(ran.load());  // a call given up is not carried out later
}

TEST_F(MainWindowTest, AWaitingCallWithTheFlagAlreadySetDoesNotWait) {
    exitFlag = 1;
    bool done = true;
    std::thread worker([&] { done = callOnUiThread([] {}, exitFlag); });
    worker.join();
    EXPECT_FALSE(done);
}

TEST_F(MainWindowTest, OnTheUiThreadAWaitingCallRunsAtOnce) {
    EXPECT_EQ(callOnUiThread([] { return 3; }, exitFlag), 3);
    EXPECT_TRUE(isUiThread());
    bool onWorker = true;
    std::thread worker([&] { onWorker = isUiThread(); });
    worker.join();
    EXPECT_FALSE(onWorker);
}

// The user-interface thread waits for the worker while the worker waits for the
// user-interface thread: serving the worker's calls keeps both going.
TEST_F(MainWindowTest, WaitingForTheWorkerServesItsCalls) {
    std::atomic<bool> idle{false};
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i) callOnUiThread([this, i] { writeReadout(std::to_string(i)); }, exitFlag);
        postMessage(&window, WM_AXIS_STATE, 9);
        idle = true;
    });
    EXPECT_TRUE(waitWhileServing([&] { return idle.load(); }, 5000ms));
    worker.join();
    EXPECT_EQ(log, (std::vector<std::string>{"text 0", "text 1", "text 2", "text 3", "text 4"}));
    // Posted messages wait for the event loop.
    ASSERT_TRUE(pumpUntil([this] { return log.size() == 6; }));
    EXPECT_EQ(log.back(), "axis 9");
}

TEST_F(MainWindowTest, WaitingForTheWorkerEndsAtItsTimeOut) {
    const auto start = steady::nowMs();
    EXPECT_FALSE(waitWhileServing([] { return false; }, 40ms));
    const auto elapsed = steady::nowMs() - start;
    EXPECT_GE(elapsed, 40);
    EXPECT_LT(elapsed, 1000);
    EXPECT_TRUE(waitWhileServing([] { return true; }, 0ms));
}

TEST_F(MainWindowTest, ShutDownWhileTheWorkerWaitsForTheUiThread) {
    // The worker keeps asking the user-interface thread while the exit flag is
    // set and the user-interface thread waits for the worker's end.
    std::atomic<bool> ended{false};
    std::thread worker([&] {
        while (exitFlag.load() == 0) callOnUiThread([] { steady::sleepMs(1); }, exitFlag);
        ended = true;
    });
    steady::sleepMs(10);
    exitFlag = 1;
    EXPECT_TRUE(waitWhileServing([&] { return ended.load(); }, 2500ms));
    worker.join();
}

}  // namespace
