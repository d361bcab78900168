#pragma once
// Other programs the program starts and leaves running (a PDF viewer for the manual).
// Real: looked up on the PATH and started detached. Recorded (tests): nothing is started;
// the programs the test names count as installed and every start is recorded.
#include <set>
#include <string>
#include <vector>

struct LaunchRequest {
    std::string program;
    std::vector<std::string> arguments;
    bool operator==(const LaunchRequest&) const = default;
};

class Launcher {
  public:
    enum class Mode { Real, Recorded };

    void setMode(Mode mode) { mode_ = mode; }

    // Whether the program can be started.
    bool installed(const std::string& program) const;
    // Starts it without waiting for it; false when it could not be started.
    bool start(const LaunchRequest& request);

    // Recorded mode.
    void setInstalled(std::set<std::string> programs) { installed_ = std::move(programs); }
    const std::vector<LaunchRequest>& launches() const { return launches_; }
    void reset();

  private:
    Mode mode_ = Mode::Real;
    std::set<std::string> installed_;
    std::vector<LaunchRequest> launches_;
};

// The program's launcher.
Launcher& launcher();
