#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/port_map.h"

extern char** environ;

namespace {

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

    // One line of its standard output, without the line end; empty after 5 s.
    std::string readLine() {
        std::string line;
        char c = 0;
        while (true) {
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0 || ::read(out_, &c, 1) != 1 || c == '\n') return line;
            line += c;
        }
    }
    // Exit status after SIGTERM; -1 when it did not end normally.
    int terminate() {
        if (pid_ <= 0) return -1;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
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

}  // namespace
