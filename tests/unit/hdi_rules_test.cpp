// The input-device pages' rules: list mappings, what a controller offers and what is
// stored back, the HdiMode bits a store keeps, the lamp and wheel conflict, the key-function
// list of a firmware, and the diagnosis judgements (amplitude, bar colour, key voltage,
// key availability and texts, device text).
#include "pages/io/hdi_rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Negative values follow the positive ones in the list: -1 sits at index 3 and -2 at index 4.
// Anything unknown shows index 2, and storing no selection (-1) yields 2, so opening and saving a
// value such as 99 turns it into 2.
TEST(HdiLists, DirectionMapsBothWaysAndUnknownValuesShowTheDefault) {
    const std::pair<int, int> valueToIndex[] = {{0, 0},  {1, 1}, {2, 2},  {-1, 3},
                                                {-2, 4}, {5, 2}, {-3, 2}, {99, 2}};
    for (const auto& [value, index] : valueToIndex) EXPECT_EQ(JoystickDirIndex(value), index) << value;
    const std::pair<int, int> indexToValue[] = {{0, 0}, {1, 1}, {2, 2}, {3, -1}, {4, -2}, {-1, 2}};
    for (const auto& [index, value] : indexToValue) EXPECT_EQ(JoystickDirFromIndex(index), value) << index;
}

// The list order is x, y, z, a, so 'a' is index 3. Unknown letters, the null character and a
// missing selection all fall back to z.
TEST(HdiLists, WheelAxisShowsEitherCaseAndStoresLowerCase) {
    const std::pair<char, int> shown[] = {{'x', 0}, {'X', 0}, {'y', 1}, {'Y', 1}, {'a', 3},
                                          {'A', 3}, {'z', 2}, {'Z', 2}, {'q', 2}, {'\0', 2}};
    for (const auto& [axis, index] : shown) EXPECT_EQ(WheelAxisIndex(axis), index) << axis;
    EXPECT_EQ(WheelAxisFromIndex(0), 'x');
    EXPECT_EQ(WheelAxisFromIndex(3), 'a');
    EXPECT_EQ(WheelAxisFromIndex(-1), 'z');
}

TEST(HdiGates, KeySettingsAndSecondFactorAreStoredUnderWiderGatesThanShown) {
    struct Case {
        unsigned type;
        double fw;
        bool keysShown, keysStored, factorBShown, factorsStored;
    };
    // At 1.35 the key settings are hidden yet still stored; 1.349 does neither and 1.355 does
    // both. The second factor is shown at 1.43, while the factors are stored for every type here
    // except 0x1, even at firmware 1.0.
    const Case cases[] = {
        {0x4, 1.35, false, true, false, true},   {0x4, 1.355, true, true, false, true},
        {0x4, 1.349, false, false, false, true}, {0x4, 1.43, true, true, true, true},
        {0x1, 9.99, false, false, false, false}, {0x10, 1.0, false, false, false, true},
    };
    for (const Case& c : cases) {
        HdiController controller;
        controller.type = c.type;
        controller.fw = c.fw;
        const HdiSetupEnables e = SetupEnables(controller);
        const HdiStoreGates g = StoreGates(controller);
        EXPECT_EQ(e.keySettings, c.keysShown) << c.type << " " << c.fw;
        EXPECT_EQ(g.keySettings, c.keysStored) << c.type << " " << c.fw;
        EXPECT_EQ(e.hwFactorB, c.factorBShown) << c.type << " " << c.fw;
        EXPECT_EQ(g.factors, c.factorsStored) << c.type << " " << c.fw;
    }
}

TEST(HdiGates, ModeBitBoxesFollowClassAndFirmware) {
    // One controller is changed step by step, so each block inherits the fields set above it: the
    // 0x200 checks still run with firmware 1.7889. Reordering the blocks would change what they
    // test.
    HdiController c;
    c.type = 0x100;
    c.fw = 1.789;
    HdiSetupEnables e = SetupEnables(c);
    EXPECT_TRUE(e.quick && e.redirect && e.xyAutoDisable && e.joyToAxis && e.lampModes && e.zKnobToA);
    EXPECT_TRUE(e.lamp);
    // Just below 1.789 only the automatic XY switch-off is checked as lost, while redirect stays;
    // the type, not the firmware, removes redirect next.
    c.fw = 1.7889;
    e = SetupEnables(c);
    EXPECT_FALSE(e.xyAutoDisable);
    EXPECT_TRUE(e.redirect);
    c.type = 0x200;
    e = SetupEnables(c);
    EXPECT_FALSE(e.lamp);
    EXPECT_FALSE(e.redirect);
    c.type = 0x4;
    c.keyMode = 0;
    EXPECT_FALSE(SetupEnables(c).keyToggle);
    c.keyMode = 1;
    EXPECT_TRUE(SetupEnables(c).keyToggle);
    c.digitalHdi = true;
    EXPECT_FALSE(SetupEnables(c).joyWindow);
    c.type = 0x2;
    c.fw = 1.6;
    EXPECT_FALSE(SetupEnables(c).lampModes);
    // Version 1.6 alone does not decide for this type; the extra flag tells two builds of the same
    // number apart.
    c.fw160Dated2014 = true;
    EXPECT_TRUE(SetupEnables(c).lampModes);
}

// The boxes own the bits in 0x3FDF, which is 0x3FFF without 0x20. Those come from the checked
// value and the rest from the old mode. For mode 0x4021 and checked 0x800, bit 0x1 is dropped,
// 0x4020 is kept and the result is 0x4820. Bits outside the mask are ignored in the checked value,
// as the last case shows.
TEST(HdiMode, StoreKeepsBit20AndBitsAbove2000) {
    const struct {
        int mode, checked, stored;
    } cases[] = {
        {0x20, 0, 0x20},
        {0x4000 | 0x20 | 0x1, 0x800, 0x4000 | 0x20 | 0x800},
        {0x7FFF0000, 0x3FDF, 0x7FFF0000 | 0x3FDF},
        {0x3FDF, 0, 0},
        {0, 0x20 | 0x4000, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MergedHdiMode(c.mode, c.checked), c.stored) << c.mode << " " << c.checked;
}

// The lamp conflicts with a wheel whose axis is off or lies beyond the axis count. The wheel index
// uses the list order x, y, z, a, so index 3 needs four axes: with three the axis is missing even
// though its direction is not zero.
TEST(HdiConflict, LampWithTheWheelOnASwitchedOffOrMissingAxis) {
    struct Case {
        bool lamp;
        int wheel;
        int dirs[4];
        int axes;
        unsigned type;
        double fw;
        bool conflict;
    };
    const Case cases[] = {
        {true, 2, {1, 1, 0, 1}, 4, 0x4, 1.7, true},       // Z off
        {true, 2, {1, 1, 1, 1}, 4, 0x4, 1.7, false},      // Z on
        {false, 2, {1, 1, 0, 1}, 4, 0x4, 1.7, false},     // lamp off
        {true, 0, {0, 1, 1, 1}, 4, 0x4, 1.7, true},       // X off
        {true, 0, {1, 1, 1, 1}, 1, 0x4, 1.7, false},      // X always present
        {true, 3, {1, 1, 1, 2}, 3, 0x4, 1.7, true},       // A missing
        {true, 3, {1, 1, 1, 2}, 4, 0x4, 1.7, false},      //
        {true, -1, {0, 0, 0, 0}, 4, 0x4, 1.7, false},     // no wheel axis chosen
        {true, 2, {1, 1, 0, 1}, 4, 0x100, 1.751, false},  // never from 1.751 on this family
        {true, 3, {1, 1, 1, 1}, 3, 0x100, 1.751, false}, {true, 2, {1, 1, 0, 1}, 4, 0x100, 1.75, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LampWheelConflict(c.lamp, c.wheel, c.dirs, c.axes, c.type, c.fw), c.conflict)
            << c.wheel << " " << c.axes << " " << c.type << " " << c.fw;
}

// The list starts with code -1, so a code sits at index code + 1: 21 at 22 and 127 at 128, which
// is why there are 129 entries. Codes that a firmware lacks keep their place with "--", so indices
// do not shift between variants.
TEST(HdiKeyFunctions, ListVariantFollowsTheFirmware) {
    const struct {
        double fw;
        const char* code21;
        const char* code53;
        const char* code64;
        const char* code127;
    } cases[] = {
        {1.826, "21 : Toggle HDI between MORVA axes and Ovra/DRN3 axes",
         "53 : Move / Remember / Delete / Delete All, move is on the specified axes:",
         "64 : Delete the entire snapshot array", "127 : Reset the MORVA"},
        {1.7829, "21 : --", "53 : --", "64 : Delete the entire snapshot array", "127 : Reset the MORVA"},
        {1.78, "21 : --", "53 : --", "64 : --", "127 : --"},
    };
    for (const auto& c : cases) {
        const TextList<129>& list = KeyFunctionList(c.fw);
        EXPECT_STREQ(list[22], c.code21) << c.fw;
        EXPECT_STREQ(list[54], c.code53) << c.fw;
        EXPECT_STREQ(list[65], c.code64) << c.fw;
        EXPECT_STREQ(list[128], c.code127) << c.fw;
        EXPECT_STREQ(list[0], "-1 : No key function (neither keyfunc nor default), state readable");
        EXPECT_STREQ(list[1], "  0 : Default key function of the MORVA");
    }
}

// Both conditions must hold: the first argument has to be true and the reply has to be exactly "0"
// or "29". An empty reply counts as failure.
TEST(HdiKeyFunctions, LockReplyZeroOr29IsSuccess) {
    EXPECT_TRUE(KeyFuncLockAccepted(true, "0"));
    EXPECT_TRUE(KeyFuncLockAccepted(true, "29"));
    EXPECT_FALSE(KeyFuncLockAccepted(true, "5"));
    EXPECT_FALSE(KeyFuncLockAccepted(true, ""));
    EXPECT_FALSE(KeyFuncLockAccepted(false, "0"));
}

// Positions are due when the counter leaves remainder 1 on division by 4, here at 1 and 5. The
// other ticks read the device, and the second argument picks the digital or analog request.
TEST(HdiDiagnosis, ThreeTicksOfFourAskForTheDeviceAndOneForPositions) {
    const HdiTickRequest digital[] = {HdiTickRequest::Digital, HdiTickRequest::Positions,
                                      HdiTickRequest::Digital, HdiTickRequest::Digital,
                                      HdiTickRequest::Digital, HdiTickRequest::Positions};
    for (int counter = 0; counter < 6; ++counter)
        EXPECT_EQ(TickRequest(counter, true), digital[counter]) << counter;
    EXPECT_EQ(TickRequest(2, false), HdiTickRequest::Analog);
    EXPECT_EQ(TickRequest(5, false), HdiTickRequest::Positions);
}

// The offset with the larger magnitude counts, whatever its sign: -40 outweighs 12 and lifts the
// same signals from 82 to 89 percent. That is enough to move the bar from green to yellow.
TEST(HdiDiagnosis, AmplitudeAgainstTheLargerOffsetAndItsColour) {
    EXPECT_EQ(AmplitudePercent(300, 300, 12, -40), 89);
    EXPECT_EQ(AmplitudeColour(89), BarColour::Yellow);
    EXPECT_EQ(AmplitudePercent(300, 300, 0, 0), 82);
    EXPECT_EQ(AmplitudeColour(82), BarColour::Green);
    EXPECT_EQ(AmplitudePercent(1, 0, 600, 0), 100);  // d below 1 counts as 1
    // Signals of a reply beyond any amplitude are held at the end of the int range.
    EXPECT_EQ(AmplitudePercent(INT_MAX, INT_MIN, 600, 0), INT_MAX);
    // Both sides of every colour limit: red below 30 and from 96, yellow from 30 to 39 and from 86
    // to 95, green from 40 to 85.
    const std::pair<int, BarColour> bounds[] = {
        {29, BarColour::Red},   {30, BarColour::Yellow}, {39, BarColour::Yellow}, {40, BarColour::Green},
        {85, BarColour::Green}, {86, BarColour::Yellow}, {95, BarColour::Yellow}, {96, BarColour::Red},
        {0, BarColour::Red},    {100, BarColour::Red},
    };
    for (const auto& [percent, colour] : bounds) EXPECT_EQ(AmplitudeColour(percent), colour) << percent;
}

// The same voltage is judged by two sets of windows. On 0x200008 the cases reach 475 to 550 for
// F1, 635 to 720 for Z and 750 to 870 for XY, with gaps that name no key. On 0x8 the windows are
// narrower, so 760 is XY on the first type and nothing on the second.
TEST(HdiDiagnosis, KeyVoltageWindowsByFamily) {
    const struct {
        int v;
        const char* wide;
        const char* narrow;
    } cases[] = {
        {760, "XY", ""},   {800, "XY", "XY"}, {720, "Z", ""},    {700, "Z", "Z"}, {870, "XY", ""},
        {871, "", ""},     {750, "XY", ""},   {749, "", ""},     {475, "F1", ""}, {481, "F1", "F1"},
        {543, "F1", "F1"}, {550, "F1", ""},   {551, "", ""},     {635, "Z", ""},  {652, "Z", "Z"},
        {714, "Z", "Z"},   {788, "XY", "XY"}, {850, "XY", "XY"}, {0, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(KeyVoltageText(c.v, 0x200008), c.wide) << c.v;
        EXPECT_STREQ(KeyVoltageText(c.v, 0x8), c.narrow) << c.v;
    }
}

TEST(HdiDiagnosis, KeysOfferedAndTheirText) {
    EXPECT_EQ(AvailableKeys(0x100, 1.8, false, 0, false), 0xF);
    // Firmware 1.602 adds bit 0x2 for this type, turning 0x5 into 0x7. For digital device 3 the
    // last argument adds the same bit.
    EXPECT_EQ(AvailableKeys(0x8, 1.601, false, 0, false), 0x5);
    EXPECT_EQ(AvailableKeys(0x8, 1.602, false, 0, false), 0x7);
    EXPECT_EQ(AvailableKeys(0x10, 1.611, false, 0, false), 0);
    EXPECT_EQ(AvailableKeys(0x100, 1.8, true, 3, false), 0x5);
    EXPECT_EQ(AvailableKeys(0x100, 1.8, true, 3, true), 0x7);
    // Each key name ends with a space, so names can be appended without a separator and the text
    // keeps one trailing space.
    EXPECT_EQ(DigitalKeyText(0x11), "F1 Z ");
    EXPECT_EQ(DigitalKeyText(0x1111), "F1 Z XY ");
    EXPECT_EQ(DigitalKeyText(0), "");
}

// The id is padded to two characters, so 3 prints as " 3" while 20 and -1 fill the field. A
// connected device with an unknown id gets an empty name, which leaves the leading space, and the
// last argument selects the language.
TEST(HdiDiagnosis, DigitalDeviceText) {
    EXPECT_EQ(DigitalDeviceText(-1, false, 0), "Not connected [ID:-1 digital]");
    EXPECT_EQ(DigitalDeviceText(3, true, 0), "VELOMAR, Multi-Function Wheel [ID: 3 digital]");
    EXPECT_EQ(DigitalDeviceText(20, false, 0), " [ID:20 digital]");
    EXPECT_EQ(DigitalDeviceText(3, true, 1), "VELOMAR, Multifunktionsrad [ID: 3 digital]");
}

}  // namespace
