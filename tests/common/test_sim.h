#pragma once
// The simulated controller a test talks to: started in-process with a profile, on an
// ephemeral loopback TCP port or on a pseudo-terminal registered under a COM name,
// with the faults, journal and counters of its control handle (sim/README.md). Start
// it inside a ProgramTest, whose folder holds the port map and whose tear-down
// clears MORVA_TCP_PORT; it stops when the handle goes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "link/morva_driver.h"
#include "sim/server.h"

// What to start: SimSetup::Tcp("u2").Fault("status:error=4"),
// SimSetup::Pty("COM7", 57600).
struct SimSetup {
    // TCP on an ephemeral loopback port.
    static SimSetup Tcp(std::string profile = "workbay") {
        SimSetup s;
        s.profile = std::move(profile);
        return s;
    }
    // A pseudo-terminal under the COM name that answers only at that baud rate (0 every rate).
    static SimSetup Pty(std::string com, int baud = 0, std::string profile = "workbay") {
        SimSetup s = Tcp(std::move(profile));
        s.com = std::move(com);
        s.baud = baud;
        return s;
    }
    // A fault switched on from the start, written as sim/README.md says.
    SimSetup& Fault(std::string spec) {
        faults.push_back(std::move(spec));
        return *this;
    }
    // The simulator's clock instead of real time.
    SimSetup& Clock(sim::NowFn clock) {
        now = std::move(clock);
        return *this;
    }

    // The simulator's time running factor times as fast as the real one.
    SimSetup& Faster(int factor) {
        const auto start = std::chrono::steady_clock::now();
        return Clock([start, factor] { return start + (std::chrono::steady_clock::now() - start) * factor; });
    }

    std::string profile = "workbay";
    std::string com;  // empty: TCP
    int baud = 0;
    std::vector<std::string> faults;
    sim::NowFn now;
};

class TestSim {
  public:
    // The running simulator, or a test failure and nullptr. On TCP it sets
    // MORVA_TCP_PORT, which the driver connects to.
    static std::unique_ptr<TestSim> Start(SimSetup setup) {
        sim::ServerOptions options;
        options.profile = setup.profile;
        options.port = setup.com.empty() ? 0 : -1;
        options.pty = setup.com;
        options.baud = setup.baud;
        options.faults = setup.faults;
        std::unique_ptr<TestSim> sim(
            new TestSim(std::move(options), setup.now ? setup.now : sim::steadyNow()));
        std::string error;
        if (!sim->server_.start(&error)) {
            ADD_FAILURE() << "the simulated controller did not start: " << error;
            return nullptr;
        }
        if (sim->server_.port() > 0) setenv("MORVA_TCP_PORT", std::to_string(sim->server_.port()).c_str(), 1);
        return sim;
    }

    // What the Connect page's port field takes: the address or the COM name.
    std::string Port() const { return com_.empty() ? "127.0.0.1" : com_; }
    // The interface type TVQ_ConnectSimple takes for it, as the Connect page passes it:
    // 6 TCP, 2 serial.
    int InterfaceType() const { return com_.empty() ? 6 : 2; }
    int TcpPort() const { return server_.port(); }
    const std::string& ComName() const { return com_; }
    // Connects the program's driver binding to it as the Connect page would; the
    // driver's result.
    int ConnectDriver(CMorvaDriver& driver, int baud = 57600) const {
        return driver.TVQ_ConnectSimple(InterfaceType(), Port().c_str(), baud, 0);
    }
    // Faults, journal, counters and power cycle of the running simulator.
    sim::Server& Control() { return server_; }
    // True once a line beginning with prefix came to it ("?pos": the program polls).
    bool WasSent(const std::string& prefix) {
        for (const sim::JournalEntry& e : server_.journal())
            if (e.line.rfind(prefix, 0) == 0) return true;
        return false;
    }

  private:
    TestSim(sim::ServerOptions options, sim::NowFn now)
        : com_(options.pty), server_(std::move(options), std::move(now)) {}

    std::string com_;
    sim::Server server_;
};
