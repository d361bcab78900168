#pragma once
// Kelvane run as a process of its own, its window on the offscreen platform, with the
// settings folder given and the test's port map, connecting at start to the port or
// address named on its command line (an address on the simulator's TCP port, which the
// test's environment holds).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/clock.h"

extern char** environ;

// The program and its driver in the folder, which everyone may enter: linked, else copied.
// The program's path there (its program folder is the folder then); empty when that fails.
inline std::string ProgramIn(const QTemporaryDir& folder) {
    const std::string built = KELVANE_EXE;
    const std::string from = built.substr(0, built.rfind('/') + 1);
    const std::string to = folder.path().toStdString() + "/";
    if (!folder.isValid() || ::chmod(to.c_str(), 0755) != 0) return {};
    const std::string name = built.substr(from.size());
    for (const std::string& file : {name, std::string("Morva_DLL.so")}) {
        if (::link((from + file).c_str(), (to + file).c_str()) == 0) continue;
        std::error_code error;
        std::filesystem::copy_file(from + file, to + file, error);
        if (error) return {};
    }
    return to + name;
}

class KelvaneProcess {
  public:
    // stderrPath: a file that takes the program's standard error; empty keeps the test's.
    // program: the executable run, the build's own unless a copy elsewhere is given.
    KelvaneProcess(const std::string& settingsDir, std::string port, const std::string& stderrPath = {},
                   std::string program = KELVANE_EXE) {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
        env.push_back("KELVANE_SETTINGS_DIR=" + settingsDir);
        env.push_back("KELVANE_PORT_MAP=" + settingsDir + "/ports.map");
        env.push_back("QT_QPA_PLATFORM=offscreen");
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string& exe = program;
        char* argv[] = {exe.data(), port.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!stderrPath.empty())
            posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0600);
        if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~KelvaneProcess() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    KelvaneProcess(const KelvaneProcess&) = delete;
    KelvaneProcess& operator=(const KelvaneProcess&) = delete;

    bool started() const { return pid_ > 0; }
    void signal(int number) { ::kill(pid_, number); }

    // The exit status once the process ended by itself, -1 when it did not within the
    // time or ended by a signal.
    int waitForExit(int timeoutMs) {
        const steady::Deadline deadline(timeoutMs);
        while (!deadline.expired()) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            steady::sleepMs(20);
        }
        return -1;
    }

  private:
    pid_t pid_ = -1;
};
