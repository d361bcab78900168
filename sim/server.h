#pragma once
// Serves one simulated controller over TCP on the loopback address and over a
// pseudo-terminal registered under a COM name, with faults, a journal of the
// received lines and counters that tests and benchmarks read while it runs.
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/clock.h"
#include "sim/controller.h"

namespace sim {

struct ServerOptions {
    std::string profile = "workbay";
    int port = -1;         // TCP port on 127.0.0.1; 0 = ephemeral, -1 = no TCP
    int controlPort = -1;  // control channel on 127.0.0.1; 0 = ephemeral, -1 = none
    std::string pty;       // COM name for a pseudo-terminal; empty = none
    int baud = 0;          // baud the pseudo-terminal speaks; 0 = any
    // The pseudo-terminal's pace as a serial line at this many baud: every byte takes ten
    // bit times on its way in and out (at the controller's own rate once it switched
    // one); 0 = as fast as the pseudo-terminal carries it.
    int pace = 0;
    // Faults from the start, in the written form of sim/README.md.
    std::vector<std::string> faults;
    // The older fault flags, each one of those faults.
    bool silent = false;                // "*:none"
    int delayMs = 0;                    // "*:late=MS"
    bool garbage = false;               // "*@1:garbage"
    int dropAfter = 0;                  // "*@N:lost"
    std::map<std::string, int> refuse;  // "KEYWORD:error=N"
};

// What went over the link since the start or the last clearCounters().
struct Counters {
    long long bytesIn = 0;
    long long bytesOut = 0;                       // handed to the link
    long long bytesDiscarded = 0;                 // output dropped because the client did not read it
    long long replies = 0;                        // replies to lines (status lines not counted)
    std::chrono::microseconds replyTimeTotal{0};  // line arrival to its reply leaving
    std::chrono::microseconds replyTimeMax{0};
    std::chrono::nanoseconds wireTime{0};  // bytes in and out at the paced line's rate
    // How much later than their time on the paced line bytes were handed on, in all:
    // the simulator's own delay, which no real line has.
    std::chrono::microseconds wireLateness{0};
};

class Server {
  public:
    explicit Server(ServerOptions options, NowFn now = steadyNow());
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Opens the links and starts serving on a thread of its own; false with a
    // reason when a link cannot be opened, the profile is unknown, a port lies
    // outside 0-65535 or a fault is malformed.
    bool start(std::string* error);
    void stop();
    int port() const;
    int controlPort() const;
    std::string ptyDevice() const;

    // Test hooks; safe from any thread while the server runs.
    // Switches the controller off and on again; returns once it is back.
    void powerCycle();
    // The controller sends this line on its own, as a running macro does.
    void pushLine(const std::string& line);
    bool addFault(const std::string& spec, std::string* error = nullptr);
    void clearFaults();
    std::vector<JournalEntry> journal();
    void clearJournal();
    Counters counters();
    void clearCounters();
    // The snapshot position array: a row of positions ("1.5 -2 0 0") appended as the
    // snapshot input would, the rows it holds, and whether it is configured (writes to an
    // array that is not are refused with error 10).
    void addSnapshot(const std::string& positions);
    std::vector<std::string> snapshots();
    void setSnapshotsConfigured(bool configured);
    // Key F1 to F4 of the input device held down or released ("key", "key n").
    void setHdiKey(int key, bool down);
    // AUX input 1 to 5 active (1) or not ("adigin", "adigin n").
    void setAuxInput(int input, bool on);
    // One command of the control channel (sim/README.md); the reply's lines, the
    // last one "ok" or "error: ...".
    std::string control(const std::string& command);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sim
