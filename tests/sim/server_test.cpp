/*
 * Runs the simulator server inside the test process and talks to it over a loopback socket or a
 * pseudo terminal, comparing the reply bytes exactly. A test fills in the server options, starts
 * the server, connects a client, sends commands that end in CR and reads until the expected number
 * of CRs has arrived, the peer has closed or the time is up. Beside the link, the tests call the
 * server object directly for its counters, journal, faults and control commands. The server is
 * declared before the client descriptors, so the client side closes first when a test ends.
 */
#include "sim/server.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "common/wait_bounds.h"
#include "platform/port_map.h"
#include "tcp_client.h"

namespace {

using namespace std::chrono_literals;

using simtest::Clock;
using simtest::connectTcp;
using simtest::Fd;
using simtest::readFor;
using simtest::readLines;
using simtest::ReadResult;
using simtest::send;

// How long a reply may take at most.
const auto kReply = std::chrono::milliseconds(waits::Exchange());

// The options come by value, so the port can be overwritten without touching the caller's copy.
// Port 0 lets the system pick a free port, and server->port() then tells which one, so tests
// running in parallel do not collide. The checks are EXPECT because the ASSERT macros return void
// and do not compile in a function that returns a value.
std::unique_ptr<sim::Server> startTcp(sim::ServerOptions o = {}) {
    o.port = 0;
    auto server = std::make_unique<sim::Server>(o);
    std::string error;
    EXPECT_TRUE(server->start(&error)) << error;
    EXPECT_GT(server->port(), 0);
    return server;
}

TEST(SimServer, TcpRoundTrip) {
    const auto server = startTcp();
    const Fd c(connectTcp(server->port()));
    ASSERT_GE(c.get(), 0);
    send(c.get(), "?err\r");
    EXPECT_EQ(readLines(c.get(), 1, kReply).data, "0\r");
    send(c.get(), "nn\r?readsn\r");
    // "nn" sends nothing back, so the one line read here belongs to ?readsn: nine characters and
    // the CR make ten.
    EXPECT_EQ(readLines(c.get(), 1, kReply).data.size(), 10u);
}

// One connection at a time: a newcomer is turned away and the connected client keeps
// its link; once that client has hung up the next one is taken at once.
TEST(SimServer, SecondClientIsRefusedWhileTheFirstKeepsItsLink) {
    const auto server = startTcp();
    const Fd first(connectTcp(server->port()));
    send(first.get(), "?err\r");
    EXPECT_EQ(readLines(first.get(), 1, kReply).data, "0\r");
    {
        const Fd second(connectTcp(server->port()));
        ASSERT_GE(second.get(), 0);
        send(second.get(), "?err\r");
        // The TCP connect itself succeeds, so the refusal shows only here: the read ends by a
        // close with no data, not by running out of time.
        const ReadResult refused = readLines(second.get(), 1, kReply);
        EXPECT_TRUE(refused.closed);
        EXPECT_EQ(refused.data, "");
    }
    send(first.get(), "?readsn\r");
    EXPECT_EQ(readLines(first.get(), 1, kReply).data.size(), 10u);
    ::shutdown(first.get(), SHUT_RDWR);
    // The first descriptor is still open at this point; the shutdown alone must tell the server
    // that its client has gone, and the newcomer must then be served within the normal reply time.
    const Fd third(connectTcp(server->port()));
    send(third.get(), "?err\r");
    EXPECT_EQ(readLines(third.get(), 1, kReply).data, "0\r");
}

TEST(SimServer, MotionStatusLineArrivesUnasked) {
    const auto server = startTcp();
    const Fd c(connectTcp(server->port()));
    // The command has no "?", yet a line comes back: the status line is sent by the controller on
    // its own, so a client must be ready for lines it did not ask for.
    send(c.get(), "mor x1.5\r");
    EXPECT_EQ(readLines(c.get(), 1, kReply).data, "@@@@.\r");
}

TEST(SimServer, SilentNeverAnswers) {
    sim::ServerOptions o;
    o.silent = true;
    const auto server = startTcp(o);
    const Fd c(connectTcp(server->port()));
    send(c.get(), "?err\r?version\r");
    // Silence can only be shown by waiting out the whole limit, so a short fixed time stands here
    // instead of kReply.
    EXPECT_EQ(readLines(c.get(), 1, 300ms).data, "");
}

TEST(SimServer, DelayHoldsEveryReply) {
    sim::ServerOptions o;
    o.delayMs = 300;
    const auto server = startTcp(o);
    const Fd c(connectTcp(server->port()));
    // The clock starts before the send, so a slow test thread can only lengthen the measured time
    // and the lower bound of 300 ms holds on a busy machine.
    const auto start = Clock::now();
    send(c.get(), "?err\r");
    EXPECT_EQ(readLines(c.get(), 1, kReply).data, "0\r");
    EXPECT_GE(Clock::now() - start, 300ms);
    // Held by the simulator itself, whenever the test's thread got to read it.
    EXPECT_GE(server->counters().replyTimeMax, 300ms);
}

TEST(SimServer, GarbageLineComesBeforeTheFirstReply) {
    sim::ServerOptions o;
    o.garbage = true;
    const auto server = startTcp(o);
    const Fd c(connectTcp(server->port()));
    send(c.get(), "?err\r");
    // Two lines are read for one question: the garbage up to the first CR, which may be anything
    // but "0", and then the true reply.
    const std::string out = readLines(c.get(), 2, kReply).data;
    const auto cr = out.find('\r');
    ASSERT_NE(cr, std::string::npos);
    EXPECT_NE(out.substr(0, cr), "0");
    EXPECT_EQ(out.substr(cr + 1), "0\r");
    // The second question gets a single clean line, so the garbage comes once and not before every
    // reply.
    send(c.get(), "?err\r");
    EXPECT_EQ(readLines(c.get(), 1, kReply).data, "0\r");
}

TEST(SimServer, DropAfterClosesTheConnection) {
    sim::ServerOptions o;
    o.dropAfter = 2;
    const auto server = startTcp(o);
    const Fd c(connectTcp(server->port()));
    send(c.get(), "?err\r");
    EXPECT_EQ(readLines(c.get(), 1, kReply).data, "0\r");
    // The first reply already counted as one, so of these two questions only the first is
    // answered; it is the second reply, and the link closes before the third.
    send(c.get(), "?err\r?err\r");
    const ReadResult r = readLines(c.get(), 2, kReply);
    EXPECT_EQ(r.data, "0\r");
    // With one line of two received, readLines goes on until it sees the close or its time is up.
    // The second read gives a late close another kReply to show.
    EXPECT_TRUE(r.closed || readLines(c.get(), 1, kReply).closed);
}

TEST(SimServer, RefusedKeywordsSetTheirError) {
    sim::ServerOptions o;
    o.refuse = {{"vel", 4}, {"save", 72}};
    const auto server = startTcp(o);
    const Fd c(connectTcp(server->port()));
    // A refused keyword sends no reply of its own and only sets the error, which the following
    // ?err fetches. Five commands therefore give three lines: 4 for vel, 72 for save, and the
    // value of accel, which is not on the list and answers as usual.
    send(c.get(), "?vel x\r?err\r!save\r?err\r?accel x\r");
    const std::string out = readLines(c.get(), 3, kReply).data;
    // Six characters cover "4", CR, "72", CR and the first digit of the acceleration, so the test
    // does not depend on the rest of that value.
    EXPECT_EQ(out.substr(0, 6), "4\r72\r0");
}

// Each kind of fault switched on and off again while one connection stays open.
TEST(SimServerFaults, EachKindSwitchesOnAndOffOnAnOpenConnection) {
    const auto server = startTcp();
    const Fd c(connectTcp(server->port()));
    ASSERT_GE(c.get(), 0);
    // Run between the faults, this proves two things: the last fault is really off, and no stray
    // bytes of the step before are left on the link, since they would come ahead of "10".
    auto normal = [&] {
        send(c.get(), "?vel x\r");
        EXPECT_EQ(readLines(c.get(), 1, kReply).data, "10\r");
    };
    normal();

    // The faulty write must not take effect either: normal() below still reads 10, not 3.
    ASSERT_TRUE(server->addFault("!vel:error=72"));
    send(c.get(), "!vel x 3\r?err\r");
    EXPECT_EQ(readLines(c.get(), 1, kReply).data, "72\r");
    server->clearFaults();
    normal();

    // The only line to arrive is the answer to ?err. It is "0", so a swallowed reply leaves no
    // error behind.
    ASSERT_TRUE(server->addFault("?vel:none"));
    send(c.get(), "?vel x\r?err\r");
    EXPECT_EQ(readLines(c.get(), 1, kReply).data, "0\r");
    server->clearFaults();
    normal();

    ASSERT_TRUE(server->addFault("?vel:late=300"));
    const auto start = Clock::now();
    send(c.get(), "?vel x\r");
    EXPECT_EQ(readLines(c.get(), 1, kReply).data, "10\r");
    EXPECT_GE(Clock::now() - start, 300ms);
    EXPECT_GE(server->counters().replyTimeMax, 300ms);
    server->clearFaults();
    normal();

    ASSERT_TRUE(server->addFault("?vel:garbage"));
    send(c.get(), "?vel x\r");
    EXPECT_EQ(readLines(c.get(), 2, kReply).data, std::string(sim::kGarbageLine) + "\r10\r");
    server->clearFaults();
    normal();

    // The cut reply has no CR, so readLines would wait in vain for its line end; the read stops at
    // three characters instead.
    ASSERT_TRUE(server->addFault("?vel:cut"));
    send(c.get(), "?vel x 3\r");
    EXPECT_EQ(simtest::readUntil(
                  c.get(), [](const std::string& d) { return d.size() >= 3; }, kReply)
                  .data,
              "10.");
    // The rest of the cut reply must not trickle in later, or it would stand in front of the next
    // answer.
    EXPECT_EQ(readFor(c.get(), 100ms), "");
    server->clearFaults();
    send(c.get(), "?vel x\r");
    EXPECT_EQ(readLines(c.get(), 1, kReply).data, "10\r");
}

TEST(SimServerFaults, LostLinkClosesTheConnectionAfterItsReply) {
    const auto server = startTcp();
    ASSERT_TRUE(server->addFault("?err:lost:once"));
    {
        const Fd c(connectTcp(server->port()));
        // Both commands go out in one write, but the link is lost after the first reply and the
        // second command is dropped with it: the new connection below reads the velocity as 10,
        // not 4.
        send(c.get(), "?err\r!vel x 4\r");
        const ReadResult r = readLines(c.get(), 2, kReply);
        EXPECT_EQ(r.data, "0\r");
        EXPECT_TRUE(r.closed);
    }
    const Fd again(connectTcp(server->port()));
    // The fault was given with "once", so the same question is answered here without losing the
    // link again.
    send(again.get(), "?err\r?vel x\r");
    EXPECT_EQ(readLines(again.get(), 2, kReply).data, "0\r10\r");
}

TEST(SimServer, JournalAndCountersSeeWhatCrossedTheLink) {
    const auto server = startTcp();
    const Fd c(connectTcp(server->port()));
    const std::string sent = "nn\r!vel x 3\r?vel x\r";
    send(c.get(), sent);
    // Waiting for the reply to the last command ensures that all three lines have been handled
    // before the journal and the counters are looked at.
    EXPECT_EQ(readLines(c.get(), 1, kReply).data, "3\r");
    const auto journal = server->journal();
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[0].line, "nn");
    EXPECT_EQ(journal[2].line, "?vel x");
    EXPECT_LE(journal[0].at, journal[2].at);
    const sim::Counters n = server->counters();
    // Input counts every byte including the CRs, here 3 + 9 + 7 = 19. Output is the two bytes of
    // "3" and CR, and it is one reply because the first two commands send nothing.
    EXPECT_EQ(n.bytesIn, static_cast<long long>(sent.size()));
    EXPECT_EQ(n.bytesOut, 2);
    EXPECT_EQ(n.replies, 1);
    EXPECT_LE(n.replyTimeMax, n.replyTimeTotal);
    server->clearCounters();
    server->clearJournal();
    EXPECT_EQ(server->counters().bytesIn, 0);
    EXPECT_TRUE(server->journal().empty());
    EXPECT_EQ(server->control("journal"), "ok\n");
}

// The controller's own time for a bus scan is its reply time, as for any late answer.
TEST(SimServer, ScanAnswerCountsAsTheReplyToItsQuestion) {
    const auto server = startTcp();
    const Fd c(connectTcp(server->port()));
    send(c.get(), "?etsscan\r");
    EXPECT_EQ(readLines(c.get(), 1, kReply).data, "1000\r");
    const sim::Counters n = server->counters();
    // The wait for the scan must appear in the reply time of this one question, neither as a
    // second reply nor as idle time.
    EXPECT_EQ(n.replies, 1);
    EXPECT_GE(n.replyTimeTotal, 300ms);
}

TEST(SimServer, ControlChannelListsTheParametersAndTakesFaultsWithBlanks) {
    const auto server = startTcp();
    const Fd c(connectTcp(server->port()));
    // Without an axis letter the values go to the axes in order, so "!vel 5 6" sets x to 5 and y
    // to 6, as the listing below shows.
    send(c.get(), "!gear y 2.5\r!vel 5 6\r!keyfunc 2 7 3\r");
    // The reply text of this fault holds a blank, so the control command must take everything
    // after "fault " as one fault and not split it into words.
    EXPECT_EQ(server->control("fault ?caldir:reply=1 0"), "ok\n");
    send(c.get(), "?caldir\r?gear y\r");
    EXPECT_EQ(readLines(c.get(), 2, 2000ms).data, "1 0\r2.5\r");
    const std::string params = server->control("params");
    // The list mixes values set above with ones never touched, such as "gear a 1", since the
    // listing gives all parameters and not only the changed ones.
    for (const char* line : {"gear y 2.5\n", "gear a 1\n", "vel x 5\n", "vel y 6\n", "keyfunc 2 7 3\n",
                             "resolution 4\n", "swact z 1 0 1\n", "adigintyp 11111\n"})
        EXPECT_NE(params.find(line), std::string::npos) << line;
    EXPECT_EQ(params.substr(params.size() - 3), "ok\n");
    EXPECT_EQ(server->control("fault clear"), "ok\n");
    EXPECT_EQ(server->control("faults"), "ok\n");
}

TEST(SimServer, OverLongLineIsDroppedWithError3) {
    const auto server = startTcp();
    const Fd c(connectTcp(server->port()));
    const std::string block(64 * 1024, 'x');
    // Sixteen blocks of 65,536 bytes make a line of 1,048,576 characters before the first CR ends
    // it. The server has to keep reading all the while, or these blocking writes would never
    // finish.
    for (int i = 0; i < 16; ++i) send(c.get(), block);
    send(c.get(), "\r?err\r?err\r");
    // The overlong line itself gets no reply. The first ?err reports 3 and clears it, so the
    // second gives 0.
    EXPECT_EQ(readLines(c.get(), 2, kReply).data, "3\r0\r");
    // The journal keeps just one character more than the limit: enough to show that the line was
    // too long without storing all of it.
    EXPECT_EQ(server->journal().front().line.size(), sim::kMaxLineLength + 1);
}

// Points the port map at a file in a temporary directory, so that the tests leave the user's own
// map alone. The process id in the directory name keeps test processes running at once apart.
class SimPty : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("sim-pty-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        ::setenv("KELVANE_PORT_MAP", (dir_ / "ports.map").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("KELVANE_PORT_MAP");
        // The test body has returned by now, so its server and descriptors are gone before the
        // directory is removed.
        std::filesystem::remove_all(dir_);
    }

    // Opens the device the port map gives for the name, at that baud rate.
    static int openPort(const std::string& com, speed_t speed) {
        const std::string dev = portmap::resolve(com);
        // O_NOCTTY keeps the device from becoming the controlling terminal of the test process.
        const int fd = ::open(dev.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0) return -1;
        // Raw mode is needed because a terminal in its default mode may echo input and turn CR
        // into a newline, which would spoil the CR-ended lines. The settings are read first so
        // that only the mode and the speed change.
        termios t{};
        ::tcgetattr(fd, &t);
        ::cfmakeraw(&t);
        ::cfsetispeed(&t, speed);
        ::cfsetospeed(&t, speed);
        ::tcsetattr(fd, TCSANOW, &t);
        return fd;
    }

    std::filesystem::path dir_;
};

TEST_F(SimPty, RoundTripThroughThePortMap) {
    sim::ServerOptions o;
    o.pty = "COM47";
    std::string device;
    {
        sim::Server server(o);
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        device = server.ptyDevice();
        EXPECT_EQ(portmap::resolve("COM47"), device);
        const Fd port(openPort("COM47", B57600));
        ASSERT_GE(port.get(), 0);
        send(port.get(), "?err\r");
        EXPECT_EQ(readLines(port.get(), 1, kReply).data, "0\r");
    }
    // The block has ended, closing first the port and then the server, and the map no longer leads
    // from the name to the old device.
    EXPECT_NE(portmap::resolve("COM47"), device);
}

TEST_F(SimPty, ClientAtAnotherBaudRateGetsNoAnswer) {
    sim::ServerOptions o;
    o.pty = "COM48";
    o.baud = 57600;
    sim::Server server(o);
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    {
        const Fd slow(openPort("COM48", B9600));
        send(slow.get(), "?err\r");
        EXPECT_EQ(readLines(slow.get(), 1, 300ms).data, "");
    }
    // The slow client has closed by now. The same device then serves a client at the right speed,
    // so a mismatch does no lasting harm to the server.
    const Fd right(openPort("COM48", B57600));
    send(right.get(), "?err\r");
    EXPECT_EQ(readLines(right.get(), 1, kReply).data, "0\r");
}

// A paced line as a serial line at 9600 baud: every byte takes ten bit times on its way
// to the controller and back. Both ways run at once, so the last reply comes no sooner
// than every byte sent and then its own bytes took; the counters hold the time of all.
TEST_F(SimPty, PacedLineTakesTenBitTimesAByteEachWay) {
    struct Case {
        const char* sent;
        const char* replies;
    };
    const Case cases[] = {
        {"?readsn\r", "2412C0457\r"},
        {"?err\r!vel x 3\r?vel x\r", "0\r3\r"},
    };
    sim::ServerOptions o;
    o.pty = "COM49";
    o.pace = 9600;
    sim::Server server(o);
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    const Fd port(openPort("COM49", B9600));
    ASSERT_GE(port.get(), 0);
    // Ten bits at 9600 baud take 1,041,666 ns after integer division. The exact comparison of
    // wireTime below holds only if the server rounds the time of one byte down in the same way.
    const std::chrono::nanoseconds byte(10'000'000'000LL / 9600);
    for (const Case& c : cases) {
        const std::string sent = c.sent;
        const std::string replies = c.replies;
        const long long bytes = static_cast<long long>(sent.size() + replies.size());
        // One server serves all the cases, so the counters start from zero for each.
        server.clearCounters();
        const auto start = Clock::now();
        send(port.get(), sent);
        const std::size_t lines = static_cast<std::size_t>(std::count(replies.begin(), replies.end(), '\r'));
        EXPECT_EQ(readLines(port.get(), lines, kReply).data, replies) << sent;
        // Finds the CR in front of the last reply; the search starts at size - 2 to skip the final
        // CR. For "0\r3\r" it finds index 1, so the last reply is 4 - 1 - 1 = 2 bytes long. A
        // single reply has no earlier CR and counts in full.
        const std::size_t before = replies.rfind('\r', replies.size() - 2);
        const std::size_t lastReply =
            before == std::string::npos ? replies.size() : replies.size() - before - 1;
        // Earlier replies may travel while commands are still being sent, so only the last one
        // adds to the time. The second case needs at least 21 + 2 = 23 byte times, about 24 ms,
        // while its wireTime covers all 25 bytes.
        EXPECT_GE(Clock::now() - start, byte * static_cast<long long>(sent.size() + lastReply)) << sent;
        const sim::Counters n = server.counters();
        EXPECT_EQ(n.bytesIn + n.bytesOut, bytes) << sent;
        EXPECT_EQ(n.wireTime, byte * bytes) << sent;
    }
}

TEST(SimServerStart, UnknownProfilePortOrFaultIsReported) {
    struct Case {
        const char* profile;
        int port;
        int controlPort;
        const char* fault;
        const char* reason;
    };
    // Each row has one wrong value among good ones, so the failure can only come from that value,
    // and the message must name it. 65536 is one above the highest port number.
    const Case cases[] = {
        {"no-such-controller", 0, -1, "", "no-such-controller"},
        {"workbay", 65536, -1, "", "65536"},
        {"workbay", 0, 70000, "", "70000"},
        {"workbay", 0, -1, "?vel:slow", "?vel:slow"},
    };
    for (const Case& c : cases) {
        sim::ServerOptions o;
        o.port = c.port;
        o.controlPort = c.controlPort;
        o.profile = c.profile;
        if (*c.fault) o.faults = {c.fault};
        sim::Server server(o);
        std::string error;
        EXPECT_FALSE(server.start(&error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

}  // namespace
