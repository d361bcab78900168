// The controller rules of the I/O pages: which port a node shows, which replies are
// taken, the analog slider's scale, the AUX pins offered, and the lists, columns, baud
// rates and addresses of the I/O settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/page_tree_plan.h"
#include "pages/io/io_monitor_rules.h"
#include "pages/io/io_setup_rules.h"

namespace {

// Type 0x100 gives 24 inputs on the plain nodes, with or without the card, and 12 on the multi
// port. Type 1 gives 16 with the card and falls back to 12 on the multi port without it. In 0x101
// both bits are set and 0x100 decides.
TEST(IoModel, NodeAndControllerChooseThePortAndItsInputs) {
    struct Case {
        int node;
        unsigned type;
        int capIoCard1;
        bool multi;
        int inputs;
    };
    const Case cases[] = {
        {kNodeIo, 0x100, 1, false, 24},         {kNodeIoPort, 0x100, 0, false, 24},
        {kNodeMultiIoPort, 0x100, 1, true, 12}, {kNodeIoPort, 1, 1, false, 16},
        {kNodeMultiIoPort, 1, 1, true, 16},     {kNodeMultiIoPort, 1, 0, true, 12},
        {kNodeIo, 0x101, 1, false, 24},
    };
    for (const Case& c : cases) {
        const IoModel model = IoModelFor(c.node, c.type, c.capIoCard1);
        EXPECT_EQ(model.multi, c.multi) << c.node << " " << c.type;
        EXPECT_EQ(model.inputs, c.inputs) << c.node << " " << c.type;
        EXPECT_EQ(model.outputs, 8);
    }
}

TEST(IoReplies, ShortInputRepliesArePaddedAndLongOnesUsedAsFarAsTheCount) {
    // Missing inputs read as low: three levels are kept and 21 zeros follow, so a caller can index
    // up to the count.
    const std::string levels = PaddedInputs("101", 24);
    ASSERT_EQ(levels.size(), 24u);
    EXPECT_EQ(levels, "101" + std::string(21, '0'));
    EXPECT_EQ(PaddedInputs("", 12), std::string(12, '0'));
    // Only the first 12 characters are compared, as the result may stay longer than the count.
    EXPECT_EQ(PaddedInputs(std::string(30, '1'), 12).substr(0, 12), std::string(12, '1'));
}

// The length must match exactly: five characters for 0x100, four for 0x4 and for 0x800 in
// compatible mode. One too many is refused just like one too few, and so is an empty reply.
TEST(IoReplies, AuxInputsAreTakenOnlyInTheLengthTheControllerAnswers) {
    struct Case {
        std::string reply;
        unsigned type;
        int compat;
        bool taken;
    };
    const Case cases[] = {
        {"10100", 0x100, 0, true},  {"1010", 0x100, 0, false}, {"1010", 0x800, 1, true},
        {"10100", 0x800, 1, false}, {"1010", 0x4, 0, true},    {"10100", 0x4, 0, false},
        {"", 0x4, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AuxInputReplyFits(c.reply, c.type, c.compat), c.taken) << c.reply << " " << c.type;
}

TEST(IoReplies, OutputRepliesMustCarryABitPerOutput) {
    // The first character is output 0 and the lowest bit, so ones at places 0 and 7 give 1 + 128 =
    // 0x81.
    EXPECT_EQ(OutputMaskFromReply("10000001", 8), 0x81);
    // Characters after the eighth are ignored: "01000000" remains, which is bit 1, or 0x02.
    EXPECT_EQ(OutputMaskFromReply("010000001111", 8), 0x02);
    // A short reply, a blank or a digit other than 0 and 1 gives no mask at all, which keeps it
    // apart from a valid mask of 0.
    EXPECT_EQ(OutputMaskFromReply("1000000", 8), std::nullopt);
    EXPECT_EQ(OutputMaskFromReply("1000 001", 8), std::nullopt);
    EXPECT_EQ(OutputMaskFromReply("10000002", 8), std::nullopt);
}

TEST(AnalogSlider, LinearAndLogarithmicScales) {
    EXPECT_EQ(SliderPosition(0.0, true), 0);
    // The logarithmic scale reaches 100 at position 990 already. The last ten positions stay at
    // 100, as the check of position 1000 below shows.
    EXPECT_EQ(SliderPosition(100.0, true), 990);
    // The linear scale has ten positions per unit, so 50 is 500 and 375 is 37.5. Values outside 0
    // to 100 end at 0 or 1000.
    EXPECT_EQ(SliderPosition(50.0, false), 500);
    EXPECT_EQ(SliderPosition(150.0, false), 1000);
    EXPECT_EQ(SliderPosition(-5.0, false), 0);
    EXPECT_DOUBLE_EQ(SliderValue(1000, true), 100.0);
    EXPECT_DOUBLE_EQ(SliderValue(0, true), 0.0);
    EXPECT_NEAR(SliderValue(990, true), 100.0, 1e-9);
    EXPECT_DOUBLE_EQ(SliderValue(375, false), 37.5);
    // A position the user sets comes back as the same position.
    for (int position : {0, 100, 500, 900, 990})
        EXPECT_NEAR(SliderPosition(SliderValue(position, true), true), position, 1) << position;
}

// Shown and enabled, IN0..IN4, OUT0..OUT4 and the pin digits 0..4, as "SE", "SD" or "H?".
struct PinView {
    // Each string has one letter per pin, and the letter at place k belongs to pin k.
    std::string in, out, pin;
};

// E is shown and enabled, D shown but greyed, H hidden. Hidden wins, so the enabled flag of a
// hidden pin does not affect the result.
std::string Cell(bool shown, bool enabled) {
    return !shown ? "H" : (enabled ? "E" : "D");
}

// Folds the flags of AuxAvailability into three short strings, so that a whole row of the table
// below fits on one line.
PinView View(unsigned type, double firmware, int compat) {
    const AuxPins a = AuxAvailability(type, firmware, compat);
    PinView v;
    for (int k = 0; k < 5; ++k) {
        v.in += Cell(a.inShown[k], a.inEnabled[k]);
        v.out += Cell(a.outShown[k], a.outEnabled[k]);
        v.pin += Cell(a.pinShown[k], a.pinEnabled[k]);
    }
    return v;
}

TEST(AuxPins, RowsApplyInOrderAndOut0FollowsLast) {
    struct Case {
        unsigned type;
        double firmware;
        int compat;
        PinView expected;
    };
    // The expected strings stand in the order inputs, outputs, pin digits. OUT0 is decided after
    // the row: 0x4 at 1.459 already has IN0 enabled by its row, yet OUT0 stays greyed because that
    // needs 1.509. At 1.458 the row no longer applies and IN0 is greyed as well. An output may be
    // greyed while its pin digit is enabled, as OUT4 is in the first case.
    const Case cases[] = {
        {0x100, 1.85, 0, {"EEEEE", "EEEED", "EEEEE"}},  // 0x500 row, OUT4 shown greyed
        {0x100, 1.40, 0, {"EEEEE", "DDDDD", "DDDDE"}},  // the row enables without 1.423
        {0x4, 1.459, 0, {"EEEEH", "DEEEH", "EEEEH"}},   // 0x4 from 1.459, OUT0 from 1.509
        {0x4, 1.458, 0, {"DEEEH", "DEEEH", "DEEEH"}},   // else falls to the last row
        {0x20, 1.80, 0, {"EEHEH", "EEEEH", "EEEEH"}},
        {0x800, 1.80, 1, {"EEHEH", "EEEEH", "EEEEH"}},  // compatible: the 0x20 row
        {0x800, 1.80, 0, {"EHHEE", "EEEEH", "EEEEH"}},
        {0x200, 1.80, 0, {"DDDED", "DDDED", "DDDED"}},  // OUT0 off for 0x200
        {0x1000, 1.80, 0, {"EDDED", "EDDED", "EDDED"}},
        {0x8, 1.527, 0, {"DEEEH", "DDDEH", "DEEEH"}},  // 0x18 and OUT0 off
        {0x10, 1.526, 0, {"DDDEH", "DDDEH", "DDDEH"}},
        {0x40, 1.40, 0, {"EEEDH", "DEEDH", "EEEDH"}},
        {0x80, 1.80, 0, {"DDDDH", "EDDDH", "DDDDH"}},
        {0x2, 1.508, 0, {"DEEEH", "DEEEH", "DEEEH"}},  // OUT0 below 1.509
    };
    for (const Case& c : cases) {
        const PinView v = View(c.type, c.firmware, c.compat);
        EXPECT_EQ(v.in, c.expected.in) << std::hex << c.type << " " << c.firmware;
        EXPECT_EQ(v.out, c.expected.out) << std::hex << c.type << " " << c.firmware;
        EXPECT_EQ(v.pin, c.expected.pin) << std::hex << c.type << " " << c.firmware;
    }
}

TEST(AuxPins, FunctionsComeFromTheFirstMatchingColumn) {
    // The arguments are type, compatible flag and row; the rows go beyond the five pins of the
    // availability test, up to 8 here.
    EXPECT_STREQ(AuxPinFunction(0x100, 0, 0), "TAKT_IN");
    EXPECT_STREQ(AuxPinFunction(0x100, 0, 4), "TRIN1");
    EXPECT_STREQ(AuxPinFunction(0x1000, 0, 3), "TRIG IN 1");
    EXPECT_STREQ(AuxPinFunction(0x1000, 0, 5), "TRIG OUT 2");
    // The compatible flag picks another column for 0x800: row 1 is "-" without it and "TRIN1" with
    // it.
    EXPECT_STREQ(AuxPinFunction(0x800, 0, 1), "-");
    EXPECT_STREQ(AuxPinFunction(0x800, 1, 1), "TRIN1");
    EXPECT_STREQ(AuxPinFunction(0x2, 0, 2), "STOP");
    EXPECT_STREQ(AuxPinFunction(0x10, 0, 8), "TRIGGER_OUT");
    // A null pointer means that the type has no column, while "-" is an entry of an existing
    // column. Callers have to check for null before using the text.
    EXPECT_EQ(AuxPinFunction(0x40, 0, 0), nullptr);
    EXPECT_EQ(AuxPinFunction(1, 0, 0), nullptr);
}

TEST(IoSetupLists, StatusOutputPerTypeWithFillers) {
    // The second argument is the stored value. The list for 0x100 ends at 5, so a stored 9 adds
    // the fillers 6 to 9 and can still be selected by its index.
    const ItemList workbay = StatusOutItems(0x100, 9);
    ASSERT_EQ(workbay.size(), 10u);
    EXPECT_EQ(workbay[5], "5: PLED");
    EXPECT_EQ(workbay[6], "6: -");
    EXPECT_EQ(workbay[9], "9: -");
    EXPECT_EQ(StatusOutItems(0x400, 0)[5], "5: (pin not available)");
    EXPECT_EQ(StatusOutItems(0x200, 0),
              (ItemList{"0: Status LED only (default)", "1: -", "2: -", "3: -", "4:(AUX-I/O: Trigger Out)"}));
    EXPECT_EQ(StatusOutItems(0x4, 2)[1], "1: Reserved");
    EXPECT_EQ(StatusOutItems(0x4, 2).size(), 5u);
    // A stored 17 adds no fillers and leaves the six entries, whereas 16 in the next check still
    // extends the list to 17.
    EXPECT_EQ(StatusOutItems(0x100, 17).size(), 6u);
    EXPECT_EQ(StatusOutItems(0x4, 16).size(), 17u);
}

TEST(IoSetupLists, StopInputFunctionsByFirmware) {
    // The limit lies between 1.5699 and 1.569989, a little under 1.57, so a firmware number that
    // is slightly low from rounding still counts as 1.57. Both lists have 16 entries; only the
    // names differ.
    const ItemList old = StopInputItems(1.5699);
    ASSERT_EQ(old.size(), 16u);
    // One-digit numbers are padded so that the colons line up with those of 10 and above.
    EXPECT_EQ(old[6], "6  : -");
    EXPECT_EQ(old[9], "9  : -");
    EXPECT_EQ(old[10], "10: -");
    EXPECT_EQ(old[15], "15: -");
    const ItemList named = StopInputItems(1.569989);
    ASSERT_EQ(named.size(), 16u);
    EXPECT_EQ(named[8], "8  : Active LOW  - HDI enabled - moves not interrupted");
    EXPECT_EQ(named[13], "13: Active HIGH - HDI disabled - latched stop - moves not interrupted");
    EXPECT_EQ(StopInputItems(1.7294).size(), 16u);
    // Two more entries appear between 1.7294 and 1.7295, again just under the round number 1.73.
    const ItemList latest = StopInputItems(1.7295);
    ASSERT_EQ(latest.size(), 18u);
    EXPECT_EQ(latest[17], "17: Active HIGH - HDI stop only mode");
}

// Unused modes keep their place as "-", so the index in the list stays equal to the mode number.
TEST(IoSetupLists, AnalogModesByTypeAndFirmware) {
    EXPECT_EQ(
        AnalogModeItems(0x820, 1.7),
        (ItemList{
            "0 : default mode, output controlled by '!anaout' or by HDI devices in NORLUME mode (hdimode)",
            "1 : -", "2 : -", "3 : ANOUT0 controlled by Z-axis position (0-5V out, 14bit)", "4 : -", "5 : -",
            "6 : -"}));
    const ItemList workbay = AnalogModeItems(0x100, 1.85);
    EXPECT_EQ(workbay[1], "1 : ANOUT0 controlled by anain (0-5Vin --> 0-10Vout)");
    EXPECT_EQ(workbay[4], "4 : ANOUT1 controlled by A-axis position (0-10V out, 14bit)");
    EXPECT_EQ(workbay[5], "5 : ANAIN signal controls Z-axis for Laser-Autofocus");
    // At 1.59 the ANOUT1 entry for mode 2 is there but mode 3 is still empty, and at 1.5799 no
    // mode has a name.
    const ItemList middle = AnalogModeItems(0x100, 1.59);
    EXPECT_EQ(middle[2], "2 : ANOUT1 controlled by anain (0-5Vin --> 0-10Vout)");
    EXPECT_EQ(middle[3], "3 : -");
    EXPECT_EQ(AnalogModeItems(0x100, 1.5799),
              (ItemList{"0 : -", "1 : -", "2 : -", "3 : -", "4 : -", "5 : -", "6 : -"}));
    EXPECT_EQ(AnalogModeItems(0x200, 1.85)[5], "5 : -");
}

// From 1.41 on the list has seven modes. Older firmware gets six, and a stored 6 adds a seventh
// entry that marks it as unsupported, so the page can still show the stored value.
TEST(IoSetupLists, EtsModesOfOldFirmwareOfferModeSixOnlyWhenStored) {
    EXPECT_EQ(EtsModeItems(1.41, 0).size(), 7u);
    EXPECT_EQ(EtsModeItems(1.40, 4).size(), 6u);
    EXPECT_EQ(EtsModeItems(1.40, 6).back(), "6 NOT SUPPORTED BY THIS FIRMWARE");
}

TEST(IoSetupColumns, AuxInputColumnsPerType) {
    struct Case {
        unsigned type;
        int compat;
        AuxInputColumns expected;
    };
    // The compatible flag gives 0x800 the same columns as 0x20. Type 0x1200 contains the bits
    // 0x1000 and 0x200 and matches 0x200 alone; 0x4 has no column enabled.
    const Case cases[] = {
        {0x800, 0, {true, false, true, true}},   {0x1200, 0, {false, false, true, false}},
        {0x200, 0, {false, false, true, false}}, {0x100, 0, {true, true, true, true}},
        {0x800, 1, {true, true, true, false}},   {0x20, 0, {true, true, true, false}},
        {0x4, 0, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        const AuxInputColumns got = AuxInputEnables(c.type, c.compat);
        EXPECT_EQ(got.p0, c.expected.p0) << std::hex << c.type;
        EXPECT_EQ(got.p12, c.expected.p12) << std::hex << c.type;
        EXPECT_EQ(got.p3, c.expected.p3) << std::hex << c.type;
        EXPECT_EQ(got.p4, c.expected.p4) << std::hex << c.type;
    }
}

TEST(IoSetupValues, BaudRateIsClampedToTheSerialRange) {
    // Text without a number and negative numbers end at the lower limit, as 9599 does; 230400
    // comes down to 115200.
    const std::pair<const char*, int> cases[] = {{"", 9600},       {"9599", 9600},     {"300", 9600},
                                                 {"38400", 38400}, {"115200", 115200}, {"230400", 115200},
                                                 {"abc", 9600},    {"-5", 9600}};
    for (const auto& [text, baud] : cases) EXPECT_EQ(ClampedBaud(text), baud) << text;
}

TEST(IoSetupValues, OnlyDottedIpv4IsAnAddress) {
    // The limits 0 and 255 are both allowed in a part.
    for (const char* good : {"0.0.0.0", "192.168.1.254", "255.255.255.0", "10.0.0.1"})
        EXPECT_TRUE(IsDottedIpv4(good)) << good;
    // There must be exactly four parts of digits, each at most 255, and nothing after the last
    // one: a trailing blank is refused just like a carriage return followed by more text.
    for (const char* bad : {"10.0.0.300", "10.0.0", "10.0.0.1.2", "", "1.2.3.4\r!save", "a.b.c.d", "1..2.3",
                            "1.2.3.4 ", "1234.1.1.1", "-1.2.3.4"})
        EXPECT_FALSE(IsDottedIpv4(bad)) << bad;
}

TEST(IoSetupValues, AuxOutputNamesOverTheDigits) {
    EXPECT_STREQ(AuxOutputName(0x100, 2), "SHUTTER_OUT");
    EXPECT_STREQ(AuxOutputName(0x800, 0), "TAKT_OUT");
    // As with the pin functions, "-" is an entry without a function and null means that there is
    // no name for this type and digit.
    EXPECT_STREQ(AuxOutputName(0x1000, 0), "-");
    EXPECT_STREQ(AuxOutputName(0x200, 3), "TRIGGER_OUT");
    EXPECT_EQ(AuxOutputName(0x4, 3), nullptr);
}

}  // namespace
