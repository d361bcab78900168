// The rules that turn the controller's replies into the Info page's texts.
#include "link/info_readout.h"

#include <gtest/gtest.h>

#include <utility>

#include "sync/reply_patterns.h"

namespace {

// The Info page reads its values through the reply patterns: a value is shown only when it
// is the whole reply.
TEST(InfoReplies, AValueIsReadOnlyFromAWholeReply) {
    // An empty reply must give no value instead of 0, which would look like a real reading.
    EXPECT_FALSE(OneNumber("").has_value());
    EXPECT_FALSE(OneInt("").has_value());
    EXPECT_FALSE(OneNumber("abc").has_value());
    EXPECT_FALSE(OneInt("abc").has_value());
    EXPECT_EQ(OneNumber(" 12.5"), 12.5);
    // A unit or a second number behind the value makes the whole reply unusable, even though it
    // begins with a good number.
    EXPECT_FALSE(OneNumber(" 12.5 V").has_value());
    EXPECT_FALSE(OneInt("-3 7").has_value());
    // Numbers beyond the range of int are refused in both directions and not clamped to the
    // nearest limit.
    EXPECT_FALSE(OneInt("99999999999999999999").has_value());
    EXPECT_FALSE(OneInt("-99999999999999999999").has_value());
}

// The fifth character counts as one digit of base 36: 0-9 stand for themselves and A-Z for 10 to
// 35, so the C in 2412C0457 gives 12. Lower case, a dash and any length other than nine give -1. A
// serial that reads as 0 as a whole is refused too, although its fifth character alone would give
// 0. Type 1 gives -1 even for a good serial.
TEST(InfoReplies, HardwareRevisionComesFromTheFifthCharacterOfANineCharacterSerial) {
    struct Case {
        const char* serial;
        unsigned type;
        int revision;
    };
    const Case cases[] = {
        {"2412C0457", 0x100, 12},  {"2412A0457", 0x100, 10}, {"2412Z0457", 0x100, 35},
        {"241200457", 0x100, 0},   {"241290457", 0x100, 9},  {"000000000", 0x100, -1},
        {"0000000x1", 0x100, -1},  // reads as 0 as a whole
        {"13110-021", 0x100, 0},   // text behind the number it begins with
        {"2412c0457", 0x100, -1},  {"2412-0457", 0x4, -1},   {"2412C045", 0x100, -1},
        {"2412C04570", 0x100, -1}, {"", 0x100, -1},          {"2412C0457", 1, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(HardwareRevision(c.serial, c.type), c.revision) << c.serial;
}

// The second argument picks the naming. With 1 the QRN names apply, with 0 the revision is looked
// up in the list, and with any other value tested a known revision gives "Unknown Controller".
// Revision -1 gives the family name for both 0 and -1. The comma and blank belong to the word, as
// more text follows it.
TEST(InfoReplies, ModelWordByRevisionAndQrn) {
    EXPECT_STREQ(ModelWord(12, 0), "QRNY 2, ");
    EXPECT_STREQ(ModelWord(12, 1), "QRN-Y2, ");
    EXPECT_STREQ(ModelWord(1, 1), "QRN-Y, ");
    EXPECT_STREQ(ModelWord(0, 1), "QRN, ");
    EXPECT_STREQ(ModelWord(-1, 0), "MORVA, ");
    EXPECT_STREQ(ModelWord(-1, -1), "MORVA, ");
    EXPECT_STREQ(ModelWord(5, -1), "Unknown Controller, ");
    EXPECT_STREQ(ModelWord(5, 2), "Unknown Controller, ");
    // The position in this list is the revision number, so the entries must not be reordered.
    const char* byRevision[] = {"Workbay, ", "Workbay-E, ",  "V2/Hexum, ",         "V3/Tesmo/wob, ",
                                "Ruba, ",    "Merant, ",     "Palvorine, ",        "HYD, ",
                                "3 ruba, ",  "FPK1987V02, ", "MORVA Workbay HE, ", "Palvorine 2, ",
                                "QRNY 2, ",  "3 ruba 2, ",   "osKelan, "};
    for (int revision = 0; revision < 15; ++revision)
        EXPECT_STREQ(ModelWord(revision, 0), byRevision[revision]) << revision;
    // 15 is the first revision past the list and 35 the highest one a serial can yield, from the
    // letter Z.
    EXPECT_STREQ(ModelWord(15, 0), "MORVA, ");
    EXPECT_STREQ(ModelWord(35, 0), "MORVA, ");
}

// Shorter codes are padded with zeros to five digits. The sixth digit shows up when one of bits 20
// to 23 is set, so 0xFFFFF still has five and 0x100000 has six. Letters come out in lower case.
TEST(InfoReplies, HardwareCodeShowsFiveDigitsAndASixthFromBit20) {
    EXPECT_EQ(DetText(0x12345), "DET=0x12345");
    EXPECT_EQ(DetText(0x123456), "DET=0x123456");
    EXPECT_EQ(DetText(0x48), "DET=0x00048");
    EXPECT_EQ(DetText(0), "DET=0x00000");
    EXPECT_EQ(DetText(0xFFFFF), "DET=0xfffff");
    EXPECT_EQ(DetText(0x100000), "DET=0x100000");
    // Bits above bit 23 are not shown.
    EXPECT_EQ(DetText(0x7A123456), "DET=0x123456");
}

// The text begins with one blank, and every kind that has a name brings another, hence the two
// blanks before the first one. Placeholders and unnamed numbers such as 7 bring none. The value -1
// gives a placeholder, and the list is filled up to four axes.
TEST(InfoReplies, EncoderKindsPerAxis) {
    // Two values: a blank, their kinds, placeholders without blanks for the rest.
    EXPECT_EQ("Universal" + EncoderAxesText("0 2"), "Universal  [MR] [1Vpp][---][---]");
    EXPECT_EQ(EncoderAxesText("0 1 2 3"), "  [MR] [TTL] [1Vpp] [BiSS]");
    EXPECT_EQ(EncoderAxesText("4 5 6 7"), "  [BiSS+1Vpp] [SSI] [SSI+1Vpp][7]");
    EXPECT_EQ(EncoderAxesText("-1 2"), " [---] [1Vpp][---][---]");
    EXPECT_EQ(EncoderAxesText(""), " [---][---][---][---]");
    EXPECT_EQ(EncoderAxesText("ERR"), " [---][---][---][---]");
    // A list with anything else in it gives no kinds.
    EXPECT_EQ(EncoderAxesText("2 1 x"), " [---][---][---][---]");
}

// The second argument is the language: 0 English, 1 German, 2 French. Combined bits are not read
// one by one: 0x2 is MR, but 0x3 counts as not available, and 0x200004 does so although 0x4 alone
// is a known kind.
TEST(InfoReplies, EncoderKindNamesInTheThreeLanguages) {
    EXPECT_EQ(EncoderKindName(0x8, 0), "Universal");
    EXPECT_EQ(EncoderKindName(0x8, 1), "Universell");
    EXPECT_EQ(EncoderKindName(0x1 | 0x40, 1), "1Vss");
    EXPECT_EQ(EncoderKindName(0x2, 2), "MR");
    EXPECT_EQ(EncoderKindName(0x4, 0), "RS422 TTL");
    EXPECT_EQ(EncoderKindName(0x200008, 1), "Absolut/Universell");
    EXPECT_EQ(EncoderKindName(0x200000, 0), "Absolute");
    EXPECT_EQ(EncoderKindName(0x3, 0), "Not available");
    EXPECT_EQ(EncoderKindName(0, 1), "Nicht verfügbar");
    EXPECT_EQ(EncoderKindName(0x200004, 2), "Non-existante");
}

// Axis letters go by position: X, Y, Z, A. A fifth value is dropped. Of the states, 1, 0 and -1
// have a word, and the 2 in fourth place shows nothing. The leading comma belongs to the text, so
// an empty result leaves no stray comma on the page.
TEST(InfoReplies, MotorCurrentsAndAxisStates) {
    EXPECT_EQ(MaxCurrentText("1.2 0.8"), ", [X 1.20A] [Y 0.80A]");
    EXPECT_EQ(MaxCurrentText("2.5 2.5 2.5 2.5 9"), ", [X 2.50A] [Y 2.50A] [Z 2.50A] [A 2.50A]");
    EXPECT_EQ(MaxCurrentText(""), "");
    EXPECT_EQ(MaxCurrentText("none"), "");
    EXPECT_EQ(AxisStateText("1 0 -1 2"), ", [X Ena] [Y Dis] [Z Off]");
    EXPECT_EQ(AxisStateText("1"), ", [X Ena]");
    EXPECT_EQ(AxisStateText("x"), "");
    // Lists with anything else in them show nothing.
    EXPECT_EQ(MaxCurrentText("1.2 0.8 A"), "");
    EXPECT_EQ(AxisStateText("1 0 -1 junk"), "");
}

// Types are compared as a whole: 0x1000104 contains the bits of both PQ types and still gives no
// suffix. The sub-type counts only together with the right type, so 0x2000 means KX for 0x5000004
// and nothing for 0x5000100, while 0x6000 is the other way round.
TEST(InfoReplies, AccessorySuffixByExactTypeAndLoaderSubType) {
    EXPECT_STREQ(AccessorySuffix(0x1000004, 0), " PQ");
    EXPECT_STREQ(AccessorySuffix(0x1000100, 0), " PQ");
    EXPECT_STREQ(AccessorySuffix(0x3000004, 0), " QB");
    EXPECT_STREQ(AccessorySuffix(0x1000010, 0), " LINDOW");
    EXPECT_STREQ(AccessorySuffix(0x5000004, 0x2000), " KX");
    EXPECT_STREQ(AccessorySuffix(0x15000100, 0x3000), " KX+KXL");
    EXPECT_STREQ(AccessorySuffix(0x5000004, 0x4000), " KXL");
    EXPECT_STREQ(AccessorySuffix(0x5000004, 0x6000), "");
    EXPECT_STREQ(AccessorySuffix(0x9000100, 0), " BRASK");
    EXPECT_STREQ(AccessorySuffix(0x5000100, 0x6000), " KRD Scanner (Manual)");
    EXPECT_STREQ(AccessorySuffix(0x5000100, 0x7000), " KRD Scanner Master");
    EXPECT_STREQ(AccessorySuffix(0x5000100, 0x8000), " KRD Loader");
    EXPECT_STREQ(AccessorySuffix(0x5000100, 0x2000), "");
    EXPECT_STREQ(AccessorySuffix(0x100, 0x6000), "");
    EXPECT_STREQ(AccessorySuffix(0x1000104, 0), "");
}

// The steps are 64 wide and shifted by half a step, as in (reading + 32) / 64: 95 gives 127 / 64 =
// 1 and 96 gives 128 / 64 = 2. Results stop at 16, and 1055 is the last reading that gets there
// without the limit. For the largest int, adding 32 first would overflow.
TEST(InfoReplies, InputDeviceFromTheDividerReading) {
    EXPECT_EQ(HdiIdFromDivider(31), 0);
    EXPECT_EQ(HdiIdFromDivider(32), 1);
    EXPECT_EQ(HdiIdFromDivider(95), 1);
    EXPECT_EQ(HdiIdFromDivider(96), 2);
    EXPECT_EQ(HdiIdFromDivider(1055), 16);
    EXPECT_EQ(HdiIdFromDivider(4000), 16);
    EXPECT_EQ(HdiIdFromDivider(2147483647), 16);
    EXPECT_EQ(HdiIdFromDivider(-5), 0);
}

}  // namespace
