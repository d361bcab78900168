#pragma once
// Decimals shown for a value of each unit code 0 to 10 (an axis's Dimension). Written
// on the user-interface thread, read by the worker when it formats positions.
#include <atomic>

inline constexpr int kUnitCodes = 11;
extern std::atomic<int> g_UnitDecimals[kUnitCodes];

// Back to the defaults: 0, 1, 4, 2, 3, 5, 7, 5, 4, 4, 1.
void ResetUnitDecimals();

// The decimals of a unit code; a code outside 0 to 10 is shown like millimetres.
int UnitDecimals(int dimension);
