#pragma once
// The fixture of the tests that start Kelvane as a script does: one transfer named on the
// command line against the simulated controller, no display, the result line on stdout
// and its code as the exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/program_test.h"
#include "common/test_sim.h"
#include "common/wait_bounds.h"
#include "link/morva_driver.h"
#include "platform/clock.h"
#include "sim/server.h"

extern char** environ;

namespace batch_test {

struct RunResult {
    int exit = -1;  // -1: killed after the time-out
    std::string out;
    std::string err;
};

class BatchE2e : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        workDir_ = settingsDir_.path().toStdString() + "/work/";
        ASSERT_EQ(::mkdir(workDir_.c_str(), 0700), 0);
    }

    // The program run as a script runs it: from the work folder, without a display (unless
    // display names one) and, as under cron, without a runtime folder; with asUser, as that
    // user (the test runs as root then). A tcpPort below 0 leaves MORVA_TCP_PORT to extraEnv_.
    RunResult Run(const std::vector<std::string>& words, int tcpPort, const std::string& asUser = {},
                  const std::string& display = {}) {
        const std::string settings = settingsDir_.path().toStdString();
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
                entry.rfind("QT_QPA_PLATFORM=", 0) == 0 || entry.rfind("MORVA_TCP_PORT=", 0) == 0 ||
                entry.rfind("XDG_RUNTIME_DIR=", 0) == 0)
                continue;
            env.push_back(entry);
        }
        env.push_back("KELVANE_SETTINGS_DIR=" + settings);
        env.push_back("KELVANE_PORT_MAP=" + settings + "/ports.map");
        if (tcpPort >= 0) env.push_back("MORVA_TCP_PORT=" + std::to_string(tcpPort));
        if (!display.empty()) env.push_back("DISPLAY=" + display);
        env.insert(env.end(), extraEnv_.begin(), extraEnv_.end());
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string exe = program_;
        std::vector<std::string> args{exe};
        if (!asUser.empty()) {
            args = {"--reuid=" + asUser, "--regid=" + asUser, "--clear-groups", "--", exe};
            exe = "/usr/bin/setpriv";
            args.insert(args.begin(), exe);
        }
        args.insert(args.end(), words.begin(), words.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        const std::string outPath = settings + "/stdout.txt";
        const std::string errPath = settings + "/stderr.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addchdir_np(&actions, workDir_.c_str());
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        RunResult result;
        if (spawned != 0) {
            ADD_FAILURE() << "could not start " << exe;
            return result;
        }
        const steady::Deadline deadline(waits::Scaled(90000));
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) != pid) {
            if (deadline.expired()) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                ADD_FAILURE() << "the batch run did not end";
                return result;
            }
            steady::sleepMs(20);
        }
        result.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = ReadFile(outPath);
        result.err = ReadFile(errPath);
        return result;
    }

    // Settings sent to the simulator before the run, through a connection of the test's
    // own; the answer to the "?err" behind them says they have all been carried out.
    static void Prepare(const TestSim& sim, const std::vector<std::string>& commands) {
        CMorvaDriver driver;
        ASSERT_EQ(sim.ConnectDriver(driver), 0);
        for (const std::string& command : commands)
            ASSERT_EQ(driver.TVQ_SendString((command + "\r").c_str(), nullptr, 0, 0, 500), 0) << command;
        char reply[256] = {};
        EXPECT_EQ(driver.TVQ_SendString("?err\r", reply, sizeof reply - 1, 1, waits::Exchange()), 0);
        EXPECT_STREQ(reply, "0");
        driver.TVQ_Disconnect();
    }

    static bool Journaled(sim::Server& sim, const std::string& prefix) {
        for (const sim::JournalEntry& e : sim.journal())
            if (e.line.rfind(prefix, 0) == 0) return true;
        return false;
    }

    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static bool Exists(const std::string& path) { return std::ifstream(path).good(); }

    std::string workDir_;
    // The executable run: the build's own, or a copy where another user can reach it.
    std::string program_ = KELVANE_EXE;
    // Entries the run's environment gets besides the test's own.
    std::vector<std::string> extraEnv_;
};

}  // namespace batch_test
