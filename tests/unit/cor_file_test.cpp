// The .cor file's line cutting, its value checks and its number forms.
#include "files/cor_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CorFile, LinesAreCutIntoKeysAndValuesAsTheReaderTakesThem) {
    const std::string long64(70, 'k');
    const std::string bytes = "\r\n[CorrHeader\\X]\r\n  CorrName=   My Table [old]\r\n   +12\r\n" + long64 +
                              "=v\r\nAcInfo=" + std::string(80, 'i') + "\r\nno line end";
    const std::vector<CorLine> lines = SplitCorLines(bytes);
    ASSERT_EQ(lines.size(), 6U);
    EXPECT_EQ(lines[0].key, "[CorrHeader\\X]");
    EXPECT_EQ(lines[1].key, "CorrName");
    EXPECT_EQ(lines[1].value, "My Table ");
    EXPECT_EQ(lines[2].key, "+12");
    EXPECT_EQ(lines[2].value, "");
    EXPECT_EQ(lines[3].key, std::string(63, 'k'));
    EXPECT_EQ(lines[4].value, std::string(63, 'i'));
    EXPECT_EQ(lines[5].key, "no line end");
}

TEST(CorFile, ALineLongerThanAPieceIsReadAsSeveral) {
    const std::string bytes = "CorrName=" + std::string(200, 'n') + "\r\n";
    const std::vector<CorLine> lines = SplitCorLines(bytes);
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0].key, "CorrName");
    EXPECT_EQ(lines[1].key, std::string(63, 'n'));
}

TEST(CorFile, NumericValuesMustBeNumbersAlone) {
    EXPECT_EQ(CorInteger("+12"), 12);
    EXPECT_EQ(CorInteger("-35"), -35);
    for (const char* text : {"", "12a", " 12", "1.5", "12\rreset"}) EXPECT_FALSE(CorInteger(text)) << text;
    EXPECT_EQ(CorNumber("0.0005"), 0.0005);
    EXPECT_EQ(CorNumber("-1e-3"), -0.001);
    for (const char* text : {"", "0.5\rreset", "0.5 x", "nan", "inf", "1,5"})
        EXPECT_FALSE(CorNumber(text)) << text;
    EXPECT_EQ(*CorIntegers("    +1     +2     +3"), (std::vector<long>{1, 2, 3}));
    EXPECT_EQ(*CorIntegers("-1 -2"), (std::vector<long>{-1, -2}));
    for (const char* text : {"", "1 2 3 4", "1 x", "1 2\r!err"}) EXPECT_FALSE(CorIntegers(text)) << text;
    EXPECT_EQ(CorCleanText("Name\r!reset\x01\x7f ok"), "Name!reset ok");
}

TEST(CorFile, ValuesAreSignedAndRightAlignedInSixCharacters) {
    EXPECT_EQ(CorValuesText({0}), "    +0");
    EXPECT_EQ(CorValuesText({12}), "   +12");
    EXPECT_EQ(CorValuesText({-35, 7}), "   -35     +7");
    EXPECT_EQ(CorValuesText({123456, -1, 0}), "+123456     -1     +0");
    EXPECT_EQ(CorAxisKey("EtsTempAdr", 3), "EtsTempAdrA");
}

}  // namespace
