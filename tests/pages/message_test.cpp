/*
 * Exercises how dialogs deliver messages, timers, modal results and show notifications. Posted
 * messages wait until the event loop runs, so those tests post first, then pump until a condition
 * holds or enter a modal loop; sent messages run inside the call and return its result. Handlers
 * write to logs or counters owned by the test body, which are compared once the pumping is over.
 * Timers are pumped the same way, while showing and hiding a page is seen without pumping.
 */
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "common/event_pump.h"
#include "platform/clock.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"

namespace {

using namespace ui;

constexpr unsigned WM_SWITCH_STATE = 0x8056;
constexpr unsigned WM_AXIS_STATE = 0x8062;
constexpr unsigned WM_PAGE_READ = 0x8077;

// The handler keeps a pointer to this log, so the log must stay in place while messages can still
// arrive. An entry is the name and both parameters: 4 and -1 sent to main-axis are logged as
// "main-axis 4 -1".
struct Log {
    std::vector<std::string> lines;
    void handle(Dialog& dialog, const std::string& name, unsigned id) {
        dialog.onMessage(id, [this, name](WParam w, LParam l) {
            lines.push_back(name + " " + std::to_string(w) + " " + std::to_string(l));
            return MsgResult{0};
        });
    }
};

TEST(Messages, PostedMessagesArriveLaterInTheOrderPosted) {
    Dialog main;
    Dialog page;
    Log log;
    log.handle(main, "main-axis", WM_AXIS_STATE);
    log.handle(page, "page-switch", WM_SWITCH_STATE);
    postMessage(&main, WM_AXIS_STATE, 1, 2);
    postMessage(&page, WM_SWITCH_STATE, 3, 0);
    postMessage(&main, WM_AXIS_STATE, 4, -1);
    postMessage(&page, WM_SWITCH_STATE, 5, 0);
    EXPECT_TRUE(log.lines.empty());  // nothing is delivered while the poster runs
    // The posts alternate between two windows, so the expected list checks one order across both,
    // not just an order within each.
    ASSERT_TRUE(pumpUntil([&] { return log.lines.size() == 4; }));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"main-axis 1 2", "page-switch 3 0", "main-axis 4 -1",
                                                   "page-switch 5 0"}));
}

TEST(Messages, SentMessagesRunAtOnceAndReturnTheHandlersResult) {
    Dialog page;
    int calls = 0;
    page.onMessage(WM_PAGE_READ, [&](WParam, LParam) {
        ++calls;
        return MsgResult{7};
    });
    // 7 differs from the 0 that an unhandled id or a null window gives, so it can only come from
    // the handler.
    EXPECT_EQ(sendMessage(&page, WM_PAGE_READ), 7);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sendMessage(&page, WM_AXIS_STATE), 0);  // not in the map
    EXPECT_EQ(sendMessage(nullptr, WM_PAGE_READ), 0);
}

TEST(Messages, AMessageToADestroyedWindowIsDropped) {
    Log log;
    auto page = std::make_unique<Dialog>();
    Dialog other;
    log.handle(*page, "gone", WM_SWITCH_STATE);
    log.handle(other, "other", WM_SWITCH_STATE);
    postMessage(page.get(), WM_SWITCH_STATE, 1, 0);
    // Posted second as a fence: once "other 2 0" is logged, the earlier message has had its turn
    // and was dropped.
    postMessage(&other, WM_SWITCH_STATE, 2, 0);
    page.reset();
    ASSERT_TRUE(pumpUntil([&] { return !log.lines.empty(); }));
    EXPECT_EQ(log.lines, std::vector<std::string>{"other 2 0"});
}

TEST(Messages, AMessageToADestroyedWindowNeverReachesItsSuccessor) {
    Log log;
    // The successor is built at the very address of the window that is gone.
    alignas(Dialog) unsigned char storage[sizeof(Dialog)];
    auto* gone = new (storage) Dialog;
    postMessage(gone, WM_SWITCH_STATE, 1, 0);
    // Objects built in the raw storage have no automatic destruction, so both are destroyed by
    // hand, and the first must be gone before the second is built.
    gone->~Dialog();
    auto* successor = new (storage) Dialog;
    Dialog marker;
    // The successor handles the same id, so delivery by address alone would log "successor 1 0"
    // before the marker.
    log.handle(*successor, "successor", WM_SWITCH_STATE);
    log.handle(marker, "marker", WM_SWITCH_STATE);
    postMessage(&marker, WM_SWITCH_STATE, 2, 0);
    ASSERT_TRUE(pumpUntil([&] { return !log.lines.empty(); }));
    EXPECT_EQ(log.lines, std::vector<std::string>{"marker 2 0"});
    successor->~Dialog();
}

class TimerDialog : public Dialog {
  public:
    std::vector<unsigned> fired;

  protected:
    void onTimer(unsigned id) override { fired.push_back(id); }
};

TEST(Timers, FireWithTheirIdsUntilKilled) {
    TimerDialog dialog;
    dialog.setTimer(1, 10);
    dialog.setTimer(2, 15);
    EXPECT_TRUE(dialog.timerRunning(1));
    // Two firings of each id show that a timer repeats until it is killed.
    ASSERT_TRUE(pumpUntil([&] {
        return std::count(dialog.fired.begin(), dialog.fired.end(), 1u) >= 2 &&
               std::count(dialog.fired.begin(), dialog.fired.end(), 2u) >= 2;
    }));
    dialog.killTimer(1);
    dialog.killTimer(2);
    EXPECT_FALSE(dialog.timerRunning(1));
    dialog.fired.clear();
    // 40 is longer than either period, 10 and 15, so a timer that survived its kill would show up
    // here.
    pumpFor(40);
    EXPECT_TRUE(dialog.fired.empty());
}

TEST(Timers, SettingARunningIdRestartsIt) {
    TimerDialog dialog;
    dialog.setTimer(1, 10000);
    // Had the first period stayed in force, the first firing would take 10000 instead of 10.
    dialog.setTimer(1, 10);
    ASSERT_TRUE(pumpUntil([&] { return dialog.fired.size() >= 3; }));
    for (const unsigned id : dialog.fired) EXPECT_EQ(id, 1u);
    dialog.killTimer(1);
}

TEST(Modal, RunsUntilEndDialog) {
    Dialog dialog;
    dialog.onMessage(0x8000, [&](WParam w, LParam) {
        dialog.endDialog(static_cast<int>(w));
        return MsgResult{0};
    });
    // Posted before the modal loop starts, the message is delivered inside it; its first
    // parameter, 6, becomes the result of runModal.
    postMessage(&dialog, 0x8000, 6);
    EXPECT_EQ(dialog.runModal(), 6);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(Modal, ClosingTheWindowCancels) {
    class Closable : public Dialog {
      public:
        bool cancelled = false;

      protected:
        void onCancel() override {
            cancelled = true;
            endDialog(2);
        }
    } dialog;
    dialog.onMessage(0x8000, [&](WParam, LParam) {
        // Closing runs onCancel, and it is the endDialog there that ends the loop and supplies the
        // 2.
        dialog.close();
        return MsgResult{0};
    });
    postMessage(&dialog, 0x8000);
    EXPECT_EQ(dialog.runModal(), 2);
    EXPECT_TRUE(dialog.cancelled);
}

class HookedPage : public Page {
  public:
    using Page::Page;
    std::vector<bool> shows;

  protected:
    void onShowWindow(bool shown) override { shows.push_back(shown); }
};

TEST(Pages, StartHiddenAndLearnWhenTheyAreShownOrHidden) {
    Dialog main;
    HookedPage page(&main);
    main.show();
    EXPECT_FALSE(page.isVisible());
    page.show();
    // A second show of a visible page adds no entry, so four calls leave three: true, false, true.
    page.show();
    page.hide();
    page.show();
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(page.shows, (std::vector<bool>{true, false, true}));
}

}  // namespace
