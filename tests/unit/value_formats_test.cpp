/*
 * Checks how axis values become text, from the basic number formatter up to the format chosen for
 * each kind of value. DoubleMinDecimals is tested first because its trimming rule explains many of
 * the later results. Kinds with a fixed rule are then tested without a unit, and those shown in
 * the axis unit are tested against g_UnitDecimals, a shared table that one test changes and its
 * fixture resets.
 */
#include "pages/axis/value_formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "sync/position_units.h"

namespace {

TEST(DoubleMinDecimals, CutsTrailingZerosDownToTheMinimum) {
    struct Case {
        double x;
        int n;
        int m;
        const char* text;
    };
    const Case cases[] = {
        {1.5, 6, 3, "1.500"},  {2.123456, 6, 3, "2.123456"},
        {3.0, 6, 0, "3"},      {0.5, 2, 2, "0.50"},  // M not below N: uncut
        {0.1, 9, 4, "0.1000"}, {0.123456789, 9, 4, "0.123456789"},
        {-2.5, 4, 0, "-2.5"},  {100.0, 3, 1, "100.0"},
        {2.0, 0, 0, "2"},      {2.25, 3, -1, "2.250"},  // negative M: uncut
        {1.0, 2, 5, "1.00"},                            // M above N: uncut
    };
    for (const Case& c : cases)
        EXPECT_EQ(DoubleMinDecimals(c.x, c.n, c.m), c.text) << c.x << " " << c.n << " " << c.m;
}

// Written out, 1.5e30 with 6 decimals would take 38 characters, so the exponent form is used. The
// last case has 22 characters before trimming and stays in plain notation.
TEST(DoubleMinDecimals, TextsTooLongForAControlUseTheExponent) {
    EXPECT_EQ(DoubleMinDecimals(1.5e30, 6, 3), "1.5e+30");
    EXPECT_EQ(DoubleMinDecimals(-1e40, 2, 0), "-1e+40");
    // Only the length is checked: 31 characters at most, where the plain form with 9 decimals
    // would need 36.
    EXPECT_LE(DoubleMinDecimals(1.234567890123e25, 9, 0).size(), 31u);
    EXPECT_EQ(DoubleMinDecimals(123456789012345.0, 6, 3), "123456789012345.000");
}

struct FormatCase {
    AxisValue kind;
    double value;
    const char* text;
};

TEST(FormatAxisValue, EachKindHasItsFormat) {
    const FormatCase cases[] = {
        {AxisValue::GearFactor, 2.5, "2.500"},
        {AxisValue::GearFactor, 0.1234567, "0.123457"},
        {AxisValue::SpindlePitch, 25.0, "25.000"},
        {AxisValue::SpindlePitch, 12.3456789, "12.34568"},
        {AxisValue::SpindlePitch, 1.23456789, "1.234568"},
        {AxisValue::SpindlePitch, 0.123456789, "0.1234568"},
        {AxisValue::SpindlePitch, 0.0123456789, "0.01234568"},
        {AxisValue::SpindlePitch, 0.00123456789, "0.001234568"},
        {AxisValue::SpindlePitch, 0.000123456789, "0.0001234568"},
        {AxisValue::Velocity, 0.12345, "0.123"},
        {AxisValue::Velocity, 0.0123456, "0.0123"},
        {AxisValue::Velocity, 0.00123456, "0.00123"},
        {AxisValue::Velocity, 0.00012345, "0.000123"},
        {AxisValue::Velocity, 10.0, "10.000"},
        {AxisValue::Velocity, 12.34567, "12.346"},
        {AxisValue::Acceleration, 0.05, "0.05"},
        {AxisValue::Acceleration, 0.01234, "0.0123"},
        {AxisValue::Acceleration, 0.5, "0.50"},
        {AxisValue::Acceleration, 1500.4, "1500"},
        {AxisValue::StopAcceleration, 0.05, "0.0500"},
        {AxisValue::StopAcceleration, 0.5, "0.50"},
        {AxisValue::StopAcceleration, 2000.0, "2000"},
        {AxisValue::Jerk, 0.5, "0.5000"},
        {AxisValue::Jerk, 5.0, "5.00"},
        {AxisValue::Jerk, 500.0, "500.0"},
        {AxisValue::SecureVelocity, 10.0, "10.000"},
        {AxisValue::MotorCurrent, 1.2, "1.20"},
        {AxisValue::Backlash, 2.0, "2.0"},
        {AxisValue::Backlash, 2.25, "2.25"},
        {AxisValue::RegulatorGain, 0.5, "0.50"},
        {AxisValue::RegulatorGain, 2.5, "2.50"},
    };
    // The kind is cast to a number so that it can be printed in the failure message.
    for (const FormatCase& c : cases)
        EXPECT_EQ(FormatAxisValue(c.kind, c.value), c.text) << static_cast<int>(c.kind) << " " << c.value;
}

// The unit decimals as the read engine may have left them; the defaults afterwards.
class UnitDecimalFormats : public testing::Test {
  protected:
    // Writes the default decimals back, not the values found before the test, so later tests start
    // from the same table whatever this one left behind.
    void TearDown() override { std::copy(std::begin(saved_), std::end(saved_), std::begin(g_UnitDecimals)); }

  private:
    // The index is the unit number: unit 1 has 1 decimal, unit 2 has 4 and unit 6 has 7. Nothing
    // copies these values in before a test, so the cases below rely on g_UnitDecimals already
    // holding them.
    int saved_[kUnitCount] = {0, 1, 4, 2, 3, 5, 7, 5, 4, 4, 1};
};

TEST_F(UnitDecimalFormats, ValuesInTheAxisUnitShowTheUnitsDecimals) {
    struct Case {
        AxisValue kind;
        double value;
        int unit;
        const char* text;
    };
    // The unit's decimals act as a minimum for some kinds: 0.5 in unit 2 gives "0.5000", while
    // 0.123456 keeps its six. SoftLimit uses exactly that number and rounds 12.34 to "12.3" in
    // unit 1. CalRmOffset adds decimals for small values, so 0.005 in unit 1 gives "0.0050"
    // instead of "0.0".
    const Case cases[] = {
        {AxisValue::PrecisionDistance, 0.5, 2, "0.5000"},
        {AxisValue::PrecisionDistance, 0.123456, 2, "0.123456"},
        {AxisValue::PrecisionDistance, 12.0, 1, "12.0"},
        {AxisValue::PositionShift, 0.1, 2, "0.1000"},
        {AxisValue::PositionShift, 0.123456789, 2, "0.123456789"},
        {AxisValue::CalRmOffset, 0.0, 1, "0.0"},
        {AxisValue::CalRmOffset, 0.05, 1, "0.050"},
        {AxisValue::CalRmOffset, 0.005, 1, "0.0050"},
        {AxisValue::CalRmOffset, -0.0005, 1, "-0.00050"},
        {AxisValue::CalRmOffset, 0.00005, 1, "0.000050"},
        {AxisValue::CalRmOffset, 0.00005, 6, "0.0000500"},
        {AxisValue::CalRmOffset, 1.5, 2, "1.5000"},
        {AxisValue::SoftLimit, -1000.0, 2, "-1000.0000"},
        {AxisValue::SoftLimit, 12.34, 1, "12.3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatAxisValue(c.kind, c.value, c.unit), c.text)
            << static_cast<int>(c.kind) << " " << c.value;
    // A negative entry counts by its magnitude where the value is printed uncut.
    g_UnitDecimals[2] = -3;
    EXPECT_EQ(FormatAxisValue(AxisValue::SoftLimit, 1.0, 2), "1.000");
    EXPECT_EQ(FormatAxisValue(AxisValue::CalRmOffset, 1.0, 2), "1.000");
    // Here the -3 is passed on as the minimum, and a negative minimum turns trimming off, so all
    // six decimals remain.
    EXPECT_EQ(FormatAxisValue(AxisValue::PrecisionDistance, 1.0, 2), "1.000000");
    // An unknown unit shows millimetres' decimals.
    g_UnitDecimals[2] = 4;
    // Unit 11 is the first number past the eleven defaults. The entry for unit 2 had to be set
    // back to 4 first, because the fallback reads it and would otherwise still see -3.
    EXPECT_EQ(FormatAxisValue(AxisValue::SoftLimit, 1.0, 11), "1.0000");
}

}  // namespace
