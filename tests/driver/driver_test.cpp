// The driver library against a stand-in controller that shows the exact bytes on the line
// and replies the simulator never gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "driver_session.h"
#include "fake_controller.h"
#include "morva_exports.h"

namespace {

using drivertest::Clock;
using drivertest::msSince;
using fake::Controller;

class Driver : public drivertest::DriverSession {
  protected:
    int connectTcp(Controller& c) {
        setenv("MORVA_TCP_PORT", std::to_string(c.port()).c_str(), 1);
        return TVQ_ConnectSimple(id_, 6, "127.0.0.1", 0, 0);
    }
    void mapPort(const char* com, const std::string& device) {
        std::ofstream(dir_ / "ports.map", std::ios::app) << com << '=' << device << '\n';
    }
};

// ---- Connecting ----

TEST_F(Driver, ConnectAcceptsEitherInstructionSet) {
    struct Case {
        const char* name;
        Controller::Handler handler;
    };
    const Case cases[] = {
        // The foreign set answers bare words only.
        {"quira",
         [](const std::string& l) { return l == "version" ? std::string("1.850\r") : std::string(); }},
        // A native controller that knows no bare "version".
        {"native", [](const std::string& l) { return l == "?ver" ? std::string("V1.0\r") : std::string(); }},
    };
    for (const auto& k : cases) {
        Controller c;
        c.setHandler(k.handler);
        EXPECT_EQ(connectTcp(c), 0) << k.name;
        TVQ_Disconnect(id_);
    }
}

TEST_F(Driver, GarbageIsNoAnswer) {
    // What a controller at another baud rate may seem to send.
    Controller c;
    c.setHandler([](const std::string&) { return std::string("\x7f\x15~\r#&\r"); });
    EXPECT_EQ(connectTcp(c), MORVA_ERR_TIMEOUT);
}

TEST_F(Driver, ConnectFailures) {
    {
        Controller gone;
        setenv("MORVA_TCP_PORT", std::to_string(gone.port()).c_str(), 1);
    }  // nobody listens on that port any more
    EXPECT_EQ(TVQ_ConnectSimple(id_, 6, "127.0.0.1", 0, 0), MORVA_ERR_OPEN);
    EXPECT_EQ(TVQ_ConnectSimple(id_, 6, "192.168.0.300", 0, 0), MORVA_ERR_RANGE);
    EXPECT_EQ(TVQ_ConnectSimple(id_, 2, "COM0", 57600, 0), MORVA_ERR_RANGE);
    EXPECT_EQ(TVQ_ConnectSimple(id_, 2, "COM256", 57600, 0), MORVA_ERR_RANGE);
    EXPECT_EQ(TVQ_ConnectSimple(id_, 2, "COM200", 57600, 0), MORVA_ERR_OPEN);  // no such device
}

// A MORVA_TCP_PORT that holds no port is refused as out of range, never replaced by the
// default port.
TEST_F(Driver, AnAddressWithATcpPortThatIsNoPortIsOutOfRange) {
    for (const char* value : {"abc", "70000", "0", "-1", "50023x"}) {
        setenv("MORVA_TCP_PORT", value, 1);
        EXPECT_EQ(TVQ_ConnectSimple(id_, 6, "127.0.0.1", 0, 0), MORVA_ERR_RANGE) << value;
    }
}

TEST_F(Driver, SerialPortNeedsTheControllersBaudRate) {
    Controller c(Controller::Transport::Pty, 57600);
    mapPort("COM12", c.ptyPath());
    EXPECT_EQ(TVQ_ConnectSimple(id_, 2, "COM12", 9600, 0), MORVA_ERR_TIMEOUT);
    EXPECT_EQ(TVQ_ConnectSimple(id_, 2, "\\\\.\\COM12", 57600, 0), 0);
    EXPECT_EQ(ask("?err\r"), "0");
    TVQ_Disconnect(id_);
    EXPECT_EQ(TVQ_ConnectSimple(id_, 1, "COM12", 57600, 0), 0);
    // The boot loader is opened without a question to the controller.
    c.setSilent(true);
    EXPECT_EQ(TVQ_ConnectSimple(id_, 5, "COM12", 115200, 0), 0);
}

TEST_F(Driver, MacroTransferModesNeedAnOpenConnection) {
    EXPECT_EQ(TVQ_ConnectSimple(id_, 101, "127.0.0.1", 0, 0), MORVA_ERR_NOT_CONNECTED);
    Controller c;
    ASSERT_EQ(connectTcp(c), 0);
    EXPECT_EQ(TVQ_ConnectSimple(id_, 101, "127.0.0.1", 0, 0), 0);
    EXPECT_EQ(TVQ_ConnectSimple(id_, 100, "127.0.0.1", 0, 0), 0);
    EXPECT_EQ(ask("?err\r"), "0");
}

// ---- The command channel ----

class Channel : public Driver {
  protected:
    void SetUp() override {
        Driver::SetUp();
        c_.setHandler([](const std::string& line) -> std::string {
            if (line == "?three") return "first\rsecond\r\nthird\r";
            if (line == "?long") return "abcdefgh\r";
            if (line.rfind("?echo ", 0) == 0) return line.substr(6) + "\r";
            if (line == "?wait") return {};
            return fake::nativeReply(line);
        });
        ASSERT_EQ(connectTcp(c_), 0);
        c_.clearReceived();
    }
    Controller c_;
};

TEST_F(Channel, ReplyLinesQueueUntilRead) {
    EXPECT_EQ(ask("?three\r"), "first");
    EXPECT_EQ(ask(nullptr), "second");  // LF dropped, CR ends the line
    EXPECT_EQ(ask(""), "third");
    EXPECT_EQ(ask(nullptr, 50), "[4007]");
}

TEST_F(Channel, WaitForALineAndDiscardIt) {
    EXPECT_EQ(TVQ_SendString(id_, "?three\r", nullptr, 0, 1, 500), 0);
    EXPECT_EQ(TVQ_SendString(id_, "", nullptr, 0, 1, 500), 0);
    EXPECT_EQ(ask(nullptr), "third");
}

TEST_F(Channel, SendOnlyWritesTheCommandVerbatim) {
    EXPECT_EQ(TVQ_SendString(id_, "!moc x\r!moc y\r", nullptr, 0, 0, 0), 0);
    EXPECT_EQ(ask("?echo done\r"), "done");
    const auto lines = c_.received();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "!moc x");
    EXPECT_EQ(lines[1], "!moc y");
}

TEST_F(Channel, SendWithoutReadFlagStillFillsAGivenBuffer) {
    char reply[64] = "x";
    EXPECT_EQ(TVQ_SendString(id_, "?echo 1 0 1 1\r", reply, 63, 0, 250), 0);
    EXPECT_STREQ(reply, "1 0 1 1");
    EXPECT_EQ(TVQ_SendString(id_, "?wait\r", reply, 63, 0, 50), 0);
    EXPECT_STREQ(reply, "");
}

TEST_F(Channel, TimeOutIsMeasuredOnTheSteadyClock) {
    char reply[32] = "stale";
    const auto start = Clock::now();
    EXPECT_EQ(TVQ_SendString(id_, "?wait\r", reply, 31, 1, 200), MORVA_ERR_TIMEOUT);
    const auto elapsed = msSince(start);
    EXPECT_GE(elapsed, 190);
    EXPECT_LT(elapsed, 1500);
    EXPECT_STREQ(reply, "");
}

TEST_F(Channel, StopGetsThroughWhileACallWaits) {
    auto waiting = std::async(std::launch::async, [&] {
        char reply[32];
        return TVQ_SendString(id_, "?wait\r", reply, 31, 1, 10000);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = Clock::now();
    EXPECT_EQ(TVQ_StopAxes(id_), 0);
    EXPECT_LT(msSince(start), 200);
    for (int i = 0; i < 100 && c_.received().size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto lines = c_.received();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "!a");
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    TVQ_SetAbortFlag(id_);
    EXPECT_EQ(waiting.get(), MORVA_ERR_ABORTED);
}

TEST_F(Driver, DroppedSerialPortGivesErrorCodes) {
    auto c = std::make_unique<Controller>(Controller::Transport::Pty, 57600);
    mapPort("COM5", c->ptyPath());
    ASSERT_EQ(TVQ_ConnectSimple(id_, 2, "COM5", 57600, 0), 0);
    c->dropOnNextLine();
    EXPECT_EQ(ask("?err\r", 5000), "[4004]");
    EXPECT_EQ(ask("?err\r"), "[4008]");
}

TEST_F(Driver, CallsWithoutAConnection) {
    char reply[16];
    EXPECT_EQ(TVQ_SendString(id_, "?err\r", reply, 15, 1, 100), MORVA_ERR_NOT_CONNECTED);
    EXPECT_EQ(TVQ_SendString(9999, "?err\r", reply, 15, 1, 100), MORVA_ERR_NOT_CONNECTED);
    EXPECT_EQ(TVQ_StopAxes(id_), MORVA_ERR_NOT_CONNECTED);
    EXPECT_EQ(TVQ_FlushBuffer(id_, 0), MORVA_ERR_NOT_CONNECTED);
    EXPECT_EQ(TVQ_SetAbortFlag(id_), 0);
}

TEST_F(Driver, NeverCalledExportsAreNotSupported) {
    EXPECT_EQ(TVQ_Connect(id_), MORVA_ERR_UNSUPPORTED);
    EXPECT_EQ(TVQ_Ovra3_GetPosSingleAxis(id_), MORVA_ERR_UNSUPPORTED);
}

TEST_F(Driver, VersionTextCarriesTheVersionNumber) {
    char text[160] = {};
    ASSERT_EQ(TVQ_GetDLLVersionString(id_, text, 159), 0);
    const std::string s = text;
    const auto at = s.find("Version ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_GE(std::stod(s.substr(at + 8)), 1.5449);
    ASSERT_NE(s.find("DLL Version"), std::string::npos);
    char small[8];
    ASSERT_EQ(TVQ_GetDLLVersionString(id_, small, 8), 0);
    EXPECT_EQ(std::string(small), s.substr(0, 7));
}

// ---- Typed exports ----

class Typed : public Driver {
  protected:
    void SetUp() override {
        Driver::SetUp();
        c_.setHandler([this](const std::string& line) -> std::string {
            if (line == "?det") return "32\r";  // two axes
            // X reads 100 encoder counts beside its motor position, Y 200.
            if (line == "?pos x") return encpos_[0] ? "101.5\r" : "1.5\r";
            if (line == "?pos y") return encpos_[1] ? "197.75\r" : "-2.25\r";
            if (line == "?encpos -1")
                return std::to_string(encpos_[0]) + " " + std::to_string(encpos_[1]) + "\r";
            if (line.rfind("!encpos ", 0) == 0) encpos_[line[8] - 'x'] = line[10] - '0';
            if (line == "?err") return std::to_string(error_.load()) + "\r";
            if (line == "?statusaxis") return polls_++ < 2 ? "MM@@.-\r" : "@@@@.-\r";
            if (line == "?pa") return "1\r";
            if (line == "?autostatus" && linesUnanswered_) return "";
            return fake::nativeReply(line);
        });
        ASSERT_EQ(connectTcp(c_), 0);
        c_.clearReceived();
    }
    std::atomic<int> error_{0};
    std::atomic<int> polls_{0};
    std::atomic<bool> linesUnanswered_{false};
    std::atomic<int> encpos_[2] = {0, 0};
    Controller c_;
};

TEST_F(Typed, PositionsOfTheExistingAxes) {
    double v[4] = {9, 9, 9, 9};
    ASSERT_EQ(TVQ_GetPos(id_, &v[0], &v[1], &v[2], &v[3]), 0);
    EXPECT_DOUBLE_EQ(v[0], 1.5);
    EXPECT_DOUBLE_EQ(v[1], -2.25);
    EXPECT_DOUBLE_EQ(v[2], 0);
    EXPECT_DOUBLE_EQ(v[3], 0);
}

TEST_F(Typed, EncoderOrMotorPositionsAsAskedLeavingTheModesAsTheyWere) {
    encpos_[0] = 1;
    double v[4] = {9, 9, 9, 9};
    ASSERT_EQ(TVQ_GetPosEx(id_, &v[0], &v[1], &v[2], &v[3], 1), 0);
    EXPECT_DOUBLE_EQ(v[0], 101.5);
    EXPECT_DOUBLE_EQ(v[1], 197.75);
    EXPECT_DOUBLE_EQ(v[2], 0);
    ASSERT_EQ(TVQ_GetPosEx(id_, &v[0], &v[1], &v[2], &v[3], 0), 0);
    EXPECT_DOUBLE_EQ(v[0], 1.5);
    EXPECT_DOUBLE_EQ(v[1], -2.25);
    EXPECT_EQ(encpos_[0], 1);
    EXPECT_EQ(encpos_[1], 0);
    const std::vector<std::string> expected = {"?encpos -1",  "?pos x",     "!encpos y 1", "?pos y",
                                               "!encpos y 0", "?encpos -1", "!encpos x 0", "?pos x",
                                               "!encpos x 1", "?pos y"};
    EXPECT_EQ(c_.received(), expected);
}

TEST_F(Typed, AutomaticStatusLinesDoNotDisturbReplies) {
    c_.push("@@@@.\r");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int on = -1;
    ASSERT_EQ(TVQ_GetPowerAmplifier(id_, &on), 0);
    EXPECT_EQ(on, 1);
    c_.push("@@@@.\rleft\r");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(TVQ_GetAutoStatus(id_, nullptr), 0);
    EXPECT_EQ(ask(nullptr, 100), "left");
    char line[16] = {};
    EXPECT_EQ(TVQ_ReceiveLine(id_, MORVA_LINE_STATUS, line, 15, 0), MORVA_ERR_TIMEOUT);
}

TEST_F(Typed, SettingsAreJudgedByTheErrorRegister) {
    EXPECT_EQ(TVQ_SetPitch(id_, 1.5, 2, 3, 4), 0);
    error_ = 5;
    EXPECT_EQ(TVQ_SetVel(id_, 2.5, 3, 1, 1), 5);
    const auto lines = c_.received();
    const std::vector<std::string> expected = {"!pitch x 1.5", "!pitch y 2", "?err", "!vel 2.5 3", "?err"};
    EXPECT_EQ(lines, expected);
}

// A waited move on a session that does not know the controller's automatic status lines
// asks for them before its command (after it, a controller that holds its input while it
// moves would answer nothing); the next one knows them.
TEST_F(Typed, MoveWithWaitReturnsAfterTheMove) {
    EXPECT_EQ(TVQ_MoveAbsSingleAxis(id_, 1, 12.5, 1), 0);
    EXPECT_EQ(polls_.load(), 3);
    auto lines = c_.received();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "?autostatus");
    EXPECT_EQ(lines[1], "!moa x 12.5");
    EXPECT_EQ(lines.back(), "?err");
    c_.clearReceived();
    EXPECT_EQ(TVQ_MoveAbsSingleAxis(id_, 1, 10, 1), 0);
    lines = c_.received();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "!moa x 10");
    EXPECT_EQ(lines.back(), "?err");
}

// A controller that leaves that question unanswered is asked once until something may have
// changed its lines ("!autostatus", a restart): each question costs its wait, and one the
// controller refuses leaves an error in its register. Its moves are waited for all the same.
TEST_F(Typed, AControllerThatLeavesTheLinesUnansweredIsAskedOnce) {
    linesUnanswered_ = true;
    const auto asked = [this] {
        const auto lines = c_.received();
        return std::count(lines.begin(), lines.end(), "?autostatus");
    };
    EXPECT_EQ(TVQ_MoveAbsSingleAxis(id_, 1, 12.5, 1), 0);
    EXPECT_EQ(TVQ_MoveAbsSingleAxis(id_, 1, 10, 1), 0);
    EXPECT_EQ(asked(), 1);
    ASSERT_EQ(TVQ_SendString(id_, "!autostatus 1\rreset\r", nullptr, 0, 0, 0), 0);
    EXPECT_EQ(TVQ_MoveAbsSingleAxis(id_, 1, 12.5, 1), 0);
    EXPECT_EQ(asked(), 2);
    EXPECT_EQ(c_.received().back(), "?err");
}

// The session follows the lines by what it sends, a value read as the controller reads it,
// and by the answer to "?autostatus" asked alone: a waited move after a switch in any
// spelling, or after that answer, asks nothing. After a value the controller refuses, a
// restart (it takes its stored value back) or a switch inside a macro definition (carried
// out only where the controller refused the start) it asks. Each case after a new connect.
TEST_F(Typed, AWaitedMoveAsksForTheLinesOnlyWhereWhatWasSentLeavesThemUnknown) {
    const struct {
        const char* sent;
        bool read;
        bool asks;
    } cases[] = {
        {"!autostatus 1\r", false, false},
        {"!autostatus 01\r", false, false},
        {"!AUTOSTATUS +0\r", false, false},
        {"!autostatus 1.0\r", false, false},
        {"?autostatus\r", true, false},
        {"", false, true},
        {"!autostatus 2\r", false, true},
        {"!autostatus 1 0\r", false, true},
        {"!autostatus 1\rreset\r", false, true},
        {"!autostatus 1\rmstart 3\r!autostatus 0\rmend\r", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        ASSERT_EQ(connectTcp(c_), 0);
        char reply[32] = {};
        ASSERT_EQ(TVQ_SendString(id_, c.sent, c.read ? reply : nullptr, c.read ? 31 : 0, c.read, 500), 0);
        c_.clearReceived();
        EXPECT_EQ(TVQ_MoveAbsSingleAxis(id_, 1, 12.5, 1), 0);
        // The lines sent unread may reach the controller after the list was cleared.
        const auto lines = c_.received();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "?autostatus"), c.asks ? 1 : 0);
        EXPECT_EQ(lines.back(), "?err");
    }
}

TEST_F(Typed, AxisOutOfRange) {
    double p = 0;
    EXPECT_EQ(TVQ_GetPosSingleAxis(id_, 0, &p), MORVA_ERR_RANGE);
    EXPECT_EQ(TVQ_MoveAbsSingleAxis(id_, 5, 1.0, 0), MORVA_ERR_RANGE);
}

}  // namespace
