#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/wait_bounds.h"
#include "platform/port_map.h"
#include "tcp_client.h"

extern char** environ;

namespace {

// How long a reply may take at most.
const auto kReply = std::chrono::milliseconds(waits::Exchange());

// morva-sim started with its stdout on a pipe; stopped with SIGTERM.
class SimProcess {
  public:
    explicit SimProcess(std::vector<std::string> args) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        args.insert(args.begin(), MORVA_SIM_EXE);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, MORVA_SIM_EXE, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~SimProcess() {
        terminate();
        if (out_ >= 0) ::close(out_);
    }

    // One line of its standard output, without the line end; empty when none comes.
    std::string readLine() {
        std::string line;
        char c = 0;
        while (true) {
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, waits::Exchange()) <= 0 || ::read(out_, &c, 1) != 1 || c == '\n') return line;
            line += c;
        }
    }
    // Its standard output up to its end.
    std::string readAll() {
        std::string text;
        char buffer[4096];
        while (true) {
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, waits::Exchange()) <= 0) return text;
            const ssize_t n = ::read(out_, buffer, sizeof buffer);
            if (n <= 0) return text;
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    // Exit status after SIGTERM; -1 when it did not end normally, -2 when it did not
    // end within the time (it is killed then).
    int terminate(std::chrono::milliseconds wait = std::chrono::milliseconds(waits::Motion())) {
        if (pid_ <= 0) return -1;
        ::kill(pid_, SIGTERM);
        int status = 0;
        const auto end = std::chrono::steady_clock::now() + wait;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                pid_ = -1;
                return -2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The number after "<word> " on the next line of its standard output; -1 otherwise.
    int announced(const char* word) {
        const std::string line = readLine();
        const std::string prefix = std::string(word) + " ";
        if (line.rfind(prefix, 0) != 0) return -1;
        return std::atoi(line.c_str() + prefix.size());
    }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
};

using simtest::connectTcp;
using simtest::readUntil;
using simtest::sendAll;

// One reply line ended by CR.
std::string readLine(int fd) {
    return readUntil(
               fd, [](const std::string& d) { return !d.empty() && d.back() == '\r'; }, kReply)
        .data;
}

// A control channel connection: one command, its reply up to the closing line.
class Control {
  public:
    explicit Control(int port) : fd_(connectTcp(port)) {}
    ~Control() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool connected() const { return fd_ >= 0; }
    std::string operator()(const std::string& command) {
        if (!sendAll(fd_, command + "\n", kReply)) return "(not sent)";
        // The reply ends with a line "ok" or "error: ...".
        auto complete = [](const std::string& d) {
            if (d.empty() || d.back() != '\n') return false;
            const auto start = d.rfind('\n', d.size() - 2);
            const std::string last = d.substr(start == std::string::npos ? 0 : start + 1);
            return last == "ok\n" || last.rfind("error: ", 0) == 0;
        };
        return readUntil(fd_, complete, kReply).data;
    }

  private:
    int fd_;
};

TEST(SimExecutable, PrintsItsPortAndServesIt) {
    SimProcess sim({"--port", "0", "--profile", "u2"});
    const std::string line = sim.readLine();
    int port = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "port %d", &port), 1) << line;
    EXPECT_GT(port, 0);
    EXPECT_EQ(sim.terminate(), 0);
}

TEST(SimExecutable, RegistersItsPtyUntilItEnds) {
    const auto dir = std::filesystem::temp_directory_path() / ("sim-exe-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ::setenv("KELVANE_PORT_MAP", (dir / "ports.map").c_str(), 1);
    {
        SimProcess sim({"--pty", "COM51"});
        const std::string line = sim.readLine();
        ASSERT_EQ(line.rfind("pty COM51 /dev/pts/", 0), 0u) << line;
        EXPECT_EQ(portmap::resolve("COM51"), line.substr(10));
        EXPECT_EQ(sim.terminate(), 0);
        EXPECT_NE(portmap::resolve("COM51"), line.substr(10));
    }
    ::unsetenv("KELVANE_PORT_MAP");
    std::filesystem::remove_all(dir);
}

TEST(SimExecutable, RefusesUnknownOptionsAndProfiles) {
    SimProcess badOption({"--frobnicate", "1"});
    EXPECT_EQ(badOption.readLine(), "");
    EXPECT_EQ(badOption.terminate(), 2);
    SimProcess badProfile({"--profile", "nope"});
    EXPECT_EQ(badProfile.readLine(), "");
    EXPECT_EQ(badProfile.terminate(), 1);
}

// --help names every option with what it does on standard output and exits 0, wherever
// it stands.
TEST(SimExecutable, HelpNamesEveryOption) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"--port", "0", "-h"}}) {
        SimProcess sim(args);
        const std::string help = sim.readAll();
        EXPECT_EQ(sim.terminate(), 0) << args.back();
        EXPECT_EQ(help.rfind("usage: morva-sim", 0), 0u) << help;
        for (const char* option : {"--port N", "--pty COMn", "--profile NAME", "--list-profiles", "--baud N",
                                   "--pace N", "--control N", "--fault SPEC", "--silent", "--delay MS",
                                   "--garbage", "--drop-after N", "--refuse KW[=ERR]", "--help"}) {
            // "  --option   what it does" on a line of its own.
            const std::size_t at = help.find(std::string("\n  ") + option + " ");
            ASSERT_NE(at, std::string::npos) << option;
            const std::string line = help.substr(at + 1, help.find('\n', at + 1) - at - 1);
            EXPECT_NE(line.find_first_not_of(' ', 2 + std::string(option).size()), std::string::npos) << line;
            EXPECT_LT(line.size(), 100u) << line;
        }
        EXPECT_NE(help.find("MORVA_TCP_PORT"), std::string::npos);
    }
}

// Faults from the command line and from the control channel, which also reads the
// journal and the counters, while the program's connection stays open.
TEST(SimExecutable, ControlChannelSwitchesFaultsAndReadsTheJournal) {
    SimProcess sim({"--port", "0", "--control", "0", "--fault", "?vel:late=300:once"});
    const int port = sim.announced("port");
    const int controlPort = sim.announced("control");
    ASSERT_GT(port, 0);
    ASSERT_GT(controlPort, 0);
    Control control(controlPort);
    ASSERT_TRUE(control.connected());
    EXPECT_EQ(control("faults"), "?vel:late=300:once\nok\n");

    const int link = connectTcp(port);
    ASSERT_GE(link, 0);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(sendAll(link, "?vel x\r", kReply));
    EXPECT_EQ(readLine(link), "10\r");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(control("faults"), "ok\n");

    EXPECT_EQ(control("fault !vel:error=9"), "ok\n");
    ASSERT_TRUE(sendAll(link, "!vel x 2\r?err\r", kReply));
    EXPECT_EQ(readLine(link), "9\r");
    EXPECT_EQ(control("fault clear"), "ok\n");
    ASSERT_TRUE(sendAll(link, "!vel x 2\r?err\r", kReply));
    EXPECT_EQ(readLine(link), "0\r");

    const std::string journal = control("journal");
    double at = -1;
    char line[64] = {};
    ASSERT_EQ(std::sscanf(journal.c_str(), "%lf %63[^\n]", &at, line), 2) << journal;
    EXPECT_GE(at, 0.0);
    EXPECT_STREQ(line, "?vel x");
    EXPECT_NE(journal.find(" !vel x 2\n"), std::string::npos) << journal;
    EXPECT_NE(control("counters").find("bytes-in 35\n"), std::string::npos);
    EXPECT_EQ(control("fault ?vel:slow").rfind("error: ?vel:slow", 0), 0u);
    EXPECT_EQ(control("nonsense").rfind("error: ", 0), 0u);
    ::close(link);
    EXPECT_EQ(sim.terminate(), 0);
}

// A client that sends and never reads blocks neither the simulator nor its end.
TEST(SimExecutable, ClientThatDoesNotReadBlocksNothing) {
    SimProcess sim({"--port", "0", "--control", "0"});
    const int port = sim.announced("port");
    const int controlPort = sim.announced("control");
    ASSERT_GT(controlPort, 0);
    const int link = connectTcp(port, 4096);
    ASSERT_GE(link, 0);
    Control control(controlPort);
    auto counter = [&](const std::string& name) {
        const std::string counters = control("counters");
        const auto at = counters.find(name + " ");
        return at == std::string::npos ? -1 : std::atoll(counters.c_str() + at + name.size() + 1);
    };
    // Queries go on until the replies fill what the kernels buffer and the simulator
    // starts to drop them; it takes every byte sent all the while.
    std::string block;
    for (int i = 0; i < 10000; ++i) block += "?service\r";
    long long sent = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waits::Motion());
    while (counter("bytes-discarded") <= 0 && std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(sendAll(link, block, kReply));
        sent += static_cast<long long>(block.size());
        while (counter("bytes-in") < sent && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GT(counter("bytes-discarded"), 0);
    EXPECT_EQ(counter("bytes-in"), sent);
    EXPECT_EQ(sim.terminate(kReply), 0);
    ::close(link);
}

// --baud paces the pseudo-terminal at that rate and answers only a client at it; --pace
// paces without asking the client's rate; the control channel's counters give the time
// on the line.
TEST(SimExecutable, BaudAndPaceSetTheLinesRate) {
    struct Case {
        std::vector<std::string> options;
        speed_t clientSpeed;
        const char* wireMs;  // "?err\r" and "0\r": 7 bytes
    };
    const Case cases[] = {
        {{"--baud", "9600"}, B9600, "wire-ms 7.292\n"},
        {{"--baud", "9600", "--pace", "0"}, B9600, "wire-ms 0.000\n"},
        {{"--pace", "19200"}, B57600, "wire-ms 3.646\n"},
    };
    const auto dir = std::filesystem::temp_directory_path() / ("sim-exe-pace-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ::setenv("KELVANE_PORT_MAP", (dir / "ports.map").c_str(), 1);
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--pty", "COM52", "--control", "0"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        SimProcess sim(args);
        const int controlPort = sim.announced("control");
        ASSERT_GT(controlPort, 0) << c.options[1];
        ASSERT_EQ(sim.readLine().rfind("pty COM52 ", 0), 0u);
        const int port = ::open(portmap::resolve("COM52").c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(port, 0);
        termios t{};
        ::tcgetattr(port, &t);
        ::cfmakeraw(&t);
        ::cfsetispeed(&t, c.clientSpeed);
        ::cfsetospeed(&t, c.clientSpeed);
        ::tcsetattr(port, TCSANOW, &t);
        ASSERT_EQ(::write(port, "?err\r", 5), 5);
        EXPECT_EQ(readLine(port), "0\r") << c.options[1];
        Control control(controlPort);
        EXPECT_NE(control("counters").find(c.wireMs), std::string::npos) << c.options[1] << " " << c.wireMs;
        ::close(port);
        EXPECT_EQ(sim.terminate(), 0);
    }
    ::unsetenv("KELVANE_PORT_MAP");
    std::filesystem::remove_all(dir);
}

TEST(SimExecutable, RefusesAPortOutsideItsRange) {
    for (const char* option : {"--port", "--control"}) {
        SimProcess sim({option, "65536"});
        EXPECT_EQ(sim.readLine(), "") << option;
        EXPECT_EQ(sim.terminate(), 1) << option;
    }
}

}  // namespace
