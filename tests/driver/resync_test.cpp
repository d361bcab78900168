// Replies that come late, a link that is lost and a controller that falls silent: no
// reply is ever taken for the reply of another command.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver_session.h"
#include "fake_controller.h"
#include "morva_exports.h"

namespace {

using drivertest::Clock;
using drivertest::msSince;
using fake::Controller;

class Resync : public drivertest::DriverSession {
  protected:
    void SetUp() override {
        DriverSession::SetUp();
        c_.setHandler([this](const std::string& line) -> std::string {
            if (line.rfind("?echo ", 0) == 0) return line.substr(6) + "\r";
            // A move whose end line comes before the late reply.
            if (line == "?move") return "@@@@.\rlate\r";
            if (line == "ge") return "0\r";
            // A reply with lines behind it that nobody asked for, an end-of-move line among them.
            if (line == "?chatty") return "first\rstray\r@@@@.\rmore\r";
            // A line sent unasked just before the answer.
            if (line == "?err" && strayBeforeError_.exchange(false)) return "#stray#\r0\r";
            if (line == "?stray") return "#stray#\ranswer\r";
            if (line == "?wrapped") return "@@@@.\rwrapped\r@@@@.\r";
            if (line == "?statusaxis" && !knowsStatusAxis_) return {};
            // A reply that comes as late as the controller is set to give it.
            if (line == "?late") {
                std::this_thread::sleep_for(std::chrono::milliseconds(lateMs_.load()));
                return "7\r";
            }
            if (line.rfind("?dim ", 0) == 0 || line.rfind("?pos ", 0) == 0 || line.rfind("?vel ", 0) == 0)
                return line.substr(1) + "\r";
            if (line == "?ver") return "MORVA-TEST, Version 1.850\r";
            if (line == "!save") return "OK\r";
            if (line == "?unknown") return {};
            return fake::nativeReply(line);
        });
        setenv("MORVA_TCP_PORT", std::to_string(c_.port()).c_str(), 1);
        ASSERT_EQ(TVQ_ConnectSimple(id_, 6, "127.0.0.1", 0, 0), 0);
        c_.clearReceived();
    }

    // Asks with a time-out the controller misses by far; its reply comes later.
    void missReply(const char* command) {
        c_.setDelayMs(300);
        EXPECT_EQ(ask(command, 100), "[4007]");
        c_.setDelayMs(0);
    }

    // The oldest end-of-move status line, or the result code in brackets.
    std::string statusLine(int timeoutMs) {
        char line[64] = "unchanged";
        const int r = TVQ_ReceiveLine(id_, MORVA_LINE_STATUS, line, 63, timeoutMs);
        return r == 0 ? std::string(line) : "[" + std::to_string(r) + "]";
    }

    // Asks until the session, back in step, takes the answer, at most calls times: the calls
    // before end unanswered, none with another's reply. The last reply.
    std::string askUntilAnswered(const char* command, const std::string& answer, int timeoutMs, int calls) {
        std::string reply;
        for (int call = 0; call < calls && reply != answer; ++call) {
            reply = ask(command, timeoutMs);
            if (reply != answer) {
                EXPECT_EQ(reply, "[4007]") << "call " << call;
            }
        }
        return reply;
    }

    int unasked() {
        int count = -1;
        EXPECT_EQ(TVQ_GetUnaskedCount(id_, &count), 0);
        return count;
    }

    std::string log() const {
        std::stringstream text;
        text << std::ifstream(dir_ / "Morva_DLL.log").rdbuf();
        return text.str();
    }

    static int count(const std::string& text, const std::string& what) {
        int n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    std::atomic<bool> knowsStatusAxis_{true};
    std::atomic<int> lateMs_{0};
    std::atomic<bool> strayBeforeError_{false};
    Controller c_;
};

TEST_F(Resync, ALateReplyIsNeverTakenForTheNextOnes) {
    missReply("?echo a\r");
    EXPECT_EQ(ask("?echo b\r", 2000), "b");
    EXPECT_EQ(ask("?echo c\r"), "c");
    // One question of the driver's own put the session back in step.
    const std::vector<std::string> expected = {"?echo a", "?statusaxis", "?echo b", "?echo c"};
    EXPECT_EQ(c_.received(), expected);
}

TEST_F(Resync, AnAbortedCallsReplyIsDroppedToo) {
    c_.setDelayMs(300);
    auto waiting = std::async(std::launch::async, [this] { return ask("?echo a\r", 5000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    TVQ_SetAbortFlag(id_);
    EXPECT_EQ(waiting.get(), "[4009]");
    c_.setDelayMs(0);
    EXPECT_EQ(ask("?echo b\r", 2000), "b");
}

TEST_F(Resync, EndOfMoveLinesStayForTheCallersThatWaitForThem) {
    missReply("?move\r");
    ASSERT_EQ(TVQ_SendString(id_, "!moa x 1\r", nullptr, 0, 0, 0), 0);
    EXPECT_EQ(statusLine(1000), "@@@@.");
    EXPECT_EQ(statusLine(100), "[4007]");
}

// The controller sends lines of its own: those that came while no reply was owed are not
// taken for the reply of the next question, and end-of-move lines stay for their callers.
TEST_F(Resync, LinesThatCameUnaskedAreDroppedBeforeTheNextQuestion) {
    EXPECT_EQ(ask("?chatty\r"), "first");
    int error = -1;
    EXPECT_EQ(TVQ_GetError(id_, &error), 0);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(ask(nullptr, 100), "[4007]");
    // A question of the command channel asks the same way; the end-of-move lines wait for
    // the callers that wait for a move's end, never in front of an answer.
    EXPECT_EQ(ask("?chatty\r"), "first");
    EXPECT_EQ(TVQ_SendString(id_, nullptr, nullptr, 0, 0, 0), 0);
    EXPECT_EQ(ask("?echo b\r"), "b");
    EXPECT_EQ(statusLine(0), "@@@@.");
    EXPECT_EQ(statusLine(0), "@@@@.");
    EXPECT_EQ(statusLine(0), "[4007]");
    // A command sent without waiting for its reply leaves the lines for the reader.
    EXPECT_EQ(ask("?chatty\r"), "first");
    ASSERT_EQ(TVQ_SendString(id_, "?echo c\r", nullptr, 0, 0, 0), 0);
    EXPECT_EQ(ask(nullptr, 1000), "stray");
}

// An end-of-move line is never the reply of a question, whatever road the question takes;
// it waits, in the order the lines came, for the caller that waits for a move's end, and a
// terminal gets every line as it came.
TEST_F(Resync, AnEndOfMoveLineNeverAnswersAQuestionOnAnyRoad) {
    const struct {
        const char* road;
        std::function<std::string()> ask;
        const char* reply;
    } roads[] = {
        {"a question", [this] { return ask("?echo q\r"); }, "q"},
        {"the next line of a two-line reply",
         [this] {
             EXPECT_EQ(ask("?echo a\r?echo b\r"), "a");
             return ask(nullptr);
         },
         "b"},
        {"a typed question",
         [this] {
             int on = -1;
             EXPECT_EQ(TVQ_GetPowerAmplifier(id_, &on), 0);
             return std::to_string(on);
         },
         "1"},
        {"the error number of a setting",
         [this] { return std::to_string(TVQ_SetVelSingleAxis(id_, 1, 2.5)); }, "0"},
        {"a question after a resynchronisation",
         [this] {
             missReply("?echo late\r");
             return ask("?echo r\r", 2000);
         },
         "r"},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        ASSERT_EQ(TVQ_GetAutoStatus(id_, nullptr), 0);
        c_.push("@@@@.\rMM@@.\r");
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(road.ask(), road.reply);
        EXPECT_EQ(statusLine(100), "@@@@.");
        EXPECT_EQ(statusLine(100), "MM@@.");
        EXPECT_EQ(ask(nullptr, 50), "[4007]");
    }
    // More end-of-move lines than wait for a caller, also behind the reply: the oldest go,
    // and the reply is still found among them.
    std::string many;
    for (int i = 0; i < 16; ++i) many += "@@@@.\r";
    c_.push(many);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(ask("?wrapped\r"), "wrapped");
    ASSERT_EQ(TVQ_GetAutoStatus(id_, nullptr), 0);
    // The terminal's reader takes every line in the order it came.
    c_.push("@@@@.\r");
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_EQ(TVQ_SendString(id_, "?echo t\r", nullptr, 0, 0, 0), 0);
    char line[64] = {};
    ASSERT_EQ(TVQ_ReceiveLine(id_, MORVA_LINE_ANY, line, 63, 500), 0);
    EXPECT_STREQ(line, "@@@@.");
    ASSERT_EQ(TVQ_ReceiveLine(id_, MORVA_LINE_ANY, line, 63, 500), 0);
    EXPECT_STREQ(line, "t");
    EXPECT_EQ(TVQ_ReceiveLine(id_, 0, line, 63, 0), MORVA_ERR_RANGE);
}

// A line dropped before a question as one nobody asked for is counted, so that a transfer
// learns that a reply it took may have been such a line; end-of-move lines are not.
TEST_F(Resync, TheLinesDroppedAsUnaskedAreCounted) {
    const int before = unasked();
    EXPECT_EQ(ask("?stray\r"), "#stray#");
    c_.push("@@@@.\r");
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(unasked(), before + 1);
    EXPECT_EQ(ask("?chatty\r"), "first");
    EXPECT_EQ(ask("?echo a\r"), "a");
    EXPECT_EQ(unasked(), before + 3);
    EXPECT_EQ(statusLine(0), "@@@@.");
    EXPECT_EQ(statusLine(0), "@@@@.");
}

// A line that comes after the question went out is taken for its reply. Whoever finds it
// no answer puts the session out of step, and the answer behind it reaches no one.
TEST_F(Resync, AReplyFoundNoAnswerLeavesTheAnswerBehindItToNoOne) {
    strayBeforeError_ = true;
    int error = -1;
    EXPECT_EQ(TVQ_GetError(id_, &error), MORVA_ERR_COMM);
    EXPECT_EQ(ask("?echo b\r", 2000), "b");

    EXPECT_EQ(ask("?stray\r"), "#stray#");
    EXPECT_EQ(TVQ_SetOutOfStep(id_), 0);
    EXPECT_EQ(ask("?echo c\r", 2000), "c");
    const std::vector<std::string> expected = {"?err", "?statusaxis", "?echo b", "?stray", "?statusaxis",
                                               "?echo c"};
    EXPECT_EQ(c_.received(), expected);
}

TEST_F(Resync, AnEarlierUnansweredStatusQueryIsNotTakenForTheDriversOwn) {
    // As the error reset sends it: without waiting, its reply read later line by line.
    c_.setDelayMs(300);
    ASSERT_EQ(TVQ_SendString(id_, "?statusaxis\r", nullptr, 0, 0, 0), 0);
    EXPECT_EQ(ask("?echo a\r", 100), "[4007]");
    c_.setDelayMs(0);
    EXPECT_EQ(ask("?echo b\r", 2000), "b");
}

TEST_F(Resync, AReplyStillOnItsWayAtAFlushIsLeftToNoOne) {
    // A task sent a question to read its reply later and was stopped before; the one who
    // paused it flushes before the reply is there.
    c_.setDelayMs(200);
    ASSERT_EQ(TVQ_SendString(id_, "?echo a\r", nullptr, 0, 0, 0), 0);
    ASSERT_EQ(TVQ_FlushBuffer(id_, 0), 0);
    c_.setDelayMs(0);
    EXPECT_EQ(ask("?echo b\r", 2000), "b");
    EXPECT_EQ(ask("?echo c\r"), "c");
    // The same for the second line of a two-line question of which only one was read.
    c_.setDelayMs(100);
    EXPECT_EQ(ask("?echo d\r?echo e\r", 2000), "d");
    ASSERT_EQ(TVQ_FlushBuffer(id_, 0), 0);
    c_.setDelayMs(0);
    EXPECT_EQ(ask("?echo f\r", 2000), "f");
}

TEST_F(Resync, AFlushAfterEveryReplyWasTakenAsksNothing) {
    EXPECT_EQ(ask("?echo a\r"), "a");
    ASSERT_EQ(TVQ_SendString(id_, "!moa x 1\r", nullptr, 0, 0, 0), 0);
    ASSERT_EQ(TVQ_SendString(id_, "nn\r?echo t\r", nullptr, 0, 0, 0), 0);
    EXPECT_EQ(ask(nullptr, 1000), "t");
    ASSERT_EQ(TVQ_FlushBuffer(id_, 0), 0);
    EXPECT_EQ(ask("?echo b\r"), "b");
    const std::vector<std::string> expected = {"?echo a", "!moa x 1", "nn", "?echo t", "?echo b"};
    EXPECT_EQ(c_.received(), expected);
}

TEST_F(Resync, LinesReadWithoutACommandNeverResynchronise) {
    // The terminal sends, then reads with short time-outs until the reply is there.
    c_.setDelayMs(150);
    ASSERT_EQ(TVQ_SendString(id_, "?echo t\r", nullptr, 0, 0, 0), 0);
    EXPECT_EQ(ask(nullptr, 10), "[4007]");
    EXPECT_EQ(ask(nullptr, 1000), "t");
    c_.setDelayMs(0);
    EXPECT_EQ(ask("?echo u\r"), "u");
    const std::vector<std::string> expected = {"?echo t", "?echo u"};
    EXPECT_EQ(c_.received(), expected);
}

// A session that cannot prove itself in step asks nothing: the resynchronisation's reply
// did not come, so whatever is still on its way would be taken for the next answer.
TEST_F(Resync, AnUnansweredResynchronisationAsksNothing) {
    knowsStatusAxis_ = false;
    missReply("?echo a\r");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const auto start = Clock::now();
    EXPECT_EQ(ask("?echo b\r"), "[4007]");
    EXPECT_GE(msSince(start), 900);
    EXPECT_LT(msSince(start), 3000);
    // Once the controller answers again, the questions it left unanswered count as lost:
    // not before the longest wait for a reply has passed, and never an answer meanwhile.
    knowsStatusAxis_ = true;
    EXPECT_EQ(askUntilAnswered("?echo c\r", "c", 2000, 8), "c");
    EXPECT_EQ(ask("?echo d\r"), "d");
    const auto lines = c_.received();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "?echo b"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "?echo c"), 1);
}

// Every reply comes late, later than the resynchronisation's wait: a resynchronisation
// is in step only once the reply to the newest "?statusaxis" has come, so no question ever
// takes the reply of another, nor a "?statusaxis" reply.
TEST_F(Resync, RepliesAllLaterThanTheWaitsAreNeverTakenForAnothers) {
    std::atomic<int> n{0};
    c_.setLateness([&n](const std::string&) { return 1100 + (n++ * 300) % 1500; });
    const char* const axes = "xyza";
    for (int i = 0; i < 16; ++i) {
        const std::string question =
            std::string(i % 3 == 0 ? "?pos " : i % 3 == 1 ? "?vel " : "?dim ") + axes[i % 4];
        const std::string reply = ask((question + "\r").c_str(), i % 2 == 0 ? 500 : 2500);
        if (reply != "[4007]") {
            EXPECT_EQ(reply, question.substr(1)) << "asked " << question;
        }
    }
    int state = -1;
    ASSERT_EQ(TVQ_GetLinkState(id_, &state), 0);
    EXPECT_EQ(state, MORVA_LINK_UP);
    // Replies in time again: the session is back in step.
    c_.setLateness({});
    EXPECT_EQ(askUntilAnswered("?echo b\r", "b", 3000, 6), "b");
}

// A controller that restarts loses the replies on their way, the resynchronisation's too:
// the session counts them lost once nothing more came within the longest wait for a reply
// after the newest "?statusaxis", and is in step again, the link up all the while.
TEST_F(Resync, ARestartThatLosesRepliesIsRecoveredFrom) {
    EXPECT_EQ(ask("?echo a\r"), "a");
    c_.setSilent(true);
    c_.loseRepliesOnTheirWay();
    EXPECT_EQ(ask("?echo b\r"), "[4007]");
    EXPECT_EQ(ask("?echo b\r"), "[4007]");
    c_.setSilent(false);
    EXPECT_EQ(askUntilAnswered("?echo c\r", "c", 500, 12), "c");
    int state = -1;
    ASSERT_EQ(TVQ_GetLinkState(id_, &state), 0);
    EXPECT_EQ(state, MORVA_LINK_UP);
    EXPECT_EQ(ask("?echo d\r"), "d");
}

// A question the controller refuses gets no line; the next question waits for it no
// longer than the time the refused one was given, and then proves the session in step.
TEST_F(Resync, AQuestionTheControllerRefusesCostsNoMoreThanItsOwnWait) {
    ASSERT_EQ(TVQ_SendString(id_, "?unknown\r", nullptr, 0, 0, 150), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const auto start = Clock::now();
    EXPECT_EQ(ask("?dim x\r", 5000), "dim x");
    EXPECT_LT(msSince(start), 2500);
    EXPECT_EQ(ask("?echo b\r"), "b");
}

// A read without a command (the further lines of a reply) takes a line only while the
// oldest reply owed is its own thread's: the late reply of another thread's question is
// left to the resynchronisation, never handed to the reader.
TEST_F(Resync, AReadWithoutACommandNeverTakesAnotherThreadsReply) {
    lateMs_ = 300;
    std::thread asker([this] { EXPECT_EQ(ask("?late\r", 100), "[4007]"); });
    asker.join();
    EXPECT_EQ(ask(nullptr, 1000), "[4007]");
    lateMs_ = 0;
    EXPECT_EQ(ask("?echo b\r", 2000), "b");
    // Its own further lines it reads as before.
    EXPECT_EQ(ask("?echo c\r?echo d\r"), "c");
    EXPECT_EQ(ask(nullptr, 1000), "d");
}

// STOP ends every wait: also that of a question waiting for another thread's further
// lines while a call begun after STOP holds the exchange.
TEST_F(Resync, StopEndsAQuestionWaitingForAnotherThreadsLines) {
    EXPECT_EQ(ask("?echo a\r?echo b\r?echo c\r"), "a");
    std::atomic<bool> ended{false};
    Clock::time_point endedAt;
    auto waiting = std::async(std::launch::async, [&] {
        const std::string reply = ask("?echo q\r", 5000);
        endedAt = Clock::now();
        ended = true;
        return reply;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_FALSE(ended.load());
    TVQ_SetAbortFlag(id_);
    const auto stopped = Clock::now();
    // A call of after STOP: it waits for an end-of-move line that does not come.
    char line[64] = {};
    EXPECT_EQ(TVQ_ReceiveLine(id_, MORVA_LINE_STATUS, line, 63, 1500), MORVA_ERR_TIMEOUT);
    EXPECT_EQ(waiting.get(), "[4009]");
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(endedAt - stopped).count(), 750);
}

// A reply later than its question's time and the resynchronisation's wait together is
// dropped wherever the next question comes from; that question fails rather than take it.
TEST_F(Resync, AReplyLaterThanTheResynchronisationIsNeverAnAnswer) {
    const struct {
        const char* road;
        std::function<std::string()> ask;
        const char* answer;
    } roads[] = {
        {"the command channel", [this] { return ask("?pos x\r"); }, "pos x"},
        {"a typed question",
         [this] {
             int error = -1;
             const int r = TVQ_GetError(id_, &error);
             return r == 0 ? std::to_string(error) : "[" + std::to_string(r) + "]";
         },
         "0"},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        lateMs_ = 2000;
        EXPECT_EQ(ask("?late\r", 500), "[4007]");
        lateMs_ = 0;
        // Asked at once, the resynchronisation's wait ends before the late reply comes.
        EXPECT_EQ(road.ask(), "[4007]");
        EXPECT_EQ(road.ask(), road.answer);
        EXPECT_EQ(road.ask(), road.answer);
    }
}

// Commands sent without reading their replies (a function key's list, a command file)
// owe them: a question waits for them and drops them first, so that its answer is its own.
TEST_F(Resync, RepliesNobodyReadsAreDroppedBeforeTheNextQuestion) {
    const struct {
        const char* list;
        int delayMs;
    } lists[] = {
        {"!dim x 2\r?dim y\r", 0},
        {"?ver\r", 0},
        {"?pos x\r?pos y\r", 0},
        {"!dim x 2\r?dim y\r", 150},
        {"mor x1.5\r?pos y\r!save\r", 100},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.list);
        c_.clearReceived();
        c_.setDelayMs(list.delayMs);
        ASSERT_EQ(TVQ_SendString(id_, list.list, nullptr, 0, 0, 0), 0);
        EXPECT_EQ(ask("?dim x\r", 1000), "dim x");
        c_.setDelayMs(0);
        EXPECT_EQ(ask("?echo b\r"), "b");
        // Nothing was asked twice: the replies came within the question's time.
        const auto lines = c_.received();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "?statusaxis"), 0);
    }
    // A reply that never comes (a question the controller does not know) costs the next
    // question its wait and a resynchronisation, never its answer.
    ASSERT_EQ(TVQ_SendString(id_, "?unknown\r", nullptr, 0, 0, 0), 0);
    EXPECT_EQ(ask("?dim x\r", 300), "dim x");
    EXPECT_EQ(ask("?echo c\r"), "c");
    // The terminal still reads every reply to what it sent.
    ASSERT_EQ(TVQ_SendString(id_, "?echo t\r?echo u\r", nullptr, 0, 0, 0), 0);
    char line[64] = {};
    ASSERT_EQ(TVQ_ReceiveLine(id_, MORVA_LINE_ANY, line, 63, 500), 0);
    EXPECT_STREQ(line, "t");
    ASSERT_EQ(TVQ_ReceiveLine(id_, MORVA_LINE_ANY, line, 63, 500), 0);
    EXPECT_STREQ(line, "u");
}

// A caller reads the further lines of its reply in calls of its own; a question another
// thread asks in between waits for them to be taken, and gets its own answer.
TEST_F(Resync, FurtherLinesOwedToAnotherCallerAreLeftToIt) {
    for (const int pauseMs : {0, 20, 100}) {
        SCOPED_TRACE(pauseMs);
        EXPECT_EQ(ask("?echo a\r?echo b\r?echo c\r"), "a");
        std::string other;
        std::thread asker([this, &other] { other = ask("?echo q\r", 1000); });
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        EXPECT_EQ(ask(nullptr, 1000), "b");
        EXPECT_EQ(ask(nullptr, 1000), "c");
        asker.join();
        EXPECT_EQ(other, "q");
    }
    // Lines their caller does not come for are dropped once the question's time is over.
    EXPECT_EQ(ask("?echo d\r?echo e\r"), "d");
    std::string other;
    std::thread asker([this, &other] { other = ask("?echo r\r", 300); });
    asker.join();
    EXPECT_EQ(other, "r");
}

// A status line is four axis status characters and '.': a reply of that length of other
// characters is an answer like any other, and a status line no answer.
TEST_F(Resync, OnlyAxisStatusCharactersMakeAStatusLine) {
    for (const char* name : {"Ab12.", "a@@@.", "@@@@ ", "XYZA.", "1234."}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ask((std::string("?echo ") + name + "\r").c_str()), name);
        EXPECT_EQ(statusLine(0), "[4007]");
    }
    ASSERT_EQ(TVQ_GetAutoStatus(id_, nullptr), 0);
    for (const char* status : {"@@@@.", "M@--.", "JADE.", "T@@M."}) {
        SCOPED_TRACE(status);
        c_.push(std::string(status) + "\r");
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(ask("?echo q\r"), "q");
        EXPECT_EQ(statusLine(100), status);
    }
    // Nor does a reply shaped like the resynchronisation's count for it.
    missReply("?echo AB12.-\r");
    EXPECT_EQ(ask("?echo r\r", 2000), "r");
}

TEST_F(Resync, TheForeignSetIsNotAskedButWhatArrivedIsDropped) {
    ASSERT_EQ(TVQ_SendString(id_, "\r!ipreter 2\r", nullptr, 0, 0, 150), 0);
    missReply("\rge\r");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(ask("\rge\r"), "0");
    EXPECT_EQ(ask(nullptr, 100), "[4007]");
    ASSERT_EQ(TVQ_SendString(id_, "\r\n1 setipreter\r\n", nullptr, 0, 0, 150), 0);
    missReply("?echo a\r");
    EXPECT_EQ(ask("?echo b\r", 2000), "b");
    const auto lines = c_.received();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "?statusaxis"), 1);
}

TEST_F(Resync, ALostLinkIsSaidOnceAndCallsEndAtOnce) {
    ASSERT_EQ(TVQ_SetShowProt(id_, 1), 0);
    EXPECT_EQ(ask("?echo a\r"), "a");
    c_.dropOnNextLine();
    EXPECT_EQ(ask("?echo b\r", 5000), "[4004]");
    const std::string before = log();
    EXPECT_EQ(count(before, "link lost"), 1) << before;
    const auto start = Clock::now();
    for (int i = 0; i < 20; ++i) EXPECT_EQ(ask("?echo c\r"), "[4008]");
    EXPECT_LT(msSince(start), 1000);
    // Polling a dead link adds nothing to the protocol.
    EXPECT_EQ(log(), before);
}

TEST_F(Resync, ASilentControllerIsSaidOnceAsALostLink) {
    // The connection stays open, but nothing comes back: the third unanswered call, 3.5 s
    // or more after the first question, loses the link, and a controller that answers
    // again is not heard before the next connect.
    ASSERT_EQ(TVQ_SetShowProt(id_, 1), 0);
    c_.setSilent(true);
    EXPECT_EQ(ask("?echo a\r", 2000), "[4007]");
    EXPECT_EQ(ask("?echo b\r", 100), "[4007]");
    EXPECT_EQ(count(log(), "link lost"), 0) << log();
    EXPECT_EQ(ask("?echo c\r", 100), "[4004]");
    const std::string lost = log();
    EXPECT_EQ(count(lost, "link lost: the controller does not answer"), 1) << lost;
    c_.setSilent(false);
    EXPECT_EQ(ask("?echo d\r", 2000), "[4008]");
    EXPECT_EQ(log(), lost);
}

}  // namespace
