/*
 * Checks that a result word or picture shown on a page control stays up for its time and is then
 * taken back, and that a registered observer hears the words. The show functions return only when
 * the time is over but keep the event loop running, so the tests catch the state in between with a
 * timer started beforehand. A last test covers the text and visibility of the busy window.
 */
#include "platform/ui/result_word.h"

#include <gtest/gtest.h>

#include <QPixmap>
#include <QTimer>
#include <string>
#include <utility>
#include <vector>

#include "common/event_pump.h"
#include "common/wait_bounds.h"
#include "platform/clock.h"
#include "platform/ui/busy_window.h"
#include "platform/ui/dialog.h"

namespace {

using namespace ui;

const Control kResultWordTable[] = {
    {1345,
     ControlKind::CheckBox,
     "Read from\nController",
     {500, 255, 65, 20},
     style::PushLike | style::MultiLine},
};

TEST(ResultWord, ShowsTheWordForItsTimeThenRestoresTheCaption) {
    Dialog page;
    page.createControls(kResultWordTable);
    page.show();
    std::string seenDuringWait;
    // A timer that fires while the word is up: the event loop keeps running. The word stays
    // up long after it, so that the timer comes in time on a busy machine too.
    QTimer::singleShot(100, [&] { seenDuringWait = page.itemText(1345); });
    const auto start = steady::nowMs();
    showResultWord(page, 1345, ">ERROR!<", 1000);
    const auto elapsed = steady::nowMs() - start;
    EXPECT_EQ(seenDuringWait, ">ERROR!<");
    EXPECT_EQ(page.itemText(1345), "Read from\nController");
    EXPECT_GE(elapsed, 995);
    // Not much longer than its time, whatever else the machine does.
    EXPECT_LT(elapsed, 1000 + waits::Ui());
}

TEST(ResultWord, TheObserverHearsEveryWordUntilItIsRemoved) {
    Dialog page;
    page.createControls(kResultWordTable);
    std::vector<std::pair<int, std::string>> heard;
    // The observer is not tied to the page and holds a reference to a local vector, so it has to
    // be removed before the test ends. The word shown after the removal must leave the list at one
    // entry.
    setResultWordObserver([&](int id, const std::string& word) { heard.emplace_back(id, word); });
    showResultWord(page, 1345, "OK.", 1);
    setResultWordObserver(nullptr);
    showResultWord(page, 1345, ">ERROR!<", 1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, 1345);
    EXPECT_EQ(heard[0].second, "OK.");
}

TEST(ResultWord, APictureShowsForItsTimeThenIsClearedAndHidden) {
    // The control starts hidden, so its being visible during the wait is owed to the call under
    // test.
    const Control table[] = {{1907, ControlKind::Bitmap, "", {10, 10, 20, 20}, style::Hidden}};
    Dialog page;
    page.createControls(table);
    page.show();
    QPixmap green(16, 16);
    green.fill(Qt::green);
    bool shownDuringWait = false;
    QTimer::singleShot(100, [&] { shownDuringWait = page.isItemShown(1907); });
    const auto start = steady::nowMs();
    showResultPicture(page, 1907, green, 1000);
    EXPECT_GE(steady::nowMs() - start, 995);
    EXPECT_TRUE(shownDuringWait);
    EXPECT_FALSE(page.isItemShown(1907));
}

TEST(BusyWindow, CarriesItsTextAndShowsANewOne) {
    Dialog main;
    main.show();
    BusyWindow busy(&main);
    EXPECT_FALSE(busy.isVisible());
    EXPECT_EQ(busy.itemText(BusyWindow::kTextId), "Busy...");
    busy.showText("Reading ETS[1]...");
    EXPECT_TRUE(busy.isVisible());
    EXPECT_EQ(busy.itemText(1502), "Reading ETS[1]...");
    busy.hide();
}

}  // namespace
