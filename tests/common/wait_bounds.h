#pragma once
// How long a test waits at most for something to happen, from one place. The bounds
// grow where machines are slow: twice as long under CI (CI=true), three times under
// a sanitizer, both multiplied; KELVANE_TEST_WAIT_SCALE sets the factor by hand. They
// bound waits for a condition, so a passing test never takes longer for them.
#include <cstdlib>
#include <string_view>

namespace waits {

inline int Scale() {
    static const int scale = [] {
        if (const char* forced = std::getenv("KELVANE_TEST_WAIT_SCALE")) {
            const int n = std::atoi(forced);
            if (n > 0) return n;
        }
        int factor = 1;
        if (const char* ci = std::getenv("CI"); ci != nullptr && std::string_view(ci) == "true") factor *= 2;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        factor *= 3;
#endif
        return factor;
    }();
    return scale;
}

inline int Scaled(int baseMs) {
    return baseMs * Scale();
}

// Events, posted calls and messages inside the test's process.
inline int Ui() {
    return Scaled(2000);
}
// A request through the worker, the driver and the simulated controller.
inline int Exchange() {
    return Scaled(5000);
}
// A simulated motion that runs in real time (calibration, range measurement).
inline int Motion() {
    return Scaled(30000);
}

}  // namespace waits
