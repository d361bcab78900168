#pragma once
// A window or thread message: an id (the program's own values, e.g. 0x8056)
// with two parameters.
#include <cstdint>

namespace ui {

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using MsgResult = std::intptr_t;

struct ThreadMessage {
    unsigned id = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

}  // namespace ui
