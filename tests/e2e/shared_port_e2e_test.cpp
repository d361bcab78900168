// A serial port that another program also has open and reads from, one that takes no
// lock (a terminal program, `cat` of the port): it takes replies meant for Kelvane. Each
// exchange then ends as one whose reply was lost, the batch run with its failure line,
// the window's connect as it can, and a termination request ends the program meanwhile
// as at any other moment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "batch_fixture.h"
#include "common/event_pump.h"
#include "common/test_sim.h"
#include "common/wait_bounds.h"
#include "kelvane_process.h"
#include "platform/clock.h"
#include "platform/port_map.h"
#include "sim/server.h"

namespace {

using batch_test::BatchE2e;
using batch_test::RunResult;

// The other program: it has the port's device open from before Kelvane claimed it (so
// neither the lock nor the exclusive mode keeps it out, whoever runs the test) and, once
// its start condition holds, reads whatever arrives. It waits inside its read, as `cat`
// does: woken together with Kelvane's wait for the same bytes, it takes them first.
class OtherReaderOfThePort {
  public:
    OtherReaderOfThePort(const std::string& device, std::function<bool()> startWhen)
        : fd_(::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        if (fd_ < 0) return;
        // Interrupts a read without ending the process.
        struct sigaction interrupt {};
        interrupt.sa_handler = [](int) {};
        sigemptyset(&interrupt.sa_mask);
        ::sigaction(SIGURG, &interrupt, nullptr);
        thread_ = std::thread([this, startWhen = std::move(startWhen)] {
            while (!stop_.load() && !startWhen()) steady::sleepMs(2);
            char buffer[256];
            while (!stop_.load()) {
                const ssize_t n = ::read(fd_, buffer, sizeof buffer);
                if (n > 0) taken_ += static_cast<int>(n);
                if (n == 0 || (n < 0 && errno != EINTR)) break;
            }
            ended_ = true;
        });
    }
    ~OtherReaderOfThePort() {
        stop_ = true;
        // A signal ends the read it waits in (repeated, should it come just before the read).
        while (thread_.joinable() && !ended_.load()) {
            ::pthread_kill(thread_.native_handle(), SIGURG);
            steady::sleepMs(5);
        }
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    OtherReaderOfThePort(const OtherReaderOfThePort&) = delete;
    OtherReaderOfThePort& operator=(const OtherReaderOfThePort&) = delete;

    bool opened() const { return fd_ >= 0; }
    // The bytes it took away from Kelvane.
    int taken() const { return taken_.load(); }

  private:
    int fd_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
    std::atomic<int> taken_{0};
    std::thread thread_;
};

class SharedPortE2e : public BatchE2e {};

// A read and a store by the batch run: the other program starts reading in the middle of
// the run. The run ends within the time its lost replies take, with the failure line it
// has for replies that do not come: when the other program took them all, the link is
// lost; should the run have been quicker for some of them, the first one missing ends it
// (a store names the step it ended at). No read file is written.
TEST_F(SharedPortE2e, ABatchRunWhoseRepliesAnotherProgramTakesEndsWithItsFailure) {
    struct Outcome {
        std::string out;
        std::string err;  // standard error, or how it begins when it ends in "..."
    };
    struct Case {
        bool store;
        const char* startAt;  // the other program reads once the controller received this line
        std::vector<Outcome> outcomes;
    };
    const Case cases[] = {
        {false,
         "?swpol x",
         {{"1, Read INI file from MORVA = ERROR: COM port not connected.\n\n",
           "kelvane: The link to COM7 was lost.\n"},
          {"1, Read INI file from MORVA = ERROR: INI file could not be read.\n\n",
           "kelvane: " + workDir_ + "MORVA_READOUT.ini was not written: ..."}}},
        {true,
         "!vel x",
         {{"1, Store INI file in MORVA = ERROR: Communication error, Transmission of INI file.\n\n",
           "kelvane: " + workDir_ + "stage.ini: the store ended at ..."},
          {"2, Store INI file in MORVA = Successful, some parameters not accepted\n", "..."}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.store ? "store" : "read");
        const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Pty("COM7", 57600));
        ASSERT_TRUE(sim);
        const std::string file = workDir_ + "stage.ini";
        if (c.store) {
            ASSERT_EQ(Run({"READ", "COM7", file}, 1).exit, 0);
        }
        OtherReaderOfThePort other(portmap::resolve("COM7"),
                                   [&sim, &c] { return Journaled(sim->Control(), c.startAt); });
        ASSERT_TRUE(other.opened());
        const steady::Deadline bound(waits::Scaled(15000));
        const RunResult run = c.store ? Run({"COM7", file}, 1) : Run({"READ", "COM7"}, 1);
        EXPECT_FALSE(bound.expired());
        EXPECT_GT(other.taken(), 0);
        const auto outcome = std::find_if(c.outcomes.begin(), c.outcomes.end(),
                                          [&run](const Outcome& o) { return run.out == o.out; });
        ASSERT_NE(outcome, c.outcomes.end()) << run.out;
        EXPECT_EQ(run.exit, outcome->out[0] - '0');
        const std::string::size_type dots = outcome->err.rfind("...");
        if (dots == std::string::npos) {
            EXPECT_EQ(run.err, outcome->err);
        } else {
            EXPECT_EQ(run.err.rfind(outcome->err.substr(0, dots), 0), 0u) << run.err;
        }
        EXPECT_FALSE(Exists(workDir_ + "MORVA_READOUT.ini"));
    }
}

// The window connects at start to a port the other program reads from the start: the
// connect ends, whichever replies the other program takes (finding no controller, losing
// the link to the one it found, or connected when it got what it asked for), and a
// termination request ends the program, the settings written, both while the connect
// waits for a reply the other program took and once the connect has ended.
TEST_F(SharedPortE2e, TheWindowsConnectToAPortAnotherProgramReadsEndsAndSoDoesTheProgram) {
    const std::string log = SettingsPath("Morva_DLL.log");
    struct Case {
        const char* when;
        std::function<bool(const OtherReaderOfThePort&)> signalWhen;
    };
    const Case cases[] = {
        {"while the connect waits", [](const OtherReaderOfThePort& other) { return other.taken() > 0; }},
        {"after the connect",
         [&log](const OtherReaderOfThePort&) {
             const std::string lines = ReadFile(log);
             return lines.find("no controller answers on COM7") != std::string::npos ||
                    lines.find("link lost") != std::string::npos ||
                    lines.find("> ?pos x") != std::string::npos;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        WriteFile(SettingsPath("Kelvane.ini"), "[Connect]\r\nShowProt=1\r\n");
        WriteFile(log, "");
        const std::unique_ptr<TestSim> sim = TestSim::Start(SimSetup::Pty("COM7", 57600));
        ASSERT_TRUE(sim);
        OtherReaderOfThePort other(portmap::resolve("COM7"), [] { return true; });
        ASSERT_TRUE(other.opened());
        KelvaneProcess window(settingsDir_.path().toStdString(), "COM7");
        ASSERT_TRUE(window.started());
        ASSERT_TRUE(pumpUntil([&] { return c.signalWhen(other); }, waits::Scaled(30000))) << ReadFile(log);
        window.signal(SIGTERM);
        EXPECT_EQ(window.waitForExit(waits::Scaled(5000)), 0) << ReadFile(log);
        const std::string ini = ReadFile(SettingsPath("Kelvane.ini"));
        EXPECT_NE(ini.find("[Common]\r\nFileVersion=2.24\r\n"), std::string::npos) << ini.substr(0, 200);
        EXPECT_NE(ini.find("\r\nShowProt=1\r\n"), std::string::npos);
    }
}

}  // namespace
