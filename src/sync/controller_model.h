#pragma once
// The model tests of the transfer tables: the older family, and model bits.
#include "link/controller_identity.h"

inline bool IsVorix() {
    return g_ControllerType == 1;
}
inline bool TypeHas(unsigned bits) {
    return (g_ControllerType & bits) != 0;
}
