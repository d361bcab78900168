// The Cal Learn window's reduction of five learned positions, its report title, the
// assignment characters its store sets and the encoder amplitudes a learn run accepts.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "link/cal_learn_job.h"
#include "pages/ets/cal_learn_dialog.h"

namespace {

struct ReduceCase {
    std::vector<int> samples;
    int period;
    int expected;
};

TEST(CalLearnReduce, SpreadLiftingTrimmedMeanAndZero) {
    const ReduceCase cases[] = {
        {{100, 110, 120, 130, 140}, 65536, 120},
        // The spread crosses the period's end: the small ones are lifted, 65538 - 65536.
        {{65530, 10, 65520, 20, 5}, 65536, 2},
        // Still spread after lifting (0x11000, 0x15000, 0x9000): the middle one, 0x11000 - 65536.
        {{0x1000, 0x5000, 0x9000}, 65536, 0x1000},
        {{0x1000, 0x9000}, 65536, 0},  // still spread with fewer than three: none
        {{100, 0, 120}, 65536, 0},     // a sample of 0 ends the scan
        {{1, 1}, 65536, 1},
        {{16380, 2, 16382, 4}, 16384, 1},  // midpoint 16384 - 16384 = 0 becomes 1
    };
    for (const ReduceCase& c : cases) {
        std::vector<int> samples = c.samples;
        EXPECT_EQ(ReduceCalLearnSamples(samples.data(), static_cast<int>(samples.size()), c.period),
                  c.expected)
            << ::testing::PrintToString(c.samples);
    }
}

TEST(CalLearnReduce, TitleRules) {
    EXPECT_EQ(CalLearnTitle("Cal Learn X, dir 0=OK  Cal Learn Y, dir 0=Error  "),
              "Result: Errors occured, see below");
    EXPECT_EQ(CalLearnTitle("PitchComp X=No  =OK  "), "Result: Some tasks not executed, see below");
    EXPECT_EQ(CalLearnTitle("Cal Learn X, dir 0=OK  "), "Result: OK");
    EXPECT_EQ(CalLearnTitle(""), "Ended");
    EXPECT_EQ(CalLearnTitle("Storing"), "Invalid");
}

TEST(CalLearnReduce, AssignmentCharactersStandForBitsFrom16) {
    EXPECT_EQ(SetAssignChars("0000000000000000", {2, 12}, '1'), "0010000000001000");
    EXPECT_EQ(SetAssignChars("1111111111111111111111", {2, 12, 13}, '0'), "1101111111110011111111");
    EXPECT_EQ(SetAssignChars("000000000000000", {2}, '1'), "");
    EXPECT_EQ(SetAssignChars("00000000000000000000000", {2}, '1'), "");
}

TEST(CalLearnReduce, EncoderAmplitudesFrom20To120AreUsable) {
    const std::pair<int, bool> cases[] = {{0, false},  {19, false},  {20, true}, {60, true},
                                          {120, true}, {121, false}, {-1, false}};
    for (const auto& [amplitude, usable] : cases)
        EXPECT_EQ(CalLearnAmplitudeUsable(amplitude), usable) << amplitude;
}

}  // namespace
