// The .cor file's line cutting, its value checks and its number forms.
#include "files/cor_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/file_values.h"

namespace {

TEST(CorFile, LinesAreCutIntoKeysAndValuesAsTheReaderTakesThem) {
    const std::string long70(70, 'k');
    const std::string bytes = "\r\n[CorrHeader\\X]\r\n  CorrName=   My Table [old]\r\n   +12\r\n" + long70 +
                              "=v\r\nAcInfo=" + std::string(80, 'i') + "\r\nno line end";
    const std::vector<CorLine> lines = SplitCorLines(bytes);
    ASSERT_EQ(lines.size(), 6U);
    EXPECT_EQ(lines[0].key, "[CorrHeader\\X]");
    EXPECT_EQ(lines[1].key, "CorrName");
    EXPECT_EQ(lines[1].value, "My Table ");
    EXPECT_EQ(lines[2].key, "+12");
    EXPECT_EQ(lines[2].value, "");
    // Keys and values whole, however long: the reader holds a value to its field, not cuts it.
    EXPECT_EQ(lines[3].key, long70);
    EXPECT_EQ(lines[4].value, std::string(80, 'i'));
    EXPECT_EQ(lines[5].key, "no line end");
}

// A line longer than the 127 characters a read of the Windows program takes is one line, not
// two: its value reaches the check whole.
TEST(CorFile, ALineLongerThanAPieceIsOneLine) {
    const std::string bytes = "CorrName=" + std::string(200, 'n') + "\r\n";
    const std::vector<CorLine> lines = SplitCorLines(bytes);
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].key, "CorrName");
    EXPECT_EQ(lines[0].value, std::string(200, 'n'));
}

// A file as the export writes it: a 1D table on X, a 2x2 area table with Z values, and the
// temperature section.
const std::string kHeaderX =
    "\r\n[CorrHeader\\X]\r\nEtsNumber=0\r\nEtsStageSN=240312010\r\nCorrSN=24C0815\r\nCorrName=XTable\r\n"
    "CorrDate=2026-12-01\r\nCorrScal=0.5\r\nCorrDist=2.5\r\nCorrCount=3\r\n";
const std::string kDataX = "\r\n[CorrData\\X]\r\n    +0\r\n   +12\r\n   -35\r\n    +7\r\n";
const std::string kArea =
    "\r\n\r\n[AcHeader]\r\nEtsNumber=0\r\nEtsStageSN=240312010\r\nAcSN=AC77\r\nAcName=Grid\r\n"
    "AcDate=2026-11-30\r\nAcInfo=v2 grid\r\nAcStartX=-10\r\nAcStartY=-5.5\r\nAcScal=0.25\r\nAcDistX=20\r\n"
    "AcDistY=11\r\nAcCountX=1\r\nAcCountY=1\r\n"
    "\r\n[AcData\\0]\r\n    +1     +2     +3\r\n    +4     +5     +6\r\n"
    "\r\n[AcData\\1]\r\n    -1     -2     -3\r\n   +10    -20    +30\r\n";

std::string TempSection() {
    std::string text = "\r\n\r\n[TempCompHeader]\r\nEtsNumber=0\r\nEtsStageSN=240312010\r\n";
    for (const char axis : std::string("XYZA")) {
        const std::string l(1, axis);
        text += "\r\nEtsTempMode" + l + "=" + (axis == 'X' ? "1" : "0") + "\r\nEtsTempRef" + l +
                "=22.50\r\nEtsTempCo" + l + "=11.50\r\nEtsTempPos" + l + "=12.3400\r\nEtsTempAdr" + l +
                "=4A\r\nEtsTempFract" + l + "=7\r\n";
    }
    return text;
}

TEST(CorFile, TheReaderTakesAWholeFileAsTheImportSendsIt) {
    const CorReading reading = ReadCorText(kHeaderX + kDataX + kArea + TempSection());
    EXPECT_FALSE(reading.refusal) << FileRefusalReason(reading.refusal);
    ASSERT_EQ(reading.tables.size(), 1U);
    const CorTable& x = reading.tables[0];
    EXPECT_EQ(x.axis, 0);
    EXPECT_EQ(x.count, 3);
    EXPECT_EQ(x.points, (std::vector<long>{0, 12, -35, 7}));
    std::vector<std::string> sent;
    for (const CorLine& line : x.header) sent.push_back(line.key + "=" + line.value);
    EXPECT_EQ(sent, (std::vector<std::string>{"CorrSN=24C0815", "CorrName=XTable", "CorrDate=2026-12-01",
                                              "CorrScal=0.5", "CorrDist=2.5"}));
    ASSERT_EQ(reading.areas.size(), 1U);
    const CorArea& area = reading.areas[0];
    EXPECT_EQ(area.columns, 1);
    EXPECT_EQ(area.rows, 1);
    EXPECT_EQ(area.header.size(), 9U);
    EXPECT_EQ(area.cells.at(1).at(1), (std::vector<long>{10, -20, 30}));
    ASSERT_TRUE(reading.temp);
    EXPECT_EQ(reading.temp->slot, 0);
    EXPECT_EQ(reading.temp->keys[3], 0x3f);
    EXPECT_EQ(reading.temp->axes[0].EtsTempMode, 1);
    EXPECT_EQ(reading.temp->axes[2].EtsTempRef, 22.5);
    EXPECT_EQ(reading.temp->axes[1].EtsTempAdr, 0x4a);

    // The 1D backup of the correction acquisition: one table, no serial number and no
    // temperature section.
    const std::string backup =
        "\n[CorrHeader\\Y]\nCorrName=\nCorrDate=\nCorrScal=1\nCorrDist=0.5\nCorrCount=1\n"
        "\n[CorrData\\Y]\n    +3\n    -3\n";
    const CorReading fromBackup = ReadCorText(backup);
    EXPECT_FALSE(fromBackup.refusal) << FileRefusalReason(fromBackup.refusal);
    ASSERT_EQ(fromBackup.tables.size(), 1U);
    EXPECT_EQ(fromBackup.tables[0].points, (std::vector<long>{3, -3}));

    // A count of 0 over a data section without lines, as an export that failed writes it, and a
    // name with blanks and letters beyond ASCII.
    const CorReading noTable = ReadCorText(
        "\n[CorrHeader\\Y]\nCorrName=Tisch \xC3\xBC 2\nCorrDate=\nCorrScal=1\nCorrDist=0.5\nCorrCount=0\n"
        "\n[CorrData\\Y]\n");
    EXPECT_FALSE(noTable.refusal) << FileRefusalReason(noTable.refusal);
    ASSERT_EQ(noTable.tables.size(), 1U);
    EXPECT_EQ(noTable.tables[0].count, 0);
    EXPECT_EQ(noTable.tables[0].header[0].value, "Tisch \xFC 2");
}

// What a file lacks, or holds beyond a key's field, is named by the reader's first refusal:
// a cut file would store part of a table, or defaults for what it lacks.
TEST(CorFile, TheReaderRefusesAFileThatIsNotWholeAndNamesWhy) {
    const std::string temp = TempSection();
    const std::string whole = kHeaderX + kDataX + kArea + temp;
    const auto replaced = [&whole](const std::string& from, const std::string& to) {
        std::string text = whole;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"", "The section [TempCompHeader] is missing."},
        {"[ETS]\r\nMotorSteps=200\r\n", "The section [TempCompHeader] is missing."},
        {whole.substr(0, whole.find("CorrCount")), "The section [CorrHeader\\X] lacks CorrCount."},
        {kHeaderX, "The section [CorrData\\X] is missing."},
        {kHeaderX + kArea + temp, "The section [CorrData\\X] is missing."},
        {whole.substr(0, whole.find("   -35")), "The section [CorrData\\X] holds 2 of its 4 lines."},
        {kDataX + temp, "The section [CorrHeader\\X] is missing."},
        // The export writes the temperature section behind the tables.
        {kHeaderX + kDataX, "The section [TempCompHeader] is missing."},
        {whole.substr(0, whole.find("[AcData\\1]")), "The section [AcData\\1] is missing."},
        {replaced("   +10    -20    +30\r\n", ""), "The section [AcData\\1] holds 1 of its 2 lines."},
        {replaced("[AcData\\1]", "[AcData\\-1]"),
         "The value of [AcData\\-1], \"-1\", lies outside 0 to 2147483647."},
        {whole.substr(0, whole.find("EtsTempModeY")), "The section [TempCompHeader] lacks EtsTempModeY."},
        {whole.substr(0, whole.find("EtsTempRefZ=") + 13),
         "Line 62, \"EtsTempRefZ=2\", has no line end: the file may have been cut off there. If the line is "
         "whole, a line end after "
         "it is enough."},
        {replaced("EtsNumber=0\r\nEtsStageSN=240312010\r\n\r\nEtsTempModeX",
                  "EtsNumber=-1\r\nEtsStageSN=240312010\r\n\r\nEtsTempModeX"),
         "The value of [TempCompHeader] EtsNumber, \"-1\", lies outside 0 to 3."},
        {replaced("EtsTempRefX=22.50", "EtsTempRefX=1e300"),
         "The value of [TempCompHeader] EtsTempRefX, \"1e300\", lies outside -9999999 to 9999999."},
        {replaced("EtsTempAdrX=4A", "EtsTempAdrX=1ff"),
         "The value of [TempCompHeader] EtsTempAdrX, \"1ff\", lies outside 0x0 to 0xff."},
        {replaced("EtsTempFractX=7", "EtsTempFractX="),
         "The value of [TempCompHeader] EtsTempFractX, \"\", is not a number."},
        {replaced("CorrScal=0.5", "CorrScal=0,5"),
         "The value of [CorrHeader\\X] CorrScal, \"0,5\", is not a number."},
        {replaced("CorrCount=3", "CorrCount=-3"),
         "The value of [CorrHeader\\X] CorrCount, \"-3\", lies outside 0 to 2147483647."},
        {replaced("   +12", "+4294967296"),
         "The value of [CorrData\\X] 1, \"+4294967296\", lies outside -2147483648 to 2147483647."},
        {replaced("    -1     -2     -3", "    -1"),
         "The value of [AcData\\1] 0, \"-1\", lies outside -2147483648 to 2147483647."},
        // A count of 0 is no table: the lines under it are not its points or cells.
        {replaced("CorrCount=3", "CorrCount=0"),
         "The section [CorrData\\X] holds 4 lines, more than the 0 its header announces."},
        {replaced("AcCountX=1", "AcCountX=0"),
         "The section [AcData\\0] holds 2 lines, more than the 0 its header announces."},
        // A text sent with a control character would reach the controller altered.
        {replaced("CorrName=XTable", "CorrName=Good\tTab"),
         "The value of [CorrHeader\\X] CorrName, \"Good\\x09Tab\", holds the control character 0x09, which "
         "the program does not send to the controller."},
        {replaced("AcInfo=v2 grid", "AcInfo=v2\x1b" "c grid"),
         "The value of [AcHeader] AcInfo, \"v2\\x1Bc grid\", holds the control character 0x1B, which the "
         "program does not send to the controller."},
    };
    for (const auto& c : cases) {
        const CorReading reading = ReadCorText(c.text);
        EXPECT_EQ(FileRefusalReason(reading.refusal), c.reason) << c.text;
    }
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
