// The read engine around its table: when a read does not start, the axis range, the
// pending error, the result and the end of the protocol.
#include <regex>

#include "read_fixture.h"
#include "texts/text_tables.h"

namespace {

using ReadEngine = ReadEngineTest;

// The identity is 0 before the read, so the axis count and the type must come from the
// controller's replies. A read without failures leaves no protocol window at all.
TEST_F(ReadEngine, ADefaultControllerReadsWithoutFailure) {
    EXPECT_EQ(Read(), 1);
    EXPECT_EQ(g_DialogLoadSave.CurrentErrorProtocol(), nullptr);
    EXPECT_EQ(g_AxisCount, 4);
    EXPECT_EQ(g_ControllerType, 0x100u);
}

TEST_F(ReadEngine, BadRangesAndNoConnectionSendNothing) {
    // The ranges are reversed, past the last axis index 3, and before index 0.
    const std::pair<int, int> ranges[] = {{2, 1}, {0, 4}, {-1, 2}};
    for (const auto& [first, last] : ranges) EXPECT_EQ(Read(first, last), 0) << first << ".." << last;
    g_Connected = 0;
    EXPECT_EQ(Read(), 0);
    // One look at the journal covers the four refused reads: not even the question for the axis
    // count may go out.
    EXPECT_TRUE(controller_.journal.empty());
}

TEST_F(ReadEngine, NoAxesOrNoVersionReadNothingAndOpenNoProtocol) {
    // The axis count sits in the det value from bit 4 up: 64 / 16 = 4 axes. 0 means none and 80
    // would mean five, and both end the read before the axis rows.
    for (const char* det : {"0", "80"}) {
        controller_.journal.clear();
        controller_.Reply("det", det);
        EXPECT_EQ(Read(), 0) << det;
        EXPECT_FALSE(controller_.Asked("?axis x")) << det;
        EXPECT_EQ(g_DialogLoadSave.CurrentErrorProtocol(), nullptr);
    }
    controller_.Reply("det", "64");
    // Both questions must stay unanswered, since a controller silent on version alone is read as
    // the older family if it answers ver.
    controller_.Silence("version");
    controller_.Silence("ver");
    EXPECT_EQ(Read(), 0);
    EXPECT_FALSE(controller_.Asked("?axis x"));
    EXPECT_EQ(g_DialogLoadSave.CurrentErrorProtocol(), nullptr);
}

TEST_F(ReadEngine, ABatchRunLimitsTheAxisCountAndTellsTheDriver) {
    // The batch count applies only while a batch action is set and the count is above 0: 2 limits
    // the four axes to two, 0 leaves four, and without an action the 2 is ignored. The driver is
    // told the count only when it was limited.
    g_BatchAction = 4;
    g_BatchAxisCount = 2;
    EXPECT_EQ(g_DialogLoadSave.QueryDetConfiguration(nullptr), 2);
    EXPECT_EQ(controller_.dllAxes, 2);
    int code = 0;
    g_BatchAxisCount = 0;
    // Cleared so that the check below can show that the driver was not told again.
    controller_.dllAxes = 0;
    EXPECT_EQ(g_DialogLoadSave.QueryDetConfiguration(&code), 4);
    EXPECT_EQ(code, 64);
    EXPECT_EQ(controller_.dllAxes, 0);
    g_BatchAction = 0;
    g_BatchAxisCount = 2;
    EXPECT_EQ(g_DialogLoadSave.QueryDetConfiguration(nullptr), 4);
}

TEST_F(ReadEngine, AReadOfOneAxisAsksForThatAxisOnly) {
    // These keys name no axis, so the replies would serve any axis asked; the checks below show
    // which ones were.
    controller_.Reply("axis", "0");
    controller_.Reply("limmode", "3");
    controller_.Get("GetVel").values = {5, 6, 7, 8};
    EXPECT_EQ(Read(1, 1), 1);
    EXPECT_TRUE(controller_.Asked("?axis y"));
    EXPECT_TRUE(controller_.Asked("?NoSetLimit Y"));
    EXPECT_TRUE(controller_.Asked("TVQ_GetLimit 2"));
    // Matches a question for x, z or a, with or without an argument or a digit set right behind
    // the letter as in "?jerk x4", and the driver's limit getters for axis 1, 3 or 4. The driver
    // counts axes from 1, so Y is 2 there and index 1 in the image.
    const std::regex otherAxis(R"(^\?\w+ [xzaXZA]( .*|\d)?$|^TVQ_GetLimit(Control)? [134]$)");
    for (const std::string& line : controller_.journal)
        EXPECT_FALSE(std::regex_match(line, otherAxis)) << line;
    EXPECT_EQ(g_AxisParams[1].Active, 0);
    EXPECT_EQ(g_AxisParams[0].Active, 1);
    // The getter delivers four velocities in one call; the read of Y takes the second and leaves X
    // at its 10.
    EXPECT_EQ(g_AxisParams[1].Vel, 6.0);
    EXPECT_EQ(g_AxisParams[0].Vel, 10.0);
    // Rows for all four axes still write all four records.
    for (const AxisParams& p : g_AxisParams) EXPECT_EQ(p.LimMode, 3);
}

// The error that was waiting in the controller gets its line and opens the window, but the read
// still returns 1 and the caption stays at 0 errors.
TEST_F(ReadEngine, APendingErrorOpensTheProtocolWithoutCounting) {
    controller_.errors = {29};
    EXPECT_EQ(Read(), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Error:  Internal Error 29 (motor amplifier off)"}));
    EXPECT_EQ(Caption(), "Read Controller: 0 errors");
    EXPECT_TRUE(g_DialogLoadSave.CurrentErrorProtocol()->isVisible());
}

TEST_F(ReadEngine, FailuresAreCountedInTheCaption) {
    controller_.Silence("?swpol y");
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"SwPol Y:  No Reply"}));
    EXPECT_EQ(Caption(), "Read Controller: 1 error");

    // Four axes without a reply and one short list make five. The lines of the read before are
    // gone, as each read starts its own protocol.
    controller_.Silence("swpol");
    controller_.Reply("caldir", "1 0");
    g_Language = 1;
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"SwPol X:  No Reply", "SwPol Y:  No Reply", "SwPol Z:  No Reply",
                                        "SwPol A:  No Reply", "CalDir:  Insufficient Arguments"}));
    EXPECT_EQ(Caption(), std::string(g_TextLoadSave.at(1, 4)) + ": 5 errors");
    // The values a short list does hold are stored, although the row counts as failed.
    EXPECT_EQ(g_AxisParams[0].CalDirection, 1);
}

TEST_F(ReadEngine, WithoutErrorProtocolTheWindowIsDestroyed) {
    // The setting decides about the window only; the failed read still returns 0.
    g_Settings.ShowErrorProtocol = 0;
    controller_.Silence("swpol");
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(g_DialogLoadSave.CurrentErrorProtocol(), nullptr);
}

TEST_F(ReadEngine, LockStatesOfTheRangeAreClearedFirst) {
    std::fill(std::begin(g_AxisLockState), std::end(g_AxisLockState), 7);
    // With no reply to fill the states again, the zeros can only come from the clearing at the
    // start of the read. Axis A is outside the range and keeps its 7.
    controller_.Silence("lockstate");
    Read(0, 2);
    EXPECT_EQ(g_AxisLockState[0], 0);
    EXPECT_EQ(g_AxisLockState[2], 0);
    EXPECT_EQ(g_AxisLockState[3], 7);
}

}  // namespace
