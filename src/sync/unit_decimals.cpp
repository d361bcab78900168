/*
 * Looks up decimals by unit code in a table whose entries can be reset one by one.
 */
#include "sync/unit_decimals.h"

namespace {

constexpr int kDefaultDecimals[kUnitCodes] = {0, 1, 4, 2, 3, 5, 7, 5, 4, 4, 1};
constexpr int kMillimetres = 2;

}  // namespace

// Repeats kDefaultDecimals, so values before the first reset match those after it.
std::atomic<int> g_UnitDecimals[kUnitCodes] = {0, 1, 4, 2, 3, 5, 7, 5, 4, 4, 1};

void ResetUnitDecimals() {
    for (int i = 0; i < kUnitCodes; ++i) g_UnitDecimals[i] = kDefaultDecimals[i];
}

int UnitDecimals(int dimension) {
    // Codes -1 and 11 both fail here and read entry 2, by default 4 decimals.
    const bool known = dimension >= 0 && dimension < kUnitCodes;
    return g_UnitDecimals[known ? dimension : kMillimetres].load();
}
