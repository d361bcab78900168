#include "sync/position_units.h"

int g_UnitDecimals[kUnitCount] = {0, 1, 4, 2, 3, 5, 7, 5, 4, 4, 1};
