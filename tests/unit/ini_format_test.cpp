/*
 * Covers both directions of the INI format. IniOut gathers lines in memory with plain LF and
 * UTF-8, and save writes them as CR LF and Windows-1252. ReadIniText turns a file back into the
 * in-memory form, SplitIniLines cuts text into lines, and ParseIniLine takes a line apart into key
 * and value. The number tests look at the text in memory, while the file tests work in a temporary
 * folder of their own.
 */
#include "files/ini_format.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Opened in binary mode so that line ends and single-byte characters are compared exactly as they
// are stored.
std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Uses a fresh IniOut for each call, so the result is exactly one line.
std::string DoubleLine(double value, int integer = 0) {
    IniOut out;
    WriteIniDouble(&out, "X", value, integer);
    return out.text();
}

// Values are written without an exponent, and trailing zeros and a bare decimal point are dropped.
// With twelve decimals the rounding error of 0.1 + 0.2 disappears, while 123456789.123 shows the
// digits of its nearest double. Negative zero keeps its sign.
TEST(IniFormat, WriteIniDoubleChoosesDecimalsByMagnitude) {
    struct Case {
        double value;
        const char* line;
    };
    const Case cases[] = {
        {0.5, "X=0.5\n"},
        {100, "X=100\n"},
        {-2.25, "X=-2.25\n"},
        {0, "X=0\n"},
        {-0.0, "X=-0\n"},
        {0.00005, "X=0.00005\n"},
        {0.0005, "X=0.0005\n"},
        {0.001, "X=0.001\n"},
        {1e-9, "X=0.000000001\n"},
        {0.1 + 0.2, "X=0.3\n"},
        {123456789.123, "X=123456789.122999995947\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(DoubleLine(c.value), c.line) << c.value;
}

TEST(IniFormat, WriteIniDoubleIntegerFlagAndHugeValues) {
    EXPECT_EQ(DoubleLine(100, 1), "X=100\n");
    EXPECT_EQ(DoubleLine(-10000000, 1), "X=-10000000\n");
    // 1e80 has 81 digits: the 1 counted in "X=1" and 80 more, then the line feed, 84 characters in
    // all.
    EXPECT_EQ(DoubleLine(1e80).size(), std::string("X=1").size() + 80 + 1) << "no buffer limit";
    EXPECT_EQ(WriteIniDouble(nullptr, "X", 1.0, 0), 0);
}

TEST(IniFormat, WriteIniDoubleUsesPointUnderCommaLocale) {
    // Copied into a string because the pointer from setlocale may become invalid with the next
    // call.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr &&
        std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma";
    const std::string line = DoubleLine(2.5);
    // Put back before the check, so that the tests that follow run under the old locale even if
    // this one fails.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(line, "X=2.5\n");
}

// The last argument is a minimum width: 255 is padded to 00ff, and 0xABCDEF keeps its six digits
// although 2 are asked for.
TEST(IniFormat, WriteIniHexPadsLowerCase) {
    IniOut out;
    EXPECT_EQ(WriteIniHex(&out, "X", 255, 4), 1);
    WriteIniHex(&out, "Y", 0xABCDEFu, 2);
    EXPECT_EQ(out.text(), "X=0x00ff\nY=0xabcdef\n");
    EXPECT_EQ(WriteIniHex(nullptr, "X", 1, 1), 0);
}

// Blanks before the key and before the value are skipped, but a tab at the start or a blank before
// the equals sign stays in the key. The first equals sign splits the line. A value ends at an
// opening bracket, so "?pos[1]" gives "?pos". Without an equals sign the whole line is the key,
// brackets included, which is how section headings arrive. A carriage return at the end is
// removed, blanks before it are kept.
TEST(IniFormat, ParseIniLineSplitsKeyAndValue) {
    struct Case {
        const char* line;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"Language=2", "Language", "2"},
        {"Language =2", "Language ", "2"},
        {"   Language=  2\r", "Language", "2"},
        {"\tLanguage=2", "\tLanguage", "2"},
        {"FKeyCommands=?pos[1]", "FKeyCommands", "?pos"},
        {"Name=  left [x] right", "Name", "left "},
        {"Label=trail  \r", "Label", "trail  "},
        {"Out3=", "Out3", ""},
        {"[Common]\r", "[Common]", ""},
        {"A=b=c", "A", "b=c"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const IniLine l = ParseIniLine(c.line);
        EXPECT_EQ(l.key, c.key) << c.line;
        EXPECT_EQ(l.value, c.value) << c.line;
    }
}

// The surplus seven characters are dropped from the key, yet the value is still found behind the
// equals sign.
TEST(IniFormat, ParseIniLineKeepsAtMost63KeyCharacters) {
    const std::string longKey(70, 'k');
    const IniLine l = ParseIniLine(longKey + "=5");
    EXPECT_EQ(l.key, std::string(63, 'k'));
    EXPECT_EQ(l.value, "5");
}

// The first two lines are compared through ParseIniLine, which removes a carriage return if one is
// left. A last line without a line end counts as a line, while a final line end does not add an
// empty one.
TEST(IniFormat, SplitIniLinesAcceptsLfAndCrLf) {
    const auto lines = SplitIniLines("[A]\r\nk=1\nlast");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(ParseIniLine(lines[0]).key, "[A]");
    EXPECT_EQ(ParseIniLine(lines[1]).value, "1");
    EXPECT_EQ(lines[2], "last");
    const std::string longLine(300, 'x');
    EXPECT_EQ(SplitIniLines(longLine + "\r\n").size(), 1u) << "long lines stay whole";
}

class IniFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's folder.
        // Leftovers under the same name are removed first.
        dir_ = fs::temp_directory_path() / ("ini_format_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(IniFileTest, SaveWritesCrLfAndWindows1252) {
    IniOut out;
    out.line("[IONames]");
    out.keyValue("In0", "M\u00E4ander \u20AC");
    const fs::path file = dir_ / "a.ini";
    ASSERT_EQ(out.save(file.string()), 0);
    // The literal is split after \xE4 because the following "a" is a hex digit and would be taken
    // into the escape.
    EXPECT_EQ(Bytes(file),
              "[IONames]\r\nIn0=M\xE4"
              "ander \x80\r\n");

    std::string text;
    ASSERT_TRUE(ReadIniText(file.string(), text));
    EXPECT_EQ(text, "[IONames]\nIn0=M\u00E4ander \u20AC\n");
}

TEST_F(IniFileTest, FailedSaveKeepsThePreviousFile) {
    const fs::path file = dir_ / "keep.ini";
    std::ofstream(file, std::ios::binary) << "old\r\n";
    IniOut out;
    out.line("new");

    // The old file itself stays writable and only its folder is locked. EACCES therefore shows
    // that saving needs to create an entry in the folder and does not write straight into the old
    // file. The check needs a user who is bound by permission bits, which root is not.
    fs::permissions(dir_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_EQ(out.save(file.string()), EACCES);
    // Needed again for creating the folder below and for the clean-up in TearDown.
    fs::permissions(dir_, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(Bytes(file), "old\r\n");

    const fs::path folderTarget = dir_ / "folder";
    fs::create_directories(folderTarget);
    EXPECT_EQ(out.save(folderTarget.string()), EISDIR);
    EXPECT_TRUE(fs::is_directory(folderTarget));

    EXPECT_EQ(out.save((dir_ / "missing" / "x.ini").string()), ENOENT);
    // The two entries are keep.ini and the folder, so none of the three failed saves left a
    // temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2)
        << "no file left over";
}

TEST_F(IniFileTest, ReadFailsOnMissingFileAndFolder) {
    // The preset text shows that a failed read leaves the caller's string as it was.
    std::string text = "unchanged";
    EXPECT_FALSE(ReadIniText((dir_ / "none.ini").string(), text));
    EXPECT_FALSE(ReadIniText(dir_.string(), text));
    EXPECT_EQ(text, "unchanged");
}

}  // namespace
