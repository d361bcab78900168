// The driver library against the simulated controller, over TCP and a pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "common/wait_bounds.h"
#include "driver_session.h"
#include "morva_exports.h"
#include "platform/port_map.h"
#include "sim/server.h"

namespace {

using drivertest::Clock;
using drivertest::msSince;

class Sim : public drivertest::DriverSession {
  protected:
    void TearDown() override {
        TVQ_Disconnect(id_);
        server_.reset();
        DriverSession::TearDown();
    }

    void serve(sim::ServerOptions options) {
        server_ = std::make_unique<sim::Server>(std::move(options));
        std::string error;
        ASSERT_TRUE(server_->start(&error)) << error;
        if (server_->port() > 0) setenv("MORVA_TCP_PORT", std::to_string(server_->port()).c_str(), 1);
    }
    static sim::ServerOptions tcp(const std::string& profile = "workbay") {
        sim::ServerOptions o;
        o.profile = profile;
        o.port = 0;
        return o;
    }
    int connectTcp() { return TVQ_ConnectSimple(id_, 6, "127.0.0.1", 0, 0); }
    void connected(sim::ServerOptions options = tcp()) {
        serve(std::move(options));
        ASSERT_EQ(connectTcp(), 0);
    }
    std::future<int> waitInBackground(const char* command, int timeoutMs) {
        return std::async(std::launch::async, [=, this] {
            char reply[64];
            return TVQ_SendString(id_, command, reply, 63, 1, timeoutMs);
        });
    }

    // The lines the controller received since the journal was cleared.
    std::vector<std::string> received() {
        std::vector<std::string> lines;
        for (const sim::JournalEntry& entry : server_->journal()) lines.push_back(entry.line);
        return lines;
    }
    // X at 5 in the controller: the answer a question for X's position gets.
    std::string xAtFive() {
        EXPECT_EQ(TVQ_SendString(id_, "!pos 5 0 0 0\r", nullptr, 0, 0, 0), 0);
        const std::string x = ask("?pos x\r");
        EXPECT_NE(x.front(), '[');
        return x;
    }

    std::unique_ptr<sim::Server> server_;
};

// ---- Connecting ----

TEST_F(Sim, ConnectsToEveryKindOfController) {
    // The foreign instruction set and the older family answer too.
    for (const char* profile : {"workbay", "workbay-quira", "vorix"}) {
        serve(tcp(profile));
        EXPECT_EQ(connectTcp(), 0) << profile;
        TVQ_Disconnect(id_);
    }
}

TEST_F(Sim, SilentControllerIsNoConnection) {
    auto options = tcp();
    options.silent = true;
    serve(options);
    const auto start = Clock::now();
    EXPECT_EQ(connectTcp(), MORVA_ERR_TIMEOUT);
    EXPECT_LT(msSince(start), 3000);
    EXPECT_EQ(ask("?err\r"), "[4006]");
}

TEST_F(Sim, SerialPortAtTheRightBaudRateOnly) {
    sim::ServerOptions options;
    options.pty = "COM7";
    options.baud = 57600;
    serve(options);
    EXPECT_EQ(TVQ_ConnectSimple(id_, 2, "COM7", 9600, 0), MORVA_ERR_TIMEOUT);
    EXPECT_EQ(TVQ_ConnectSimple(id_, 2, "COM7", 57600, 0), 0);
    EXPECT_EQ(ask("?err\r"), "0");
}

// A pseudo-terminal keeps what the controller sent while nobody had the port open; a
// serial port holds nothing from before it was opened, so the connect's questions get
// their own answers: the three axes of a U2 from "?det".
TEST_F(Sim, SerialPortHoldsNothingFromBeforeItWasOpened) {
    sim::ServerOptions options = tcp("u2");
    options.port = -1;
    options.pty = "COM7";
    serve(options);
    ASSERT_EQ(TVQ_ConnectSimple(id_, 2, "COM7", 57600, 0), 0);
    ASSERT_EQ(TVQ_Disconnect(id_), 0);
    server_->pushLine("0 0 0 0");
    // The line waits in the port.
    const int port = ::open(server_->ptyDevice().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(port, 0);
    int waiting = 0;
    const auto start = Clock::now();
    while ((::ioctl(port, FIONREAD, &waiting) != 0 || waiting < 8) && msSince(start) < waits::Exchange())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::close(port);
    ASSERT_EQ(waiting, 8);
    ASSERT_EQ(TVQ_ConnectSimple(id_, 2, "COM7", 57600, 0), 0);
    server_->clearJournal();
    EXPECT_EQ(TVQ_SetVel(id_, 1, 2, 3, 4), 0);
    ASSERT_FALSE(server_->journal().empty());
    EXPECT_EQ(server_->journal().front().line, "!vel 1 2 3");
}

// A serial port is held by one session at a time, root's too, whatever name leads to its
// device: another is refused before it changes anything of the line (the holder's rate
// stays, which the simulator answers alone), the trial open the program makes of a port
// says so as well, and the holder opens its port anew as often as it likes (the boot
// loader's link and back, as the firmware update does).
TEST_F(Sim, ASerialPortIsHeldByOneSessionAlone) {
    sim::ServerOptions options;
    options.pty = "COM7";
    options.baud = 57600;
    serve(options);
    const std::string device = server_->ptyDevice();
    const std::string link = (dir_ / "usb-Adapter_Serial-if00-port0").string();
    std::filesystem::create_symlink(device, link);
    std::ofstream(dir_ / "ports.map", std::ios::app) << "COM8=" << link << "\n";
    int other = 0;
    ASSERT_EQ(TVQ_CreateVRXID(&other), 0);
    ASSERT_EQ(TVQ_ConnectSimple(id_, 2, "COM7", 57600, 0), 0);
    for (const char* name : {"COM7", "COM8", "\\\\.\\COM7"}) {
        for (const int type : {2, 5})
            EXPECT_EQ(TVQ_ConnectSimple(other, type, name, 9600, 0), MORVA_ERR_OPEN) << name;
    }
    for (const std::string& path : {device, link}) EXPECT_EQ(portmap::trialOpen(path), EBUSY) << path;
    EXPECT_EQ(ask("?err\r"), "0");
    EXPECT_EQ(TVQ_ConnectSimple(id_, 5, "COM7", 57600, 0), 0);
    EXPECT_EQ(TVQ_ConnectSimple(id_, 2, "COM8", 57600, 0), 0);
    EXPECT_EQ(ask("?err\r"), "0");
    // Free again once its holder let it go, for anyone.
    TVQ_Disconnect(id_);
    EXPECT_EQ(portmap::trialOpen(link), 0);
    EXPECT_EQ(TVQ_ConnectSimple(other, 2, "COM8", 57600, 0), 0);
    EXPECT_EQ(TVQ_ConnectSimple(id_, 2, "COM7", 57600, 0), MORVA_ERR_OPEN);
    TVQ_FreeVRXID(other);
}

// Another program's lock on the device, as Linux serial programs take it, keeps the driver
// out; it goes with that program's process, also with one that was killed.
TEST_F(Sim, AnotherProgramsLockHoldsThePortUntilItsProcessEnds) {
    const char* tool = "/usr/bin/flock";
    if (::access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed";
    sim::ServerOptions options;
    options.pty = "COM7";
    serve(options);
    std::string device = server_->ptyDevice();
    std::vector<std::string> args = {"flock", "--exclusive", "--close", device, "sleep", "600"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // flock holds the lock while the command it runs lasts; the two in a group of their own.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t holder = -1;
    const int spawned = posix_spawn(&holder, tool, nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    ASSERT_EQ(spawned, 0);
    const auto start = Clock::now();
    while (portmap::trialOpen(device) != EBUSY && msSince(start) < waits::Exchange())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(TVQ_ConnectSimple(id_, 2, "COM7", 57600, 0), MORVA_ERR_OPEN);
    ::kill(-holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // The command flock started shares the lock until it closes it, and may end a moment
    // after flock.
    const auto killed = Clock::now();
    while (portmap::trialOpen(device) != 0 && msSince(killed) < waits::Exchange())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(TVQ_ConnectSimple(id_, 2, "COM7", 57600, 0), 0);
}

TEST_F(Sim, MissingSerialPort) {
    std::ofstream(dir_ / "ports.map") << "COM9=" << (dir_ / "no-such-tty").string() << "\n";
    EXPECT_EQ(TVQ_ConnectSimple(id_, 2, "COM9", 57600, 0), MORVA_ERR_OPEN);
}

// ---- The command channel ----

TEST_F(Sim, RepliesQueueUntilReadOrFlushed) {
    connected();
    EXPECT_EQ(ask("?err\r?dim x\r?axis x\r?err\r"), "0");
    EXPECT_EQ(ask(nullptr), "2");
    EXPECT_EQ(ask(""), "1");
    EXPECT_EQ(TVQ_FlushBuffer(id_, 0), 0);
    EXPECT_EQ(ask(nullptr, 100), "[4007]");
    EXPECT_EQ(ask("?err\r"), "0");
}

TEST_F(Sim, UnansweredQueryTimesOut) {
    connected();
    const auto start = Clock::now();
    EXPECT_EQ(ask("?nosuchkeyword\r", 300), "[4007]");
    EXPECT_GE(msSince(start), 290);
    EXPECT_EQ(ask("?err\r"), "4");  // unknown keyword
}

TEST_F(Sim, AbortEndsAWaitingCallAtOnce) {
    connected();
    auto waiting = waitInBackground("?nosuchkeyword\r", 20000);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = Clock::now();
    EXPECT_EQ(TVQ_SetAbortFlag(id_), 0);
    EXPECT_EQ(waiting.get(), MORVA_ERR_ABORTED);
    EXPECT_LT(msSince(start), 500);
    EXPECT_EQ(ask("?err\r"), "4");
}

TEST_F(Sim, StopGetsThroughWhileACallWaitsForTheEndOfAMove) {
    connected();
    // Without automatic status the controller holds the "?err" until the move ends.
    ASSERT_EQ(TVQ_SendString(id_, "!autostatus 0\r!moa x 50\r", nullptr, 0, 0, 0), 0);
    auto waiting = waitInBackground("?err\r", 60000);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(waiting.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    const auto start = Clock::now();
    EXPECT_EQ(TVQ_StopAxes(id_), 0);
    EXPECT_LT(msSince(start), 100);
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(waiting.get(), 0);
    double x = 0;
    ASSERT_EQ(TVQ_GetPosSingleAxis(id_, 1, &x), 0);
    EXPECT_LT(x, 50);
}

TEST_F(Sim, DroppedConnectionGivesErrorCodesWithoutHanging) {
    auto options = tcp();
    options.dropAfter = 3;  // the connect asks two questions
    connected(options);
    EXPECT_EQ(ask("?err\r"), "0");
    const auto start = Clock::now();
    EXPECT_EQ(ask("?err\r", 5000), "[4004]");
    EXPECT_LT(msSince(start), 1000);
    EXPECT_EQ(ask("?err\r"), "[4008]");
    EXPECT_EQ(TVQ_StopAxes(id_), MORVA_ERR_SEND);
    double x = 0;
    EXPECT_EQ(TVQ_GetPosSingleAxis(id_, 1, &x), MORVA_ERR_SEND);
    EXPECT_EQ(TVQ_Disconnect(id_), 0);
    EXPECT_EQ(ask("?err\r"), "[4006]");
}

TEST_F(Sim, ReplyIsCutToTheBufferSize) {
    connected();
    char reply[16] = {};
    ASSERT_EQ(TVQ_SendString(id_, "?version\r", reply, 8, 1, 500), 0);
    EXPECT_EQ(std::string(reply), "MORVA-W");
}

// ---- Typed exports ----

TEST_F(Sim, SettingsReadBackAndRefusalsComeBackAsErrorNumbers) {
    connected();
    EXPECT_EQ(TVQ_SetPitch(id_, 2, 2.5, 3, 4), 0);
    double p[4] = {};
    ASSERT_EQ(TVQ_GetPitch(id_, &p[0], &p[1], &p[2], &p[3]), 0);
    EXPECT_DOUBLE_EQ(p[1], 2.5);
    EXPECT_DOUBLE_EQ(p[3], 4);
    EXPECT_EQ(TVQ_SetAxisDirection(id_, 1, 0, 1, 0), 0);
    int d[4] = {};
    ASSERT_EQ(TVQ_GetAxisDirection(id_, &d[0], &d[1], &d[2], &d[3]), 0);
    EXPECT_EQ(d[0], 1);
    EXPECT_EQ(d[1], 0);
    EXPECT_EQ(TVQ_SetAxisDirection(id_, 7, 0, 0, 0), 5);  // number outside range
    int e = -1;
    ASSERT_EQ(TVQ_GetError(id_, &e), 0);
    EXPECT_EQ(e, 0);  // the refusal was read with the setting
}

// A typed read takes a reply that holds its numbers and nothing else, blanks at its end
// aside: a value with text behind it or in front, or cut inside, is no answer (4004, nothing
// delivered) and puts the session out of step, so that the next read gets the controller's
// own value. A read of more values than it needs takes the ones it reads ("?trigs" answers
// three). The joystick's mode and the error register are the integer the reply begins with.
// "7 junk" used to be read as 7. A number is a finite decimal number, and one an int export
// delivers an integer within the range of int: "nan", "inf", "0x1F" or "1e400", and "2.6" or
// "4294967296" for an int, spoil the reply as text does ("nan" used to be read as 0, "2.6" as
// 3, "4294967296" wrapped). Blanks, a tab, a "+" and the decimals the controller writes are
// taken, beside them.
struct TypedRead {
    const char* fault;
    // The export's result and what it delivered, as text.
    std::function<std::pair<int, std::string>(int id)> read;
    // What the controller holds, read whole.
    const char* whole;
    // What the read delivers with the reply of the fault, which is good; none: it is spoilt.
    const char* taken = nullptr;
};

TEST_F(Sim, ATypedReadTakesOnlyAReplyThatHoldsItsNumbersAlone) {
    connected();
    const auto text = [](double v) {
        std::ostringstream out;
        out << v;
        return out.str();
    };
    const auto one = [&](int (*call)(int, int, int*), int axis) {
        return [=](int id) {
            int v = -99;
            const int r = call(id, axis, &v);
            return std::make_pair(r, text(v));
        };
    };
    const auto four = [&](int (*call)(int, int*, int*, int*, int*)) {
        return [=](int id) {
            int v[4] = {-99, -99, -99, -99};
            const int r = call(id, &v[0], &v[1], &v[2], &v[3]);
            return std::make_pair(r, text(v[0]) + " " + text(v[1]));
        };
    };
    const auto single = [&](int (*call)(int, int*)) {
        return [=](int id) {
            int v = -99;
            const int r = call(id, &v);
            return std::make_pair(r, text(v));
        };
    };
    const auto positions = [&](int id) {
        double p[4] = {-99, -99, -99, -99};
        const int r = TVQ_GetPos(id, &p[0], &p[1], &p[2], &p[3]);
        return std::make_pair(r, text(p[0]) + " " + text(p[1]));
    };
    const auto limit = [&](int id) {
        double lower = -99, upper = -99;
        const int r = TVQ_GetLimit(id, 1, &lower, &upper);
        return std::make_pair(r, text(lower) + " " + text(upper));
    };
    const auto trigger = [&](int id) {
        int axis = -99, mode = -99, signal = -99;
        double distance = -99;
        const int r = TVQ_GetTriggerPar(id, &axis, &mode, &signal, &distance);
        return std::make_pair(r, text(signal) + " " + text(distance));
    };
    const auto joystick = [&](int id) {
        int on = -99, value = -99;
        const int r = TVQ_GetJoystick(id, &on, &value, nullptr, nullptr);
        return std::make_pair(r, text(on) + " " + text(value));
    };
    const auto error = [&](int id) {
        int e = -99;
        const int r = TVQ_GetError(id, &e);
        return std::make_pair(r, text(e));
    };
    ASSERT_EQ(ask("!limctr x 0\r!ctrcall 5\r!trigs 40 0 0\r!trigd 0\r?err\r"), "0");
    const TypedRead cases[] = {
        {"?limctr:reply=7 junk", one(TVQ_GetLimitControl, 1), "0"},
        {"?limctr:reply=junk 7", one(TVQ_GetLimitControl, 1), "0"},
        {"?encref@2:reply=1 x", four(TVQ_GetEncoderRefSignal), "0 0"},
        {"?ctr:reply=2e", four(TVQ_GetController), "0 0"},
        {"?ctrcall:reply=5 5x", single(TVQ_GetControllerCall), "5"},
        {"?enc:reply=1 1 1 1 junk", single(TVQ_GetEncoderActive), "0"},
        {"?pos:reply=12.5 junk", positions, "0 0"},
        {"?lim:reply=-5 5 junk", limit, "-1000 1000"},
        {"?lim:reply=-5", limit, "-1000 1000"},
        {"?trigd:reply=2.5e-", trigger, "40 0"},
        // The leading integer of the joystick's mode and the error register reads as before.
        {"?joy:reply=2 junk", joystick, "1 2", "1 2"},
        {"?err:reply=0 junk", error, "0", "0"},
        // Words that are no number of a reply, and numbers an int does not hold.
        {"?ctrcall:reply=nan", single(TVQ_GetControllerCall), "5"},
        {"?ctrcall:reply=inf", single(TVQ_GetControllerCall), "5"},
        {"?ctrcall:reply=2.6", single(TVQ_GetControllerCall), "5"},
        {"?ctrcall:reply=1e19", single(TVQ_GetControllerCall), "5"},
        {"?ctrcall:reply=4294967296", single(TVQ_GetControllerCall), "5"},
        {"?ctrt:reply=-inf", single(TVQ_GetControllerTimeout), "2000"},
        {"?joywin:reply=0x1F", single(TVQ_GetJoystickWindow), "14"},
        {"?limctr:reply=1e400", one(TVQ_GetLimitControl, 1), "0"},
        {"?ctr@2:reply=NaN", four(TVQ_GetController), "0 0"},
        {"?encref@2:reply=2147483648", four(TVQ_GetEncoderRefSignal), "0 0"},
        {"?enc:reply=1 nan 1 1", single(TVQ_GetEncoderActive), "0"},
        {"?pos:reply=nan", positions, "0 0"},
        {"?pos:reply=1e400", positions, "0 0"},
        {"?lim:reply=-inf 1000", limit, "-1000 1000"},
        {"?trigs:reply=40.5 0 0", trigger, "40 0"},
        {"?trigd:reply=infinity", trigger, "40 0"},
        {"?joy:reply=nan", joystick, "1 2"},
        {"?err:reply=2.6", error, "0"},
        // Good replies beside them: blanks, a tab, a sign, the decimals of an integer, a
        // negative value where the field holds one.
        {"?ctrcall:reply= +5.000\t", single(TVQ_GetControllerCall), "5", "5"},
        {"?ctrt:reply=\t2000 ", single(TVQ_GetControllerTimeout), "2000", "2000"},
        {"?encref@2:reply= 1.0 ", four(TVQ_GetEncoderRefSignal), "0 0", "0 1"},
        {"?pos:reply=\t-12.500000 ", positions, "0 0", "-12.5 0"},
        {"?lim:reply=-5 +5", limit, "-1000 1000", "-5 5"},
        {"?trigd:reply=2.5e-3", trigger, "40 0", "40 0.0025"},
        {"?joy:reply=+2", joystick, "1 2", "1 2"},
    };
    for (const TypedRead& c : cases) {
        SCOPED_TRACE(c.fault);
        const std::pair<int, std::string> whole = c.read(id_);
        ASSERT_EQ(whole, std::make_pair(0, std::string(c.whole)));
        ASSERT_TRUE(server_->addFault(std::string(c.fault) + ":once"));
        const std::pair<int, std::string> spoilt = c.read(id_);
        if (c.taken != nullptr) {
            EXPECT_EQ(spoilt, std::make_pair(0, std::string(c.taken)));
        } else {
            EXPECT_EQ(spoilt.first, MORVA_ERR_COMM) << spoilt.second;
        }
        EXPECT_EQ(c.read(id_), whole);
    }
}

TEST_F(Sim, RefusedKeywordReportsTheControllersError) {
    auto options = tcp();
    options.refuse["gear"] = 4;
    connected(options);
    EXPECT_EQ(TVQ_SetGear(id_, 1, 1, 1, 1), 4);
}

TEST_F(Sim, MoveWithWaitEndsAtTheTarget) {
    connected();
    ASSERT_EQ(TVQ_MoveAbsSingleAxis(id_, 2, 1.5, 1), 0);
    double y = 0;
    ASSERT_EQ(TVQ_GetPosSingleAxis(id_, 2, &y), 0);
    EXPECT_NEAR(y, 1.5, 1e-3);
    double p[4] = {};
    ASSERT_EQ(TVQ_GetPos(id_, &p[0], &p[1], &p[2], &p[3]), 0);
    EXPECT_NEAR(p[1], 1.5, 1e-3);
}

// A status reply lost on its way costs the waited move one read; once the controller has
// answered a status read during the move, reads that hear nothing at all count toward the
// lost link as any call, so a link that falls silent during the move ends the call with the
// lost link instead of a wait for the end of the motion's deadline.
struct StatusFault {
    const char* name;
    // Over a serial line, else TCP.
    bool serial;
    const char* fault;
    int result;
    int linkState;
};

TEST_F(Sim, AWaitedMoveGoesOnAfterALostStatusReplyAndEndsOnASilentLink) {
    const StatusFault cases[] = {
        {"one status reply lost", false, "?statusaxis@1:none:once", MORVA_OK, MORVA_LINK_UP},
        {"silent once a status read was answered", true, "?statusaxis@1:lost", MORVA_ERR_COMM,
         MORVA_LINK_LOST},
    };
    for (const StatusFault& c : cases) {
        SCOPED_TRACE(c.name);
        sim::ServerOptions options = tcp();
        if (c.serial) {
            options.port = -1;
            options.pty = "COM7";
        }
        options.faults = {c.fault};
        serve(options);
        ASSERT_EQ(c.serial ? TVQ_ConnectSimple(id_, 2, "COM7", 57600, 0) : connectTcp(), 0);
        const auto start = Clock::now();
        EXPECT_EQ(TVQ_MoveAbsSingleAxis(id_, 2, 1.5, 1), c.result);
        EXPECT_LT(msSince(start), waits::Exchange());
        int state = -1;
        ASSERT_EQ(TVQ_GetLinkState(id_, &state), 0);
        EXPECT_EQ(state, c.linkState);
        if (c.result == MORVA_OK) {
            double y = 0;
            ASSERT_EQ(TVQ_GetPosSingleAxis(id_, 2, &y), 0);
            EXPECT_NEAR(y, 1.5, 1e-3);
        }
        TVQ_Disconnect(id_);
        server_.reset();
    }
}

TEST_F(Sim, CalibrationMarksTheAxis) {
    connected();
    ASSERT_EQ(TVQ_CalibrateEx(id_, 1), 0);
    char limits[64] = {};
    ASSERT_EQ(TVQ_GetStatusLimit(id_, limits, 63), 0);
    EXPECT_EQ(limits[0], 'A');
    char status[40] = {};
    ASSERT_EQ(TVQ_GetStatus(id_, status, 39), 0);
    EXPECT_STREQ(status, "OK");
}

TEST_F(Sim, AmplifiersOffShowInTheStatusText) {
    connected();
    ASSERT_EQ(TVQ_SendString(id_, "!pa 0\r", nullptr, 0, 0, 0), 0);
    int on = -1;
    ASSERT_EQ(TVQ_GetPowerAmplifier(id_, &on), 0);
    EXPECT_EQ(on, 0);
    char status[40] = {};
    ASSERT_EQ(TVQ_GetStatus(id_, status, 39), 0);
    EXPECT_NE(std::string(status).find("ERR 29"), std::string::npos);
    EXPECT_EQ(TVQ_SetPowerAmplifier(id_, 1), 0);
    ASSERT_EQ(TVQ_GetStatus(id_, status, 39), 0);
    EXPECT_STREQ(status, "OK");
}

TEST_F(Sim, SnapshotPositionsByRow) {
    connected();
    ASSERT_EQ(TVQ_SendString(id_, "!snsa 0\r!snsa 1 1.5 2 3 4\r!snsa 2 5 6 7 8\r", nullptr, 0, 0, 0), 0);
    int count = 0;
    ASSERT_EQ(TVQ_GetSnapshotCount(id_, &count), 0);
    EXPECT_EQ(count, 2);
    double v[4] = {};
    ASSERT_EQ(TVQ_GetSnapshotPosArray(id_, 1, &v[0], &v[1], &v[2], &v[3]), 0);
    EXPECT_DOUBLE_EQ(v[0], 1.5);
    EXPECT_DOUBLE_EQ(v[3], 4);
}

TEST_F(Sim, TwoThreadsGetTheirOwnReplies) {
    connected();
    ASSERT_EQ(TVQ_SetPitch(id_, 2, 2, 2, 2), 0);
    ASSERT_EQ(TVQ_SetGear(id_, 3, 3, 3, 3), 0);
    auto reader = [&](bool pitch) {
        for (int i = 0; i < 50; ++i) {
            double v[4] = {};
            const int r = pitch ? TVQ_GetPitch(id_, &v[0], &v[1], &v[2], &v[3])
                                : TVQ_GetGear(id_, &v[0], &v[1], &v[2], &v[3]);
            if (r != 0 || v[3] != (pitch ? 2 : 3)) return false;
        }
        return true;
    };
    auto a = std::async(std::launch::async, reader, true);
    auto b = std::async(std::launch::async, reader, false);
    EXPECT_TRUE(a.get());
    EXPECT_TRUE(b.get());
}

// ---- Replies owed ----

// A start of a macro definition that the controller refuses opens none: the replies of the
// lines after it are counted or settled, and no question takes another's reply. A typing
// slip in the terminal, then a function key's list read by nobody, its reply late, a
// question, a reply lost and questions after it.
TEST_F(Sim, AStartTheControllerRefusesOpensNoDefinition) {
    const struct {
        const char* name;
        const char* fault;
        const char* lines;
    } cases[] = {
        {"a macro number above 8", nullptr, "mstart 12\r"},
        {"no macro number", nullptr, "mstart\r"},
        {"a controller without macros", "mstart:error=4", "mstart 3\r"},
        {"a controller without macros, the definition ended", "mstart:error=4", "mstart 3\rmend\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto options = tcp();
        if (c.fault != nullptr) options.faults = {c.fault};
        connected(options);
        const std::string x = xAtFive();
        ASSERT_TRUE(server_->addFault("?dim:late=300:once"));
        ASSERT_EQ(TVQ_SendString(id_, c.lines, nullptr, 0, 0, 150), 0);
        ASSERT_EQ(TVQ_SendString(id_, "?dim y\r", nullptr, 0, 0, 150), 0);
        EXPECT_EQ(ask("?pos x\r", 1000), x);
        ASSERT_TRUE(server_->addFault("?pos:none:once"));
        EXPECT_EQ(ask("?pos x\r"), "[4007]");
        for (int i = 0; i < 4; ++i) EXPECT_EQ(ask("?pos x\r", 2000), x);
        TVQ_Disconnect(id_);
        server_.reset();
    }
}

// While a macro definition is open no line of another call goes to the controller: the
// other call waits for the definition's end, and when that does not come in its time it
// ends without sending anything. The macro holds the definition's lines only.
TEST_F(Sim, NoLineOfAnotherCallEntersAMacroDefinition) {
    connected();
    const std::string x = xAtFive();
    server_->clearJournal();
    ASSERT_EQ(TVQ_SendString(id_, "mstart 3\r", nullptr, 0, 0, 150), 0);
    EXPECT_EQ(std::async(std::launch::async, [this] { return ask("?pos y\r", 300); }).get(), "[4007]");
    auto other = std::async(std::launch::async, [this] { return ask("?pos x\r", 3000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(TVQ_SendString(id_, "!vel x 5\r", nullptr, 0, 0, 150), 0);
    ASSERT_EQ(TVQ_SendString(id_, "?vel x\r", nullptr, 0, 0, 150), 0);
    ASSERT_EQ(TVQ_SendString(id_, "mend\r", nullptr, 0, 0, 150), 0);
    EXPECT_EQ(other.get(), x);
    const std::vector<std::string> definition = {"mstart 3", "!vel x 5", "?vel x", "mend"};
    const auto lines = received();
    ASSERT_GE(lines.size(), definition.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), definition);
    std::vector<std::string> listing = {ask("?mac 3\r", 1500)};
    while (listing.back() != "#" && listing.size() < 10) listing.push_back(ask(nullptr, 400));
    const std::vector<std::string> expected = {"!vel x 5", "?vel x", "#"};
    EXPECT_EQ(listing, expected);
}

// A controller busy for 3 s answers late: the link stays up, the calls meanwhile end
// unanswered, and once the replies came the session is in step, every answer its own.
TEST_F(Sim, AReplyThreeSecondsLateWhilePollingKeepsTheLink) {
    connected();
    const std::string x = xAtFive();
    ASSERT_TRUE(server_->addFault("?pos:late=3000:once"));
    int answered = 0;
    for (int call = 0; call < 40 && answered < 3; ++call) {
        const std::string reply = ask("?pos x\r", MORVA_QUERY_TIMEOUT_MS);
        if (reply != "[4007]") {
            EXPECT_EQ(reply, x);
            ++answered;
        }
        int state = -1;
        ASSERT_EQ(TVQ_GetLinkState(id_, &state), 0);
        ASSERT_EQ(state, MORVA_LINK_UP) << "call " << call;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(answered, 3);
}

// Steps the program gives a longer wait than the silence that loses a link: the stage
// memory's test asked every 250 ms up to 6 s, the error register asked every 500 ms up to
// 10 s after a correction store (the 0x2 family's road), a waited move on a controller that
// holds its input while it moves. A controller that answers within the step's time keeps
// its link and is in step after it; one silent for good is lost, but only once the step's
// time has passed. Such a step used to lose the link after about 3.5 s of it. The steps run
// side by side, each against a controller of its own.
struct LongStep {
    const char* name;
    // Sent before the step, then the fault switched on.
    const char* setup;
    const char* fault;
    // The step as the program makes it; its result, and the reply it ends with.
    std::function<int(int id, std::string& reply)> run;
    const char* reply;
    // The link after the step, and for one lost, how long after the step's start at least.
    int linkState;
    long long lostNotBeforeMs;
};

// Asks the question every pause until a reply comes or the deadline, as the program polls a
// step's end: the last call's result.
int Poll(int id, const char* question, int waitMs, long long deadlineMs, std::string& reply) {
    const auto start = Clock::now();
    int r = MORVA_ERR_TIMEOUT;
    while (msSince(start) < deadlineMs) {
        char line[64] = {};
        r = TVQ_SendString(id, question, line, 63, 1, waitMs);
        if (r == 0) {
            reply = line;
            return r;
        }
        if (r != MORVA_ERR_TIMEOUT) return r;
    }
    return r;
}

TEST_F(Sim, AStepsOwnLongerWaitIsNeverCutBySilence) {
    const auto stageTest = [](int id, std::string& reply) {
        return Poll(id, "!etstest 0 1\r", 250, 6000, reply);
    };
    const LongStep steps[] = {
        {"stage memory tested, answered 5 s late", "", "!etstest:late=5000:once", stageTest, "0",
         MORVA_LINK_UP, 0},
        {"correction store, its error answered 7 s late", "", "?err:late=7000:once",
         [](int id, std::string& reply) {
             if (TVQ_SendString(id, "!corrsave x 2 0\r", nullptr, 0, 0, 50) != 0) return -1;
             return Poll(id, "?err\r", 500, 10000, reply);
         },
         "0", MORVA_LINK_UP, 0},
        {"waited move, input held while it moves", "!autostatus 0\r", "",
         [](int id, std::string& reply) {
             const int r = TVQ_MoveAbsSingleAxis(id, 1, 50, 1);
             double x = 0;
             if (r == 0 && TVQ_GetPosSingleAxis(id, 1, &x) == 0) reply = std::to_string(std::lround(x));
             return r;
         },
         "50", MORVA_LINK_UP, 0},
        {"stage memory tested, silent for good", "", "!etstest:late=600000", stageTest, "", MORVA_LINK_LOST,
         6000},
    };
    struct Running {
        std::unique_ptr<sim::Server> server;
        int id = 0;
        std::future<std::tuple<int, std::string, int, long long, std::string>> done;
    };
    std::vector<Running> running;
    for (const LongStep& step : steps) {
        Running r;
        r.server = std::make_unique<sim::Server>(tcp());
        std::string error;
        ASSERT_TRUE(r.server->start(&error)) << error;
        setenv("MORVA_TCP_PORT", std::to_string(r.server->port()).c_str(), 1);
        ASSERT_EQ(TVQ_CreateVRXID(&r.id), 0);
        ASSERT_EQ(TVQ_ConnectSimple(r.id, 6, "127.0.0.1", 0, 0), 0);
        if (*step.setup != '\0') {
            ASSERT_EQ(TVQ_SendString(r.id, step.setup, nullptr, 0, 0, 50), 0);
        }
        char line[64] = {};
        ASSERT_EQ(TVQ_SendString(r.id, "?err\r", line, 63, 1, waits::Exchange()), 0);
        if (*step.fault != '\0') {
            ASSERT_TRUE(r.server->addFault(step.fault));
        }
        running.push_back(std::move(r));
    }
    // Every controller connected first: a connect reads the environment the loop above sets.
    for (std::size_t i = 0; i < running.size(); ++i) {
        running[i].done = std::async(std::launch::async, [&step = steps[i], id = running[i].id] {
            const auto start = Clock::now();
            std::string reply;
            int result = step.run(id, reply);
            // A link still up is in step: the next question gets its own answer. One lost is
            // found so by the questions after the step.
            long long lostAfterMs = -1;
            std::string next;
            for (int call = 0; call < 10 && lostAfterMs < 0 && next.empty(); ++call) {
                char line[64] = {};
                if (TVQ_SendString(id, "?dim x\r", line, 63, 1, 500) == 0) next = line;
                int state = -1;
                TVQ_GetLinkState(id, &state);
                if (state == MORVA_LINK_LOST) lostAfterMs = msSince(start);
            }
            int state = -1;
            TVQ_GetLinkState(id, &state);
            return std::make_tuple(result, reply, state, lostAfterMs, next);
        });
    }
    for (std::size_t i = 0; i < running.size(); ++i) {
        const LongStep& step = steps[i];
        SCOPED_TRACE(step.name);
        const auto [result, reply, state, lostAfterMs, next] = running[i].done.get();
        EXPECT_EQ(state, step.linkState);
        if (step.linkState == MORVA_LINK_UP) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(reply, step.reply);
            EXPECT_EQ(next, "2");
        } else {
            EXPECT_GE(lostAfterMs, step.lostNotBeforeMs);
        }
        TVQ_Disconnect(running[i].id);
        TVQ_FreeVRXID(running[i].id);
    }
}

// A move whose end the call waits for, by each export that waits, on a controller that
// falls silent for good as the move command goes out (a cable pulled, the power gone): with
// its automatic status lines on, as the program keeps them, it would answer the status reads
// while it moves, so its silence loses the link within seconds, as any controller's does.
// These used to wait out the move's whole 120 s. A controller that holds its input while it
// moves (lines off, switched off before this connect, so that the driver has to ask) keeps
// its link through a move of several seconds and ends it with its own answer; so does one
// whose answer to that question was lost, whose lines the driver then does not know. The
// cases run side by side over serial lines, each against a controller of its own.
struct WaitedMove {
    const char* name;
    // Sent first, after the connect before the test's.
    const char* setup;
    // The move, and what the controller shows of it afterwards.
    std::function<int(int id)> run;
    std::function<std::string(int id)> shows;
    const char* done;
};

struct WaitedMoveCase {
    const WaitedMove& move;
    // Automatic status lines off: the controller holds its input while it moves.
    bool held;
    const char* fault;
};

std::string PositionOf(int id, int axis) {
    double v = 0;
    return TVQ_GetPosSingleAxis(id, axis, &v) == 0 ? std::to_string(std::lround(v)) : "?";
}

// The calibration ('A') and range-measure ('D') flags of X.
std::string LimitFlagsOfX(int id) {
    char limits[64] = {};
    return TVQ_GetStatusLimit(id, limits, 63) == 0 ? std::string{limits[0], limits[4]} : "?";
}

TEST_F(Sim, AWaitedMoveIsGivenTheMovesTimeOnlyWhereTheControllerHoldsItsInput) {
    // Moves of 5 s and more: longer than the silence that loses a link.
    const auto xAt = [](int id) { return PositionOf(id, 1); };
    const auto xyAt = [](int id) { return PositionOf(id, 1) + " " + PositionOf(id, 2); };
    // X travels 10 mm/s uncalibrated; it seeks the switch 20 mm below for its calibration at
    // 4 mm/s, the one 80 mm above for its range measure at 10.
    const WaitedMove absolute{"absolute single axis", "",
                              [](int id) { return TVQ_MoveAbsSingleAxis(id, 1, 50, 1); }, xAt, "50"};
    const WaitedMove relative{"relative single axis", "",
                              [](int id) { return TVQ_MoveRelSingleAxis(id, 1, 50, 1); }, xAt, "50"};
    const WaitedMove twoAxes{"two axes at once", "",
                             [](int id) { return TVQ_MoveEx(id, 50, 60, 0, 0, 1, 1, 2); }, xyAt, "50 60"};
    const WaitedMove calibration{"calibration of X", "!secvel x 4\r",
                                 [](int id) { return TVQ_CalibrateEx(id, 1); }, LimitFlagsOfX, "A-"};
    const WaitedMove rangeMeasure{"range measure of X", "", [](int id) { return TVQ_RMeasureEx(id, 1); },
                                  LimitFlagsOfX, "-D"};
    const WaitedMoveCase cases[] = {
        {absolute, false, "!moa:lost"},
        {absolute, true, ""},
        {absolute, true, "?autostatus:none:once"},
        {relative, false, "!mor:lost"},
        {relative, true, ""},
        {twoAxes, false, "!mor:lost"},
        {twoAxes, true, ""},
        {calibration, false, "!cal:lost"},
        {calibration, true, ""},
        {rangeMeasure, false, "!rm:lost"},
        {rangeMeasure, true, ""},
    };

    struct Running {
        std::unique_ptr<sim::Server> server;
        int id = 0;
        std::string port;
        // The result, how long the call took, the link after it, what the controller shows and
        // the answer to the next question.
        std::future<std::tuple<int, long long, int, std::string, std::string>> done;
    };
    std::vector<Running> running;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const WaitedMoveCase& c = cases[i];
        SCOPED_TRACE(c.move.name);
        Running r;
        r.port = "COM" + std::to_string(11 + i);
        sim::ServerOptions options = tcp();
        options.port = -1;
        options.pty = r.port;
        r.server = std::make_unique<sim::Server>(options);
        std::string error;
        ASSERT_TRUE(r.server->start(&error)) << error;
        ASSERT_EQ(TVQ_CreateVRXID(&r.id), 0);
        ASSERT_EQ(TVQ_ConnectSimple(r.id, 2, r.port.c_str(), 57600, 0), 0);
        std::string setup = c.move.setup;
        if (c.held) setup += "!autostatus 0\r";
        ASSERT_EQ(TVQ_SendString(r.id, setup.c_str(), nullptr, 0, 0, 50), 0);
        char line[64] = {};
        ASSERT_EQ(TVQ_SendString(r.id, "?err\r", line, 63, 1, waits::Exchange()), 0);
        ASSERT_STREQ(line, "0");
        // A new connect: the driver knows nothing of the lines.
        ASSERT_EQ(TVQ_Disconnect(r.id), 0);
        ASSERT_EQ(TVQ_ConnectSimple(r.id, 2, r.port.c_str(), 57600, 0), 0);
        if (*c.fault != '\0') {
            ASSERT_TRUE(r.server->addFault(c.fault));
        }
        running.push_back(std::move(r));
    }
    for (std::size_t i = 0; i < running.size(); ++i) {
        running[i].done = std::async(std::launch::async, [&c = cases[i], id = running[i].id] {
            const auto start = Clock::now();
            const int result = c.move.run(id);
            const long long tookMs = msSince(start);
            int state = -1;
            TVQ_GetLinkState(id, &state);
            std::string shows;
            char next[64] = {};
            if (state == MORVA_LINK_UP) {
                shows = c.move.shows(id);
                TVQ_SendString(id, "?dim x\r", next, 63, 1, 500);
            }
            return std::make_tuple(result, tookMs, state, shows, std::string(next));
        });
    }
    for (std::size_t i = 0; i < running.size(); ++i) {
        const WaitedMoveCase& c = cases[i];
        SCOPED_TRACE(std::string(c.move.name) + (c.held ? ", input held " : ", ") + c.fault);
        const auto [result, tookMs, state, shows, next] = running[i].done.get();
        if (c.held) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(state, MORVA_LINK_UP);
            EXPECT_GE(tookMs, 4500);
            EXPECT_EQ(shows, c.move.done);
            EXPECT_EQ(next, "2");
        } else {
            EXPECT_EQ(result, MORVA_ERR_COMM);
            EXPECT_EQ(state, MORVA_LINK_LOST);
            // About 4 s; the move's ceiling is 120 s.
            EXPECT_LT(tookMs, waits::Scaled(15000));
        }
        TVQ_Disconnect(running[i].id);
        TVQ_FreeVRXID(running[i].id);
    }
}

// A reply of an end-of-move status line's shape answers its question when it came alone
// while no move the session started is under way: names of any printable shape read.
// While a move is under way such a line may be the move's end: never an answer.
TEST_F(Sim, ANameShapedLikeAStatusLineIsReadWhileNoMoveIsUnderWay) {
    connected();
    for (const std::string name : {"DATE.", "MADE.", "TEAM.", "MMMM.", "----.", "@@@@."}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(TVQ_SendString(id_, ("!configetsname 0 " + name + "\r").c_str(), nullptr, 0, 0, 0), 0);
        EXPECT_EQ(ask("?etsname 0\r"), name);
        char line[64] = {};
        EXPECT_EQ(TVQ_ReceiveLine(id_, MORVA_LINE_STATUS, line, 63, 0), MORVA_ERR_TIMEOUT);
    }
    ASSERT_TRUE(server_->addFault("?etsname:none:once"));
    ASSERT_EQ(TVQ_SendString(id_, "!moa x 5.01\r", nullptr, 0, 0, 0), 0);
    EXPECT_EQ(ask("?etsname 0\r", 3000), "[4007]");
    char line[64] = {};
    EXPECT_EQ(TVQ_ReceiveLine(id_, MORVA_LINE_STATUS, line, 63, 5000), 0);
    EXPECT_EQ(ask("?etsname 0\r", 2000), "@@@@.");
}

}  // namespace
