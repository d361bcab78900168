/*
 * Ties a library session to the life of a test: SetUp redirects the driver through environment
 * variables and then creates the session id, tests talk through ask(), and TearDown ends the
 * session before removing its folder.
 */
#pragma once
// One driver session per test, with its settings and port map in a folder of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "morva_exports.h"

namespace drivertest {

using Clock = std::chrono::steady_clock;

inline long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class DriverSession : public testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps parallel runs of the same test apart.
        dir_ = std::filesystem::temp_directory_path() /
               ("kelvane-driver-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        setenv("KELVANE_SETTINGS_DIR", dir_.c_str(), 1);
        setenv("KELVANE_PORT_MAP", (dir_ / "ports.map").c_str(), 1);
        // A failure here skips the test body, but TearDown still runs, with whatever id_ then
        // holds.
        ASSERT_EQ(TVQ_CreateVRXID(&id_), 0);
    }
    void TearDown() override {
        TVQ_Disconnect(id_);
        TVQ_FreeVRXID(id_);
        // Set by tests, not by SetUp; left in place, it would reach later tests in this process.
        unsetenv("MORVA_TCP_PORT");
        unsetenv("KELVANE_PORT_MAP");
        unsetenv("KELVANE_SETTINGS_DIR");
        std::filesystem::remove_all(dir_);
    }

    // One reply line, or the result code in brackets.
    std::string ask(const char* command, int timeoutMs = 500) {
        // The zero-filled tail keeps byte 127 as terminator, since the call is offered only 127.
        char reply[128] = "unchanged";
        const int r = TVQ_SendString(id_, command, reply, 127, 1, timeoutMs);
        return r == 0 ? std::string(reply) : "[" + std::to_string(r) + "]";
    }

    std::filesystem::path dir_;
    int id_ = 0;
};

}  // namespace drivertest
