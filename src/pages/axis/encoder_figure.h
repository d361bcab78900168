#pragma once
// The arithmetic of the encoder monitor's Lissajous figures: full scale, the pixel offset
// of a signal value and the colour class of a point by its radius.

// Full scale of the sine and cosine signals in signal units.
inline constexpr int kFigureFullScale = 31500;

// Colour classes of a figure point: 0 good, 1 warning, 2 bad; and the two special dots.
inline constexpr int kFigureNewest = -1;
inline constexpr int kFigureRefMark = -2;

// Full scale of an axis: 31500, less the larger offset when the offsets are taken out.
int FigureScale(bool offsetsRemoved, int offsetSin, int offsetCos);

// The point of a sample pair, clamped to +-scale: y = -sine, x = cosine; with the
// offsets removed both are corrected and the cosine is scaled by the ratio.
struct FigurePoint {
    int x = 0;
    int y = 0;
};
FigurePoint FigureCoordinates(int sine, int cosine, int scale, bool offsetsRemoved, int offsetSin,
                              int offsetCos, double ratio);

// value * radius / scale rounded half away from zero (integer arithmetic).
int FigurePixelOffset(int value, int radius, int scale);

// 0 between 50 % and 85 % of full scale, 1 from 30 % and up to 95 %, else 2.
int FigureRadiusClass(int x, int y, int scale);
