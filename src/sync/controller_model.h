#pragma once
// The model tests of the transfer tables: the older family, and model bits.
#include <string>

#include "link/controller_identity.h"

inline bool IsVorix() {
    return g_ControllerType == 1;
}
inline bool TypeHas(unsigned bits) {
    return (g_ControllerType & bits) != 0;
}

// The key under which the progress display remembers how many exchanges a transfer
// needed: its axis range (first axis -1 for the whole image), ETS flag and the
// controller's identity.
std::string TransferKey(int firstAxis, int lastAxis, int withEts);
