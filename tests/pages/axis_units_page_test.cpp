// The unit combo, the unit change and the unit labels of a page, and the formatter that
// writes only changed texts, on a dialog of their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program_test.h"
#include "core/language.h"
#include "core/parameter_image.h"
#include "link/controller_identity.h"
#include "pages/axis/axis_units.h"
#include "pages/axis/value_formats.h"
#include "platform/ui/dialog.h"
#include "platform/ui/prompter.h"

namespace {

// Runs the unit list, the unit change and the label writing of an axis page on a bare ui::Dialog,
// without the page itself. The ids tie the control table, the label set and the expectations
// together. The functions under test work directly on the program's globals, such as g_AxisParams
// and g_FirmwareVersion, so the tests set these first and then read back control texts, parameters
// and the prompter's messages. The fixture resets the parameter image on both sides of a test, so
// no converted value leaks into the next one.
enum : int {
    kCombo = 1099,
    kActive = 1409,
    kUnit = 1407,
    kPitch = 2001,
    kGear,
    kMotorSteps,
    kResolution,
    kVelocity,
    kSecureVelocity,
    kAcceleration,
    kBacklash,
    kEdit,
};

// The captions start empty, so a text that a test reads back must have been written by the
// function under test.
constexpr ui::Control kControls[] = {
    {kCombo, ui::ControlKind::ComboBox, "", {5, 5, 60, 80}},
    {kActive, ui::ControlKind::Static, "", {70, 5, 20, 8}},
    {kUnit, ui::ControlKind::Static, "", {70, 15, 20, 8}},
    {kPitch, ui::ControlKind::Static, "", {5, 25, 20, 8}},
    {kGear, ui::ControlKind::Static, "", {5, 35, 20, 8}},
    {kMotorSteps, ui::ControlKind::Static, "", {5, 45, 20, 8}},
    {kResolution, ui::ControlKind::Static, "", {5, 55, 20, 8}},
    {kVelocity, ui::ControlKind::Static, "", {5, 65, 20, 8}},
    {kSecureVelocity, ui::ControlKind::Static, "", {5, 75, 20, 8}},
    {kAcceleration, ui::ControlKind::Static, "", {5, 85, 20, 8}},
    {kBacklash, ui::ControlKind::Static, "", {5, 95, 20, 8}},
    {kEdit, ui::ControlKind::Edit, "", {5, 105, 40, 12}},
};

// Filled by position: two swapped ids would still compile and only show up as a text in the wrong
// control.
constexpr UnitLabelIds kLabels = {kActive,     kUnit,     kPitch,          kGear,         kMotorSteps,
                                  kResolution, kVelocity, kSecureVelocity, kAcceleration, kBacklash};

class UnitPage : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        dialog_.createControls(kControls);
        ResetParameterImage(-1);
        // 1.85 lies above both limits of the refusal test, 1.279 and 1.7299, so a test that sets
        // no firmware of its own meets no refusal.
        g_FirmwareVersion = 1.85;
        g_Language = 0;
    }
    void TearDown() override {
        ResetParameterImage(-1);
        ProgramTest::TearDown();
    }

    std::vector<std::string> ComboEntries() const {
        std::vector<std::string> entries;
        for (int i = 0; i < dialog_.count(kCombo); ++i) entries.push_back(dialog_.textAt(kCombo, i));
        return entries;
    }

    ui::Dialog dialog_;
};

// Here an entry's index equals its unit, so selection 3 means unit 3. The usual list holds units 0
// to 10; a stored 11 gets an extra entry showing its bare number.
TEST_F(UnitPage, TheListSelectsTheStoredUnit) {
    FillUnitList(dialog_, kCombo, 3);
    EXPECT_EQ(dialog_.count(kCombo), 11);
    EXPECT_EQ(dialog_.curSel(kCombo), 3);
    FillUnitList(dialog_, kCombo, 11);
    EXPECT_EQ(dialog_.count(kCombo), 12);
    EXPECT_EQ(dialog_.curSel(kCombo), 11);
    EXPECT_EQ(dialog_.itemText(kCombo), "11");
    // A larger unit cannot be shown: no selection.
    FillUnitList(dialog_, kCombo, 12);
    // Back to 11 entries after 12: a call rebuilds the list instead of adding to it.
    EXPECT_EQ(dialog_.count(kCombo), 11);
    EXPECT_EQ(dialog_.curSel(kCombo), -1);
    // 1.5 is below 1.7299, so unit 10 is marked but keeps its entry.
    g_FirmwareVersion = 1.5;
    FillUnitList(dialog_, kCombo, 2);
    EXPECT_EQ(ComboEntries().back(), "(10 not supported)");
}

TEST_F(UnitPage, AChangedUnitStoresThePageFirstThenConverts) {
    g_AxisParams[0].PrecDist = 0.5;
    std::vector<std::string> order;
    // The callback proves the order from inside: the new unit is already set when it runs, and the
    // 2.0 it writes must come out as 2000.0, which happens only if the conversion follows it.
    const auto store = [&] {
        order.push_back("store");
        // What the page took from its controls is converted afterwards.
        g_AxisParams[0].CalibOffset = 2.0;
        EXPECT_EQ(g_AxisParams[0].Dimension, 1);
    };
    EXPECT_EQ(ChangeAxisUnit(0, 1, store), UnitChange::Changed);
    EXPECT_EQ(order, std::vector<std::string>{"store"});
    EXPECT_EQ(g_AxisParams[0].Dimension, 1);
    // Converted by a factor of 1000 from the unit the reset image starts with: 0.5 becomes 500.
    EXPECT_DOUBLE_EQ(g_AxisParams[0].PrecDist, 500.0);
    EXPECT_DOUBLE_EQ(g_AxisParams[0].CalibOffset, 2000.0);
    EXPECT_TRUE(ui::prompter().messages().empty());
}

// Choosing the same unit must return before the callback, or the page's controls would be stored
// and the values converted for no change.
TEST_F(UnitPage, TheStoredUnitChosenAgainStoresNothing) {
    g_AxisParams[2].Dimension = 4;
    g_AxisParams[2].CalibOffset = 3.0;
    int stores = 0;
    EXPECT_EQ(ChangeAxisUnit(2, 4, [&] { ++stores; }), UnitChange::Unchanged);
    EXPECT_EQ(stores, 0);
    EXPECT_DOUBLE_EQ(g_AxisParams[2].CalibOffset, 3.0);
}

TEST_F(UnitPage, UnitsTheFirmwareCannotTakeAreRefusedWithAWarning) {
    struct Case {
        double firmware;
        int unit;
    };
    // 9 and 10 below 1.279; 10, listed as not supported, below 1.7299 as well.
    const Case cases[] = {{1.2, 9}, {1.2, 10}, {1.5, 10}};
    for (const Case& c : cases) {
        // Clears the messages of the case before, since exactly one is expected per case; the
        // scripted Ok then answers the warning.
        ui::prompter().reset();
        ui::prompter().scriptAnswer(ui::Answer::Ok);
        g_FirmwareVersion = c.firmware;
        g_AxisParams[1].Dimension = 2;
        g_AxisParams[1].PrecDist = 1.0;
        int stores = 0;
        EXPECT_EQ(ChangeAxisUnit(1, c.unit, [&] { ++stores; }), UnitChange::Refused);
        EXPECT_EQ(g_AxisParams[1].Dimension, 2);
        EXPECT_EQ(stores, 0);
        EXPECT_DOUBLE_EQ(g_AxisParams[1].PrecDist, 1.0);
        ASSERT_EQ(ui::prompter().messages().size(), 1u);
        EXPECT_EQ(ui::prompter().messages()[0].text, "Controller version does not support this Feature!");
        EXPECT_EQ(ui::prompter().messages()[0].icon, ui::Icon::Warning);
    }
    g_FirmwareVersion = 1.5;
    // Unit 9 needs only 1.279, so 1.5 takes it although the same firmware refused 10. The empty
    // callback shows that a change also works with nothing to store.
    EXPECT_EQ(ChangeAxisUnit(1, 9, {}), UnitChange::Changed);
}

TEST_F(UnitPage, LabelsAreWrittenIntoTheirControls) {
    g_AxisParams[2].Active = 0;
    UpdateUnitLabels(dialog_, kLabels, 2, 4);
    EXPECT_EQ(dialog_.itemText(kActive), "[0]");
    EXPECT_EQ(dialog_.itemText(kUnit), "[4]");
    EXPECT_EQ(dialog_.itemText(kPitch), "mm");
    EXPECT_EQ(dialog_.itemText(kGear), "1/n");
    EXPECT_EQ(dialog_.itemText(kMotorSteps), "/rev");
    EXPECT_EQ(dialog_.itemText(kResolution), "(@ X)");
    EXPECT_FALSE(dialog_.isItemEnabled(kResolution));
    EXPECT_EQ(dialog_.itemText(kVelocity), "rev/s");
    EXPECT_EQ(dialog_.itemText(kSecureVelocity), "rev/s");
    EXPECT_EQ(dialog_.itemText(kAcceleration), "rev/s²");
    EXPECT_EQ(dialog_.itemText(kBacklash), "µm");
    // A second call on the same dialog must enable the resolution label again, so its state is set
    // both ways and not only switched off.
    UpdateUnitLabels(dialog_, kLabels, 0, 2);
    EXPECT_EQ(dialog_.itemText(kResolution), "/rev");
    EXPECT_TRUE(dialog_.isItemEnabled(kResolution));
}

TEST_F(UnitPage, TheChangedOnlyFormatterLeavesAnEqualTextAlone) {
    int changes = 0;
    dialog_.onNotify(kEdit, ui::Notify::TextChanged, [&] { ++changes; });
    FormatDoubleMinDecimalsIfChanged(dialog_, kEdit, 0.5, 2, 2);
    EXPECT_EQ(dialog_.itemText(kEdit), "0.50");
    EXPECT_EQ(changes, 1);
    FormatDoubleMinDecimalsIfChanged(dialog_, kEdit, 0.5, 2, 2);
    EXPECT_EQ(changes, 1);
    // The plain formatter writes the same "0.50" and still raises TextChanged. That notification
    // is what the changed-only form avoids by comparing the texts first.
    FormatDoubleMinDecimals(dialog_, kEdit, 0.5, 2, 2);
    EXPECT_EQ(changes, 2);
    FormatDoubleMinDecimalsIfChanged(dialog_, kEdit, 0.25, 2, 2);
    EXPECT_EQ(dialog_.itemText(kEdit), "0.25");
    EXPECT_EQ(changes, 3);
}

}  // namespace
