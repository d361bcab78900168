// The correction tables of the simulated controller: the working tables, their stores
// in a stage memory and their erasure, and the memory's flags that follow them.
#include <gtest/gtest.h>

#include "manual_sim.h"

namespace {

using namespace std::chrono_literals;
using simtest::Sim;

TEST(SimCorrectionArea, TablesAreKeptPerAxisGrowWhenWrittenPastTheEndAndRefuseOtherIndexesBeyond) {
    Sim sim;
    EXPECT_EQ(sim.send("?corrcount x\r?corrsave\r?account\r"), "0\r-1 -1 -1 -1\r0 0\r");
    sim.send("!corrcount y 2\r!corrdata y 2 -35\r!corrdelta y 2 5\r!corrscal y 0.5\r!corrname y  My Table\r");
    EXPECT_EQ(sim.send("?corrdata y 2\r?corrscal y\r?corrname y\r"), "-30\r0.5\rMy Table\r");
    EXPECT_EQ(sim.send("?corrdata y 3\r?err\r!corrdelta y 3 1\r?err\r"), "5\r5\r");
    // A point written past the end grows the table up to it.
    EXPECT_EQ(sim.send("!corrdata y 5 1\r?err\r?corrcount y\r?corrdata y 4\r?corrdata y 5\r"),
              "0\r5\r0\r1\r");
    sim.send("!account x 1\r!account y 0\r!acdata 1 0 4 5\r");
    EXPECT_EQ(sim.send("?acdata 1 0\r?acinfo 6\r"), "4 5\r0\r");
    sim.send("!acdata 0 0 1 2 3\r");
    EXPECT_EQ(sim.send("?acdata 1 0\r?acinfo 6\r?corrst x\r"), "4 5 0\r1\r32\r");
    // A cell written past the highest column or row grows the 2D table up to it, as a file
    // is written into an empty table; reading one there is refused.
    EXPECT_EQ(sim.send("?acdata 2 1\r?err\r!acdata 2 1 7 8\r?err\r?account\r?acdata 2 1\r?acdata 2 0\r"),
              "5\r0\r2 1\r7 8 0\r0 0 0\r");
    EXPECT_EQ(sim.send("!acdata 512 0 1 1\r?err\r!acdata 0 -1 1 1\r?err\r?account\r"), "5\r5\r2 1\r");
}

TEST(SimCorrectionArea, StoresGoToAStageMemoryAndComeBackAfterARestart) {
    Sim sim;
    EXPECT_EQ(sim.send("!corrcount x 1\r!corrdata x 1 7\r!corrsave x 2 1\rerr\r"), "71\r");
    sim.send("!corrsave x 2 0\rerr\r");
    EXPECT_EQ(sim.run(200ms), "0\r");
    sim.send("!account x 1\r!acsave 0 0\rerr\r");
    EXPECT_EQ(sim.run(200ms), "0\r");
    EXPECT_EQ(sim.send("?corrsave\r?acsave\r?etscorr 0\r?etsparstruct 0\r"),
              "0 -1 -1 -1\r0\r1 0 0 0\r0 1 0 0\r");
    sim.send("!corrdata x 1 99\r");
    sim.controller().powerCycle();
    EXPECT_EQ(sim.send("?corrdata x 1\r?account\r"), "7\r1 0\r");
    sim.send("!correrase x\rerr\r");
    EXPECT_EQ(sim.run(200ms), "0\r");
    EXPECT_EQ(sim.send("?corrcount x\r?etscorr 0\r"), "0\r0 0 0 0\r");
}

// "!etsread s" copies the stage memory of slot s into the working data, the correction
// tables it stores with it; a table no memory stores stays as it is.
TEST(SimCorrectionArea, AStageMemoryReadLoadsTheTablesItStores) {
    Sim sim;
    sim.send("!corrcount x 1\r!corrdata x 1 7\r!corrsave x 2 0\rerr\r");
    EXPECT_EQ(sim.run(200ms), "0\r");
    sim.send("!account x 1\r!acdata 1 0 4 5\r!acsave 0 0\rerr\r");
    EXPECT_EQ(sim.run(200ms), "0\r");
    sim.send("!corrdata x 1 99\r!acdata 1 0 8 9\r!corrcount y 1\r!corrdata y 1 3\r");
    sim.send("!etsread 0\rerr\r");
    EXPECT_EQ(sim.run(200ms), "0\r");
    EXPECT_EQ(sim.send("?corrdata x 1\r?acdata 1 0\r?corrdata y 1\r"), "7\r4 5\r3\r");
}

}  // namespace
