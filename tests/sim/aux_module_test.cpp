// The Ovra module of the simulated controller: its store, its version, its own error
// register and its store command; without the module its keywords are unknown.
#include <gtest/gtest.h>

#include "manual_sim.h"

namespace {

using simtest::Sim;

TEST(SimAuxModule, SettingsAreReportedByTheirQueries) {
    struct Case {
        const char* set;
        const char* query;
        const char* reply;
    };
    const Case cases[] = {
        {"!xv2 12.500000\r", "?xv2\r", "12.500000\r"},
        {"!xswtype3 0 2\r", "?xswtype3\r", "0 2\r"},
        {"!xcalvel1 20.000000 1.000000\r", "?xcalvel1\r", "20.000000 1.000000\r"},
        {"!xred1 0.50\r", "?xred1\r", "0.50\r"},
        {"!xsnsm2\r", "?xsnsm\r", "2\r"},
        {"!xstoppol1\r", "?xstoppol\r", "1\r"},
    };
    // Each row gets a fresh simulator, so a value or error left by one row cannot decide the next.
    // The set commands answer nothing, so a refusal would show only in the two registers read at
    // the end.
    for (const Case& c : cases) {
        Sim sim("workbay-ovra");
        EXPECT_EQ(sim.send(c.set), "") << c.set;
        EXPECT_EQ(sim.send(c.query), c.reply) << c.set;
        EXPECT_EQ(sim.send("xerr\r"), "0\r") << c.set;
        EXPECT_EQ(sim.send("err\r"), "0\r") << c.set;
    }
}

TEST(SimAuxModule, RefusalsGoToTheModulesRegister) {
    struct Case {
        const char* command;
        int error;
    };
    // Error 6 goes with a wrong number of values: xswtype takes two and gets one, xv1 takes one
    // and gets two. The other rows have the right form but a value or axis that is refused with 5.
    const Case cases[] = {
        {"!xcur1 99\r", 5}, {"!xv4 1\r", 5}, {"!xswtype1 1\r", 6}, {"!xv1 1 2\r", 6}, {"!xax2 x\r", 5},
    };
    for (const Case& c : cases) {
        Sim sim("workbay-ovra");
        EXPECT_EQ(sim.send(c.command), "") << c.command;
        EXPECT_EQ(sim.send("err\r"), "0\r") << c.command;
        EXPECT_EQ(sim.send("xerr\r"), std::to_string(c.error) + "\r") << c.command;
        // Reading the register clears it, so the second read must give 0.
        EXPECT_EQ(sim.send("xerr\r"), "0\r") << c.command;
    }
    Sim sim("workbay-ovra");
    // Here the error is cleared by command, not by a read; had !xerr0 no effect, the query would
    // return 5.
    sim.send("!xcur1 99\r!xerr0\r");
    EXPECT_EQ(sim.send("?xerr\r"), "0\r");
}

TEST(SimAuxModule, OnlyItsOwnStoreOutlivesAPowerCycle) {
    Sim sim("workbay-ovra");
    EXPECT_EQ(sim.send("?xver\r"), "1.005\r");
    // After the reset, xv1 keeps 3 from the first store and xv2 keeps 5 from the second, while
    // xv3, set to 6 after the last store, is back at 10. The x velocity was set before both stores
    // and still returns to 10, because xsave does not cover the controller's own settings.
    sim.send("!xv1 3\r!vel x 4\r");
    EXPECT_EQ(sim.send("xsave\r"), "OK\r");
    sim.send("!xv2 5\r");
    EXPECT_EQ(sim.send("!xsave\r"), "OK\r");
    sim.send("!xv3 6\r");
    sim.send("reset\r");
    EXPECT_EQ(sim.send("?xv1\r?xv2\r?xv3\r?vel x\r"), "3\r5\r10\r10\r");
}

TEST(SimAuxModule, WithoutTheModuleItsKeywordsAreUnknown) {
    Sim sim("workbay");
    for (const char* command : {"?xver\r", "!xv1 2\r", "xsave\r", "xerr\r"}) {
        EXPECT_EQ(sim.send(command), "") << command;
        EXPECT_EQ(sim.send("?err\r"), "4\r") << command;
    }
}

}  // namespace

namespace {

using namespace std::chrono_literals;
using simtest::Sim;

TEST(SimAuxModuleMotion, AMoveIsBusyUntilItArrives) {
    Sim sim("workbay-ovra");
    EXPECT_EQ(sim.send("xstb\r"), "00000000 00000111 00000000 00000000\r");
    EXPECT_EQ(sim.send("xma3 12.5\r"), "");
    // With bits counted as in the switch test below, bit 14 is set while axis 3 moves and clear
    // again on arrival.
    EXPECT_EQ(sim.send("xstb\r"), "00000000 01000111 00000000 00000000\r");
    sim.pass(1000ms);
    EXPECT_EQ(sim.send("xp3\r"), "12.5000\r");
    EXPECT_EQ(sim.send("xp\r"), "10.0000 10.0000 12.5000\r");
    EXPECT_EQ(sim.send("xstb\r"), "00000000 00000111 00000000 00000000\r");
    // A relative move: 12.5 - 2.5 gives 10.
    sim.send("xmr3 -2.5\r");
    sim.pass(1000ms);
    EXPECT_EQ(sim.send("xp3\r"), "10.0000\r");
}

TEST(SimAuxModuleMotion, CalAndRmReachTheirSwitches) {
    Sim sim("workbay-ovra");
    sim.send("xcal1\rxrm2\r");
    sim.pass(3000ms);
    EXPECT_EQ(sim.send("xp\r"), "0.0000 50.0000 10.0000\r");
    // Lower switch of axis 1 (bit 16), upper switch of axis 2 (bit 21).
    EXPECT_EQ(sim.send("xstb\r"), "00000000 00000111 00100001 00000000\r");
    sim.send("!xp1 0\r");
    EXPECT_EQ(sim.send("xp1\r"), "0.0000\r");
}

TEST(SimAuxModuleMotion, SpeedMovesRunUntilStopped) {
    Sim sim("workbay-ovra");
    sim.send("xsp2 -2.5\r");
    sim.pass(1000ms);
    // From 10, one second at -2.5 leads to 7.5; the tolerance equals 20 ms of travel.
    EXPECT_NEAR(sim.number("xp2\r"), 7.5, 0.05);
    sim.send("xsp1 0\rxsp2 0\rxsp3 0\r");
    // An axis still running at -2.5 would drift by 1.25 in the 500 ms that follow.
    const double stopped = sim.number("xp2\r");
    sim.pass(500ms);
    EXPECT_DOUBLE_EQ(sim.number("xp2\r"), stopped);
    sim.send("xma1 40\r");
    sim.pass(100ms);
    sim.send("xa1\r");
    EXPECT_EQ(sim.send("xstb\r"), "00000000 00000111 00000000 00000000\r");
}

TEST(SimAuxModuleMotion, OlderModuleFirmwareKnowsOnlyThePositionsOfSingleAxes) {
    Sim sim("workbay-ovra-1000");
    EXPECT_EQ(sim.send("xp\r"), "");
    EXPECT_EQ(sim.send("xp1\rxp2\rxp3\r"), "10.0000\r10.0000\r10.0000\r");
    Sim bare("workbay");
    EXPECT_EQ(bare.send("xstb\r"), "");
    EXPECT_EQ(bare.send("?err\r"), "4\r");
}

}  // namespace
