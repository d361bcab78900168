#pragma once
// The model reads time through an injected function, so tests can drive it with a
// clock they advance by hand instead of sleeping.
#include <chrono>
#include <functional>

namespace sim {

using TimePoint = std::chrono::steady_clock::time_point;
using NowFn = std::function<TimePoint()>;

inline NowFn steadyNow() {
    return [] { return std::chrono::steady_clock::now(); };
}

// A clock that moves only when told to.
class ManualClock {
  public:
    TimePoint now() const { return now_; }
    void advance(std::chrono::milliseconds ms) { now_ += ms; }
    NowFn fn() {
        return [this] { return now_; };
    }

  private:
    TimePoint now_{};
};

}  // namespace sim
