// The read-outs the Info page shows: every profile answers them with its own values.
#include <gtest/gtest.h>

#include "manual_sim.h"
#include "sim/profiles.h"

namespace {

using simtest::Sim;

TEST(SimInfoArea, ReadOutsComeFromTheProfile) {
    Sim workbay;
    // Replies to several commands in one string come back joined in order, each ended by its own
    // carriage return. These queries work with or without the leading question mark.
    EXPECT_EQ(workbay.send("anain v52\ranain v28\ranain v29\ranain v30\r"), "5.02\r48.10\r0.42\r20.2\r");
    EXPECT_EQ(workbay.send("temp2\r"), "34.5 51.0\r");
    EXPECT_EQ(workbay.send("?zwheel\rhdi\r"), "1\r13 100\r");
    Sim qrny("qrny-169");
    EXPECT_EQ(qrny.send("?anain v16\r?anain c 13\r?anain v51\r"), "512\r517\r23.95\r");
    EXPECT_EQ(qrny.send("temp\r"), "33.0\r");
    Sim ruba("3ruba");
    EXPECT_EQ(ruba.send("?vbus\ranain v23\r"), "1\r5.05\r");
    // Channels a profile does not name keep their plain readings.
    EXPECT_EQ(ruba.send("?anain c 3\r?anain v40\r"), "512\r5.00\r");
}

TEST(SimInfoArea, EveryProfileAnswersTheReadOutKeywords) {
    for (const sim::Profile& p : sim::profiles()) {
        Sim sim(p.name);
        // A QUIRA profile starts in command set 2, so set 1 has to be selected before the native
        // keywords are asked.
        if (p.quira) sim.send("1 setipreter\r");
        for (const char* query : {"temp\r", "temp2\r", "?vbus\r", "?zwheel\r", "hdi\r"}) {
            const auto reply = simtest::lines(sim.send(query));
            ASSERT_EQ(reply.size(), 1u) << p.name << " " << query;
            EXPECT_FALSE(reply[0].empty()) << p.name << " " << query;
        }
        EXPECT_EQ(sim.send("?err\r"), "0\r") << p.name;
    }
}

TEST(SimInfoArea, TemperatureTakesOnlyTheSecondSensorPair) {
    Sim sim;
    // The refused query adds no line of its own, so the single reply belongs to "?err". As a set
    // command, "temp" counts as unknown and gives 4 instead.
    EXPECT_EQ(sim.send("temp 3\r?err\r"), "5\r");
    EXPECT_EQ(sim.send("!temp\r?err\r"), "4\r");
}

}  // namespace
