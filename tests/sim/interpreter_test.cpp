/*
 * Drives the simulated controller through its text commands and checks the replies, the error
 * register and the motion that follows. A refused command answers with nothing, so the tests send
 * "?err" afterwards to learn why; reading the register also clears it, unless the cause still
 * lasts. Motion needs time to pass: run() lets it pass and returns the lines that came out
 * meanwhile, while send() returns what a command string brings at once. A status line left unread
 * would mix with later replies, so moves are normally run to their end before the next exact
 * comparison.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "manual_sim.h"

namespace {

using namespace std::chrono_literals;
using simtest::lines;
using simtest::Sim;

TEST(SimInterpreter, SettingsAreReportedByTheirQueries) {
    struct Case {
        const char* set;
        const char* query;
        double expected;
    };
    // A number behind the axis in a query sets the decimals of the reply, not a value. So "?twi x
    // 6" asks for six places, enough to show 0.0002. The list "!vel 25 25 20" fills X, Y and Z in
    // that order, hence 20 for Z.
    const Case cases[] = {
        {"!vel x 2.5\r", "?vel x\r", 2.5},       {"!pitch y 2\r", "?pitch y 16\r", 2.0},
        {"!dim z 1\r", "?dim z\r", 1},           {"!autostatus 0\r", "?autostatus\r", 0},
        {"!resolution 6\r", "?resolution\r", 6}, {"!NoSetLimit X 1\r", "?NoSetLimit X\r", 1},
        {"!vel 25 25 20\r", "?vel z\r", 20},     {"!twi x 0.0002\r", "?twi x 6\r", 0.0002},
        {"!ctrd y 100\r", "?ctrd y\r", 100},     {"!calos x 1.25\r", "?calos x\r", 1.25},
        {"!trigc 7\r", "?trigc\r", 7},
    };
    for (const Case& c : cases) {
        // A new controller for each case keeps one setting, or its error, from influencing the
        // next.
        Sim sim;
        EXPECT_EQ(sim.send(c.set), "") << c.set;
        EXPECT_DOUBLE_EQ(sim.number(c.query), c.expected) << c.set;
        EXPECT_EQ(sim.send("?err\r"), "0\r") << c.set;
    }
}

TEST(SimInterpreter, ListsBitStringsAndIndexedValues) {
    Sim sim;
    // The first number of "!keyfunc 2 5 7" is an index and the other two are its values, which is
    // why "?keyfunc 2" returns "5 7". The limits belong to one axis and are given as a lower and
    // upper pair.
    sim.send("!axisdir 1 0 1 0\r!hdimode 0100100000000000\r!keyfunc 2 5 7\r!lim x -10 20\r");
    EXPECT_EQ(sim.send("?axisdir\r"), "1 0 1 0\r");
    EXPECT_EQ(sim.send("?hdimode\r"), "0100100000000000\r");
    EXPECT_EQ(sim.send("?keyfunc 2\r"), "5 7\r");
    const auto lim = lines(sim.send("?lim x\r"));
    ASSERT_EQ(lim.size(), 1u);
    double lo = 0, hi = 0;
    // Parsing the pair leaves the number of decimals open; only the values and their order matter
    // here.
    ASSERT_EQ(std::sscanf(lim[0].c_str(), "%lf %lf", &lo, &hi), 2);
    EXPECT_DOUBLE_EQ(lo, -10);
    EXPECT_DOUBLE_EQ(hi, 20);
}

TEST(SimInterpreter, CompatibleConfigurationsHaveFourAuxInputs) {
    Sim compatible("3ruba");
    EXPECT_EQ(compatible.send("?adigintyp\r?adiginfunc\r"), "1111\r0 0 1 2\r");
    // Five entries are one too many for this profile, and both the bit string and the list are
    // refused with 6, the error for a wrong count. The default profile further down reports five
    // entries for the same two queries.
    EXPECT_EQ(compatible.send("!adigintyp 11111\r?err\r!adiginfunc 1 2 3 4 5\r?err\r"), "6\r6\r");
    EXPECT_EQ(compatible.send("!adigintyp 0101\r!adiginfunc 1 2 3 4\r?adigintyp\r?adiginfunc\r?err\r"),
              "0101\r1 2 3 4\r0\r");
    compatible.send("!save\r");
    // The power cycle comes after "!save", so the value read next must come from the stored
    // parameters and not from the working ones.
    compatible.controller().powerCycle();
    EXPECT_EQ(compatible.send("?adigintyp\r"), "0101\r");
    Sim workbay;
    EXPECT_EQ(workbay.send("?adigintyp\r?adiginfunc\r"), "11111\r0 0 1 2 0\r");
}

TEST(SimInterpreter, LockedParametersAreWriteProtected) {
    Sim sim;
    // The lock answers a write with 72 and leaves the value alone. Clearing the same lock index
    // lets the identical command through, and "?pitch x 3" then shows the new value with three
    // decimals.
    EXPECT_EQ(sim.send("!lock 0 1\r?lock 0\r!pitch x 2\r?err\r"), "1\r72\r");
    EXPECT_EQ(sim.send("!lock 0 0\r!pitch x 2\r?err\r?pitch x 3\r"), "0\r2.000\r");
    // The key functions have a lock of their own, so this works although lock 0 was just released.
    EXPECT_EQ(sim.send("!keyfunclock 1\r!keyfunc 1 2 3\r?err\r"), "72\r");
}

TEST(SimInterpreter, BitStringsTakeOneBitByIndex) {
    Sim sim;
    // Bits are counted from 0 at the left: index 6 sets the seventh character of "00000010".
    // Setting a single bit keeps the others, so adigout 1 and then 3 give "0101", while a full
    // string replaces them all. With eight outputs the last index is 7, so 8 is refused.
    EXPECT_EQ(sim.send("\r!digout 6 1\r?digout\r"), "00000010\r");
    EXPECT_EQ(sim.send("!adigout 1 1\r!adigout 3 1\r?adigout\r"), "0101\r");
    EXPECT_EQ(sim.send("!adigout 0000\r?adigout\r"), "0000\r");
    EXPECT_EQ(sim.send("!digout 8 1\r?err\r"), "5\r");
}

TEST(SimInterpreter, AnalogOutputsKeepValueAndPreset) {
    Sim sim;
    // Value (c) and preset (p) are kept apart: giving channel 1 a preset of 20 must leave its
    // value at 0, which the plain "?anaout" shows as its second number.
    sim.send("!anaout c 0 55.5\r!anaout p 1 20\r");
    double c0 = -1, c1 = -1;
    ASSERT_EQ(std::sscanf(sim.send("?anaout\r").c_str(), "%lf %lf", &c0, &c1), 2);
    EXPECT_DOUBLE_EQ(c0, 55.5);
    EXPECT_DOUBLE_EQ(c1, 0.0);
    EXPECT_DOUBLE_EQ(sim.number("?anaout p 1\r"), 20.0);
    // 101 is refused as a value and 2 as a channel, both with error 5.
    EXPECT_EQ(sim.send("!anaout c 0 101\r?err\r!anaout c 2 1\r?err\r"), "5\r5\r");
}

TEST(SimInterpreter, SnapshotArrayCollectsRowsAndEvents) {
    Sim sim;
    // "!snsa 0" empties the array and a row number followed by values writes that row. Without a
    // number "?snsa" returns the row count, with one it returns the row itself.
    EXPECT_EQ(sim.send("!snsa 0\rerr\r!snsa 1 1.5 2.5\rerr\r?snsa\r?snsa 1\r"), "0\r0\r1\r1.5 2.5\r");
    sim.send("!moa x 2\r");
    sim.run(2000ms);
    // The event appends the current positions as row 2, behind the row written by hand. The move
    // has to be over by then, or the row would not start with 2.0000.
    sim.send("!sns 1\r!snse 1\r");
    EXPECT_EQ(sim.number("?snsc\r"), 1);
    EXPECT_EQ(sim.send("?snsa\r"), "2\r");
    EXPECT_EQ(sim.send("?snsa 2\r").substr(0, 7), "2.0000 ");
    EXPECT_EQ(sim.send("!snsa 0\r?snsa\r"), "0\r");
    // A controller without snapshot input refuses with 10.
    Sim noInput("xj");
    EXPECT_EQ(noInput.send("!snsa 0\rerr\r"), "10\r");
}

TEST(SimInterpreter, AnalogChannelsTakeTheirPrefixGluedOrApart) {
    Sim sim;
    for (const char* q : {"?anain c4\r", "?anain c 4\r", "anain v26\r", "anain c10\r"}) {
        const auto reply = lines(sim.send(q));
        ASSERT_EQ(reply.size(), 1u) << q;
        double v = 0, extra = 0;
        // Exactly one converted number proves that the prefix and digits were read as a single
        // channel, even for two-digit ones such as v26 and c10.
        EXPECT_EQ(std::sscanf(reply[0].c_str(), "%lf %lf", &v, &extra), 1) << q;
    }
    double a = 0, b = 0;
    // Channel "c 34" answers with two numbers, unlike the two-digit "c10" above.
    EXPECT_EQ(std::sscanf(sim.send("?anain c 34\r").c_str(), "%lf %lf", &a, &b), 2);
}

TEST(SimInterpreter, SeveralCommandsPerStringInOrder) {
    Sim sim;
    // Empty lines and a line feed after the carriage return are skipped without an error;
    // otherwise "?err" would not report 0.
    EXPECT_EQ(sim.send("nn\r\r!err 0\r\n?err\r\n?autostatus\r"), "0\r1\r");
    // A string may end in the middle of a command; the rest follows later.
    EXPECT_EQ(sim.send("?auto"), "");
    EXPECT_EQ(sim.send("status\r"), "1\r");
}

TEST(SimInterpreter, KeywordsAreCaseInsensitiveAndTakeGluedNumbers) {
    Sim sim;
    EXPECT_EQ(lines(sim.send("?VERSION\r")).size(), 1u);
    EXPECT_EQ(sim.send("!Vel X 3\r?vel x 1\r"), "3.0\r");
    EXPECT_EQ(sim.send("?jerk x4\r"), "500.0000\r");
    // The unknown query sets an error, and "!err0" with its glued number clears it before "?err"
    // is read.
    EXPECT_EQ(sim.send("?foo\r!err0\r?err\r"), "0\r");
    // The minus one is glued to the keyword as well, and the reply covers all four axes.
    EXPECT_EQ(sim.send("?pa-1\r"), "0 0 0 0\r");
    EXPECT_EQ(sim.send("!pa2\r?err\r"), "0\r");
    EXPECT_EQ(sim.send("?ctrstatus1\r"), "0 0 0 0\r");
}

TEST(SimInterpreter, ErrorRegisterIsReturnedAndCleared) {
    struct Case {
        const char* command;
        int error;
    };
    // The codes separate three kinds of refusal: 4 for a keyword that is unknown or not allowed in
    // this form, such as "?moa" or "!statusaxis"; 5 for a value or axis that is not accepted; 6
    // for a wrong number of arguments.
    const Case cases[] = {
        {"?foo\r", 4},          {"!foo 1\r", 4},       {"!vel x 1 2\r", 6}, {"!dim x 11\r", 5},
        {"!resolution 9\r", 5}, {"!vel q 1\r", 5},     {"!moa\r", 6},       {"!err 3\r", 5},
        {"!hdimode 012\r", 5},  {"!keyfunc 1 2\r", 6}, {"?moa x 5\r", 4},   {"!statusaxis\r", 4},
        {"!readsn 1\r", 4},
    };
    for (const Case& c : cases) {
        Sim sim;
        EXPECT_EQ(sim.send(c.command), "") << c.command;
        EXPECT_EQ(sim.send("?err\r"), std::to_string(c.error) + "\r") << c.command;
        // The read before this one cleared the register, so a second read, here without the
        // question mark, must give 0.
        EXPECT_EQ(sim.send("err\r"), "0\r") << c.command;
    }
    // Motion needs an axis that exists; the parameters of all four axes are kept whatever
    // the axis count, as the parameter transfers send and ask them for all four.
    Sim twoAxes("qrn-160");
    EXPECT_EQ(twoAxes.send("!moa z 5\r"), "");
    EXPECT_EQ(twoAxes.send("?err\r"), "1\r");
    EXPECT_EQ(twoAxes.send("!vel z 2\r?err\r?vel z\r"), "0\r2\r");
    EXPECT_EQ(twoAxes.send("!refdir 1 0 1 1\r?err\r?refdir a\r"), "0\r1\r");
    EXPECT_EQ(twoAxes.send("!refdir 1 0 1 1 0\r?err\r"), "6\r");
}

// A number must be a finite one: "nan" or "inf" would let an axis run forever.
TEST(SimInterpreter, NonNumbersAreWrongArguments) {
    // 1e999 is written as an ordinary number but is too large for a double, so it must be refused
    // like a literal infinity.
    for (const char* command :
         {"!moa x nan\r", "!mor x inf\r", "mor xnan\r", "!speed x -inf\r", "sp x infinity\r", "!vel x nan\r",
          "!lim x -inf inf\r", "!moa x 1e999\r", "!anaout c 0 nan\r", "!snsa 1 nan\r", "!dim x nan\r"}) {
        Sim sim;
        EXPECT_EQ(sim.send(command), "") << command;
        EXPECT_EQ(sim.send("?err\r"), "5\r") << command;
        // An axis sent off towards a non-finite target would still be moving after this time, so
        // the check behind it would notice.
        sim.run(500ms);
        EXPECT_FALSE(sim.controller().anyMoving()) << command;
    }
}

TEST(SimInterpreter, OverLongLineIsRefusedAndTheNextOneTaken) {
    Sim sim;
    // "?vel x" has six characters, so with the padding the line is six over the limit. It is
    // refused with 3, and the queries behind it are still answered.
    const std::string longLine = "?vel x" + std::string(sim::kMaxLineLength, ' ') + "\r";
    EXPECT_EQ(sim.send(longLine + "?err\r?err\r"), "3\r0\r");
    // Exactly at the limit the line still counts.
    const std::string atLimit = "?vel x" + std::string(sim::kMaxLineLength - 6, ' ') + "\r";
    EXPECT_EQ(sim.send(atLimit), "10\r");
    // A line that never ends is kept only up to the limit.
    sim::LineSplitter splitter;
    // Without a line end, feed() returns no line, however much text has arrived.
    for (int i = 0; i < 1000; ++i) EXPECT_TRUE(splitter.feed(std::string(1000, 'x')).empty());
    const auto lines = splitter.feed("\r");
    ASSERT_EQ(lines.size(), 1u);
    // One character beyond the limit is kept, so a cut line still differs in length from one that
    // fits exactly.
    EXPECT_EQ(lines[0].size(), sim::kMaxLineLength + 1);
}

TEST(SimInterpreter, ConditionErrorsPersistWhileTheirCauseLasts) {
    Sim sim;
    sim.send("!pa 0\r");
    EXPECT_EQ(sim.send("?pa\r"), "0\r");
    // Neither reading nor "!err 0" removes this error while the power stage is off; only "!pa 1"
    // below does. A move sent in between leaves the axis at 0.
    EXPECT_EQ(sim.send("?err\r?err\r!err 0\r?err\r"), "29\r29\r29\r");
    EXPECT_EQ(sim.send("?status\r"), "ERR 29\r");
    sim.send("!moa x 5\r");
    sim.run(500ms);
    EXPECT_DOUBLE_EQ(sim.number("?pos x\r"), 0.0);
    EXPECT_EQ(sim.send("?err\r"), "29\r");
    EXPECT_EQ(sim.send("!pa 1\r?err\r?pa\r"), "0\r1\r");

    sim.send("!simstop 1\r");
    EXPECT_EQ(sim.send("?err\r?err\r"), "27\r27\r");
    sim.send("!simstop 0\r");
    EXPECT_EQ(sim.send("?err\r"), "0\r");
}

TEST(SimInterpreter, MoveRunsInTimeAndEndsWithOneStatusLine) {
    Sim sim;
    EXPECT_EQ(sim.send("!moa x 10\r"), "");
    EXPECT_EQ(sim.run(300ms), "");
    const double mid = sim.number("?pos x\r");
    EXPECT_GT(mid, 0.0);
    EXPECT_LT(mid, 10.0);
    const std::string status = sim.send("?statusaxis\r");
    // Four axis letters, a dot, a dash and the carriage return make seven characters. The line
    // sent at the end of a move has no dash, which tells it apart from a queried status.
    ASSERT_EQ(status.size(), 7u);
    EXPECT_EQ(status.substr(0, 1), "M");
    EXPECT_EQ(status.substr(4), ".-\r");

    const auto end = lines(sim.run(3000ms));
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0], "@@@@.");
    EXPECT_DOUBLE_EQ(sim.number("?pos x\r"), 10.0);
    EXPECT_EQ(sim.send("?statusaxis\r"), "@@@@.-\r");
}

TEST(SimInterpreter, RelativeBareMoveAndPositionsFollowResolution) {
    Sim sim;
    sim.send("mor x1.5\r");
    EXPECT_EQ(sim.run(2000ms), "@@@@.\r");
    EXPECT_EQ(sim.send("?pos x\r"), "1.5000\r");
    sim.send("mor x-1.5\r");
    sim.run(2000ms);
    // The resolution changes only how positions are printed: four decimals become six. For the
    // micrometre axis below, six minus three leaves the three decimals of "500.000".
    EXPECT_EQ(sim.send("!resolution 6\r?pos x\r"), "0.000000\r");
    // A micrometre axis shows three decimals less.
    EXPECT_EQ(sim.send("!dim y 1\r!moa y 500\r"), "");
    sim.run(2000ms);
    EXPECT_EQ(sim.send("?pos y\r"), "500.000\r");
}

TEST(SimInterpreter, StopEndsAJog) {
    Sim sim;
    sim.send("!speed x 2\r");
    sim.run(1000ms);
    const double running = sim.number("?pos x\r");
    EXPECT_GT(running, 1.0);
    sim.send("!a\r");
    // The axis may need a moment to slow down, so the position is taken after this wait and then
    // compared with a later one.
    sim.run(500ms);
    const double stopped = sim.number("?pos x\r");
    sim.run(1000ms);
    EXPECT_DOUBLE_EQ(sim.number("?pos x\r"), stopped);
    EXPECT_EQ(sim.send("?statusaxis\r"), "@@@@.-\r");
    // An axis whose joystick direction is 0 ignores "!speed" but not "sp".
    sim.send("!speed a 2\r");
    sim.run(500ms);
    EXPECT_DOUBLE_EQ(sim.number("?pos a\r"), 0.0);
}

TEST(SimInterpreter, TheSpeedListTakesFourValuesOnEveryController) {
    for (const char* jog : {"!speed 2 1\r", "sp 2 1\r"}) {
        Sim sim("3ruba");  // two axes
        sim.send(jog);
        sim.run(1000ms);
        EXPECT_GT(sim.number("?pos x\r"), 1.0) << jog;
        // The jog is ended with the same form of the command that started it, so both forms are
        // tested for starting and stopping. Four values are accepted although the profile has two
        // axes.
        const std::string stop = jog[0] == '!' ? "!speed 0 0 0 0\r" : "sp 0 0 0 0\r";
        EXPECT_EQ(sim.send(stop), "");
        sim.run(500ms);
        const double stopped = sim.number("?pos x\r");
        sim.run(1000ms);
        EXPECT_DOUBLE_EQ(sim.number("?pos x\r"), stopped) << jog;
        EXPECT_DOUBLE_EQ(sim.number("?err\r"), 0.0) << jog;
        // A fifth value is one too many.
        sim.send("!speed 0 0 0 0 0\r");
        EXPECT_DOUBLE_EQ(sim.number("?err\r"), 6.0) << jog;
    }
}

TEST(SimInterpreter, AJogStopsAtTheEndSwitch) {
    Sim sim;
    sim.send("sp 40 0 0 0\r");
    sim.run(5000ms);
    const double atSwitch = sim.number("?pos x\r");
    EXPECT_NEAR(atSwitch, 80.0, 0.5);
    const int switches = static_cast<int>(sim.number("?swstate\r"));
    // The mask picks out two switch bits: 0x100 must be set and 0x001 clear, so only the switch at
    // the end the axis ran into is active.
    EXPECT_EQ(switches & 0x101, 0x100);
    EXPECT_DOUBLE_EQ(sim.number("?err\r"), 12.0);
    sim.run(1000ms);
    EXPECT_DOUBLE_EQ(sim.number("?pos x\r"), atSwitch);
}

TEST(SimInterpreter, StopEndsAMoveAndHoldsBackNothing) {
    Sim sim;
    sim.send("!moa x 50\r");
    sim.run(500ms);
    EXPECT_EQ(sim.send("!a\r"), "");
    const auto end = lines(sim.run(1000ms));
    ASSERT_EQ(end.size(), 1u);
    // A stopped move ends with the same line as a completed one; only the position below 50 shows
    // that it was cut short.
    EXPECT_EQ(end[0], "@@@@.");
    EXPECT_LT(sim.number("?pos x\r"), 50.0);
}

TEST(SimInterpreter, LimitSwitchEndsAMoveWithAnError) {
    Sim sim;
    sim.send("!mor x -500\r");
    const auto end = lines(sim.run(10000ms));
    ASSERT_EQ(end.size(), 1u);
    // The letter of the axis that failed becomes E while the others keep theirs, and the cause
    // stays in the register as 12.
    EXPECT_EQ(end[0], "E@@@.");
    EXPECT_GT(sim.number("?pos x\r"), -500.0);
    EXPECT_EQ(sim.send("?err\r"), "12\r");
}

TEST(SimInterpreter, SoftLimitsRefuseTargets) {
    Sim sim;
    sim.send("!lim x -5 5\r!moa x 6\r");
    EXPECT_EQ(sim.send("?err\r"), "5\r");
    // The target was refused before any motion started, so no closing status line may appear
    // either.
    EXPECT_EQ(sim.run(500ms), "");
    EXPECT_DOUBLE_EQ(sim.number("?pos x\r"), 0.0);
}

TEST(SimInterpreter, CalibrationAndRangeMeasurementMarkTheAxis) {
    Sim sim;
    // The first four characters stand for the calibration of the axes and the next four for their
    // range measurement. A dash means not done; "A" and "D" replace it below.
    EXPECT_EQ(sim.send("?statuslimit\r").substr(0, 8), "--------");
    sim.send("!cal x\r");
    EXPECT_EQ(sim.send("?statusaxis\r"), "M@@@.-\r");
    EXPECT_EQ(lines(sim.run(10000ms)), std::vector<std::string>{"A@@@."});
    std::string limit = sim.send("?statuslimit\r");
    ASSERT_GE(limit.size(), 16u);
    EXPECT_EQ(limit[0], 'A');
    EXPECT_NE(limit[4], 'D');

    // Centring needs both ends of the range. After the calibration alone it is refused with 2, and
    // it works once "!rm x" has run.
    sim.send("!moc x\r");
    EXPECT_EQ(sim.send("?err\r"), "2\r");
    sim.send("!rm x\r");
    EXPECT_EQ(lines(sim.run(20000ms)), std::vector<std::string>{"D@@@."});
    limit = sim.send("?statuslimit\r");
    EXPECT_EQ(limit[0], 'A');
    EXPECT_EQ(limit[4], 'D');
    EXPECT_EQ(sim.send("sta\r"), "00000300 00000000 00000000 00000000\r");

    double lo = 0, hi = 0;
    ASSERT_EQ(std::sscanf(sim.send("?lim x\r").c_str(), "%lf %lf", &lo, &hi), 2);
    sim.send("!moc x\r");
    sim.run(20000ms);
    // The target is the middle of the two limits read just before the move.
    EXPECT_NEAR(sim.number("?pos x\r"), (lo + hi) / 2, 1e-3);
}

TEST(SimInterpreter, StopDuringCalibrationLeavesTheAxisUncalibrated) {
    Sim sim;
    sim.send("!cal\r");
    sim.run(300ms);
    sim.send("!a\r");
    // "!cal" without an axis starts all four, so the stop marks each of them with E and none
    // counts as calibrated.
    EXPECT_EQ(lines(sim.run(2000ms)), std::vector<std::string>{"EEEE."});
    EXPECT_EQ(sim.send("?statuslimit\r").substr(0, 4), "----");
}

TEST(SimInterpreter, BlockingMotionHoldsLaterCommandsButNotStop) {
    Sim sim;
    // With autostatus off, a motion command holds back the commands behind it. This one is refused
    // at once, as the axis is not calibrated, so "?err" answers immediately.
    EXPECT_EQ(sim.send("!autostatus 0\r!moc x\r?err\r"), "2\r");
    EXPECT_EQ(sim.send("!moa x 10\r?err\r?pos x\r"), "");
    EXPECT_EQ(sim.run(300ms), "");
    // Both held queries are answered when the move ends, and no status line comes with them.
    EXPECT_EQ(lines(sim.run(3000ms)), (std::vector<std::string>{"0", "10.0000"}));

    sim.send("!moa x 80\r?pos x\r");
    sim.run(300ms);
    // The stop overtakes the held "?pos x". That query is answered once the axis has come to rest,
    // short of 80.
    EXPECT_EQ(sim.send("!a\r"), "");
    const auto out = lines(sim.run(1000ms));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_LT(std::stod(out[0]), 80.0);
}

TEST(SimInterpreter, StatusLineMayComeBetweenReplies) {
    Sim sim;
    sim.send("!moa x 1\r");
    sim.run(2000ms);
    // The move ended before the query was read: its line comes first.
    sim.send("!moa y 1\r");
    // The line for the finished X move already left with run(), so the reply holds only the new
    // status, with M in the place of Y.
    EXPECT_EQ(sim.send("?statusaxis\r"), "@M@@.-\r");
}

TEST(SimInterpreter, SaveCopiesWorkingParametersToStoredOnes) {
    Sim sim;
    int dirty = -1, counter = -1;
    ASSERT_EQ(std::sscanf(sim.send("?save\r").c_str(), "%d %d", &dirty, &counter), 2);
    sim.send("!vel x 4\r");
    const std::string ok = sim.send("!save\r");
    EXPECT_NE(ok.find("OK"), std::string::npos);
    int counter2 = -1;
    ASSERT_EQ(std::sscanf(sim.send("?save\r").c_str(), "%d %d", &dirty, &counter2), 2);
    EXPECT_EQ(counter2, counter + 1);
    // The reset drops the working value 7 and loads the stored 4. The counter above rose by
    // exactly one for the single "!save".
    sim.send("!vel x 7\rreset\r");
    EXPECT_DOUBLE_EQ(sim.number("?vel x\r"), 4.0);
}

TEST(SimInterpreter, QuiraSetSwitchesAndKeepsItsStoredSet) {
    Sim sim("workbay-quira");
    // In command set 2 the query with a question mark gets no answer, while the bare "version"
    // does.
    EXPECT_EQ(sim.send("nn\r?version\r"), "");
    EXPECT_EQ(sim.send("getipreter\r"), "2\r");
    const std::string version = sim.send("version\r");
    EXPECT_NE(version.find('.'), std::string::npos);
    EXPECT_EQ(sim.send("\r\n1 setipreter\r\n"), "");
    EXPECT_EQ(sim.send("\r?ver\r").empty(), false);
    EXPECT_EQ(sim.send("getipreter\r"), "1\r");
    // Stored natively, then again in QUIRA, as the program does after each store.
    EXPECT_NE(sim.send("!save\r").find("OK"), std::string::npos);
    EXPECT_EQ(lines(sim.send("\r!ipreter 2\r\rge\r")).size(), 1u);
    EXPECT_EQ(sim.send("\rsave\r\rge\r"), "0\r");
    // Switching the set alone is not stored: the last save was made in QUIRA, so the reset returns
    // to set 2 and "?ver" stays unanswered.
    sim.send("1 setipreter\r");
    EXPECT_EQ(sim.send("reset\r?ver\r"), "");
    EXPECT_EQ(sim.send("getipreter\r"), "2\r");
    // Storing in the native set makes it the power-up set.
    sim.send("1 setipreter\r!save\rreset\r");
    EXPECT_EQ(sim.send("getipreter\r"), "1\r");
}

// Each keyword has one definition across the tables the areas register.
TEST(SimInterpreter, ParameterKeywordsAreDefinedOnce) {
    std::set<std::string> seen;
    for (const auto& table : sim::paramTables()) {
        // insert() reports false in its second member when the keyword is already there, so a
        // duplicate in any table fails and is named.
        for (const sim::ParamDef& def : table) EXPECT_TRUE(seen.insert(def.keyword).second) << def.keyword;
    }
}

TEST(SimInterpreter, ProfilesIdentifyThemselves) {
    for (const sim::Profile& p : sim::profiles()) {
        Sim sim(p.name);
        if (p.quira) sim.send("1 setipreter\r");
        const long det = std::stol(sim.send("?det\r"));
        // Bits 4 to 7 hold the number of axes; a value of 0x40, for example, means four.
        const long axes = (det >> 4) & 0xF;
        EXPECT_GE(axes, 1) << p.name;
        EXPECT_LE(axes, 4) << p.name;
        // Nine characters of serial number and the carriage return.
        EXPECT_EQ(sim.send("?readsn\r").size(), 10u) << p.name;
        EXPECT_FALSE(sim.send("\r?ver\r").empty()) << p.name;
        if (!p.answersVersion) continue;
        const std::string v = sim.send("nn\r?version\r");
        EXPECT_GE(v.size(), 22u) << p.name;
        ASSERT_NE(v.find("Version "), std::string::npos) << p.name;
        // The build year stands right before the last comma.
        const auto comma = v.rfind(',');
        ASSERT_NE(comma, std::string::npos);
        const int year = std::stoi(v.substr(comma - 4, 4));
        EXPECT_GE(year, 2004) << p.name;
        EXPECT_LE(year, 3000) << p.name;
    }
}

TEST(SimInterpreter, IdentificationProbesFollowTheProfile) {
    Sim workbay;
    // Sent without arguments, the command changes nothing but shows whether the keyword exists: 6
    // means known but incomplete, 4 means unknown, as on the other profile below.
    EXPECT_EQ(workbay.send("!encsearchdir\r?err\r!err 0\r"), "6\r");
    EXPECT_EQ(workbay.send("nn\r?configpq\r"), "0\r");
    EXPECT_EQ(workbay.send("nn\r?motortype\r"), "2 2 0 0\r");
    Sim qrny("qrny-169");
    EXPECT_EQ(qrny.send("!encsearchdir\r?err\r!err 0\r"), "4\r");
    Sim tray("qrny-tray");
    EXPECT_EQ(tray.send("nn\r?configpq\r"), "1\r");
    // The plain query returns 1 for this profile and for the next one, so only the flags by index
    // tell them apart: 15 and 12 are set here, 14 and 13 there.
    EXPECT_EQ(tray.send("nn\r?configpq 15\r?configpq 14\r?configpq 13\r?configpq 12\r"), "1\r0\r0\r1\r");
    Sim krd("workbay-krd");
    EXPECT_EQ(krd.send("nn\r?configpq\r"), "1\r");
    EXPECT_EQ(krd.send("nn\r?configpq 15\r?configpq 14\r?configpq 13\r?configpq 12\r"), "0\r1\r1\r0\r");
    Sim vorix("vorix");
    EXPECT_EQ(vorix.send("nn\r?version\r"), "");
    Sim ruba("3ruba");
    EXPECT_EQ(ruba.send("nn\r?configcompat\r"), "1\r");
    EXPECT_EQ(ruba.send("?jerk x\r?err\r"), "4\r");
}

}  // namespace
