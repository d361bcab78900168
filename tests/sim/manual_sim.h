#pragma once
// The simulated controller in-process, on a clock the test moves.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "sim/controller.h"

namespace simtest {

using namespace std::chrono_literals;

// A controller of the given profile on a clock the test moves.
class Sim {
  public:
    explicit Sim(const std::string& profile = "workbay") : ctl_(*sim::findProfile(profile), clock_.fn()) {}

    std::string send(const std::string& text) {
        ctl_.input(text);
        return ctl_.takeOutput();
    }
    // Lets time pass in small ticks, as the server does.
    void pass(std::chrono::milliseconds total) {
        for (auto t = 0ms; t < total; t += 10ms) {
            clock_.advance(10ms);
            ctl_.tick();
        }
    }
    // Lets time pass; what came out meanwhile.
    std::string run(std::chrono::milliseconds total) {
        pass(total);
        return ctl_.takeOutput();
    }
    sim::Controller& controller() { return ctl_; }
    double number(const std::string& query) {
        const std::string reply = send(query);
        EXPECT_FALSE(reply.empty()) << query;
        return std::stod(reply);
    }

  private:
    sim::ManualClock clock_;
    sim::Controller ctl_;
};

inline std::vector<std::string> lines(const std::string& out) {
    std::vector<std::string> result;
    std::string cur;
    for (char c : out) {
        if (c == '\r') {
            result.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    EXPECT_TRUE(cur.empty()) << "reply not ended by CR: " << out;
    return result;
}

}  // namespace simtest
