/*
 * Checks the unit factors of an axis, the conversion of its stored values between units, and the
 * texts and refusals that depend on unit, firmware and language. The code under test reads global
 * parameters, so the fixture sets them to known values before each test and puts them back
 * afterwards. The conversion tests fill twelve values with 1 to 12, convert them in place and
 * compare them with the same numbers times one scale.
 */
#include "pages/axis/axis_units.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/language.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "link/controller_identity.h"

namespace {

// The parameter image, the firmware and the language as a test found them, put back after it.
class AxisUnits : public testing::Test {
  protected:
    void SetUp() override {
        ResetParameterImage(-1);
        // Value-initialising the whole struct also clears HomePos, which the conversion tests
        // fill.
        g_ManualMoveSettings = ManualMoveSettings{};
        g_CtrlParams.uSteps = 819200;
        g_FirmwareVersion = 1.85;
        g_Language = 0;
    }
    void TearDown() override {
        ResetParameterImage(-1);
        g_ManualMoveSettings = ManualMoveSettings{};
        g_CtrlParams.uSteps = savedMicrosteps_;
        g_FirmwareVersion = savedFirmware_;
        g_Language = savedLanguage_;
        // The labels test sets this lock state, and no saved copy exists, so it goes back to zero
        // rather than to an earlier value.
        g_AxisLockState[1] = 0;
    }

    // Gives every unit-dependent value of axis Y a different start value.
    static void FillUnitDependentValues() {
        // The numbers run from 1 to 12 in the order UnitDependentValues returns them. A new
        // unit-dependent field has to be added at the same place in both, or ExpectScaled compares
        // it with the wrong number.
        AxisParams& y = g_AxisParams[1];
        y.CalibOffset = 1.0;
        y.RmOffset = 2.0;
        y.PosShift = 3.0;
        y.PrecDist = 4.0;
        y.TargetWindow = 5.0;
        y.ControllerSteps = 6.0;
        g_CtrlParams.Prehome[1] = 7.0;
        g_CtrlParams.Home[1] = 8.0;
        g_CtrlParams.SnapshotJump[1] = 9.0;
        y.LimitMin = 10.0;
        y.LimitMax = 11.0;
        g_ManualMoveSettings.HomePos[1] = 12.0;
    }

    static std::vector<double> UnitDependentValues(int axis) {
        const AxisParams& p = g_AxisParams[axis];
        return {p.CalibOffset,
                p.RmOffset,
                p.PosShift,
                p.PrecDist,
                p.TargetWindow,
                p.ControllerSteps,
                g_CtrlParams.Prehome[axis],
                g_CtrlParams.Home[axis],
                g_CtrlParams.SnapshotJump[axis],
                p.LimitMin,
                p.LimitMax,
                g_ManualMoveSettings.HomePos[axis]};
    }

    static void ExpectScaled(const std::vector<double>& values, double scale) {
        // Index i started as i + 1, so with a scale of 1000 field 0 must be 1000 and field 11 must
        // be 12000. The tolerance grows with the scale to stay relative.
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], (static_cast<double>(i) + 1.0) * scale, 1e-9 * scale) << "field " << i;
    }

  private:
    // These initialisers run when the fixture object is built, which is before SetUp, so they hold
    // the values from before the test.
    int savedMicrosteps_ = g_CtrlParams.uSteps;
    double savedFirmware_ = g_FirmwareVersion;
    int savedLanguage_ = g_Language;
};

TEST_F(AxisUnits, FactorsAreTheLengthOfOneUnitInMillimetres) {
    struct Case {
        int unit;
        double factor;
    };
    // Pitch 2 mm, gear 4, 1000 microsteps per revolution.
    const Case cases[] = {
        {0, 2.0 / 4.0 / 1000.0},
        {1, 0.001},
        {2, 1.0},
        {3, 2.0 / 4.0 / 360.0},
        {4, 0.5},
        {5, 10.0},
        {6, 1000.0},
        {7, 25.4},
        {8, 0.0254},
        {9, 1.0},
        {10, 0.001},
    };
    // For the units that use the mechanics, one revolution moves 2 / 4 = 0.5 mm. Unit 4 is
    // therefore 0.5, unit 3 is 0.5 / 360 and unit 0 is 0.5 / 1000 = 0.0005.
    for (const Case& c : cases) {
        const auto factor = UnitFactor(c.unit, 2.0, 4.0, 1000);
        ASSERT_TRUE(factor.has_value()) << c.unit;
        EXPECT_DOUBLE_EQ(*factor, c.factor) << c.unit;
    }
    // Valid units run from 0 to 10; the neighbours on both sides give an empty optional.
    EXPECT_FALSE(UnitFactor(11, 2.0, 4.0, 1000));
    EXPECT_FALSE(UnitFactor(-1, 2.0, 4.0, 1000));
}

TEST_F(AxisUnits, FactorsThatNeedTheMechanicsAreUndefinedWithoutThem) {
    struct Case {
        int unit;
        double pitch;
        double gear;
        int microsteps;
    };
    // Unit 0 needs pitch, gear and microsteps, each zero in one of its rows. Units 3 and 4 are
    // tried without pitch and without gear.
    const Case cases[] = {{0, 0.0, 1.0, 1000}, {0, 1.0, 0.0, 1000}, {0, 1.0, 1.0, 0},   {3, 0.0, 1.0, 1000},
                          {3, 1.0, 0.0, 1000}, {4, 0.0, 1.0, 1000}, {4, 1.0, 0.0, 1000}};
    for (const Case& c : cases) EXPECT_FALSE(UnitFactor(c.unit, c.pitch, c.gear, c.microsteps)) << c.unit;
    // The fixed lengths need nothing.
    EXPECT_TRUE(UnitFactor(2, 0.0, 0.0, 0));
    EXPECT_TRUE(UnitFactor(7, 0.0, 0.0, 0));
}

TEST_F(AxisUnits, MillimetresToMicrometresAndBackScaleEveryUnitDependentValue) {
    FillUnitDependentValues();
    // The arguments are the axis, the old unit and the new one. A value of 1 mm becomes 1000 µm,
    // and the way back must restore it.
    ConvertUnitFields(1, 2, 1);
    ExpectScaled(UnitDependentValues(1), 1000.0);
    ConvertUnitFields(1, 1, 2);
    ExpectScaled(UnitDependentValues(1), 1.0);
}

TEST_F(AxisUnits, MillimetresToDegreesUseThePitch) {
    FillUnitDependentValues();
    g_AxisParams[1].Pitch = 2.0;
    ConvertUnitFields(1, 2, 3);
    // One revolution is 2 mm, so 1 mm is 360 / 2 = 180 degrees. The expected number implies a gear
    // of 1, which the test leaves as SetUp made it.
    ExpectScaled(UnitDependentValues(1), 180.0);
}

TEST_F(AxisUnits, OtherValuesAndOtherAxesStay) {
    FillUnitDependentValues();
    // A copy, not a reference, because the conversion changes the global in place.
    const AxisParams before = g_AxisParams[1];
    ConvertUnitFields(1, 2, 1);
    const AxisParams& y = g_AxisParams[1];
    EXPECT_EQ(y.Vel, before.Vel);
    EXPECT_EQ(y.Accel, before.Accel);
    EXPECT_EQ(y.BackLash, before.BackLash);
    EXPECT_EQ(g_CtrlParams.Home[0], 0.0);
    EXPECT_EQ(g_ManualMoveSettings.HomePos[0], 0.0);
    EXPECT_EQ(g_AxisParams[0].CalibOffset, 0.0);
}

TEST_F(AxisUnits, NoConversionWithoutADefinedFactorOrForUnitsBeyondTheList) {
    struct Case {
        int from;
        int to;
        double pitch;
    };
    const Case cases[] = {
        {2, 2, 1.0},                // same unit
        {11, 2, 1.0},               // beyond the list
        {2, 11, 1.0}, {2, 3, 0.0},  // degrees need the pitch
        {4, 2, 0.0},
    };
    for (const Case& c : cases) {
        // Filled anew for each row, so a wrong conversion in one row does not spoil the next.
        FillUnitDependentValues();
        g_AxisParams[1].Pitch = c.pitch;
        ConvertUnitFields(1, c.from, c.to);
        ExpectScaled(UnitDependentValues(1), 1.0);
    }
}

TEST_F(AxisUnits, TheUnitListHasElevenEntriesAndTheStoredElevenOneMore) {
    // The argument is the unit currently stored. A stored 11 gets an extra entry showing its bare
    // number, while 12 adds nothing.
    const std::vector<std::string> list = UnitListEntries(2);
    const std::vector<std::string> expected = {"µsteps", "µm", "mm",  "deg",         "rev",        "cm",
                                               "m",      "\"", "mil", "mm + mm vel", "µm + mm vel"};
    EXPECT_EQ(list, expected);
    std::vector<std::string> withEleven = expected;
    withEleven.push_back("11");
    EXPECT_EQ(UnitListEntries(11), withEleven);
    EXPECT_EQ(UnitListEntries(12), expected);
}

TEST_F(AxisUnits, TheListSaysWhichUnitTheFirmwareCannotTake) {
    // The last entry, unit 10, is replaced by a note at 1.5 but offered at 1.7299.
    g_FirmwareVersion = 1.5;
    EXPECT_EQ(UnitListEntries(2).back(), "(10 not supported)");
    g_FirmwareVersion = 1.7299;
    EXPECT_EQ(UnitListEntries(2).back(), "µm + mm vel");
    g_Language = 1;
    EXPECT_EQ(UnitListEntries(2)[3], "Grad");
    EXPECT_EQ(UnitListEntries(2)[4], "U");
}

TEST_F(AxisUnits, RefusedUnitsByFirmware) {
    struct Case {
        double firmware;
        int unit;
        bool refused;
    };
    // Unit 9 is refused at 1.2 and taken at 1.279, unit 10 is refused at 1.5 and taken at 1.7299,
    // so each limit lies between those versions. Unit 8 passes even at 1.2.
    const Case cases[] = {
        {1.2, 8, false}, {1.2, 9, true},  {1.2, 10, true},     {1.279, 9, false},
        {1.5, 9, false}, {1.5, 10, true}, {1.7299, 10, false}, {1.85, 10, false},
    };
    for (const Case& c : cases) {
        g_FirmwareVersion = c.firmware;
        EXPECT_EQ(UnitRefused(c.unit), c.refused) << c.firmware << " unit " << c.unit;
    }
}

TEST_F(AxisUnits, LabelsFollowTheUnitTheAxisAndItsLocks) {
    g_AxisParams[1].Active = 1;
    // The unit is passed in rather than read from the axis, so one axis can be asked about several
    // units in turn.
    UnitLabelTexts y = UnitLabels(1, 2);
    EXPECT_EQ(y.active, "[1]");
    EXPECT_EQ(y.unit, "[2]");
    EXPECT_EQ(y.pitch, "mm");
    EXPECT_EQ(y.gear, "1/n");
    EXPECT_EQ(y.motorSteps, "/rev");
    // The microsteps are one value for the whole controller. Only X can edit them; Y points to X
    // and is disabled.
    EXPECT_EQ(y.resolution, "(@ X)");
    EXPECT_FALSE(y.resolutionEnabled);
    EXPECT_EQ(y.velocity, "mm/s");
    EXPECT_EQ(y.acceleration, "m/s²");
    EXPECT_EQ(y.backlash, "µm");

    // With both lock bits set, pitch and gear show "ETS" in place of their units; the other labels
    // still follow the unit.
    g_AxisLockState[1] = 0x3;
    y = UnitLabels(1, 3);
    EXPECT_EQ(y.pitch, "ETS");
    EXPECT_EQ(y.gear, "ETS");
    EXPECT_EQ(y.velocity, "deg/s");
    EXPECT_EQ(y.acceleration, "deg/s²");
    EXPECT_EQ(UnitLabels(1, 4).velocity, "rev/s");
    EXPECT_EQ(UnitLabels(1, 9).velocity, "mm/s");
    EXPECT_EQ(UnitLabels(1, 11).unit, "[11]");

    const UnitLabelTexts x = UnitLabels(0, 1);
    EXPECT_EQ(x.resolution, "/rev");
    EXPECT_TRUE(x.resolutionEnabled);
    // Micrometres still give a velocity in mm/s, so the velocity label is not simply the unit name
    // with "/s" added.
    EXPECT_EQ(x.velocity, "mm/s");

    g_Language = 1;
    EXPECT_EQ(UnitLabels(0, 4).velocity, "U/s");
    EXPECT_EQ(UnitLabels(0, 2).motorSteps, "/U");
}

}  // namespace
