#pragma once
// Serves one simulated controller over TCP on the loopback address and over a
// pseudo-terminal registered under a COM name, with faults for tests.
#include <map>
#include <memory>
#include <string>

#include "sim/clock.h"

namespace sim {

struct ServerOptions {
    std::string profile = "workbay";
    int port = -1;                      // TCP port on 127.0.0.1; 0 = ephemeral, -1 = no TCP
    std::string pty;                    // COM name for a pseudo-terminal; empty = none
    int baud = 0;                       // baud the pseudo-terminal speaks; 0 = any
    bool silent = false;                // never answer
    int delayMs = 0;                    // delay of every reply
    bool garbage = false;               // one garbage line before the first reply of a connection
    int dropAfter = 0;                  // close the connection after this many commands; 0 = never
    std::map<std::string, int> refuse;  // keyword -> error number
};

class Server {
  public:
    explicit Server(ServerOptions options, NowFn now = steadyNow());
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Opens the links and starts serving on a thread of its own; false with a
    // reason when a link cannot be opened or the profile is unknown.
    bool start(std::string* error);
    void stop();
    int port() const;
    // Switches the controller off and on again; returns once it is back.
    void powerCycle();
    std::string ptyDevice() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sim
