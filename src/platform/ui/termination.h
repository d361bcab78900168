#pragma once
// The requests to end the process that a desktop session, a terminal or a service
// manager sends (SIGTERM, SIGINT, SIGHUP), turned into a call on the user-interface
// thread, so that the program closes the way its own Close button does instead of
// dying where it stands.
#include <functional>
#include <memory>

namespace ui {

class TerminationRequests {
  public:
    // From now on each of the three signals calls onRequest on the user-interface
    // thread once the event loop runs. One instance at a time.
    explicit TerminationRequests(std::function<void()> onRequest);
    // The signals' earlier handling is back.
    ~TerminationRequests();
    TerminationRequests(const TerminationRequests&) = delete;
    TerminationRequests& operator=(const TerminationRequests&) = delete;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ui
