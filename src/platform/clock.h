#pragma once
// Every time-out and wait in the program runs on a steady clock.
#include <chrono>
#include <cstdint>
#include <thread>

namespace steady {

using Clock = std::chrono::steady_clock;

// Milliseconds since an arbitrary fixed point; for differences only.
inline std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

inline void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A deadline a fixed number of milliseconds from its creation.
class Deadline {
public:
    explicit Deadline(std::int64_t ms) : end_(Clock::now() + std::chrono::milliseconds(ms)) {}
    bool expired() const { return Clock::now() >= end_; }
    std::int64_t remainingMs() const {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now()).count();
        return left > 0 ? left : 0;
    }

private:
    Clock::time_point end_;
};

}  // namespace steady
