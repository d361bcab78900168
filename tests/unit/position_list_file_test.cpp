// Position list files: the bytes written for each save type, CSV format and time column
// against fixture files, the numbers read back from them, and single lines.
#include "files/position_list_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Reads in binary so that the CR LF ends stay as they are. A file that cannot be opened gives an
// empty string, not an error.
std::string Fixture(const std::string& name) {
    const auto path = std::filesystem::path(KELVANE_FIXTURES_DIR) / "position_list" / name;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The first cell stays empty and the axes follow it, so axis 0 (X) is in cell 1 and the time comes
// after A, in cell 5. The loops below that index cells with axis + 1 rely on this order.
PositionListCells Cells(const char* x, const char* y, const char* z, const char* a = "",
                        const char* time = "") {
    return {"", x, y, z, a, time};
}

// X and Z in mm (4 decimals), Y in µm (1 decimal), as the fixtures were written.
ListFileFormat ThreeAxes(int saveType, int csvFormat, int timeStamp) {
    ListFileFormat format;
    format.saveType = saveType;
    format.csvFormat = csvFormat;
    format.timeStamp = timeStamp;
    format.axisCount = 3;
    format.decimals[0] = 4;
    format.decimals[1] = 1;
    format.decimals[2] = 4;
    // Unused while axisCount is 3; it counts for the tests that raise it to 4.
    format.decimals[3] = 4;
    return format;
}

// The last row has only X, which shows both ways of writing a short row: without the time column
// it ends after 5, with it the row is filled up to four numbers. The times are set in each row but
// are written only when the format asks for them.
std::vector<PositionListCells> FixtureRows() {
    return {Cells("1.5", "2", "-3.25", "", "2024-03-05 08:09:10"),
            Cells("12.3456", "-0.5", "0", "", "2024-03-05 08:09:11"),
            Cells("5", "", "", "", "2024-03-05 08:09:12")};
}

// One fixture and the settings that must produce it. Several cases may share a fixture where a
// setting is expected to make no difference.
struct FileCase {
    const char* name;
    const char* fixture;
    int saveType;
    int csvFormat;
    int timeStamp;
};

class PositionListFileFormat : public testing::TestWithParam<FileCase> {};

TEST_P(PositionListFileFormat, WritesTheFixtureByteForByte) {
    const FileCase& c = GetParam();
    const std::string expected = Fixture(c.fixture);
    // Fixture gives "" for a missing file, so stop here with its name instead of comparing against
    // nothing.
    ASSERT_FALSE(expected.empty()) << c.fixture;
    EXPECT_EQ(FormatPositionListFile(FixtureRows(), ThreeAxes(c.saveType, c.csvFormat, c.timeStamp)),
              expected);
}

// The time column never reads as a coordinate: rows with it hold four numbers, the
// missing ones padded as 0.
TEST_P(PositionListFileFormat, ReadsTheValuesBack) {
    const FileCase& c = GetParam();
    const std::vector<ListFileRow> rows = ParsePositionListFile(Fixture(c.fixture));
    ASSERT_EQ(rows.size(), 3u);
    // The third row holds one value, because its empty last cells are not written as numbers
    // unless the time column follows.
    const std::vector<std::vector<double>> values = {{1.5, 2.0, -3.25}, {12.3456, -0.5, 0.0}, {5.0}};
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // With the time column the third row reads as 5, 0, 0, 0: values past the end of the
        // expected list are taken as 0 below.
        const int count = c.timeStamp != 0 ? 4 : static_cast<int>(values[r].size());
        ASSERT_EQ(rows[r].count, count) << "row " << r;
        for (int i = 0; i < count; ++i) {
            const double want =
                i < static_cast<int>(values[r].size()) ? values[r][static_cast<std::size_t>(i)] : 0.0;
            EXPECT_DOUBLE_EQ(rows[r].values[i], want) << "row " << r << " value " << i;
        }
    }
}

// The name of each case becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, PositionListFileFormat,
    testing::Values(FileCase{"Qpl", "three_axes.qpl", kSaveTypeQpl, 1, 0},
                    // The CSV format matters only for .csv files.
                    FileCase{"QplCommaFormatSet", "three_axes.qpl", kSaveTypeQpl, 0, 0},
                    FileCase{"NoTypeYetIsQpl", "three_axes.qpl", -1, 1, 0},
                    FileCase{"CsvComma", "three_axes_comma.csv", kSaveTypeCsv, 0, 0},
                    FileCase{"CsvSemicolon", "three_axes_semicolon.csv", kSaveTypeCsv, 1, 0},
                    FileCase{"QplTime", "three_axes_time.qpl", kSaveTypeQpl, 1, 1},
                    FileCase{"CsvCommaTime", "three_axes_time_comma.csv", kSaveTypeCsv, 0, 1},
                    FileCase{"CsvSemicolonTime", "three_axes_time_semicolon.csv", kSaveTypeCsv, 1, 1}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

struct RowCase {
    const char* name;
    PositionListCells cells;
    int axisCount;
    const char* line;  // without CR LF; empty: no line
};

TEST(PositionListFileRows, EmptyCellsAndAxisCount) {
    // Empty cells before a filled one are written as 0 with that axis's decimals, while empty
    // cells after the last filled one are dropped. Numbers are right-aligned, here in 10
    // characters for four decimals and 7 for one, with a blank between columns. A small negative
    // value keeps its sign when it rounds to zero.
    const RowCase cases[] = {
        {"only X", Cells("5", "", ""), 3, "    5.0000"},
        {"empty X before Y", Cells("", "3", ""), 3, "    0.0000     3.0"},
        {"empty X and Y before Z", Cells("", "", "1"), 3, "    0.0000     0.0     1.0000"},
        {"every axis cell empty", Cells("", "", "", "", "2024-03-05 08:09:10"), 3, ""},
        {"cells beyond the axes", Cells("1", "2", "3", "4"), 2, "    1.0000     2.0"},
        {"Z only beyond the axes", Cells("", "", "3"), 2, ""},
        {"text reads as 0", Cells("abc", "-", "7x"), 3, "    0.0000     0.0     7.0000"},
        {"rounded to the decimals", Cells("1.23456", "0.06", "-0.00004"), 3, "    1.2346     0.1    -0.0000"},
    };
    for (const RowCase& c : cases) {
        ListFileFormat format = ThreeAxes(kSaveTypeQpl, 1, 0);
        format.axisCount = c.axisCount;
        // A row with nothing to write gives no bytes at all, not a bare CR LF.
        const std::string expected = *c.line != '\0' ? std::string(c.line) + "\r\n" : std::string();
        EXPECT_EQ(FormatPositionListFile({c.cells}, format), expected) << c.name;
    }
}

// Without its ';' a lone "1,5000" would read back as X 1 and Y 5000.
TEST(PositionListFileRows, LoneValueWithDecimalCommaReadsBackAsOne) {
    const std::string bytes = FormatPositionListFile({Cells("1.5", "", "")}, ThreeAxes(kSaveTypeCsv, 1, 0));
    EXPECT_EQ(bytes, "    1,5000;\r\n");
    const std::vector<ListFileRow> rows = ParsePositionListFile(bytes);
    ASSERT_EQ(rows.size(), 1u);
    // The closing ';' must not count as a second, empty value.
    ASSERT_EQ(rows[0].count, 1);
    EXPECT_DOUBLE_EQ(rows[0].values[0], 1.5);
}

TEST(PositionListFileRows, TimeColumnPadsToFourValues) {
    ListFileFormat format = ThreeAxes(kSaveTypeQpl, 1, 1);
    // All four axes are filled here, so the time follows them directly with no padding.
    format.axisCount = 4;
    EXPECT_EQ(FormatPositionListFile({Cells("1", "2", "3", "4", "2024-01-02 03:04:05")}, format),
              "    1.0000     2.0     3.0000     4.0000  2024-01-02 03:04:05\r\n");
    // A row stamped before time stamps were switched on has an empty time cell.
    EXPECT_EQ(FormatPositionListFile({Cells("1", "", "")}, format), "    1.0000  0  0  0  \r\n");
    // Two axes in mm with the time column, in both separators, as the format's example.
    ListFileFormat mm = ThreeAxes(kSaveTypeQpl, 1, 1);
    // The two absent axes are padded with a plain 0, without decimals or alignment, so that the
    // time still comes after four numbers.
    mm.axisCount = 2;
    mm.decimals[1] = 4;
    EXPECT_EQ(FormatPositionListFile({Cells("1.5", "2", "", "", "2024-01-02 03:04:05")}, mm),
              "    1.5000     2.0000  0  0  2024-01-02 03:04:05\r\n");
    // In this CSV format the blank inside the time turns into ';' too, so date and time become two
    // columns.
    mm.saveType = kSaveTypeCsv;
    EXPECT_EQ(FormatPositionListFile({Cells("1.5", "2", "", "", "2024-01-02 03:04:05")}, mm),
              "    1,5000;    2,0000; 0; 0; 2024-01-02;03:04:05\r\n");
}

// A line and the numbers expected from it; an empty list means the line holds no row.
struct LineCase {
    const char* line;
    std::vector<double> values;
};

TEST(PositionListFileLines, NumbersOfALine) {
    // The numbers begin after 140 blanks, so a reader that cut the line at a shorter fixed length
    // would lose them. The string must outlive the cases, which keep only its c_str() pointer.
    const std::string longLine = std::string(140, ' ') + "1.25 2.5";
    // A ';' in the line makes the comma a decimal sign: "1,5;2,5" is 1.5 and 2.5, while "1,2" is 1
    // and 2. Reading ends after four numbers or at the first text, so "1.5abc 2" gives only 1.5,
    // and a line that begins with text gives nothing even if a number follows later. Hex is not
    // read: "0x10" gives 0 and stops at the x. A sign may start the next number without a
    // separator, as in "1.5-2".
    const LineCase cases[] = {
        {"1,5;2,5", {1.5, 2.5}},
        {"1,2", {1.0, 2.0}},
        {"1 2 3 4 5", {1.0, 2.0, 3.0, 4.0}},
        {"  -1.5e1\t+2  ", {-15.0, 2.0}},
        {"X Y Z A", {}},
        {"", {}},
        {"1.5abc 2", {1.5}},
        {"1.5-2", {1.5, -2.0}},
        {"nan 1", {}},
        {"inf", {}},
        {"1 0x10", {1.0, 0.0}},
        {longLine.c_str(), {1.25, 2.5}},
        {"Positionsliste; Stand 3,5", {}},
        {"7;", {7.0}},
    };
    for (const LineCase& c : cases) {
        const ListFileRow row = ParsePositionListLine(c.line);
        // Must stop on a wrong count, since the loop below indexes the expected values by
        // row.count.
        ASSERT_EQ(row.count, static_cast<int>(c.values.size())) << '"' << c.line << '"';
        for (int i = 0; i < row.count; ++i)
            EXPECT_DOUBLE_EQ(row.values[i], c.values[static_cast<std::size_t>(i)]);
    }
}

TEST(PositionListFileLines, FileSkipsLinesWithoutNumbersAndTakesLongLinesWhole) {
    const std::string text = "X;Y;Z\r\n1;2;3\r\n\r\n" + std::string(200, ' ') + "4 5 7\n6 8 9\r\nend\r\n";
    int badLine = -1;
    const std::vector<ListFileRow> rows = ParsePositionListFile(text, &badLine);
    // Only the first line may be a heading: the text at the end is no row.
    EXPECT_EQ(badLine, 6);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].count, 3);
    EXPECT_EQ(rows[1].count, 3);
    EXPECT_DOUBLE_EQ(rows[1].values[0], 4.0);
    EXPECT_EQ(rows[2].count, 3);
    EXPECT_DOUBLE_EQ(rows[2].values[0], 6.0);
}

// Every list the writer writes loads whole, with each row's values where the writer put them:
// rows with their last cells empty (written shorter), empty cells before filled ones (written
// as 0), values of every width in units of any decimals, in every save type, with and without
// the time column.
TEST(PositionListFileRows, EveryListTheWriterWritesLoadsAsWritten) {
    // The large values are wider than their columns, so they test that neighbouring numbers do not
    // run together. 0.00004 rounds to 0 at four decimals and is still within the tolerance used
    // below.
    const char* const values[] = {"0", "-0.5", "7", "123456.789", "-1000000", "0.00004"};
    const int decimalSets[][4] = {{4, 1, 4, 4}, {0, 0, 0, 0}, {6, 3, 0, 2}};
    for (int axes = 1; axes <= 4; ++axes) {
        std::vector<PositionListCells> rows;
        // Each bit of filled marks an axis whose cell holds a value. It starts at 1 because a row
        // with all cells empty writes no line, and the rows read would then no longer match the
        // rows written by index. Four axes give 15 patterns with 6 values each, 90 rows.
        for (int filled = 1; filled < (1 << axes); ++filled) {
            for (std::size_t v = 0; v < std::size(values); ++v) {
                PositionListCells cells = Cells("", "", "", "", "2024-03-05 08:09:10");
                for (int axis = 0; axis < axes; ++axis) {
                    // Each axis takes the next value of the list, so that neighbouring cells
                    // differ and values that changed places would show.
                    if ((filled & (1 << axis)) != 0)
                        cells[static_cast<std::size_t>(axis + 1)] =
                            values[(v + static_cast<std::size_t>(axis)) % std::size(values)];
                }
                rows.push_back(cells);
            }
        }
        for (const auto& decimals : decimalSets) {
            for (const auto& [saveType, csvFormat] :
                 {std::pair{kSaveTypeQpl, 1}, {kSaveTypeCsv, 1}, {kSaveTypeCsv, 0}}) {
                for (int timeStamp = 0; timeStamp <= 1; ++timeStamp) {
                    ListFileFormat format = ThreeAxes(saveType, csvFormat, timeStamp);
                    format.axisCount = axes;
                    // All four decimals are copied whatever the number of axes; those past
                    // axisCount are not needed.
                    std::copy(std::begin(decimals), std::end(decimals), format.decimals);
                    const std::string bytes = FormatPositionListFile(rows, format);
                    SCOPED_TRACE(bytes);
                    // Starts at -1 so that the 0 expected below, meaning no bad line, can only
                    // come from the parser.
                    int badLine = -1;
                    FileRefusal refusal;
                    const std::vector<ListFileRow> read = ParsePositionListFile(bytes, &badLine, &refusal);
                    ASSERT_FALSE(refusal);
                    ASSERT_EQ(badLine, 0);
                    ASSERT_EQ(read.size(), rows.size());
                    for (std::size_t r = 0; r < rows.size(); ++r) {
                        // Walks back from the last axis to the last filled cell. Cells count axes
                        // from 1, so its index is also the number of values written: with only X
                        // and Z filled, last is 3 and Y is read as 0. The loop ends because each
                        // row has at least one filled axis.
                        int last = axes;
                        while (rows[r][static_cast<std::size_t>(last)].empty()) --last;
                        ASSERT_EQ(read[r].count, timeStamp != 0 ? 4 : last) << "row " << r;
                        for (int axis = 0; axis < last; ++axis) {
                            // An empty cell before the last filled one gives 0 here, which is what
                            // the writer put in its place.
                            const double want = CellValue(rows[r][static_cast<std::size_t>(axis + 1)]);
                            // Rounding may move a value by half a unit of the last decimal, which
                            // is 0.00005 for four decimals and 0.5 for none.
                            EXPECT_NEAR(read[r].values[axis], want, 0.5 * std::pow(10.0, -decimals[axis]))
                                << "row " << r << " axis " << axis;
                        }
                    }
                }
            }
        }
    }
}

// CellValue takes the number at the start of the text and gives 0 when there is none, so its
// result alone cannot tell "." from "0". CellHoldsNumber makes that difference: it needs at least
// one digit, but accepts leading blanks and a missing digit before the point.
TEST(PositionListFileCells, ValueOfACell) {
    EXPECT_DOUBLE_EQ(CellValue("1.25"), 1.25);
    EXPECT_DOUBLE_EQ(CellValue("-3"), -3.0);
    EXPECT_DOUBLE_EQ(CellValue(""), 0.0);
    EXPECT_DOUBLE_EQ(CellValue("."), 0.0);
    EXPECT_DOUBLE_EQ(CellValue("2.5x"), 2.5);
    EXPECT_TRUE(CellHoldsNumber("-.5"));
    EXPECT_TRUE(CellHoldsNumber(" 3"));
    EXPECT_FALSE(CellHoldsNumber(""));
    EXPECT_FALSE(CellHoldsNumber("-"));
    EXPECT_FALSE(CellHoldsNumber("."));
}

}  // namespace
