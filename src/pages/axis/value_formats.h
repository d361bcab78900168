#pragma once
// How the setup pages show numbers, shared by every page that shows axis values.
//
//   - DoubleMinDecimals: a value with N decimals whose trailing zeros are cut down to M;
//   - FormatDoubleMinDecimals(IfChanged): the same into a control (the IfChanged form
//     writes only a different text, so the caret stays and nothing flickers);
//   - AxisValue / FormatAxisValue: the number format of each kind of axis value.
// Texts never exceed 31 characters, the length the pages read back: a value too large
// for that in fixed-point notation is written in exponent notation instead.
#include <string>

namespace ui {
class Dialog;
}

// x printed in fixed-point notation with |decimals| decimals.
std::string FixedDecimals(double x, int decimals);

// x printed with n decimals; when n > 0 and 0 <= m < n, trailing zeros are removed down to m
// decimals (and a bare trailing point when m is 0). 1.5 (6, 3) gives "1.500", 3 (6, 0) "3".
std::string DoubleMinDecimals(double x, int n, int m);
void FormatDoubleMinDecimals(ui::Dialog& dialog, int id, double x, int n, int m);
void FormatDoubleMinDecimalsIfChanged(ui::Dialog& dialog, int id, double x, int n, int m);

// The kinds of values the axis, limit-switch and soft-limit pages show.
enum class AxisValue {
    GearFactor,         // "%.6lf", cut down to 3 decimals (also the scan velocity)
    SpindlePitch,       // 5 to 10 decimals by magnitude, cut down to 3
    Velocity,           // rounded to 3 to 6 significant decimals, then 8 decimals cut down to 3
    Acceleration,       // below 0.1 4 decimals cut down to 2; from 1000 none; else 2
    StopAcceleration,   // below 0.1 4 decimals; from 1000 none; else 2
    Jerk,               // below 1 4 decimals; below 10 2; else 1
    SecureVelocity,     // 3 decimals
    MotorCurrent,       // 2 decimals
    Backlash,           // 2 decimals cut down to 1
    PrecisionDistance,  // 6 decimals cut down to the unit's decimals
    RegulatorGain,      // 2 decimals (current regulator P, I and kv; written only when changed)
    CalRmOffset,        // the unit's decimals, more for small values, uncut
    PositionShift,      // 9 decimals cut down to the unit's decimals
    SoftLimit,          // the unit's decimals (their magnitude), uncut
};

// The text of a value of that kind; unit is the axis's Dimension, which only the
// precision distance, offsets, position shift and soft limits use.
std::string FormatAxisValue(AxisValue kind, double value, int unit = 2);
