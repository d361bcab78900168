// The driver's protocol: handed to the program's window through its sink, and kept in a
// log of bounded size with one older file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "driver_session.h"
#include "fake_controller.h"
#include "morva_exports.h"

namespace {

using fake::Controller;

// Checks what the driver hands to a protocol window and what it writes to its log. The fixture
// connects a session to a fake controller over TCP, then registers a sink that queues events under
// a lock. The tests change the protocol level, ask questions and compare the queued events or the
// log files. Reading the queue also empties it, so a test drains it after a level change to see
// the next exchange alone.
struct Event {
    int kind;
    int value;
    std::string text;
    bool operator==(const Event&) const = default;
};

// What a program's window would get.
struct Window {
    static void sink(void* context, int kind, int value, const char* text) {
        auto* w = static_cast<Window*>(context);
        std::lock_guard lock(w->mutex);
        // A null text is stored as an empty string, since building a std::string from a null
        // pointer is undefined.
        w->events.push_back({kind, value, text != nullptr ? text : ""});
    }
    std::vector<Event> take() {
        std::lock_guard lock(mutex);
        return std::exchange(events, {});
    }
    // Drains the queue through take(), so events of other kinds are discarded too. It must not
    // hold the mutex itself: take() locks it, and std::mutex is not recursive.
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        for (const Event& e : take())
            if (e.kind == MORVA_PROTOCOL_LINE) out.push_back(e.text);
        return out;
    }
    std::mutex mutex;
    std::vector<Event> events;
};

class Protocol : public drivertest::DriverSession {
  protected:
    void SetUp() override {
        DriverSession::SetUp();
        // An empty reply means the controller stays silent, so "?wait" always runs into its
        // time-out.
        c_.setHandler([](const std::string& line) {
            return line == "?wait" ? std::string() : fake::nativeReply(line);
        });
        setenv("MORVA_TCP_PORT", std::to_string(c_.port()).c_str(), 1);
        ASSERT_EQ(TVQ_ConnectSimple(id_, 6, "127.0.0.1", 0, 0), 0);
        ASSERT_EQ(TVQ_SetProtocolSink(id_, &Window::sink, &window_), 0);
    }
    void TearDown() override {
        // The sink's context points into this fixture, so it is withdrawn before the fixture's
        // members are destroyed.
        TVQ_SetProtocolSink(id_, nullptr, nullptr);
        unsetenv("MORVA_PROTOCOL_LIMIT");
        DriverSession::TearDown();
    }
    // Gives an empty string when the file cannot be opened.
    std::string file(const char* name) const {
        std::stringstream text;
        text << std::ifstream(dir_ / name).rdbuf();
        return text.str();
    }

    Controller c_;
    Window window_;
};

TEST_F(Protocol, LevelsShowTheWindowAndChooseItsTimeStamps) {
    ASSERT_EQ(TVQ_SetShowProt(id_, 11), 0);
    // take() also discards the text line that follows the level change, so the next read holds
    // only the question and its reply.
    EXPECT_EQ(window_.take().front(), (Event{MORVA_PROTOCOL_SHOW, 11, ""}));
    EXPECT_EQ(ask("?err\r"), "0");
    auto lines = window_.lines();
    ASSERT_EQ(lines.size(), 2u);
    // The protocol shows the carriage return as a backslash and an "r", hence the escaped
    // backslash in the pattern.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d\d:\d\d:\d\d\.\d{3}  > \?err\\r)"))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(\d\d:\d\d:\d\d\.\d{3}  < 0)"))) << lines[1];

    TVQ_SetShowProt(id_, 2);
    window_.take();
    EXPECT_EQ(ask("?wait\r", 20), "[4007]");
    lines = window_.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\+ +\d+\.\d{3}  > \?wait\\r)"))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(\+ +\d+\.\d{3}  time-out)"))) << lines[1];

    TVQ_SetShowProt(id_, 3);
    window_.take();
    EXPECT_EQ(ask("?err\r"), "0");
    // The unanswered "?wait" left the session out of step, so the driver's own "?statusaxis"
    // exchange comes before "?err". Level 3 lines carry no time.
    EXPECT_EQ(window_.lines(),
              (std::vector<std::string>{"resynchronising: a reply did not come in time", "> ?statusaxis\\r",
                                        "< @@--.-", "> ?err\\r", "< 0"}));
}

TEST_F(Protocol, ClearLanguageAndHidingReachTheWindow) {
    TVQ_SetShowProt(id_, 1);
    ASSERT_EQ(TVQ_ClearProtocolWindow(id_), 0);
    ASSERT_EQ(TVQ_SetLanguage(id_, "German"), 0);
    ASSERT_EQ(TVQ_SetShowProt(id_, 0), 0);
    // Asked at level 0, this adds no event, so the count below stays at six.
    EXPECT_EQ(ask("?err\r"), "0");
    auto events = window_.take();
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0], (Event{MORVA_PROTOCOL_SHOW, 1, ""}));
    EXPECT_EQ(events[1].kind, MORVA_PROTOCOL_LINE);  // "protocol level 1"
    EXPECT_EQ(events[2], (Event{MORVA_PROTOCOL_CLEAR, 0, ""}));
    EXPECT_EQ(events[3], (Event{MORVA_PROTOCOL_LANGUAGE, 0, "German"}));
    EXPECT_EQ(events[4].kind, MORVA_PROTOCOL_LINE);  // "language German"
    EXPECT_EQ(events[5], (Event{MORVA_PROTOCOL_SHOW, 0, ""}));
    // Without a sink nothing is handed over.
    TVQ_SetShowProt(id_, 1);
    TVQ_SetProtocolSink(id_, nullptr, nullptr);
    EXPECT_EQ(ask("?err\r"), "0");
    // Both events come from the return to level 1, its show event and its text line; the question
    // adds none.
    EXPECT_EQ(window_.take().size(), 2u);
}

TEST_F(Protocol, TheLogKeepsOneOlderFileBelowItsLimit) {
    setenv("MORVA_PROTOCOL_LIMIT", "2000", 1);
    TVQ_SetShowProt(id_, 1);
    for (int i = 0; i < 80; ++i) ASSERT_EQ(ask("?err\r"), "0");
    ASSERT_EQ(ask("?echo\r"), "1");
    EXPECT_LE(std::filesystem::file_size(dir_ / "Morva_DLL.log"), 2000u);
    EXPECT_GT(std::filesystem::file_size(dir_ / "Morva_DLL.log.1"), 1000u);
    EXPECT_LE(std::filesystem::file_size(dir_ / "Morva_DLL.log.1"), 2000u);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Morva_DLL.log.2"));
    // The newest lines are in the current file; where the cut fell depends on the lengths of
    // the lines before it (the link's number among them).
    const std::string last = file("Morva_DLL.log");
    // A cut between the question and its reply leaves the question in the older file, so both are
    // searched, older first. The reply was written last and must be in the current one.
    EXPECT_NE((file("Morva_DLL.log.1") + last).find("> ?echo\\r"), std::string::npos) << last;
    EXPECT_NE(last.find("< 1"), std::string::npos) << last;
    // The window is emptied, the log kept.
    TVQ_ClearProtocolWindow(id_);
    EXPECT_EQ(file("Morva_DLL.log"), last);
}

// SetUp connects with level 0 and this test never raises it, so not even an empty log file may
// appear.
TEST_F(Protocol, NothingIsWrittenWhileTheProtocolIsOff) {
    EXPECT_EQ(ask("?err\r"), "0");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Morva_DLL.log"));
    EXPECT_TRUE(window_.lines().empty());
}

}  // namespace
