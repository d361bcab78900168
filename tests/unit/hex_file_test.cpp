/*
 * Exercises the Intel HEX code from single digits up to whole images. Most inputs come from the
 * hex_image helpers, which build records and join them into file text. That text goes through
 * SplitHexFileLines, and the resulting lines go either to SurveyHexFile, which judges the image,
 * or to ConvertHexLines, which merges neighbouring data records into a send buffer. The buffer is
 * then cut back into records, so that lengths, order and carriage returns can be checked one by
 * one.
 */
#include "files/hex_file.h"

#include <gtest/gtest.h>

#include "../common/hex_image.h"

namespace {

using hex_image::Record;

// Cuts the buffer at each carriage return and drops the return itself. Two returns in a row give
// an empty string between them: "A\r\rB\r" becomes "A", "", "B". The buffer has to end with a
// carriage return, because the scan steps over one after every piece.
std::vector<std::string> Records(const std::string& buffer) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < buffer.size()) {
        const std::size_t end = buffer.find('\r', at);
        out.push_back(buffer.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// Reads the two length digits behind the colon, so ":10..." gives 16. The record must not be
// empty, since substr(1) throws on an empty view.
int DataBytes(const std::string& record) {
    return ParseHex(std::string_view(record).substr(1), 2);
}

TEST(HexFileTest, ParsesUpperCaseDigitsOnly) {
    EXPECT_EQ(ParseHex("1A", 2), 0x1A);
    EXPECT_EQ(ParseHex("FFFF", 4), 0xFFFF);
    // -1 is the failure value for a lower-case digit, a width of 1 and a character outside 0-F
    // alike.
    EXPECT_EQ(ParseHex("1a", 2), -1);
    EXPECT_EQ(ParseHex("1", 1), -1);
    EXPECT_EQ(ParseHex("G0", 2), -1);

    // Length digits 10 mean 16 data bytes at address 0100. The end is inclusive: 0x100 + 16 - 1 =
    // 0x10F.
    HexLineSlot slot{.text = ":10010000214601360121470136007EFE09D2190140\r"};
    EXPECT_EQ(ParseHexLine(slot), 0);
    EXPECT_EQ(slot.length, 16);
    EXPECT_EQ(slot.start, 0x100);
    EXPECT_EQ(slot.end, 0x10F);
    slot.text = ":10010000214601360121470136007EFE09d2190140\r";
    EXPECT_EQ(ParseHexLine(slot), 0) << "data digits are not read here";
    // Here the lower-case digit sits in the length field, which is read. The slot still holds
    // start 0x100 from the call before, so the -1 below proves that a failed parse resets it.
    slot.text = ":1a010000";
    EXPECT_EQ(ParseHexLine(slot), -1);
    EXPECT_EQ(slot.start, -1);
}

// The first slot covers 0x1000 to 0x1002 and the second starts at 0x1003, so the result is one
// record of five bytes. Its checksum is worked out anew: 05 + 10 + 00 + 00 + 01 + 02 + 03 + FE +
// FF = 0x218, low byte 18, two's complement E8. The carriage return behind the first text does not
// reach the merged record.
TEST(HexFileTest, MergedRecordCarriesTheFormatsChecksum) {
    HexLineSlot a{.text = Record(0, 0x1000, {0x01, 0x02, 0x03}) + "\r"};
    HexLineSlot b{.text = Record(0, 0x1003, {0xFE, 0xFF})};
    ParseHexLine(a);
    ParseHexLine(b);
    std::string merged;
    ASSERT_TRUE(FormatHexRecord(a, b, merged, 256));
    EXPECT_EQ(merged, Record(0, 0x1000, {0x01, 0x02, 0x03, 0xFE, 0xFF}));
    EXPECT_TRUE(IsValidHexRecord(merged));
    // 2 x 130 + 12 characters do not fit 256.
    a.length = 65;
    // Only the lengths are raised while the texts stay short, so the refusal must come from the
    // lengths. The string still holds the earlier record and has to be emptied on failure.
    b.length = 65;
    EXPECT_FALSE(FormatHexRecord(a, b, merged, 256));
    EXPECT_TRUE(merged.empty());
}

TEST(HexFileTest, ValidatesEveryRecord) {
    const std::string good = Record(0, 0x10, {0xAA, 0xBB});
    EXPECT_TRUE(IsValidHexRecord(good));
    EXPECT_TRUE(IsValidHexRecord(":00000001FF"));
    EXPECT_TRUE(IsValidHexRecord(":020000040001f9")) << "lower-case digits are valid";
    std::string badSum = good;
    // Picks a digit that differs from the present one whatever the checksum is, so the record is
    // certain to be wrong.
    badSum.back() = badSum.back() == '0' ? '1' : '0';
    EXPECT_FALSE(IsValidHexRecord(badSum));
    // The refusals from here on are, in turn, an unknown record type, a missing colon, a record
    // cut by its last two digits so that its length byte no longer fits, and a data character that
    // is no hex digit.
    EXPECT_FALSE(IsValidHexRecord(Record(7, 0, {1})));
    EXPECT_FALSE(IsValidHexRecord(good.substr(1)));
    EXPECT_FALSE(IsValidHexRecord(good.substr(0, good.size() - 2)));
    EXPECT_FALSE(IsValidHexRecord(":02001000AAXB99"));
}

TEST(HexFileTest, SurveyRefusesCutAndBrokenImages) {
    hex_image::Image image{.records = 20};
    std::vector<std::string> lines = hex_image::Lines(image);
    // Takes the lines by value and sends them through joining and splitting, so each variant is
    // judged as file text and not as a ready list.
    const auto survey = [](std::vector<std::string> ls) {
        return SurveyHexFile(SplitHexFileLines(hex_image::Join(ls)));
    };
    HexFileSurvey s = survey(lines);
    EXPECT_TRUE(s.valid);
    // 20 data records, the extended-address record before them and the end record after them.
    EXPECT_EQ(s.lines, 22);
    EXPECT_EQ(s.records16, 20);
    EXPECT_EQ(s.records32, 0);

    auto empty = lines;
    empty.insert(empty.begin() + 5, "");
    EXPECT_FALSE(survey(empty).valid);
    auto trailing = lines;
    trailing.push_back("");
    EXPECT_TRUE(survey(trailing).valid) << "an empty line after the end record cuts nothing";
    auto noEnd = lines;
    noEnd.pop_back();
    EXPECT_FALSE(survey(noEnd).valid);
    // A record behind a carriage return inside a line would never be sent, whatever it holds.
    for (const char* inside : {"\r", "\r\r"}) {
        auto hidden = lines;
        hidden[5] += inside + hidden[6];
        hidden.erase(hidden.begin() + 6);
        EXPECT_FALSE(survey(hidden).valid) << "a record behind a carriage return";
    }
    auto twoReturns = lines;
    twoReturns[5] += "\r";
    EXPECT_TRUE(survey(twoReturns).valid) << "a line end of CR CR LF hides nothing";
    EXPECT_TRUE(SurveyHexFile(SplitHexFileLines(hex_image::Join(lines, "\n"))).valid)
        << "LF alone ends a line";
}

// A piece holds at most 254 characters, so 300 are read as 254 + 46. The line end stays attached
// to the last piece, which is how a continued line can be told from a finished one.
TEST(HexFileTest, LongLinesAreReadInPieces) {
    const std::string content = std::string(300, 'A') + "\r\nB\n";
    const auto lines = SplitHexFileLines(content);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), 254u);
    EXPECT_EQ(lines[1], std::string(46, 'A') + "\r\n");
    EXPECT_EQ(lines[2], "B\n");
}

// One input record size and one connection kind, with the number of data bytes expected in a full
// merged record.
struct MergeCase {
    const char* name;
    int recordBytes;
    bool ip;
    int merged;
};

class HexMergeTest : public testing::TestWithParam<MergeCase> {};

// Whole input records are joined as long as the sum stays within the limit. Over IP, 16-byte
// records reach 7 x 16 = 112, but 32-byte records stop at 3 x 32 = 96 because a fourth would make
// 128.
TEST_P(HexMergeTest, ConsecutiveRecordsMergeUpToTheLimit) {
    const MergeCase& c = GetParam();
    hex_image::Image image{.records = 40, .recordBytes = c.recordBytes};
    std::string buffer;
    const int n = ConvertHexLines(SplitHexFileLines(hex_image::Text(image)), HexMergeLimit(c.ip), buffer);
    const auto records = Records(buffer);
    // The extended-address record, then the first merged data record.
    ASSERT_GE(records.size(), 4u);
    EXPECT_EQ(records[0], Record(4, 0, {0, 0}));
    EXPECT_EQ(records[1], "") << "a record passed through is followed by an empty line";
    EXPECT_EQ(DataBytes(records[2]), c.merged);
    for (const std::string& r : records) {
        if (r.empty()) continue;
        EXPECT_TRUE(IsValidHexRecord(r)) << r;
    }
    const int total = 40 * c.recordBytes;
    const int full = total / c.merged;
    // Address record, full merged records, a shorter rest if there is one, and the end record.
    // Ip16: 640 bytes give 5 full records and 80 left over, so 1 + 5 + 1 + 1 = 8. Serial16: 640 /
    // 64 leaves no rest, so 1 + 10 + 0 + 1 = 12.
    EXPECT_EQ(n, 1 + full + (total % c.merged != 0 ? 1 : 0) + 1);
    EXPECT_EQ(records.back(), "") << "the end record passes through too";
    EXPECT_EQ(records[records.size() - 2], hex_image::kEndRecord);
}

// The lambda names each case after its first field, so a failure shows Serial16 or Ip32 instead of
// an index.
INSTANTIATE_TEST_SUITE_P(Sizes, HexMergeTest,
                         testing::Values(MergeCase{"Serial16", 16, false, 64},
                                         MergeCase{"Serial32", 32, false, 64},
                                         MergeCase{"Ip16", 16, true, 112}, MergeCase{"Ip32", 32, true, 96}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each neighbour pair is kept apart by one cause. The first record ends at 0x000F and the next
// starts at 0x0020. The lower-case record at 0x0030 would follow on exactly, so its digits alone
// prevent the merge, and the type 5 record parts 0x0040 from 0x0050, which would also fit
// together.
TEST(HexFileTest, GapsOtherTypesAndLowerCaseEndTheMerge) {
    const std::vector<std::string> lines = {
        Record(0, 0x0000, std::vector<unsigned char>(16, 1)),
        Record(0, 0x0020, std::vector<unsigned char>(16, 2)),  // gap
        ":10003000" + std::string(32, 'a') + "00",             // lower case: passed through
        Record(0, 0x0040, std::vector<unsigned char>(16, 3)),
        Record(5, 0, {0, 0, 0, 0}),
        Record(0, 0x0050, std::vector<unsigned char>(16, 4)),
        "",
        Record(0, 0x0060, std::vector<unsigned char>(16, 5)),
    };
    std::string buffer;
    const int n = ConvertHexLines(SplitHexFileLines(hex_image::Join(lines)), 64, buffer);
    EXPECT_EQ(n, 6) << "the empty line ends the conversion";
    EXPECT_EQ(buffer, lines[0] + "\r\r" + lines[1] + "\r\r" + lines[2] + "\r\r" + lines[3] + "\r\r" +
                          lines[4] + "\r\r" + lines[5] + "\r\r");
}

TEST(HexFileTest, LastLineWithoutLineEndGetsOneCarriageReturn) {
    std::string buffer;
    EXPECT_EQ(ConvertHexLines(SplitHexFileLines(":00000001FF"), 64, buffer), 1);
    EXPECT_EQ(buffer, ":00000001FF\r");
}

}  // namespace
