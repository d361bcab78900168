// The arithmetic of the encoder monitor: grid steps and ranges of the amplitude plot,
// its labels and bar colours, and the scaling and radius classes of the Lissajous figure.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "pages/axis/encoder_amp.h"
#include "pages/axis/encoder_figure.h"

namespace {

TEST(AmpPlot, GridStepBySpan) {
    const struct {
        int span, step;
    } cases[] = {
        {0, 10},           {200, 10},         {201, 20},          {400, 20},       {401, 50},
        {1000, 50},        {2000, 100},       {4000, 200},        {10000, 500},    {20000, 1000},
        {40000, 2000},     {100000, 5000},    {200000, 10000},    {400000, 20000}, {1000000, 50000},
        {2000000, 100000}, {2000001, 200000}, {50000000, 200000},
    };
    for (const auto& c : cases) EXPECT_EQ(AmpGridStep(c.span), c.step) << c.span;
}

TEST(AmpPlot, RangeOnlyGrows) {
    AmpRange range;
    EXPECT_TRUE(range.Update(250.0, 600));
    EXPECT_EQ(range.step, 20);
    EXPECT_EQ(range.start, 0);
    EXPECT_EQ(range.end, 260);  // 20 x int(250 / 20 + 1)
    EXPECT_DOUBLE_EQ(range.scale, 600.0 / 260);
    // Back inside the range: nothing changes.
    EXPECT_FALSE(range.Update(100.0, 600));
    EXPECT_EQ(range.start, 0);
    EXPECT_EQ(range.end, 260);
}

TEST(AmpPlot, RangeStartWidensToTheGridStep) {
    AmpRange range;
    EXPECT_TRUE(range.Update(-35.0, 500));
    EXPECT_EQ(range.step, 10);
    EXPECT_EQ(range.start, -40);  // 10 x int(-3.5 - 1)
    // The step changed from 1, so the end moves on to the next line of the new step.
    EXPECT_EQ(range.end, 110);
    EXPECT_DOUBLE_EQ(range.scale, 500.0 / 150);
}

TEST(AmpPlot, RangeEndAdjustsANegativeStartWhenTheStepChanges) {
    AmpRange range;
    range.Update(-35.0, 500);  // -40 .. 110, step 10
    EXPECT_TRUE(range.Update(600.0, 500));
    EXPECT_EQ(range.step, 50);  // span 640
    EXPECT_EQ(range.end, 650);
    EXPECT_EQ(range.start, -40 - (-40 % 50) - 50);
}

// A position of a reply beyond the int range holds the range at its end.
TEST(AmpPlot, APositionBeyondTheIntRangeEndsTheRangeThere) {
    AmpRange up;
    EXPECT_TRUE(up.Update(1e10, 600));
    EXPECT_EQ(up.end, INT_MAX);
    EXPECT_EQ(up.start, 0);
    AmpRange down;
    EXPECT_TRUE(down.Update(-1e10, 600));
    EXPECT_EQ(down.start, INT_MIN);
}

TEST(AmpPlot, NoPlotWidthGivesNoScale) {
    AmpRange range;
    range.Update(50.0, 0);
    EXPECT_EQ(range.scale, 0.0);
}

TEST(AmpPlot, GridLabels) {
    const struct {
        int value, step;
        const char* text;
    } cases[] = {
        {0, 1000000, "0"},        {3000000, 1000000, "3M"},  {-2000000, 1000000, "-2M"},
        {1500000, 50000, "1.5M"}, {-1000000, 1000, "-1.0M"}, {2000, 1000, "2k"},
        {999000, 1000, "999k"},   {-2500, 1000, "-2k"},      {1500, 100, "1.5k"},
        {-1000, 500, "-1.0k"},    {500, 50, "500"},          {-40, 10, "-40"},
    };
    for (const auto& c : cases) EXPECT_EQ(AmpGridLabel(c.value, c.step), c.text) << c.value << " " << c.step;
}

TEST(AmpPlot, BarColours) {
    constexpr unsigned kGreen = 0x60DC60, kYellow = 0x60DCDC, kRed = 0x6060DC;
    const struct {
        int amplitude;
        unsigned colour;
    } cases[] = {
        {0, kRed},    {29, kRed},    {30, kYellow}, {39, kYellow}, {40, kGreen}, {60, kGreen},
        {85, kGreen}, {86, kYellow}, {90, kYellow}, {95, kYellow}, {96, kRed},   {200, kRed},
    };
    for (const auto& c : cases) EXPECT_EQ(AmpBarColor(c.amplitude), c.colour) << c.amplitude;
}

TEST(LissajousFigure, RadiusClassesOfASignalOnBothChannels) {
    const int g = kFigureFullScale;
    const struct {
        double fraction;
        int cls;
    } cases[] = {
        {0.2, 2}, {0.29, 2}, {0.4, 1}, {0.6, 0}, {0.8, 0}, {0.9, 1}, {0.96, 2}, {1.0, 2},
    };
    for (const auto& c : cases) {
        const int v = static_cast<int>(c.fraction * g);
        EXPECT_EQ(FigureRadiusClass(v, 0, g), c.cls) << c.fraction;
        EXPECT_EQ(FigureRadiusClass(0, -v, g), c.cls) << c.fraction;
    }
    // 60 % on a circle: every phase is good.
    for (int degrees = 0; degrees < 360; degrees += 15) {
        const double phase = degrees * 3.14159265358979 / 180;
        const FigurePoint p =
            FigureCoordinates(static_cast<int>(18900 * std::sin(phase)) + 1,
                              static_cast<int>(18900 * std::cos(phase)) + 1, g, false, 0, 0, 1.0);
        EXPECT_EQ(FigureRadiusClass(p.x, p.y, g), 0) << degrees;
    }
}

TEST(LissajousFigure, PointsBeyondFullScaleAreClampedAndBad) {
    const FigurePoint p = FigureCoordinates(40000, -40000, kFigureFullScale, false, 0, 0, 1.0);
    EXPECT_EQ(p.x, -kFigureFullScale);
    EXPECT_EQ(p.y, -kFigureFullScale);
    EXPECT_EQ(FigureRadiusClass(p.x, p.y, kFigureFullScale), 2);
    EXPECT_EQ(FigurePixelOffset(p.x, 39, kFigureFullScale), -39);
}

TEST(LissajousFigure, OffsetsAndRatioCorrectThePoint) {
    const int g = FigureScale(true, 1000, -1500);
    EXPECT_EQ(g, 30000);
    EXPECT_EQ(FigureScale(false, 1000, -1500), kFigureFullScale);
    // Sine 1000 + 18000 and cosine -1500 are centred: y = -18000, x = 0.
    FigurePoint p = FigureCoordinates(19000, -1500, g, true, 1000, -1500, 1.0);
    EXPECT_EQ(p.y, -18000);
    EXPECT_EQ(p.x, 0);
    // The cosine is scaled by the ratio and truncated.
    p = FigureCoordinates(1000, 10000, g, true, 1000, -1500, 1.001);
    EXPECT_EQ(p.x, 11511);  // 11500 x 1.001 = 11511.5
    // A ratio far beyond any real one keeps the point's side, at the edge.
    p = FigureCoordinates(1000, 10000, g, true, 1000, -1500, 2147483.647);
    EXPECT_EQ(p.x, g);
    // Without the correction the raw values count.
    p = FigureCoordinates(19000, -1500, kFigureFullScale, false, 1000, -1500, 1.5);
    EXPECT_EQ(p.y, -19000);
    EXPECT_EQ(p.x, -1500);
}

TEST(LissajousFigure, PixelOffsetsRoundHalfAwayFromZero) {
    const struct {
        int value, radius, scale, pixels;
    } cases[] = {
        {1, 1, 2, 1},
        {-1, 1, 2, -1},
        {1, 1, 3, 0},
        {-1, 1, 3, 0},
        {31500, 39, 31500, 39},
        {18900, 39, 31500, 23},
        {-18900, 39, 31500, -23},
        {15750, 39, 31500, 20},
        {-15750, 39, 31500, -20},
        {0, 39, 31500, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FigurePixelOffset(c.value, c.radius, c.scale), c.pixels) << c.value << " " << c.scale;
}

}  // namespace
