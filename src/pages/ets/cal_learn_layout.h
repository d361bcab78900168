#pragma once
// The control table of the Cal Learn window and the ids of its result fields by axis.
#include <span>

#include "platform/ui/control.h"

inline constexpr int kCalLrnWidth = 424;
inline constexpr int kCalLrnHeight = 340;

// LRN fields: encoder dir 0, dir 1, motor dir 0, dir 1 from the axis's base.
inline constexpr int kCalLrnLrnBase[4] = {2156, 2180, 2188, 2196};
// Test fields: encoder dir 0, dir 1, motor dir 0, dir 1.
inline constexpr int kCalLrnScat[4][4] = {
    {2160, 2161, 2162, 2163}, {2184, 2185, 2186, 2187}, {2192, 2193, 2194, 2164}, {2200, 2201, 2202, 2203}};
// Column heads per direction.
inline constexpr int kCalLrnHeads[4][2] = {{2171, 2172}, {2204, 2205}, {2206, 2233}, {2234, 2235}};
// Row labels "E" and "M" left and right of the fields.
inline constexpr int kCalLrnRowLabels[4][2] = {{2173, 2174}, {2175, 2176}, {2177, 2178}, {2179, 2195}};
inline constexpr int kCalLrnRowLabels2[4][2] = {{2241, 2242}, {2243, 2244}, {2245, 2246}, {2247, 2248}};
// Pitch results of X and Y: head, length, LIN, AMP, PH.
inline constexpr int kCalLrnPitchFields[2][5] = {{2236, 2231, 2219, 2220, 2221},
                                                 {2237, 2232, 2222, 2223, 2224}};

std::span<const ui::Control> CalLrnControls();
