// The snapshot position array: written and read through "snsa", refused with 10 without
// the snapshot input or while not configured, and filled, listed and unconfigured by the
// test hooks, in-process and through the control channel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manual_sim.h"
#include "sim/server.h"

namespace {

using simtest::Sim;

TEST(SimSnapshotArray, RowsPastTheEndLeaveEmptyRowsAndBadRowsAreRefused) {
    Sim sim;
    EXPECT_EQ(sim.send("!snsa 3 7\rerr\r?snsa\r?snsa 2\r?snsa 3\r"), "0\r3\r\r7\r");
    EXPECT_EQ(sim.send("!snsa 1 x\rerr\r!snsa 1 1 2 3 4 5\rerr\r?snsa 4\r?err\r"), "5\r6\r5\r");
}

TEST(SimSnapshotArray, RefusedWithoutTheInputOrWhileNotConfigured) {
    Sim none("qrny-169");
    EXPECT_EQ(none.send("?snsa\r?err\r!snsa 0\r?err\r!snse 1\r?err\r"), "10\r10\r10\r");
    Sim sim;
    sim.controller().addSnapshot("9 9");
    sim.controller().setSnapshotsConfigured(false);
    // Read but not written: the count and rows answer, writes and clearing are refused.
    EXPECT_EQ(sim.send("?snsa\r?snsa 1\r!snsa 0\rerr\r!snsa 1 1\rerr\r!snse 1\rerr\r?snsa\r"),
              "1\r9 9\r10\r10\r10\r1\r");
    sim.controller().setSnapshotsConfigured(true);
    EXPECT_EQ(sim.send("!snsa 0\rerr\r?snsa\r"), "0\r0\r");
}

// A key of the input device fires a snapshot only while the input is switched on; a forced
// trigger counts only in the trigger modes made for it.
TEST(SimSnapshotArray, KeyEventsNeedTheInputOnAndForcedTriggersTheirModes) {
    Sim sim;
    EXPECT_EQ(sim.send("!sns 0\r!snse 2\rerr\r?snsc\r?snsa\r"), "2\r0\r0\r");
    EXPECT_EQ(sim.send("!sns 1\r!snse 2\rerr\r?snsc\r?snsa\r"), "0\r1\r1\r");
    EXPECT_EQ(sim.send("!snse 5\rerr\r!snse\rerr\r"), "5\r6\r");
    for (const char* mode : {"0", "11", "100", "104"})
        EXPECT_EQ(sim.send(std::string("!trigm ") + mode + "\rtrigger\rerr\r?trigc\r"), "0\r0\r") << mode;
    EXPECT_EQ(sim.send("!trigm 102\rtrigger\r!trigger\r?trigc\r!trigm 103\rtrigger\r?trigc\r"), "2\r3\r");
    EXPECT_EQ(sim.send("!snsm 14\rerr\r!snsm 20\rerr\r?snsm\r"), "0\r5\r14\r");
}

TEST(SimSnapshotArray, ControlChannelFillsListsAndUnconfigures) {
    sim::ServerOptions options;
    options.port = 0;
    sim::Server server(options);
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    EXPECT_EQ(server.control("snapshot add 1.5 2.5 -3 0.25"), "ok\n");
    EXPECT_EQ(server.control("snapshot add 10"), "ok\n");
    server.addSnapshot("7 8");
    EXPECT_EQ(server.control("snapshots"), "1.5 2.5 -3 0.25\n10\n7 8\nok\n");
    EXPECT_EQ(server.snapshots(), (std::vector<std::string>{"1.5 2.5 -3 0.25", "10", "7 8"}));
    EXPECT_EQ(server.control("snapshot configured 0"), "ok\n");
    for (const char* wrong :
         {"snapshot add", "snapshot add 1 2 3 4 5", "snapshot configured 2", "snapshot", "snapshots x"})
        EXPECT_EQ(server.control(wrong).rfind("error: ", 0), 0u) << wrong;
    server.stop();
}

}  // namespace
