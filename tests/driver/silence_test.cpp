// A controller that falls silent, on a serial line and over a TCP connection that stays
// open: three calls or more in a row that get not a byte of the replies they asked for, over
// 3.5 s or more, lose the link, which then ends every call at once until the next connect. A byte in between, replies
// that come late, calls that asked for nothing, a restart and the foreign instruction
// set keep the link.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "driver_session.h"
#include "fake_controller.h"
#include "morva_exports.h"

namespace {

using drivertest::Clock;
using drivertest::msSince;
using fake::Controller;

class SilenceOn : public drivertest::DriverSession {
  protected:
    explicit SilenceOn(Controller::Transport transport)
        : c_(transport, 57600), tcp_(transport == Controller::Transport::Tcp) {}

    void SetUp() override {
        DriverSession::SetUp();
        if (tcp_) {
            setenv("MORVA_TCP_PORT", std::to_string(c_.port()).c_str(), 1);
        } else {
            std::ofstream(dir_ / "ports.map") << "COM9=" << c_.ptyPath() << '\n';
        }
        c_.setHandler([](const std::string& line) -> std::string {
            if (line.rfind("?echo ", 0) == 0) return line.substr(6) + "\r";
            return fake::nativeReply(line);
        });
    }

    void Connect() {
        c_.setSilent(false);
        c_.setDelayMs(0);
        // Protocol level 3: the log without times.
        ASSERT_EQ(
            tcp_ ? TVQ_ConnectSimple(id_, 6, "127.0.0.1", 0, 3) : TVQ_ConnectSimple(id_, 2, "COM9", 57600, 3),
            0);
    }

    int State() {
        int state = -1;
        EXPECT_EQ(TVQ_GetLinkState(id_, &state), 0);
        return state;
    }

    // One step a user's program makes, the controller silent unless the step says it
    // answers: its result code, 0 when a line came.
    int Step(char step) {
        char reply[64] = {};
        c_.setDelayMs(0);
        switch (step) {
            case 'S':  // a query the controller leaves unanswered, waited for 2 s
                c_.setSilent(true);
                return TVQ_SendString(id_, "?echo s\r", reply, 63, 1, 2000);
            case 'A': {  // a query the controller answers, asked until the session is in step
                c_.setSilent(false);
                int r = MORVA_ERR_TIMEOUT;
                for (int call = 0; call < 8 && r == MORVA_ERR_TIMEOUT; ++call)
                    r = TVQ_SendString(id_, "?echo a\r", reply, 63, 1, 2000);
                return r;
            }
            case 'L':  // a query whose reply comes after the call gave up
                c_.setSilent(false);
                c_.setDelayMs(120);
                return TVQ_SendString(id_, "?echo l\r", reply, 63, 1, 40);
            case 'W':  // a setting read after in vain: it asked for nothing
                c_.setSilent(true);
                return TVQ_SendString(id_, "!pos 1 2\r", reply, 63, 1, 50);
            case 'R':  // a read without a command, as the terminal's reader makes
                c_.setSilent(true);
                return TVQ_SendString(id_, nullptr, reply, 63, 1, 50);
            case 'X':  // the controller restarts and says nothing meanwhile
                c_.setSilent(true);
                return TVQ_SendString(id_, "\rreset\r", nullptr, 0, 0, 150);
            case 'Q':  // the controller is switched to the foreign set
                c_.setSilent(true);
                return TVQ_SendString(id_, "\r!ipreter 2\r", nullptr, 0, 0, 150);
            default:
                ADD_FAILURE() << "no step " << step;
                return -1;
        }
    }

    std::string Log() const {
        std::stringstream text;
        text << std::ifstream(dir_ / "Morva_DLL.log").rdbuf();
        return text.str();
    }

    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    Controller c_;
    const bool tcp_;
};

std::string TransportName(Controller::Transport transport) {
    return transport == Controller::Transport::Tcp ? "Tcp" : "Serial";
}

const auto kTransports = testing::Values(Controller::Transport::Pty, Controller::Transport::Tcp);

class Silence : public SilenceOn, public testing::WithParamInterface<Controller::Transport> {
  protected:
    Silence() : SilenceOn(GetParam()) {}
};

TEST_P(Silence, ThreeUnansweredCallsInARowLoseTheLinkUntilTheNextConnect) {
    EXPECT_EQ(State(), MORVA_LINK_CLOSED);
    Connect();
    EXPECT_EQ(State(), MORVA_LINK_UP);
    EXPECT_EQ(Step('S'), MORVA_ERR_TIMEOUT);
    EXPECT_EQ(Step('S'), MORVA_ERR_TIMEOUT);
    EXPECT_EQ(State(), MORVA_LINK_UP);
    EXPECT_EQ(Step('S'), MORVA_ERR_COMM);
    EXPECT_EQ(State(), MORVA_LINK_LOST);

    // Every later call ends at once, even with the controller answering again.
    const auto start = Clock::now();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Step('A'), MORVA_ERR_SEND);
    EXPECT_LT(msSince(start), 1000);
    const std::string log = Log();
    EXPECT_EQ(Count(log, "link lost: the controller does not answer"), 1) << log;

    Connect();
    EXPECT_EQ(State(), MORVA_LINK_UP);
    EXPECT_EQ(Step('A'), 0);
    TVQ_Disconnect(id_);
    EXPECT_EQ(State(), MORVA_LINK_CLOSED);
}

// However the waits fall, the link counts as lost only once at least three questions in a
// row went unanswered over at least 3.5 s without a byte: quick questions lose it no
// sooner, and the usual query time-out loses a controller silent for good with the fourth
// call, about 3.5 s after the first question.
TEST_P(Silence, TheLinkIsLostOnlyAfterTheSilenceOfAtLeastThreeAndAHalfSeconds) {
    for (const int waitMs : {50, MORVA_QUERY_TIMEOUT_MS}) {
        SCOPED_TRACE(waitMs);
        Connect();
        // Every reply of the connect has come before the controller falls silent.
        ASSERT_EQ(Step('A'), 0);
        c_.setSilent(true);
        const auto start = Clock::now();
        char reply[64] = {};
        int calls = 0;
        int r = MORVA_ERR_TIMEOUT;
        while (r == MORVA_ERR_TIMEOUT && calls < 12) {
            r = TVQ_SendString(id_, "?echo s\r", reply, 63, 1, waitMs);
            ++calls;
        }
        EXPECT_EQ(r, MORVA_ERR_COMM);
        EXPECT_EQ(State(), MORVA_LINK_LOST);
        EXPECT_GE(msSince(start), 3500);
        EXPECT_GE(calls, 4);
        if (waitMs == MORVA_QUERY_TIMEOUT_MS) {
            EXPECT_EQ(calls, 4);
        }
        TVQ_Disconnect(id_);
    }
}

struct Script {
    const char* name;
    const char* steps;
    // The step whose call finds the link lost (index into steps), -1 for none.
    int lostAt;
};

INSTANTIATE_TEST_SUITE_P(Transports, Silence, kTransports,
                         [](const testing::TestParamInfo<Controller::Transport>& info) {
                             return TransportName(info.param);
                         });

class SilenceScripts : public SilenceOn,
                       public testing::WithParamInterface<std::tuple<Controller::Transport, Script>> {
  protected:
    SilenceScripts() : SilenceOn(std::get<0>(GetParam())) {}
};

TEST_P(SilenceScripts, OnlyUnansweredQuestionsInARowCount) {
    const Script& script = std::get<1>(GetParam());
    Connect();
    const std::string steps = script.steps;
    for (int i = 0; i < static_cast<int>(steps.size()); ++i) {
        SCOPED_TRACE(std::string("step ") + std::to_string(i) + " '" + steps[i] + "'");
        const int result = Step(steps[static_cast<std::size_t>(i)]);
        if (i == script.lostAt) {
            EXPECT_EQ(result, MORVA_ERR_COMM);
            EXPECT_EQ(State(), MORVA_LINK_LOST);
            return;
        }
        EXPECT_NE(result, MORVA_ERR_COMM);
        EXPECT_NE(result, MORVA_ERR_SEND);
        EXPECT_EQ(State(), MORVA_LINK_UP);
    }
}

// The rules are the same on both transports; over TCP the script that tells a late reply
// from silence runs as well.
const auto kScripts = testing::Values(
    // A byte of reply in between starts the count again.
    Script{"AnswerInBetween", "SSASSS", 5},
    // A late reply is no silence: the next call hears it on its way.
    Script{"LateReplies", "LLLLA", -1},
    // A setting and a read without a command asked for nothing: they do not count (the
    // setting's read leaves the session to resynchronise: each query's call then waits 1 s).
    Script{"NothingAsked", "AWRSSSS", 6},
    // A restarting controller is silent until it is heard again.
    Script{"Restart", "XSSSASSS", 7},
    // The foreign set is not judged by silence.
    Script{"ForeignSet", "QSSSS", -1});

std::string ScriptName(const testing::TestParamInfo<std::tuple<Controller::Transport, Script>>& info) {
    return TransportName(std::get<0>(info.param)) + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Steps, SilenceScripts,
                         testing::Combine(testing::Values(Controller::Transport::Pty), kScripts), ScriptName);
INSTANTIATE_TEST_SUITE_P(TcpSteps, SilenceScripts,
                         testing::Combine(testing::Values(Controller::Transport::Tcp),
                                          testing::Values(Script{"LateReplies", "LLLLA", -1})),
                         ScriptName);

}  // namespace
