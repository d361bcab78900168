#pragma once
// Position units: the Dimension code of an axis (0 to 10), the number of decimals a
// value of each unit is shown with, the controller's display resolution that changes
// them, and the rounding of controller replies to their significant digits.
#include <string>

inline constexpr int kUnitCount = 11;

// Decimals per unit code; written on the user-interface thread, read by the worker too.
extern int g_UnitDecimals[kUnitCount];

// Puts g_UnitDecimals back to the decimals of resolution 4.
void ResetUnitDecimals();

// Applies a display resolution 0 to 6 to the decimals of millimetres, micrometres,
// degrees and revolutions; a negative value stands for the stored Resolution. 1 when
// applied, 0 when the resolution is out of range (nothing changes).
int SetResolution(int resolution);

// The value rounded to that many significant digits (at least 1) the way the C
// library's exponent format rounds it.
double RoundToSignificantDigits(double value, int digits);

// Sentinels of ParseRoundedReply; a controller may really report these numbers too.
inline constexpr double kReplyMissing = -1.0;
inline constexpr double kReplyEmpty = -2.0;
inline constexpr double kReplyNotOneNumber = -3.0;

// The single number of a reply line rounded to its significant digits, or a sentinel:
// no text, an empty text, or a text that is not exactly one number.
double ParseRoundedReply(const char* reply, int digits);

// Significant digits the controller's floating-point replies carry: 15 for the models
// with any bit of 0x1F00, else 7.
int ReplyDigits();

// Significant digits a value converted from the controller's unit keeps: as many as the
// replies of the models with the most digits carry.
inline constexpr int kConvertedDigits = 15;

// Unit rules of values the controller reports, by the axis's unit code, gear and pitch:
// velocities (left alone for codes 9 and 10), accelerations (degrees and revolutions
// only) and the secondary velocity (degrees only). A converted value keeps
// kConvertedDigits significant digits, so that the settings files hold it as the other
// values ("StopAccel=504000", not "503999.999999999942").
double VelocityFromController(int dimension, double gear, double pitch, double value);
double AccelFromController(int dimension, double gear, double pitch, double value);
double SecVelFromController(int dimension, double value);
