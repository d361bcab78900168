// The oscilloscope's signal table (what each controller offers, the queries, trace counts
// and units) and how the acquisition reads a reply and writes its relative move.
#include "pages/axis/scope_signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/language.h"
#include "core/parameter_image.h"
#include "link/controller_identity.h"
#include "pages/axis/scope_acquisition.h"

namespace {

// The tests write process-wide globals directly, among them the controller type, the feature flags
// and the motor types. The fixture therefore resets the identity and the parameter image on both
// sides of a test, so that neither an earlier test file nor the next one shares its values.
class ScopeSignals : public testing::Test {
  protected:
    // The resets run first, so they cannot overwrite the four axes and firmware 1.85 set after
    // them. Tests that ask for availability without naming a firmware run against these values.
    void SetUp() override {
        ResetControllerIdentity();
        ResetParameterImage(-1);
        g_Language = 0;
        g_AxisCount = 4;
        g_FirmwareVersion = 1.85;
    }
    void TearDown() override {
        ResetControllerIdentity();
        ResetParameterImage(-1);
        g_Language = 0;
    }

    // Returns the numbers of the signals whose list entry is "-", the mark of a signal that is not
    // offered. A signal's number is its index in the list, and the result ascends because the list
    // is walked from the front.
    static std::vector<int> Dashed() {
        std::vector<int> dashed;
        const std::vector<std::string> list = ScopeSignalList();
        for (int i = 0; i < static_cast<int>(list.size()); ++i) {
            if (list[static_cast<std::size_t>(i)] == "-") dashed.push_back(i);
        }
        return dashed;
    }
};

TEST_F(ScopeSignals, WithoutServoOrThreePhaseMotorTheServoSignalsAreNotOffered) {
    // The test takes all dashed signals, removes those that another rule explains, and requires
    // the rest to be exactly the servo signals. The four flags below are switched on so that a
    // missing feature does not add dashes of its own.
    g_ControllerType = 0x100;
    g_FeatCurrentLoop = 1;
    g_FeatMotorPower = 1;
    g_CapEtsTempComp = 1;
    g_PiezoStage = 1;
    // Filled in ascending order because the vectors are compared element by element: 31 to 49,
    // then 52 and 53, then 60 to 68, 30 signals in all. Erasing from the dashed list keeps its
    // order, so the two can match.
    std::vector<int> expected;
    for (int i = 31; i <= 49; ++i) expected.push_back(i);
    for (int i : {52, 53}) expected.push_back(i);
    for (int i = 60; i <= 68; ++i) expected.push_back(i);
    // The third phase needs a three-phase motor; rule P holds by the current-loop bit 0x200 only.
    std::vector<int> dashed = Dashed();
    for (int i : {15, 18, 21, 24, 27}) {
        EXPECT_NE(std::find(dashed.begin(), dashed.end(), i), dashed.end()) << i;
        dashed.erase(std::find(dashed.begin(), dashed.end(), i));
    }
    // Rule P: type 0x100 has no current-loop bit.
    for (int i : {16, 17, 19, 20, 22, 23, 25, 26, 56, 57, 58, 59}) {
        EXPECT_NE(std::find(dashed.begin(), dashed.end(), i), dashed.end()) << i;
        dashed.erase(std::find(dashed.begin(), dashed.end(), i));
    }
    // Analog input needs type bits 0x1218.
    EXPECT_NE(std::find(dashed.begin(), dashed.end(), 9), dashed.end());
    dashed.erase(std::find(dashed.begin(), dashed.end(), 9));
    // Equality works in both directions: a servo signal that is offered by mistake and an
    // unrelated signal that is dashed by mistake both fail here.
    EXPECT_EQ(dashed, expected);
    EXPECT_EQ(ScopeSignalList()[5], "Axis Position");
}

TEST_F(ScopeSignals, AvailabilityRules) {
    struct Case {
        const char* what;
        unsigned type;
        double firmware;
        int servo;
        int threePhase;
        int signal;
        bool offered;
    };
    // Pairs of rows fix the thresholds from both sides. Rule B excludes its bound, so 1.7079 is
    // refused and 1.708 accepted. Rule S needs the firmware as well as a motor: 1.83 fails with
    // both motors present. In the last row type 0x1200 and a servo together still do not replace
    // the three-phase motor.
    const Case cases[] = {
        {"rule B above 1.7079", 0x100, 1.708, 0, 0, 3, true},
        {"rule B at 1.7079", 0x100, 1.7079, 0, 0, 3, false},
        {"rule B on an accessory-only type", 0x1000000, 1.85, 0, 0, 4, false},
        {"rule D from 1.839999", 0x100, 1.84, 0, 0, 51, true},
        {"rule D below", 0x100, 1.83, 0, 0, 51, false},
        {"rule S with a servo", 0x100, 1.84, 1, 0, 60, true},
        {"rule S with a three-phase motor", 0x100, 1.84, 0, 1, 68, true},
        {"rule S too old", 0x100, 1.83, 1, 1, 52, false},
        {"rule P by type 0x1000", 0x1000, 1.5, 0, 0, 16, true},
        {"rule P by a three-phase motor", 0x4, 1.5, 0, 1, 57, true},
        {"analog input by type 0x8", 0x8, 1.5, 0, 0, 9, true},
        {"current reduction from 1.67", 0x4, 1.67, 0, 0, 30, true},
        {"current reduction below", 0x4, 1.669, 0, 0, 30, false},
        {"servo signal with a servo", 0x4, 1.5, 1, 0, 31, true},
        {"third phase needs a three-phase motor", 0x1200, 1.85, 1, 0, 15, false},
    };
    // Each row sets all four inputs, so no row depends on what the one before it left behind.
    for (const Case& c : cases) {
        g_ControllerType = c.type;
        g_FirmwareVersion = c.firmware;
        g_MotorType45 = c.servo;
        g_MotorType23 = c.threePhase;
        EXPECT_EQ(ScopeSignalOffered(c.signal), c.offered) << c.what;
    }
}

TEST_F(ScopeSignals, QueriesByAxisAndFirmware) {
    struct Case {
        int signal;
        int axis;
        double firmware;
        const char* query;
    };
    // The first six rows sit on either side of a change of syntax: "encamp" gains the suffix 1 at
    // 1.57, "ctrdiff" loses its question mark at 1.69, and "anain" changes from c to v at 1.46.
    // Axis indices 0 to 3 become the letters x, y, z and a. Signals 69 and -1 lie outside the
    // table and give an empty query.
    const Case cases[] = {
        {0, 0, 1.5699925, "?encamp x\r"},
        {0, 0, 1.57, "?encamp x1\r"},
        {2, 1, 1.68999, "?ctrdiff y\r"},
        {2, 1, 1.69, "ctrdiff y\r"},
        {9, 2, 1.459, "anain c10\r"},
        {9, 2, 1.46, "anain v10\r"},
        {5, 3, 1.85, "?pos a\r"},
        {7, 0, 1.85, "mrt x1\r"},
        {28, 1, 1.85, "tempcomp y 9\r"},
        {51, 0, 1.85, "ctrdiff x 5\r"},
        {36, 0, 1.85, "servo x10\r"},
        {68, 2, 1.85, "servo z 60\r"},
        {10, 3, 1.85, "anain v28\r"},
        {69, 0, 1.85, ""},
        {-1, 0, 1.85, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ScopeQuery(c.signal, c.axis, c.firmware), c.query) << c.signal;
    // With two axes, index 2 no longer names an axis, so the position query is empty. Signal 12 is
    // still answered because its query holds no axis letter.
    g_AxisCount = 2;
    EXPECT_EQ(ScopeQuery(5, 2, 1.85), "");
    EXPECT_EQ(ScopeQuery(12, 2, 1.85), "anain v29\r");
}

TEST_F(ScopeSignals, TraceCountsValuePositionsAndScales) {
    EXPECT_EQ(ScopeTraceCount(5), 1);
    EXPECT_EQ(ScopeTraceCount(54), 2);
    EXPECT_EQ(ScopeTraceCount(55), 2);
    // Signal 55 has two traces until a three-phase motor is present, then three. The expectation
    // of 2 above must therefore run before this assignment.
    g_MotorType23 = 1;
    EXPECT_EQ(ScopeTraceCount(55), 3);
    EXPECT_EQ(ScopeTraceCount(59), 3);
    EXPECT_EQ(ScopeTraceCount(63), 3);
    // The position counts the numbers of a reply from 1, and 0 means that no single number is
    // picked out. Signal 7 has position 2, so "100 200" yields 200 in the reply test below.
    EXPECT_EQ(ScopeValuePosition(6), 1);
    EXPECT_EQ(ScopeValuePosition(7), 2);
    EXPECT_EQ(ScopeValuePosition(27), 3);
    EXPECT_EQ(ScopeValuePosition(55), 0);
    EXPECT_TRUE(ScopeScales(52).dualScale);
    EXPECT_TRUE(ScopeScales(60).separate2 && ScopeScales(60).separate3);
    EXPECT_TRUE(!ScopeScales(65).separate2 && ScopeScales(65).separate3);
    EXPECT_TRUE(ScopeScales(68).separate3);
    EXPECT_FALSE(ScopeScales(63).dualScale || ScopeScales(63).separate2 || ScopeScales(63).separate3);
}

TEST_F(ScopeSignals, UnitsResolveTheAxisUnit) {
    g_AxisParams[1].Dimension = 1;
    EXPECT_EQ(ScopeSignalUnit(5, 1), "µm");
    // The position unit follows the axis's Dimension, and value 11 gives no unit text. The
    // temperature on the same axis keeps its °C, so it does not depend on that field.
    g_AxisParams[1].Dimension = 11;
    EXPECT_EQ(ScopeSignalUnit(5, 1), "");
    EXPECT_EQ(ScopeSignalUnit(29, 1), "°C");
    EXPECT_EQ(ScopeSignalUnit(46, 0), "m/s²");
}

TEST_F(ScopeSignals, RepliesAreReadByTraceCountAndValuePosition) {
    struct Case {
        const char* what;
        const char* reply;
        int traces;
        int position;
        double firmware;
        bool data;
        int stored;
        double first;
        int state;
    };
    // With one trace and position 0, a second number is the state, but only above firmware
    // 1.714999; at 1.70 the same reply gives no data. A position past the end is not always a
    // failure: position 3 of two numbers stores 0.0, while position 1 of a single number gives no
    // data. Multi-trace signals drop surplus numbers and store fewer traces when numbers are
    // missing.
    const Case cases[] = {
        {"value and state above 1.714999", "12.5 1", 1, 0, 1.72, true, 1, 12.5, 1},
        {"value and state at 1.70", "12.5 1", 1, 0, 1.70, false, 0, 0.0, 1},
        {"one number", "3.25", 1, 0, 1.5, true, 1, 3.25, 1},
        {"signal 7 takes the second", "100 200", 1, 2, 1.85, true, 1, 200.0, 1},
        {"signal 15 of two numbers", "100 200", 1, 3, 1.85, true, 1, 0.0, 1},
        {"signal 15 of three numbers", "1 2 3", 1, 3, 1.85, true, 1, 3.0, 1},
        {"signal 13 of one number", "5", 1, 1, 1.85, false, 0, 0.0, 1},
        {"two traces", "1.5 -2", 2, 0, 1.85, true, 2, 1.5, 1},
        {"three traces of four numbers", "1 2 3 4", 3, 0, 1.85, true, 3, 1.0, 1},
        {"three traces of two numbers", "1 2", 3, 0, 1.85, true, 2, 1.0, 1},
        {"a multi-trace signal of one number", "7", 3, 0, 1.85, true, 1, 7.0, 1},
        {"no number", "E", 1, 0, 1.85, false, 0, 0.0, 1},
        {"empty", "", 1, 0, 1.85, false, 0, 0.0, 1},
        {"state truncated", "0.5 3.9", 1, 0, 1.85, true, 1, 0.5, 3},
    };
    for (const Case& c : cases) {
        const ScopeReply r = ParseScopeReply(c.reply, c.traces, c.position, c.firmware);
        EXPECT_EQ(r.data, c.data) << c.what;
        // Without data the stored count, first value and state are not compared, so those columns
        // are only fillers in such rows.
        if (!c.data) continue;
        EXPECT_EQ(r.traces, c.stored) << c.what;
        EXPECT_DOUBLE_EQ(r.value[0], c.first) << c.what;
        // A reply without a state counts as state 1 here. The row "0.5 3.9" expects 3, so its
        // state must come from the reply and lose its fraction.
        EXPECT_EQ(r.hasState ? r.state : 1, c.state) << c.what;
    }
    // The loop compares only the first value, so this checks that the third trace takes the third
    // number and not the surplus fourth.
    const ScopeReply three = ParseScopeReply("1 2 3 4", 3, 0, 1.85);
    EXPECT_DOUBLE_EQ(three.value[2], 3.0);
}

TEST_F(ScopeSignals, RelativeMoveDropsTrailingZerosAndPoint) {
    // The number follows the axis letter without a blank. For 10.0 the decimals and the point go,
    // but the zero before the point stays; 0.000125 keeps all six decimals. Unlike the queries,
    // the command carries no carriage return.
    EXPECT_EQ(ScopeMoveCommand(0, 1.5), "mor x1.5");
    EXPECT_EQ(ScopeMoveCommand(0, -1.5), "mor x-1.5");
    EXPECT_EQ(ScopeMoveCommand(2, 10.0), "mor z10");
    EXPECT_EQ(ScopeMoveCommand(3, 0.000125), "mor a0.000125");
}

}  // namespace
