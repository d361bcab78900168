// The arithmetic of the 1D correction acquisition: the point range, the distance a point
// may lie from its place, the values written and their clipping, the deltas of a
// re-correction, the leading points of a new table and the texts sent.
#include <gtest/gtest.h>

#include "link/corr_points.h"

namespace {

TEST(CorrPoints, HighestIndexOfATravel) {
    const struct {
        double length, step;
        int highest;
    } cases[] = {{45.7, 1.0, 45}, {45.7 - 3.2, 1.0, 42}, {0.5, 1.0, 0},
                 {600, 1.0, 499}, {499.9, 1.0, 499},     {10, 0.0, 0}};
    for (const auto& c : cases) EXPECT_EQ(CorrHighestIndex(c.length, c.step), c.highest) << c.length;
}

TEST(CorrPoints, APointMayLieAThirdOfAStepFromItsPlace) {
    const struct {
        double position;
        bool near;
    } cases[] = {{13.4, false}, {13.3, true}, {12.67, true}, {12.6, false}, {13.0, true}};
    for (const auto& c : cases) EXPECT_EQ(CorrPointNear(c.position, 10.0, 3, 1.0), c.near) << c.position;
    EXPECT_TRUE(CorrPointNear(10.0 + 3 * 2.0 + 0.33 * 2.0, 10.0, 3, 2.0));
    EXPECT_FALSE(CorrPointNear(10.0 + 3 * 2.0 + 0.34 * 2.0, 10.0, 3, 2.0));
}

TEST(CorrPoints, ValuesAreTheErrorsInCorrectionUnitsClippedToAWord) {
    std::array<double, kCorrMaxPoints> measured{};
    measured[0] = 3.2;
    measured[1] = 4.2 - 0.001;  // 1 µm short: +1 unit of 1 µm
    measured[2] = 5.2 + 0.002;
    measured[3] = 6.2 - 40.0;  // far too short: clipped to +32767
    measured[4] = 7.2 + 40.0;  // clipped to -32767, not -32768
    const CorrValuesResult r = ComputeCorrValues(measured, 4, 1.0, 0.001);
    EXPECT_EQ(r.values[0], 0.0);
    EXPECT_NEAR(r.values[1], 1.0, 1e-6);
    EXPECT_NEAR(r.values[2], -2.0, 1e-6);
    EXPECT_EQ(r.values[3], 32767.0);
    EXPECT_EQ(r.values[4], -32767.0);
    EXPECT_TRUE(r.clipped);
    EXPECT_FALSE(ComputeCorrValues(measured, 2, 1.0, 0.001).clipped);
}

TEST(CorrPoints, ReCorrectionInterpolatesAtTheExistingPoints) {
    // An existing table every 2 mm, points measured every 0.5 mm from 1 mm on.
    std::array<double, kCorrMaxPoints> values{};
    for (int i = 0; i <= 8; ++i) values[static_cast<std::size_t>(i)] = 10.0 * i;
    const struct {
        int point;
        double delta;
    } cases[] = {
        {0, 0.0},   // before the start: the first value
        {1, 20.0},  // x = (2 - 1) / 0.5 = 2
        {2, 60.0},  // x = 6
        {3, 80.0},  // x = 10, beyond the last measured point 8
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CorrDelta(c.point, 2.0, 1.0, 0.5, values, 8), c.delta) << c.point;
    EXPECT_DOUBLE_EQ(CorrDelta(1, 2.0, 0.75, 0.5, values, 8), 25.0);  // x = 2.5: between two points
}

TEST(CorrPoints, LeadingZeroPointsBeforeTheStart) {
    const struct {
        double start, step;
        int k;
    } cases[] = {{3.2, 1.0, 3}, {3.5, 1.0, 3}, {3.51, 1.0, 4}, {0.4, 1.0, 0}, {0.0, 1.0, 0}, {5.0, 2.0, 2}};
    for (const auto& c : cases) EXPECT_EQ(CorrLeadingPoints(c.start, c.step), c.k) << c.start;
}

TEST(CorrPoints, TextsSent) {
    EXPECT_EQ(CorrTableName(CorrInspectorName("A B  C")), "ABC_kz");
    EXPECT_EQ(CorrTableName(CorrInspectorName("ABCDEFGHIJKLMNOPQRST")), "ABCDEFGHIJKLMNOP_kz");
    const struct {
        double step;
        const char* text;
    } steps[] = {{1.0, "1.0000"}, {0.12345, "0.12345"}, {0.5, "0.5000"}, {2.1234567, "2.123457"}};
    for (const auto& s : steps) EXPECT_EQ(FormatCorrStep(s.step), s.text) << s.step;
}

}  // namespace
