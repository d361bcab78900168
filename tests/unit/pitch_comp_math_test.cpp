// The arithmetic of the pitch-compensation measurement: where it reads and samples, the
// slope, the evaluation of a block of samples and the combination of the blocks.
#include <gtest/gtest.h>

#include <cmath>

#include "link/pitch_comp.h"

namespace {

// One full revolution over the block. The amplitude is peak to peak, hence the half, and the phase
// is in revolutions: at 0.25 the first sample sits on the maximum.
std::array<double, kPitchSamples> Sine(double amplitude, double phase) {
    std::array<double, kPitchSamples> s{};
    for (int k = 0; k < kPitchSamples; ++k)
        s[k] = amplitude / 2 * std::sin(2 * M_PI * (k / double(kPitchSamples) + phase));
    return s;
}

// Builds an evaluated block by hand, so the combination is tested without the evaluation. The
// phase is in samples, iLo and iHi are the indices of the extremes, and amplitude 0 stands for an
// invalid block.
PitchBlockResult Block(double amplitude, double phase, int iLo, int iHi) {
    PitchBlockResult b;
    b.valid = amplitude != 0;
    b.amplitude = amplitude;
    b.phase = phase;
    b.iLo = iLo;
    b.iHi = iHi;
    b.rLo = -amplitude / 2;
    b.rHi = amplitude / 2;
    return b;
}

// Positions are whole pitches away from the range end. With 45.7 and pitch 1, 45 pitches fit, so
// the readings are at 45.7 - 1, 45.7 - 22 and 45.7 - 45. The blocks lie around half the pitches,
// rounded down: 22, and two pitches to either side.
TEST(PitchCompGeometry, PositionsOfReadingsAndBlocks) {
    const struct {
        double rangeEnd, length, pitch;
        std::array<double, 3> readings, blocks;
    } cases[] = {
        {100, 100, 1, {99, 50, 0}, {48, 50, 52}},
        {103, 101, 1, {102, 53, 2}, {48, 50, 52}},
        {130, 130, 2, {128, 66, 0}, {60, 64, 68}},
        {45.7, 45.7, 1, {44.7, 23.7, 0.7}, {20, 22, 24}},
    };
    for (const auto& c : cases) {
        const auto readings = PitchDiffPositions(c.rangeEnd, c.length, c.pitch);
        const auto blocks = PitchBlockBases(c.length, c.pitch);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(readings[i], c.readings[i], 1e-9) << c.length << " reading " << i;
            EXPECT_NEAR(blocks[i], c.blocks[i], 1e-9) << c.length << " block " << i;
        }
    }
}

TEST(PitchCompGeometry, SlopeFromTheThreeDifferences) {
    const std::array<double, 3> at{99, 50, 0};
    // Normally the slope is (d2 - d0) over the distance between the outer readings, 0.0196 / 99 in
    // the first case. When |d1| is above |d2|, d2 is replaced by (2 * d2 + d1) / 3, here 0.0232.
    const struct {
        std::array<double, 3> d;
        double slope;
    } cases[] = {
        {{0.0002, 0.0098, 0.0198}, (0.0198 - 0.0002) / 99},                   // rising toward the start
        {{0.0002, -0.0098, 0.0198}, 0.0},                                     // d1 and d2 of other signs
        {{0.0300, 0.0098, 0.0198}, 0.0},                                      // |d2| not above |d0|
        {{0.0002, 0.0300, 0.0198}, ((2 * 0.0198 + 0.03) / 3 - 0.0002) / 99},  // |d1| above |d2|
    };
    for (const auto& c : cases) EXPECT_NEAR(PitchSlope(c.d, at, 1.0), c.slope, 1e-12);
    // Equal positions leave no distance to divide by, and the slope is 0.
    EXPECT_EQ(PitchSlope({0.0002, 0.0098, 0.0198}, {5, 5, 5}, 1.0), 0.0);
}

TEST(PitchCompEvaluation, SineBlockGivesAmplitudeAndPhase) {
    const struct {
        double phase;  // of the sine, revolutions
        // The same phase in samples: a quarter revolution is 12.5, which makes 50 samples to the
        // revolution.
        double samples;
    } cases[] = {{0.25, 12.5}, {0.75, 37.5}};
    for (const auto& c : cases) {
        const PitchBlockResult b = EvaluatePitchBlock(Sine(0.003, c.phase));
        ASSERT_TRUE(b.valid) << c.phase;
        EXPECT_NEAR(b.amplitude, 0.003, 0.0002) << c.phase;
        EXPECT_NEAR(b.phase, c.samples, 1.0) << c.phase;
        // Lowest and highest sample lie half a revolution apart. Either may come first, so the
        // distance is taken without its sign.
        EXPECT_NEAR(std::abs(b.iHi - b.iLo), 25, 1) << c.phase;
    }
}

TEST(PitchCompEvaluation, OffsetIsRemovedBeforeTheExtremes) {
    auto s = Sine(0.003, 0.25);
    // With 5 added no sample is near zero, so crossings exist only once the offset is taken out.
    for (double& v : s) v += 5;
    const PitchBlockResult b = EvaluatePitchBlock(s);
    const PitchBlockResult plain = EvaluatePitchBlock(Sine(0.003, 0.25));
    ASSERT_TRUE(b.valid);
    EXPECT_NEAR(b.phase, plain.phase, 1e-9);
    EXPECT_NEAR(b.amplitude, plain.amplitude, 1e-9);
}

TEST(PitchCompEvaluation, CrossingsTwelveOrMoreApartAreIgnored) {
    // Low at 5, high at 30: the values rise through 0 at 6 and, seen from 30 down, fall
    // through it at the dip.
    const struct {
        int dip;
        bool valid;
    } cases[] = {{18, false}, {17, true}};
    // The crossings are at 6 and at the dip: 18 is 12 samples away and invalid, 17 is 11 away and
    // still counts.
    for (const auto& c : cases) {
        std::array<double, kPitchSamples> s{};
        for (int k = 6; k < 30; ++k) s[k] = 0.1;
        s[5] = -1.0;
        s[30] = 1.0;
        s[c.dip] = -0.1;
        const PitchBlockResult b = EvaluatePitchBlock(s);
        EXPECT_EQ(b.c1, 6);
        EXPECT_EQ(b.c2, c.dip);
        EXPECT_EQ(b.valid, c.valid) << c.dip;
        EXPECT_EQ(b.amplitude != 0.0, c.valid) << c.dip;
    }
}

// An index of -1 means that no crossing was found.
TEST(PitchCompEvaluation, FlatBlockHasNoCrossings) {
    const PitchBlockResult b = EvaluatePitchBlock({});
    EXPECT_FALSE(b.valid);
    EXPECT_EQ(b.c1, -1);
    EXPECT_EQ(b.c2, -1);
}

// 48 and 2 lie two samples to either side of the wrap at 50 and must average to 0; a plain mean
// would give 25. The third block is invalid and left out, otherwise the amplitude would fall below
// 1.
TEST(PitchCompCombination, PhasesAcrossTheWrapAverageToAWholeRevolution) {
    // No best block (spread 5), calibration offset a whole number of pitches.
    const std::array<PitchBlockResult, 3> blocks{Block(1, 48, 0, 5), Block(1, 2, 0, 5), Block(0, 0, 0, 5)};
    const PitchCompValues v = CombinePitchBlocks(blocks, 0, 1.0, 3.0, 0, false);
    ASSERT_TRUE(v.valid);
    EXPECT_NEAR(v.ph, 0.0, 1e-12);
    EXPECT_NEAR(v.amp, 1.0, 1e-12);
}

// The best block is the one whose extremes are 25 samples apart, here the second. The phase of 10
// samples becomes 10 / 50 = 0.2 revolutions.
TEST(PitchCompCombination, BestBlockCountsTwice) {
    const std::array<PitchBlockResult, 3> blocks{Block(1, 10, 0, 10), Block(2, 10, 0, 25),
                                                 Block(3, 10, 0, 40)};
    const PitchCompValues v = CombinePitchBlocks(blocks, 0, 1.0, 0, 0, false);
    EXPECT_NEAR(v.amp, (1 + 2 * 2 + 3) / 4.0, 1e-12);
    EXPECT_NEAR(v.ph, 0.2, 1e-12);
}

// One valid block keeps the averages out of the way. The linear error is the slope times 100 over
// the pitch: 0.0004 * 100 / 2 = 0.02. The compromise scales it by 0.9 and the amplitude by 0.707.
TEST(PitchCompCombination, LinearErrorDirectionAndCompromise) {
    const std::array<PitchBlockResult, 3> blocks{Block(0.003, 12.5, 0, 25), Block(0, 0, 0, 0),
                                                 Block(0, 0, 0, 0)};
    const struct {
        double slope, pitch, offset;
        int direction;
        bool compromise;
        double lin, amp, ph;
    } cases[] = {
        {0.0002, 1.0, 0, 0, false, 0.02, 0.003, 0.25},
        {0.0000399, 1.0, 0, 0, false, 0.0, 0.003, 0.25},  // below 4 µm per 100 mm
        {0.00005, 1.0, 0, 0, false, 0.005, 0.003, 0.25},
        {-0.0000399, 1.0, 0, 0, false, 0.0, 0.003, 0.25},
        {0.0002, 1.0, 0, 1, false, 0.02, 0.003, -0.25},  // reversed axis: negative phase
        {0.0002, 1.0, 0, 0, true, 0.018, 0.003 * 0.707, 0.25},
        {0.0004, 2.0, 0.5, 0, false, 0.02, 0.003, 0.5},  // the offset turns the phase by 1/4 pitch
    };
    for (const auto& c : cases) {
        const PitchCompValues v =
            CombinePitchBlocks(blocks, c.slope, c.pitch, c.offset, c.direction, c.compromise);
        EXPECT_NEAR(v.lin, c.lin, 1e-12) << c.slope;
        EXPECT_NEAR(v.amp, c.amp, 1e-12) << c.slope;
        EXPECT_NEAR(v.ph, c.ph, 1e-12) << c.slope;
    }
}

// The linear error comes from the slope alone, so it is still delivered when v.valid is false.
TEST(PitchCompCombination, NoValidBlockLeavesAmplitudeAndPhaseOut) {
    const PitchCompValues v = CombinePitchBlocks({}, 0.0002, 1.0, 0, 0, false);
    EXPECT_FALSE(v.valid);
    EXPECT_NEAR(v.lin, 0.02, 1e-12);
    EXPECT_EQ(v.amp, 0.0);
}

TEST(PitchCompCombination, LengthLosesItsLastDecimal) {
    const struct {
        double in, out;
    } cases[] = {{123.456, 123.4}, {123.45, 123.4}, {99.999, 100.0}, {45.7, 45.7}, {0.04, 0.0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(PitchCompLength(c.in), c.out) << c.in;
}

}  // namespace
