// Unit decimals by display resolution, significant digits of replies, and the unit
// rules of velocities and accelerations read from the controller.
#include "sync/position_units.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/parameter_image.h"
#include "link/controller_identity.h"

namespace {

// The decimals table and the stored resolution are globals, so a value left by one test would
// reach the next one. Both are put back here; a test that changes another global, such as
// g_ControllerType, has to restore it itself.
class PositionUnits : public testing::Test {
  protected:
    void TearDown() override {
        ResetUnitDecimals();
        g_CtrlParams.Resolution = 4;
    }
};

// Decimals expected at one resolution. The mm figure is also checked for unit 9 and the um figure
// for unit 10.
struct ResolutionCase {
    int resolution;
    int mm, um, deg, rev;
};

TEST_F(PositionUnits, ResolutionSetsTheDecimalsOfFiveUnits) {
    // Above the lower limits each unit follows the resolution: mm takes it as it is, um takes 3
    // less but not below 0, deg 2 less but not below 2, rev 1 less but not below 3. Resolution 5
    // gives 5, 2, 3 and 4; resolution 3 gives 3, 0, 2 and 3.
    const ResolutionCase cases[] = {
        {0, 0, 0, 2, 3}, {1, 1, 0, 2, 3}, {2, 2, 0, 2, 3}, {3, 3, 0, 2, 3},
        {4, 4, 1, 2, 3}, {5, 5, 2, 3, 4}, {6, 6, 3, 4, 5},
    };
    for (const ResolutionCase& c : cases) {
        // Without the reset a decimal left by the case before could pass for the result of this
        // one.
        ResetUnitDecimals();
        EXPECT_EQ(SetResolution(c.resolution), 1);
        EXPECT_EQ(g_UnitDecimals[2], c.mm) << c.resolution;
        EXPECT_EQ(g_UnitDecimals[9], c.mm) << c.resolution;
        EXPECT_EQ(g_UnitDecimals[1], c.um) << c.resolution;
        EXPECT_EQ(g_UnitDecimals[10], c.um) << c.resolution;
        EXPECT_EQ(g_UnitDecimals[3], c.deg) << c.resolution;
        EXPECT_EQ(g_UnitDecimals[4], c.rev) << c.resolution;
        // µsteps, cm, m, inch and mil keep theirs.
        EXPECT_EQ(g_UnitDecimals[0], 0);
        EXPECT_EQ(g_UnitDecimals[5], 5);
        EXPECT_EQ(g_UnitDecimals[6], 7);
        EXPECT_EQ(g_UnitDecimals[7], 5);
        EXPECT_EQ(g_UnitDecimals[8], 4);
    }
}

TEST_F(PositionUnits, ResolutionOutOfRangeChangesNothing) {
    SetResolution(5);
    const std::vector<int> before(g_UnitDecimals, g_UnitDecimals + kUnitCount);
    EXPECT_EQ(SetResolution(7), 0);
    // With 9 stored, a negative argument finds no usable resolution in the image either, so the
    // call has to return 0 and leave the whole table as it was.
    g_CtrlParams.Resolution = 9;
    EXPECT_EQ(SetResolution(-2), 0);
    EXPECT_EQ(std::vector<int>(g_UnitDecimals, g_UnitDecimals + kUnitCount), before);
}

TEST_F(PositionUnits, NegativeResolutionTakesTheStoredOne) {
    // The stored 5 must give the same decimals as SetResolution(5) does in the table of cases
    // above.
    g_CtrlParams.Resolution = 5;
    EXPECT_EQ(SetResolution(-1), 1);
    EXPECT_EQ(g_UnitDecimals[2], 5);
    EXPECT_EQ(g_UnitDecimals[1], 2);
    EXPECT_EQ(g_UnitDecimals[3], 3);
    EXPECT_EQ(g_UnitDecimals[4], 4);
}

TEST_F(PositionUnits, SignificantDigits) {
    // Digits are counted from the first one that is not zero: 1234.56789 has four before the
    // point, so seven leave three behind it. The comparisons are exact, so the result has to be
    // the very double that the literal gives.
    EXPECT_EQ(RoundToSignificantDigits(1234.56789, 7), 1234.568);
    EXPECT_EQ(RoundToSignificantDigits(0.1 + 0.2, 15), 0.3);
    // A count of 0 is treated like 1.
    EXPECT_EQ(RoundToSignificantDigits(1234.56789, 0), 1000.0);
    EXPECT_EQ(RoundToSignificantDigits(1234.56789, 1), 1000.0);
    EXPECT_EQ(RoundToSignificantDigits(-0.000123456789, 3), -0.000123);
    // More digits than a double holds leave it as it is.
    EXPECT_EQ(RoundToSignificantDigits(0.1 + 0.2, 40), 0.1 + 0.2);
}

// Failures come back as negative codes: -1 for a null pointer, -2 for an empty reply, -3 for text
// that is not exactly one number. Leading blanks do no harm.
TEST_F(PositionUnits, RoundedReplies) {
    EXPECT_EQ(ParseRoundedReply("12.5", 7), 12.5);
    EXPECT_EQ(ParseRoundedReply("   12.5", 7), 12.5);
    EXPECT_EQ(ParseRoundedReply("12.5 3", 7), -3.0);
    EXPECT_EQ(ParseRoundedReply("abc", 7), -3.0);
    EXPECT_EQ(ParseRoundedReply("", 7), -2.0);
    EXPECT_EQ(ParseRoundedReply(nullptr, 7), -1.0);
    EXPECT_EQ(ParseRoundedReply("0.123456789", 7), 0.1234568);
}

TEST_F(PositionUnits, ReplyDigitsFollowTheModel) {
    g_ControllerType = 0x100;
    EXPECT_EQ(ReplyDigits(), 15);
    g_ControllerType = 0x1000;
    EXPECT_EQ(ReplyDigits(), 15);
    g_ControllerType = 0x4;
    EXPECT_EQ(ReplyDigits(), 7);
    // The fixture's TearDown does not touch the controller type, so it is put back here.
    g_ControllerType = 0;
}

TEST_F(PositionUnits, UnitRulesOfRepliedValues) {
    // Gear 2 and pitch 4: one controller unit is two of the axis's.
    EXPECT_DOUBLE_EQ(VelocityFromController(2, 2.0, 4.0, 5.0), 10.0);
    // Degrees take the gear and 360 for a revolution: 5 * 2 * 360 = 3600. Units 9 and 10 come
    // through unchanged.
    EXPECT_DOUBLE_EQ(VelocityFromController(3, 2.0, 4.0, 5.0), 3600.0);
    EXPECT_DOUBLE_EQ(VelocityFromController(9, 2.0, 4.0, 5.0), 5.0);
    EXPECT_DOUBLE_EQ(VelocityFromController(10, 2.0, 4.0, 5.0), 5.0);
    // Accelerations also divide by the pitch: 0.5 * 2 * 360000 / 4 = 90000 for unit 3, and 250 for
    // unit 4 with its factor 1000.
    EXPECT_DOUBLE_EQ(AccelFromController(3, 2.0, 4.0, 0.5), 0.5 * 2.0 * 360000.0 / 4.0);
    EXPECT_DOUBLE_EQ(AccelFromController(4, 2.0, 4.0, 0.5), 0.5 * 2.0 * 1000.0 / 4.0);
    EXPECT_DOUBLE_EQ(AccelFromController(2, 2.0, 4.0, 0.5), 0.5);
    // Two revolutions are 720 degrees; unit 4 keeps the 2.
    EXPECT_DOUBLE_EQ(SecVelFromController(3, 2.0), 720.0);
    EXPECT_DOUBLE_EQ(SecVelFromController(4, 2.0), 2.0);
}

}  // namespace
