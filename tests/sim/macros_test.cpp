// The simulated controller's macro store, its service report and the lines it sends
// on its own.
#include <gtest/gtest.h>

#include <string>

#include "manual_sim.h"

namespace {

using namespace std::chrono_literals;
using simtest::Sim;

TEST(SimMacros, ADefinitionStoresItsLinesUnexecutedUpToTheEndWord) {
    Sim sim;
    EXPECT_EQ(sim.send("mstart 3\r!moa x 5\r?pos x\rMEND\r"), "");  // stored, not run
    EXPECT_EQ(sim.send("?pos x\r"), "0.0000\r");
    EXPECT_EQ(sim.send("?mac 3\r"), "!moa x 5\r?pos x\r#\r");
    EXPECT_EQ(sim.send("?mac 0\r"), "#\r");
    // A new definition replaces the old one; a restart keeps macros and ends a definition.
    sim.send("mstart 3\r?vel x\rmend\rmstart 4\r?ver\r");
    sim.controller().powerCycle();
    EXPECT_EQ(sim.send("?mac 3\r?mac 4\r"), "?vel x\r#\r?ver\r#\r");
    EXPECT_EQ(sim.send("?err\r"), "0\r");
}

// A definition lasts as long as the controller runs, whoever talks to it: after a new
// connection every line, a question too, is still stored. Outside a definition the end
// word is unknown and changes nothing.
TEST(SimMacros, ADefinitionOutlastsTheConnectionAndOnlyTheEndWordEndsIt) {
    Sim sim;
    EXPECT_EQ(sim.send("mstart 5\r!vel x 2\r"), "");
    sim.controller().newConnection();
    EXPECT_EQ(sim.send("\rversion\r?ver\r; note\r"), "");
    EXPECT_EQ(sim.send("mend\r?err\r?mac 5\r"), "0\r!vel x 2\rversion\r?ver\r; note\r#\r");
    EXPECT_EQ(sim.send("mend\r?err\r?mac 5\r?vel x\r"), "4\r!vel x 2\rversion\r?ver\r; note\r#\r10\r");
}

TEST(SimMacros, DeletingOneOrAllAndRefusingBadNumbers) {
    Sim sim;
    sim.send("mstart 1\r?a\rmend\rmstart 2\r?b\rmend\rmstart 0\r?c\rmend\r");
    EXPECT_EQ(sim.send("!mac 1 -1\r?err\r?mac 1\r?mac 2\r"), "0\r#\r?b\r#\r");
    EXPECT_EQ(sim.send("!mac -1\r?mac 2\r?mac 0\r"), "#\r#\r");
    struct Case {
        const char* line;
        const char* error;
    };
    const Case cases[] = {
        {"!mac 0 -1\r", "5\r"}, {"!mac 9 -1\r", "5\r"}, {"!mac 1 2\r", "5\r"}, {"!mac 1\r", "6\r"},
        {"?mac 9\r", "5\r"},    {"?mac\r", "6\r"},      {"mstart x\r", "5\r"}, {"mstart\r", "6\r"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sim.send(c.line), "") << c.line;
        EXPECT_EQ(sim.send("?err\r"), c.error) << c.line;
    }
}

TEST(SimMacros, ServiceReportEndsWithItsEndLine) {
    Sim sim;
    const std::string report = sim.send("?service\r");
    EXPECT_NE(report.find("ets0 corr"), std::string::npos);
    EXPECT_EQ(report.substr(report.size() - 19), "END_SERVICE_PRINT.\r");
}

TEST(SimMacros, PushedLinesLeaveAtTheNextTick) {
    Sim sim;
    sim.controller().pushLine("macro 1 running");
    EXPECT_EQ(sim.run(10ms), "macro 1 running\r");
}

TEST(SimMacros, BaudIsStoredAndReported) {
    Sim sim;
    EXPECT_EQ(sim.send("!baud 115200\r?baud\r?err\r"), "115200\r0\r");
}

TEST(SimMacros, TheRevisionThreeProfileHasADigitAsFifthSerialCharacter) {
    Sim sim("qrny-rev3");
    const std::string serial = sim.send("?readsn\r");
    ASSERT_EQ(serial.size(), 10u);
    EXPECT_TRUE(serial[4] >= '0' && serial[4] <= '9');
}

}  // namespace
