// The slide loader's parameter-set file: the bytes written against a fixture, a round
// trip, and the reader's rules for sections, keys and values.
#include "files/loader_file.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "files/ini_format.h"

namespace {

// Binary mode keeps line ends and other bytes as they are on disk, which the comparison with the
// fixture depends on. A path that can't be opened yields an empty string.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// These values must stay in step with loader/sample.pq, because the written file is compared with
// it byte for byte. They include negatives, fractions and a number of fifteen significant digits,
// so a lost sign or lost precision shows when the file is read back.
LoaderParameters Sample() {
    LoaderParameters p;
    p.Par0_Xcenter = 12.5;
    p.Par2_Xmin = -3.25;
    p.Par10_Maga_X3 = 101.123456789012;
    p.Par15_Maga_Size = 25;
    p.Par16_Maga_Count = -2;
    p.Par18_MagnetDelay = 150;
    p.Par21_Sens1Z0 = 0.5;
    p.Par26 = 7;
    p.Par28 = 2.0;
    return p;
}

// Starts from a new reader on each call, so sections, values and refusals from one text can't
// reach the next. The whole reader is returned because the tests look at its state as well as at
// the parameters.
LoaderFileReader Read(const std::string& text) {
    LoaderFileReader reader;
    ParseLoaderParameterSet(text, reader);
    return reader;
}

TEST(LoaderFile, WritesTheFixturesBytesAndReadsThemBack) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("set.pq").toStdString();
    ASSERT_EQ(WriteLoaderParameterSet(path, Sample()), 0);
    const auto fixture = std::filesystem::path(KELVANE_FIXTURES_DIR) / "loader" / "sample.pq";
    EXPECT_EQ(ReadBytes(path), ReadBytes(fixture));

    std::string text;
    // ASSERT ends the test here; the expectations below would otherwise run on a text that was not
    // read.
    ASSERT_TRUE(ReadIniText(path, text));
    const LoaderFileReader reader = Read(text);
    EXPECT_EQ(reader.sections, 1);
    EXPECT_DOUBLE_EQ(reader.params.Par10_Maga_X3, 101.123456789012);
    EXPECT_EQ(reader.params.Par16_Maga_Count, -2);
    EXPECT_EQ(reader.params.Par18_MagnetDelay, 150);
    EXPECT_EQ(reader.params.Par28, 2.0);
    EXPECT_EQ(reader.params.Par0_Xcenter, 12.5);
}

TEST(LoaderFile, ReaderTakesOnlyExactKeysWithValuesInsideTheSection) {
    const LoaderFileReader reader = Read(
        "Par0_Xcenter=5\n"  // before the section
        "FileVersion=2.24\n"
        "  [PALLORA]\n"
        "Par1_Ycenter=  1,25\n"  // a comma is a decimal point
        "Par15_Maga_Size=2.6\n"  // integers are rounded
        "Par16_Maga_Count=2.4\n"
        "par2_xmin=9\n"          // keys are case-sensitive
        "Par4_Ymax=4[comment\n"  // the value ends before '['
        "Unknown=3\n"
        "[OTHER]\n"
        "Par5_Maga_Y0=7\n");  // after another section
    // Only the [PALLORA] header counts, despite the blanks before it. [OTHER] adds nothing to the
    // count but ends the section, so inSection is false once the text is done.
    EXPECT_EQ(reader.sections, 1);
    EXPECT_FALSE(reader.inSection);
    EXPECT_EQ(reader.params.Par0_Xcenter, 0.0);
    EXPECT_EQ(reader.params.Par1_Ycenter, 1.25);
    EXPECT_EQ(reader.params.Par15_Maga_Size, 3);
    EXPECT_EQ(reader.params.Par16_Maga_Count, 2);
    EXPECT_EQ(reader.params.Par2_Xmin, 0.0);
    EXPECT_EQ(reader.params.Par4_Ymax, 4.0);
    EXPECT_EQ(reader.params.Par5_Maga_Y0, 0.0);
}

// The second line, Par1_Ycenter=x, is refused in each case. The refusal keeps the first bad key,
// so a good first line shows up as Par1_Ycenter and a bad one as its own key: 12.5mm gives
// "[PALLORA] Par0_Xcenter".
TEST(LoaderFile, AValueThatIsNoNumberNamesItsKey) {
    struct Case {
        const char* line;
        bool number;
    };
    // 1e12 is a well-formed number but is refused for the integer field Par15_Maga_Size, where 2.6
    // passes.
    const Case cases[] = {
        {"Par0_Xcenter= 12.5 ", true},   {"Par0_Xcenter=-1,25", true},   {"Par0_Xcenter=+.5", true},
        {"Par0_Xcenter=5.", true},       {"Par0_Xcenter=1e-3", true},    {"Par15_Maga_Size=2.6", true},
        {"Par0_Xcenter=abc", false},     {"Par0_Xcenter=12.5mm", false}, {"Par0_Xcenter=0x10", false},
        {"Par0_Xcenter=nan", false},     {"Par0_Xcenter=inf", false},    {"Par0_Xcenter=1e", false},
        {"Par0_Xcenter=.", false},       {"Par0_Xcenter=1 2", false},    {"Par0_Xcenter=--1", false},
        {"Par15_Maga_Size=1e12", false},
    };
    for (const Case& c : cases) {
        const LoaderFileReader reader = Read(std::string("[PALLORA]\n") + c.line + "\nPar1_Ycenter=x\n");
        const std::string key = std::string(c.line).substr(0, std::string(c.line).find('='));
        EXPECT_EQ(reader.refusal.key, "[PALLORA] " + (c.number ? "Par1_Ycenter" : key)) << c.line;
    }
}

TEST(LoaderFile, AFileWithoutTheSectionCountsNone) {
    const LoaderFileReader reader = Read("[OTHER]\r\nPar0_Xcenter=5\r\n");
    // The count tells a text without the section from one whose section holds zeros; the
    // parameters look the same in both.
    EXPECT_EQ(reader.sections, 0);
    EXPECT_EQ(reader.params.Par0_Xcenter, 0.0);
}

}  // namespace
