// The slide loader of the simulated controller: its parameters and their copy in the
// stage memory, the configuration flags, the gripper, and sequences that hold the
// input until they are done.
#include <gtest/gtest.h>

#include "manual_sim.h"

namespace {

using simtest::Sim;

TEST(SimLoader, ParametersKeepTheirKindAndTheProfilesCount) {
    Sim sim("workbay-pallora");
    EXPECT_EQ(sim.send("!pqpar 0 12.5\r!pqpar 15 3\r?pqpar 0\r?pqpar 15\r"), "12.500000\r3\r");
    EXPECT_EQ(sim.send("?pqpar 28\r"), "0.000000\r");
    EXPECT_EQ(sim.send("?pqpar 29\r?err\r"), "5\r");
    Sim tray("qrny-tray");
    EXPECT_EQ(tray.send("?pqpar 20\r"), "0.000000\r");
    EXPECT_EQ(tray.send("?pqpar 21\r?err\r"), "5\r");
}

TEST(SimLoader, TheStageMemoryCopyComesBackAtAReset) {
    Sim sim("workbay-pallora");
    sim.send("!pqpar 5 7.25\r!etspqsave\r!pqpar 5 1\r");
    EXPECT_EQ(sim.send("?err\r"), "0\r");
    sim.send("reset\r");
    EXPECT_EQ(sim.send("?pqpar 5\r"), "7.250000\r");
    sim.send("!etspqclr\rreset\r");
    EXPECT_EQ(sim.send("?pqpar 5\r"), "0.000000\r");

    Sim noEts("qrny-pallora");
    EXPECT_EQ(noEts.send("!etspqclr\r?err\r"), "2\r");
}

TEST(SimLoader, FlagsGripperAndSequences) {
    Sim sim("workbay-pallora");
    EXPECT_EQ(sim.send("?configpq\r!configpq 0\r?configpq\r"), "1\r0\r");
    EXPECT_EQ(sim.send("!configpq 3 1\r?configpq 3\r?configpq 2\r"), "1\r0\r");
    EXPECT_EQ(sim.send("?gripper\r!gripper 0 0 0 0\r?gripper\r"), "-1\r0 0 0 0\r");
    // The "?err" behind a sequence answers once the sequence is done.
    EXPECT_EQ(sim.send("!getslide 3 12\r?err\r"), "");
    EXPECT_EQ(sim.run(std::chrono::milliseconds(1600)), "0\r");
    EXPECT_EQ(sim.send("!getslide 3\r?err\r"), "6\r");
    EXPECT_EQ(simtest::lines(sim.send("?sensorz\r")),
              (std::vector<std::string>{"Sensor 1 = 12.3456", "Sensor 2 = 12.4011", "Sensor 3 = 12.2987",
                                        "Sensor 4 = 12.3502"}));
}

TEST(SimLoader, TheModuleReportsItsPositions) {
    Sim sim("workbay-brask");
    EXPECT_EQ(sim.send("!xp1 0\r!xp2 7.25\r!xp3 -1.5\rxp2\rxp\r"), "7.2500\r0.0000 7.2500 -1.5000\r");
}

}  // namespace
