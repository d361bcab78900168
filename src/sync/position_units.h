#pragma once
// Position units: the Dimension code of an axis (0 to 10) and the number of decimals
// a value of each unit is shown with.

inline constexpr int kUnitCount = 11;

extern int g_UnitDecimals[kUnitCount];
