// The protocol window fed from the threads that call the driver while the user-interface
// thread shows it.
#include "link/protocol_window.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "common/event_pump.h"
#include "link/morva_driver.h"

namespace {

void Feed(CProtocolWindow& window, int kind, int value = 0, const char* text = nullptr) {
    CProtocolWindow::Sink(&window, kind, value, text);
}

std::vector<std::string> Lines(CProtocolWindow& window) {
    std::vector<std::string> lines;
    for (int i = 0; i < window.count(CProtocolWindow::kListId); ++i)
        lines.push_back(window.textAt(CProtocolWindow::kListId, i));
    return lines;
}

TEST(ProtocolWindow, ShowsWhatTheDriverHandsOverInOrder) {
    CProtocolWindow window(nullptr);
    EXPECT_TRUE(window.isHidden());
    Feed(window, MORVA_PROTOCOL_SHOW, 3);
    Feed(window, MORVA_PROTOCOL_LINE, 1, "> ?err\\r");
    Feed(window, MORVA_PROTOCOL_LINE, 1, "< 0");
    Feed(window, MORVA_PROTOCOL_LANGUAGE, 0, "French");
    ASSERT_TRUE(pumpUntil([&] { return !window.isHidden(); }));
    EXPECT_EQ(Lines(window), (std::vector<std::string>{"> ?err\\r", "< 0"}));
    EXPECT_EQ(window.windowTitle(), "MORVA Protocole");
    Feed(window, MORVA_PROTOCOL_CLEAR);
    Feed(window, MORVA_PROTOCOL_LINE, 1, "after");
    Feed(window, MORVA_PROTOCOL_LANGUAGE, 0, "Klingon");
    ASSERT_TRUE(pumpUntil([&] { return window.count(CProtocolWindow::kListId) == 1; }));
    EXPECT_EQ(Lines(window), std::vector<std::string>{"after"});
    EXPECT_EQ(window.windowTitle(), "MORVA Protocol");
    // Dark colours with 10 added; hidden at 0.
    Feed(window, MORVA_PROTOCOL_SHOW, 12);
    ASSERT_TRUE(pumpUntil([&] { return window.Level() == 12; }));
    EXPECT_LT(window.item(CProtocolWindow::kListId)->palette().color(QPalette::Base).lightness(), 64);
    Feed(window, MORVA_PROTOCOL_SHOW, 0);
    EXPECT_TRUE(pumpUntil([&] { return window.isHidden(); }));
}

TEST(ProtocolWindow, TwoThreadsFeedingNeverWaitAndTheNewestLinesStay) {
    // Hidden: what is checked is the hand-over, not the painting.
    CProtocolWindow window(nullptr);
    const int perThread = static_cast<int>(CProtocolWindow::kMaxLines);
    std::atomic<int> done{0};
    auto feeder = [&](const char* name) {
        for (int i = 0; i < perThread; ++i) {
            const std::string line = std::string(name) + " " + std::to_string(i);
            Feed(window, MORVA_PROTOCOL_LINE, 1, line.c_str());
        }
        ++done;
    };
    std::thread first([&] { feeder("engine"); });
    std::thread second([&] { feeder("worker"); });
    // The window takes over while they feed.
    while (done.load() < 2) pumpFor(5);
    first.join();
    second.join();
    Feed(window, MORVA_PROTOCOL_LINE, 1, "last");
    ASSERT_TRUE(pumpUntil([&] { return !Lines(window).empty() && Lines(window).back() == "last"; }));
    EXPECT_EQ(static_cast<std::size_t>(window.count(CProtocolWindow::kListId)), CProtocolWindow::kMaxLines);
    // What stays of each thread is the newest run of its lines, in order: a thread that was
    // scheduled first may have been pushed out entirely by the other one.
    for (const std::string name : {"engine ", "worker "}) {
        SCOPED_TRACE(name);
        std::vector<int> numbers;
        for (const std::string& line : Lines(window))
            if (line.rfind(name, 0) == 0) numbers.push_back(std::stoi(line.substr(name.size())));
        for (std::size_t i = 1; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], numbers[i - 1] + 1);
        if (!numbers.empty()) {
            EXPECT_EQ(numbers.back(), perThread - 1);
        }
    }
}

}  // namespace
