// The encoder signals: sine and cosine follow the position over the signal period, and
// what a test sets (amplitude, offsets, ratio, noise, error and NAS flags) shows in the
// read-outs.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "manual_sim.h"

namespace {

using simtest::Sim;

std::vector<int> Numbers(const std::string& line) {
    std::istringstream in(line);
    std::vector<int> out;
    for (int v = 0; in >> v;) out.push_back(v);
    return out;
}

void Set(Sim& sim, const std::string& command) {
    ASSERT_EQ(sim.controller().encoderSignals().control(sim::splitWords(command)), "ok\n") << command;
}

TEST(SimEncoderArea, SignalsAtRestWithoutNoise) {
    Sim sim;  // four axes, at the reference mark
    for (const char* axis : {"x", "y", "z", "a"}) Set(sim, std::string("encoder ") + axis + " noise 0");
    EXPECT_EQ(sim.send("?encamp\r"), "60 60 60 60\r");
    // Phase 0: sine 0, cosine 60 % of 31500.
    EXPECT_EQ(sim.send("mrt1\r"), "0 18900 0 18900 0 18900 0 18900\r");
    EXPECT_EQ(sim.send("?mrt1\r"), "0 18900 0 18900 0 18900 0 18900\r");
    EXPECT_EQ(sim.send("?mro\r?mra\r"), "0 0 0 0 0 0 0 0\r1.000 1.000 1.000 1.000\r");
    EXPECT_EQ(sim.send("?hwcount\r?encrefstatusl\r?encrefstatus\r?encnasstatus\r?encerr\r"),
              "0 0 0 0\r1 1 1 1\r1 1 1 1\r0 0 0 0\r0 0 0 0\r");
}

TEST(SimEncoderArea, SampleBlocksHaveTenLinesEach) {
    Sim sim("u2");  // three axes
    const auto ten = simtest::lines(sim.send("mrt10\rmrt10\r"));
    ASSERT_EQ(ten.size(), 20u);
    for (const std::string& line : ten) EXPECT_EQ(Numbers(line).size(), 6u) << line;
    EXPECT_EQ(simtest::lines(sim.send("?mrt\r")).size(), 10u);
    // The count is read by its value.
    EXPECT_EQ(simtest::lines(sim.send("MRT 010\r")).size(), 10u);
    EXPECT_EQ(simtest::lines(sim.send("mrt +1\r?mrt 01\r")).size(), 2u);
    // Noise of 3 keeps every sample within 3 digits of the ideal signal.
    for (const std::string& line : ten) {
        const auto v = Numbers(line);
        EXPECT_LE(std::abs(v[0]), 3);
        EXPECT_LE(std::abs(v[1] - 18900), 3);
    }
}

TEST(SimEncoderArea, SignalsFollowThePositionOverTheSignalPeriod) {
    Sim sim;
    Set(sim, "encoder x noise 0");
    // A quarter of the 0.5 mm period (pitch 1, gear 1: one revolution is 1 mm).
    sim.send("!autostatus 0\r!mor x 0.125\r");
    sim.pass(std::chrono::seconds(5));
    const auto v = Numbers(sim.send("mrt1\r"));
    EXPECT_NEAR(v[0], 18900, 2);
    EXPECT_NEAR(v[1], 0, 2);
    EXPECT_EQ(Numbers(sim.send("?hwcount\r"))[0], 1);
    // Past half a period the reference mark is no longer seen.
    sim.send("!mor x 0.25\r");
    sim.pass(std::chrono::seconds(5));
    EXPECT_EQ(Numbers(sim.send("?encrefstatusl\r"))[0], 0);
}

TEST(SimEncoderArea, TestHooksChangeTheSignals) {
    Sim sim;
    Set(sim, "encoder y noise 0");
    Set(sim, "encoder y amp 20");
    Set(sim, "encoder y offset 1000 -1500");
    Set(sim, "encoder y ratio 1.002");
    Set(sim, "encoder z error 1");
    Set(sim, "encoder a nas 1");
    EXPECT_EQ(sim.send("?encamp\r"), "60 20 60 60\r");
    const auto v = Numbers(sim.send("mrt1\r"));
    EXPECT_EQ(v[2], 1000);
    EXPECT_EQ(v[3], 6300 - 1500);
    EXPECT_EQ(sim.send("?mro\r?mra\r"), "0 0 1000 -1500 0 0 0 0\r1.000 1.002 1.000 1.000\r");
    EXPECT_EQ(sim.send("?encerr\r?encnasstatus\r"), "0 0 e 0\r0 0 0 1\r");
    // A click on the ERR cell clears it.
    EXPECT_EQ(sim.send("!encerr z 0\r?encerr\r?err\r"), "0 0 0 0\r0\r");
}

TEST(SimEncoderArea, RefusedForms) {
    Sim sim;
    EXPECT_EQ(sim.send("mrt5\r?err\r"), "6\r");
    EXPECT_EQ(sim.send("mrt 1.0\r?err\r"), "6\r");
    EXPECT_EQ(sim.send("!encerr x\r?err\r"), "6\r");
    EXPECT_EQ(sim.send("!encerr x 1\r?err\r"), "5\r");
    EXPECT_NE(sim.controller().encoderSignals().control(sim::splitWords("encoder q amp 3")), "ok\n");
    EXPECT_NE(sim.controller().encoderSignals().control(sim::splitWords("encoder x volume 3")), "ok\n");
}

}  // namespace
